/*
 * Turns JSON text into a tree of JsonValue nodes by recursive descent, and looks up object members
 * in that tree. Deserialize starts a parser at the root; Value picks a branch from the first
 * character, and Object and Array call back into it for their children. All of them advance one
 * shared cursor, and each fills a node its caller has already created. Any syntax error is thrown
 * as ParseError, which unwinds the whole recursion and comes out of Deserialize as a null pointer.
 */
#include "characters/runtime/Json.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/util/JsonScan.h"
#include "platform/text/Utf8.h"

namespace Spine {

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

// Null means either that this is not an object or that the key is absent. The scan runs in
// document order, so with duplicate keys, which the parser keeps, the first one wins. The pointer
// refers into this node and lasts no longer than its member list stays unchanged.
const JsonValue* JsonValue::Get(std::string_view key) const {
    if (type != Type::Object)
        return nullptr;
    for (const auto& member : object) {
        if (member.first == key)
            return &member.second;
    }
    return nullptr;
}

namespace {

// Carries no detail because Deserialize reports just success or failure. Other exceptions, such as
// a failed allocation, are not caught there.
struct ParseError {};

class Parser {
  public:
    explicit Parser(std::string_view text) : s_(text) {}

    // Expects a fresh node, since it sets the type and the matching field without clearing the
    // rest. The depth passed in is the number of containers already open; scalars don't add to it.
    void Value(JsonValue& out, int depth) {
        SkipSpace();
        if (pos_ >= s_.size())
            throw ParseError{};
        const char c = s_[pos_];
        switch (c) {
            case '{':
                Object(out, depth + 1);
                return;
            case '[':
                Array(out, depth + 1);
                return;
            case '"':
                out.type = JsonValue::Type::String;
                String(out.string);
                return;
            case 't':
                Word("true");
                out.type = JsonValue::Type::Bool;
                out.boolean = true;
                return;
            case 'f':
                Word("false");
                out.type = JsonValue::Type::Bool;
                out.boolean = false;
                return;
            case 'n':
                Word("null");
                out.type = JsonValue::Type::Null;
                return;
            default:
                if (c == '-' || (c >= '0' && c <= '9')) {
                    out.type = JsonValue::Type::Number;
                    out.number = Number();
                    return;
                }
                throw ParseError{};
        }
    }

  private:
    void SkipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
            ++pos_;
        }
    }
    // Skips white space even when the answer is false, but leaves a matching character unread, so
    // callers step over it themselves.
    bool Peek(char c) {
        SkipSpace();
        return pos_ < s_.size() && s_[pos_] == c;
    }
    void Expect(char c) {
        if (!Peek(c))
            throw ParseError{};
        ++pos_;
    }
    void Word(std::string_view word) {
        // Near the end of the text substr returns a shorter piece, which compares unequal, so a
        // cut-off word such as "tru" is rejected.
        if (s_.substr(pos_, word.size()) != word)
            throw ParseError{};
        pos_ += word.size();
    }

    void Object(JsonValue& out, int depth) {
        // Bounds the recursion, so deeply nested input fails as a parse error instead of
        // exhausting the stack. The outermost container counts as depth 1, and a depth equal to
        // the limit is still accepted.
        if (depth > TesselFrameWork::kJsonMaxDepth)
            throw ParseError{};
        out.type = JsonValue::Type::Object;
        ++pos_;
        if (Peek('}')) {
            ++pos_;
            return;
        }
        while (true) {
            // Also reached after a comma, so a trailing comma as in {"a":1,} fails here: a quote
            // is required and a brace is found.
            SkipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '"')
                throw ParseError{};
            // The member is appended first and filled in place. Nested parsing grows the child's
            // own lists, not this one, so the reference from back() stays valid throughout the
            // call.
            out.object.emplace_back();
            String(out.object.back().first);
            Expect(':');
            Value(out.object.back().second, depth);
            if (Peek(',')) {
                ++pos_;
                continue;
            }
            Expect('}');
            return;
        }
    }

    void Array(JsonValue& out, int depth) {
        if (depth > TesselFrameWork::kJsonMaxDepth)
            throw ParseError{};
        out.type = JsonValue::Type::Array;
        ++pos_;
        if (Peek(']')) {
            ++pos_;
            return;
        }
        while (true) {
            out.array.emplace_back();
            // After a comma another value is mandatory; in [1,] Value meets the bracket and
            // throws.
            Value(out.array.back(), depth);
            if (Peek(',')) {
                ++pos_;
                continue;
            }
            Expect(']');
            return;
        }
    }

    // Reads exactly four hex digits, high digit first, and leaves the cursor behind them: 00e9
    // gives 0xE9, or 233.
    unsigned Hex4() {
        if (pos_ + 4 > s_.size())
            throw ParseError{};
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                throw ParseError{};
        }
        return v;
    }

    void String(std::string& out) {
        ++pos_;  // opening quote
        while (true) {
            const size_t start = pos_;
            // Plain characters are copied as one run up to the next quote or backslash, so
            // multi-byte UTF-8 passes through unchanged.
            while (pos_ < s_.size() && s_[pos_] != '"' && s_[pos_] != '\\')
                ++pos_;
            out.append(s_.substr(start, pos_ - start));
            if (pos_ >= s_.size())
                throw ParseError{};
            if (s_[pos_] == '"') {
                ++pos_;
                return;
            }
            ++pos_;  // backslash
            if (pos_ >= s_.size())
                throw ParseError{};
            const char e = s_[pos_++];
            switch (e) {
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case '/':
                    out.push_back('/');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    unsigned cp = Hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
                        const size_t save = pos_;
                        pos_ += 2;
                        const unsigned low = Hex4();
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            pos_ = save;
                        }
                    }
                    if (cp >= 0xD800 && cp <= 0xDFFF)
                        cp = 0xFFFD;  // lone surrogate
                    Engine::AppendUtf8(out, static_cast<char32_t>(cp));
                    break;
                }
                default:
                    throw ParseError{};
            }
        }
    }

    // Gathers every character that could belong to a number, then lets from_chars judge the form.
    // Values are floats, so large integers are rounded: 16777217 becomes 16777216.
    float Number() {
        const size_t start = pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E') {
                ++pos_;
            } else {
                break;
            }
        }
        const char* first = s_.data() + start;
        const char* last = s_.data() + pos_;
        float value = 0;
        auto result = std::from_chars(first, last, value);
        // from_chars leaves value untouched when out of range, so the result is chosen from the
        // text: 1e-50 gives 0 and -1e50 gives negative infinity.
        if (result.ec == std::errc::result_out_of_range) {
            // Beyond a float: a negative exponent underflows to 0, anything
            // else overflows to infinity.
            const std::string_view word(first, static_cast<size_t>(last - first));
            const size_t e = word.find_first_of("eE");
            const bool tiny = e != std::string_view::npos && e + 1 < word.size() && word[e + 1] == '-';
            const bool negative = *first == '-';
            value = tiny ? (negative ? -0.0f : 0.0f) : (negative ? -INFINITY : INFINITY);
            result.ptr = last;
        } else if (result.ec != std::errc()) {
            throw ParseError{};
        }
        // Leftover characters mean a malformed number: 1.2.3 is gathered whole, but conversion
        // stops after 1.2.
        if (result.ptr != last)
            throw ParseError{};
        return value;
    }

    // A view, so the text must outlive the parser; the resulting tree holds its own copies of the
    // strings.
    std::string_view s_;
    size_t pos_ = 0;
};

}  // namespace

// A null pointer means a syntax error, and the partly built tree is freed with it. The JSON
// literal null instead returns a real node of type Null, so callers must tell the two apart.
std::unique_ptr<JsonValue> Json::Deserialize(std::string_view text) {
    auto value = std::make_unique<JsonValue>();
    try {
        Parser(text).Value(*value, 0);
    } catch (const ParseError&) {
        return nullptr;
    }
    return value;
}

}  // namespace Spine
