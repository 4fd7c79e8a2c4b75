// The characters' run-time animations, colours and skeleton tools from the
// scripts: a binary animation record made by the desk converter, added under
// a file key and delivered on a later frame; versions on two characters of
// one id; the overload rule of AddAnimation; and SpineTool on the character.
#include <gmock/gmock.h>

#include "BindingFixture.h"
#include "characters/components/CharacterFixture.h"
#include "characters/components/CharactersRoot.h"
#include "characters/components/SpineManager.h"
#include "characters/records/SpineUtil.h"
#include "characters/runtime/Animation.h"
#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/script/PooledManagers.h"
#include "core/threads/LoomSingleton.h"
#include "platform/binding/Convert.h"
#include "platform/scene/GameObject.h"
#include "support/WaitFor.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

// Parses the JSON into a map and writes it as a binary record under the given name. That name
// matters later, because the animation's final name is built from it and the file key.
std::string Record(const std::string& animationJson, const std::string& name) {
    auto map = Spine::Json::Deserialize(animationJson);
    DataWriter dw(SpineUtil::RECORD_BUFFER_SIZE);
    SpineUtil::SaveAnimationToBytes(*map, name, dw);
    // The writer's buffer may be larger than what was written, so only the first Length() bytes
    // are taken. A std::string holds them because a Lua string can carry arbitrary bytes.
    return std::string(dw.Data().begin(), dw.Data().begin() + dw.Length());
}

class CharacterAnimationsTest : public BindingFixture {
  protected:
    // The character step is installed before GameCenter is created, and the first Step must pass
    // before mSpineManager is there to take the body model. Both pops then use that model, which
    // is registered from memory, so no server is needed.
    void SetUp() override {
        BindingFixture::SetUp();
        LoomSingleton::Worker().Reset();
        map.mapName = "Chapter";
        InstallCharactersIntoRoot();
        root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        cache = Engine::GameObject::Create("WebCache")->AddComponent<WebTextrueMgr>();
        Step();
        ASSERT_TRUE(root->mSpineManager);
        root->mSpineManager->AddMixPool(kBodyId, CharacterFixtureBody(), "");

        lua_State* L = host.Lua()->L();
        Engine::Binding::Push(L, Engine::GameObject::Create("Stage")->transform());
        lua_setglobal(L, "stage");
        // The two records share the event name but differ in animation name, "a" and "b", so a
        // later lookup shows which version is in place.
        SetBytes("record", Record(R"({"events": [{"name": "e", "time": 0.5}]})", "a"));
        SetBytes("record2", Record(R"({"events": [{"name": "e", "time": 0.25}]})", "b"));
        Run(std::string("id = '") + kBodyId +
            "' mgr = TesselFrameWork.GameCenter.Instance.mSpineManager "
            "mgr:Pop(id, nil, false, 1024, 0, false, 0, 0, stage, function(m) c = m end) "
            "mgr:Pop(id, nil, false, 1024, 0, false, 0, 0, stage, function(m) d = m end) "
            "calls = 0 count = function() calls = calls + 1 end");
        // No frame is stepped between the pops and this check, so both callbacks must have run
        // inside Pop. The second pop must also build a new object, since the first is still in
        // use.
        ASSERT_EQ(Eval("c ~= nil and d ~= nil and c ~= d"), "true");
    }
    // The root step and these static callbacks belong to the process and not to the fixture, so
    // they are removed here or they would carry over into the next test.
    void TearDown() override {
        RootSteps::Remove("Characters.Manager");
        SpineManagerCheck().poolCheck = nullptr;
        SpineManagerCheck().clearExchange = nullptr;
        WebTextrueMgr::clearAllSpine = nullptr;
        BindingFixture::TearDown();
        LoomSingleton::Worker().Reset();
    }
    static std::shared_ptr<const std::vector<uint8_t>> CharacterFixtureBody() {
        // Deriving a local type and naming the member in a using-declaration makes the other
        // fixture's static BodyBytes callable from here, without setting that fixture up.
        struct Access : CharacterFixture {
            using CharacterFixture::BodyBytes;
        };
        return Access::BodyBytes();
    }
    void SetBytes(const char* name, const std::string& bytes) {
        // The explicit length keeps zero bytes inside a record from cutting the Lua string short.
        lua_State* L = host.Lua()->L();
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }
    // Between two checks of the expression, the worker's Update and one still step give queued
    // work the chance to be delivered. Without them a record added from a script would not arrive.
    void Await(const std::string& expression) {
        PollUntil([&] { return Eval(expression) == "true"; },
                  [&] {
                      LoomSingleton::Worker().Update();
                      StepStill();
                  },
                  expression.c_str());
    }
    // Reads a Lua global as a native pointer and pops it, so the Lua stack is left as it was
    // found. The caller does not own the result.
    SpineMono* Character(const char* name) {
        lua_State* L = host.Lua()->L();
        lua_getglobal(L, name);
        SpineMono* mono = Engine::Binding::ConvertOf<SpineMono*>::Check(L, -1);
        lua_pop(L, 1);
        return mono;
    }
    MapManagerFields map;
    GameCenter* root = nullptr;
    WebTextrueMgr* cache = nullptr;
};

TEST_F(CharacterAnimationsTest, ARecordAddedUnderAKeyArrivesOnALaterFrame) {
    EXPECT_EQ(Eval("#record"), "59");
    // The global "inside" copies the counter in the same chunk, before any worker update, so it
    // shows whether the callback ran during the call itself.
    Run("c:AddAnimation('k12', record, count, 1) inside = calls");
    EXPECT_EQ(Eval("inside"), "0") << "never inside the call";
    Await("calls == 1");
    // The stored name joins the record's own name and the file key: "a" and "k12" give "a_k12".
    // The event the record uses must be in the skeleton data as well.
    EXPECT_EQ(Eval("c.SkeletonData:FindAnimation('a_k12') ~= nil"), "true");
    EXPECT_EQ(Eval("c.SkeletonData:FindEvent('e') ~= nil"), "true");
    std::shared_ptr<Spine::Animation> added = Character("c")->SkeletonData()->FindAnimation("a_k12");
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->Timelines().Count(), 1);
    EXPECT_NE(dynamic_cast<const Spine::EventTimeline*>(added->Timelines()[0].get()), nullptr);
    // The record was added as version 1, yet asking for version 0 or for no version finds it too,
    // so neither of these filters by version.
    EXPECT_EQ(Eval("c:GetAnimation('k12', 0)"), "a_k12");
    EXPECT_EQ(Eval("c:GetAnimation('k12')"), "a_k12");
    // With the key and version already present there is nothing to wait for: the counter goes from
    // 1 to 2 before the chunk's last assignment reads it.
    Run("c:AddAnimation('k12', record, count, 1) again = calls");
    EXPECT_EQ(Eval("again"), "2") << "the key is there: at once";

    // Version 2 on the other character of the id replaces version 1 on both.
    Run("d:AddAnimation('k12', record2, count, 2)");
    Await("calls == 3");
    // Only d was given version 2, but version 1 must be gone from c as well, because characters of
    // one id share the animation map.
    EXPECT_EQ(Eval("c:GetAnimation('k12', 1) == nil and d:GetAnimation('k12', 1) == nil"), "true");
    EXPECT_EQ(Eval("c:GetAnimation('k12', 2) .. ' ' .. d:GetAnimation('k12', 0)"), "b_k12 b_k12");
    // Replacing a version also takes the old animation out of the skeleton data, not just out of
    // the key map.
    EXPECT_EQ(Eval("c.SkeletonData:FindAnimation('a_k12') == nil"), "true");

    Run("c:ClearAniamtion()");
    EXPECT_EQ(Eval("d:GetAnimation('k12') == nil"), "true") << "the map is shared";
}

TEST_F(CharacterAnimationsTest, AddAnimationChoosesItsFormByTypeAndCount) {
    // A record with a callback but no version fits no form. The same call with a fourth argument
    // is accepted just below.
    EXPECT_THAT(ErrorOf("c:AddAnimation('k', record, function() end)"),
                ::testing::HasSubstr(
                    "invalid arguments to method: TesselFrameWork.SpineInterface.SpineMono.AddAnimation"));
    Run("c:AddAnimation('k', record, function() calls = calls + 10 end, 0)");
    Await("calls == 10");
    // A nil record is accepted both with two arguments and with all four. The four-argument call
    // still runs its callback, which the total checked at the end of this test depends on.
    Run("c:AddAnimation('n', nil) c:AddAnimation('n', nil, count, 0)");
    EXPECT_EQ(Eval("d:AddAnimation('k', c)"), "true") << "the second form: another character";
    // The other character has nothing under 'none', so there is nothing to copy and the result is
    // false.
    EXPECT_EQ(Eval("d:AddAnimation('none', c, 0)"), "false");
    Run("c:AddAnimationJson('j', {jump = {}}, count)");
    // The delivered record added 10, and the nil record and the JSON call add the last 2 with no
    // frame stepped, so both report at once. The JSON form keeps the animation's name as it is:
    // "jump", without a key suffix.
    EXPECT_EQ(Eval("calls .. ' ' .. c:GetAnimation('j')"), "12 jump");
}

TEST_F(CharacterAnimationsTest, ColoursSpritesAndToolsFromTheScripts) {
    // One chunk makes all the calls, so an error in any of them fails the test here. The results
    // stay in globals for the checks that follow.
    Run(R"(
        c:SetBrightness(0.2, 0.8, 1, 0)
        c:SetBrightnessColor({r = 0, g = 0, b = 0, a = 1}, {r = 1, g = 1, b = 1, a = 1})
        preview = TesselFrameWork.SpineInterface.SpineMono.GetPreviewColor({r = 0.5, g = 0.5, b = 0.5, a = 0.5},
                                                                       {r = 0, g = 0, b = 0, a = 1})
        c:SetBonePosition('hip', 3, 4)
        c:HideSlot({'hat'})
        entry = TesselFrameWork.SpineTool.PlayAnimation(c.Skeleton, c.AnimationState, 0, 'walk', nil, true)
        again = TesselFrameWork.SpineTool.PlayAnimation(c.Skeleton, c.AnimationState, 0, 'walk', nil, true, 1.0)
        mixable = TesselFrameWork.SpineTool.IsCanMix('walk/a', 'walk/b')
        kind = TesselFrameWork.SpineTool.GetColorType('hair_x_0')
        handler = TesselFrameWork.SpineTool.AddSeparator(c.SkeletonAnimation, nil)
    )");
    EXPECT_EQ(Eval("string.format('%.2f %.2f', preview.r, preview.a)"), "0.60 1.00");
    EXPECT_EQ(Eval("mixable and kind == 1 and handler ~= nil and entry ~= nil"), "true");
    SpineMono* mono = Character("c");
    EXPECT_FLOAT_EQ(mono->m_Brightness, 0.2f);
    EXPECT_FLOAT_EQ(mono->Skeleton()->FindBone("hip")->OffsetX, 3);
    EXPECT_TRUE(mono->Skeleton()->FindSlot("hat")->hide);
    // An unknown animation must raise a script error that names it, and not return a skeleton left
    // in its old pose.
    EXPECT_THAT(ErrorOf("TesselFrameWork.SpineTool.GetDummySkeletonApplyAnimation(c.Skeleton, nil, 'nope')"),
                ::testing::HasSubstr("nope"));
    EXPECT_NE(ErrorOf("TesselFrameWork.SpineTool.SetPartsRenderer(c.SkeletonAnimation, 'root')"), "");
    Run("dummy = TesselFrameWork.SpineTool.GetDummySkeletonApplyAnimation(c.Skeleton, nil, 'walk', 0.5)");
    // The pose is applied to a separate skeleton, so asking for a dummy does not hand back the
    // character's own.
    EXPECT_EQ(Eval("dummy ~= nil and dummy ~= c.Skeleton"), "true");
    Run("TesselFrameWork.SpineTool.RemoveSeparator(c.SkeletonAnimation, handler)");
    // The handler returned by AddSeparator is the key for taking it off again. A count of zero
    // shows that nothing else was left on the animation state.
    EXPECT_EQ(mono->AnimationState()->EventHandlers.Count(), 0u);
    EXPECT_EQ(Eval("TesselFrameWork.SpineTool.New() ~= nil"), "true");
}

}  // namespace
}  // namespace TesselTest
