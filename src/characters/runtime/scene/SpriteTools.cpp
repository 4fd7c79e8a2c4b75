/*
 * Turns engine sprites into atlas regions and attachments the skeleton runtime can draw.
 * ToAtlasRegion does the coordinate work, and the other methods lead to it: the premultiplied form
 * first builds a new texture, material and sprite, and the attachment forms pass the resulting
 * region on with a units-per-pixel scale. The region's page keeps the material alive through its
 * renderer object.
 */
#include "characters/runtime/scene/SpriteTools.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "characters/runtime/SkinUtilities.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace Spine {
namespace Scene {

namespace {

// Where value lies between a and b, held to 0..1. An empty range gives 0 instead of dividing by
// zero.
float InverseLerp(float a, float b, float value) {
    return a == b ? 0.0f : std::clamp((value - a) / (b - a), 0.0f, 1.0f);
}

}  // namespace

std::shared_ptr<AtlasRegion> SpriteTools::ToAtlasRegion(const Engine::Sprite& sprite,
                                                        std::shared_ptr<Engine::Material> material) {
    const auto& texture = sprite.texture();
    if (!texture)
        throw std::invalid_argument("sprite has no texture");
    auto page = std::make_shared<AtlasPage>();
    page->name = texture->Name();
    page->width = texture->width();
    page->height = texture->height();
    page->rendererObject = std::move(material);

    auto region = std::make_shared<AtlasRegion>();
    region->page = std::move(page);
    region->name = sprite.Name();
    region->index = -1;
    region->rotate = false;
    const Engine::Rect rect = sprite.rect();
    region->width = region->originalWidth = static_cast<int>(rect.width);
    region->height = region->originalHeight = static_cast<int>(rect.height);
    // The pivot at the origin: the offsets of a region centred on it.
    const Engine::Bounds bounds = sprite.bounds();
    // With x bounds from -25 to 75 the origin lies at 0.25, so a rectangle 100 wide gets 100 *
    // (0.5 - 0.25) = 25. A centred pivot gives 0.
    region->offsetX = rect.width * (0.5f - InverseLerp(bounds.min().x, bounds.max().x, 0));
    region->offsetY = rect.height * (0.5f - InverseLerp(bounds.min().y, bounds.max().y, 0));
    // Atlas coordinates run from the top of the texture.
    region->x = static_cast<int>(rect.x);
    // The sprite rectangle is measured from the bottom, so its upper edge becomes the region's y:
    // in a texture 256 high, a yMax of 60 gives 196.
    region->y = static_cast<int>(static_cast<float>(texture->height()) - rect.yMax());
    const Engine::Vector2 low = sprite.uvMin(), high = sprite.uvMax();
    region->u = low.x;
    region->u2 = high.x;
    // The vertical axis is turned over here too, which is why the high corner supplies v and the
    // low corner v2.
    region->v = 1 - high.y;
    region->v2 = 1 - low.y;
    return region;
}

std::shared_ptr<AtlasRegion> SpriteTools::ToAtlasRegionPMAClone(const Engine::Sprite& sprite,
                                                                const Engine::Material& materialSource) {
    // The pixels are read back below, which needs a Texture2D; other texture kinds and a missing
    // texture are refused.
    auto source = std::dynamic_pointer_cast<Engine::Texture2D>(sprite.texture());
    if (!source)
        throw std::invalid_argument("sprite has no readable texture");
    const Engine::Rect rect = sprite.rect();
    // A rectangle less than one pixel wide or high still yields a one-pixel texture.
    const int width = std::max(1, static_cast<int>(rect.width));
    const int height = std::max(1, static_cast<int>(rect.height));
    std::vector<Engine::Color> pixels =
        source->GetPixels(static_cast<int>(rect.x), static_cast<int>(rect.y), width, height);
    // Colour is multiplied by alpha and alpha is kept: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0,
    // 0.5).
    for (auto& c : pixels) {
        c.r *= c.a;
        c.g *= c.a;
        c.b *= c.a;
    }
    auto copy = Engine::Texture2D::Create(width, height, Engine::TextureFormat::RGBA32, false);
    copy->SetName(sprite.Name() + "-pma-");
    copy->SetFilterMode(source->filterMode());
    if (pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height))
        copy->SetPixels(pixels);
    copy->Apply();
    // The copy takes the new texture, so materialSource keeps its own.
    auto material = Engine::Material::Copy(materialSource);
    material->SetName(sprite.Name() + "-pma-");
    material->SetMainTexture(copy);
    const Engine::Vector2 pivot = sprite.normalizedPivot();
    // The temporary sprite covers the whole new texture but keeps the pivot fraction and pixels
    // per unit, so ToAtlasRegion derives its offsets from the same pivot. It is needed only for
    // that call; the texture lives on through the material.
    auto moved = Engine::Sprite::Create(copy, {0, 0, static_cast<float>(width), static_cast<float>(height)},
                                        pivot, sprite.pixelsPerUnit());
    moved->SetName(sprite.Name());
    return ToAtlasRegion(*moved, std::move(material));
}

std::shared_ptr<RegionAttachment> SpriteTools::ToRegionAttachment(const Engine::Sprite& sprite,
                                                                  std::shared_ptr<Engine::Material> material,
                                                                  float rotation) {
    auto region = ToAtlasRegion(sprite, std::move(material));
    // The scale is units per pixel: at 100 pixels per unit it is 0.01, making a sprite 200 pixels
    // wide 2 units wide.
    auto attachment =
        AttachmentRegionExtensions::ToRegionAttachment(region, 1.0f / sprite.pixelsPerUnit(), rotation);
    return attachment;
}

std::shared_ptr<Attachment> SpriteTools::GetRemappedClone(
    const std::shared_ptr<Attachment>& attachment, const Engine::Sprite& sprite,
    const Engine::Material& sourceMaterial, bool premultiplyAlpha, bool cloneMeshAsLinked,
    bool useOriginalRegionSize, bool pivotShiftsMeshUVCoords, bool useOriginalRegionScale) {
    std::shared_ptr<AtlasRegion> region;
    if (premultiplyAlpha) {
        region = ToAtlasRegionPMAClone(sprite, sourceMaterial);
    } else {
        // Working on a copy keeps the sprite's texture out of the caller's material.
        auto material = Engine::Material::Copy(sourceMaterial);
        material->SetMainTexture(sprite.texture());
        region = ToAtlasRegion(sprite, std::move(material));
    }
    // The region was made in this call, so clearing its offsets affects no other attachment.
    if (!pivotShiftsMeshUVCoords && dynamic_cast<const MeshAttachment*>(attachment.get())) {
        region->offsetX = 0;
        region->offsetY = 0;
    }
    float scale = 1.0f / sprite.pixelsPerUnit();
    if (useOriginalRegionScale) {
        // Recovers the scale from the existing attachment: a width of 2 units over 200 original
        // pixels gives 0.01. The check against 0 guards the division, and attachments of other
        // kinds keep the sprite's own scale.
        if (const auto* source = dynamic_cast<const RegionAttachment*>(attachment.get());
            source && source->regionOriginalWidth > 0)
            scale = source->width / source->regionOriginalWidth;
    }
    return AttachmentCloneExtensions::GetRemappedClone(attachment, region, cloneMeshAsLinked,
                                                       useOriginalRegionSize, scale);
}

}  // namespace Scene
}  // namespace Spine
