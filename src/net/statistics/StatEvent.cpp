#include "net/statistics/StatEvent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/strings/Utf8.h"

namespace TesselFrameWork {

namespace {

using AsciiWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>>;

// Ill-formed UTF-8 would stop the writer half-way; it is repaired first.
void WriteText(AsciiWriter& writer, std::string_view text) {
    const std::string clean = Utf8::Decode(text);
    writer.String(clean.data(), static_cast<rapidjson::SizeType>(clean.size()));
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

const StatValue* StatEvent::Get(std::string_view key) const {
    for (const auto& field : fields) {
        if (field.first == key)
            return &field.second;
    }
    return nullptr;
}

std::string StatEventsJson(const StatEventList& list) {
    rapidjson::StringBuffer buffer;
    AsciiWriter writer(buffer);
    writer.StartArray();
    for (const StatEvent& event : list) {
        writer.StartObject();
        for (const auto& [key, value] : event.fields) {
            WriteText(writer, key);
            if (const auto* i = std::get_if<int64_t>(&value))
                writer.Int64(*i);
            else if (const auto* d = std::get_if<double>(&value))
                writer.Double(*d);
            else
                WriteText(writer, std::get<std::string>(value));
        }
        writer.EndObject();
    }
    writer.EndArray();
    return buffer.GetString();
}

std::string StatRequestJson(const StatEventList& list, int64_t ctime) {
    rapidjson::StringBuffer buffer;
    AsciiWriter writer(buffer);
    writer.StartObject();
    WriteText(writer, "list");
    WriteText(writer, StatEventsJson(list));
    WriteText(writer, "ctime");
    writer.Int64(ctime);
    writer.EndObject();
    return buffer.GetString();
}

}  // namespace TesselFrameWork
