// Page names are read from downloaded atlas text to match page textures: any
// text gives a list of names (or a clear failure naming the page without a
// texture), never a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "characters/runtime/SpineException.h"
#include "characters/runtime/scene/AtlasAssets.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto textures = [] {
        auto page = Engine::Texture2D::Create(4, 4, Engine::TextureFormat::RGBA32, false);
        page->SetName("hero");
        return Spine::Scene::TextureList{page};
    }();
    static const Engine::Material source(nullptr);
    const auto names =
        Spine::Scene::SpineAtlasAsset::PageNames(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        (void)Spine::Scene::SpineAtlasAsset::MaterialsForPages(names, textures, source);
    } catch (const Spine::SpineException&) {
    }
    return 0;
}
