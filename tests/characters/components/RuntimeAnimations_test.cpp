// Run-time animations of the characters: binary records read on the worker
// and delivered on the main thread (the callback exactly once), renaming by
// file key, versions shared by the characters of one id, JSON animation
// files, taking another character's animation, and what ClearAniamtion and
// a newer version leave to the track entries that still play them.
#include <gmock/gmock.h>

#include "CharacterFixture.h"
#include "characters/runtime/Animation.h"
#include "characters/runtime/AnimationState.h"
#include "core/threads/LoomSingleton.h"
#include "platform/archive/Asset.h"
#include "support/WaitFor.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

// Turns animation JSON into the binary form that AddAnimation takes. The name is stored inside the
// record and is separate from the file key under which it is added later. The bytes are shared and
// constant, so a read on the worker can keep them after the test has let go of its own pointer.
std::shared_ptr<const ByteArray> Record(const std::string& animationJson, const std::string& name = "a") {
    auto map = Spine::Json::Deserialize(animationJson);
    EXPECT_TRUE(map) << animationJson;
    DataWriter dw(SpineUtil::RECORD_BUFFER_SIZE);
    SpineUtil::SaveAnimationToBytes(*map, name, dw);
    // The buffer is larger than its content, so the copy stops at the written length.
    return std::make_shared<const ByteArray>(dw.Data().begin(), dw.Data().begin() + dw.Length());
}

// A single event key, which keeps the record small. It also names an event, so the tests can see
// whether the event is added to the skeleton data.
const char* kEventAnimation = R"({"events": [{"name": "e", "time": 0.5}]})";

// Looks by animation name in the skeleton data's list. GetAnimation goes the other way, from a
// file key to a name through m_animations, so the tests check both sides.
bool Lists(const SpineMono& mono, const std::string& animation) {
    return mono.SkeletonData()->FindAnimation(animation) != nullptr;
}

class RuntimeAnimationsTest : public CharacterFixture {
  protected:
    // The worker is shared by the whole process, so reads left over from one test would be
    // delivered in the next. It is therefore emptied before a test and again after it.
    void SetUp() override {
        CharacterFixture::SetUp();
        LoomSingleton::Worker().Reset();
        mono = Pop();
        ASSERT_TRUE(mono && mono->IsValid());
    }
    // The worker is reset first, while the characters its reads may refer to still exist.
    void TearDown() override {
        LoomSingleton::Worker().Reset();
        CharacterFixture::TearDown();
    }
    // Frames of no duration until `done` holds (the worker's answers arrive
    // through the main-thread queue).
    template <typename Done>
    void PumpUntil(Done done, const char* what = "the read's delivery") {
        PollUntil(
            done,
            [this] {
                // Both calls are needed in a round: the worker is updated first, then a frame runs
                // in which its answers are delivered. The frame has no duration, so waiting does
                // not move any animation on.
                LoomSingleton::Worker().Update();
                StepStill();
            },
            what);
    }
    SpineMono* mono = nullptr;
};

TEST_F(RuntimeAnimationsTest, ARecordIsDeliveredOnALaterFrameRenamedByItsKey) {
    auto record = Record(kEventAnimation);
    // The exact size ties the writer to the stored format, so any change of the layout shows here
    // first.
    EXPECT_EQ(record->size(), 59u) << "the desk converter's record of one event key";
    int calls = 0;
    mono->AddAnimation(
        "k12", record, [&] { ++calls; }, 1);
    EXPECT_EQ(calls, 0) << "never inside the call";
    PumpUntil([&] { return calls > 0; });
    // Three more frames give a second delivery the chance to appear before the count is checked.
    StepStill(3);
    EXPECT_EQ(calls, 1) << "exactly once";

    // The listed name is the record's name, an underscore and the key: "a" under "k12" becomes
    // "a_k12". The plain name is not listed beside it.
    std::shared_ptr<Spine::Animation> added = mono->SkeletonData()->FindAnimation("a_k12");
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(Lists(*mono, "a"));
    ASSERT_EQ(added->Timelines().Count(), 1);
    EXPECT_NE(dynamic_cast<const Spine::EventTimeline*>(added->Timelines()[0].get()), nullptr);
    // The skeleton data gets the event definition along with the animation.
    EXPECT_NE(mono->SkeletonData()->FindEvent("e"), nullptr);
    // Version 0 accepts whichever version is held, while another number has to match exactly, so 1
    // finds the animation and 2 does not.
    EXPECT_EQ(mono->GetAnimation("k12", 0), "a_k12");
    EXPECT_EQ(mono->GetAnimation("k12", 1), "a_k12");
    EXPECT_EQ(mono->GetAnimation("k12", 2), std::nullopt);

    // The same key and version again: at once, without a read.
    mono->AddAnimation(
        "k12", record, [&] { ++calls; }, 1);
    // No frame has run since the call, so this callback came from inside it. A caller must be
    // ready for both an immediate and a later callback.
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(mono->m_animations->count("k12"), 1u);
    EXPECT_EQ(mono->m_animations->at("k12")->originalAnimations.size(), 1u);
}

TEST_F(RuntimeAnimationsTest, ANewerVersionReplacesTheOldOneForEveryCharacterOfTheId) {
    SpineMono* other = Pop();
    // The rest of the test depends on this: what one character registers is found by the other
    // through the same map.
    ASSERT_EQ(other->m_animations, mono->m_animations) << "one map per id";
    int calls = 0;
    mono->AddAnimation(
        "k12", Record(kEventAnimation, "v1"), [&] { ++calls; }, 1);
    PumpUntil([&] { return calls == 1; });
    EXPECT_EQ(other->GetAnimation("k12", 0), "v1_k12");
    other->AddAnimation(
        "k12", Record(kEventAnimation, "v2"), [&] { ++calls; }, 2);
    PumpUntil([&] { return calls == 2; });

    // The update came in through one character, yet both must show it: the old version is gone
    // from the map and from the animation list, and asking for version 1 finds nothing.
    for (SpineMono* character : {mono, other}) {
        EXPECT_EQ(character->GetAnimation("k12", 1), std::nullopt);
        EXPECT_EQ(character->GetAnimation("k12", 2), "v2_k12");
        EXPECT_EQ(character->GetAnimation("k12", 0), "v2_k12");
        EXPECT_FALSE(Lists(*character, "v1_k12"));
        EXPECT_TRUE(Lists(*character, "v2_k12"));
    }
    // The entry is replaced, not extended, so the old animation is not kept beside the new one.
    EXPECT_EQ(mono->m_animations->at("k12")->originalAnimations.size(), 1u);
}

TEST_F(RuntimeAnimationsTest, TheCallbackRunsOnceWhateverTheReadGives) {
    int calls = 0;
    auto count = [&] { ++calls; };
    mono->AddAnimation("none", nullptr, count, 0);
    EXPECT_EQ(calls, 1) << "no record: at once, before any read";

    // A copy is needed because Record gives constant bytes. Without its last 6 bytes the record
    // ends before its data does.
    auto cut = std::make_shared<ByteArray>(*Record(kEventAnimation, "cut"));
    cut->resize(cut->size() - 6);
    mono->AddAnimation("cut", cut, count, 0);
    mono->AddAnimation("junk", std::make_shared<const ByteArray>(ByteArray{1, 0, 0, 0, 9}), count, 0);
    // The two failed reads call back as well, which together with the immediate callback above
    // makes 3. A caller waiting for the callback is not left hanging by bad data.
    PumpUntil([&] { return calls == 3; });
    StepStill(3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(mono->GetAnimation("cut", 0), std::nullopt) << "nothing registered";
    EXPECT_EQ(mono->GetAnimation("junk", 0), std::nullopt);
    // This is the name the record would have had, "cut" joined with the key "cut", so nothing was
    // listed halfway through the failed read.
    EXPECT_FALSE(Lists(*mono, "cut_cut"));
}

TEST_F(RuntimeAnimationsTest, TwoReadsOfOneKeyRegisterOneAnimation) {
    int calls = 0;
    mono->AddAnimation(
        "k", Record(kEventAnimation), [&] { ++calls; }, 0);
    mono->AddAnimation(
        "k", Record(kEventAnimation), [&] { ++calls; }, 0);
    // The second request is made before the first is delivered, so the key is not yet in the map
    // when it is looked up. The duplicate therefore has to be caught at delivery, and both
    // callbacks still run.
    PumpUntil([&] { return calls == 2; });
    EXPECT_EQ(mono->m_animations->at("k")->originalAnimations.size(), 1u);
    int listed = 0;
    // Counts by walking the list, because FindAnimation would return one match and hide a second
    // of the same name.
    for (const auto& animation : mono->SkeletonData()->GetAnimations())
        listed += animation->Name() == "a_k";
    EXPECT_EQ(listed, 1);
}

TEST_F(RuntimeAnimationsTest, WithoutCustomNamesARecordKeepsItsName) {
    // Has to be set before the animation is added. With it off the name gets no key suffix, so
    // "plain" stays "plain" instead of becoming "plain_k".
    manager->customAnimationName = false;
    bool called = false;
    mono->AddAnimation(
        "k", Record(kEventAnimation, "plain"), [&] { called = true; }, 0);
    PumpUntil([&] { return called; });
    EXPECT_EQ(mono->GetAnimation("k"), "plain");
    EXPECT_TRUE(Lists(*mono, "plain"));
}

TEST_F(RuntimeAnimationsTest, ACharacterDestroyedDuringTheReadRegistersNothingAndStillCallsBack) {
    int calls = 0;
    // Holds the map beyond the life of the character, so it can still be examined at the end.
    auto shared = mono->m_animations;
    mono->AddAnimation(
        "k", Record(kEventAnimation), [&] { ++calls; }, 0);
    // Destroyed at once, before any frame could deliver the read, so the delivery finds its
    // character gone.
    Engine::Object::DestroyImmediate(mono->gameObject());
    mono = nullptr;
    PumpUntil([&] { return calls > 0; });
    StepStill(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(shared->empty()) << "the map it shared gained nothing";
}

TEST_F(RuntimeAnimationsTest, JsonAnimationFilesKeepTheirNamesAndAlwaysCallBack) {
    int calls = 0;
    auto count = [&] { ++calls; };
    mono->AddAnimationTxt("j", std::make_shared<Engine::TextAsset>("j.json", R"({"jump": {"events": [
        {"name": "e", "time": 0.1}]}})"),
                          count);
    // A JSON file is read inside the call, with no worker and no frame in between. Its animation
    // keeps the name "jump" and does not become "jump_j" as a record's would.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(mono->GetAnimation("j"), "jump");
    EXPECT_EQ(mono->m_animations->at("j")->version, 0);

    mono->AddAnimationTxt("bad", std::make_shared<Engine::TextAsset>("bad.json", "not json"), count);
    mono->AddAnimationTxt("missing", nullptr, count);
    mono->AddAnimationJson("missing", nullptr, count);
    // The unreadable text and the two missing files add three callbacks to the first one.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(mono->GetAnimation("bad"), std::nullopt);

    // A second file under a key already there adds nothing.
    mono->AddAnimationTxt("j", std::make_shared<Engine::TextAsset>("j2.json", R"({"skip": {}})"), count);
    EXPECT_EQ(calls, 5);
    // The key alone decides: "j" is taken, so the different content of the second file is not
    // looked at for new animations.
    EXPECT_FALSE(Lists(*mono, "skip"));
}

TEST_F(RuntimeAnimationsTest, AnotherCharactersAnimationIsTakenOver) {
    // A character of another id has its own map and list.
    manager->AddMixPool("http://cdn.test/spine/other.bytes", BodyBytes(), "");
    SpineMono* stranger = nullptr;
    manager->Pop("http://cdn.test/spine/other.bytes", std::nullopt, false, 1024, 0, false, 0, 0, Stage(),
                 [&](SpineMono* m) { stranger = m; });
    // No frame is run before this check, so Pop has to hand over the character inside the call.
    ASSERT_TRUE(stranger && stranger->IsValid());
    ASSERT_NE(stranger->m_animations, mono->m_animations);
    mono->AddAnimationTxt("j", std::make_shared<Engine::TextAsset>("j.json", R"({"jump": {}})"), nullptr);
    // The animation is looked up in the other character by key and version, and false is returned
    // when either does not fit. The file was added with version 0, so asking for 3 fails and
    // asking for 0 succeeds.
    EXPECT_FALSE(stranger->AddAnimation("nothing", mono, 0));
    EXPECT_FALSE(stranger->AddAnimation("j", mono, 3)) << "the version differs";
    EXPECT_TRUE(stranger->AddAnimation("j", mono, 0));
    EXPECT_EQ(stranger->GetAnimation("j"), "jump");
    EXPECT_TRUE(Lists(*stranger, "jump"));
}

TEST_F(RuntimeAnimationsTest, PlayingEntriesKeepAnimationsThatWereDropped) {
    // The animation turns the hip, so the entry has a bone timeline to apply in the frames after
    // the clear.
    mono->AddAnimationTxt("j", std::make_shared<Engine::TextAsset>("j.json", R"({"sway": {"bones": {"hip":
        {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 40}]}}}})"),
                          nullptr);
    auto entry = mono->AnimationState()->SetAnimation(0, "sway", true);
    Step(2);
    // Empties the skeleton data's list and the map. The track entry owns a share of its animation,
    // so what is playing stays alive.
    mono->ClearAniamtion();
    EXPECT_EQ(mono->SkeletonData()->AnimationCount(), 0) << "the skeleton file's own went too";
    EXPECT_TRUE(mono->m_animations->empty());
    Step(3);  // the entry keeps applying what it holds
    ASSERT_NE(entry->GetAnimation(), nullptr);
    EXPECT_EQ(entry->GetAnimation()->Name(), "sway");

    // A newer version drops the old animation from the list while it plays.
    mono->AddAnimationTxt("v", std::make_shared<Engine::TextAsset>("v.json", R"({"old": {"bones": {"hip":
        {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}}}})"),
                          nullptr);
    // Played on a second track, so the entry on track 0 is left as it is.
    auto old = mono->AnimationState()->SetAnimation(1, "old", true);
    int calls = 0;
    // The JSON file counts as version 0, so version 5 is newer and removes "old" from the list
    // while track 1 still plays it.
    mono->AddAnimation(
        "v", Record(kEventAnimation, "new"), [&] { ++calls; }, 5);
    PumpUntil([&] { return calls == 1; });
    EXPECT_FALSE(Lists(*mono, "old"));
    Step(3);
    EXPECT_EQ(old->GetAnimation()->Name(), "old");
}

// Two characters of one id share the animation and event lists: many reads
// of different keys run on the worker (a third of them walk the skin list for
// their deform keys) while frames play and skins are added to the data.
// Run under ThreadSanitizer by `make tsan TSAN_TARGET=characters_tests
// TSAN_TESTS=RuntimeAnimations`.
TEST_F(RuntimeAnimationsTest, ManyReadsWhileFramesRunAndSkinsAreAdded) {
    SpineMono* other = Pop();
    // Both characters write into the same lists, which is what makes the mix of reads, frames and
    // new skins below worth running.
    ASSERT_EQ(other->m_animations, mono->m_animations);
    mono->AnimationState()->SetAnimation(0, "walk", true);
    other->AnimationState()->SetAnimation(0, "walk", true);
    constexpr int kReads = 24;
    int calls = 0;
    int skins = 0;
    // The counter gives each skin a new name (extra0, extra1 and so on), so every call makes the
    // skin list longer while reads may be walking it.
    auto addSkin = [&] {
        auto json = Spine::Json::Deserialize(R"({"boneMap": [], "skin": {"name": "extra)" +
                                             std::to_string(skins++) + R"(", "attachments": {}}})");
        mono->AddSkin("extra", *json);
    };
    for (int i = 0; i < kReads; ++i) {
        std::string events = R"("events": [{"name": "ev)" + std::to_string(i) + R"(", "time": 0.1}])";
        const std::string json =
            i % 3 == 0 ? R"({"deform": {"default": {"body": {"body": [{"time": 0}]}}}, )" + events + "}"
                       : "{" + events + "}";
        // Even numbers go to the first character and odd ones to the second, so both add to the
        // shared map.
        SpineMono* who = i % 2 ? other : mono;
        who->AddAnimation(
            "key" + std::to_string(i), Record(json, "r" + std::to_string(i)), [&] { ++calls; }, 0);
        // At i = 12 thirteen reads are queued. The worker starts on them while the other eleven
        // are still being added, so queueing and reading overlap.
        if (i == kReads / 2) {
            LoomSingleton::Worker().Update();  // the worker starts on the first half
            addSkin();
        }
    }
    // PumpUntil is not used here because its frames have no duration. These frames move the walk
    // animations on, and a skin is added in each round, while the worker is reading.
    PollUntil([&] { return calls == kReads; },
              [&] {
                  LoomSingleton::Worker().Update();
                  addSkin();
                  Step();
              },
              "every read's delivery");
    EXPECT_EQ(calls, kReads);
    for (int i = 0; i < kReads; ++i) {
        const std::string key = "key" + std::to_string(i);
        // Of the 24 reads, the 8 with a deform key fail and the other 16 register. Failed reads
        // are counted as well, otherwise the wait above would not end.
        if (i % 3 == 0) {
            EXPECT_EQ(mono->GetAnimation(key), std::nullopt) << "a region has no deform: the read fails";
        } else {
            // Number 1, for instance, is stored as "r1" under "key1" and listed as "r1_key1". Both
            // characters must find it, whichever of them asked for it.
            EXPECT_EQ(mono->GetAnimation(key), "r" + std::to_string(i) + "_" + key);
            EXPECT_EQ(other->GetAnimation(key), "r" + std::to_string(i) + "_" + key);
        }
    }
    EXPECT_NE(mono->SkeletonData()->FindSkin("extra0"), nullptr);
}

}  // namespace
}  // namespace TesselTest
