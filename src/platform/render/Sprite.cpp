/*
 * Turns a rectangle of a texture into a sprite and derives its geometry when asked. Create checks
 * the texture, rectangle and scale before it constructs anything, so the later divisions by
 * pixelsPerUnit_ rest on those checks. The box and texture coordinates are recomputed on each call
 * from the stored rectangle, pivot and scale, and the shared pointer keeps the texture object in
 * memory for them.
 */
#include "platform/render/Sprite.h"

#include <cmath>

#include "platform/log/Logger.h"
#include "platform/render/Texture.h"

namespace Engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, uint32_t /*extrude*/, SpriteMeshType /*meshType*/,
                                       Vector4 border) {
    if (!texture || !texture->IsAlive()) {
        Logger::Instance().Error("Sprite.Create: no texture");
        return nullptr;
    }
    // The 1e-3 slack lets through a far edge that float rounding pushed just past the texture. A
    // NaN in the rectangle fails these comparisons and is refused too.
    const bool inside = rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
                        rect.xMax() <= static_cast<float>(texture->width()) + 1e-3f &&
                        rect.yMax() <= static_cast<float>(texture->height()) + 1e-3f;
    if (!inside) {
        Logger::Instance().Error("Sprite.Create: the rectangle lies outside the texture");
        return nullptr;
    }
    // Written as !(x > 0) so that NaN is refused along with zero and negatives.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) {
        Logger::Instance().Error("Sprite.Create: pixels per unit must be positive");
        return nullptr;
    }
    return std::make_shared<Sprite>(Key{}, std::move(texture), rect, pivot, pixelsPerUnit, border);
}

Sprite::Sprite(Key, std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float ppu, Vector4 border)
    : Object(""),
      texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(ppu),
      border_(border) {}

// A 200 x 100 rectangle at 100 pixels per unit with pivot (0.5, 0) spans (-1, 0) to (1, 1).
Bounds Sprite::bounds() const {
    const float w = rect_.width / pixelsPerUnit_, h = rect_.height / pixelsPerUnit_;
    Bounds b;
    b.SetMinMax({-pivot_.x * w, -pivot_.y * h, 0}, {(1 - pivot_.x) * w, (1 - pivot_.y) * h, 0});
    return b;
}

long Sprite::RuntimeMemoryBytes() const {
    // Four corners of position and uv, six 16-bit indices.
    constexpr long kGeometry = 4 * (sizeof(Vector3) + sizeof(Vector2)) + 6 * 2;
    return static_cast<long>(sizeof(Sprite)) + kGeometry + static_cast<long>(Name().size());
}

// Divides by the texture's current size: x = 64 in a texture 256 wide gives u = 0.25.
Vector2 Sprite::uvMin() const {
    return {rect_.x / static_cast<float>(texture_->width()),
            rect_.y / static_cast<float>(texture_->height())};
}

Vector2 Sprite::uvMax() const {
    return {rect_.xMax() / static_cast<float>(texture_->width()),
            rect_.yMax() / static_cast<float>(texture_->height())};
}

}  // namespace Engine
