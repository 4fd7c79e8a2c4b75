/*
 * Answers the engine's Java calls without a Java virtual machine. Methods() holds the known
 * methods with their exact signatures and a built-in fake each; a JSON table read by ParseTable
 * can replace an answer, make a method throw, or take away a method or class. CallStatic and
 * CallActivity both end in Invoke, which checks the signature, picks the table's answer or the
 * fake, and records the call. Fakes change the shared State and send callbacks through
 * NativeMessages, so scene objects hear back on a later delivery. One mutex guards State, and a
 * static call needs its class opened first.
 */
#include "platform/native/SimulatedAndroid.h"

#include <rapidjson/document.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "platform/app/Application.h"
#include "platform/image/PngFile.h"
#include "platform/log/Logger.h"
#include "platform/native/NativeMessages.h"
#include "platform/text/JsonParse.h"

namespace Engine {

namespace {

// Methods() puts this before each class name except the activity's, so table keys and missing
// classes must be written with the full dotted name.
constexpr const char* kPackage = "com.drovanne.qalvine.";

// A table answer.
struct Answer {
    // Result uses value and its payload, Throw uses text as the exception message, and Missing
    // makes Invoke act as if the method did not exist.
    enum class Kind { Result, Throw, Missing } kind = Kind::Result;
    // The JSON type as read. Other stands for what no Java result type here can hold, such as a
    // list or 2.5.
    enum class Value { Null, Bool, Integer, Text, Other } value = Value::Null;
    bool flag = false;
    int64_t number = 0;
    std::string text;  // Text, or the thrown exception's text
};

// Granted holds from the start. Ask is not granted until requestPermission is called, which then
// succeeds; with Refuse that request fails and the permission stays off.
enum class Permission { Granted, Ask, Refuse };

// The defaults stay in force for entries a table omits, so an empty object {} is a valid table.
struct Table {
    std::map<std::string, Answer> methods;
    std::set<std::string> missingClasses;
    std::map<std::string, Permission> permissions;
    int loginFrames = 1;
    bool loginFails = false;
    std::string loginResult = "{\"id\":\"10001\",\"name\":\"Reader\"}";
    std::string loginFailure = "{\"error\":\"cancelled\"}";
    std::string callbackObject = SimulatedAndroid::kDefaultCallbackObject;
    std::string commonObject = SimulatedAndroid::kDefaultCommonObject;
    int32_t keyboardHeight = 600;
};

// Fills table entry by entry and stops at the first bad one with error set. On false the table may
// be half filled, so the caller must discard it, as LoadTable does.
bool ParseTable(std::string_view json, Table& table, std::string& error) {
    rapidjson::Document doc;
    if (std::string why; !JsonParse(doc, json, &why)) {
        error = "not JSON: " + why;
        return false;
    }
    if (!doc.IsObject()) {
        error = "the table is not a JSON object";
        return false;
    }
    for (auto& member : doc.GetObject()) {
        const std::string name(member.name.GetString(), member.name.GetStringLength());
        const rapidjson::Value& v = member.value;
        if (name == "methods") {
            if (!v.IsObject()) {
                error = "\"methods\" is not an object";
                return false;
            }
            for (auto& m : v.GetObject()) {
                const std::string key(m.name.GetString(), m.name.GetStringLength());
                // An answer is a bare value or an object around it: 5 and {"result": 5} read the
                // same, because value is moved on to the inner one below.
                const rapidjson::Value* value = &m.value;
                Answer answer;
                if (value->IsObject()) {
                    // "missing" wins over "throw", and "throw" over "result". Only a literal true
                    // counts, so {"missing": false, "result": 3} is an ordinary result.
                    if (value->HasMember("missing") && (*value)["missing"].IsTrue()) {
                        answer.kind = Answer::Kind::Missing;
                    } else if (value->HasMember("throw")) {
                        answer.kind = Answer::Kind::Throw;
                        // The text becomes the exception's message; a "throw" that is not a text,
                        // such as true, gets a general one.
                        const auto& t = (*value)["throw"];
                        answer.text = t.IsString() ? std::string(t.GetString(), t.GetStringLength())
                                                   : "java.lang.RuntimeException";
                    } else if (value->HasMember("result")) {
                        value = &(*value)["result"];
                    } else {
                        error = "method " + key + ": needs \"result\", \"throw\" or \"missing\"";
                        return false;
                    }
                }
                if (answer.kind == Answer::Kind::Result) {
                    if (value->IsNull()) {
                        answer.value = Answer::Value::Null;
                    } else if (value->IsBool()) {
                        answer.value = Answer::Value::Bool;
                        answer.flag = value->GetBool();
                    } else if (value->IsInt64()) {
                        answer.value = Answer::Value::Integer;
                        answer.number = value->GetInt64();
                    } else if (value->IsString()) {
                        answer.value = Answer::Value::Text;
                        answer.text.assign(value->GetString(), value->GetStringLength());
                    } else {
                        // Accepted here without an error; FromTable throws for it once a method
                        // with a non-void result is called.
                        answer.value = Answer::Value::Other;
                    }
                }
                // The key is not checked against Methods(): an answer for an unknown method loads,
                // but Invoke still reports that method as missing.
                table.methods[key] = std::move(answer);
            }
        } else if (name == "missingClasses") {
            if (!v.IsArray()) {
                error = "\"missingClasses\" is not a list";
                return false;
            }
            for (auto& c : v.GetArray()) {
                if (!c.IsString()) {
                    error = "\"missingClasses\" holds a value that is not a text";
                    return false;
                }
                table.missingClasses.insert(std::string(c.GetString(), c.GetStringLength()));
            }
        } else if (name == "permissions") {
            if (!v.IsObject()) {
                error = "\"permissions\" is not an object";
                return false;
            }
            for (auto& p : v.GetObject()) {
                const std::string state = p.value.IsString() ? p.value.GetString() : "";
                Permission permission;
                if (state == "granted")
                    permission = Permission::Granted;
                else if (state == "ask")
                    permission = Permission::Ask;
                else if (state == "refuse")
                    permission = Permission::Refuse;
                else {
                    error = "permission " + std::string(p.name.GetString()) + ": granted, ask or refuse";
                    return false;
                }
                table.permissions[std::string(p.name.GetString(), p.name.GetStringLength())] = permission;
            }
        } else if (name == "login") {
            if (!v.IsObject()) {
                error = "\"login\" is not an object";
                return false;
            }
            if (v.HasMember("frames")) {
                // Zero is accepted and behaves as 1, since NativeMessages::Send raises a shorter
                // wait to the next delivery.
                if (!v["frames"].IsInt() || v["frames"].GetInt() < 0 || v["frames"].GetInt() > 100000) {
                    error = "\"login.frames\" is not a frame count";
                    return false;
                }
                table.loginFrames = v["frames"].GetInt();
            }
            if (v.HasMember("result")) {
                if (!v["result"].IsString()) {
                    error = "\"login.result\" is not a text";
                    return false;
                }
                table.loginResult.assign(v["result"].GetString(), v["result"].GetStringLength());
            }
            if (v.HasMember("failed")) {
                if (!v["failed"].IsString()) {
                    error = "\"login.failed\" is not a text";
                    return false;
                }
                // The mere presence of "failed" makes logins fail, even when "result" is given
                // too.
                table.loginFails = true;
                table.loginFailure.assign(v["failed"].GetString(), v["failed"].GetStringLength());
            }
        } else if (name == "receivers") {
            if (!v.IsObject()) {
                error = "\"receivers\" is not an object";
                return false;
            }
            for (const char* which : {"callback", "common"}) {
                if (!v.HasMember(which))
                    continue;
                if (!v[which].IsString() || v[which].GetStringLength() == 0) {
                    error = std::string("\"receivers.") + which + "\" is not an object name";
                    return false;
                }
                (std::string_view(which) == "callback" ? table.callbackObject : table.commonObject) =
                    v[which].GetString();
            }
        } else if (name == "keyboardHeight") {
            if (!v.IsInt()) {
                error = "\"keyboardHeight\" is not an int";
                return false;
            }
            table.keyboardHeight = v.GetInt();
        } else {
            // An unknown name fails the whole table, so a misspelt entry is reported instead of
            // being ignored.
            error = "unknown table entry \"" + name + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

// Fakes receive this while Invoke holds the mutex, so they must not call methods of
// SimulatedAndroid that lock it again; it is not recursive.
struct SimulatedAndroid::State {
    mutable std::mutex mutex;
    Table table;
    std::vector<Call> calls;
    // Open count per class name; an entry exists only while its count is above zero.
    std::map<std::string, int> handles;
    std::vector<std::string> runLog;
    std::filesystem::path runLogFile;
    std::filesystem::path pictureFolder;
    // The fakes' state.
    int logSwitch = -1;
    bool exitRequested = false;
    // Set by ImageManager.Choose and kept for later pictures and permission answers until Fresh or
    // another Choose.
    std::string chosenObject;
    std::map<std::string, bool> granted;  // permissions granted by a request
    // Ad units loaded and not yet shown, by unit text; as this is a set, loading one twice still
    // gives one show.
    std::set<std::string> rewardLoaded;
    std::set<std::string> interstitialLoaded;
    bool offerWallConnected = false;
    bool inputShown = false;
    std::string inputText;
    int pictures = 0;

    // Returns to the default table and untouched fakes. The run log file and picture folder stay
    // as set. Handles are forgotten too, so a class opened before this must be opened again before
    // CallStatic accepts it.
    void Fresh() {
        table = Table{};
        calls.clear();
        handles.clear();
        runLog.clear();
        logSwitch = -1;
        exitRequested = false;
        chosenObject.clear();
        granted.clear();
        rewardLoaded.clear();
        interstitialLoaded.clear();
        offerWallConnected = false;
        inputShown = false;
        inputText.clear();
        pictures = 0;
    }

    // The file is opened for appending and closed again for each line, so a line is written out as
    // soon as it is logged; with no file set it stays in memory.
    void Run(const std::string& line) {
        runLog.push_back(line);
        if (!runLogFile.empty()) {
            std::ofstream out(runLogFile, std::ios::app);
            out << line << '\n';
        }
    }

    // A grant made by requestPermission comes first, then the table. A name in neither counts as
    // granted, so a table need list just the permissions it holds back.
    bool PermissionGranted(const std::string& name) const {
        if (auto it = granted.find(name); it != granted.end())
            return it->second;
        auto it = table.permissions.find(name);
        return it == table.permissions.end() || it->second == Permission::Granted;
    }

    std::string PictureObject() const { return chosenObject.empty() ? table.commonObject : chosenObject; }
};

namespace {

using State = SimulatedAndroid::State;
using Args = std::vector<JavaValue>;
using Fake = std::function<JavaValue(State&, const Args&)>;

// One signature per method: the call's types must match args and result exactly, with no
// conversion from int to long.
struct Method {
    std::vector<JavaType> args;
    JavaType result;
    Fake fake;  // the built-in answer
};

JavaValue Constant(JavaType type, int64_t number, std::string text = {}) {
    JavaValue v;
    v.type = type;
    v.number = number;
    v.text = std::move(text);
    return v;
}

// Captures by copy, because the fake is kept in the static method map long after these parameters
// are gone. Without a text, a string method answers "" and not null.
Fake Returns(JavaType type, int64_t number = 0, std::string text = {}) {
    return [=](State&, const Args&) { return Constant(type, number, text); };
}

// Builds a fake that logs the call and does nothing else, for example analytics
// AppsFlyerStat.logEvent(string "x"). ToString hides secret arguments here as well.
Fake Analytics(std::string name) {
    return [name](State& s, const Args& args) {
        std::string line = "analytics " + name + "(";
        for (size_t i = 0; i < args.size(); ++i)
            line += (i ? ", " : "") + args[i].ToString();
        s.Run(line + ")");
        return JavaValue::None();
    };
}

// The lambda keeps the bare pointer, so kind must outlive the method map; the callers pass string
// literals. Width and height are the third and fourth arguments.
Fake Picture(const char* kind) {
    return [kind](State& s, const Args& a) {
        const int width = static_cast<int>(a[2].number);
        const int height = static_cast<int>(a[3].number);
        // Thrown before the counter moves or a file is made, so a bad size leaves just the
        // recorded call. The upper bound keeps the buffer at 4096 * 4096 * 4 = 67108864 bytes or
        // less.
        if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
            throw JavaException(JavaErrorKind::NativeThrew,
                                "java.lang.IllegalArgumentException: picture size");
        std::filesystem::path folder =
            s.pictureFolder.empty() ? Application::DataPath() / "native-pictures" : s.pictureFolder;
        // A folder that could not be made is not reported here; the problem surfaces, if at all,
        // through the write below.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // One counter serves both kinds, so a photo followed by a camera shot gives photo-1.png
        // and camera-2.png. Fresh sets it back, and the numbers then start over.
        const auto path = folder / (std::string(kind) + "-" + std::to_string(++s.pictures) + ".png");
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                // Scales the column to 0 up to just under 255: with width 256, x 255 gives 65025 /
                // 256 = 254. Green does the same by row.
                p[0] = static_cast<uint8_t>(x * 255 / width);
                p[1] = static_cast<uint8_t>(y * 255 / height);
                p[2] = 0x80;
                p[3] = 0xFF;
            }
        }
        std::string error;
        if (!PngFile::Write(path, width, height, rgba, &error))
            throw JavaException(JavaErrorKind::NativeThrew, "java.io.IOException: " + error);
        // Sent with the state lock held, so the queue's lock is taken inside it. Deliver gives up
        // the queue's lock before calling receivers, so a receiver may call this layer without the
        // two waiting on each other.
        NativeMessages::Send(s.PictureObject(), "OnImageBack", path.string(), 1);
        return JavaValue::None();
    };
}

// Serves the three activity logins alike. Outcome and wait are read from the table at call time,
// and one of the two messages goes to the common object.
Fake Login() {
    return [](State& s, const Args&) {
        if (s.table.loginFails)
            NativeMessages::Send(s.table.commonObject, "ThirdLoginFailed", s.table.loginFailure,
                                 s.table.loginFrames);
        else
            NativeMessages::Send(s.table.commonObject, "ThirdLoginFinish", s.table.loginResult,
                                 s.table.loginFrames);
        return JavaValue::None();
    };
}

// Built once on first use and constant afterwards, so it may be read without the state lock. The
// key is class, dot, method; adding the same pair twice would replace the first.
const std::map<std::string, Method>& Methods() {
    using T = JavaType;
    const T I = T::Int, Z = T::Boolean, S = T::String, J = T::Long, V = T::Void;
    static const std::map<std::string, Method> methods = [&] {
        std::map<std::string, Method> m;
        auto add = [&](const std::string& cls, const std::string& name, std::vector<T> args, T result,
                       Fake fake) {
            const std::string target = cls == SimulatedAndroid::kActivity ? cls : kPackage + cls;
            m[target + "." + name] = Method{std::move(args), result, std::move(fake)};
        };
        // Start-up, system bars, storage, network, crash reports, versions, device texts.
        add("NimbelUtil", "initGame", {}, V, Returns(V));
        add("NimbelUtil", "hideSysUi", {}, S, Returns(S));
        add("NimbelUtil", "GetFreeStorageSpace", {}, J, Returns(J, 4096));
        add("NimbelUtil", "getNetworkState", {}, I, Returns(I, 1));
        add("NimbelUtil", "GetNotchManu", {}, S, Returns(S));
        add("NimbelUtil", "GetServer", {}, S, Returns(S, 0, "Asian"));
        add("NimbelUtil", "getOSVersion", {}, S, Returns(S, 0, "13"));
        add("NimbelUtil", "getVersionName", {}, S, Returns(S, 0, "1.0.0"));
        add("NimbelUtil", "getFireBaseNotifyToken", {}, S, Returns(S));
        add("NimbelUtil", "getManu", {}, S, Returns(S, 0, "Tessel"));
        add("NimbelUtil", "getADIDStr", {}, S, Returns(S));
        add("NimbelUtil", "reportCrash", {S, S, Z}, V, [](State& s, const Args& a) {
            s.Run("crash reportCrash(" + a[0].ToString() + ", " + a[1].ToString() + ", " + a[2].ToString() +
                  ")");
            return JavaValue::None();
        });
        add("DeviceInfo", "GetCPUMaxFreqMHz", {}, I, Returns(I, 2000000));
        add("DeviceInfo", "getNumberOfCPUCores", {}, I, Returns(I, 8));
        add("QalvineUtility", "getStatusBarHeight", {}, I, Returns(I));
        add("QalvineUtility", "getNavigationBarHeight", {}, I, Returns(I));
        add("GoogleUtility", "openGoogle", {}, V, Returns(V));
        add("DvLog", "setSwitch", {I}, V, [](State& s, const Args& a) {
            s.logSwitch = static_cast<int>(a[0].number);
            return JavaValue::None();
        });
        add("ShareTool", "share", {I, S}, I, Returns(I));
        for (const char* name : {"adjustEventStat", "facebookEventStat", "firebaseEventStat"})
            add("statistics.StatisticHelper", name, {S}, V,
                Analytics(std::string("StatisticHelper.") + name));
        add("statistics.StatisticHelper", "fbMobileAdEvent", {S, S, S}, V,
            Analytics("StatisticHelper.fbMobileAdEvent"));
        for (const char* name :
             {"setAdjustRevenueReportOn", "setFirebaseRevenueReportOn", "setFacebookRevenueReportOn"})
            add("statistics.StatisticHelper", name, {I}, V,
                Analytics(std::string("StatisticHelper.") + name));
        add("statistics.AppsFlyerStat", "setServerUUID", {S}, V, Analytics("AppsFlyerStat.setServerUUID"));
        add("statistics.AppsFlyerStat", "logEvent", {S}, V, Analytics("AppsFlyerStat.logEvent"));
        add("statistics.AppsFlyerStat", "logEventWithJson", {S, S}, V,
            Analytics("AppsFlyerStat.logEventWithJson"));
        add("statistics.AppsFlyerStat", "getAppsflyerData", {}, S, Returns(S));
        // Advertising: a load is answered on the next frame and makes the unit available; a show uses it up.
        add("ad.AdMobMgr", "loadRewardVideo", {S}, V, [](State& s, const Args& a) {
            s.rewardLoaded.insert(a[0].text);
            NativeMessages::Send(s.table.callbackObject, "OnAdMobVideoLoadSuccess", a[0].text, 1);
            return JavaValue::None();
        });
        add("ad.AdMobMgr", "showRewardVideo", {S}, V, [](State& s, const Args& a) {
            // erase returns how many it removed, so one step both tests and uses up the load: a
            // second show without a new load answers OnAdMobVideoShowFailed.
            const bool loaded = s.rewardLoaded.erase(a[0].text) > 0;
            NativeMessages::Send(s.table.callbackObject,
                                 loaded ? "OnAdMobVideoClosed" : "OnAdMobVideoShowFailed", a[0].text, 1);
            return JavaValue::None();
        });
        add("ad.AdMobMgr", "isRewardVideoAvailable", {S}, Z,
            [](State& s, const Args& a) { return JavaValue::Boolean(s.rewardLoaded.count(a[0].text) > 0); });
        add("ad.AdMobMgr", "loadInterstitial", {S}, V, [](State& s, const Args& a) {
            s.interstitialLoaded.insert(a[0].text);
            NativeMessages::Send(s.table.callbackObject, "OnAdMobInterstitialLoadSuccess", a[0].text, 1);
            return JavaValue::None();
        });
        add("ad.AdMobMgr", "showInterstitial", {S}, V, [](State& s, const Args& a) {
            // Unlike the reward video, a show without a load sends no message at all.
            if (s.interstitialLoaded.erase(a[0].text) > 0)
                NativeMessages::Send(s.table.callbackObject, "OnAdMobInterstitialClosed", a[0].text, 1);
            return JavaValue::None();
        });
        add("ad.AdMobMgr", "isInterstitialAvailable", {S}, Z, [](State& s, const Args& a) {
            return JavaValue::Boolean(s.interstitialLoaded.count(a[0].text) > 0);
        });
        add("ad.AdMobMgr", "isAllInterstitialReady", {S, S}, Z, [](State& s, const Args& a) {
            return JavaValue::Boolean(s.interstitialLoaded.count(a[0].text) > 0 &&
                                      s.interstitialLoaded.count(a[1].text) > 0);
        });
        // Gallery, camera and permissions.
        add("ImageManager", "Choose", {S}, V, [](State& s, const Args& a) {
            s.chosenObject = a[0].text;
            return JavaValue::None();
        });
        add("ImageManager", "openPhoto", {I, I, I, I, Z}, V, Picture("photo"));
        add("ImageManager", "openCamera", {I, I, I, I, Z}, V, Picture("camera"));
        add("CommonUtils", "checkPermission", {S}, Z,
            [](State& s, const Args& a) { return JavaValue::Boolean(s.PermissionGranted(a[0].text)); });
        add("CommonUtils", "requestPermission", {S, I}, Z, [](State& s, const Args& a) {
            // A name absent from the table is granted, as in PermissionGranted; Ask succeeds and
            // Refuse fails.
            bool grant = true;
            if (auto it = s.table.permissions.find(a[0].text); it != s.table.permissions.end())
                grant = it->second != Permission::Refuse;
            if (grant)
                s.granted[a[0].text] = true;
            // The request's number goes back as the text, so the receiver can match answer to
            // request. The true returned below comes on refusal as well; the outcome is in this
            // message.
            NativeMessages::Send(s.PictureObject(),
                                 grant ? "OnPermissionRequestSuccess" : "OnPermissionRequestFailed",
                                 std::to_string(a[1].number), 1);
            return JavaValue::Boolean(true);
        });
        // The host activity.
        const std::string A = SimulatedAndroid::kActivity;
        add(A, "FacebookLogin", {S}, V, Login());
        add(A, "GoogleLogin", {S}, V, Login());
        add(A, "AppleLogin", {S}, V, Login());
        add(A, "GetUUID", {S}, S, Returns(S, 0, "sim-android-uuid"));
        add(A, "GetDeepLink", {}, S, Returns(S));
        add(A, "GetNotchHeight", {S}, I, Returns(I));
        add(A, "exit", {}, V, [](State& s, const Args&) {
            s.exitRequested = true;
            return JavaValue::None();
        });
        add(A, "showInputArea", {I, I, S, S, S, S}, V, [](State& s, const Args& a) {
            s.inputShown = true;
            // The fourth argument is the starting text that getInputAreaConent reads back; no fake
            // here edits it.
            s.inputText = a[3].text;
            return JavaValue::None();
        });
        // Hiding keeps inputText, so the text can still be read after the field is gone.
        add(A, "invisibleInputArea", {S}, V, [](State& s, const Args&) {
            s.inputShown = false;
            return JavaValue::None();
        });
        add(A, "hideInputArea", {S}, V, [](State& s, const Args&) {
            s.inputShown = false;
            return JavaValue::None();
        });
        add(A, "getInputAreaConent", {S}, S,
            [](State& s, const Args&) { return JavaValue::String(s.inputText); });
        add(A, "getKeyBoardHeight", {S}, I,
            [](State& s, const Args&) { return JavaValue::Int(s.inputShown ? s.table.keyboardHeight : 0); });
        add(A, "OpenDatePicker", {I, I, I}, V, [](State& s, const Args& a) {
            // Answers with the very numbers it was given, without padding: 7, 8 and 9 give
            // "7-8-9".
            NativeMessages::Send(s.table.callbackObject, "OnDatePickerCallback",
                                 std::to_string(a[0].number) + "-" + std::to_string(a[1].number) + "-" +
                                     std::to_string(a[2].number),
                                 1);
            return JavaValue::None();
        });
        add(A, "SetTapjoyKey", {S, S}, V, Returns(V));
        // Connecting succeeds at once and lasts until Fresh; showContent and canPlay depend on it.
        add(A, "connectToTapjoy", {S, S}, V, [](State& s, const Args&) {
            s.offerWallConnected = true;
            NativeMessages::Send(s.table.callbackObject, "OnTJConnectSuccess", "connected", 1);
            return JavaValue::None();
        });
        add(A, "preloadOffwall", {S}, V, Returns(V));
        add(A, "showContent", {}, V, [](State& s, const Args&) {
            // Without a connection the call succeeds but sends nothing, so a caller must not wait
            // for a closing message.
            if (!s.offerWallConnected)
                return JavaValue::None();
            // Waits of 1, 2 and 3 spread the sequence over three deliveries, so the receiver sees
            // the steps in separate frames.
            NativeMessages::Send(s.table.callbackObject, "OnTJShowLoading", "", 1);
            NativeMessages::Send(s.table.callbackObject, "OnTJHideLoading", "", 2);
            NativeMessages::Send(s.table.callbackObject, "OnTJVideoClosed", "closed", 3);
            return JavaValue::None();
        });
        add(A, "canPlay", {}, Z,
            [](State& s, const Args&) { return JavaValue::Boolean(s.offerWallConnected); });
        return m;
    }();
    return methods;
}

// The classes follow from the method keys, so a new method in Methods() makes its class known too.
// The activity is left out because it is reached through CallActivity, not through a handle.
bool KnownClass(const std::string& name) {
    static const std::set<std::string> classes = [] {
        std::set<std::string> out;
        for (const auto& [key, method] : Methods()) {
            // Cut at the last dot, since the class part has dots of its own: a.b.C.run gives
            // a.b.C.
            const std::string target = key.substr(0, key.rfind('.'));
            if (target != SimulatedAndroid::kActivity)
                out.insert(target);
        }
        return out;
    }();
    return classes.count(name) > 0;
}

// Gives, for example, (int, string) void, the form used in the message for a missing method.
std::string Signature(const std::vector<JavaType>& args, JavaType result) {
    std::string out = "(";
    for (size_t i = 0; i < args.size(); ++i)
        out += std::string(i ? ", " : "") + JavaTypeName(args[i]);
    return out + ") " + JavaTypeName(result);
}

// Turns a table answer into the Java type asked for without converting: an answer of another type
// throws through mismatch, and Invoke records that like an exception from the Java code.
JavaValue FromTable(const Answer& answer, JavaType type, const std::string& key) {
    auto mismatch = [&] {
        return JavaException(JavaErrorKind::NativeThrew,
                             "java.lang.ClassCastException: the table's answer for " + key + " is not a " +
                                 JavaTypeName(type));
    };
    switch (type) {
        case JavaType::Void:
            return JavaValue::None();
        case JavaType::Boolean:
            if (answer.value != Answer::Value::Bool)
                throw mismatch();
            return JavaValue::Boolean(answer.flag);
        case JavaType::Int:
            // 3000000000 fits a long but not an int, so it is refused here instead of being cut to
            // 32 bits.
            if (answer.value != Answer::Value::Integer ||
                answer.number < std::numeric_limits<int32_t>::min() ||
                answer.number > std::numeric_limits<int32_t>::max())
                throw mismatch();
            return JavaValue::Int(static_cast<int32_t>(answer.number));
        case JavaType::Long:
            if (answer.value != Answer::Value::Integer)
                throw mismatch();
            return JavaValue::Long(answer.number);
        case JavaType::String:
            // Null is an answer for strings alone; for boolean, int and long it is a mismatch.
            if (answer.value == Answer::Value::Null)
                return JavaValue::Null();
            if (answer.value != Answer::Value::Text)
                throw mismatch();
            return JavaValue::String(answer.text);
    }
    return JavaValue::None();
}

}  // namespace

SimulatedAndroid::SimulatedAndroid() : state_(std::make_unique<State>()) {}

SimulatedAndroid& SimulatedAndroid::Instance() {
    static SimulatedAndroid layer;
    return layer;
}

// Parses before locking, then resets the state whether the table was good or not: a bad table
// leaves the defaults in force, not the previous table. Calls and handles are cleared in both
// cases.
bool SimulatedAndroid::LoadTable(std::string_view json, std::string* error) {
    Table table;
    std::string why;
    const bool ok = ParseTable(json, table, why);
    std::lock_guard lock(state_->mutex);
    state_->Fresh();
    if (ok)
        state_->table = std::move(table);
    if (!ok && error)
        *error = why;
    return ok;
}

// An unreadable file returns before LoadTable, so the current table and records stay; a readable
// file with a bad table resets them.
bool SimulatedAndroid::LoadTableFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + file.string();
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadTable(text, error);
}

void SimulatedAndroid::Reset() {
    std::lock_guard lock(state_->mutex);
    state_->Fresh();
}

std::string SimulatedAndroid::Call::ToString() const {
    std::string out = target + "." + method + "(";
    for (size_t i = 0; i < args.size(); ++i)
        out += (i ? ", " : "") + args[i].ToString();
    return out + ")";
}

std::vector<SimulatedAndroid::Call> SimulatedAndroid::Calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
}

std::vector<std::string> SimulatedAndroid::CallTexts() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> out;
    out.reserve(state_->calls.size());
    for (const Call& call : state_->calls)
        out.push_back(call.ToString());
    return out;
}

void SimulatedAndroid::ClearCalls() {
    std::lock_guard lock(state_->mutex);
    state_->calls.clear();
}

// Counts handles, not classes: two handles on one class add 2. Zero means each opening has been
// released or Fresh has run.
int SimulatedAndroid::OpenHandles() const {
    std::lock_guard lock(state_->mutex);
    int open = 0;
    for (const auto& [name, count] : state_->handles)
        open += count;
    return open;
}

std::vector<std::string> SimulatedAndroid::RunLog() const {
    std::lock_guard lock(state_->mutex);
    return state_->runLog;
}

void SimulatedAndroid::SetRunLogFile(std::filesystem::path file) {
    std::lock_guard lock(state_->mutex);
    state_->runLogFile = std::move(file);
}

void SimulatedAndroid::SetPictureFolder(std::filesystem::path folder) {
    std::lock_guard lock(state_->mutex);
    state_->pictureFolder = std::move(folder);
}

std::string SimulatedAndroid::CallbackObject() const {
    std::lock_guard lock(state_->mutex);
    return state_->table.callbackObject;
}

std::string SimulatedAndroid::CommonObject() const {
    std::lock_guard lock(state_->mutex);
    return state_->table.commonObject;
}

int SimulatedAndroid::LogSwitch() const {
    std::lock_guard lock(state_->mutex);
    return state_->logSwitch;
}

bool SimulatedAndroid::ExitRequested() const {
    std::lock_guard lock(state_->mutex);
    return state_->exitRequested;
}

void SimulatedAndroid::OpenClass(const std::string& className) {
    {
        std::lock_guard lock(state_->mutex);
        // A class must be in the built-in list and not be struck out by the table; each opening
        // adds to the count that ReleaseClass takes down.
        if (KnownClass(className) && !state_->table.missingClasses.count(className)) {
            state_->handles[className] += 1;
            return;
        }
    }
    // Logged outside the lock: a log handler may call the layer itself.
    Logger::Instance().Info("native: class missing: " + className);
    throw JavaException(JavaErrorKind::ClassMissing, "java.lang.ClassNotFoundException: " + className);
}

// The entry goes at zero so that CallStatic finds no handle. A release without an entry, for
// instance after Reset, does nothing.
void SimulatedAndroid::ReleaseClass(const std::string& className) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->handles.find(className);
    if (it != state_->handles.end() && --it->second <= 0)
        state_->handles.erase(it);
}

JavaValue SimulatedAndroid::CallStatic(const std::string& className, const std::string& method,
                                       JavaType result, const std::vector<JavaValue>& args) {
    {
        // This lock must end with the block, because Invoke takes the same non-recursive mutex. A
        // call without a handle throws here and leaves no record.
        std::lock_guard lock(state_->mutex);
        if (state_->handles.find(className) == state_->handles.end())
            throw JavaException(JavaErrorKind::ClassMissing, "no open handle on " + className);
    }
    return Invoke(className, method, result, args);
}

JavaValue SimulatedAndroid::CallActivity(const std::string& method, JavaType result,
                                         const std::vector<JavaValue>& args) {
    return Invoke(kActivity, method, result, args);
}

// Runs one call under the state lock from lookup to record. A result, a missing method and a
// JavaException each go through finish, so Calls() shows refused and thrown calls too.
JavaValue SimulatedAndroid::Invoke(const std::string& target, const std::string& method, JavaType result,
                                   const std::vector<JavaValue>& args) {
    const std::string key = target + "." + method;
    std::unique_lock lock(state_->mutex);
    Call call{target, method, args, {}};
    // Records the outcome and gives up the lock, so code after it must not touch state_. The line
    // is built first because call is then moved into the list.
    auto finish = [&](std::string outcome) {
        call.outcome = std::move(outcome);
        const std::string line = "native: " + call.ToString() + " " + call.outcome;
        state_->calls.push_back(std::move(call));
        lock.unlock();
        Logger::Instance().Info(line);
    };

    const auto& methods = Methods();
    auto known = methods.find(key);
    std::vector<JavaType> given;
    for (const JavaValue& arg : args)
        given.push_back(arg.type);
    auto entry = state_->table.methods.find(key);
    const bool removed = entry != state_->table.methods.end() && entry->second.kind == Answer::Kind::Missing;
    // A table answer cannot add a method or change its types: the built-in entry must exist and
    // match argument for argument. An int given for a long fails here as a missing method.
    if (known == methods.end() || removed || known->second.args != given || known->second.result != result) {
        const std::string text = "java.lang.NoSuchMethodError: " + key + " " + Signature(given, result);
        finish("!! method missing");
        throw JavaException(JavaErrorKind::MethodMissing, text);
    }
    try {
        JavaValue value;
        if (entry != state_->table.methods.end() && entry->second.kind == Answer::Kind::Throw)
            throw JavaException(JavaErrorKind::NativeThrew, entry->second.text);
        // A table answer replaces the fake entirely, so the fake's effects, such as callbacks,
        // loaded ads or log lines, do not happen either.
        if (entry != state_->table.methods.end())
            value = FromTable(entry->second, result, key);
        else
            value = known->second.fake(*state_, args);
        // Labels the value with the asked type, which ToString needs to print it in the record.
        value.type = result;
        finish("-> " + value.ToString());
        return value;
    } catch (const JavaException& error) {
        // The exception's own text stays out of the record; the bare throw passes the same
        // exception on to the caller.
        finish("!! threw");
        throw;
    }
}

}  // namespace Engine
