// The engine side of the skeleton extensions (the data side is
// characters/runtime/SkeletonExtensions.h): colours set from an engine
// colour (a skeleton's, a slot's, a region or mesh attachment's tint), and the
// material an attachment draws with. Main thread only.
#pragma once

#include <memory>

#include "characters/runtime/Skeleton.h"
#include "platform/math/Color.h"

namespace Engine {
class Material;
}

namespace Spine {
namespace Scene {

struct SkeletonExtensions {
    static void SetColor(Skeleton& skeleton, const Engine::Color& color);
    static void SetColor(Skeleton& skeleton, const Engine::Color32& color);
    static void SetColor(Slot& slot, const Engine::Color& color);
    static void SetColor(Slot& slot, const Engine::Color32& color);
    static void SetColor(RegionAttachment& attachment, const Engine::Color& color);
    static void SetColor(MeshAttachment& attachment, const Engine::Color& color);
    static Engine::Color GetColor(const Skeleton& skeleton);
    static Engine::Color GetColor(const Slot& slot);
    // The page material of the region a region or mesh attachment draws;
    // none for other attachments and for attachments without a region.
    static std::shared_ptr<Engine::Material> GetMaterial(const Attachment& attachment);
};

}  // namespace Scene
}  // namespace Spine
