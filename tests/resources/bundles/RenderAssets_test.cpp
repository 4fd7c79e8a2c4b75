// Textures, sprites and atlases in archives, and templates holding the
// rendering layer's components, loaded through the archive manager.
#include <gtest/gtest.h>

#include "BundleFixture.h"
#include "platform/archive/RenderAssets.h"
#include "platform/render/Camera.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/Renderer.h"

namespace {

using namespace TesselFrameWork;

// Pictures are encoded in memory and packed like other files, so these tests cover the whole way
// from content folder to usable asset. An atlas file names its page texture and cuts sprites out
// of it by rectangle. Errors surface at two points: the packer refuses an atlas whose texture does
// not exist, while an undecodable picture or a rectangle outside its page gives null at load time.
class RenderAssetsTest : public TesselTest::BundleFixture {
  protected:
    // A 4 x 2 page: red on the left half, blue on the right.
    static std::string Page() {
        std::vector<Engine::Color32> pixels;
        // Rows are the outer loop, so the pixels lie row by row: red, red, blue, blue, twice.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                pixels.push_back(x < 2 ? Engine::Color32{255, 0, 0, 255} : Engine::Color32{0, 0, 255, 255});
        const auto png = Engine::EncodePng(pixels, 4, 2);
        return std::string(png.begin(), png.end());
    }
};

}  // namespace

TEST_F(RenderAssetsTest, AtlasSpritesLoadOverTheirPageTexture) {
    AddFile("Art", "Icons", "page.png", Page());
    // The two rectangles split the 4 x 2 page at x = 2. Only the right sprite sets a pivot and a
    // scale; the left one relies on the defaults.
    AddFile("Art", "Icons", "icons.atlas.json",
            R"({"sprites":[{"name":"left","texture":"page","rect":[0,0,2,2]},
                          {"name":"right","texture":"page","rect":[2,0,2,2],"pivot":[0,0],"pixelsPerUnit":50}]})");
    Pack(package.Path());
    InitAndWait();
    ResDataPtr record;
    // The key names the page, but the record handed back also holds the sprites of the same
    // archive.
    mgr->SyncLoadAllAssets("Art.Icons.page", [&](ResDataPtr got) { record = got; });
    ASSERT_TRUE(record);
    auto page = record->Get<Engine::TextureAsset>("page");
    ASSERT_TRUE(page && page->texture());
    EXPECT_EQ(page->texture()->width(), 4);
    auto right = record->Get<Engine::SpriteAsset>("right");
    ASSERT_TRUE(right && right->sprite());
    EXPECT_EQ(right->sprite()->rect().x, 2.0f);
    EXPECT_EQ(right->sprite()->pixelsPerUnit(), 50.0f);
    EXPECT_EQ(right->sprite()->texture(), page->texture()) << "sprites share their page";
    // The lookup goes by type as well as name, so an existing name with the wrong type gives null.
    EXPECT_FALSE(record->Get<Engine::SpriteAsset>("page")) << "a texture is not a sprite";
    std::string atlas, sprite;
    // A sprite key puts the sprite's name after a colon. The split returns that name in the form
    // the record's lookup takes.
    ASSERT_TRUE(ResManager::SplitSpriteKey("Art.Icons.page:left", atlas, sprite));
    EXPECT_TRUE(record->Get<Engine::SpriteAsset>(sprite));

    mgr->DisposAsset("Art.Icons", true);
    // The shared pointer keeps the object readable after disposal, but the asset behind it is
    // marked as gone.
    EXPECT_FALSE(right->IsAlive());
}

TEST_F(RenderAssetsTest, TheRendererAndCameraComponentsComeFromTemplates) {
    // The camera sits on the root and the sprite renderer on a child, so components must be built
    // at both levels. The values checked are set in the template's fields.
    AddFile(
        "Art", "Scenes", "Stage.prefab",
        R"({"name":"Stage","components":[{"type":"Camera","fields":{"orthographic":true,"orthographicSize":3}}],
                "children":[{"name":"Hero","components":[{"type":"SpriteRenderer","fields":{"sortingOrder":9,"flipX":true}}]}]})");
    Pack(package.Path());
    InitAndWait();
    auto stage = mgr->LoadAsset<Engine::GameObjectTemplate>("Art.Scenes.Stage");
    ASSERT_TRUE(stage);
    Engine::GameObject* made = stage->Instantiate();
    ASSERT_TRUE(made);
    auto* camera = made->GetComponent<Engine::Camera>();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->orthographic());
    EXPECT_EQ(camera->orthographicSize(), 3.0f);
    // Hero is the only child in the template, so it is found at index 0.
    auto* hero = made->transform()->GetChild(0)->gameObject()->GetComponent<Engine::SpriteRenderer>();
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->sortingOrder(), 9);
    EXPECT_TRUE(hero->flipX());
}

TEST_F(RenderAssetsTest, BadPicturesAndSpritesGiveNoAsset) {
    AddFile("Art", "Bad", "broken.png", "not a picture");
    AddFile("Art", "Bad", "page.png", Page());
    // A 40 x 40 rectangle cannot fit on the 4 x 2 page. Packing still succeeds, so the bounds are
    // checked when the sprite is loaded.
    AddFile("Art", "Bad", "s.atlas.json",
            R"({"sprites":[{"name":"big","texture":"page","rect":[0,0,40,40]}]})");
    Pack(package.Path());
    InitAndWait();
    EXPECT_FALSE(mgr->LoadAsset<Engine::TextureAsset>("Art.Bad.broken"));
    EXPECT_FALSE(mgr->LoadAsset<Engine::SpriteAsset>("Art.Bad.big")) << "outside its texture";
    // The bad neighbours do not spoil the archive: its sound texture still loads.
    EXPECT_TRUE(mgr->LoadAsset<Engine::TextureAsset>("Art.Bad.page"));

    AddFile("Art", "Lost", "s.atlas.json", R"({"sprites":[{"name":"x","texture":"nowhere"}]})");
    // The packer is called directly because the fixture's Pack asserts success, and here the error
    // text is wanted.
    const TesselPack::Result packed = TesselPack::Pack({content.Path(), package.Path(), ""});
    EXPECT_NE(packed.error.find("names the texture \"nowhere\""), std::string::npos) << packed.error;
}
