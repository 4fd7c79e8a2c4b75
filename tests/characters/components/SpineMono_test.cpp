// The character component: body model types, the pools' reset, destruction
// and the shared part atlas records, the texture records.
#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>

#include "CharacterFixture.h"
#include "characters/runtime/AnimationState.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "webcache/WebData.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

// Adds a way to put texture entries into the cache, as a character can only record a texture that
// the cache knows and that is still alive.
class SpineMonoTest : public CharacterFixture {
  protected:
    // A live texture entry of the cache under `url` (its path the URL).
    WebDataPtr Entry(const std::string& url, float megabytes = 1) {
        auto entry = std::make_shared<WebTexData>(url, megabytes);
        entry->texture(PageTexture(url));
        // Stored under the URL exactly as given, replacing an entry of the same name. Tests pass
        // URLs without a version tag, since that is the form the character uses as its key.
        cache->webTexDatas[url] = entry;
        return entry;
    }
};

TEST(SpineMonoRules, GetModelType) {
    struct Case {
        const char* name;
        int32_t type;
    };
    // The three human families take two numbers each, the even one for the front and the next for
    // the back. Cats, dogs and wolves have a single number, and an unknown or empty name falls
    // back to 0. Note that "famale_01" contains "male_01", so a plain search for the shorter name
    // would sort it into the wrong family.
    const Case cases[] = {
        {"", 0},
        {"spine/famale_01/turn-front_left.json", 0},
        {"spine/famale_01/turn-back.json", 1},
        {"spine/male_01/turn-back.json", 3},
        {"spine/male_01/turn-front_left.json", 2},
        {"spine/child_01/turn-front_left.json", 4},
        {"spine/child_01/turn-back.json", 5},
        {"spine/cat_01/turn-front_left.json", 6},
        {"spine/dog_01.json", 7},
        {"spine/wolf_01.json", 8},
        {"spine/horse_01.json", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpineMono::GetModelType(c.name), c.type) << c.name;
}

TEST_F(SpineMonoTest, RevertResetsPoseTracksAndModelButKeepsTheCostume) {
    SpineMono* mono = Pop();
    ASSERT_TRUE(mono->IsValid());
    Engine::GameObject* collider = Engine::GameObject::Create("Collider");
    // Every value from here to the call of Revert differs from its default, so it shows whether it
    // was reset or kept.
    mono->ColliderObj = collider;
    mono->ModelID = 42;
    mono->skinNames = std::vector<std::string>{"a"};
    mono->isCombine = true;
    mono->roleId = 5;
    mono->AnimationState()->SetAnimation(0, "walk", true);
    mono->AnimationState()->SetAnimation(1, "once", false);
    mono->AnimationState()->TimeScale = 3;
    Spine::Skeleton* skeleton = mono->Skeleton();
    skeleton->FindBone("hip")->rotation = 45;
    skeleton->r = 0.2f;
    Engine::Transform* elsewhere = Engine::GameObject::Create("Elsewhere")->transform();
    mono->transform()->SetLocalPosition({1, 2, 3});

    // The parent and the layer come from the caller, which lets the same reset serve for parking
    // and for handing out.
    mono->Revert(elsewhere, 7);
    EXPECT_EQ(mono->transform()->Parent(), elsewhere);
    EXPECT_EQ(mono->gameObject()->Layer(), 7);
    EXPECT_EQ(mono->transform()->LocalPosition().x, 1) << "placement kept";
    EXPECT_EQ(mono->AnimationState()->GetCurrent(0), nullptr);
    EXPECT_EQ(mono->AnimationState()->GetCurrent(1), nullptr);
    EXPECT_EQ(mono->AnimationState()->TimeScale, 1);
    EXPECT_EQ(mono->ModelID, 0);
    // The collider is switched off, not destroyed, and the character can no longer be picked.
    EXPECT_FALSE(collider->ActiveSelf());
    EXPECT_FALSE(mono->IsCanPick());
    EXPECT_EQ(skeleton->FindBone("hip")->rotation, 0) << "setup pose";
    EXPECT_EQ(skeleton->r, 1);
    EXPECT_EQ(mono->m_Brightness, 0);
    // The costume has to outlive the reset: the pool compares the skin names of parked characters
    // to hand out one that is already dressed.
    EXPECT_TRUE(mono->isCombine);
    EXPECT_EQ(mono->skinNames, std::optional<std::vector<std::string>>(std::vector<std::string>{"a"}));
    EXPECT_EQ(mono->roleId, 5);
}

TEST_F(SpineMonoTest, EveryMemberOfAnInvalidCharacterDoesNothing) {
    // Without the cache there is nothing to load from, so the pop below delivers a character that
    // exists but has no skeleton.
    Engine::Object::DestroyImmediate(cache->gameObject());
    cache = nullptr;
    manager->AddMixPool("http://cdn.test/none.bytes", "", "");
    SpineMono* mono = nullptr;
    manager->Pop("http://cdn.test/none.bytes", std::nullopt, false, 1024, 0, false, 0, 0, Stage(),
                 [&](SpineMono* m) { mono = m; });
    ASSERT_NE(mono, nullptr);
    ASSERT_FALSE(mono->IsValid());
    // Noted before the calls, to prove that Revert moved nothing even though it was given another
    // parent and another layer.
    Engine::Transform* before = mono->transform()->Parent();
    const int layer = mono->gameObject()->Layer();
    // Set by hand, as if a refresh were under way. The refresh calls below have to clear it even
    // though they have no skeleton to work on.
    mono->isRefreshing = true;

    mono->Revert(Stage(), 1);
    AddTextPart(*mono, "a", {"body"});
    const auto record = AtlasRecord("a_rec", PartAtlasText("a", {"body"}));
    mono->AddAtlas("a", &record, {PageTexture("a")}, 1.0f);
    EXPECT_EQ(mono->AddAtlas(
                  std::make_shared<Spine::Atlas>(Spine::Atlas::PageList{}, Spine::Atlas::RegionList{}), {}),
              nullptr);
    const std::vector<std::string> skins{"a"};
    mono->RefreshSkin(&skins);
    bool completed = false;
    mono->AsyncRefreshSkin(&skins, false, 1024, [&] { completed = true; });
    mono->UpdateSkin();
    mono->RefreshSlots();
    mono->ConstraintAtlas({});
    mono->ClearBoneIgnoreTSR();
    mono->AddSkin("x", Spine::JsonValue());
    // The colour, animation, sprite and bone members: nothing, and never a
    // read of the missing skeleton; every animation callback runs at once.
    int callbacks = 0;
    // Counts one call for each of the four animation loaders, two of which are given no data at
    // all. Whoever waits for an animation goes on in every case.
    auto count = [&] { ++callbacks; };
    mono->SetAtlasColor("a", {1, 0, 0, 1}, {0, 0, 0, 1});
    mono->ClearAtlasColor("a");
    mono->SetBrightness(0.2f, 0.8f, 1, 0);
    mono->SetBrightnessColor({0, 0, 0, 1}, {1, 1, 1, 1});
    mono->RefreshPartColor();
    mono->AddAnimation("k", std::make_shared<const ByteArray>(ByteArray{1, 0, 0, 0}), count, 1);
    mono->AddAnimation("k", nullptr, count, 1);
    mono->AddAnimationTxt("k", std::make_shared<Engine::TextAsset>("k", R"({"a": {}})"), count);
    mono->AddAnimationJson("k", nullptr, count);
    EXPECT_EQ(callbacks, 4);
    EXPECT_EQ(mono->GetAnimation("k", 0), std::nullopt);
    EXPECT_FALSE(mono->AddAnimation("k", mono, 0));
    mono->ClearAniamtion();
    auto page = PageTexture("sp");
    EXPECT_FALSE(mono->AddSprite(Engine::Sprite::Create(page, {0, 0, 8, 8}, {0.5f, 0.5f}), "s", "body"));
    mono->MoveSpritePosition("s", 1, 1);
    mono->RemoveSprite("s");
    mono->SetBonePosition("hip", 1, 1);
    mono->SetBoneIgnoreTSR("hip", true);
    // The two bone calls before this leave no entry behind, so nothing is left to be applied to a
    // skeleton that does not exist.
    EXPECT_TRUE(mono->m_customBones.empty());
    const std::vector<std::string> hidden{"body"};
    mono->HideSlot(&hidden);
    mono->ResetCustomBones();

    EXPECT_EQ(mono->transform()->Parent(), before) << "Revert leaves it where it is";
    EXPECT_EQ(mono->gameObject()->Layer(), layer);
    EXPECT_TRUE(completed) << "the completion still runs";
    EXPECT_FALSE(mono->isRefreshing) << "cleared in every case: the memory pass may free it";
    EXPECT_FALSE(mono->isCombine);
    EXPECT_EQ(mono->GetAtlas("a"), std::nullopt);
    EXPECT_TRUE(mono->m_atlases->empty());
    EXPECT_TRUE(mono->IsFlatfoot());
    EXPECT_EQ(mono->Skeleton(), nullptr);
    EXPECT_EQ(mono->AnimationState(), nullptr);
    // Nothing was held, so nothing is counted as freed, but the character still ends up disposed.
    EXPECT_EQ(mono->DestroyAll(), 0);
    EXPECT_TRUE(mono->IsDispos());
}

TEST_F(SpineMonoTest, TextureRecordsFollowTheCacheEntries) {
    SpineMono* mono = Pop();
    const WebDataPtr png = Entry("http://cdn.test/a.png");
    EXPECT_FALSE(mono->AddTexture("http://cdn.test/missing.png")) << "no live entry: none";
    EXPECT_TRUE(mono->spineWebDatas.empty());
    // The entry is stored as a.png. The version tag is cut off before the lookup, so this URL
    // finds it, and the same goes for the removal with another tag further down.
    auto record = mono->AddTexture("http://cdn.test/a-ver1700000000.png");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->webData, png);
    EXPECT_EQ(mono->spineWebDatas.count("http://cdn.test/a.png"), 1u) << "keyed without version tag";
    EXPECT_FALSE(mono->IsRemoveTexture("http://cdn.test/a.png"));
    // A URL without a record counts as removable too: this character has no use for it.
    EXPECT_TRUE(mono->IsRemoveTexture("http://cdn.test/none.png"));
    // Only marks the record as no longer needed and does not erase it, which is why adding the
    // texture again can take the mark back.
    mono->RemoveTexture("http://cdn.test/a-ver1.png");
    EXPECT_TRUE(mono->IsRemoveTexture("http://cdn.test/a.png"));
    mono->AddTexture("http://cdn.test/a.png");
    EXPECT_FALSE(mono->IsRemoveTexture("http://cdn.test/a.png")) << "adding again keeps it";

    // A destroyed entry is dropped by the next reset and refused by AddTexture.
    png->Dispos();
    // A destroyed entry counts as removable without having been marked. Its record stays in the
    // map until Revert sweeps it out.
    EXPECT_TRUE(mono->IsRemoveTexture("http://cdn.test/a.png"));
    EXPECT_FALSE(mono->AddTexture("http://cdn.test/a.png"));
    mono->Revert(Stage(), 1);
    EXPECT_TRUE(mono->spineWebDatas.empty());
}

TEST_F(SpineMonoTest, UnlockAllSparesTheTexturesOfTheWornSkins) {
    SpineMono* mono = Pop();
    AddTextPart(*mono, "a", {"body"});
    const std::vector<std::string> skins{"a"};
    mono->RefreshSkin(&skins);
    ASSERT_TRUE(mono->isCombine);
    // The texture the worn part draws with, taken from its atlas material. Giving it to worn.png
    // on the next line is what makes that record count as worn, because its name has no link to
    // the skin.
    auto worn = (*mono->m_atlases)["a"]->originalAtlases.front().second->materials.front()->mainTexture();
    Entry("http://cdn.test/worn.png")->texture(worn);
    Entry("http://cdn.test/other.png");
    Entry("http://cdn.test/data.json");
    for (const char* url :
         {"http://cdn.test/worn.png", "http://cdn.test/other.png", "http://cdn.test/data.json"})
        ASSERT_TRUE(mono->AddTexture(url));
    // Written straight into the map, as the last field marks the record as an atlas page and
    // AddTexture is not told about that. Neither form of UnlockAll may release such a record.
    mono->spineWebDatas["http://cdn.test/page.png"] = {Entry("http://cdn.test/page.png"), false, true};

    // Of the four records only other.png is released: worn.png is in use, data.json is no .png and
    // page.png is an atlas page. With true the worn texture is released as well.
    mono->UnlockAll(false);
    EXPECT_FALSE(mono->IsRemoveTexture("http://cdn.test/worn.png"));
    EXPECT_TRUE(mono->IsRemoveTexture("http://cdn.test/other.png"));
    EXPECT_FALSE(mono->IsRemoveTexture("http://cdn.test/data.json")) << "only .png records";
    EXPECT_FALSE(mono->IsRemoveTexture("http://cdn.test/page.png")) << "never an atlas page";
    mono->UnlockAll(true);
    EXPECT_TRUE(mono->IsRemoveTexture("http://cdn.test/worn.png"));
    EXPECT_FALSE(mono->IsRemoveTexture("http://cdn.test/page.png"));
}

TEST_F(SpineMonoTest, DestroyAllTwiceAndDisposHandsLiveTexturesToTheCache) {
    SpineMono* a = Pop();
    SpineMono* b = Pop();
    // The sizes differ, so the sum returned by DestroyAll shows whose texture was freed: 2 stands
    // for a.png alone.
    Entry("http://cdn.test/a.png", 2);
    Entry("http://cdn.test/b.png", 3);
    a->AddTexture("http://cdn.test/a.png");
    b->AddTexture("http://cdn.test/b.png");

    EXPECT_FLOAT_EQ(a->DestroyAll(), 2);
    EXPECT_EQ(a->DestroyAll(), 0) << "the second call does nothing";
    EXPECT_TRUE(cache->webTexDatas["http://cdn.test/a.png"]->IsDestroy());
    // DestroyAll destroys the texture itself, so nothing may be left for the cache to take over.
    EXPECT_EQ(cache->spineTexDatas.count("http://cdn.test/a.png"), 0u) << "records emptied first";
    EXPECT_FALSE(a->AddTexture("http://cdn.test/b.png")) << "a destroyed character is refused";

    // Destroy frees no texture and therefore returns 0. The live one moves to the cache's
    // spineTexDatas, where it stays usable after the character has gone, and a second call finds
    // nothing more to hand over.
    EXPECT_EQ(b->Destroy(), 0);
    EXPECT_EQ(b->Destroy(), 0);
    EXPECT_EQ(cache->spineTexDatas.count("http://cdn.test/b.png"), 1u) << "parked for the cache";
    EXPECT_FALSE(cache->webTexDatas["http://cdn.test/b.png"]->IsDestroy());
    EXPECT_TRUE(b->spineWebDatas.empty());
    EXPECT_FALSE(b->isCombine);
    EXPECT_EQ(b->m_animations, nullptr);
}

TEST_F(SpineMonoTest, UnloadFreesOnlyUnloadableDisposableTextures) {
    SpineMono* mono = Pop();
    Entry("http://cdn.test/a.png", 2)->disposable(true);
    Entry("http://cdn.test/b.png", 3)->disposable(true);
    mono->AddTexture("http://cdn.test/a.png");
    mono->AddTexture("http://cdn.test/b.png");
    // Both textures are disposable but only this one is marked as removable. Unload needs both
    // conditions, so it frees 2 megabytes and not 5.
    mono->RemoveTexture("http://cdn.test/a.png");
    EXPECT_FLOAT_EQ(mono->Unload(), 2);
    EXPECT_EQ(mono->spineWebDatas.size(), 2u) << "the records stay";
    EXPECT_FALSE(cache->webTexDatas["http://cdn.test/b.png"]->IsDestroy());
}

// Part atlas records are shared by the characters of an id and counted: the
// atlas files go with the last holder, whatever the order holders go in.
TEST_F(SpineMonoTest, SharedAtlasRecordsLiveUntilTheLastHolderInEveryOrder) {
    // Each row names the holders in the order they go. The number also fixes the way: 0 through
    // Dispos, 1 by destroying the game object, 2 through DestroyAll. Together the rows let each
    // way be the last one at least once or follow another.
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}};
    for (const std::vector<int>& order : orders) {
        SpineMono* first = Pop();
        // Added before the other two are popped, so that they take over the record when they are
        // built from the first.
        AddTextPart(*first, "a", {"body"});
        SpineMono* second = Pop();
        SpineMono* third = Pop();
        std::vector<Engine::Ref<SpineMono>> holders{first, second, third};
        auto record = (*first->m_atlases)["a"];
        ASSERT_EQ(record, (*third->m_atlases)["a"]);
        EXPECT_EQ(record->m_Count, 3);
        // Held here beyond the record's own life, so that its state can still be asked for once
        // the last holder has gone.
        auto file = record->originalAtlases.front().second;
        // Files added to the shared record are seen by every holder.
        third->AddAtlas("a", std::make_shared<Engine::TextAsset>("a2.atlas", PartAtlasText("a2", {"same"})),
                        {PageTexture("a2")}, 1.0f);
        // The file was added through the third character but is counted through the first, since
        // both point to one record.
        EXPECT_EQ((*first->m_atlases)["a"]->originalAtlases.size(), 2u);
        for (size_t i = 0; i < order.size(); ++i) {
            SpineMono* going = holders[static_cast<size_t>(order[i])].Get();
            if (order[i] == 1)
                Engine::Object::Destroy(going->gameObject());  // by other means
            else if (order[i] == 2)
                going->DestroyAll();
            else
                going->Dispos();
            // Destroying an object in the ordinary way takes effect with the frame, so the holder
            // count is only settled after a step.
            Step();
            if (i + 1 < order.size()) {
                EXPECT_TRUE(file->IsLoaded()) << "holders are left";
                // The holder that goes last is alive in every round before its own. In {1, 2, 0},
                // for example, character 0 is still asked for its atlas after 1 and 2 have gone.
                SpineMono* left = holders[static_cast<size_t>(order.back())].Get();
                ASSERT_NE(left, nullptr);
                EXPECT_EQ(left->GetAtlas("a"), std::optional<std::string>("a.atlas"));
                EXPECT_NE(left->m_animations, nullptr);
            }
        }
        EXPECT_FALSE(file->IsLoaded()) << "the last holder released the files";
        EXPECT_TRUE(file->materials.empty());
        // Each order needs a fresh start. Forgetting the creator and registering the bytes again
        // makes the next round build new characters with a new record.
        manager->Check();  // forgets the creator too
        manager->AddMixPool(kBodyId, BodyBytes(), "");
    }
}

}  // namespace
}  // namespace TesselTest
