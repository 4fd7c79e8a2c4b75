#include "characters/runtime/scene/SkeletonComponents.h"

#include "characters/runtime/scene/SkeletonRenderSeparator.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/runtime/scene/SkeletonUtility.h"
#include "platform/archive/ComponentRegistry.h"

namespace Spine {
namespace Scene {

namespace {

template <typename T>
void RendererFields(Engine::ComponentType<T>& type) {
    type.Field("initialSkinName", &T::initialSkinName)
        .Field("initialFlipX", &T::initialFlipX)
        .Field("initialFlipY", &T::initialFlipY)
        .Field("zSpacing", &T::zSpacing)
        .Field("useClipping", &T::useClipping)
        .Field("immutableTriangles", &T::immutableTriangles)
        .Field("pmaVertexColors", &T::pmaVertexColors)
        .Field("singleSubmesh", &T::singleSubmesh)
        .Field("boneSubmesh", &T::boneSubmesh)
        .Field("updateMode", &T::updateMode);
}

}  // namespace

void RegisterSkeletonComponents() {
    Engine::ComponentType<SkeletonRenderer> renderer("SkeletonRenderer");
    RendererFields(renderer);
    Engine::ComponentType<SkeletonAnimation> animation("SkeletonAnimation");
    RendererFields(animation);
    animation.Field("loop", &SkeletonAnimation::loop)
        .Field("timeScale", &SkeletonAnimation::timeScale)
        .Field("unscaledTime", &SkeletonAnimation::unscaledTime)
        .Field("ReplayOnEnable", &SkeletonAnimation::ReplayOnEnable);
    Engine::ComponentType<SkeletonRenderSeparator>("SkeletonRenderSeparator")
        .Field("baseSortingOrder", &SkeletonRenderSeparator::baseSortingOrder)
        .Field("copyPropertyBlock", &SkeletonRenderSeparator::copyPropertyBlock)
        .Field("copyMeshRendererFlags", &SkeletonRenderSeparator::copyMeshRendererFlags);
    Engine::ComponentType<SkeletonPartsRenderer>("SkeletonPartsRenderer");
    Engine::ComponentType<SkeletonUtility>("SkeletonUtility");
    Engine::ComponentType<BoneFollower>("BoneFollower")
        .Field("boneName", &BoneFollower::boneName)
        .Field("followBoneRotation", &BoneFollower::followBoneRotation)
        .Field("followZPosition", &BoneFollower::followZPosition)
        .Field("followLocalScale", &BoneFollower::followLocalScale)
        .Field("followSkeletonFlip", &BoneFollower::followSkeletonFlip);
}

}  // namespace Scene
}  // namespace Spine
