// What the colour and separator members look like, against golden pictures:
// red hair brightening over a second, and a character split into bone
// groups by its animation's events, then drawn as one again.
#include <gmock/gmock.h>

#include "CharacterFixture.h"
#include "characters/components/SpineTool.h"
#include "characters/runtime/AnimationState.h"
#include "characters/runtime/scene/CharacterShader.h"
#include "characters/runtime/scene/SkeletonRenderSeparator.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/support/SceneFixtures.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "support/Golden.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

// Pictures of one size side by side, left to right (rows bottom-up).
std::vector<Engine::Color32> SideBySide(const std::vector<std::vector<Engine::Color32>>& shots, int width,
                                        int height) {
    // The pixel loops index each shot without looking at its length, so every shot must hold at
    // least width * height pixels. With no shots the count is 0 and the result is an empty
    // picture.
    const int count = static_cast<int>(shots.size());
    std::vector<Engine::Color32> out(static_cast<size_t>(width * count * height));
    // An output row is width * count pixels long, and picture i begins i * width into it. With
    // three shots 80 wide, pixel (0, 1) of shot 1 lands at 1 * 240 + 80 + 0 = 320 and is read from
    // index 80 of its own shot.
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[static_cast<size_t>(y * width * count + i * width + x)] =
                    shots[static_cast<size_t>(i)][static_cast<size_t>(y * width + x)];
    return out;
}

using CharacterPicturesTest = CharacterFixture;

// The hair page is light grey: recoloured red over black, then brightened
// from 0.2 to 0.8 over one second; shots at 0.1 s, 0.5 s and 1 s.
TEST_F(CharacterPicturesTest, RedHairBrighteningMatchesGolden) {
    // Three shots of this width make the 240 pixel picture compared at the end, so a change of
    // size here must reach SideBySide, MatchesGolden and the golden file too.
    auto target = Engine::RenderTexture::Create(80, 160, 0);
    SpineTest::HeroCamera(target, Engine::Color{0.92f, 0.9f, 0.84f, 1});
    SpineMono* mono = Pop();
    ASSERT_TRUE(mono && mono->IsValid());
    // The first argument is the key under which the part is found again: the skin list and
    // SetAtlasColor below use the same string. The texture carries that name as well, to go with
    // the page of the atlas text.
    mono->AddAtlas(
        "hair_x_0",
        std::make_shared<Engine::TextAsset>("hair_x_0.atlas", PartAtlasText("hair_x_0", {"toufa-shang"})),
        {PageTexture("hair_x_0", {210, 210, 210, 255})}, 1.0f);
    mono->AddAtlas(
        "cloth_a_0",
        std::make_shared<Engine::TextAsset>("cloth_a_0.atlas", PartAtlasText("cloth_a_0", {"body"})),
        {PageTexture("cloth_a_0", {60, 110, 200, 255})}, 1.0f);
    const std::vector<std::string> skins{"cloth_a_0", "hair_x_0"};
    mono->RefreshSkin(&skins);
    // Only the hair atlas is recoloured. The cloth keeps its blue page, so a colour that leaked
    // into another part would show in the picture.
    mono->SetAtlasColor("hair_x_0", {1, 0, 0, 1}, {0, 0, 0, 1});
    mono->SetBrightness(0.2f, 0.8f, 1, 0);

    std::vector<std::vector<Engine::Color32>> shots;
    // A step is a tenth of a second: 1, then 1 + 4 = 5, then 5 + 5 = 10 steps give the three
    // moments, and the last one falls exactly on the end of the one second fade.
    Step(1);
    // Each push stores a picture of its own, which is needed because the same target is drawn
    // again for the next shot.
    shots.push_back(target->Pixels());
    Step(4);
    shots.push_back(target->Pixels());
    Step(5);
    shots.push_back(target->Pixels());
    // Checks the end value as a number too, so that a fade stopping short is told apart from a
    // mere drawing difference.
    EXPECT_NEAR(mono->m_Brightness, 0.8f, 1e-4f);
    const auto picture = SideBySide(shots, 80, 160);
    EXPECT_TRUE(
        MatchesGolden(picture, 240, 160, "tests/characters/components/golden/hair_brightening.png", 1));
}

// Draw order body, hand, hair; the hair overlaps the top of the body.
const char* kSeparated = R"({
 "skeleton": {"spine": "3.8.99"},
 "bones": [{"name": "root"}, {"name": "hand", "parent": "root", "x": 24, "y": 28},
           {"name": "hair", "parent": "root", "y": 60}],
 "slots": [{"name": "body", "bone": "root", "attachment": "body"},
           {"name": "hand", "bone": "hand", "attachment": "hand"},
           {"name": "hair", "bone": "hair", "attachment": "hair"}],
 "skins": [{"name": "default", "attachments": {
  "body": {"body": {"y": 32, "width": 32, "height": 64}},
  "hand": {"hand": {"width": 16, "height": 16}},
  "hair": {"hair": {"width": 48, "height": 24}}}}],
 "events": {"sep": {}},
 "animations": {"split": {"events": [{"time": 0, "name": "sep", "string": "sub:hand", "int": 2},
                                     {"time": 0, "name": "sep", "string": "sub:hair", "int": -1}]}}
})";

// The rectangles must agree with the areas SeparatedPage paints, and the region names with the
// attachment names in kSeparated. The hand, for example, is 16 x 16 at (32, 0), which is x 32 to
// 47 and the top 16 rows.
const char* kSeparatedAtlas =
    "\nparts.png\nsize: 96, 64\nformat: RGBA8888\nfilter: Nearest, Nearest\nrepeat: none\n"
    "body\n  rotate: false\n  xy: 0, 0\n  size: 32, 64\n  orig: 32, 64\n  offset: 0, 0\n  index: -1\n"
    "hand\n  rotate: false\n  xy: 32, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n"
    "hair\n  rotate: false\n  xy: 48, 0\n  size: 48, 24\n  orig: 48, 24\n  offset: 0, 0\n  index: -1\n";

// Paints the page in code, one flat opaque colour for each region, so that every bone group can be
// told apart in the golden picture.
std::shared_ptr<Engine::Texture2D> SeparatedPage() {
    auto page = Engine::Texture2D::Create(96, 64, Engine::TextureFormat::RGBA32, false);
    // The name is that of the atlas page "parts.png" without its extension.
    page->SetName("parts");
    // Body and hand touch at x = 32 with no gap between them, so smooth filtering could mix their
    // colours along the edge. Point matches the Nearest filter in the atlas text.
    page->SetFilterMode(Engine::FilterMode::Point);
    std::vector<Engine::Color32> pixels(96 * 64);
    for (int yTop = 0; yTop < 64; ++yTop)
        for (int x = 0; x < 96; ++x) {
            // Whatever no region covers stays transparent, such as x = 40 at yTop = 20, just below
            // the hand.
            Engine::Color32 c{0, 0, 0, 0};
            if (x < 32)
                c = {235, 150, 60, 255};  // body
            else if (x < 48 && yTop < 16)
                c = {50, 90, 220, 255};  // hand
            else if (x >= 48 && yTop < 24)
                c = {120, 40, 30, 255};  // hair
            // Atlas rows count from the top and texture rows from the bottom, hence the flip. The
            // hand's top left pixel, x = 32 at yTop = 0, goes to 63 * 96 + 32 = 6080.
            pixels[static_cast<size_t>((63 - yTop) * 96 + x)] = c;
        }
    page->SetPixels32(pixels);
    page->Apply();
    return page;
}

TEST_F(CharacterPicturesTest, SeparatedBoneGroupsMatchGolden) {
    auto target = Engine::RenderTexture::Create(100, 160, 0);
    SpineTest::HeroCamera(target, Engine::Color{0.92f, 0.9f, 0.84f, 1});
    Engine::Material source(Spine::Scene::CharacterShader());
    auto atlas = Spine::Scene::SpineAtlasAsset::CreateRuntimeInstance(
        std::make_shared<Engine::TextAsset>("parts.atlas", kSeparatedAtlas), {SeparatedPage()}, source, true);
    // The scale 0.01 turns skeleton units into scene units: the body of 32 x 64 becomes 0.32 x
    // 0.64, and the hand bone sits at (0.24, 0.28).
    auto data = Spine::Scene::SkeletonDataAsset::CreateRuntimeInstance(Spine::Json::Deserialize(kSeparated),
                                                                       {atlas}, false, 0.01f);
    auto* renderer = Spine::Scene::SkeletonAnimation::NewSkeletonAnimationGameObject(data);
    ASSERT_TRUE(renderer && renderer->valid());
    auto* mono = renderer->gameObject()->AddComponent<SpineMono>();
    mono->InitSkeleton(false, nullptr, std::nullopt);
    ASSERT_TRUE(mono->IsValid());

    // Base order for the parts. The body, which no event names, keeps this 10 in the check below.
    SpineTool::SetSeparatorSortingOrder(renderer, 10);
    ASSERT_TRUE(SpineTool::AddSeparator(renderer, nullptr));
    EXPECT_TRUE(renderer->boneSubmesh);
    // Both events sit at time 0, so they fire as the track starts, and without looping the track
    // does not come round to them again.
    renderer->state()->SetAnimation(0, "split", false);
    Step(2);
    auto* separator = renderer->GetComponent<Spine::Scene::SkeletonRenderSeparator>();
    ASSERT_NE(separator, nullptr);
    // Fatal because the loop below reads three entries. More than three parts are accepted, and
    // only the first three are compared.
    ASSERT_GE(separator->partsRenderers.size(), 3u);
    std::vector<int> orders;
    for (size_t i = 0; i < 3; ++i)
        orders.push_back(separator->partsRenderers[i]->meshRenderer()->sortingOrder());
    // The hair is last in the draw order, but its event carries -1 and its part ends at 9, below
    // the body's 10. The two overlap, so the picture shows the changed order as well.
    EXPECT_THAT(orders, ::testing::ElementsAre(10, 13, 9)) << "the parts of body, hand and hair";
    EXPECT_TRUE(mono->IsSeparator);
    // Taken before the parts are cleared, since the split state is gone afterwards.
    std::vector<std::vector<Engine::Color32>> shots{target->Pixels()};

    SpineTool::ClearPartsRenderer(renderer);
    EXPECT_FALSE(mono->IsSeparator);
    EXPECT_FALSE(renderer->HasGenerateMeshOverride());
    // The flags have changed already, but the target still holds the split picture until another
    // frame is drawn.
    Step(1);
    shots.push_back(target->Pixels());
    const auto picture = SideBySide(shots, 100, 160);
    EXPECT_TRUE(
        MatchesGolden(picture, 200, 160, "tests/characters/components/golden/separated_parts.png", 1));
}

}  // namespace
}  // namespace TesselTest
