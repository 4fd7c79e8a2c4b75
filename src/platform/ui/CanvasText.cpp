/*
 * Shows laid-out text through a CanvasRenderer. Setters change the settings held by geometry_ and
 * mark the graphic dirty; the layout is then rebuilt either by the graphic's update calls or on
 * demand by textInfo. Layout has to run before a rebuild, because it brings the current rectangle
 * and colour into the settings. Upload follows a rebuild and copies the mesh and its materials to
 * the renderer.
 */
#include "platform/ui/CanvasText.h"

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace Engine {
namespace UI {

// Setters for single settings go through here, so none can change the geometry without also
// marking the graphic dirty.
void CanvasText::Changed(const std::function<void(TextSettings&)>& change) {
    geometry_.Change(change);
    SetAllDirty();
}

void CanvasText::SetText(std::string text) {
    // Setting the same text again costs no new layout, so callers may do it every frame.
    if (text == geometry_.text())
        return;
    geometry_.SetText(std::move(text));
    SetAllDirty();
}

void CanvasText::SetFont(std::shared_ptr<FontAsset> font) {
    // The lambda moves its captured parameter out, so it is good for one call only and must not
    // outlive this method.
    Changed([&](TextSettings& s) { s.font = std::move(font); });
}
void CanvasText::SetSpriteAsset(std::shared_ptr<TextSpriteAsset> asset) {
    Changed([&](TextSettings& s) { s.spriteAsset = std::move(asset); });
}
void CanvasText::SetFontSize(float size) {
    Changed([&](TextSettings& s) { s.fontSize = size; });
}
void CanvasText::SetFontStyle(FontStyle style) {
    Changed([&](TextSettings& s) { s.fontStyle = style; });
}
void CanvasText::SetAlignment(TextAnchor alignment) {
    Changed([&](TextSettings& s) { s.alignment = alignment; });
}
void CanvasText::SetRichText(bool on) {
    Changed([&](TextSettings& s) { s.richText = on; });
}
void CanvasText::SetEnableWordWrapping(bool on) {
    Changed([&](TextSettings& s) { s.wrap = on; });
}
void CanvasText::SetOverflowMode(TextOverflowMode mode) {
    Changed([&](TextSettings& s) { s.overflowMode = mode; });
}
void CanvasText::SetMaxVisibleCharacters(int count) {
    Changed([&](TextSettings& s) { s.maxVisibleCharacters = count; });
}
void CanvasText::SetLineSpacing(float spacing) {
    Changed([&](TextSettings& s) { s.lineSpacing = spacing; });
}
void CanvasText::SetAlpha(float alpha) {
    // Goes through the graphic's colour and not the text settings, where Layout would overwrite it
    // with the graphic's tint.
    Color c = color();
    c.a = alpha;
    SetColor(c);
}

void CanvasText::OnRectTransformDimensionsChange() {
    geometry_.SetDirty();
    MaskableGraphic::OnRectTransformDimensionsChange();
}

// The settings the layout needs from the graphic: its rectangle and colour.
void CanvasText::Layout() {
    const RectTransform* rt = rectTransform();
    const Rect rect = rt ? rt->rect() : Rect{};
    const Color tint = color();
    const TextSettings& s = geometry_.settings();
    // Written only on a real difference, so merely asking for a size does not disturb settings
    // that are already current.
    if (!(s.rect == rect) || !(s.color == tint)) {
        geometry_.Change([&](TextSettings& t) {
            t.rect = rect;
            t.color = tint;
        });
    }
}

float CanvasText::preferredWidth() const {
    // Measuring is const to callers but needs the current rectangle in the settings, hence the
    // cast. Nothing is uploaded here.
    auto* self = const_cast<CanvasText*>(this);
    self->Layout();
    return TextLayout::PreferredSize(geometry_.text(), geometry_.settings()).x;
}
float CanvasText::preferredHeight() const {
    auto* self = const_cast<CanvasText*>(this);
    self->Layout();
    return TextLayout::PreferredSize(geometry_.text(), geometry_.settings()).y;
}

void CanvasText::SetLayoutDirty() {
    // Without an object there is no rectangle in a layout to mark.
    if (gameObject())
        LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Layout comes before the dirty test because it may itself change the settings. Uploading right
// after a rebuild keeps the renderer in step with the info returned, which is a reference to the
// geometry's own data.
TextInfo& CanvasText::textInfo() {
    Layout();
    if (geometry_.dirty()) {
        geometry_.RebuildIfDirty();
        Upload();
    }
    return geometry_.textInfo();
}

// Rebuilds even when nothing is marked dirty, and the renderer has the result on return.
void CanvasText::ForceMeshUpdate() {
    Layout();
    geometry_.ForceMeshUpdate();
    Upload();
}

void CanvasText::UpdateGeometry() {
    Layout();
    // A colour change alone re-tints without a new layout request from scripts,
    // but the vertex colours come from the layout, so it runs again.
    geometry_.ForceMeshUpdate();
    Upload();
}

// Catches geometry that was left dirty without a request to redraw it.
void CanvasText::LateUpdate() {
    if (geometry_.dirty())
        SetVerticesDirty();
}

// Materials come out of the layout, one per meshInfo entry, so the whole upload is repeated.
void CanvasText::UpdateMaterial() {
    Upload();
}

void CanvasText::Upload() {
    CanvasRenderer* renderer = canvasRenderer();
    if (!renderer)
        return;
    if (geometry_.mesh())
        renderer->SetMesh(geometry_.mesh().get());
    const TextInfo& info = geometry_.textInfo();
    // Setting the count first drops leftover slots when the text now needs fewer materials than
    // before.
    renderer->SetMaterialCount(static_cast<int>(info.meshInfo.size()));
    for (size_t i = 0; i < info.meshInfo.size(); ++i)
        renderer->SetMaterial(info.meshInfo[i].material, static_cast<int>(i));
    // Each material brings its own texture.
    renderer->SetTexture(nullptr);
}

std::shared_ptr<Texture> CanvasText::mainTexture() const {
    return nullptr;
}

// Returns -1 when the point cannot be mapped into the rectangle. Links are looked up through
// textInfo(), so pending changes are laid out before the test.
int CanvasText::FindIntersectingLink(Vector2 screenPoint, const Camera* camera) {
    const RectTransform* rt = rectTransform();
    Vector2 local;
    if (!rt || !RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screenPoint, camera, local))
        return -1;
    return TextLayout::FindIntersectingLink(textInfo(), local);
}

Text::Text() {
    // The plain text's defaults: rich text on, wrapping, overflowing vertically, upper left.
    geometry().Change([](TextSettings& s) { s.fontSize = 14; });
}

}  // namespace UI
}  // namespace Engine
