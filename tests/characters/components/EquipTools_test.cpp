// The equip tools on the drawn hero: sprites equipped through the equipment
// skin (a cached sprite changes nothing), the repack into one texture, skins by
// name, and slots showing regions of another atlas on every rebuild.
#include "characters/components/EquipTools.h"

#include <gtest/gtest.h>

#include "characters/components/CharactersRoot.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SpineException.h"
#include "characters/runtime/scene/CharacterShader.h"
#include "characters/support/SceneFixtures.h"
#include "platform/archive/Asset.h"
#include "platform/archive/AssetBundle.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "support/LogCapture.h"
#include "support/PlayerFixture.h"

namespace {

using namespace Spine::Scene;
using namespace TesselFrameWork;

// Two regions of the hero's page under other names.
const char* kPartsAtlas =
    "\nhero.png\nsize: 64, 64\nformat: RGBA8888\nfilter: Nearest, Nearest\nrepeat: none\n"
    "cap\n  rotate: false\n  xy: 0, 32\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n"
    "sleeve\n  rotate: false\n  xy: 32, 0\n  size: 32, 16\n  orig: 32, 16\n  offset: 0, 0\n  index: -1\n";

// Each call makes a texture and a sprite of its own. The equip tool caches attachments by sprite,
// so two calls give two cache entries even for one colour.
std::shared_ptr<Engine::Sprite> PlainSprite(Engine::Color32 colour) {
    auto texture = Engine::Texture2D::Create(16, 16, Engine::TextureFormat::RGBA32, false);
    texture->SetPixels32(std::vector<Engine::Color32>(16 * 16, colour));
    texture->Apply();
    return Engine::Sprite::Create(texture, Engine::Rect(0, 0, 16, 16), Engine::Vector2(0.5f, 0.5f));
}

// Supplies a hero playing a looping walk with no equipment component on it. Each test adds the
// tools it needs to the renderer's own game object.
class EquipTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        hero = SpineTest::MakeHero();
        animation = SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
        animation->state()->SetAnimation(0, "walk", true);
    }
    Spine::Slot* Slot(const char* name) { return animation->skeleton()->FindSlot(name); }
    // Returns the bare pointer, so that tests can compare identity as well as names. It is null
    // when the slot shows nothing. The slot itself must exist, because the result of FindSlot is
    // used unchecked.
    const Spine::Attachment* Worn(const char* name) { return Slot(name)->GetAttachment().get(); }

    SpineTest::Hero hero;
    SkeletonAnimation* animation = nullptr;
};

// Adds a new tool on every call, with an empty cache and no equipment component yet. The template
// is the hero's own head attachment in the default skin.
SpriteEquipTool* HeadTool(SkeletonAnimation* animation) {
    auto* tool = animation->gameObject()->AddComponent<SpriteEquipTool>();
    tool->slot = "head";
    tool->templateSkinName = "default";
    tool->templateAttachmentName = "head";
    return tool;
}

}  // namespace

TEST_F(EquipTest, ASpriteEquippedBeforeChangesNothingSoTheLastNewOneStaysWorn) {
    SpriteEquipTool* tool = HeadTool(animation);
    auto first = PlainSprite({255, 0, 0, 255});
    auto second = PlainSprite({0, 0, 255, 255});

    tool->Equip(animation->gameObject(), first, "default");
    // The equipment component does not exist until the first successful Equip. The pointer is kept
    // to show that later calls use the same one.
    ASSERT_TRUE(tool->equipComponent);
    EquipComponent* equip = tool->equipComponent.Get();
    ASSERT_NE(equip->equipsSkin, nullptr);
    EXPECT_EQ(equip->equipsSkin->Name(), "Equips");
    EXPECT_EQ(animation->skeleton()->GetSkin(), equip->equipsSkin);
    // The attachment in the slot is the cached object itself and not a copy, so pointers can tell
    // which sprite is worn.
    EXPECT_EQ(Worn("head"), tool->cachedAttachments.at(first).get());
    EXPECT_EQ(Worn("body")->Name(), "body");  // the template's other attachments stay

    // This overload takes the renderer where the first call took its game object. Both end in the
    // same cache and the same equipment skin.
    tool->Equip(animation, second, "default");
    EXPECT_EQ(Worn("head"), tool->cachedAttachments.at(second).get());
    // The first sprite is in the cache already, so the call ends without equipping and the head
    // goes on showing the second. The cache records what was ever equipped, not what is worn now.
    tool->Equip(animation, first, "default");
    EXPECT_EQ(Worn("head"), tool->cachedAttachments.at(second).get());
    EXPECT_EQ(tool->cachedAttachments.size(), 2u);
    EXPECT_EQ(tool->equipComponent.Get(), equip);  // one component, not re-initialised
    EXPECT_EQ(tool->SkeletonDataAsset(), hero.data);

    // With the cache empty the first sprite counts as new again, and the same call that did
    // nothing above now puts it on.
    tool->ClearCachedEquip();
    tool->Equip(animation, first, "default");
    EXPECT_EQ(Worn("head"), tool->cachedAttachments.at(first).get());
}

TEST_F(EquipTest, EquipWithoutAnEquipmentSkinOrTemplateChangesNothingAndLogs) {
    TesselTest::LogCapture log;
    auto* equip = animation->gameObject()->AddComponent<EquipComponent>();
    equip->skeletonAnimation = animation;
    equip->templateSkinName = "missing";
    // Init reads the template name, so the name must be set before it. The hero has no skin called
    // "missing", so no equipment skin is made.
    equip->Init();
    EXPECT_EQ(equip->equipsSkin, nullptr);
    // Remembered before the attempt, to show that the refused Equip left the very same attachment
    // in place.
    const Spine::Attachment* head = Worn("head");
    equip->Equip(animation->skeleton()->FindSlotIndex("head"), "head",
                 std::make_shared<Spine::RegionAttachment>("other"));
    EXPECT_EQ(Worn("head"), head);
    // No skin was ever set, so a null skin here means that the refusal did not touch the skeleton
    // either.
    EXPECT_EQ(animation->skeleton()->GetSkin(), nullptr);
    EXPECT_EQ(log.Count("EquipComponent.Equip: no equipment skin"), 1);

    // A template attachment the skin lacks: nothing is cached or equipped.
    SpriteEquipTool* tool = HeadTool(animation);
    // The skin exists but has no "hat" on the head slot. The lookup comes before anything is
    // stored, so neither a cache entry nor an equipment component results.
    tool->templateAttachmentName = "hat";
    tool->Equip(animation, PlainSprite({255, 255, 255, 255}), "default");
    EXPECT_TRUE(tool->cachedAttachments.empty());
    EXPECT_FALSE(tool->equipComponent);
    EXPECT_EQ(log.Count("no template attachment \"hat\""), 1);

    // Init with an empty template takes the skin worn now; a later Init with
    // a template the data lacks keeps the equipment skin it had.
    equip->templateSkinName.clear();
    // An empty template name means the skin worn at the moment. One has to be worn for that, and
    // until this line the skeleton had none.
    animation->skeleton()->SetSkin("default");
    equip->Init();
    EXPECT_EQ(equip->templateSkinName, "default");
    // Kept to compare after the last Init, which fails to find its template. The earlier equipment
    // skin must survive that, or the hero would lose what it wears.
    auto kept = equip->equipsSkin;
    ASSERT_NE(kept, nullptr);
    equip->templateSkinName = "missing";
    equip->Init();
    EXPECT_EQ(equip->equipsSkin, kept);
}

TEST_F(EquipTest, OptimizeSkinRepacksIntoOneTextureAndReusesTheEmptiedCollectedSkin) {
    SpriteEquipTool* tool = HeadTool(animation);
    auto sprite = PlainSprite({255, 0, 0, 255});
    tool->Equip(animation, sprite, "default");
    EquipComponent* equip = tool->equipComponent.Get();

    // Needs the equipment skin that the Equip call above created. The skin is gathered into the
    // collected skin and repacked from there, and the skeleton ends up wearing the result.
    equip->OptimizeSkin();
    auto collected = equip->collectedSkin;
    ASSERT_NE(collected, nullptr);
    EXPECT_EQ(collected->Name(), "Collected skin");
    // The collected skin is only a working container. It is emptied once the repacked skin exists,
    // so that a later run starts clean.
    EXPECT_EQ(collected->AttachmentCount(), 0);
    ASSERT_NE(animation->skeleton()->GetSkin(), nullptr);
    EXPECT_EQ(animation->skeleton()->GetSkin()->Name(), "Repacked skin");
    ASSERT_NE(equip->runtimeTexture, nullptr);
    EXPECT_EQ(equip->runtimeTexture->width(), 1024);
    ASSERT_NE(equip->runtimeAtlas, nullptr);
    ASSERT_EQ(equip->runtimeAtlas->pages.size(), 1u);
    // One page and one material: the whole repacked skin can draw from a single texture.
    EXPECT_EQ(equip->runtimeAtlas->pages[0]->rendererObject, equip->runtimeMaterial);
    // The equipped head replaced the default one: the worn head draws a packed region.
    auto* head = dynamic_cast<const Spine::RegionAttachment*>(Worn("head"));
    // The cast also yields null for a mesh or an empty slot, so this guards the access to the
    // region below.
    ASSERT_NE(head, nullptr);
    // The region must belong to the new atlas. Had the sprite's own texture been kept, the page
    // would be a different one.
    EXPECT_EQ(head->RendererObject->page, equip->runtimeAtlas->pages[0]);

    // The second run starts from the repacked skin the first one left on. The same collected
    // object is filled and emptied again, where a new one would fail the pointer check.
    equip->OptimizeSkin();
    EXPECT_EQ(equip->collectedSkin, collected);
    EXPECT_EQ(collected->AttachmentCount(), 0);
}

TEST_F(EquipTest, CombineSkinFindsTheRendererAndRefusesAnUnknownSkin) {
    auto* tool = animation->gameObject()->AddComponent<SkinEquipTool>();
    // No renderer was assigned, so the tool has to find the one on its own game object, as the
    // next line confirms.
    tool->CombineSkin("default");
    EXPECT_EQ(tool->skeletonComponent.Get(), animation);
    ASSERT_NE(animation->skeleton()->GetSkin(), nullptr);
    EXPECT_EQ(animation->skeleton()->GetSkin()->Name(), "default");
    // An unknown skin is an exception here, whereas the equip component above merely logs or does
    // nothing. Callers of CombineSkin must be ready for it.
    EXPECT_THROW(tool->CombineSkin("missing"), Spine::SpineException);
}

TEST_F(EquipTest, RegionExchangeRunsOnEveryRebuildOncePerSubscription) {
    TesselTest::LogCapture log;
    auto* tool = animation->gameObject()->AddComponent<RegionEquipTool>();
    tool->texture2Ds = {SpineTest::HeroPage()};
    // One pair for each outcome: a region that exists, a region that is missing, a slot that is
    // missing, and a plain region attachment. The "cape" pair also serves as a counter, since
    // every exchange logs it once.
    tool->attachments = {{"arm", "sleeve"}, {"head", "missing"}, {"cape", "cap"}, {"body", "cap"}};
    Engine::Material source(CharacterShader());
    // This form builds the atlas from the text and the pages in texture2Ds, then subscribes and
    // exchanges at once. The pages must therefore be set before it.
    tool->ExchangeAtlasRegion(source, std::make_shared<Engine::TextAsset>("parts.atlas", kPartsAtlas));
    ASSERT_NE(tool->atlas, nullptr);
    EXPECT_EQ(tool->_skeletonRenderer.Get(), animation);

    // Inherited: the arm stays a mesh, linked to the old one, drawing the new region.
    auto* arm = dynamic_cast<const Spine::MeshAttachment*>(Worn("arm"));
    // The mesh type is what shows the inheritance. Without it the arm would turn into a plain
    // region, as the next test expects.
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->RendererObject->name, "sleeve");
    EXPECT_EQ(Worn("head"), nullptr);  // the region is missing: hidden
    EXPECT_EQ(dynamic_cast<const Spine::RegionAttachment*>(Worn("body"))->RendererObject->name, "cap");
    EXPECT_EQ(log.Count("RegionEquipTool: no slot \"cape\""), 1);  // a missing slot changes nothing

    // The rebuild gives the slots their own attachments back. The subscription then runs the
    // exchange again, which hides the head once more and logs a second line.
    animation->Initialize(true);
    EXPECT_EQ(Worn("head"), nullptr);  // hidden again after the rebuild
    EXPECT_EQ(log.Count("RegionEquipTool: no slot \"cape\""), 2);

    // A second subscription: each later rebuild exchanges twice.
    tool->ExchangeAtlasRegion();
    // Calling the exchange runs it once directly, 2 + 1 = 3, and subscribes again without dropping
    // the first subscription.
    EXPECT_EQ(log.Count("RegionEquipTool: no slot \"cape\""), 3);
    animation->Initialize(true);
    // Two subscriptions now answer the rebuild, each with one line: 3 + 2 = 5.
    EXPECT_EQ(log.Count("RegionEquipTool: no slot \"cape\""), 5);

    // Disabled: rebuilds show the skeleton's own attachments.
    tool->SetEnabled(false);
    // The count stays at 5 because a disabled tool is no longer called, and the head, hidden until
    // now, is back.
    animation->Initialize(true);
    EXPECT_EQ(Worn("head")->Name(), "head");
    EXPECT_EQ(log.Count("RegionEquipTool: no slot \"cape\""), 5);
}

TEST_F(EquipTest, WithoutInheritedPropertiesEverySlotShowsAPlainRegion) {
    auto* tool = animation->gameObject()->AddComponent<RegionEquipTool>();
    // Must be set before the exchange, which reads it when it makes the attachments.
    tool->inheritProperties = false;
    tool->attachments = {{"arm", "sleeve"}, {"head", "cap"}};
    Engine::Material source(CharacterShader());
    // The atlas asset is handed over ready made, so the exchange can be called without a material
    // or a text.
    tool->atlasAsset = SpineAtlasAsset::CreateRuntimeInstance(
        std::make_shared<Engine::TextAsset>("parts.atlas", kPartsAtlas), {SpineTest::HeroPage()}, source,
        true);
    tool->ExchangeAtlasRegion();
    for (const char* slot : {"arm", "head"}) {
        auto* region = dynamic_cast<const Spine::RegionAttachment*>(Worn(slot));
        ASSERT_NE(region, nullptr) << slot;
        // A plain attachment takes the name of its region. An inherited one keeps its old name, so
        // in the template test below the head is still called "head" while it draws "cap".
        EXPECT_EQ(region->Name(), region->RendererObject->name);
    }
    EXPECT_EQ(Worn("arm")->Name(), "sleeve");

    // Destroyed before its renderer: later rebuilds no longer call it.
    Engine::Object::DestroyImmediate(tool);
    // If the destroyed tool were still subscribed, this rebuild would call into a dead object. The
    // arm being a mesh again shows that no exchange took place.
    animation->Initialize(true);
    EXPECT_NE(dynamic_cast<const Spine::MeshAttachment*>(Worn("arm")), nullptr);
}

TEST(EquipRegistration, TemplatesNameTheFourComponents) {
    InstallCharacterPicking();
    for (const char* name : {"EquipComponent", "SpriteEquipTool", "SkinEquipTool", "RegionEquipTool"})
        EXPECT_NE(Engine::ComponentRegistry::Find(name), nullptr) << name;
    // Plain values are registered under fields and references to assets under links, so each name
    // is looked up in the table of its own kind.
    EXPECT_TRUE(Engine::ComponentRegistry::Find("RegionEquipTool")->fields.count("inheritProperties"));
    EXPECT_TRUE(Engine::ComponentRegistry::Find("SpriteEquipTool")->links.count("sourceMaterial"));
}

// A template sets the region tool's slot-region list (a record list) and its
// pages (a list of asset links); an exchange over them dresses the hero.
TEST_F(EquipTest, ATemplateSetsTheRegionListAndThePages) {
    InstallCharacterPicking();
    TesselTest::LogCapture log;
    const std::vector<uint8_t> png = SpineTest::HeroPage()->EncodeToPNG();
    const auto path = dataDir().Path() / "equip";
    // Writes an archive holding one tool template with the given fields, loads the template and
    // closes the archive. The path is the same each time, so every call replaces the archive of
    // the last. The checks are EXPECT because ASSERT cannot be used in a lambda that returns a
    // value.
    auto pack = [&](const std::string& fields) {
        EXPECT_EQ(Engine::WriteArchive(
                      path, {{"Tool", "template",
                              R"({"name":"Tool","components":[{"type":"RegionEquipTool","fields":{)" +
                                  fields + "}}]}"},
                             {"hero", "texture", std::string(png.begin(), png.end())},
                             {"spare", "texture", std::string(png.begin(), png.end())},
                             {"Readme", "text", "hello"}}),
                  "");
        auto bundle = Engine::AssetBundle::LoadFromFile(path);
        auto made = bundle->LoadAsset<Engine::GameObjectTemplate>("Tool");
        EXPECT_TRUE(made);
        // With false the objects loaded so far stay alive, so the template and the textures it
        // links can be used after the archive is closed.
        bundle->Unload(false);
        return made;
    };
    // The second record names region before slot, which shows that members are matched by name and
    // not by position.
    auto tool = pack(R"("attachments":[{"slot":"arm","region":"sleeve"},{"region":"cap","slot":"head"}],
                        "texture2Ds":[{"asset":"hero"},{"asset":"spare"}])")
                    ->Instantiate()
                    ->GetComponent<RegionEquipTool>();
    ASSERT_NE(tool, nullptr);
    // Neither warning may appear. A field that was refused would leave its list empty and log one
    // of them.
    EXPECT_EQ(log.Count("is not set"), 0);
    EXPECT_EQ(log.Count("left unset"), 0);
    ASSERT_EQ(tool->attachments.size(), 2u);
    EXPECT_EQ(tool->attachments[0].slot, "arm");
    EXPECT_EQ(tool->attachments[0].region, "sleeve");
    EXPECT_EQ(tool->attachments[1].slot, "head");
    EXPECT_EQ(tool->attachments[1].region, "cap");
    ASSERT_EQ(tool->texture2Ds.size(), 2u);
    ASSERT_TRUE(tool->texture2Ds[0] && tool->texture2Ds[1]);
    EXPECT_EQ(tool->texture2Ds[0]->Name(), "hero");
    EXPECT_EQ(tool->texture2Ds[1]->Name(), "spare");
    EXPECT_EQ(tool->texture2Ds[0]->width(), 64) << "the pages outlive the closed archive";

    // The tool was made on a game object of its own, away from the hero, so the renderer is
    // assigned by hand.
    tool->_skeletonRenderer = animation;
    Engine::Material source(CharacterShader());
    tool->ExchangeAtlasRegion(source, std::make_shared<Engine::TextAsset>("parts.atlas", kPartsAtlas));
    auto* arm = dynamic_cast<const Spine::MeshAttachment*>(Worn("arm"));
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->RendererObject->name, "sleeve");
    EXPECT_EQ(Worn("head")->Name(), "head");
    EXPECT_EQ(dynamic_cast<const Spine::RegionAttachment*>(Worn("head"))->RendererObject->name, "cap");

    // What the fields cannot take leaves them as they were, with one warning each.
    struct Case {
        // The fields text of the tool in the archive. Each one holds a single thing the tool
        // cannot take: a misspelt member, an asset the archive lacks, an asset of the wrong type,
        // an object in place of a list, and an entry without an asset.
        const char* fields;
        const char* says;
    } cases[] = {
        {R"("attachments":[{"slot":"arm","regions":"sleeve"}])", "\"attachments\" of RegionEquipTool"},
        {R"("texture2Ds":[{"asset":"hero"},{"asset":"gone"}])", "asset \"gone\""},
        {R"("texture2Ds":[{"asset":"Readme"}])", "another type"},
        {R"("texture2Ds":{"asset":"hero"})", "another type"},
        {R"("texture2Ds":[{"link":""}])", "another type"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the count of 1 is not disturbed by the warnings of
        // the case before.
        TesselTest::LogCapture caseLog;
        auto made = pack(c.fields);
        ASSERT_TRUE(made) << c.fields;
        auto* other = made->Instantiate()->GetComponent<RegionEquipTool>();
        // A list is taken whole or not at all. In the second case "hero" could be loaded, but
        // "gone" could not, and the tool still ends up with no pages.
        EXPECT_TRUE(other->attachments.empty() && other->texture2Ds.empty()) << c.fields;
        EXPECT_EQ(caseLog.Count(c.says), 1) << c.fields;
    }
    // An empty list is valid input and gives empty fields, the same state a refused list leaves
    // behind.
    auto empty = pack(R"("attachments":[],"texture2Ds":[])")->Instantiate()->GetComponent<RegionEquipTool>();
    EXPECT_TRUE(empty->attachments.empty() && empty->texture2Ds.empty());
}
