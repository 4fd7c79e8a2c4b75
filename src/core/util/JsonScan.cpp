/*
 * Looks up members of parsed JSON and turns values back into text, passing the text through
 * ValidUtf8 so that bad bytes do not reach the output.
 */
#include "core/util/JsonScan.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/text/Utf8.h"

namespace TesselFrameWork {

const rapidjson::Value* JsonMember(const rapidjson::Value& object, std::string_view name) {
    if (!object.IsObject())
        return nullptr;
    const rapidjson::Value* found = nullptr;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        // Comparing with the stored length keeps names that contain a NUL character distinct.
        if (std::string_view(it->name.GetString(), it->name.GetStringLength()) == name)
            found = &it->value;
    }
    return found;
}

std::string JsonString(const rapidjson::Value& string) {
    // The value must be a string; RapidJSON's GetString asserts that.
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
