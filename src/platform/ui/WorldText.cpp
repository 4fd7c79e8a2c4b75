/*
 * Connects a TextGeometry to the mesh filter and renderer of the same object. Setters only change
 * the geometry's settings; LateUpdate then rebuilds what is dirty and uploads when the rebuild
 * count differs from the last one uploaded. Size and pivot are kept here and turned into the
 * layout rectangle by ApplyRect.
 */
#include "platform/ui/WorldText.h"

#include <cmath>

#include "platform/log/Logger.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Engine {

void WorldText::Awake() {
    if (!GetComponent<MeshFilter>())
        gameObject()->AddComponent<MeshFilter>();
    if (!GetComponent<MeshRenderer>())
        gameObject()->AddComponent<MeshRenderer>();
    // Replaces the 100 by 100 rectangle of TextSettings with one made from this component's size
    // and pivot.
    ApplyRect();
}

void WorldText::LateUpdate() {
    geometry_.RebuildIfDirty();
    // Comparing counts also catches a rebuild made between frames, for example by reading
    // textInfo, which leaves nothing dirty for this call. The starting value of -1 differs from
    // any count of zero or more, so a first upload takes place.
    if (geometry_.rebuildCount() != uploaded_)
        Upload();
}

void WorldText::ForceMeshUpdate() {
    geometry_.ForceMeshUpdate();
    // Uploads without comparing counts, so filter and renderer are current when this returns.
    Upload();
}

void WorldText::Upload() {
    MeshFilter* filter = GetComponent<MeshFilter>();
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!filter || !renderer)
        return;
    // Recorded only once both components are found. If one is missing the count stays old, and
    // LateUpdate tries again next frame.
    uploaded_ = geometry_.rebuildCount();
    filter->SetSharedMesh(geometry_.mesh());
    std::vector<std::shared_ptr<Material>> materials;
    // The list follows the order of meshInfo, so material i belongs to submesh i.
    for (const MeshInfo& mi : geometry_.textInfo().meshInfo)
        materials.push_back(mi.material);
    renderer->SetSharedMaterials(std::move(materials));
}

void WorldText::ApplyRect() {
    // A size that is infinite or not a number counts as 0 for the layout, while size() still
    // returns it as set.
    const float w = std::isfinite(size_.x) ? size_.x : 0, h = std::isfinite(size_.y) ? size_.y : 0;
    // The pivot lands on the local origin: size (20, 5) with pivot (0.5, 0.5) gives a rectangle
    // from (-10, -2.5), 20 wide and 5 high.
    geometry_.Change([&](TextSettings& s) { s.rect = Rect(-pivot_.x * w, -pivot_.y * h, w, h); });
}

void WorldText::SetFont(std::shared_ptr<FontAsset> font) {
    geometry_.Change([&](TextSettings& s) { s.font = std::move(font); });
}
void WorldText::SetFontByName(std::string name) {
    if (auto found = FontAsset::Find(name))
        SetFont(std::move(found));
    else
        Logger::Instance().Warning("WorldText: no font named '" + name + "'; the font stays as it was");
}
void WorldText::SetSpriteAsset(std::shared_ptr<TextSpriteAsset> asset) {
    geometry_.Change([&](TextSettings& s) { s.spriteAsset = std::move(asset); });
}
void WorldText::SetFontSize(float size) {
    geometry_.Change([&](TextSettings& s) { s.fontSize = size; });
}
void WorldText::SetFontStyle(FontStyle style) {
    geometry_.Change([&](TextSettings& s) { s.fontStyle = style; });
}
void WorldText::SetColor(Color color) {
    geometry_.Change([&](TextSettings& s) { s.color = color; });
}
// Changes the alpha alone; red, green and blue stay as SetColor left them.
void WorldText::SetAlpha(float alpha) {
    geometry_.Change([&](TextSettings& s) { s.color.a = alpha; });
}
void WorldText::SetAlignment(TextAnchor alignment) {
    geometry_.Change([&](TextSettings& s) { s.alignment = alignment; });
}
void WorldText::SetRichText(bool on) {
    geometry_.Change([&](TextSettings& s) { s.richText = on; });
}
void WorldText::SetEnableWordWrapping(bool on) {
    geometry_.Change([&](TextSettings& s) { s.wrap = on; });
}
void WorldText::SetOverflowMode(TextOverflowMode mode) {
    geometry_.Change([&](TextSettings& s) { s.overflowMode = mode; });
}
void WorldText::SetMaxVisibleCharacters(int count) {
    geometry_.Change([&](TextSettings& s) { s.maxVisibleCharacters = count; });
}
void WorldText::SetSize(Vector2 size) {
    size_ = size;
    ApplyRect();
}
void WorldText::SetPivot(Vector2 pivot) {
    pivot_ = pivot;
    ApplyRect();
}

// Measures through PreferredSize on each call, as preferredHeight does, so keep the result when it
// is needed repeatedly.
float WorldText::preferredWidth() {
    return TextLayout::PreferredSize(geometry_.text(), geometry_.settings()).x;
}
float WorldText::preferredHeight() {
    return TextLayout::PreferredSize(geometry_.text(), geometry_.settings()).y;
}

int WorldText::FindIntersectingLink(Vector3 screenPoint, const Camera& camera) {
    const Ray ray = camera.ScreenPointToRay(screenPoint);
    // The text's plane: local z = 0.
    const Vector3 o = transform()->InverseTransformPoint(ray.origin);
    // The direction is the difference of two transformed points: rotation and scale apply to it,
    // while the object's position cancels out.
    const Vector3 d = transform()->InverseTransformPoint(ray.origin + ray.direction) - o;
    // A ray parallel to the text's plane has no single crossing point, and dividing by d.z would
    // blow up.
    if (std::fabs(d.z) < 1e-9f)
        return -1;
    const float t = -o.z / d.z;
    // A negative t puts the plane behind the ray's start. With o.z = -10 and d.z = 2, t is 5 and
    // the hit counts.
    if (!std::isfinite(t) || t < 0)
        return -1;
    const Vector3 p = o + d * t;
    return TextLayout::FindIntersectingLink(textInfo(), {p.x, p.y});
}

}  // namespace Engine
