/*
 * Turns a picture into a pick outline record on the desk and reads such records back. Both build
 * calls take one path: load the picture, trace its opaque area, wrap size and points with Make,
 * and Serialize into a fixed buffer, of which just the written bytes are saved or returned. Create
 * runs the other way, through Deserialize. The two must keep the same field order, since nothing
 * in a record names its fields. A picture that fails to load or a record that does not fit is
 * logged and gives false or empty bytes, while a bad record throws on reading.
 */
#include "characters/components/PropProperty.h"

#include <stdexcept>

#include "platform/log/Logger.h"
#include "platform/render/Texture.h"
#include "webcache/ImageTool.h"
#include "widgets/effects/PolygonCreater.h"

namespace TesselFrameWork {

namespace {

// The record of a picture in a desk-sized writer; false when the picture fails.
bool BuildInto(const std::string& png, DataWriter& writer) {
    std::shared_ptr<Engine::Texture2D> texture;
    try {
        texture = ImageTool::LoadTexture2D(png);
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Error("BuildPropProperty: " + std::string(e.what()));
        return false;
    }
    const Engine::Vector2 size{static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    std::vector<Engine::Vector2> points;
    // A failed trace is not fatal: points stays empty and the record still carries the picture's
    // size with a count of 0, 20 bytes in all.
    try {
        points = PolygonCreater::CreatePolygon(texture.get(), 0.1f, 8, 300);
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Error("BuildPropProperty: " + png + ": " + e.what());
    }
    // The size is already copied and the trace is over, so the texture can go; placed before
    // Serialize, this also runs when the trace or the record fails.
    Engine::Object::DestroyImmediate(texture.get());
    try {
        PropProperty::Make(size, std::move(points)).Serialize(writer);
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Error("BuildPropProperty: " + png + ": " + e.what());
        return false;
    }
    return true;
}

}  // namespace

PropProperty PropProperty::Make(Engine::Vector2 size, std::vector<Engine::Vector2> points, int32_t ver) {
    PropProperty property;
    property.m_Ver = ver;
    property.m_Size = size;
    property.m_Points = std::move(points);
    return property;
}

std::shared_ptr<PropProperty> PropProperty::Create(const ByteArray* bytes) {
    if (!bytes)
        return nullptr;
    DataReader reader;
    reader.Init(bytes, 0, static_cast<int32_t>(bytes->size()));
    auto property = std::make_shared<PropProperty>();
    property->Deserialize(reader);
    return property;
}

void PropProperty::Serialize(DataWriter& writer) const {
    // Checked whole before the first byte, so a record that does not fit writes nothing.
    const int64_t count = PointCount();
    if (writer.Length() + 20 + 8 * count > static_cast<int64_t>(writer.Data().size()))
        throw std::out_of_range("prop record: " + std::to_string(count) + " points do not fit the writer");
    writer.WriteInt32(PROP_PROPERTY_MARK);
    writer.WriteInt32(m_Ver);
    writer.WriteFloat(m_Size.x);
    writer.WriteFloat(m_Size.y);
    writer.WriteInt32(static_cast<int32_t>(count));
    if (m_Points) {
        for (const Engine::Vector2& point : *m_Points) {
            writer.WriteFloat(point.x);
            writer.WriteFloat(point.y);
        }
    }
}

void PropProperty::Deserialize(DataReader& reader) {
    reader.ReadInt32();  // the mark
    const int32_t ver = reader.ReadInt32();
    const float width = reader.ReadFloat();
    const float height = reader.ReadFloat();
    const int32_t count = reader.ReadInt32();
    const int64_t left = static_cast<int64_t>(reader.m_Data.size()) - reader.m_Index;
    // The product is taken in 64 bits: a count of 536,870,912 times 8 is 2^32, which would wrap to
    // 0 in 32 bits and pass. With 24 bytes left, a count of 3 passes and 4 throws.
    if (count < 0 || static_cast<int64_t>(count) * 8 > left)
        throw std::out_of_range("prop record: " + std::to_string(count) + " points in " +
                                std::to_string(left) + " bytes");
    std::vector<Engine::Vector2> points;
    points.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const float x = reader.ReadFloat();
        const float y = reader.ReadFloat();
        points.push_back({x, y});
    }
    // Members change only once the reads have all succeeded, so a record that throws leaves the
    // earlier values in place.
    m_Ver = ver;
    m_Size = {width, height};
    m_Points = std::move(points);
}

bool PropProperty::BuildPropProperty(const std::string& png, const std::string& save_file) {
    DataWriter writer(BUFFER_SIZE);
    if (!BuildInto(png, writer))
        return false;
    return DataUtil::SaveFileBytes(save_file, writer.Data(), 0, writer.Length());
}

ByteArray PropProperty::BuildPropProperty(const std::string& png) {
    DataWriter writer(BUFFER_SIZE);
    if (!BuildInto(png, writer))
        return {};
    return DataUtil::ReadUsedBytes(writer.Data(), 0, writer.Length());
}

}  // namespace TesselFrameWork
