// A small drawn character for the renderer tests: a 64 × 64 page painted here
// (body, arm and head regions), its atlas text, and a skeleton with a region
// body and head, a weighted mesh arm and a clipping polygon that cuts the
// head's upper right corner; "walk" swings the arm, bobs the hip and nods.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characters/runtime/Json.h"
#include "characters/runtime/scene/AtlasAssets.h"
#include "characters/runtime/scene/CharacterShader.h"
#include "characters/runtime/scene/SkeletonDataAsset.h"
#include "platform/archive/Asset.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"

namespace SpineTest {

// The three rectangles must match what HeroPage paints: body at the top left, arm to its right and
// head below the body, with xy counted from the page's top. All are unrotated and untrimmed, since
// orig equals size and the offsets are zero.
inline const char* kHeroAtlas =
    "\nhero.png\nsize: 64, 64\nformat: RGBA8888\nfilter: Nearest, Nearest\nrepeat: none\n"
    "body\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n"
    "arm\n  rotate: false\n  xy: 32, 0\n  size: 32, 16\n  orig: 32, 16\n  offset: 0, 0\n  index: -1\n"
    "head\n  rotate: false\n  xy: 0, 32\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n";

// Mesh vertices are weighted: a bone count, then bone index, x, y and weight for each influence.
// The arm's second vertex has two, (52, 2) on the hip and (32, -8) on the arm bone. With the arm
// at (20, 10) from the hip both name the same point, so the setup pose is undistorted. The clip
// ends at the head slot, which leaves the arm, drawn later, uncut. In "walk" the first and last
// keys agree, so it loops without a jump; "idle" has no timelines.
inline const char* kHeroSkeleton = R"({
 "skeleton": {"spine": "3.8.99", "width": 60, "height": 120},
 "bones": [
  {"name": "root"},
  {"name": "hip", "parent": "root", "y": 40},
  {"name": "arm", "parent": "hip", "x": 20, "y": 10, "length": 32},
  {"name": "head", "parent": "hip", "y": 40}
 ],
 "slots": [
  {"name": "body", "bone": "hip", "attachment": "body"},
  {"name": "clip", "bone": "root", "attachment": "clip"},
  {"name": "head", "bone": "head", "attachment": "head"},
  {"name": "arm", "bone": "hip", "attachment": "arm"}
 ],
 "skins": [{"name": "default", "attachments": {
  "body": {"body": {"x": 0, "y": 16, "width": 32, "height": 32}},
  "head": {"head": {"x": 0, "y": 16, "width": 32, "height": 32}},
  "clip": {"clip": {"type": "clipping", "end": "head", "vertexCount": 5,
                    "vertices": [-40, -10, 40, -10, 20, 80, -15, 125, -40, 125]}},
  "arm": {"arm": {"type": "mesh", "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 2, 3, 0], "hull": 4,
                  "vertices": [1, 1, 20, 2, 1,  2, 1, 52, 2, 0.2, 2, 32, -8, 0.8,  1, 2, 32, 8, 1,  1, 1, 20, 18, 1],
                  "width": 32, "height": 16}}
 }}],
 "animations": {
  "walk": {"bones": {
   "arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": -40}, {"time": 1, "angle": 0}]},
   "hip": {"translate": [{"time": 0, "y": 0}, {"time": 0.5, "y": 6}, {"time": 1, "y": 0}]},
   "head": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 12}, {"time": 1, "angle": 0}]}
  }},
  "idle": {}
 }
})";

// The page: an orange body with a dark rim, a blue arm fading to white and a
// green head with two eyes. Atlas coordinates run from the top.
inline std::shared_ptr<Engine::Texture2D> HeroPage(const std::string& name = "hero") {
    auto page = Engine::Texture2D::Create(64, 64, Engine::TextureFormat::RGBA32, false);
    page->SetName(name);
    page->SetFilterMode(Engine::FilterMode::Point);
    // Starting from zero alpha leaves the corners around the round head, and the unused part of
    // the page, transparent.
    std::vector<Engine::Color32> pixels(64 * 64, Engine::Color32{0, 0, 0, 0});
    // Pixel rows are stored from the bottom while the drawing below counts from the top, so yTop 0
    // goes to row 63 and yTop 63 to row 0.
    auto put = [&](int x, int yTop, Engine::Color32 c) {
        pixels[static_cast<size_t>((63 - yTop) * 64 + x)] = c;
    };
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool rim = x < 2 || y < 2 || x > 29 || y > 29;
            put(x, y, rim ? Engine::Color32{90, 40, 10, 255} : Engine::Color32{240, 140, 40, 255});
        }
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Over 32 columns the shade climbs from 60 to 60 + 31 * 6 = 246, which still fits in a
            // byte.
            const auto shade = static_cast<uint8_t>(60 + x * 6);
            put(32 + x, y, Engine::Color32{shade, shade, 255, 255});
        }
    }
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The centre of a 32-pixel square lies between pixels 15 and 16, hence 15.5. Measuring
            // from there keeps the disc symmetric.
            const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
            if (dx * dx + dy * dy > 15.5f * 15.5f)
                continue;
            // Each eye is 4 × 4 pixels: rows 10 to 13, columns 9 to 12 and 19 to 22, mirrored
            // about the centre.
            const bool eye = y > 9 && y < 14 && ((x > 8 && x < 13) || (x > 18 && x < 23));
            put(x, 32 + y, eye ? Engine::Color32{20, 20, 20, 255} : Engine::Color32{60, 190, 90, 255});
        }
    }
    page->SetPixels32(pixels);
    page->Apply();
    return page;
}

// The members build on one another: the atlas is made from the page, and the skeleton data from
// the atlas.
struct Hero {
    std::shared_ptr<Engine::Texture2D> page;
    std::shared_ptr<Spine::Scene::SpineAtlasAsset> atlas;
    std::shared_ptr<Spine::Scene::SkeletonDataAsset> data;
};

// At the default scale one skeleton unit is 0.01 world units, so the head's top edge at 112 in the
// setup pose comes out at 1.12. HeroCamera's framing is chosen for that scale; another one needs a
// different camera size.
inline Hero MakeHero(float scale = 0.01f, Engine::Shader* shader = Spine::Scene::CharacterShader()) {
    Hero hero;
    hero.page = HeroPage();
    Engine::Material source(shader);
    hero.atlas = Spine::Scene::SpineAtlasAsset::CreateRuntimeInstance(
        std::make_shared<Engine::TextAsset>("hero.atlas", kHeroAtlas), {hero.page}, source, true);
    hero.atlas->SetName("hero_Atlas");
    std::shared_ptr<const Spine::JsonValue> map = Spine::Json::Deserialize(kHeroSkeleton);
    hero.data = Spine::Scene::SkeletonDataAsset::CreateRuntimeInstance(map, {hero.atlas}, false, scale);
    hero.data->SetName("hero_SkeletonData");
    return hero;
}

// An orthographic camera over the hero's 1.6 units of height (one skeleton
// pixel per screen pixel at 160 pixels), onto `target` (null: the screen).
inline Engine::Camera* HeroCamera(std::shared_ptr<Engine::RenderTexture> target, Engine::Color background) {
    Engine::GameObject* object = Engine::GameObject::Create("Camera");
    // With a half height of 0.8 around y = 0.6 the view reaches from -0.2 to 1.4, leaving room
    // below the root and above the head.
    object->transform()->SetPosition({0, 0.6f, -10});
    auto* camera = object->AddComponent<Engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(0.8f);
    camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(background);
    if (target)
        camera->SetTargetTexture(std::move(target));
    return camera;
}

}  // namespace SpineTest
