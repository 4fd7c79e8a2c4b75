// Sprites: a rectangle of a texture with a pivot, a pixels-per-unit scale and
// borders for nine-slicing. A sprite's local geometry is its rectangle in
// units (pixels / pixelsPerUnit), placed so the pivot is at the origin. Hold
// sprites in a std::shared_ptr. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Object.h"

namespace Engine {

class Texture;

enum class SpriteMeshType { FullRect = 0, Tight = 1 };

class Sprite : public Object {
  public:
    // `rect` in texture pixels (lower-left origin), `pivot` normalised within it
    // ((0.5, 0.5) the centre), `border` (left, bottom, right, top) in pixels.
    // Null, with an error, for a missing texture, a rectangle outside it or a
    // non-positive pixels-per-unit.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100, uint32_t extrude = 0,
                                          SpriteMeshType meshType = SpriteMeshType::FullRect,
                                          Vector4 border = {});

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    // The sprite's area in its texture (the same as rect: sprites are not packed tighter).
    Rect textureRect() const { return rect_; }
    // In pixels from the rectangle's lower-left corner.
    Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    Vector2 normalizedPivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    Vector4 border() const { return border_; }
    // Local box in units (z extent 0).
    Bounds bounds() const;
    // Bytes the sprite itself holds (its record and its four-corner geometry), not its texture.
    long RuntimeMemoryBytes() const;
    // Texture coordinates of the rectangle's corners: lower-left and upper-right.
    Vector2 uvMin() const;
    Vector2 uvMax() const;

    struct Key {
      private:
        friend class Sprite;
        Key() = default;
    };
    Sprite(Key, std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float ppu, Vector4 border);

  private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
    Vector4 border_;
};

}  // namespace Engine
