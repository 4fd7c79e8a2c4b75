// Registers the skeletal components with the template loader (the component
// registry): "SkeletonRenderer", "SkeletonAnimation", "SkeletonRenderSeparator",
// "SkeletonPartsRenderer", "SkeletonUtility" and "BoneFollower", with their
// plain fields. Once per process; the client's start code calls it.
#pragma once

namespace Spine {
namespace Scene {

void RegisterSkeletonComponents();

}  // namespace Scene
}  // namespace Spine
