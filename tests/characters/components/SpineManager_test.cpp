// The character manager and its pools: registration, pops and parks, the
// completion flags, copies of a live character's skeleton, source materials,
// mutexes and custom slots, and the clean-ups of a map change.
#include <gmock/gmock.h>

#include <array>

#include "CharacterFixture.h"
#include "characters/components/PartTypes.h"
#include "characters/components/SpineTool.h"
#include "characters/runtime/AnimationState.h"
#include "core/pool/MixPoolMono.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;
using Names = std::optional<std::vector<std::string>>;

// Adds nothing to CharacterFixture. It gives these tests a suite name of their own, while the
// manager, the cache, the root object and the Pop() helper come from the base.
class SpineManagerTest : public CharacterFixture {};

TEST(SpineManagerRules, IsSameSkinIgnoresOrderAndRepeats) {
    struct Case {
        Names a, b;
        bool same;
    };
    // The second row shows that this is not plain set equality: {a, a} against {a, b} counts as
    // the same, since the lengths agree and each name of the first list occurs in the second. {a}
    // against {a, b} fails, where the lengths differ. A missing list never equals a present one
    // here, but two empty lists are equal.
    const Case cases[] = {
        {Names{{"a", "b"}}, Names{{"b", "a"}}, true},
        {Names{{"a", "a"}}, Names{{"a", "b"}}, true},
        {Names{{"a"}}, Names{{"a", "b"}}, false},
        {Names{{"a", "b"}}, Names{{"a", "c"}}, false},
        {std::nullopt, Names{{"a"}}, false},
        {Names{{"a"}}, std::nullopt, false},
        {Names{std::vector<std::string>{}}, Names{std::vector<std::string>{}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpineManager::IsSameSkin(c.a, c.b), c.same);
    // The overload for single names compares exactly, including upper and lower case.
    EXPECT_TRUE(SpineManager::IsSameSkin(std::string("x"), std::string("x")));
    EXPECT_FALSE(SpineManager::IsSameSkin(std::string("x"), std::string("X")));
}

// Keeps the order of the rules, so the checks below also pin down where a rule stands in the list
// and not just that it exists.
std::vector<std::string> RuleNames(const std::vector<SpineMutex>& rules) {
    std::vector<std::string> names;
    for (const SpineMutex& rule : rules)
        names.push_back(rule.name);
    return names;
}

TEST(SpineManagerRules, PartTypesGiveTheRulesAndSlots) {
    using ::testing::ElementsAre;
    // An empty value gives the complete built-in set of seven rules and one slot. Any other value
    // in this test, even an unreadable one, keeps just the first three of those rules and no
    // built-in slot.
    const auto builtIn = PartTypes::ReadMutexes("");
    EXPECT_THAT(RuleNames(builtIn), ElementsAre("xz-zj3-gg-s", "xz-zj3-pd-s", "zj3-pd", "qun-sy", "xz-zj1-s",
                                                "sp-tk", "face_R_ear2"));
    EXPECT_THAT(PartTypes::ReadSlots(""), ElementsAre("face_R_ear"));

    // The rule with this name already stands third, so its excludes are exchanged there instead of
    // a fourth rule being appended. The position matters to anything that goes through the rules
    // in order.
    const auto one = PartTypes::ReadMutexes(R"([{"sub_mutex": {"zj3-pd": ["kz-x"]}}])");
    ASSERT_EQ(one.size(), 3u) << "the entry's key replaces fixed rule 3 in its place";
    EXPECT_EQ(one[2].name, "zj3-pd");
    EXPECT_THAT(one[2].excludes, ElementsAre("kz-x"));

    // Server input: what is malformed is left out, the rest is read.
    struct Case {
        // One value is read twice, once for the rules and once for the slots. Trouble in one of
        // the two parts must not cost the other.
        const char* value;
        std::vector<std::string> rules;
        std::vector<std::string> slots;
    };
    const std::vector<std::string> fixed3 = {"xz-zj3-gg-s", "xz-zj3-pd-s", "zj3-pd"};
    // Rules from the value come after the three fixed ones, so adding {"k"} expects four names
    // with "k" last.
    auto plus = [&](std::vector<std::string> more) {
        std::vector<std::string> all = fixed3;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // Worked through: the fourth row skips the empty name, the number and the repeats, also across
    // entries, and so gives a, b, c. In the fifth, 7 and "x" are no objects and "slots" given as a
    // string is ignored; of the sub-rules "k" stays, while "bad" excludes a number and "no" is not
    // a list. In the sixth, "k" has nothing to exclude and is dropped, and "m" is named twice but
    // listed once.
    const Case cases[] = {
        {"not json", fixed3, {}},
        {R"({"slots": ["a"]})", fixed3, {}},
        {"[]", fixed3, {}},
        {R"([{"slots": ["a", "", "a", 3, "b"]}, {"slots": ["c", "a"]}])", fixed3, {"a", "b", "c"}},
        {R"([7, "x", {"slots": "a"}, {"slots": ["s"], "sub_mutex": {"k": ["e"], "bad": [1], "no": "e"}}])",
         plus({"k"}),
         {"s"}},
        {R"([{"sub_mutex": {"k": [], "m": ["e", "f"]}}, {"sub_mutex": [1]}, {"sub_mutex": {"m": ["g"]}}])",
         plus({"m"}),
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuleNames(PartTypes::ReadMutexes(c.value)), c.rules) << c.value;
        EXPECT_EQ(PartTypes::ReadSlots(c.value), c.slots) << c.value;
    }
    // When a name comes up again, the later entry replaces the excludes and does not extend them:
    // g alone remains, not e, f, g.
    const auto replaced =
        PartTypes::ReadMutexes(R"([{"sub_mutex": {"m": ["e", "f"]}}, {"sub_mutex": {"m": ["g"]}}])");
    EXPECT_THAT(replaced.back().excludes, ElementsAre("g"));
}

TEST_F(SpineManagerTest, TheListsAreReadOnceAndASetterFirstSuppressesTheValue) {
    // Has to be in place before the first call of Mutexes() or CustomSlots(), because that call
    // reads the value and keeps the result. The rule given here replaces a fixed one, so the count
    // stays at three.
    AppConfig::system_configs() = std::map<std::string, std::string>{
        {"PART_TYPES", R"([{"slots": ["tail"], "sub_mutex": {"zj3-pd": ["kz-x"]}}])"}};
    EXPECT_EQ(manager->Mutexes().size(), 3u);
    EXPECT_THAT(manager->CustomSlots(), ::testing::ElementsAre("tail"));
    AppConfig::system_configs() = std::map<std::string, std::string>{};
    EXPECT_EQ(manager->Mutexes().size(), 3u) << "never rebuilt";

    // A separate manager that has read nothing yet. Since a setter comes first, its lists hold
    // just what the setters put in, without built-in or configured entries. An empty name, an
    // empty list of excludes and a repeated slot add nothing.
    SpineManager fresh(nullptr);
    fresh.SetMutex("a", {"b"});
    fresh.SetMutex("", {"b"});
    fresh.SetMutex("c", {});
    fresh.SetCustomSlot("s");
    fresh.SetCustomSlot("s");
    EXPECT_THAT(RuleNames(fresh.Mutexes()), ::testing::ElementsAre("a"));
    EXPECT_THAT(fresh.CustomSlots(), ::testing::ElementsAre("s"));
}

TEST_F(SpineManagerTest, SourceMaterialsByColourType) {
    // This manager has no source materials apart from the prop material set on the next line.
    // GetSpineMat looks at the table before it looks at the type, so 99 gives none as well.
    SpineManager empty(nullptr);
    empty.spinePropSrcMat = root->spinePropMat;
    EXPECT_EQ(empty.GetSpineMat(99), nullptr) << "an empty table gives none even for 99";
    EXPECT_EQ(empty.GetSpineMat(0), nullptr);
    // Four entries make 0 to 3 the valid types, and the neighbours 4 and -1 give null instead of
    // reading outside the table. 99 is the one value beyond the range with a meaning: it selects
    // the prop material.
    ASSERT_EQ(manager->spineSrcMat.size(), 4u);
    EXPECT_EQ(manager->GetSpineMat(4), nullptr);
    EXPECT_EQ(manager->GetSpineMat(-1), nullptr);
    EXPECT_EQ(manager->GetSpineMat(3), root->spineMat[3]);
    EXPECT_EQ(manager->GetSpineMat(99), root->spinePropMat);
    // With true as its first argument GetMat reads the UI table. Its materials use a different
    // shader from the world ones, so the tables cannot stand in for each other.
    EXPECT_EQ(manager->GetMat(true, 2), root->uiSpineMat[2]);
    EXPECT_NE(root->uiSpineMat[0]->shader(), root->spineMat[0]->shader());
}

TEST_F(SpineManagerTest, ThePoolHandsOutTheCharacterAlreadyWearingTheSkins) {
    // Nothing has been parked yet, so three pops in a row have to make three separate characters.
    SpineMono* first = Pop();
    SpineMono* second = Pop();
    SpineMono* third = Pop();
    ASSERT_TRUE(first && second && third);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->IsValid() && second->IsValid());
    first->skinNames = std::vector<std::string>{"x"};
    second->skinNames = std::vector<std::string>{"b", "a"};
    third->skinNames = std::vector<std::string>{"y"};
    // The order of parking counts, as the expectations below depend on it: first, second and third
    // take positions 0, 1 and 2. Asking for {a, b} finds {b, a} at position 1, ahead of the nearer
    // but unsuited first. After that {z} fits nobody, and the front of the list is handed out.
    manager->Push(first);
    manager->Push(second);
    manager->Push(third);
    EXPECT_EQ(Pop(Names{{"a", "b"}}), second) << "a full match from position 1 on";
    EXPECT_EQ(Pop(Names{{"z"}}), first) << "no full match: the first living parked one";

    // Third is still parked at this point and wears exactly the skins asked for next. The pool
    // must notice that the object is gone and build another one, although the names would have
    // matched.
    Engine::Object::DestroyImmediate(third->gameObject());
    SpineMono* fourth = Pop(Names{{"y"}});
    ASSERT_NE(fourth, nullptr);
    EXPECT_NE(fourth, third) << "a parked character whose object is gone is dropped";
    EXPECT_EQ(manager->spinePool.GetRecyclableCount(kBodyId), 0);
}

TEST_F(SpineManagerTest, PushParksDeactivatedOnLayer5AndPopBringsTheSameObjectBack) {
    // Parked characters live below an object of their own under the root, so they are out of the
    // scene but still owned by something.
    Engine::Transform* pool = manager->parent.Get();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->gameObject()->Name(), "SpinePool");
    EXPECT_EQ(pool->Parent(), root->transform());
    SpineMono* mono = Pop();
    EXPECT_EQ(mono->transform()->Parent(), Stage());
    EXPECT_EQ(mono->gameObject()->Layer(), 1);
    EXPECT_TRUE(mono->IsUsed());
    // A refresh still marked as running does not keep the character from being parked and handed
    // out again.
    mono->isRefreshing = true;
    manager->Push(mono);
    EXPECT_FALSE(mono->gameObject()->ActiveSelf());
    EXPECT_EQ(mono->gameObject()->Layer(), 5);
    EXPECT_EQ(mono->transform()->Parent(), pool);
    EXPECT_FALSE(mono->IsUsed());
    EXPECT_EQ(Pop(), mono);
    EXPECT_TRUE(mono->gameObject()->ActiveSelf());
    EXPECT_EQ(manager->spinePool.GetCount(kBodyId), 1) << "no second character was made";
}

TEST_F(SpineManagerTest, CompletionSetsThePopFieldsAndFlags) {
    struct Case {
        bool localAtlas, isChange;
        float maxAtlasSize;
        // The flags as they stand before the pop. Without them a flag that is left alone could not
        // be told from one that is set to the same value.
        bool passerBefore, costarBefore;
        bool passer, costar;
    };
    const Case cases[] = {
        {true, false, 512, false, false, true, false},  // 512: passer-by, co-star left as it was
        {true, false, 512, false, true, true, true},
        {true, false, 1024, true, false, false, true},  // 1024: not a passer-by, co-star
        {false, false, 512, true, false, false, true},  // neither: always the co-star
        {false, false, 2048, true, false, false, true},
        {false, true, 512, false, false, true, false},  // a change below 1024: passer-by
        {false, true, 1024, true, false, true, false},  // a change at 1024 leaves both
    };
    // One character serves for every row. Each turn parks it and pops it again, and the assertion
    // below makes sure that it really is the same one.
    SpineMono* mono = Pop();
    for (const Case& c : cases) {
        manager->Push(mono);
        // Set after the park and before the pop, so that any difference found afterwards comes
        // from the pop.
        mono->isPassersRole = c.passerBefore;
        mono->isCostar = c.costarBefore;
        SpineMono* got = nullptr;
        manager->Pop(kBodyId, std::nullopt, c.isChange, c.maxAtlasSize, 0, c.localAtlas, 7, 9, Stage(),
                     [&](SpineMono* m) { got = m; });
        ASSERT_EQ(got, mono);
        EXPECT_EQ(mono->isPassersRole, c.passer) << c.localAtlas << c.isChange << c.maxAtlasSize;
        EXPECT_EQ(mono->isCostar, c.costar) << c.localAtlas << c.isChange << c.maxAtlasSize;
        EXPECT_EQ(mono->isChange, c.isChange);
        // 7 and 9 differ on purpose: had the role and the suit been swapped on the way, both
        // checks would fail.
        EXPECT_EQ(mono->roleId, 7);
        EXPECT_EQ(mono->suit_id, 9);
        EXPECT_EQ(mono->sceneName, "Chapter");
    }
}

TEST_F(SpineManagerTest, AnUnknownIdOrOneWithoutCreatorGivesNone) {
    int calls = 0;
    // A marker that is not null and is never dereferenced. Only a callback that really delivers
    // null can make the last check pass; starting from nullptr would prove nothing.
    SpineMono* got = reinterpret_cast<SpineMono*>(1);
    manager->Pop("http://cdn.test/other.bytes", std::nullopt, false, 1024, 0, false, 0, 0, Stage(),
                 [&](SpineMono* m) {
                     ++calls;
                     got = m;
                 });
    // The callback runs exactly once even when there is nothing to deliver, so a caller waiting
    // for it is not left hanging.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);

    // Parked characters all gone and no creator: none, and nothing is set on a null character.
    SpineMono* mono = Pop();
    // Parked first, so the pool has an entry for the id when it is cleared. The pop that follows
    // finds neither a character nor a way to make one.
    manager->Push(mono);
    manager->spinePool.Clear();  // forgets the creator, disposes the parked one
    Step();
    calls = 0;
    manager->Pop(kBodyId, std::nullopt, false, 1024, 0, false, 0, 0, Stage(), [&](SpineMono* m) {
        ++calls;
        got = m;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);
}

TEST_F(SpineManagerTest, ASecondRegistrationOfTheIdChangesNothing) {
    const std::string other = "http://cdn.test/spine/body-ver1700000000.bytes";
    // Registers an empty list of bytes. Had it taken the place of the first registration, the pop
    // below would have nothing to build from and the character would be invalid.
    manager->AddMixPool(other, std::make_shared<const std::vector<uint8_t>>(), "");
    SpineMono* mono = Pop();
    ASSERT_NE(mono, nullptr);
    EXPECT_TRUE(mono->IsValid()) << "the first registration's bytes still build";
}

TEST_F(SpineManagerTest, ASecondCharacterOfTheIdCopiesTheSkeletonAndSharesWhatIsShared) {
    // The first one stays in use, so the second is built as a copy of a living character. Bones
    // and animations are the same objects in both, whereas the skeleton data and the default skin
    // are separate, because a costume change on one must not show on the other.
    SpineMono* first = Pop();
    SpineMono* second = Pop();
    ASSERT_TRUE(first->IsValid() && second->IsValid());
    EXPECT_NE(first->SkeletonData(), second->SkeletonData()) << "its own skeleton data";
    EXPECT_EQ(first->SkeletonData()->bones, second->SkeletonData()->bones) << "shared definitions";
    EXPECT_EQ(first->SkeletonData()->FindAnimation("walk"), second->SkeletonData()->FindAnimation("walk"));
    EXPECT_NE(first->SkeletonData()->defaultSkin, second->SkeletonData()->defaultSkin) << "its own skins";
    EXPECT_EQ(first->m_animations, second->m_animations) << "one animation map";
    (*first->m_animations)["added"] = std::make_shared<SpineMono::AnimationAsset>();
    // Follows from the shared map: the entry was added through the first character and is found
    // through the second.
    EXPECT_EQ(second->m_animations->count("added"), 1u);
    EXPECT_EQ(second->GetRegId(), std::optional<std::string>(kBodyId));
    // The cache lists both characters, but a lookup by id returns the first one. With true as the
    // second argument it finds neither of them.
    EXPECT_EQ(cache->spineDatas.size(), 2u);
    EXPECT_EQ(cache->GetCachSpineInstance(kBodyId, false).Get(), first);
    EXPECT_EQ(cache->GetCachSpineInstance(kBodyId, true).Get(), nullptr);
}

// Skin tints and sprites belong to the character wearing them: a park takes
// them off, and a new character copied from a live one starts without them.
TEST_F(SpineManagerTest, TintsAndSpritesStayWithTheCharacterWearingThem) {
    using Colour = std::array<float, 4>;
    // Looks up the skin's entry under the slot's set-up name, not what the slot is showing at the
    // moment. It needs a valid character with a skin set, as neither the slot nor the skin is
    // checked.
    auto entry = [](SpineMono* mono, const std::string& slotName) {
        Spine::Slot* slot = mono->Skeleton()->FindSlot(slotName);
        return mono->Skeleton()->GetSkin()->GetAttachment(slot->Data().index, slot->Data().attachmentName);
    };
    // Gives all zeros when the entry is no region. None of the colours compared here is all zeros,
    // so a wrong kind of entry fails the check.
    auto colour = [&](SpineMono* mono) {
        auto* body = dynamic_cast<Spine::RegionAttachment*>(entry(mono, "body").get());
        return body ? Colour{body->r, body->g, body->b, body->a} : Colour{};
    };
    SpineMono* first = Pop();
    ASSERT_TRUE(first && first->IsValid());
    const Colour asRead{0.9f, 0.8f, 0.7f, 1};  // as a skeleton file may give it
    auto* body = dynamic_cast<Spine::RegionAttachment*>(entry(first, "body").get());
    ASSERT_NE(body, nullptr);
    // Written straight into the attachment before any tint. Because it is not white, taking a tint
    // off has to bring back this very colour; a reset to plain white would be caught.
    body->r = asRead[0], body->g = asRead[1], body->b = asRead[2], body->a = asRead[3];
    const Colour green{0, 1, 0, 0.5f};
    // The tint replaces the colour and is not multiplied with it: green is expected to read 1
    // below, where a product with 0.8 would read 0.8.
    SpineTool::SetSkinColor(first->Skeleton(), "default", Engine::Color{0, 1, 0, 0.5f});
    auto badge = Engine::Sprite::Create(PageTexture("badge"), {0, 0, 20, 10}, {0.5f, 0.5f});
    badge->SetName("badge");
    ASSERT_TRUE(first->AddSprite(badge, "s", "hat"));

    // Popped while the first still wears the tint and the sprite, which is the moment when a copy
    // could pick them up by accident.
    SpineMono* second = Pop();
    ASSERT_TRUE(second && second != first && second->IsValid());
    EXPECT_TRUE(second->m_sprites.empty());
    EXPECT_EQ(entry(second, "hat")->Name(), "sp-tk") << "the hat's own entry, not the sprite";
    EXPECT_EQ(Drawn(*second, "hat"), "");
    EXPECT_EQ(colour(second), asRead);
    EXPECT_EQ(colour(first), green) << "the first still wears both";
    EXPECT_EQ(Drawn(*first, "hat"), "badge:badge");

    // The pop returns the same object, so its old look has to be gone because it was taken off,
    // not because a new character was built.
    manager->Push(first);
    EXPECT_EQ(Pop(), first);
    EXPECT_EQ(colour(first), asRead);
    EXPECT_EQ(entry(first, "hat")->Name(), "sp-tk");
    EXPECT_EQ(Drawn(*first, "hat"), "");
}

TEST_F(SpineManagerTest, BuildingWithoutSourceReportsAndDeliversAnInvalidCharacter) {
    // Switched on before anything can fail, since the number and the order of the reports are
    // checked below.
    ReportCrashes();
    Engine::Object::DestroyImmediate(cache->gameObject());  // no cache: nothing to load from
    cache = nullptr;
    manager->AddMixPool("http://cdn.test/none.bytes", "", "");
    SpineMono* got = nullptr;
    bool called = false;
    manager->Pop("http://cdn.test/none.bytes", Names{{"a"}}, false, 512, 0, true, 3, 0, Stage(),
                 [&](SpineMono* m) {
                     called = true;
                     got = m;
                 });
    ASSERT_TRUE(called);
    ASSERT_NE(got, nullptr);
    // The delivered pointer is not null although the build failed. Callers therefore have to ask
    // IsValid(); a null check alone is not enough.
    EXPECT_FALSE(got->IsValid());
    EXPECT_EQ(got->roleId, 3) << "delivered like any other";
    EXPECT_TRUE(got->isPassersRole);
    EXPECT_EQ(got->Skeleton(), nullptr);
    EXPECT_EQ(got->transform()->Parent(), manager->parent.Get()) << "an invalid character is never reset";
    using ::testing::HasSubstr;
    const std::vector<std::string> crashes = Crashes();
    // The order is part of the check: the creator's message about the missing asset comes first,
    // then the error from setting up the skeleton.
    ASSERT_EQ(crashes.size(), 2u);
    EXPECT_THAT(crashes[0],
                HasSubstr("(string \"#tomvek --------------> Pop Spine Fault: load asset is null and "
                          "sameMono is null.\r\\nhttp://cdn.test/none.bytes\", "));
    EXPECT_THAT(crashes[1], HasSubstr("(string \"#tomvek --------------> Error reading skeleton"))
        << "the set-up reports the data asset's load error";

    // The UI creator reports nothing of its own.
    Engine::SimulatedAndroid::Instance().Reset();
    // The reset above empties the collected reports; otherwise the message from the first half
    // would still be found by the loop below. Errors from the set-up itself may appear here, so
    // only the creator's text is ruled out.
    manager->AddUIMixPool("http://cdn.test/none-ui.json", "", "");
    got = nullptr;
    manager->PopUI("http://cdn.test/none-ui.json", std::nullopt, false, 1024, 0, false, 0, 0, Stage(),
                   [&](SpineMono* m) { got = m; });
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->isUI);
    EXPECT_FALSE(got->IsValid());
    for (const std::string& crash : Crashes())
        EXPECT_THAT(crash, ::testing::Not(HasSubstr("Pop Spine Fault")));
}

TEST_F(SpineManagerTest, ClearAllSpinesParksWithoutDeactivating) {
    SpineMono* a = Pop();
    SpineMono* b = Pop();
    // Does for every character in use what Push does for one, except that the objects stay active.
    // Both can be handed out again afterwards.
    manager->ClearAllSpines();
    for (SpineMono* mono : {a, b}) {
        EXPECT_FALSE(mono->IsUsed());
        EXPECT_TRUE(mono->gameObject()->ActiveSelf());
        EXPECT_EQ(mono->gameObject()->Layer(), 5);
    }
    EXPECT_EQ(manager->spinePool.GetRecyclableCount(kBodyId), 2);
}

TEST_F(SpineManagerTest, AMapChangeDestroysEveryCharacterAndForgetsTheCreators) {
    SpineMono* used = Pop();
    SpineMono* parked = Pop();
    manager->Push(parked);
    // References that turn empty when their object is destroyed. The raw pointers would keep their
    // old addresses and could not show it.
    Engine::Ref<SpineMono> usedRef(used), parkedRef(parked);
    // What the scene switcher does on a direct switch: the cache destroys every
    // character it knows and clears the pools, then the pool check.
    cache->DisposSpineAssets();
    SpineManagerCheck().Check();
    // The objects are checked after a frame has run, which gives pending destruction the time to
    // finish.
    Step();
    EXPECT_FALSE(usedRef);
    EXPECT_FALSE(parkedRef);
    EXPECT_TRUE(cache->spineDatas.empty());
    EXPECT_FALSE(manager->spinePool.IsExsit(kBodyId));
    EXPECT_EQ(manager->spinePool.GetCount(kBodyId), 0);
    bool called = false;
    SpineMono* got = nullptr;
    // Calls the manager directly to see both that the callback ran and what it delivered. The
    // creator was forgotten along with the characters, so the id has to be registered again before
    // a pop can build anything.
    manager->Pop(kBodyId, std::nullopt, false, 1024, 0, false, 0, 0, Stage(), [&](SpineMono* m) {
        called = true;
        got = m;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(got, nullptr) << "until the id is registered again";
    manager->AddMixPool(kBodyId, BodyBytes(), "");
    EXPECT_NE(Pop(), nullptr);

    manager->notExchange = true;
    SpineManagerCheck().ClearExchange();
    EXPECT_FALSE(manager->notExchange);
}

TEST_F(SpineManagerTest, DisposDestroysThePoolObject) {
    Engine::Ref<SpineMono> mono(Pop());
    // Parking moves the character below the pool object, so destroying that object takes the
    // character with it.
    manager->Push(mono.Get());
    // Held separately, because the check after Dispos() needs the old pool object and not whatever
    // the manager's own field says by then.
    Engine::Ref<Engine::Transform> pool(manager->parent);
    manager->Dispos();
    Step();
    EXPECT_FALSE(pool);
    EXPECT_FALSE(mono);
    EXPECT_EQ(manager->spinePool.GetCount(kBodyId), 0);
}

}  // namespace
}  // namespace TesselTest
