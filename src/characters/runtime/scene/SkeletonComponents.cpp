/*
 * Makes the skeletal components and their settings reachable by name, pairing each field string
 * with a C++ member pointer. The renderer's settings go through a helper of their own, because
 * they are registered under two type names; the remaining fields are chained directly onto their
 * type's registration object.
 */
#include "characters/runtime/scene/SkeletonComponents.h"

#include "characters/runtime/scene/SkeletonRenderSeparator.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/runtime/scene/SkeletonUtility.h"
#include "platform/archive/ComponentRegistry.h"

namespace Spine {
namespace Scene {

namespace {

// A field of the renderer, for a type registered under `type`.
template <typename M>
void RendererField(const std::string& type, const std::string& field, M SkeletonRenderer::*member) {
    // The setter receives a plain Component, so it casts before using the member pointer. The cast
    // also accepts classes derived from SkeletonRenderer, which lets one member serve several
    // registered types. A component of another kind gives false and is left unchanged. The member
    // pointer is captured by value, so the setter does not depend on this call's arguments.
    Engine::ComponentRegistry::AddField(
        type, field, [member](Engine::Component& component, const Engine::FieldValue& value) {
            auto* typed = dynamic_cast<SkeletonRenderer*>(&component);
            return typed && Engine::ComponentFields::Assign(typed->*member, value);
        });
}

// The one list for both renderer types: a setting added here becomes available under each name
// that is passed in.
void RendererFields(const std::string& type) {
    RendererField(type, "initialSkinName", &SkeletonRenderer::initialSkinName);
    RendererField(type, "initialFlipX", &SkeletonRenderer::initialFlipX);
    RendererField(type, "initialFlipY", &SkeletonRenderer::initialFlipY);
    RendererField(type, "zSpacing", &SkeletonRenderer::zSpacing);
    RendererField(type, "useClipping", &SkeletonRenderer::useClipping);
    RendererField(type, "immutableTriangles", &SkeletonRenderer::immutableTriangles);
    RendererField(type, "pmaVertexColors", &SkeletonRenderer::pmaVertexColors);
    RendererField(type, "singleSubmesh", &SkeletonRenderer::singleSubmesh);
    RendererField(type, "boneSubmesh", &SkeletonRenderer::boneSubmesh);
    RendererField(type, "updateMode", &SkeletonRenderer::updateMode);
}

}  // namespace

void RegisterSkeletonComponents() {
    // The type object is created before fields are added under the same name; the animation type
    // below follows this order too.
    Engine::ComponentType<SkeletonRenderer> renderer("SkeletonRenderer");
    RendererFields("SkeletonRenderer");
    Engine::ComponentType<SkeletonAnimation> animation("SkeletonAnimation");
    // The inherited settings are added again under this name. Their setters work here only as long
    // as SkeletonAnimation derives from SkeletonRenderer.
    RendererFields("SkeletonAnimation");
    animation.Field("loop", &SkeletonAnimation::loop)
        .Field("timeScale", &SkeletonAnimation::timeScale)
        .Field("unscaledTime", &SkeletonAnimation::unscaledTime)
        .Field("ReplayOnEnable", &SkeletonAnimation::ReplayOnEnable);
    Engine::ComponentType<SkeletonRenderSeparator>("SkeletonRenderSeparator")
        .Field("baseSortingOrder", &SkeletonRenderSeparator::baseSortingOrder)
        .Field("copyPropertyBlock", &SkeletonRenderSeparator::copyPropertyBlock)
        .Field("copyMeshRendererFlags", &SkeletonRenderSeparator::copyMeshRendererFlags);
    // No fields are bound for this type or the next; the temporary object is created just for its
    // registration.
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
