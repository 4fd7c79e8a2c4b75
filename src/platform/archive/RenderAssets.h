// Archive assets of the rendering layer: a texture (a PNG or JPEG picture,
// kind "texture") and a sprite over a texture of the same archive (kind
// "sprite", a JSON description: {"texture": name, "rect": [x, y, w, h],
// "pivot": [px, py], "pixelsPerUnit": 100, "border": [l, b, r, t]}). An atlas
// is an archive of its page texture and its sprites. Unloading the asset
// releases the texture or sprite it holds. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/archive/Asset.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace Engine {

class TextureAsset final : public Asset {
  public:
    TextureAsset(std::string name, std::shared_ptr<Texture2D> texture)
        : Asset(std::move(name)), texture_(std::move(texture)) {}
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    std::shared_ptr<Object> Held() const override { return texture_; }

  protected:
    void Release() override { texture_.reset(); }

  private:
    std::shared_ptr<Texture2D> texture_;
};

class SpriteAsset final : public Asset {
  public:
    // Holds its page, so the sprites of one atlas share one texture.
    SpriteAsset(std::string name, std::shared_ptr<Sprite> sprite, std::shared_ptr<TextureAsset> page)
        : Asset(std::move(name)), sprite_(std::move(sprite)), page_(std::move(page)) {}
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    std::shared_ptr<Object> Held() const override { return sprite_; }

  protected:
    void Release() override {
        sprite_.reset();
        page_.reset();
    }

  private:
    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<TextureAsset> page_;
};

// A material (kind "material"): a JSON description {"shader": name,
// "color": [r, g, b, a], "renderQueue": n} over a registered shader.
class MaterialAsset final : public Asset {
  public:
    MaterialAsset(std::string name, std::shared_ptr<Material> material)
        : Asset(std::move(name)), material_(std::move(material)) {}
    const std::shared_ptr<Material>& material() const { return material_; }
    std::shared_ptr<Object> Held() const override { return material_; }

  protected:
    void Release() override { material_.reset(); }

  private:
    std::shared_ptr<Material> material_;
};

struct AssetEntry;
class AssetBundle;
// The loaders of the kinds "texture", "sprite" and "material" (built into AssetKinds).
std::shared_ptr<Asset> LoadTextureAsset(const AssetEntry& entry, std::string bytes, AssetBundle& bundle,
                                        std::string& error);
std::shared_ptr<Asset> LoadSpriteAsset(const AssetEntry& entry, std::string bytes, AssetBundle& bundle,
                                       std::string& error);
std::shared_ptr<Asset> LoadMaterialAsset(const AssetEntry& entry, std::string bytes, AssetBundle& bundle,
                                         std::string& error);

}  // namespace Engine
