/*
 * Builds textures, sprites and materials from stored pictures and JSON descriptions. Each loader
 * stops at the first problem, sets the error and returns null, so no half-built asset gets out; on
 * success the engine object and its asset both carry the entry's name. The sprite loader alone
 * goes back to the bundle, so loading a sprite also loads its texture. An absent optional member
 * keeps its default, while one of the wrong type fails the whole load.
 */
#include "platform/archive/RenderAssets.h"

#include <rapidjson/document.h>

#include "platform/archive/AssetBundle.h"
#include "platform/archive/AssetKinds.h"
#include "platform/text/JsonParse.h"

namespace Engine {

namespace {

// Reads an optional list of exactly `count` numbers. An absent key returns true and leaves the
// caller's defaults in `out`; with count 4, [0, 0, 32] has size 3 and returns false. A list such
// as [1, "a"] has already written its first number when it fails, so `out` must not be used after
// false.
bool Numbers(const rapidjson::Value& object, const char* key, size_t count, float* out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd())
        return true;  // optional
    if (!it->value.IsArray() || it->value.Size() != count)
        return false;
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        if (!it->value[i].IsNumber())
            return false;
        out[i] = static_cast<float>(it->value[i].GetDouble());
    }
    return true;
}

}  // namespace

std::shared_ptr<Asset> LoadTextureAsset(const AssetEntry& entry, std::string bytes, AssetBundle&,
                                        std::string& error) {
    auto texture = Texture2D::Create(1, 1);
    texture->SetName(entry.name);
    if (!texture->LoadImage(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))) {
        error = "not a PNG or JPEG picture";
        return nullptr;
    }
    return std::make_shared<TextureAsset>(entry.name, std::move(texture));
}

std::shared_ptr<Asset> LoadSpriteAsset(const AssetEntry& entry, std::string bytes, AssetBundle& bundle,
                                       std::string& error) {
    rapidjson::Document doc;
    if (!JsonParse(doc, bytes) || !doc.IsObject()) {
        error = "the sprite description is not a JSON object";
        return nullptr;
    }
    auto textureName = doc.FindMember("texture");
    if (textureName == doc.MemberEnd() || !textureName->value.IsString()) {
        error = "the sprite names no texture";
        return nullptr;
    }
    // Only a texture row may be named, so a sprite never loads another sprite.
    const std::string name(textureName->value.GetString(), textureName->value.GetStringLength());
    // The index is searched before anything is loaded, because the typed LoadAsset would first run
    // the loader of whatever kind the name has and only then cast the result.
    bool isTexture = false;
    for (const auto& row : bundle.Entries())
        isTexture = isTexture || (row.name == name && row.kind == "texture");
    auto texture = isTexture ? bundle.LoadAsset<TextureAsset>(name) : nullptr;
    // A name not in the index, a row of another kind and a picture that failed to decode all end
    // here with the same message.
    if (!texture || !texture->texture()) {
        error = "the sprite's texture \"" + name + "\" is not in the archive";
        return nullptr;
    }
    const auto& page = texture->texture();
    // Without a "rect" the sprite covers the whole page: a 64 by 32 texture gives 0, 0, 64, 32.
    float rect[4] = {0, 0, static_cast<float>(page->width()), static_cast<float>(page->height())};
    float pivot[2] = {0.5f, 0.5f};
    float border[4] = {0, 0, 0, 0};
    float ppu = 100;
    auto ppuMember = doc.FindMember("pixelsPerUnit");
    if (ppuMember != doc.MemberEnd()) {
        // A member that is present but null counts as a wrong type here and does not fall back to
        // 100.
        if (!ppuMember->value.IsNumber()) {
            error = "\"pixelsPerUnit\" is not a number";
            return nullptr;
        }
        ppu = static_cast<float>(ppuMember->value.GetDouble());
    }
    if (!Numbers(doc, "rect", 4, rect) || !Numbers(doc, "pivot", 2, pivot) ||
        !Numbers(doc, "border", 4, border)) {
        error = "\"rect\", \"pivot\" or \"border\" is not a list of numbers of its length";
        return nullptr;
    }
    auto sprite =
        Sprite::Create(page, Rect(rect[0], rect[1], rect[2], rect[3]), Vector2(pivot[0], pivot[1]), ppu, 0,
                       SpriteMeshType::FullRect, Vector4(border[0], border[1], border[2], border[3]));
    // Only types and list lengths are checked above; whether the values suit the page is left to
    // Create, which reports a refusal by giving no sprite.
    if (!sprite) {
        error = "the sprite does not fit its texture";
        return nullptr;
    }
    sprite->SetName(entry.name);
    return std::make_shared<SpriteAsset>(entry.name, std::move(sprite), std::move(texture));
}

std::shared_ptr<Asset> LoadMaterialAsset(const AssetEntry& entry, std::string bytes, AssetBundle&,
                                         std::string& error) {
    rapidjson::Document doc;
    if (!JsonParse(doc, bytes) || !doc.IsObject()) {
        error = "the material description is not a JSON object";
        return nullptr;
    }
    auto shaderName = doc.FindMember("shader");
    if (shaderName == doc.MemberEnd() || !shaderName->value.IsString()) {
        error = "the material names no shader";
        return nullptr;
    }
    const std::string name(shaderName->value.GetString(), shaderName->value.GetStringLength());
    // The shader is looked up now and not on first use, so it has to be registered before the
    // material is loaded.
    Shader* shader = Shader::Find(name);
    if (!shader) {
        error = "the material's shader \"" + name + "\" is not registered";
        return nullptr;
    }
    auto material = Material::Create(shader);
    material->SetName(entry.name);
    auto color = doc.FindMember("color");
    if (color != doc.MemberEnd()) {
        float c[4] = {1, 1, 1, 1};
        // Unlike component color fields, alpha may not be left out: three numbers are refused.
        // Without the member, the color Create gave the material stays.
        if (!color->value.IsArray() || color->value.Size() != 4) {
            error = "the material's color is not four numbers";
            return nullptr;
        }
        for (rapidjson::SizeType i = 0; i < 4; ++i) {
            if (!color->value[i].IsNumber()) {
                error = "the material's color is not four numbers";
                return nullptr;
            }
            c[i] = static_cast<float>(color->value[i].GetDouble());
        }
        material->SetColor(Color(c[0], c[1], c[2], c[3]));
    }
    auto queue = doc.FindMember("renderQueue");
    if (queue != doc.MemberEnd()) {
        // IsInt comes first because GetInt may only be called on a value that holds an int. Both
        // ends of the range are accepted, and 2000.0 is refused since it parses as a double.
        if (!queue->value.IsInt() || queue->value.GetInt() < 0 || queue->value.GetInt() > 5000) {
            error = "the material's renderQueue is not a whole number 0..5000";
            return nullptr;
        }
        material->SetRenderQueue(queue->value.GetInt());
    }
    return std::make_shared<MaterialAsset>(entry.name, std::move(material));
}

}  // namespace Engine
