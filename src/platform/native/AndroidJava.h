// The engine's Java interop on Android: static methods of a Java class reached
// through a class handle opened for the call and released after it, and
// instance methods of the host activity. Arguments and results are Java-typed
// values (int, boolean, string, long). A call fails with JavaException, whose
// kind tells a missing class, a missing method and an exception thrown in the
// Java code apart; its text never holds argument values.
//
// The Java side itself is a JavaLayer. This headless engine has no Java
// virtual machine: the installed layer is the simulated Android layer
// (SimulatedAndroid.h) unless a test installs another. Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

enum class JavaType { Void, Int, Boolean, String, Long };

// "void", "int", "boolean", "string" or "long".
const char* JavaTypeName(JavaType type);

struct JavaValue {
    JavaType type = JavaType::Void;
    int64_t number = 0;   // Int, Long, and Boolean as 0 / 1
    std::string text;     // String
    bool isNull = false;  // a null String
    // A secret text (a key): passed on unchanged, shown as "<redacted>" in records.
    bool secret = false;

    static JavaValue Int(int32_t value);
    static JavaValue Boolean(bool value);
    static JavaValue String(std::string value);
    static JavaValue Secret(std::string value);
    static JavaValue Long(int64_t value);
    static JavaValue Null();  // a null String
    static JavaValue None();  // Void

    // The typed form for records: int 1, boolean true, string "a\"b", string null, string <redacted>.
    std::string ToString() const;
};

enum class JavaErrorKind { ClassMissing, MethodMissing, NativeThrew };

class JavaException : public std::runtime_error {
  public:
    JavaException(JavaErrorKind kind, const std::string& message);
    JavaErrorKind kind() const { return kind_; }

  private:
    JavaErrorKind kind_;
};

// The Java side of the app, as the interop reaches it. Implementations accept
// calls from any thread.
class JavaLayer {
  public:
    virtual ~JavaLayer() = default;
    // Opens a handle on the class; throws JavaException(ClassMissing).
    virtual void OpenClass(const std::string& className) = 0;
    virtual void ReleaseClass(const std::string& className) = 0;
    // A static method of an opened class; the result has the asked type.
    virtual JavaValue CallStatic(const std::string& className, const std::string& method, JavaType result,
                                 const std::vector<JavaValue>& args) = 0;
    // An instance method of the host activity.
    virtual JavaValue CallActivity(const std::string& method, JavaType result,
                                   const std::vector<JavaValue>& args) = 0;

    // The installed layer (the simulated Android layer unless one is installed).
    static JavaLayer& Current();
    // Null puts the simulated layer back. The layer must outlive its installation.
    static void Install(JavaLayer* layer);
};

namespace JavaDetail {

inline JavaValue Arg(int32_t v) {
    return JavaValue::Int(v);
}
inline JavaValue Arg(bool v) {
    return JavaValue::Boolean(v);
}
inline JavaValue Arg(const std::string& v) {
    return JavaValue::String(v);
}
inline JavaValue Arg(const char* v) {
    return JavaValue::String(v);
}
inline JavaValue Arg(const JavaValue& v) {
    return v;
}

template <class R>
constexpr JavaType TypeOf() {
    if constexpr (std::is_void_v<R>)
        return JavaType::Void;
    else if constexpr (std::is_same_v<R, bool>)
        return JavaType::Boolean;
    else if constexpr (std::is_same_v<R, int32_t>)
        return JavaType::Int;
    else if constexpr (std::is_same_v<R, int64_t>)
        return JavaType::Long;
    else {
        static_assert(std::is_same_v<R, std::string>, "Java results are void, int, boolean, long or string");
        return JavaType::String;
    }
}

// A null string reads as "".
template <class R>
R Result(const JavaValue& value) {
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_same_v<R, bool>)
        return value.number != 0;
    else if constexpr (std::is_same_v<R, std::string>)
        return value.text;
    else
        return static_cast<R>(value.number);
}

}  // namespace JavaDetail

// A handle on a Java class for static calls: opened by the constructor (throws
// JavaException(ClassMissing)), released by the destructor.
class AndroidJavaClass {
  public:
    explicit AndroidJavaClass(std::string className);
    ~AndroidJavaClass();
    AndroidJavaClass(const AndroidJavaClass&) = delete;
    AndroidJavaClass& operator=(const AndroidJavaClass&) = delete;

    template <class R = void, class... A>
    R CallStatic(const std::string& method, const A&... args) {
        std::vector<JavaValue> values{JavaDetail::Arg(args)...};
        return JavaDetail::Result<R>(
            JavaLayer::Current().CallStatic(className_, method, JavaDetail::TypeOf<R>(), values));
    }

  private:
    std::string className_;
};

// The host activity, taken from the player.
class AndroidJavaActivity {
  public:
    template <class R = void, class... A>
    static R Call(const std::string& method, const A&... args) {
        std::vector<JavaValue> values{JavaDetail::Arg(args)...};
        return JavaDetail::Result<R>(
            JavaLayer::Current().CallActivity(method, JavaDetail::TypeOf<R>(), values));
    }
};

}  // namespace Engine
