// The native Android layer as the bridge reaches it: static methods of the
// makers' Java classes and instance methods of the host activity, called by
// class and method name. There is no Java side on this machine, so every call
// is answered from a table of answers that tests, the client's flags and the
// environment fill; a method without an answer raises NativeException, as a
// missing Java method would. Any thread.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace TesselFrameWork {

class NativeException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class NativeJava {
  public:
    static constexpr const char* ACTIVITY = "activity";

    // The answer text of a static method; throws NativeException.
    static std::string CallStatic(const std::string& className, const std::string& method);
    static int64_t CallStaticLong(const std::string& className, const std::string& method);
    static int32_t CallStaticInt(const std::string& className, const std::string& method);
    // An instance method of the host activity.
    static std::string CallActivity(const std::string& method);

    // "class.method=answer"; an answer starting with "!" makes the method
    // raise NativeException with the rest as its message. False for text
    // without "=" or a key without a ".".
    static bool SetAnswer(std::string_view option);
    static void SetAnswer(const std::string& className, const std::string& method, std::string answer);
    static void SetFault(const std::string& className, const std::string& method, std::string message);
    // Applies TESSEL_NATIVE: options separated by ";".
    static void LoadFromEnvironment();
    static void Clear();

    // The last calls made, oldest first ("class.method"), for tests.
    static std::string LastCall();
};

}  // namespace TesselFrameWork
