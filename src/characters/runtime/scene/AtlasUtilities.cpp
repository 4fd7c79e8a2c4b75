/*
 * Packs a skin in two passes over its attachments. The first collects the distinct regions and
 * gives them places; the second builds the new skin, after the pixels, page, material and atlas
 * exist. Places are settled before any texture is made, so a region that does not fit throws with
 * no output begun and the cache untouched. Region textures stay in a static cache between calls
 * and are handed out in the result, so they belong to the cache and to earlier results at once.
 * Texture rows run bottom-up and atlas y runs top-down, which is why both pixel copies flip rows.
 */
#include "characters/runtime/scene/AtlasUtilities.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "characters/runtime/SkinUtilities.h"
#include "characters/runtime/SpineException.h"
#include "characters/runtime/scene/MeshGenerator.h"
#include "platform/render/Material.h"

namespace Spine {
namespace Scene {

namespace {

// Region textures by source region, shared by every repack until cleared.
std::map<const AtlasRegion*, std::shared_ptr<Engine::Texture2D>>& Cache() {
    static std::map<const AtlasRegion*, std::shared_ptr<Engine::Texture2D>> cache;
    return cache;
}

// The region's stored pixels (as they lie on the page: rotated regions stay
// rotated), rows bottom-up like every texture.
std::shared_ptr<Engine::Texture2D> RegionTexture(const std::shared_ptr<AtlasRegion>& region) {
    auto& cache = Cache();
    // A cached texture may have been destroyed elsewhere while the map still held it; such an
    // entry is built again and overwritten below.
    if (auto found = cache.find(region.get()); found != cache.end() && found->second->IsAlive())
        return found->second;
    // Without a material or a live main texture the region is still cached, as a fully transparent
    // texture.
    auto material = RegionMaterial(region.get());
    auto source = material ? material->mainTexture() : nullptr;
    // A rotated region lies on its page with its sides swapped: one of width 30 and height 10
    // covers 10 columns and 30 rows there.
    const int w = region->rotate ? region->height : region->width;
    const int h = region->rotate ? region->width : region->height;
    // An empty region still gets a texture of one pixel, and the copy loops then leave that pixel
    // transparent.
    auto texture =
        Engine::Texture2D::Create(std::max(w, 1), std::max(h, 1), Engine::TextureFormat::RGBA32, false);
    texture->SetName(region->name);
    std::vector<Engine::Color32> pixels(
        static_cast<size_t>(std::max(w, 1)) * static_cast<size_t>(std::max(h, 1)),
        Engine::Color32{0, 0, 0, 0});
    if (source && source->IsAlive()) {
        const int pageW = source->width(), pageH = source->height();
        const auto& page = source->Pixels();
        for (int row = 0; row < h; ++row) {
            // On a page 100 rows high, the first row of a region at y 10 is texture row 100 - 1 -
            // 10 = 89.
            const int pageRow = pageH - 1 - (region->y + row);  // atlas y runs from the top
            for (int col = 0; col < w; ++col) {
                const int pageCol = region->x + col;
                // Parts of the region that reach past the page are skipped and stay transparent.
                if (pageRow < 0 || pageRow >= pageH || pageCol < 0 || pageCol >= pageW)
                    continue;
                pixels[static_cast<size_t>(h - 1 - row) * static_cast<size_t>(w) + static_cast<size_t>(col)] =
                    page[static_cast<size_t>(pageRow) * static_cast<size_t>(pageW) +
                         static_cast<size_t>(pageCol)];
            }
        }
    }
    texture->SetPixels32(pixels);
    cache[region.get()] = texture;
    return texture;
}

}  // namespace

void AtlasUtilities::ClearCache() {
    // DestroyImmediate gets a bare pointer, so the map must hold its shares until the loop is
    // done.
    for (auto& [region, texture] : Cache())
        Engine::Object::DestroyImmediate(texture.get());
    Cache().clear();
}

RepackedSkin AtlasUtilities::GetRepackedSkin(const std::shared_ptr<Skin>& skin, const std::string& newName,
                                             const Engine::Material& materialPropertySource, int maxAtlasSize,
                                             int padding, Engine::TextureFormat textureFormat, bool mipmaps,
                                             bool clearCache, bool useOriginalNonrenderables) {
    if (!skin)
        throw std::invalid_argument("Skin was null");
    maxAtlasSize = std::clamp(maxAtlasSize, 1, 16384);
    padding = std::max(padding, 0);
    // Distinct source regions in first-use order.
    std::vector<std::shared_ptr<AtlasRegion>> sources;
    for (const auto& [entry, attachment] : skin->Attachments()) {
        // An attachment without a drawable material takes no room on the page and is handled as a
        // nonrenderable in the second pass.
        auto region = attachment && DrawableMaterial(*attachment)
                          ? AttachmentRegionExtensions::GetRegion(*attachment)
                          : nullptr;
        // Regions are told apart by address, so attachments sharing one region share one place.
        // The linear search keeps the order of use, which the packing and the region indices
        // follow.
        if (region && std::find(sources.begin(), sources.end(), region) == sources.end())
            sources.push_back(region);
    }
    // Shelves, left to right and top to bottom; nothing is drawn until all fit.
    struct Place {
        int x, y, w, h;
    };
    std::vector<Place> places;
    int x = padding, y = padding, shelf = 0;
    for (const auto& region : sources) {
        const int w = region->rotate ? region->height : region->width;
        const int h = region->rotate ? region->width : region->height;
        // A border is needed on both sides: with padding 2 and a page of 64, a region 60 wide just
        // fits and one of 61 throws.
        if (w + 2 * padding > maxAtlasSize || h + 2 * padding > maxAtlasSize)
            throw SpineException("Region does not fit the atlas page: " + region->name);
        // With a page of 100 and padding 2, a region 60 wide goes to x 2 and moves x to 64; one 50
        // wide would then end at 116 with its padding, so it starts a new shelf.
        if (x + w + padding > maxAtlasSize) {
            x = padding;
            y += shelf + padding;
            shelf = 0;
        }
        // Earlier shelves are not tried again, so the order of use can decide whether a set of
        // regions fits.
        if (y + h + padding > maxAtlasSize)
            throw SpineException("Regions do not fit the atlas page: " + region->name);
        places.push_back({x, y, w, h});
        x += w + padding;
        shelf = std::max(shelf, h);
    }

    RepackedSkin out;
    out.outputTexture = Engine::Texture2D::Create(maxAtlasSize, maxAtlasSize, textureFormat, mipmaps);
    out.outputTexture->SetName(newName);
    // Starting transparent keeps the padding and the unused area clear.
    std::vector<Engine::Color32> pixels(static_cast<size_t>(maxAtlasSize) * static_cast<size_t>(maxAtlasSize),
                                        Engine::Color32{0, 0, 0, 0});
    auto page = std::make_shared<AtlasPage>();
    page->name = newName;
    page->width = page->height = maxAtlasSize;
    out.outputMaterial = Engine::Material::Copy(materialPropertySource);
    out.outputMaterial->SetName(newName);
    out.outputMaterial->SetMainTexture(out.outputTexture);
    page->rendererObject = out.outputMaterial;
    const float size = static_cast<float>(maxAtlasSize);
    std::map<const AtlasRegion*, std::shared_ptr<AtlasRegion>> packedOf;
    Atlas::RegionList packed;
    for (size_t i = 0; i < sources.size(); ++i) {
        const auto& source = sources[i];
        const Place& p = places[i];
        auto texture = RegionTexture(source);
        out.packedTextures.push_back(texture);
        const auto& from = texture->Pixels();
        for (int row = 0; row < p.h; ++row) {
            const int target = maxAtlasSize - 1 - (p.y + row);
            const int sourceRow = texture->height() - 1 - row;
            for (int col = 0; col < p.w && col < texture->width(); ++col) {
                pixels[static_cast<size_t>(target) * static_cast<size_t>(maxAtlasSize) +
                       static_cast<size_t>(p.x + col)] =
                    from[static_cast<size_t>(sourceRow) * static_cast<size_t>(texture->width()) +
                         static_cast<size_t>(col)];
            }
        }
        // The clone carries over what is not set below, such as the name and the rotation. The
        // source region and its page stay as they were.
        auto region = source->Clone();
        region->page = page;
        region->x = p.x, region->y = p.y;
        region->u = static_cast<float>(p.x) / size;
        // p.w is the width as stored on the page, with the sides already swapped for a rotated
        // region. On a page of 256, x 64 and width 64 give u 0.25 and u2 0.5.
        region->u2 = static_cast<float>(p.x + p.w) / size;
        region->v = 1 - static_cast<float>(p.y) / size;  // flipped, as loaded atlases are
        region->v2 = 1 - static_cast<float>(p.y + p.h) / size;
        region->index = static_cast<int>(i);
        packedOf[source.get()] = region;
        packed.push_back(region);
    }
    out.outputTexture->SetPixels32(pixels);
    out.outputTexture->Apply(mipmaps);
    out.outputAtlas = std::make_shared<Atlas>(Atlas::PageList{page}, packed);

    out.skin = std::make_shared<Skin>(newName);
    for (BoneData* bone : skin->Bones) {
        if (std::find(out.skin->Bones.begin(), out.skin->Bones.end(), bone) == out.skin->Bones.end())
            out.skin->Bones.Add(bone);
    }
    for (ConstraintData* constraint : skin->Constraints) {
        if (std::find(out.skin->Constraints.begin(), out.skin->Constraints.end(), constraint) ==
            out.skin->Constraints.end())
            out.skin->Constraints.Add(constraint);
    }
    for (const auto& [entry, attachment] : skin->Attachments()) {
        if (!attachment)
            continue;
        // The same test as in the first pass, so an attachment that was given a place finds its
        // packed region here.
        auto region =
            DrawableMaterial(*attachment) ? AttachmentRegionExtensions::GetRegion(*attachment) : nullptr;
        auto found = region ? packedOf.find(region.get()) : packedOf.end();
        if (found == packedOf.end()) {
            out.skin->SetAttachment(entry.slotIndex, entry.name,
                                    useOriginalNonrenderables ? attachment : attachment->Copy());
            continue;
        }
        // The region is set on a copy because the original attachment still belongs to the source
        // skin.
        auto copy = attachment->Copy();
        AttachmentRegionExtensions::SetRegion(*copy, found->second, false);
        out.skin->SetAttachment(entry.slotIndex, entry.name, std::move(copy));
    }
    // This comes last because the pixels are read from the cached textures. The ones in
    // packedTextures are those same objects and are destroyed with them; the output texture has
    // pixels of its own.
    if (clearCache)
        ClearCache();
    return out;
}

}  // namespace Scene
}  // namespace Spine
