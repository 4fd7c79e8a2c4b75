// The skeleton data and atlas assets: sources and their order, failures that
// stay inside the asset, the atlas list, rescaling and page materials.
#include <gtest/gtest.h>

#include "characters/runtime/SpineException.h"
#include "characters/runtime/scene/SkeletonDataAsset.h"
#include "characters/support/SceneFixtures.h"
#include "platform/archive/Asset.h"
#include "platform/render/Material.h"

using namespace Spine;
using namespace Spine::Scene;

// Each table entry builds its own assets, so no state passes from one case to the next and entries
// can be reordered or removed freely.
TEST(SkeletonDataAssetTest, EdgeCases) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. A failed ASSERT
        // inside one returns from that lambda alone, so the later cases still run.
        void (*check)();
    };
    const Case cases[] = {
        {"a map loads only when asked",
         [] {
             auto hero = SpineTest::MakeHero();
             // This must come before the GetSkeletonData call below, which is what loads the data.
             EXPECT_FALSE(hero.data->IsLoaded());
             auto data = hero.data->GetSkeletonData(true);
             ASSERT_NE(data, nullptr);
             // Slot indices count from zero, so 3 makes the arm the fourth slot of the skeleton.
             EXPECT_EQ(data->FindSlot("arm")->index, 3);
             EXPECT_TRUE(hero.data->loadExceptionMsg.empty());
             EXPECT_NE(hero.data->stateData(), nullptr);
         }},
        {"a bad map fails inside the asset",
         [] {
             // The JSON is well formed. What fails is the skeleton read, since bone "a" names a
             // parent that is not in the list.
             std::shared_ptr<const JsonValue> map =
                 Json::Deserialize(R"({"bones": [{"name": "a", "parent": "x"}]})");
             // No exception may escape from here. The failure shows up as null data and a stored
             // message, without a call to GetSkeletonData.
             auto asset = SkeletonDataAsset::CreateRuntimeInstance(map, {}, true);
             EXPECT_EQ(asset->skeletonData(), nullptr);
             // Searching backwards from position 0 can match only at the start, so this tests for
             // a prefix and leaves the rest of the message free to change.
             EXPECT_EQ(asset->loadExceptionMsg.rfind(
                           "Error reading skeleton JSON file for SkeletonData asset: ", 0),
                       0u);
         }},
        {"JSON text is parsed once into loadSkeletonObj",
         [] {
             auto asset = SkeletonDataAsset::CreateRuntimeInstance(
                 std::make_shared<Engine::TextAsset>("hero", SpineTest::kHeroSkeleton), {}, true);
             ASSERT_NE(asset->skeletonData(), nullptr);
             // get_if gives null when the variant holds another alternative, so the check below
             // needs both parts: the source has become a map, and that map is not null.
             const auto* map = std::get_if<std::shared_ptr<const JsonValue>>(&asset->loadSkeletonObj);
             ASSERT_TRUE(map && *map);
             // The address is kept, not the content, because a second parse would give an equal
             // map in a different object.
             const JsonValue* kept = map->get();
             // Clear has to leave the source in place, as the reload on the next line has nothing
             // else to read from.
             asset->Clear();
             ASSERT_NE(asset->GetSkeletonData(true), nullptr);
             EXPECT_EQ(std::get<std::shared_ptr<const JsonValue>>(asset->loadSkeletonObj).get(), kept);
         }},
        {"text that is not a map clears the source and fails",
         [] {
             auto asset = SkeletonDataAsset::CreateRuntimeInstance(
                 std::make_shared<Engine::TextAsset>("x", "{bad"), {}, true);
             EXPECT_EQ(asset->skeletonData(), nullptr);
             // monostate is the empty state of the variant, so the unusable text is no longer held
             // as a source.
             EXPECT_TRUE(std::holds_alternative<std::monostate>(asset->loadSkeletonObj));
             EXPECT_FALSE(asset->loadExceptionMsg.empty());
         }},
        {"bytes that are no skeleton fail inside the asset",
         [] {
             // A byte vector selects the binary source instead of JSON text or a map. Three bytes
             // are enough to make the read fail.
             auto asset = SkeletonDataAsset::CreateRuntimeInstance(std::vector<uint8_t>{1, 2, 3}, {}, true);
             EXPECT_EQ(asset->skeletonData(), nullptr);
             EXPECT_FALSE(asset->loadExceptionMsg.empty());
         }},
        {"AddAtlas twice, RemoveAtlas removes both; an unknown one changes nothing",
         [] {
             auto hero = SpineTest::MakeHero();
             // The list is tested by pointer identity alone, so an atlas without pages or
             // materials will do. The typed empty pointer says which kind of source is meant.
             auto other =
                 SpineAtlasAsset::CreateRuntimeInstance(std::shared_ptr<AtlasData>(), MaterialList{}, false);
             hero.data->AddAtlas(other);
             hero.data->AddAtlas(other);
             // One atlas from the fixture plus the same one added twice makes 3. Duplicates are
             // kept.
             EXPECT_EQ(hero.data->atlasAssets.size(), 3u);
             auto stranger =
                 SpineAtlasAsset::CreateRuntimeInstance(std::shared_ptr<AtlasData>(), MaterialList{}, false);
             hero.data->RemoveAtlas(stranger.get());
             EXPECT_EQ(hero.data->atlasAssets.size(), 3u);
             // One call drops both equal entries, 3 - 2 = 1, and leaves the hero's own atlas as
             // the survivor.
             hero.data->RemoveAtlas(other.get());
             ASSERT_EQ(hero.data->atlasAssets.size(), 1u);
             EXPECT_EQ(hero.data->atlasAssets[0], hero.atlas);
         }},
        {"added animations and skins come back by name",
         [] {
             auto hero = SpineTest::MakeHero();
             // MakeHero does not load the data, and skeletonData() is dereferenced below, so the
             // load has to succeed first.
             ASSERT_NE(hero.data->GetSkeletonData(true), nullptr);
             const auto names =
                 hero.data->AddAnimationData(R"({"wave": {"bones": {"arm": {"rotate": [{"time": 0}]}}}})");
             // Only membership is checked here, so the returned list may hold other names too. The
             // skin call below must return exactly its one name.
             EXPECT_NE(std::find(names.begin(), names.end(), "wave"), names.end());
             EXPECT_NE(hero.data->skeletonData()->FindAnimation("wave"), nullptr);
             std::shared_ptr<const JsonValue> skin = Json::Deserialize(
                 R"({"skin": {"name": "hat", "attachments": {"head": {"cap": {"name": "head", "width": 8, "height": 8}}}}})");
             EXPECT_EQ(hero.data->AddSkinData(*skin), std::vector<std::string>{"hat"});
         }},
    };
    for (const Case& c : cases) {
        // The trace adds the case name to failures reported inside the check, which would
        // otherwise show just a line in the table.
        SCOPED_TRACE(c.what);
        c.check();
    }
}

TEST(SpineAtlasAssetTest, EdgeCases) {
    // Half scale halves region sizes, rounding up.
    auto page = SpineTest::HeroPage();
    // Every block below passes this material in as the source for the page materials.
    Engine::Material source(CharacterShader());
    {
        AtlasData data;
        TextReader reader(SpineTest::kHeroAtlas);
        AtlasText::Parse(reader, data);
        data.scale = 1;
        // An odd width makes the rounding visible: 31 * 0.5 = 15.5 must become 16, where cutting
        // off would give 15. An even width would pass either way.
        data.regions[0][1]->width = 31;  // the arm
        auto shared = std::make_shared<AtlasData>(data);
        auto asset = SpineAtlasAsset::CreateRuntimeInstance(shared, {page}, source, true, 0.5f);
        ASSERT_NE(asset->atlas, nullptr);
        EXPECT_FLOAT_EQ(asset->atlas->Scale(), 0.5f);
        EXPECT_EQ(asset->atlas->FindRegion("arm")->width, 16);
        EXPECT_EQ(asset->atlas->FindRegion("body")->width, 16);
    }
    // "hero.png" matches a texture named "HERO"; the material takes its name.
    {
        auto upper = SpineTest::HeroPage("HERO");
        auto asset = SpineAtlasAsset::CreateRuntimeInstance(
            std::make_shared<Engine::TextAsset>("a", SpineTest::kHeroAtlas), {upper}, source, false);
        ASSERT_EQ(asset->materials.size(), 1u);
        EXPECT_EQ(asset->materials[0]->Name(), "HERO");
        // The material must hold the very texture that was passed in, not a copy, so pointers are
        // compared.
        EXPECT_EQ(asset->materials[0]->mainTexture(), upper);
    }
    // A page without a texture names the page; no asset is made.
    try {
        SpineAtlasAsset::CreateRuntimeInstance(
            std::make_shared<Engine::TextAsset>("a", SpineTest::kHeroAtlas), {SpineTest::HeroPage("villain")},
            source, false);
        // Without this line a call that returns normally would skip the catch block and the test
        // would pass.
        ADD_FAILURE() << "no failure";
    } catch (const SpineException& e) {
        // The text ends with the page name without its extension: "hero.png" is reported as
        // "hero".
        EXPECT_STREQ(e.what(), "Could not find matching atlas page in the texture array.hero");
    }
    // ReloadAtlas with a texture of no material's name changes nothing; with
    // the material's name it swaps the pixels under the same material.
    {
        auto hero = SpineTest::MakeHero();
        // The pointer is held across both reloads so that the last checks can tell a changed
        // texture from a replaced material.
        auto material = hero.atlas->materials[0];
        hero.atlas->ReloadAtlas({SpineTest::HeroPage("other")});
        EXPECT_EQ(material->mainTexture(), hero.page);
        auto fresh = SpineTest::HeroPage("hero");
        hero.atlas->ReloadAtlas({fresh});
        EXPECT_EQ(material->mainTexture(), fresh);
        // Identity matters because whatever already holds this material then sees the new texture
        // without being told.
        EXPECT_EQ(hero.atlas->materials[0], material);
        EXPECT_TRUE(hero.atlas->IsValid());
    }
}
