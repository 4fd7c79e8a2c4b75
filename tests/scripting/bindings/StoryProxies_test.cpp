// Native proxies of script-side characters against a small script side written
// here: the load exchange and its replies, method calls with their argument
// order and callbacks, the no-table rules after Dispose, colours and skins read
// from their tables, and the dispose notices.
#include "scripting/characters/SpineUtility.h"

#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "core/root/GameCenter.h"
#include "platform/binding/Convert.h"
#include "platform/binding/Errors.h"
#include "platform/binding/TableFields.h"
#include "platform/scene/GameObject.h"

namespace {

using namespace TesselFrameWork;
using namespace TesselFrameWork::SpineInterface;
using TesselTest::BindingFixture;

// The script side: loads keep their reply for the test to answer; every
// skeleton method called is logged with its arguments.
const char* kScriptSide = R"(
log = {}
local function note(text) log[#log + 1] = text end
SpineUtilityWrap = {}
function SpineUtilityWrap.LoadSkeletons(list, reply, is_ui)
  note("LoadSkeletons " .. list.Length .. " " .. list[0].role_id .. " " .. tostring(is_ui))
  pending = reply
end
function SpineUtilityWrap.LoadSkins(list, reply) note("LoadSkins " .. list[0].id) pending = reply end
function SpineUtilityWrap.LoadAnimations(list, reply) note("LoadAnimations " .. list[0].id) pending = reply end
SpineUtility = {}
for _, name in ipairs({"DisposeSkeleton", "DisposeSkeletonUnused", "DisposeSkin", "DisposeAnimation"}) do
  SpineUtility[name] = function(t) note(name .. " " .. tostring(t.name)) end
end
LuaTool = {ActionToFunction = function(action)
  return function() note("action") if action then action() end end
end}
StringTool = {ColorStrDecode = function(s) return {type = 3, color = Engine.Color(1, 0, 0, 1)} end}

Skeleton = {}
Skeleton.__index = Skeleton
function Skeleton.new(name) return setmetatable({name = name, sceneObject = obj, transform = objTransform}, Skeleton) end
function Skeleton:PlayAnimation(id, loop, timeScale, separator, fn, s, e, mix)
  note(string.format("PlayAnimation %s %d %s %.1f %s %.1f %.1f %s", self.name, id, tostring(loop), timeScale,
                     tostring(separator), s, e, tostring(mix)))
  fn()
end
function Skeleton:AddAnimation(animation, fn, ver) note("AddAnimation " .. animation.name .. " " .. ver) fn() end
function Skeleton:RefreshSkin(repack, size, callback) note("RefreshSkin " .. tostring(repack) .. " " .. size) callback() end
function Skeleton:SetPosition(x, y, z, world) note(string.format("SetPosition %.1f %.1f %.1f %s", x, y, z, tostring(world))) end
function Skeleton:GetWidth() return 120.7 end
function Skeleton:IsValid(show) return show end
function Skeleton:GetPartColor(part)
  if part == 1 then return {color = Engine.Color(0, 1, 0, 1), color_back = Engine.Color(0, 0, 1, 0.5)} end
  return nil
end
function Skeleton:SetPartColor(part, color) note("SetPartColor " .. part .. " " .. color.color.g) end
)";

// Lets the native proxies talk to the stub script side above and lets each test play the script's
// part in a load. SetUp registers the script host with GameCenter and then defines the stubs. A
// load call ends in SpineUtilityWrap, which keeps the reply function in the global `pending`; the
// test answers by running pending(...) with tables of its choice, and the native callback fires
// inside that call. Calls on the resulting proxies are noted in the global `log`, which the tests
// compare as one string.
class StoryProxiesTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        // The loads and colour lookups in SpineUtility are called without a host argument, so the
        // host is made available through this GameCenter.
        root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        root->SetLuaManager(&host);
        lua_State* L = host.Lua()->L();
        // One object stands in for every skeleton's scene object. Skeleton.new reads the globals
        // `obj` and `objTransform` at the moment it is called, so they must exist before the first
        // skeleton is made.
        Engine::GameObject* character = Engine::GameObject::Create("Character");
        Engine::Binding::Push(L, character);
        lua_setglobal(L, "obj");
        Engine::Binding::Push(L, character->transform());
        lua_setglobal(L, "objTransform");
        Run(kScriptSide);
    }
    std::string Log() { return Eval("table.concat(log, '; ')"); }
    // Replacing the table is enough, because note() looks the global `log` up on every call.
    void ClearLog() { Run("log = {}"); }

    // One skeleton proxy from a reply.
    std::shared_ptr<StorySkeleton> LoadOne(const std::string& name) {
        std::shared_ptr<StorySkeleton> loaded;
        SpineUtility::LoadSkeleton(
            std::make_shared<SkeletonParams>(), [&](const std::shared_ptr<StorySkeleton>& s) { loaded = s; },
            false);
        // The name is pasted into a quoted Lua string and so must not contain a quote itself.
        Run("pending({Skeleton.new('" + name + "')})");
        return loaded;
    }

    GameCenter* root = nullptr;
};

}  // namespace

TEST_F(StoryProxiesTest, LoadRepliesBecomeOneProxyPerElementAndEmptyRepliesNone) {
    auto params = std::make_shared<SkeletonParams>();
    params->role_id = 42;
    std::vector<std::shared_ptr<StorySkeleton>> got;
    int replies = 0;
    SpineUtility::LoadSkeletons(
        {params},
        [&](const std::vector<std::shared_ptr<StorySkeleton>>& list) {
            got = list;
            ++replies;
        },
        true);
    // The stub notes the list length, the first role_id and the UI flag, which shows that the
    // parameters arrived as objects the script can read.
    EXPECT_EQ(Log(), "LoadSkeletons 1 42 true");
    EXPECT_EQ(replies, 0);  // nothing until the script replies
    // The second element is a number on purpose: it still produces a proxy, so the results keep
    // their places in the list, but that proxy has no table.
    Run("pending({Skeleton.new('a'), 5})");
    ASSERT_EQ(replies, 1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0]->HasTable());
    ASSERT_NE(got[0]->SceneObject(), nullptr);
    EXPECT_EQ(got[0]->SceneObject()->Name(), "Character");
    EXPECT_EQ(got[0]->Transform(), got[0]->SceneObject()->transform());
    EXPECT_FALSE(got[1]->HasTable());  // an element that is not a table
    // Without a table the method gives the zero value and raises no script error.
    EXPECT_EQ(got[1]->GetWidth(), 0);
    // The script returns 120.7; the fraction is cut off, not rounded up to 121.
    EXPECT_EQ(got[0]->GetWidth(), 120);

    // The same reply function is answered again: the callback runs once more, and the empty list
    // replaces the two proxies.
    Run("pending({})");
    EXPECT_EQ(replies, 2);
    EXPECT_TRUE(got.empty());

    bool called = false;
    // Starts as a non-null proxy, so that finding null afterwards proves the callback wrote it.
    std::shared_ptr<StorySkin> skin = std::make_shared<StorySkin>(LuaTable());
    SpineUtility::LoadSkin(std::make_shared<SkinParams>(), [&](const std::shared_ptr<StorySkin>& s) {
        called = true;
        skin = s;
    });
    Run("pending({})");
    EXPECT_TRUE(called);
    EXPECT_EQ(skin, nullptr);  // the single form of an empty reply
    Run("pending(nil)");       // a reply without a table: an empty list again
    EXPECT_EQ(skin, nullptr);

    // Without a callback the reply does nothing.
    SpineUtility::LoadAnimations({std::make_shared<AnimationParams>()}, nullptr);
    Run("pending({{name = 'x'}})");
}

TEST_F(StoryProxiesTest, SkinsAnimationsAndColoursReadTheirTables) {
    std::shared_ptr<StorySkin> skin;
    SpineUtility::LoadSkin(std::make_shared<SkinParams>(),
                           [&](const std::shared_ptr<StorySkin>& s) { skin = s; });
    // 'atlas.name' and 'atlas.textures' are single keys with a dot in them, not nested tables. The
    // second costume has only the name, to show what missing fields give.
    Run("pending({{id = 7, turn = 'turn-back', type = 2, name = 's', costumes = {"
        "  {data = 'bytes', ['atlas.name'] = 'hair', ['atlas.textures'] = {1, 2}}, {['atlas.name'] = "
        "'coat'}}}})");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->Id(), 7);
    // The script stores the turn as text and the proxy maps it to the enum value.
    EXPECT_EQ(skin->Turn(), StoryModelTurnType::Back);
    EXPECT_EQ(skin->Type(), 2);
    ASSERT_EQ(skin->Costumes().size(), 2u);
    EXPECT_EQ(skin->Costumes()[0]->AtlasName(), "hair");
    EXPECT_EQ(skin->Costumes()[0]->Data().AsString(), "bytes");
    EXPECT_EQ(Engine::Binding::TableFields::Elements(skin->Costumes()[0]->Textures()).size(), 2u);
    EXPECT_EQ(skin->Costumes()[1]->Atlas(), nullptr);  // missing fields: the zero values
    EXPECT_TRUE(skin->Costumes()[1]->Data().IsNil());

    // Disposing the skin tells the script first, then releases every costume.
    auto costumes = skin->Costumes();
    SpineUtility::DisposeSkin(skin.get());
    // The id is the default 0 of SkinParams. The name "s" in the notice shows that the script
    // could still read the skin's table when it was told.
    EXPECT_EQ(Log(), "LoadSkins 0; DisposeSkin s");
    EXPECT_FALSE(skin->HasTable());
    EXPECT_TRUE(skin->Costumes().empty());
    for (const auto& costume : costumes)
        EXPECT_FALSE(costume->HasTable());

    // A field of the wrong kind is a script error, not a crash.
    SpineUtility::LoadSkin(std::make_shared<SkinParams>(),
                           [&](const std::shared_ptr<StorySkin>& s) { skin = s; });
    EXPECT_NE(ErrorOf("pending({{id = 'seven'}})"), "");

    // The skeleton proxy is a temporary that ends with this statement; the colour goes on working
    // from its own table.
    auto color = LoadOne("c")->GetPartColor(1);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->Type(), 0);
    EXPECT_EQ(color->Color().g, 1.0f);
    // The table has no second colour. A sum of 0 stands for all four components being zero.
    EXPECT_EQ(color->Color2().r + color->Color2().g + color->Color2().b + color->Color2().a, 0.0f);
    EXPECT_EQ(color->Color_back().b, 1.0f);
    EXPECT_EQ(color->Color_back().a, 0.5f);
    // A nil from the script gives a null pointer, unlike the failed decoding further down, which
    // gives a proxy without a table.
    EXPECT_EQ(LoadOne("d")->GetPartColor(2), nullptr);  // nil: no colour at all

    // Setting a colour writes the table at once: the script sees it.
    lua_State* L = host.Lua()->L();
    // Pushes the table itself, so the global `partColor` and the proxy look at the same one and
    // the script sees each write.
    color->LuaObject().Push(L);
    lua_setglobal(L, "partColor");
    color->Color(Engine::Color(0.5f, 0.25f, 0, 1));
    // 0.5 and 0.25 are exact in binary, so the float values print without stray digits.
    EXPECT_EQ(Eval("partColor.color.r .. ' ' .. partColor.color.g"), "0.5 0.25");
    color->Type(4);
    EXPECT_EQ(Eval("partColor.type"), "4");

    auto decoded = SpineUtility::GetStoryColor("#ff0000");
    EXPECT_EQ(decoded->Type(), 3);
    EXPECT_EQ(decoded->Color().r, 1.0f);
    // With the decoder gone the result is still an object that can be asked for its colour; it has
    // no table and reads as zeros.
    Run("StringTool = nil");
    auto none = SpineUtility::GetStoryColor("#ff0000");
    EXPECT_FALSE(none->HasTable());
    EXPECT_EQ(none->Color().a, 0.0f);
}

TEST_F(StoryProxiesTest, MethodsPassTheirArgumentsAndDisposedProxiesCallNothing) {
    std::shared_ptr<StorySkeleton> skeleton = LoadOne("hero");
    ASSERT_NE(skeleton, nullptr);
    ClearLog();
    int done = 0;
    skeleton->PlayAnimation(
        3, true, 1.5f, false, [&] { ++done; }, 0.5f, 2, true);
    // "action" follows the call because LuaTool.ActionToFunction wrapped the native callback; the
    // stub notes it whenever the wrapped function runs.
    EXPECT_EQ(Log(), "PlayAnimation hero 3 true 1.5 false 0.5 2.0 true; action");
    EXPECT_EQ(done, 1);
    auto animation = std::make_shared<StoryAnimation>(LuaTable());
    SpineUtility::LoadAnimation(std::make_shared<AnimationParams>(),
                                [&](const std::shared_ptr<StoryAnimation>& a) { animation = a; });
    Run("pending({{name = 'wave', turn = 'turn-front', data = 9}})");
    EXPECT_EQ(animation->Name(), "wave");
    EXPECT_EQ(animation->Data().AsNumber(), 9);
    ClearLog();
    skeleton->AddAnimation(
        animation.get(), [&] { ++done; }, 2);
    skeleton->RefreshSkin(true, 1024, [&] { ++done; });  // the native callback itself
    skeleton->SetPosition(1, 2, 3, true);
    // "action" appears after AddAnimation but not after RefreshSkin, which passes its callback
    // without the wrapper. Both still ran: 1 + 2 = 3.
    EXPECT_EQ(Log(), "AddAnimation wave 2; action; RefreshSkin true 1024; SetPosition 1.0 2.0 3.0 true");
    EXPECT_EQ(done, 3);
    EXPECT_TRUE(skeleton->IsValid(true));
    // A method the script side lacks is the caller's script error.
    EXPECT_THROW(skeleton->ResetPose(), Engine::Binding::ScriptException);

    // The unused notice keeps the table, so the full dispose still finds it.
    ClearLog();
    SpineUtility::DisposeSkeletonUnused(skeleton.get());
    EXPECT_TRUE(skeleton->HasTable());
    SpineUtility::DisposeSkeleton(skeleton.get());
    // Both notices print the name, so the table was still attached when the second one was sent.
    EXPECT_EQ(Log(), "DisposeSkeletonUnused hero; DisposeSkeleton hero");
    EXPECT_FALSE(skeleton->HasTable());

    ClearLog();
    // With its table gone, PlayAnimation calls the callback itself, taking the count from 3 to 4,
    // and nothing reaches the script.
    skeleton->PlayAnimation(
        1, false, 1, false, [&] { ++done; }, 0, 0, false);
    EXPECT_EQ(done, 4);  // at once, so that a waiting caller goes on
    skeleton->AddAnimation(
        animation.get(), [&] { ++done; }, 1);
    skeleton->RefreshSkin(false, 0, [&] { ++done; });
    // AddAnimation and RefreshSkin differ from PlayAnimation here: without a table they drop their
    // callbacks, and the count stays at 4.
    EXPECT_EQ(done, 4);
    EXPECT_FALSE(skeleton->IsValid(true));
    EXPECT_EQ(skeleton->GetPartColor(1), nullptr);
    // Disposing again, by either path, must stay silent; the empty log shows that the script gets
    // no second notice.
    SpineUtility::DisposeSkeleton(skeleton.get());
    skeleton->Dispose();
    EXPECT_EQ(Log(), "");
}

TEST_F(StoryProxiesTest, WithoutTheScriptFunctionsNothingIsCalled) {
    // Removes the load functions and the callback converter, leaving only the Skeleton class to
    // call.
    Run("SpineUtilityWrap = nil LuaTool = nil");
    bool called = false;
    SpineUtility::LoadSkeletons(
        {std::make_shared<SkeletonParams>()},
        [&](const std::vector<std::shared_ptr<StorySkeleton>>&) { called = true; }, false);
    EXPECT_FALSE(called);
    EXPECT_EQ(Log(), "");

    // No converter: the skeleton's function receives nil and fails in the script.
    Run("function Skeleton:PlayAnimation(id, loop, ts, sep, fn) note_fn = tostring(fn) end");
    // The loads no longer answer, so the table comes straight from the script constructor and is
    // wrapped by hand.
    LuaTable table = host.InvokeFunction<LuaTable>("Skeleton.new", std::string("x"));
    StorySkeleton skeleton(table);
    skeleton.PlayAnimation(
        1, false, 1, false, [] {}, 0, 0, false);
    EXPECT_EQ(Eval("note_fn"), "nil");

    // Ends the script host while GameCenter still refers to it. Loads must then do nothing, and a
    // colour lookup must give a proxy without a table.
    host.Dispose();
    SpineUtility::LoadSkeletons(
        {std::make_shared<SkeletonParams>()},
        [&](const std::vector<std::shared_ptr<StorySkeleton>>&) { called = true; }, false);
    EXPECT_FALSE(called);
    EXPECT_FALSE(SpineUtility::GetStoryColor("red")->HasTable());
}
