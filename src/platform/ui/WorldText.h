// The rich text component in the world: its geometry is drawn by a mesh
// renderer on the same object (added on waking when missing), one submesh and
// material per font atlas page or sprite texture. The text fills a local
// rectangle of `size` around `pivot`, in the object's local x/y (units).
// Changes are laid out in LateUpdate (or at once by ForceMeshUpdate / reading
// textInfo). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/TextGeometry.h"

namespace Engine {

class Camera;
class MeshFilter;
class MeshRenderer;

class WorldText : public Component {
  public:
    const std::string& text() const { return geometry_.text(); }
    void SetText(std::string text) { geometry_.SetText(std::move(text)); }

    std::shared_ptr<FontAsset> font() const { return geometry_.settings().font; }
    void SetFont(std::shared_ptr<FontAsset> font);
    // The font registered under `name` (FontAsset::Find); an unknown name keeps
    // the font with one warning.
    void SetFontByName(std::string name);
    std::shared_ptr<TextSpriteAsset> spriteAsset() const { return geometry_.settings().spriteAsset; }
    void SetSpriteAsset(std::shared_ptr<TextSpriteAsset> asset);
    float fontSize() const { return geometry_.settings().fontSize; }
    void SetFontSize(float size);
    FontStyle fontStyle() const { return geometry_.settings().fontStyle; }
    void SetFontStyle(FontStyle style);
    Color color() const { return geometry_.settings().color; }
    void SetColor(Color color);
    float alpha() const { return color().a; }
    void SetAlpha(float alpha);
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
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 pivot);

    float preferredWidth();
    float preferredHeight();
    TextInfo& textInfo() { return geometry_.textInfo(); }
    void ForceMeshUpdate();

    int AddPreDrawHandler(TextGeometry::PreDrawHandler handler) {
        return geometry_.AddPreDrawHandler(std::move(handler));
    }
    void RemovePreDrawHandler(int token) { geometry_.RemovePreDrawHandler(token); }

    // The link under a screen point seen through `camera`, else -1.
    int FindIntersectingLink(Vector3 screenPoint, const Camera& camera);

    TextGeometry& geometry() { return geometry_; }

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    void ApplyRect();
    void Upload();

    TextGeometry geometry_;
    Vector2 size_{20, 5};
    Vector2 pivot_{0.5f, 0.5f};
    int uploaded_ = -1;
};

}  // namespace Engine
