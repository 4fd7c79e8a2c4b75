/*
 * Answers calls to Java methods from one process-wide table keyed by "class.method". The typed
 * entry points build the key and go through Call, which turns a stored fault into a
 * NativeException, and through Number when a number is wanted. The setters, Clear and Lookup take
 * the same mutex, so answers can change while other threads call.
 */
#include "native/NativeJava.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>

namespace TesselFrameWork {

namespace {

struct Answer {
    std::string text;
    bool fault = false;
};

struct Table {
    std::mutex mutex;
    std::map<std::string, Answer> answers;
    std::string lastCall;
};

// A function-local static is built on first use, so the table is ready even for a call made during
// static initialization.
Table& State() {
    static Table table;
    return table;
}

// The key is recorded before the search, so LastCall also shows a call that found no answer. The
// answer is returned as a copy, usable after the lock is released.
Answer Lookup(const std::string& key) {
    Table& t = State();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.lastCall = key;
    auto it = t.answers.find(key);
    if (it == t.answers.end())
        throw NativeException("no native method " + key);
    return it->second;
}

std::string Call(const std::string& key) {
    Answer answer = Lookup(key);
    if (answer.fault)
        throw NativeException(answer.text);
    return answer.text;
}

// The whole text must be a number that fits T: "12MB", " 5" and an empty text throw, and
// "3000000000" passes as int64_t but throws as int32_t.
template <typename T>
T Number(const std::string& key) {
    const std::string text = Call(key);
    T value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        throw NativeException(key + " answered \"" + text + "\", not a number");
    }
    return value;
}

}  // namespace

std::string NativeJava::CallStatic(const std::string& className, const std::string& method) {
    return Call(className + "." + method);
}

int64_t NativeJava::CallStaticLong(const std::string& className, const std::string& method) {
    return Number<int64_t>(className + "." + method);
}

int32_t NativeJava::CallStaticInt(const std::string& className, const std::string& method) {
    return Number<int32_t>(className + "." + method);
}

std::string NativeJava::CallActivity(const std::string& method) {
    return Call(std::string(ACTIVITY) + "." + method);
}

// The first "=" cuts, so "a.B.get=x=y" stores "x=y" under "a.B.get". The last dot must have text
// on both sides. A later answer replaces an earlier one.
bool NativeJava::SetAnswer(std::string_view option) {
    auto eq = option.find('=');
    if (eq == std::string_view::npos)
        return false;
    std::string key(option.substr(0, eq));
    auto dot = key.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size())
        return false;
    std::string value(option.substr(eq + 1));
    Table& t = State();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!value.empty() && value[0] == '!') {
        t.answers[key] = Answer{value.substr(1), true};
    } else {
        t.answers[key] = Answer{value, false};
    }
    return true;
}

// Stores the answer literally: a leading "!" has no special meaning here, unlike in the one-text
// form.
void NativeJava::SetAnswer(const std::string& className, const std::string& method, std::string answer) {
    Table& t = State();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.answers[className + "." + method] = Answer{std::move(answer), false};
}

void NativeJava::SetFault(const std::string& className, const std::string& method, std::string message) {
    Table& t = State();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.answers[className + "." + method] = Answer{std::move(message), true};
}

void NativeJava::LoadFromEnvironment() {
    const char* env = std::getenv("TESSEL_NATIVE");
    if (!env)
        return;
    std::string_view all(env);
    while (!all.empty()) {
        auto sep = all.find(';');
        // The result is ignored, so a malformed or empty piece is skipped and the rest still
        // applies. On the last piece sep is npos and substr takes what remains.
        SetAnswer(all.substr(0, sep));
        if (sep == std::string_view::npos)
            break;
        all.remove_prefix(sep + 1);
    }
}

void NativeJava::Clear() {
    Table& t = State();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.answers.clear();
    t.lastCall.clear();
}

std::string NativeJava::LastCall() {
    Table& t = State();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.lastCall;
}

}  // namespace TesselFrameWork
