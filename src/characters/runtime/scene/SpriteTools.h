// The sprite forms of the attachment tools: a sprite as an atlas region (its
// rectangle on its texture, with a page carrying the material), as a region
// attachment, and an attachment cloned onto a sprite (the premultiplied form
// draws from a premultiplied copy of the sprite's pixels). Main thread only.
#pragma once

#include <memory>

#include "characters/runtime/Atlas.h"
#include "characters/runtime/Attachments.h"

namespace Engine {
class Material;
class Sprite;
}  // namespace Engine

namespace Spine {
namespace Scene {

struct SpriteTools {
    // A region named after the sprite covering its rectangle (atlas
    // coordinates from the top), its offsets placing the sprite's pivot at
    // the attachment's origin, on a page of the sprite's texture whose
    // renderer object is `material`.
    static std::shared_ptr<AtlasRegion> ToAtlasRegion(const Engine::Sprite& sprite,
                                                      std::shared_ptr<Engine::Material> material);
    // The same on a premultiplied copy of the sprite's pixels, drawn with a
    // copy of `materialSource` holding that copy as main texture.
    static std::shared_ptr<AtlasRegion> ToAtlasRegionPMAClone(const Engine::Sprite& sprite,
                                                              const Engine::Material& materialSource);
    // A region attachment drawing the sprite at one unit per pixelsPerUnit pixels.
    static std::shared_ptr<RegionAttachment> ToRegionAttachment(const Engine::Sprite& sprite,
                                                                std::shared_ptr<Engine::Material> material,
                                                                float rotation = 0);
    // The attachment cloned onto the sprite (GetRemappedClone of the region
    // form): premultiplied or with a copy of the material bearing the sprite's
    // texture; without pivotShiftsMeshUVCoords a mesh ignores the pivot
    // offsets; useOriginalRegionScale keeps a region attachment's scale.
    static std::shared_ptr<Attachment> GetRemappedClone(
        const std::shared_ptr<Attachment>& attachment, const Engine::Sprite& sprite,
        const Engine::Material& sourceMaterial, bool premultiplyAlpha = true, bool cloneMeshAsLinked = true,
        bool useOriginalRegionSize = false, bool pivotShiftsMeshUVCoords = true,
        bool useOriginalRegionScale = false);
};

}  // namespace Scene
}  // namespace Spine
