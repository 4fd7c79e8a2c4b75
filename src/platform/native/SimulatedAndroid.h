// The simulated Android layer: the host activity and the makers' eleven Java
// classes as this headless engine answers them, so that the native bridge runs
// its real calls. Every method has its fixed Java signature (argument and
// result types); a call of a class that is not there, of a method that is not
// there or with other types fails as the Java interop would. Each method
// answers from the answer table (a result, a thrown exception, or "missing"),
// else by its built-in fake: sign-in, advertising, the offer wall, gallery and
// camera (real PNG files), permissions, the input area, the date picker, the
// log switch, analytics and crash reports, and device facts. Fakes answer by
// native messages to the receiver objects, on later frames.
//
// Every call is recorded with its Java-typed arguments (secret arguments
// redacted) and written to the engine log; analytics events and crash reports
// also go to the run log (a readable text, and a file when one is set). Any
// thread.
//
// The answer table is JSON (tests, `tessel --native FILE`):
//   {
//     "methods": { "com.drovanne.qalvine.NimbelUtil.GetServer": "America",
//                  "activity.GetDeepLink": {"result": "tessel://book/7"},
//                  "com.drovanne.qalvine.NimbelUtil.getOSVersion": {"throw":
//                  "java.lang.IllegalStateException"}, "activity.canPlay": {"missing": true} },
//     "missingClasses": ["com.drovanne.qalvine.ad.AdMobMgr"],
//     "permissions": { "android.permission.CAMERA": "ask" },   // granted | ask | refuse
//     "login": { "frames": 2, "result": "{\"id\":123}" },       // or "failed": "text"
//     "receivers": { "callback": "NativeAndroidCallback", "common": "SdkCommon" },
//     "keyboardHeight": 600
//   }
// "activity.<method>" names a method of the host activity. A result must have
// the method's result type (integers for int and long, true/false for
// boolean, a text or null for string).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native/AndroidJava.h"

namespace Engine {

class SimulatedAndroid : public JavaLayer {
  public:
    static constexpr const char* kActivity = "activity";
    static constexpr const char* kDefaultCallbackObject = "NativeAndroidCallback";
    static constexpr const char* kDefaultCommonObject = "SdkCommon";

    static SimulatedAndroid& Instance();

    // Replaces the table (over a fresh layer: record, fakes' state and run log
    // emptied). False with a reason, and the layer reset, for a table that is
    // not valid.
    bool LoadTable(std::string_view json, std::string* error = nullptr);
    bool LoadTableFile(const std::filesystem::path& file, std::string* error = nullptr);
    // The empty table and a fresh layer; the run-log file and picture folder stay.
    void Reset();

    struct Call {
        std::string target;  // the class, or "activity"
        std::string method;
        std::vector<JavaValue> args;
        std::string outcome;  // "-> int 5", "-> void", "!! method missing: ..."
        // "com.drovanne.qalvine.DvLog.setSwitch(int 1)"
        std::string ToString() const;
    };
    std::vector<Call> Calls() const;
    // The calls' texts, oldest first.
    std::vector<std::string> CallTexts() const;
    void ClearCalls();
    // Class handles opened and not yet released.
    int OpenHandles() const;

    // Analytics events and crash reports, oldest first.
    std::vector<std::string> RunLog() const;
    // Also appends run-log lines to this file (empty: none).
    void SetRunLogFile(std::filesystem::path file);
    // Where gallery and camera pictures are written (empty: "native-pictures"
    // under the app's data directory).
    void SetPictureFolder(std::filesystem::path folder);

    // The objects whose receivers the fakes address.
    std::string CallbackObject() const;
    std::string CommonObject() const;
    // The last value given to the native log switch (-1: never set).
    int LogSwitch() const;
    bool ExitRequested() const;

    void OpenClass(const std::string& className) override;
    void ReleaseClass(const std::string& className) override;
    JavaValue CallStatic(const std::string& className, const std::string& method, JavaType result,
                         const std::vector<JavaValue>& args) override;
    JavaValue CallActivity(const std::string& method, JavaType result,
                           const std::vector<JavaValue>& args) override;

    struct State;

  private:
    SimulatedAndroid();
    JavaValue Invoke(const std::string& target, const std::string& method, JavaType result,
                     const std::vector<JavaValue>& args);
    std::unique_ptr<State> state_;
};

}  // namespace Engine
