/*
 * Joins and formats texts, answers ordinal tests and searches, and splits texts into cached
 * pieces. The building calls share one path: take the lock, empty the shared builder, append, and
 * return a copy. The tests and searches touch no shared state; they read TextRef views and settle
 * what a missing text means before looking at characters. Splitting keeps its results in a
 * process-wide map without a lock, apart from the builder.
 */
#include "core/strings/StringExtension.h"

#include <functional>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "core/strings/StringBuilderExtension.h"
#include "core/strings/TextBuilder.h"

namespace TesselFrameWork {

namespace {

// The one shared builder and its lock, made at first use. Each build empties the
// builder first and leaves the last result (or a partial text after an error).
struct SharedBuilder {
    // 256 is the number of bytes reserved up front, 1000 the ceiling in UTF-16 units.
    TextBuilder s_tesselStringBuilder{256, 1000};
    std::mutex lock_Obj;
};

SharedBuilder& Shared() {
    // C++ makes the first initialisation of a local static thread-safe, so two threads arriving
    // together still get the same builder and lock.
    static SharedBuilder shared;
    return shared;
}

// Looks texts up by view, so a cached key costs no copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using SplitMap = std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>>;

// Source text -> its pieces; never trimmed. Main thread only.
SplitMap& SplitCache() {
    static SplitMap arrStrSplits;
    return arrStrSplits;
}

// Turns npos, the not-found answer of the string_view searches, into -1.
int32_t ToPosition(std::size_t position) {
    return position == std::string_view::npos ? -1 : static_cast<int32_t>(position);
}

// Must run before an index is cast to std::size_t, where -1 would turn into a huge offset instead
// of an error.
void RequireIndex(int32_t index) {
    if (index < 0)
        throw std::out_of_range("index must not be negative, got " + std::to_string(index));
}

}  // namespace

std::string StringExtension::Concat(TextRef str, std::span<const TextRef> args) {
    SharedBuilder& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.lock_Obj);
    TextBuilder& sb = shared.s_tesselStringBuilder;
    sb.Clear();
    sb.Append(str.View());
    for (const TextRef& arg : args)
        sb.Append(arg.View());
    // The returned copy is made before the lock is released, so another thread can reuse the
    // builder without touching this result.
    return sb.ToString();
}

std::string StringExtension::Concat(TextRef str, std::span<const char> args) {
    SharedBuilder& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.lock_Obj);
    TextBuilder& sb = shared.s_tesselStringBuilder;
    sb.Clear();
    sb.Append(str.View());
    // A UTF-8 character spread over several chars comes out whole, because the builder recounts
    // its last character from its start on each append.
    for (char c : args)
        sb.Append(c);
    return sb.ToString();
}

std::string StringExtension::Combine(TextRef str, std::span<const TextRef> args) {
    SharedBuilder& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.lock_Obj);
    TextBuilder& sb = shared.s_tesselStringBuilder;
    sb.Clear();
    sb.Append(str.View());
    for (const TextRef& arg : args) {
        // Written before each part, not between parts: "a" with "b" and "" gives "a/b/", and an
        // empty `str` with "b" gives "/b".
        sb.Append('/');
        sb.Append(arg.View());
    }
    return sb.ToString();
}

std::string StringExtension::Format(TextRef format_string, const FormatArg& arg1, const FormatArg& arg2,
                                    const FormatArg& arg3, const FormatArg& arg4) {
    SharedBuilder& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.lock_Obj);
    TextBuilder& sb = shared.s_tesselStringBuilder;
    sb.Clear();
    StringBuilderExtension::ConcatFormat(sb, format_string, arg1, arg2, arg3, arg4);
    return sb.ToString();
}

bool StringExtension::StrEndsWith(TextRef str, TextRef part) {
    if (str.IsMissing() && part.IsMissing())
        return true;
    if (part.IsMissing())
        return false;
    // Reached only with a present part, so Require throws just for a missing `str`. An empty part
    // matches any present text.
    const std::string_view text = str.Require("text");
    return text.ends_with(part.View());
}

bool StringExtension::StrStartsWith(TextRef str, TextRef part) {
    if (str.IsMissing() && part.IsMissing())
        return true;
    if (part.IsMissing())
        return false;
    const std::string_view text = str.Require("text");
    return text.starts_with(part.View());
}

bool StringExtension::IsSubString(TextRef str, int32_t index, TextRef part) {
    if (str.IsMissing() || part.IsMissing())
        return false;
    // Checked after the missing texts, so a missing text gives false even with a negative index.
    RequireIndex(index);
    const std::string_view text = str.View();
    const std::string_view sub = part.View();
    if (text == sub)
        return index == 0;
    // Keeps substr in range, since it throws for a start past the end. "abc" at 2 with "cd" gives
    // 2 + 2 > 3, so false; an empty part passes at any index up to the text's size.
    if (static_cast<std::size_t>(index) + sub.size() > text.size())
        return false;
    return text.substr(static_cast<std::size_t>(index), sub.size()) == sub;
}

int32_t StringExtension::FindChar(TextRef str, int32_t index, char c) {
    const std::string_view text = str.Require("text");
    RequireIndex(index);
    // A start past the end is no error: find reports npos and the result is -1.
    return ToPosition(text.find(c, static_cast<std::size_t>(index)));
}

bool StringExtension::ContainsChar(TextRef str, char c) {
    return str.Require("text").find(c) != std::string_view::npos;
}

int32_t StringExtension::StrIndexOf(TextRef source, TextRef value) {
    // An empty value is found at 0.
    return ToPosition(source.Require("source").find(value.Require("value")));
}

int32_t StringExtension::StrLastIndexOf(TextRef source, TextRef value) {
    // An empty value is found at the end, so the result is the length of `source`.
    return ToPosition(source.Require("source").rfind(value.Require("value")));
}

bool StringExtension::StrEquals(TextRef source, TextRef value) {
    if (source.IsMissing() || value.IsMissing())
        return source.IsMissing() == value.IsMissing();
    return source.View() == value.View();
}

std::vector<std::string>& StringExtension::StrSplit(TextRef source, TextRef value, int32_t len) {
    const std::string_view text = source.Require("source");
    const std::string_view separator = value.Require("separator");
    // All arguments are checked before the cache is read, so a bad call throws even for a source
    // already split. A length of at least 1 also moves `start` forward each round, which ends the
    // loop below.
    if (len < 1)
        throw std::invalid_argument("separator length must be at least 1, got " + std::to_string(len));

    auto& cache = SplitCache();
    std::string key(text);
    if (auto found = cache.find(key); found != cache.end())
        return found->second;

    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t position = text.find(separator, start);
        if (position == std::string_view::npos) {
            // False after a trailing separator ("a," ends with start 2 and size 2), and when `len`
            // has carried `start` past the end, where substr would throw.
            if (start < text.size())
                pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, position - start));
        // Skips `len` bytes whatever the separator's own size: "a::b" split at "::" with a length
        // of 1 gives "a" and ":b".
        start = position + static_cast<std::size_t>(len);
    }
    // Growth of an unordered_map does not move its elements and nothing here erases them, so
    // references handed out earlier stay valid.
    return cache.emplace(std::string(text), std::move(pieces)).first->second;
}

}  // namespace TesselFrameWork
