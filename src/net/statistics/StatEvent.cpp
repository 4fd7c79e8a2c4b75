/*
 * Stores event fields in a vector, which keeps their order, and writes them as JSON by hand. A
 * record is built from AppendText for keys and AppendValue for values, a list from its records,
 * and the request body from the finished list text. Lookups walk the vector from the front, which
 * costs time in proportion to the number of fields.
 */
#include "net/statistics/StatEvent.h"

#include <charconv>
#include <cmath>

#include "platform/text/Utf8.h"

namespace TesselFrameWork {

namespace {

void AppendUnit(std::string& out, uint32_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xF];
}

// A JSON string, pure ASCII: characters 32 to 126 as they are (the quote and
// the backslash escaped), every other character as \u escapes of its UTF-16
// units. Ill-formed UTF-8 is repaired first.
void AppendText(std::string& out, std::string_view raw) {
    const std::string text = Engine::ValidUtf8(raw);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c >= 32 && c <= 126) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        uint32_t code = c;
        size_t length = 1;
        // Tested from the largest lead byte down, because a byte of 0xF0 or more would also pass
        // the smaller limits. The mask removes the length marker.
        if (c >= 0xF0) {
            code = c & 0x07;
            length = 4;
        } else if (c >= 0xE0) {
            code = c & 0x0F;
            length = 3;
        } else if (c >= 0xC0) {
            code = c & 0x1F;
            length = 2;
        }
        // Each following byte adds six bits: E2 82 AC gives 0x20AC.
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        i += length;
        // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which gives
        // D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            AppendUnit(out, 0xD800 + (code >> 10));
            AppendUnit(out, 0xDC00 + (code & 0x3FF));
        } else {
            AppendUnit(out, code);
        }
    }
    out += '"';
}

void AppendValue(std::string& out, const StatValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) {
        out += std::to_string(*i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d)) {
            out += "null";  // JSON has no infinities
            return;
        }
        char buffer[32];
        // The shortest text that reads back as the same double, at most 24 characters, so 32 are
        // enough. No terminator is written, hence the append up to the end pointer.
        const auto end = std::to_chars(buffer, buffer + sizeof(buffer), *d).ptr;
        out.append(buffer, end);
    } else {
        AppendText(out, std::get<std::string>(value));
    }
}

}  // namespace

void StatEvent::Set(std::string_view key, StatValue value) {
    for (auto& field : fields) {
        if (field.first == key) {
            field.second = std::move(value);
            return;
        }
    }
    fields.emplace_back(std::string(key), std::move(value));
}

// Null for a missing key. The pointer leads into the vector, so a Set that appends a field can
// invalidate it.
const StatValue* StatEvent::Get(std::string_view key) const {
    for (const auto& field : fields) {
        if (field.first == key)
            return &field.second;
    }
    return nullptr;
}

std::string StatEventJson(const StatEvent& event) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : event.fields) {
        if (!first)
            out += ',';
        first = false;
        AppendText(out, key);
        out += ':';
        AppendValue(out, value);
    }
    out += '}';
    return out;
}

std::string StatEventsJson(const StatEventList& list) {
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i)
            out += ',';
        out += StatEventJson(list[i]);
    }
    out += ']';
    return out;
}

std::string StatRequestJson(const StatEventList& list, int64_t ctime) {
    std::string out = "{\"list\":";
    // The array is written as a JSON string, so its quotes are escaped and the receiver has to
    // parse twice: {"list":"[{\"a\":1}]","ctime":5}.
    AppendText(out, StatEventsJson(list));
    out += ",\"ctime\":" + std::to_string(ctime) + "}";
    return out;
}

}  // namespace TesselFrameWork
