// Repacking a skin drawn from two pages onto one page draws the same picture;
// regions that do not fit fail before anything is written; with the cache
// cleared, the packed region textures read as destroyed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "characters/runtime/SpineException.h"
#include "characters/runtime/scene/AtlasUtilities.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/support/SceneFixtures.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/GameObject.h"
#include "support/PlayerFixture.h"

using namespace Spine;
using namespace Spine::Scene;

namespace {

// The hero's regions over two pages: body and arm on "hero", the head on "hero_head".
const char* kTwoPages =
    "\nhero.png\nsize: 64, 64\nformat: RGBA8888\nfilter: Nearest, Nearest\nrepeat: none\n"
    "body\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n"
    "arm\n  rotate: false\n  xy: 32, 0\n  size: 32, 16\n  orig: 32, 16\n  offset: 0, 0\n  index: -1\n"
    "\nhero_head.png\nsize: 64, 64\nformat: RGBA8888\nfilter: Nearest, Nearest\nrepeat: none\n"
    "head\n  rotate: false\n  xy: 0, 32\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n";

class RepackTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        target_ = Engine::RenderTexture::Create(120, 160, 0);
        SpineTest::HeroCamera(target_, Engine::Color::White());
    }
    std::shared_ptr<Engine::RenderTexture> target_;
};

}  // namespace

TEST_F(RepackTest, TwoPagesRepackedIntoOneDrawTheSamePicture) {
    Engine::Material source(CharacterShader());
    auto atlas = SpineAtlasAsset::CreateRuntimeInstance(
        std::make_shared<Engine::TextAsset>("two.atlas", kTwoPages),
        {SpineTest::HeroPage("hero"), SpineTest::HeroPage("hero_head")}, source, true);
    std::shared_ptr<const JsonValue> map = Json::Deserialize(SpineTest::kHeroSkeleton);
    auto data = SkeletonDataAsset::CreateRuntimeInstance(map, {atlas}, true);
    auto* animation = SkeletonAnimation::NewSkeletonAnimationGameObject(data);
    Step();
    ASSERT_EQ(animation->CurrentInstructions().submeshInstructions.size(), 3u);  // hero, hero_head, hero
    const std::vector<Engine::Color32> before = target_->Pixels();

    RepackedSkin repacked =
        AtlasUtilities::GetRepackedSkin(data->skeletonData()->defaultSkin, "hero_packed", source, 1024, 2);
    ASSERT_NE(repacked.skin, nullptr);
    EXPECT_EQ(repacked.outputTexture->width(), 1024);
    ASSERT_EQ(repacked.outputAtlas->pages.size(), 1u);
    EXPECT_EQ(repacked.outputAtlas->pages[0]->name, "hero_packed");
    EXPECT_EQ(repacked.outputAtlas->pages[0]->rendererObject, repacked.outputMaterial);
    // Packing order = first use in the skin: body, head, arm.
    ASSERT_EQ(repacked.outputAtlas->regions.size(), 3u);
    EXPECT_EQ(repacked.outputAtlas->regions[0]->name, "body");
    EXPECT_EQ(repacked.outputAtlas->regions[0]->x, 2);
    EXPECT_EQ(repacked.outputAtlas->regions[1]->x, 36);
    ASSERT_EQ(repacked.packedTextures.size(), 3u);
    EXPECT_TRUE(repacked.packedTextures[0]->IsAlive());

    animation->skeleton()->SetSkin(repacked.skin, true);
    animation->skeleton()->SetSlotsToSetupPose();
    Step();
    EXPECT_EQ(animation->CurrentInstructions().submeshInstructions.size(), 1u);
    // Point sampling at the same texel centres: the pictures agree exactly.
    const auto& after = target_->Pixels();
    ASSERT_EQ(after.size(), before.size());
    int different = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        if (std::abs(after[i].r - before[i].r) > 1 || std::abs(after[i].g - before[i].g) > 1 ||
            std::abs(after[i].b - before[i].b) > 1 || std::abs(after[i].a - before[i].a) > 1)
            ++different;
    }
    EXPECT_EQ(different, 0);
}

TEST_F(RepackTest, FailuresAndTheClearedCache) {
    auto hero = SpineTest::MakeHero();
    auto skin = hero.data->GetSkeletonData(true)->defaultSkin;
    Engine::Material source(CharacterShader());
    EXPECT_THROW(AtlasUtilities::GetRepackedSkin(nullptr, "x", source), std::invalid_argument);
    try {
        AtlasUtilities::GetRepackedSkin(skin, "small", source, 32, 2);  // a 32-pixel region with padding
        ADD_FAILURE() << "no failure";
    } catch (const SpineException& e) {
        EXPECT_NE(std::string(e.what()).find("body"), std::string::npos);
    }
    EXPECT_THROW(AtlasUtilities::GetRepackedSkin(skin, "tight", source, 40, 2),
                 SpineException);  // not all fit
    RepackedSkin cleared = AtlasUtilities::GetRepackedSkin(skin, "cleared", source, 128, 2,
                                                           Engine::TextureFormat::RGBA32, false, true);
    ASSERT_EQ(cleared.packedTextures.size(), 3u);
    for (const auto& texture : cleared.packedTextures)
        EXPECT_FALSE(texture->IsAlive());
    EXPECT_TRUE(cleared.outputTexture->IsAlive());
    // The clip attachment is no renderable: the original object is kept.
    const int clip = hero.data->skeletonData()->FindSlotIndex("clip");
    EXPECT_EQ(cleared.skin->GetAttachment(clip, "clip"), skin->GetAttachment(clip, "clip"));
}
