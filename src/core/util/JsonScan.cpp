#include "core/util/JsonScan.h"

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/text/Utf8.h"

namespace TesselFrameWork {

bool JsonExceedsDepth(std::string_view json, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) {
                return true;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

bool JsonParse(rapidjson::Document& doc, std::string_view json, std::string* error) {
    auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    if (json.find('\0') != std::string_view::npos)
        return fail("JSON text holds a NUL byte");
    if (JsonExceedsDepth(json))
        return fail("JSON nested too deeply");
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError()) {
        return fail(std::string("malformed JSON at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
                    rapidjson::GetParseError_En(doc.GetParseError()));
    }
    return true;
}

const rapidjson::Value* JsonMember(const rapidjson::Value& object, std::string_view name) {
    if (!object.IsObject())
        return nullptr;
    const rapidjson::Value* found = nullptr;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        if (std::string_view(it->name.GetString(), it->name.GetStringLength()) == name)
            found = &it->value;
    }
    return found;
}

std::string JsonString(const rapidjson::Value& string) {
    return Engine::ValidUtf8(std::string_view(string.GetString(), string.GetStringLength()));
}

std::string JsonCompact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    // Invalid UTF-8 can only sit inside strings, where U+FFFD keeps the text valid JSON.
    return Engine::ValidUtf8(std::string_view(buffer.GetString(), buffer.GetSize()));
}

}  // namespace TesselFrameWork
