// The binary skeleton reader: the same data model as the JSON reader, from
// the compact form (big-endian numbers, variable-length integers, a table of
// shared strings). A truncated or malformed document fails with
// SpineException; every count is checked against the bytes left before
// anything is allocated, and every index against its list.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "characters/runtime/Attachments.h"
#include "characters/runtime/SkeletonData.h"

namespace Spine {

class SkeletonBinary {
  public:
    struct Constants {
        static constexpr int BONE_ROTATE = 0, BONE_TRANSLATE = 1, BONE_SCALE = 2, BONE_SHEAR = 3;
        static constexpr int SLOT_ATTACHMENT = 0, SLOT_COLOR = 1, SLOT_TWO_COLOR = 2;
        static constexpr int PATH_POSITION = 0, PATH_SPACING = 1, PATH_MIX = 2;
        static constexpr int CURVE_LINEAR = 0, CURVE_STEPPED = 1, CURVE_BEZIER = 2;
    };

    explicit SkeletonBinary(std::shared_ptr<const AtlasList> atlasList);
    explicit SkeletonBinary(std::shared_ptr<AttachmentLoader> attachmentLoader);

    float Scale = 1;

    std::shared_ptr<SkeletonData> ReadSkeletonData(std::span<const uint8_t> bytes);

  private:
    std::shared_ptr<AttachmentLoader> attachmentLoader_;
};

}  // namespace Spine
