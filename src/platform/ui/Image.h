// Image (a sprite) and RawImage (a texture), the two picture graphics.
//
// Image geometry by type; every quad goes in as corners lower-left,
// upper-left, upper-right, lower-right, so the triangle stream of a quad is
// LL, UL, UR, UR, LR, LL (6 vertices):
//   Simple  — one quad over the rectangle, uvs of the sprite's area (0..1 without a sprite).
//   Sliced  — 9 quads, column by column from the left, bottom-up within a
//             column (54 stream vertices); without fillCenter the middle quad
//             is left out (48). Pieces of zero width or height stay as
//             zero-area quads, so the count never depends on the borders.
//   Tiled   — first the centre: tiles of the sprite's inner area (its rect less
//             its borders) at its local size, row by row from the bottom, left
//             to right within a row, the last column and row cut (uvs cut with
//             them); then, when the sprite has borders, the 8 frame pieces in
//             the sliced order (edges stretched). At most 16,000 centre tiles:
//             beyond that the tiles grow. Without a sprite: as Simple.
//   Filled  — Horizontal / Vertical: one quad, cut from the origin (Left 0 /
//             Right 1; Bottom 0 / Top 1) to fillAmount. Radial90 (origin corner
//             BottomLeft 0, TopLeft 1, TopRight 2, BottomRight 3), Radial180
//             (origin edge Bottom 0, Left 1, Top 2, Right 3; the centre is that
//             edge's middle) and Radial360 (start Bottom 0, Right 1, Top 2,
//             Left 3; the centre is the rectangle's): a fan of triangles — vertex
//             0 the centre, then the boundary points in sweep order (the start,
//             each rectangle corner passed, the end); triangle i is (0, i+1, i+2).
//             fillClockwise sets the sweep. fillAmount 0 draws nothing.
// Borders in local units = border px × the canvas's referencePixelsPerUnit ÷
// the sprite's pixels per unit ÷ pixelsPerUnitMultiplier, shrunk in proportion
// when the two borders of an axis are longer than the rectangle.
#pragma once

#include <memory>

#include "platform/math/Rect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"

namespace Engine {

class Sprite;

namespace UI {

// As a layout element an image asks for its sprite's size in local units
// (sprite pixels ÷ pixelsPerUnit), a raw image for its texture's shown part.
class Image : public MaskableGraphic, public ILayoutElement {
  public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    Type type() const { return type_; }
    void SetType(Type type);
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool value);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method);
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    // Clamped to 0..1.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool value);
    // Above 0; other values are ignored.
    float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
    void SetPixelsPerUnitMultiplier(float value);

    // Sprite pixels per unit ÷ the canvas's reference pixels per unit (1 without sprite).
    float pixelsPerUnit() const;
    // The borders (left, bottom, right, top) in local units, before shrinking.
    Vector4 LocalBorders() const;
    bool hasBorder() const;

    std::shared_ptr<Texture> mainTexture() const override;

    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    float preferredWidth() const override;
    float preferredHeight() const override;
    void SetLayoutDirty() override;

  protected:
    void OnPopulateMesh(VertexHelper& vertices) override;

  private:
    void Simple(VertexHelper& vh, Rect r) const;
    void Sliced(VertexHelper& vh, Rect r, bool centre) const;
    void Tiled(VertexHelper& vh, Rect r) const;
    void Filled(VertexHelper& vh, Rect r) const;
    Vector4 OuterUv() const;
    Vector4 InnerUv() const;
    Vector4 AdjustedBorders(Rect r) const;

    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    bool fillCenter_ = true;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    float pixelsPerUnitMultiplier_ = 1;
};

class RawImage : public MaskableGraphic, public ILayoutElement {
  public:
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    float preferredWidth() const override;
    float preferredHeight() const override;
    void SetLayoutDirty() override;

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> texture);
    // The part of the texture shown, in uv (0, 0, 1, 1: all of it).
    Rect uvRect() const { return uvRect_; }
    void SetUvRect(Rect rect);
    std::shared_ptr<Texture> mainTexture() const override { return texture_; }

  protected:
    void OnPopulateMesh(VertexHelper& vertices) override;

  private:
    std::shared_ptr<Texture> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace UI
}  // namespace Engine
