/*
 * Copies tint colours between the engine's colour structs and the r, g, b, a fields of skeletons,
 * slots and attachments, and looks up an attachment's material. Both colour forms end in one
 * field-by-field template, byte colours being scaled to floats first.
 */
#include "characters/runtime/scene/SkeletonSceneExtensions.h"

#include "characters/runtime/SkinUtilities.h"
#include "characters/runtime/scene/MeshGenerator.h"
#include "platform/render/Material.h"

namespace Spine {
namespace Scene {

namespace {

// T needs only assignable r, g, b and a fields, so the target types need no common base.
template <class T>
void Assign(T& target, const Engine::Color& color) {
    target.r = color.r;
    target.g = color.g;
    target.b = color.b;
    target.a = color.a;
}

// Maps 0..255 onto 0..1, so 51 becomes 0.2. The float divisor matters: integer division would turn
// each value below 255 into 0.
Engine::Color FromBytes(const Engine::Color32& color) {
    return {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
}

}  // namespace

void SkeletonExtensions::SetColor(Skeleton& skeleton, const Engine::Color& color) {
    Assign(skeleton, color);
}
void SkeletonExtensions::SetColor(Skeleton& skeleton, const Engine::Color32& color) {
    Assign(skeleton, FromBytes(color));
}
void SkeletonExtensions::SetColor(Slot& slot, const Engine::Color& color) {
    Assign(slot, color);
}
void SkeletonExtensions::SetColor(Slot& slot, const Engine::Color32& color) {
    Assign(slot, FromBytes(color));
}
void SkeletonExtensions::SetColor(RegionAttachment& attachment, const Engine::Color& color) {
    Assign(attachment, color);
}
void SkeletonExtensions::SetColor(MeshAttachment& attachment, const Engine::Color& color) {
    Assign(attachment, color);
}
Engine::Color SkeletonExtensions::GetColor(const Skeleton& skeleton) {
    return {skeleton.r, skeleton.g, skeleton.b, skeleton.a};
}
Engine::Color SkeletonExtensions::GetColor(const Slot& slot) {
    return {slot.r, slot.g, slot.b, slot.a};
}

std::shared_ptr<Engine::Material> SkeletonExtensions::GetMaterial(const Attachment& attachment) {
    // Held in a local so the region outlives the raw pointer passed below.
    const auto region = AttachmentRegionExtensions::GetRegion(attachment);
    return RegionMaterial(region.get());
}

}  // namespace Scene
}  // namespace Spine
