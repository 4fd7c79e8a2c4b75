// A read skeleton file must also pose: a skeleton built from whatever a reader
// accepted (a JSON document when the input starts with '{', else a binary
// file), with each of its skins and animations, for a few frames, without a
// crash, a stack overflow or an out-of-bounds access.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "characters/runtime/Animation.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SkeletonBinary.h"
#include "characters/runtime/SkeletonJson.h"
#include "characters/runtime/SpineException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto loader = std::make_shared<Spine::RegionlessAttachmentLoader>();
    std::shared_ptr<Spine::SkeletonData> skeletonData;
    try {
        if (size > 0 && data[0] == '{') {
            Spine::SkeletonJson json(loader);
            skeletonData = json.ReadSkeletonData(std::string_view(reinterpret_cast<const char*>(data), size));
        } else {
            Spine::SkeletonBinary binary(loader);
            skeletonData = binary.ReadSkeletonData(std::span<const uint8_t>(data, size));
        }
    } catch (const Spine::SpineException&) {
        return 0;
    }
    if (!skeletonData)
        return 0;
    try {
        Spine::Skeleton skeleton(skeletonData);
        Spine::EventList events;
        for (const auto& skin : skeletonData->skins) {
            skeleton.SetSkin(skin, true);
            skeleton.SetSlotsToSetupPose();
        }
        for (const auto& animation : skeletonData->GetAnimations()) {
            for (const float time : {0.0f, 0.25f, 1.0f, 5.0f}) {
                animation->Apply(skeleton, time - 0.25f, time, true, &events, 0.7f, Spine::MixBlend::Replace,
                                 Spine::MixDirection::In);
                skeleton.UpdateWorldTransform();
            }
        }
        skeleton.SetToSetupPose();
        skeleton.UpdateWorldTransform();
    } catch (const Spine::SpineException&) {
    }
    return 0;
}
