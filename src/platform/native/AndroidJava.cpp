/*
 * Builds and prints the typed values that cross the Java boundary, and routes class handles to the
 * layer in charge. The JavaValue factories tag a payload with its type, and ToString turns it into
 * text for records. JavaLayer::Current picks the installed layer or falls back to the simulated
 * one. An AndroidJavaClass asks for it afresh at opening and at release, so the layer should not
 * be swapped while a handle is open.
 */
#include "platform/native/AndroidJava.h"

#include <atomic>

#include "platform/native/SimulatedAndroid.h"

namespace Engine {

const char* JavaTypeName(JavaType type) {
    switch (type) {
        case JavaType::Void:
            return "void";
        case JavaType::Int:
            return "int";
        case JavaType::Boolean:
            return "boolean";
        case JavaType::String:
            return "string";
        case JavaType::Long:
            return "long";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return "void";
}

namespace {

// A value of a number type (Boolean as 0 / 1).
JavaValue Number(JavaType type, int64_t number) {
    JavaValue v;
    v.type = type;
    v.number = number;
    return v;
}

}  // namespace

JavaValue JavaValue::Int(int32_t value) {
    return Number(JavaType::Int, value);
}
JavaValue JavaValue::Boolean(bool value) {
    return Number(JavaType::Boolean, value ? 1 : 0);
}
JavaValue JavaValue::Long(int64_t value) {
    return Number(JavaType::Long, value);
}
JavaValue JavaValue::String(std::string value) {
    JavaValue v;
    v.type = JavaType::String;
    v.text = std::move(value);
    return v;
}
JavaValue JavaValue::Secret(std::string value) {
    JavaValue v = String(std::move(value));
    v.secret = true;
    return v;
}
// Keeps the String type and an empty text, so a string result read from it is "".
JavaValue JavaValue::Null() {
    JavaValue v;
    v.type = JavaType::String;
    v.isNull = true;
    return v;
}
JavaValue JavaValue::None() {
    return JavaValue{};
}

std::string JavaValue::ToString() const {
    switch (type) {
        case JavaType::Void:
            return "void";
        case JavaType::Int:
        case JavaType::Long:
            return std::string(JavaTypeName(type)) + " " + std::to_string(number);
        case JavaType::Boolean:
            return number ? "boolean true" : "boolean false";
        case JavaType::String: {
            // Checked before null and text, so neither a secret's content nor its being null
            // reaches a record.
            if (secret)
                return "string <redacted>";
            if (isNull)
                return "string null";
            std::string out = "string \"";
            // Quotes and backslashes get a backslash and a line break becomes the two characters
            // \n, so a record stays on one line.
            for (char c : text) {
                if (c == '"' || c == '\\')
                    out += '\\';
                if (c == '\n') {
                    out += "\\n";
                    continue;
                }
                out += c;
            }
            return out + "\"";
        }
    }
    return "void";
}

JavaException::JavaException(JavaErrorKind kind, const std::string& message)
    : std::runtime_error(message), kind_(kind) {}

namespace {
std::atomic<JavaLayer*> installed{nullptr};
}

JavaLayer& JavaLayer::Current() {
    if (JavaLayer* layer = installed.load())
        return *layer;
    return SimulatedAndroid::Instance();
}

void JavaLayer::Install(JavaLayer* layer) {
    installed.store(layer);
}

// When OpenClass throws, the object is not constructed and its destructor does not run, so a
// failed opening owes no release.
AndroidJavaClass::AndroidJavaClass(std::string className) : className_(std::move(className)) {
    JavaLayer::Current().OpenClass(className_);
}

AndroidJavaClass::~AndroidJavaClass() {
    JavaLayer::Current().ReleaseClass(className_);
}

}  // namespace Engine
