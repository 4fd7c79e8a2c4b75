// JSON text to typed records and back, by member name (JsonField.h).
//
// Reading keeps a field's default when its member is missing, null or of
// another kind (a number beyond a float field's range counts as another kind,
// logged once per read); unknown members are ignored; of duplicate members the
// last one wins, in records and in maps; ill-formed UTF-8 in strings becomes
// U+FFFD. Empty or malformed text, text holding a NUL byte, or a text that is
// not a JSON object, gives no record. Non-finite floats are written as null. Writing follows the
// record's field order and pretty-prints (one member per line, four-space
// indent); floats are written in their shortest round-trip form.
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/util/JsonScan.h"
#include "platform/text/Utf8.h"
#include "resources/json/JsonField.h"

namespace TesselFrameWork {

namespace JsonDetail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Texts nested deeper than kJsonMaxDepth are refused before parsing
// (JsonExceedsDepth); JsonText members hold compact text (JsonCompact).
// Shortest text that reads back as the same (finite) float.
std::string FloatText(float value);
// A number beyond a float field's range was met in this read (logged once per read).
void NoteOutOfRange();
// Brackets one read: clears the note, and logs it at the end when one was made.
class ReadScope {
  public:
    ReadScope();
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
};

template <class T>
bool Read(const rapidjson::Value& json, T& out);

template <class T>
bool ReadRecord(const rapidjson::Value& json, T& out) {
    if (!json.IsObject()) {
        return false;
    }
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    // Of duplicate members the last one wins.
                    if (const rapidjson::Value* member = JsonMember(json, field.name)) {
                        auto value = out.*(field.member);
                        if (Read(*member, value)) {
                            out.*(field.member) = std::move(value);
                        }
                    }
                }(),
                ...);
        },
        T::JsonFields());
    return true;
}

template <class T>
bool Read(const rapidjson::Value& json, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!json.IsBool()) {
            return false;
        }
        out = json.GetBool();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (json.IsInt64()) {
            const int64_t v = json.GetInt64();
            if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))) {
                return false;
            }
            out = static_cast<T>(v);
            return true;
        }
        if (json.IsUint64() && std::is_unsigned_v<T> && json.GetUint64() <= std::numeric_limits<T>::max()) {
            out = static_cast<T>(json.GetUint64());
            return true;
        }
        return false;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!json.IsNumber()) {
            return false;
        }
        const double value = json.GetDouble();
        if (std::abs(value) > static_cast<double>(std::numeric_limits<T>::max())) {
            // Beyond the field's range: treated as a value of the wrong kind.
            NoteOutOfRange();
            return false;
        }
        out = static_cast<T>(value);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.IsString()) {
            return false;
        }
        out = JsonString(json);
        return true;
    } else if constexpr (std::is_same_v<T, JsonText>) {
        out.json = json.IsNull() ? std::string() : JsonCompact(json);
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (json.IsNull()) {
            out.reset();
            return true;
        }
        typename T::value_type value{};
        if (!Read(json, value)) {
            return false;
        }
        out = std::move(value);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!json.IsArray()) {
            return false;
        }
        T items;
        items.reserve(json.Size());
        for (const auto& element : json.GetArray()) {
            typename T::value_type item{};
            // An element of the wrong kind stays at its default, as a missing member does.
            Read(element, item);
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        if (!json.IsObject()) {
            return false;
        }
        T items;
        for (auto it = json.MemberBegin(); it != json.MemberEnd(); ++it) {
            typename T::mapped_type item{};
            Read(it->value, item);
            items[JsonString(it->name)] = std::move(item);  // of duplicate keys the last one wins
        }
        out = std::move(items);
        return true;
    } else {
        static_assert(JsonRecord<T>, "member type has no JSON form");
        T record{};
        if (!ReadRecord(json, record)) {
            return false;
        }
        out = std::move(record);
        return true;
    }
}

template <class Writer, class T>
void Write(Writer& writer, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        writer.Bool(value);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        writer.Int64(static_cast<int64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        writer.Uint64(static_cast<uint64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        // JSON has no form for infinities and NaN: null, which reads back as the default.
        if (!std::isfinite(value)) {
            writer.Null();
        } else if constexpr (std::is_same_v<T, float>) {
            const std::string text = FloatText(value);
            writer.RawValue(text.c_str(), text.size(), rapidjson::kNumberType);
        } else {
            writer.Double(static_cast<double>(value));
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        const std::string text = Engine::ValidUtf8(value);  // the output stays valid JSON
        writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    } else if constexpr (std::is_same_v<T, JsonText>) {
        // Only well-formed JSON of bounded depth is copied in; anything else is written as null.
        rapidjson::Document doc;
        if (value.json.empty() || !JsonParse(doc, value.json)) {
            writer.Null();
        } else {
            doc.Accept(writer);
        }
    } else if constexpr (IsOptional<T>::value) {
        if (value) {
            Write(writer, *value);
        } else {
            writer.Null();
        }
    } else if constexpr (IsVector<T>::value) {
        writer.StartArray();
        for (const auto& item : value) {
            Write(writer, item);
        }
        writer.EndArray();
    } else if constexpr (IsStringMap<T>::value) {
        writer.StartObject();
        for (const auto& [key, item] : value) {
            const std::string name = Engine::ValidUtf8(key);
            writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
            Write(writer, item);
        }
        writer.EndObject();
    } else {
        static_assert(JsonRecord<T>, "member type has no JSON form");
        writer.StartObject();
        std::apply(
            [&](const auto&... field) {
                ((writer.Key(field.name), Write(writer, value.*(field.member))), ...);
            },
            T::JsonFields());
        writer.EndObject();
    }
}

}  // namespace JsonDetail

class JsonUtilityTool {
  public:
    JsonUtilityTool() = default;

    // Despite its name, parses: the record read from `json`, or none.
    template <JsonRecord T>
    static std::optional<T> ToJson(std::string_view json) {
        if (json.empty()) {
            return std::nullopt;
        }
        rapidjson::Document doc;
        if (!JsonParse(doc, json)) {
            return std::nullopt;
        }
        JsonDetail::ReadScope scope;
        T record{};
        if (!JsonDetail::ReadRecord(doc, record)) {
            return std::nullopt;
        }
        return record;
    }

    // Pretty-printed JSON of the record; "" for none.
    template <JsonRecord T>
    static std::string ToStr(const T* value) {
        return value == nullptr ? std::string() : ToStr(*value);
    }
    template <JsonRecord T>
    static std::string ToStr(const T& value) {
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        JsonDetail::Write(writer, value);
        return std::string(buffer.GetString(), buffer.GetSize());
    }

    // Compact JSON of the record, for bodies sent to servers.
    template <JsonRecord T>
    static std::string ToCompactStr(const T& value) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        JsonDetail::Write(writer, value);
        return std::string(buffer.GetString(), buffer.GetSize());
    }
};

}  // namespace TesselFrameWork
