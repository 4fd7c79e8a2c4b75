/*
 * Converts JSON text into a ParamValue tree, and the tree or a sorted map of it into the texts a
 * request carries. ReadParams and ReadJsonValue parse into a rapidjson document and pass it to
 * FromJson, which copies every name and text, so the result outlives the document. The Build
 * functions walk the map in its key order and write values through ToText, which leaves doubles to
 * NumberText and nested values to ToJson. They differ in how they spell list items, whether they
 * keep nulls and whether they escape. Nothing is kept between calls.
 */
#include "net/RequestParams.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>

#include "core/util/JsonScan.h"

namespace TesselFrameWork {

ParamValue::ParamValue() = default;
ParamValue::~ParamValue() = default;
ParamValue::ParamValue(const ParamValue&) = default;
// Being noexcept lets a growing vector move its elements instead of copying whole subtrees. The
// source keeps its kind while its contents are gone, so it must be assigned again before it is
// read.
ParamValue::ParamValue(ParamValue&&) noexcept = default;
ParamValue& ParamValue::operator=(const ParamValue&) = default;
ParamValue& ParamValue::operator=(ParamValue&&) noexcept = default;

ParamValue ParamValue::Null() {
    return {};
}

namespace {

// A value of the given kind holding v in its field for that kind.
template <class T>
ParamValue Holding(ParamValue::Kind kind, T ParamValue::*field, T v) {
    // Sets one payload field and leaves the rest at their defaults; kind is what tells readers
    // which field counts, so the two must be set together.
    ParamValue p;
    p.kind = kind;
    p.*field = std::move(v);
    return p;
}

}  // namespace

ParamValue ParamValue::Bool(bool v) {
    return Holding(Kind::Bool, &ParamValue::boolean, v);
}
ParamValue ParamValue::Int(int64_t v) {
    return Holding(Kind::Int, &ParamValue::integer, v);
}
ParamValue ParamValue::UInt(uint64_t v) {
    return Holding(Kind::UInt, &ParamValue::unsignedInteger, v);
}
ParamValue ParamValue::Double(double v) {
    return Holding(Kind::Double, &ParamValue::number, v);
}
ParamValue ParamValue::Text(std::string v) {
    return Holding(Kind::Text, &ParamValue::text, std::move(v));
}
ParamValue ParamValue::List(std::vector<ParamValue> items) {
    return Holding(Kind::List, &ParamValue::list, std::move(items));
}
ParamValue ParamValue::Map(std::vector<std::pair<std::string, ParamValue>> members) {
    return Holding(Kind::Map, &ParamValue::map, std::move(members));
}

std::string NumberText(double value) {
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    // Below 9.0e15, under 2^53, a whole double is exact and fits int64_t, so the cast loses
    // nothing: 3.0 gives "3" and -0.0 gives "0". From the limit up the shortest form is used, so
    // 9.0e15 itself gives "9e+15".
    if (value == std::floor(value) && std::fabs(value) < 9.0e15)
        return std::to_string(static_cast<int64_t>(value));
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

namespace {

void WriteJson(const ParamValue& value, rapidjson::Writer<rapidjson::StringBuffer>& writer) {
    switch (value.kind) {
        case ParamValue::Kind::Null:
            writer.Null();
            break;
        case ParamValue::Kind::Bool:
            writer.Bool(value.boolean);
            break;
        case ParamValue::Kind::Int:
            writer.Int64(value.integer);
            break;
        case ParamValue::Kind::UInt:
            writer.Uint64(value.unsignedInteger);
            break;
        case ParamValue::Kind::Double:
            // JSON has no NaN or infinity and rapidjson's writer refuses them, so null keeps the
            // output well formed. A finite whole double keeps its fraction here, "1.0", where
            // ToText gives "1".
            if (std::isfinite(value.number))
                writer.Double(value.number);
            else
                writer.Null();
            break;
        case ParamValue::Kind::Text:
            writer.String(value.text.data(), static_cast<rapidjson::SizeType>(value.text.size()));
            break;
        case ParamValue::Kind::List:
            writer.StartArray();
            for (const auto& item : value.list)
                WriteJson(item, writer);
            writer.EndArray();
            break;
        case ParamValue::Kind::Map:
            writer.StartObject();
            for (const auto& [key, member] : value.map) {
                writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
                WriteJson(member, writer);
            }
            writer.EndObject();
            break;
    }
}

ParamValue FromJson(const rapidjson::Value& value) {
    if (value.IsNull())
        return ParamValue::Null();
    if (value.IsBool())
        return ParamValue::Bool(value.GetBool());
    // The signed test must come before the unsigned one, since 5 passes both. UInt is therefore
    // left for integers above the int64_t maximum, and a number written as 2.0 becomes Double.
    if (value.IsInt64())
        return ParamValue::Int(value.GetInt64());
    if (value.IsUint64())
        return ParamValue::UInt(value.GetUint64());
    if (value.IsNumber())
        return ParamValue::Double(value.GetDouble());
    if (value.IsString())
        return ParamValue::Text(std::string(value.GetString(), value.GetStringLength()));
    if (value.IsArray()) {
        std::vector<ParamValue> items;
        items.reserve(value.Size());
        for (const auto& item : value.GetArray())
            items.push_back(FromJson(item));
        return ParamValue::List(std::move(items));
    }
    // Only objects reach this point. Members keep their order, and a repeated name stays in the
    // list twice.
    std::vector<std::pair<std::string, ParamValue>> members;
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
        members.emplace_back(std::string(it->name.GetString(), it->name.GetStringLength()),
                             FromJson(it->value));
    return ParamValue::Map(std::move(members));
}

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The brackets of list names stay literal; everything else is encoded.
std::string EncodeName(std::string_view name) {
    std::string out;
    // Works byte by byte so that the brackets can be let through: "a b[]" becomes "a%20b[]".
    for (char c : name) {
        if (c == '[' || c == ']')
            out += c;
        else
            out += PercentEncode(std::string_view(&c, 1));
    }
    return out;
}

}  // namespace

std::string ParamValue::ToJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    WriteJson(*this, writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string ParamValue::ToText() const {
    switch (kind) {
        case Kind::Null:
            return "";
        case Kind::Bool:
            return boolean ? "True" : "False";
        case Kind::Int:
            return std::to_string(integer);
        case Kind::UInt:
            return std::to_string(unsignedInteger);
        case Kind::Double:
            return NumberText(number);
        case Kind::Text:
            return text;
        case Kind::List:
        // Nested values have no plain text form, so inside them booleans read "true", not "True".
        case Kind::Map:
            return ToJson();
    }
    return "";
}

std::string ParamText(const ParamValue& data) {
    // An absent value gives empty text rather than "null". Text is passed on without quotes
    // because it is taken to be JSON already; ToJson would turn it into a JSON string, which
    // ReadParams rejects as not an object.
    if (data.IsNull())
        return "";
    if (data.kind == ParamValue::Kind::Text)
        return data.text;
    return data.ToJson();
}

std::optional<ParamValue> ReadJsonValue(std::string_view json, std::string* error) {
    rapidjson::Document doc;
    if (!JsonParse(doc, json, error))
        return std::nullopt;
    return FromJson(doc);
}

ParamsRead ReadParams(std::string_view json) {
    ParamsRead read;
    // Empty text means no parameters, not a failure, so error stays empty; a literal null is
    // treated the same way below.
    if (json.empty())
        return read;
    rapidjson::Document doc;
    if (!JsonParse(doc, json, &read.error))
        return read;
    if (!doc.IsObject()) {
        if (!doc.IsNull())
            read.error = "the parameters are not a JSON object";
        return read;
    }
    // Assignment makes the last of repeated names win: {"a":1,"a":2} leaves a as 2.
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it)
        read.params[std::string(it->name.GetString(), it->name.GetStringLength())] = FromJson(it->value);
    return read;
}

std::string PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // A plain char may be negative, and shifting it would index outside the hex digits. Byte
        // 0xE9 splits into 14 and 9 and gives "%E9"; a space gives "%20", not "+".
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string BuildQuery(const BusinessData& params) {
    std::string query;
    bool first = true;
    for (const auto& [key, value] : params) {
        if (!first)
            query += '&';
        first = false;
        if (value.kind == ParamValue::Kind::List) {
            for (std::size_t j = 0; j < value.list.size(); ++j) {
                if (j > 0)
                    query += '&';
                const ParamValue& item = value.list[j];
                // The index ties the entries of one map together: items = [{"id":7,"n":2}] gives
                // "items[0][id]=7&items[0][n]=2", while ids = [7,8] gives "ids[]=7&ids[]=8".
                if (item.kind == ParamValue::Kind::Map) {
                    bool firstEntry = true;
                    for (const auto& [entryKey, entryValue] : item.map) {
                        if (!firstEntry)
                            query += '&';
                        firstEntry = false;
                        query += EncodeName(key) + "[" + std::to_string(j) + "][" + EncodeName(entryKey) +
                                 "]=" + PercentEncode(entryValue.ToText());
                    }
                } else {
                    query += EncodeName(key) + "[]=" + PercentEncode(item.ToText());
                }
            }
        } else {
            // A null is still sent, as "k=", and a map directly under a key goes as its
            // percent-encoded JSON.
            query += EncodeName(key) + "=" + PercentEncode(value.ToText());
        }
    }
    return query;
}

std::string BuildPlainQuery(const BusinessData& params) {
    std::string query;
    bool first = true;
    // The separator is added only when a pair is written, so an empty list adds nothing to the
    // text.
    auto pair = [&](const std::string& key, const ParamValue& value) {
        if (!first)
            query += '&';
        first = false;
        query += key + "=" + value.ToText();
    };
    for (const auto& [key, value] : params) {
        if (value.kind == ParamValue::Kind::List) {
            for (const auto& item : value.list)
                pair(key, item);
        } else {
            pair(key, value);
        }
    }
    return query;
}

std::vector<std::pair<std::string, std::string>> BuildFormFields(const BusinessData& params) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& [key, value] : params) {
        // Unlike the queries, the form leaves out a null altogether, both here and as a list item.
        if (value.IsNull())
            continue;
        if (value.kind != ParamValue::Kind::List) {
            fields.emplace_back(key, value.ToText());
            continue;
        }
        // An empty list still sends its name with an empty value, whereas a list holding only
        // nulls sends no field.
        if (value.list.empty()) {
            fields.emplace_back(key, "");
            continue;
        }
        for (std::size_t i = 0; i < value.list.size(); ++i) {
            const ParamValue& element = value.list[i];
            if (element.IsNull())
                continue;
            if (element.kind == ParamValue::Kind::Map) {
                // The index is the position in the list with skipped nulls counted, so
                // [null,{"id":7}] under items gives "items[1][id]". A null entry inside the map is
                // kept as an empty value.
                for (const auto& [entryKey, entryValue] : element.map)
                    fields.emplace_back(key + "[" + std::to_string(i) + "][" + entryKey + "]",
                                        entryValue.ToText());
            } else {
                // Plain items repeat the bare key without brackets, one field each, in list order.
                fields.emplace_back(key, element.ToText());
            }
        }
    }
    return fields;
}

}  // namespace TesselFrameWork
