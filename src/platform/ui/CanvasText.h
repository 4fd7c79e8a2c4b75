// Texts on a canvas. CanvasText is the rich text graphic: its characters are
// laid out in its rectangle and drawn through its canvas renderer, one
// submesh and material per font atlas page or sprite texture (vertex colours
// carry the markup's colours times the graphic's colour). Text is the plain
// text of the UI: the same geometry under the plain text's names (font style,
// line spacing, wrap and vertical overflow, supportRichText).
//
// Both rebuild in the canvas update's PreRender stage when something changed
// (or at once through ForceMeshUpdate / textInfo), then the pre-draw hook
// runs, then the geometry is uploaded. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TextGeometry.h"

namespace Engine {
namespace UI {

class CanvasText : public MaskableGraphic, public ILayoutElement {
  public:
    const std::string& text() const { return geometry_.text(); }
    void SetText(std::string text);

    std::shared_ptr<FontAsset> font() const { return geometry_.settings().font; }
    void SetFont(std::shared_ptr<FontAsset> font);
    std::shared_ptr<TextSpriteAsset> spriteAsset() const { return geometry_.settings().spriteAsset; }
    void SetSpriteAsset(std::shared_ptr<TextSpriteAsset> asset);
    float fontSize() const { return geometry_.settings().fontSize; }
    void SetFontSize(float size);
    FontStyle fontStyle() const { return geometry_.settings().fontStyle; }
    void SetFontStyle(FontStyle style);
    TextAnchor alignment() const { return geometry_.settings().alignment; }
    void SetAlignment(TextAnchor alignment);
    bool richText() const { return geometry_.settings().richText; }
    void SetRichText(bool on);
    bool enableWordWrapping() const { return geometry_.settings().wrap; }
    void SetEnableWordWrapping(bool on);
    TextOverflowMode overflowMode() const { return geometry_.settings().overflowMode; }
    void SetOverflowMode(TextOverflowMode mode);
    int maxVisibleCharacters() const { return geometry_.settings().maxVisibleCharacters; }
    void SetMaxVisibleCharacters(int count);
    float lineSpacing() const { return geometry_.settings().lineSpacing; }
    void SetLineSpacing(float spacing);
    float alpha() const { return color().a; }
    void SetAlpha(float alpha);

    // Layout element: the unwrapped width of the longest line, and the height
    // of every line wrapped at the current width.
    float preferredWidth() const override;
    float preferredHeight() const override;
    void SetLayoutDirty() override;
    // The layout of the last rebuild (laid out now when something changed).
    TextInfo& textInfo();
    void ForceMeshUpdate();
    int AddPreDrawHandler(TextGeometry::PreDrawHandler handler) {
        return geometry_.AddPreDrawHandler(std::move(handler));
    }
    void RemovePreDrawHandler(int token) { geometry_.RemovePreDrawHandler(token); }
    int preDrawHandlerCount() const { return geometry_.preDrawHandlerCount(); }

    // The link under a screen point seen through `camera` (null: overlay), else -1.
    int FindIntersectingLink(Vector2 screenPoint, const Camera* camera);

    std::shared_ptr<Texture> mainTexture() const override;

  protected:
    void UpdateGeometry() override;
    void UpdateMaterial() override;
    void OnRectTransformDimensionsChange() override;
    // Asks for a new mesh when a font atlas was cleared since the last one.
    void LateUpdate() override;

  protected:
    TextGeometry& geometry() { return geometry_; }

  private:
    void Changed(const std::function<void(TextSettings&)>& change);
    void Layout();
    void Upload();

    TextGeometry geometry_;
    friend class Text;
};

// The plain text: wrap is horizontal overflow Wrap, and vertical overflow
// Truncate keeps the lines that fit.
class Text : public CanvasText {
  public:
    enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
    enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

    Text();
    bool supportRichText() const { return richText(); }
    void SetSupportRichText(bool on) { SetRichText(on); }
    HorizontalWrapMode horizontalOverflow() const {
        return enableWordWrapping() ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
    }
    void SetHorizontalOverflow(HorizontalWrapMode mode) {
        SetEnableWordWrapping(mode == HorizontalWrapMode::Wrap);
    }
    VerticalWrapMode verticalOverflow() const {
        return overflowMode() == TextOverflowMode::Truncate ? VerticalWrapMode::Truncate
                                                            : VerticalWrapMode::Overflow;
    }
    void SetVerticalOverflow(VerticalWrapMode mode) {
        SetOverflowMode(mode == VerticalWrapMode::Truncate ? TextOverflowMode::Truncate
                                                           : TextOverflowMode::Overflow);
    }
};

}  // namespace UI
}  // namespace Engine
