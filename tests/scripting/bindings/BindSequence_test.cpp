// The script namespace that Bind builds from the installed tree: the checked-in
// sequence of module openings, bindings (with their bases) and callback
// constructors, the counts per module, and what scripts find there afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/binding/Recorder.h"
#include "platform/binding/Runtime.h"
#include "platform/lua/LuaState.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "scripting/bindings/Wraps.h"
#include "scripting/registry/DelegateFactory.h"
#include "scripting/registry/LuaBinder.h"

namespace TesselFrameWork {
namespace {

constexpr const char* kGolden = "tests/scripting/registry/golden/bind_sequence.txt";

// Without TESSEL_SOURCE_DIR the path is taken from the working directory, so the tests then have
// to be started at the top of the source tree.
std::filesystem::path GoldenPath() {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / kGolden;
}

// Runs the whole binding once per test on a fresh script state and keeps what was registered, both
// as text lines and as entries, for the tests to compare with the live tables.
class BindSequenceTest : public ::testing::Test {
  protected:
    // The binding list and the callback factory are set up before Bind runs, and the runtime is
    // attached to the same script state that Bind fills.
    void SetUp() override {
        InstallScriptBindings();
        DelegateFactory::Init();
        runtime = std::make_unique<Engine::Binding::Runtime>(state.L());
        {
            // The recorder lives only in this block, around the call to Bind. Its results are
            // copied into the fixture before it goes, so later registrations do not mix in.
            Engine::Binding::RegistrationRecorder recorder(state.L());
            // A marker value keeps the stack from being empty, so a Bind that pops too much shows
            // up as well as one that leaves something behind. It stays there for the whole test.
            lua_pushinteger(state.L(), 7);
            top = lua_gettop(state.L());
            LuaBinder::Bind(state.L());
            topAfter = lua_gettop(state.L());
            lines = recorder.Lines();
            entries = recorder.Entries();
        }
    }
    void TearDown() override { runtime->Close(); }
    // The code has to be a single expression, since it is placed inside an assert. A failure is
    // reported with the script's message and the test goes on.
    bool Holds(const std::string& code) {
        auto status = state.DoString("assert(" + code + ")");
        EXPECT_TRUE(status) << code << ": " << status.message;
        return static_cast<bool>(status);
    }

    Engine::LuaState state;
    // Declared after the state, so it is destroyed before the state it was built on.
    std::unique_ptr<Engine::Binding::Runtime> runtime;
    std::vector<std::string> lines;
    // In order of registration; the tests below rely on that order for positions and for finding
    // bases that come late.
    std::vector<Engine::Binding::Registration> entries;
    int top = 0;
    int topAfter = 0;
};

TEST_F(BindSequenceTest, RecordsTheCheckedInSequence) {
    EXPECT_EQ(topAfter, top);
    // With TESSEL_UPDATE_GOLDEN set the file is rewritten from this run and then compared as
    // usual. The writer has to be closed by the end of the block, or the read below could miss
    // lines still in its buffer.
    if (std::getenv("TESSEL_UPDATE_GOLDEN")) {
        std::ofstream out(GoldenPath());
        for (const auto& line : lines)
            out << line << '\n';
    }
    std::ifstream in(GoldenPath());
    ASSERT_TRUE(in) << "missing " << GoldenPath();
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);)
        expected.push_back(line);
    // Stops the test on a difference in length, because the loop uses one index for both lists.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

// Registrations beyond the namespace's own list, kept and placed after the
// list's entries of their modules.
const std::set<std::string> kBeyondTheList = {
    "Engine.CameraClearFlags",
    "Engine.Camera.Ray",
    "Engine.RectTransform.Axis",
    "Engine.RectTransform.Edge",
    "TesselFrameWork.PictureTexture",
    "TesselFrameWork.TouchReceiver",
    "TesselFrameWork.TesselEvent.GlobalPointerEventData",
    "Kelvoro.MyListItemModel",
    "Quillmere.ItemPrefabConfData",
    "Quillmere.GridViewItemPrefabConfData",
    "Quillmere.StaggeredGridItemPrefabConfData",
    "Quillmere.LoopListViewInitParam",
    "Quillmere.LoopGridViewSettingParam",
    "Quillmere.LoopGridViewInitParam",
    "Quillmere.StaggeredGridViewInitParam",
    "Quillmere.GridViewLayoutParam",
    "Quillmere.RowColumnPair",
    "Quillmere.ItemIndexData",
    "Quillmere.StaggeredGridItemGroup",
    "System.Collections",
    "System.Collections.Generic",
    "System.Collections.Generic.List_Engine_UIVertex",
};

// An entry without a path sits in the global table and is known by its bare name; path Engine and
// name Camera give Engine.Camera. The set above is written in this form.
std::string FullPath(const Engine::Binding::Registration& entry) {
    return entry.path.empty() ? entry.name : entry.path + "." + entry.name;
}

TEST_F(BindSequenceTest, CountsModulesEntriesAndConstructorsPerModule) {
    using Kind = Engine::Binding::Registration::Kind;
    int modules = 0, bindings = 0, constructors = 0;
    std::map<std::string, std::pair<int, int>> perModule;  // path -> (entries, constructors)
    for (const auto& entry : entries) {
        // The extra registrations are left out, so the numbers below describe the namespace's own
        // list alone.
        if (kBeyondTheList.count(FullPath(entry)))
            continue;
        if (entry.kind == Kind::Module) {
            ++modules;
        } else if (entry.kind == Kind::Constructor) {
            ++constructors;
            // A constructor counts for the table it is placed in, which may be a class: the one
            // under Engine.Camera gives that path a row of 0 entries and 1 constructor.
            ++perModule[entry.path].second;
        } else {
            ++bindings;
            ++perModule[entry.path].first;
        }
    }
    EXPECT_EQ(modules, 49);
    // These totals are the column sums of the table below, 247 entries and 108 constructors (86 of
    // them under System), so a change to a row has to be carried over here. Module openings are
    // counted only in the total.
    EXPECT_EQ(bindings, 247);
    EXPECT_EQ(constructors, 108);
    const std::map<std::string, std::pair<int, int>> expected = {
        {"", {6, 0}},
        {"Engine", {39, 0}},
        {"Engine.Rendering", {1, 0}},
        {"Engine.UI", {18, 0}},
        {"Engine.Http", {2, 0}},
        {"Engine.EventSystems", {8, 0}},
        {"Engine.Events", {3, 4}},
        {"Engine.Camera", {0, 1}},
        {"Engine.Canvas", {0, 1}},
        {"Engine.Application", {0, 3}},
        {"Engine.RectTransform", {0, 1}},
        {"Engine.Tweening", {3, 2}},
        {"TextRendering", {7, 0}},
        {"TextRendering.Dropdown", {1, 0}},
        {"TextRendering.InputField", {0, 1}},
        {"TesselFrameWork", {77, 0}},
        {"TesselFrameWork.TesselEvent", {4, 0}},
        {"TesselFrameWork.ViewManager", {2, 0}},
        {"TesselFrameWork.CameraRenderFade", {1, 0}},
        {"TesselFrameWork.View", {2, 0}},
        {"TesselFrameWork.SpineInterface", {6, 0}},
        {"TesselFrameWork.Vexa", {12, 0}},
        {"TesselFrameWork.Vexa.MultiplePrefabsEntry", {0, 1}},
        {"Spine", {7, 0}},
        {"Spine.Scene", {6, 2}},
        {"Spine.Scene.SkeletonRenderer", {0, 2}},
        {"Spine.Scene.SkeletonGraphic", {0, 1}},
        {"Spine.AnimationState", {0, 2}},
        {"Vexa.Scripts.Demos.Kelvoro", {1, 0}},
        {"Kelvoro", {3, 0}},
        {"Com.Carrowin.Vexa.Core", {5, 0}},
        {"Com.Carrowin.Vexa.Util.IO", {1, 0}},
        {"Com.Carrowin.Vexa.CustomAdapters.GridView", {1, 0}},
        {"Quillmere", {10, 0}},
        {"Media.Video.Playback", {18, 0}},
        {"Media.Video.Playback.MediaPlayer", {2, 1}},
        {"Media.Video.Playback.MediaPlayerEvent", {1, 0}},
        {"System", {0, 86}},
    };
    // The maps are compared whole, so a path that appears or disappears fails just like a wrong
    // number.
    EXPECT_EQ(perModule, expected);
    // The transform, the camera and the rectangle transform stand 2nd, 5th and
    // 27th in the engine's root module.
    std::vector<std::string> root;
    // The extras are not filtered out here. They come after the list's own entries of a module, so
    // they cannot shift the positions checked below, which are one less than the place because
    // counting starts at 0.
    for (const auto& entry : entries)
        if (entry.path == "Engine" && entry.kind != Kind::Module && entry.kind != Kind::Constructor)
            root.push_back(entry.name);
    // Guards the access to index 26.
    ASSERT_GE(root.size(), 27u);
    EXPECT_EQ(root[1], "Transform");
    EXPECT_EQ(root[4], "Camera");
    EXPECT_EQ(root[26], "RectTransform");
}

TEST_F(BindSequenceTest, ScriptsFindEveryRecordedPath) {
    std::string paths;
    // Builds the inside of a script table as quoted paths. The comma after the last one is allowed
    // there. Entries with an empty name are skipped because there is nothing to look up.
    for (const auto& entry : entries)
        if (!entry.name.empty())
            paths += "'" + FullPath(entry) + "',";
    // Each path is walked part by part from the global table: Engine.UI.Image goes through Engine,
    // then UI, then Image. Raw reads are used so that a name found only through a metatable, such
    // as an inherited one, does not pass for a registered one. The gaps are gathered first, so one
    // failure names them all.
    ASSERT_TRUE(
        state.DoString("local missing = {}\n"
                       "for _, path in ipairs({" +
                       paths +
                       "}) do\n"
                       "  local v = _G\n"
                       "  for part in path:gmatch('[^.]+') do v = v ~= nil and rawget(v, part) or nil end\n"
                       "  if v == nil then missing[#missing + 1] = path end\n"
                       "end\n"
                       "assert(#missing == 0, table.concat(missing, ', '))"));
}

TEST_F(BindSequenceTest, ClassTablesKeepTheirMembersBesideNestedEntries) {
    // ViewManager is a class and also the path of nested entries. Its own functions and the nested
    // names must share one table; if opening the nested part made a new table, one of the two
    // groups would be lost.
    EXPECT_TRUE(Holds("type(TesselFrameWork.ViewManager.Init) == 'function'"));
    EXPECT_TRUE(Holds("TesselFrameWork.ViewManager.LayerType.Upper ~= nil"));
    EXPECT_TRUE(Holds("TesselFrameWork.ViewManager.ChangeType.Pop ~= nil"));
    EXPECT_TRUE(Holds("type(TesselFrameWork.Vexa.MultiplePrefabsEntry.GetPrefabIndexFunc) == 'function'"));
    EXPECT_TRUE(Holds("type(Spine.AnimationState.TrackEntryDelegate) == 'function'"));
    EXPECT_TRUE(Holds("type(System.Action_int_string) == 'function'"));
    // The engine side's class tables are the ones under Spine too.
    EXPECT_TRUE(Holds("type(Spine.SkeletonRenderer.InstructionDelegate) == 'function'"));
}

// The two constructors have the same last name under different classes. Each value is tried
// against both type ids, because a test of its own id alone would pass even if the two were one
// type.
TEST_F(BindSequenceTest, TheTwoSkeletonRendererDelegatesMakeDifferentTypes) {
    lua_State* L = state.L();
    ASSERT_TRUE(
        state.DoString("world = Spine.Scene.SkeletonRenderer.SkeletonRendererDelegate(function() end)\n"
                       "ui = Spine.Scene.SkeletonGraphic.SkeletonRendererDelegate(function() end)"));
    const auto& world = CallbackTypeIds::Spine_SkeletonRenderer_SkeletonRendererDelegate;
    const auto& ui = CallbackTypeIds::Spine_SkeletonGraphic_SkeletonRendererDelegate;
    lua_getglobal(L, "world");
    lua_getglobal(L, "ui");
    // World was pushed first and so lies at -2, with ui above it at -1.
    EXPECT_TRUE(DelegateFactory::Check(L, -2, world));
    EXPECT_FALSE(DelegateFactory::Check(L, -2, ui));
    EXPECT_TRUE(DelegateFactory::Check(L, -1, ui));
    EXPECT_FALSE(DelegateFactory::Check(L, -1, world));
    lua_pop(L, 2);
}

// Every class whose base registers after it reaches the base's members, also
// through bases that keep a place without members of their own: each name of
// an ancestor's class table reads the same through the class table.
TEST_F(BindSequenceTest, ClassesRegisteredBeforeTheirBasesReachTheBasesMembers) {
    lua_State* L = state.L();
    // Position of each class in the registration order. When a class is recorded more than once,
    // emplace keeps the first position.
    std::map<const Engine::Binding::ClassInfo*, size_t> order;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].info)
            order.emplace(entries[i].info, i);
    int checked = 0;
    for (const auto& entry : entries) {
        // Leaves the classes whose base is recorded later than they are. A base that was never
        // recorded has no position to compare and is skipped.
        if (!entry.info || !entry.info->base || !order.count(entry.info->base) ||
            order[entry.info->base] < order[entry.info])
            continue;
        // Is `name` (on top of the stack) in a class table from the class up to, not including, `upTo`?
        auto overridden = [L, &entry](const Engine::Binding::ClassInfo* upTo) {
            // For a chain D, B, A with A as the ancestor this looks into D and B. A name found
            // there hides A's version on purpose, so a difference is right and the name is not
            // compared.
            for (const auto* cls = entry.info; cls != upTo; cls = cls->base) {
                lua_rawgeti(L, LUA_REGISTRYINDEX, cls->classTable);
                lua_pushvalue(L, -2);
                lua_rawget(L, -2);
                const bool has = !lua_isnil(L, -1);
                // Takes off the value and the class table, so the name is on top again for the
                // next round and for the caller.
                lua_pop(L, 2);
                if (has)
                    return true;
            }
            return false;
        };
        for (const auto* ancestor = entry.info->base; ancestor; ancestor = ancestor->base) {
            // An unregistered ancestor has no class table that could be fetched below.
            ASSERT_TRUE(ancestor->registered) << FullPath(entry);
            lua_rawgeti(L, LUA_REGISTRYINDEX, entry.info->classTable);
            lua_rawgeti(L, LUA_REGISTRYINDEX, ancestor->classTable);
            lua_pushnil(L);
            while (lua_next(L, -2)) {
                // Works on a copy of the key, because lua_next needs the original unchanged to
                // find the next pair. From the top the stack now holds name, value, key, ancestor
                // table and class table.
                lua_pushvalue(L, -2);
                const std::string name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
                // Only functions with ordinary names are compared. Names starting with two
                // underscores and New are left out, as a class may have its own.
                if (lua_isfunction(L, -2) && !name.empty() && name.rfind("__", 0) != 0 && name != "New" &&
                    !overridden(ancestor)) {
                    // The class table is at -5. This read goes through metatables, unlike the raw
                    // ones above, since inheritance is what is being tested; it replaces the name
                    // with the value found.
                    lua_gettable(L, -5);
                    EXPECT_TRUE(lua_rawequal(L, -1, -2))
                        << FullPath(entry) << " misses " << ancestor->fullName << "." << name;
                    ++checked;
                }
                // Removes the value and the name, or the result that took the name's place, and
                // leaves the key for lua_next.
                lua_pop(L, 2);
            }
            lua_pop(L, 2);
        }
    }
    // Without this the test would also pass if the filter above let no class through.
    EXPECT_GT(checked, 20);
    // Back at the height noted after the marker was pushed: the walk took off all it put on.
    EXPECT_EQ(lua_gettop(L), top);
}

// A place kept without members: reading a name gives the ordinary missing
// member result, and a handle of its type names the type.
TEST_F(BindSequenceTest, APlaceWithoutMembersAnswersLikeAnyClass) {
    for (const char* path :
         {"Engine.Rendering.CommandBuffer", "Media.Video.Playback.MediaPlayer", "Engine.UI.Image"}) {
        // Both an error and nil are accepted for an unknown name; only a real value fails.
        const std::string missing = "local ok, v = pcall(function() return " + std::string(path) +
                                    ".NoSuchMember end)\nassert(not ok or v == nil)";
        EXPECT_TRUE(state.DoString(missing)) << path;
    }
    Engine::GameObject* object = Engine::GameObject::Create("Picture");
    Engine::Binding::Push(state.L(), object->AddComponent<Engine::UI::Image>());
    lua_setglobal(state.L(), "picture");
    // A handle prints as the object's name followed by the full type name in brackets.
    EXPECT_TRUE(Holds("tostring(picture) == 'Picture (Engine.UI.Image)'"));
    EXPECT_TRUE(
        state.DoString("local ok, v = pcall(function() return picture.NoSuchMember end)\n"
                       "assert(not ok or v == nil)"));
    // Calling an unknown method has to end in a script error that pcall can catch, with a text as
    // its message.
    EXPECT_TRUE(
        state.DoString("local ok, e = pcall(function() picture:NoSuchMethod() end)\n"
                       "assert(not ok and type(e) == 'string', tostring(e))"));
    Engine::Object::DestroyImmediate(object);
    // The nested names under a place without members must still be reachable.
    EXPECT_TRUE(Holds("Media.Video.Playback.MediaPlayerEvent.EventType ~= nil"));
    EXPECT_TRUE(Holds("type(Media.Video.Playback.MediaPlayer.VideoFrameCallback) == 'function'"));
}

}  // namespace
}  // namespace TesselFrameWork
