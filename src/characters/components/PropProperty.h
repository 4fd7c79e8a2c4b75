// A prop's pick outline record: the source picture's size and the outline of
// its opaque area in picture pixels (origin at the lower left, y up), in
// outline order. Prepared on the desk from the prop's picture and shipped with
// the prop; the scripts hand its bytes to PropMono::Init.
//
// Binary form (little-endian): int32 mark 3, int32 version, float32 width,
// float32 height, int32 count, then count pairs of float32 (x, y): 20 + 8 ×
// count bytes. Records come from downloads, so a count is checked against the
// bytes left before anything is allocated.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/records/DataReader.h"
#include "characters/records/DataWriter.h"
#include "platform/math/Vector3.h"

namespace TesselFrameWork {

class PropProperty {
  public:
    static constexpr int32_t PROP_PROPERTY_MARK = 3;
    // The desk builders' record buffer: at most 131,069 points.
    static constexpr int32_t BUFFER_SIZE = 1048576;

    int32_t Ver() const { return m_Ver; }
    Engine::Vector2 Size() const { return m_Size; }
    // Null until read or built.
    const std::optional<std::vector<Engine::Vector2>>& Points() const { return m_Points; }
    int32_t PointCount() const { return m_Points ? static_cast<int32_t>(m_Points->size()) : 0; }

    // Null for null bytes; otherwise one record read from the whole array. A
    // record that ends early or whose count is negative or larger than the
    // bytes left throws std::out_of_range.
    static std::shared_ptr<PropProperty> Create(const ByteArray* bytes);

    void Serialize(DataWriter& writer) const;
    // The mark is read and not checked.
    void Deserialize(DataReader& reader);

    // Desk side: the outline of the picture's area whose alpha is at least 0.1,
    // saved to save_file (false when the picture or the file fails) or returned
    // as bytes (empty on failure).
    static bool BuildPropProperty(const std::string& png, const std::string& save_file);
    static ByteArray BuildPropProperty(const std::string& png);

    // For the builders and tests.
    static PropProperty Make(Engine::Vector2 size, std::vector<Engine::Vector2> points, int32_t ver = 1);

  private:
    int32_t m_Ver = 0;
    Engine::Vector2 m_Size{0, 0};
    std::optional<std::vector<Engine::Vector2>> m_Points;
};

}  // namespace TesselFrameWork
