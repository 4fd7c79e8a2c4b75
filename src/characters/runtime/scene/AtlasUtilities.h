// Repacking a skin: every region its attachments draw is copied out of its
// page (through a shared cache of region textures), packed in first-use order
// onto one new page of maxAtlasSize × maxAtlasSize pixels with `padding`
// pixels around each region, and a new skin points copies of the attachments
// at the packed regions. The page carries one new material (a copy of the
// material source with the packed texture) and one new atlas holds the page
// and the packed regions. A region that does not fit fails before any pixel
// is written. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "characters/runtime/Atlas.h"
#include "characters/runtime/SkeletonData.h"
#include "platform/render/Texture.h"

namespace Engine {
class Material;
}

namespace Spine {
namespace Scene {

struct RepackedSkin {
    std::shared_ptr<Skin> skin;
    std::shared_ptr<Engine::Material> outputMaterial;
    std::shared_ptr<Engine::Texture2D> outputTexture;
    std::shared_ptr<Atlas> outputAtlas;
    // One region texture per distinct source region, in first-use order.
    std::vector<std::shared_ptr<Engine::Texture2D>> packedTextures;
};

struct AtlasUtilities {
    static constexpr int kDefaultTextureFormat = 4;  // RGBA32
    static constexpr float kDefaultMipmapBias = -0.5f;
    static constexpr float kDefaultScale = 0.01f;
    static constexpr int kNonRenderingRegion = -1;

    // Throws std::invalid_argument("Skin was null") for no skin, and
    // SpineException when a region does not fit the page.
    static RepackedSkin GetRepackedSkin(const std::shared_ptr<Skin>& skin, const std::string& newName,
                                        const Engine::Material& materialPropertySource,
                                        int maxAtlasSize = 1024, int padding = 2,
                                        Engine::TextureFormat textureFormat = Engine::TextureFormat::RGBA32,
                                        bool mipmaps = false, bool clearCache = false,
                                        bool useOriginalNonrenderables = true);
    // Destroys the cached region textures and forgets them.
    static void ClearCache();
};

}  // namespace Scene
}  // namespace Spine
