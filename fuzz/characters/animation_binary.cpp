// Binary animation records are downloaded: a cut or hostile record must end
// in the reader's result (an animation or none) without reading past the
// input or allocating for counts it cannot hold, and what it gives must pose
// a skeleton without going out of bounds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "FuzzSkeleton.h"
#include "characters/records/SpineUtil.h"
#include "characters/runtime/Skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::shared_ptr<Spine::SkeletonData> skeletonData = FuzzFixture::FixedSkeleton();
    TesselFrameWork::DataReader dr;
    dr.Init(TesselFrameWork::ByteView(data, size), 0, static_cast<int32_t>(size));
    const auto animation = TesselFrameWork::SpineUtil::ReadAnimation(dr, *skeletonData, 0.5f);
    if (!animation)
        return 0;
    Spine::Skeleton skeleton(skeletonData);
    Spine::EventList events;
    for (const float time : {0.0f, 0.3f, 1.0f, 100.0f}) {
        animation->Apply(skeleton, time - 0.3f, time, true, &events, 0.5f, Spine::MixBlend::Replace,
                         Spine::MixDirection::In);
        animation->Apply(skeleton, 0, time, false, &events, 1, Spine::MixBlend::Setup,
                         Spine::MixDirection::Out);
        skeleton.UpdateWorldTransform();
    }
    return 0;
}
