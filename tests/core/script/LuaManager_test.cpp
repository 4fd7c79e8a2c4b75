/*
 * Exercises the script host without a player: chunks are written into temporary folders, the host
 * loads them by key, and the results are read from the Lua stack or from the recorded error views.
 * Unless a test installs a frame runner, OpenLuaVM finishes all its steps inside the call;
 * ManualFrames spreads them out so that a test can look between them. The tests also fix how
 * failures travel: a script error is reported to the view manager and thrown to the caller, with
 * the stack left at its old height. The registry of opening steps is static, so the fixture
 * empties it after each test.
 */
#include "core/script/LuaManager.h"

#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/script/LuaChunkKey.h"
#include "support/RecordingViews.h"
#include "support/TempDir.h"

using TesselTest::RecordingViews;

namespace TesselFrameWork {
namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes exact, which the compiled chunk further down depends on. The
    // temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << text;
}

// Keeps the text of the script errors that the host reports, and checks that each is classed as a
// code exception to be sent on. Tests count the messages to see that an error is reported once.
class RecordingViewManager : public RecordingViews {
  public:
    void PopErrorViewAndReportServer(const std::string& content, ClientExceptionType type, CrashType crash,
                                     bool report, const std::string&, const std::function<void()>&,
                                     const std::string&, const std::function<void()>&) override {
        EXPECT_EQ(type, ClientExceptionType::CODE_EXCEPTION);
        EXPECT_EQ(crash, CrashType::EXCEPTION);
        EXPECT_TRUE(report);
        messages.push_back(content);
    }
    std::vector<std::string> messages;
};

// Frames run by hand: each OpenLuaVM step waits for the next RunFrame.
struct ManualFrames {
    std::deque<std::function<void()>> next;
    void RunFrame() {
        // The queue is moved out before anything runs, because an opening step queues its
        // successor. That successor lands in the emptied queue and waits for the next RunFrame
        // instead of running in this one.
        auto due = std::move(next);
        next.clear();
        for (auto& action : due)
            action();
    }
};

// Installs a registry with only the given steps.
LuaManager::Registry Steps(LuaManager::StateStep bind, LuaManager::StateStep init = {},
                           LuaManager::StateStep start = {}) {
    LuaManager::Registry registry;
    registry.bind = std::move(bind);
    registry.initCallbacks = std::move(init);
    registry.start = std::move(start);
    return registry;
}

class LuaManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The package folder serves both as the chunk source and as the streaming assets, while
        // the data folder is the writable side that language files may come from.
        host.SetChunkSource(std::make_shared<PackagedLuaSource>(package.Path()));
        host.SetViewManager(&views);
        host.SetAppAssetPath(data.Path());
        host.SetStreamingAssetsPath(package.Path());
    }
    // The steps that tests install capture their locals by reference; the static registry must not
    // carry them into the next test.
    void TearDown() override { LuaManager::InstallRegistry(LuaManager::Registry{}); }

    // Without a frame runner the host is fully open when this returns. The second argument leaves
    // out the AppMain entry, so no such chunk is needed.
    void OpenNow() { host.OpenLuaVM(true, false); }
    int Top() { return lua_gettop(host.Lua()->L()); }

    // The folders and views are declared before the host, so they are destroyed after it and
    // remain valid while it closes its state.
    TesselTest::TempDir package;
    TesselTest::TempDir data;
    RecordingViewManager views;
    LuaManager host;
};

// A key is made of the last directory and the file name. A name without a directory gets "Lua" in
// that place, and an ending that is already there is not doubled.
TEST(LuaChunkKeyTest, MapsNamesToKeys) {
    const std::pair<const char*, const char*> cases[] = {
        {"Start/AppMain", "Lua.Start.AppMain.lua.bytes"},
        {"Start/Config", "Lua.Start.Config.lua.bytes"},
        {"Start/EditorMain", "Lua.Start.EditorMain.lua.bytes"},
        {"Hall/Views/HallView", "Lua.Views.HallView.lua.bytes"},  // only the last directory
        {"Config", "Lua.Lua.Config.lua.bytes"},                   // no directory
        {"/Config", "Lua.Lua./Config.lua.bytes"},                 // only a leading "/"
        {"Start/AppMain.lua", "Lua.Start.AppMain.lua.bytes"},
        {"Start/AppMain.lua.bytes", "Lua.Start.AppMain.lua.bytes"},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(LuaChunkKey(name), key) << name;
}

TEST_F(LuaManagerTest, PackagedSourcePrefersPackedFormAndStaysInsideThePackage) {
    // The plain form lies directly under the package root. The packed form below lies under Lua/
    // and ends in .lua.bytes.
    WriteFile(package / "Start/AppMain.lua", "plain");
    PackagedLuaSource source(package.Path());
    auto chunk = source.ReadLua("Lua.Start.AppMain.lua.bytes");
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->bytes, "plain");
    EXPECT_FALSE(chunk->packed);

    // The plain file is still there, so this read shows that the packed form wins when both exist.
    WriteFile(package / "Lua/Start/AppMain.lua.bytes", "packed");
    chunk = source.ReadLua("Lua.Start.AppMain.lua.bytes");
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->bytes, "packed");
    EXPECT_TRUE(chunk->packed);

    // This file really exists next to the package, so the refusal below cannot be put down to a
    // missing file.
    WriteFile(package.Path().parent_path() / "outside.lua", "secret");
    EXPECT_FALSE(source.ReadLua(LuaChunkKey("Start/..\\..\\outside")));
    // Refused for its empty directory part; the next key is refused for its first part, although
    // Start/AppMain exists.
    EXPECT_FALSE(source.ReadLua("Lua..x.lua.bytes"));
    EXPECT_FALSE(source.ReadLua("Art.Start.AppMain.lua.bytes"));
}

TEST_F(LuaManagerTest, OpensOverFourFramesAndRunsThePendingActionAtTheEnd) {
    ManualFrames frames;
    // The runner only stores the action. The OpenLuaVM call counts as the first of the four
    // frames, and three RunFrame calls give the rest.
    host.SetFrameRunner([&](std::function<void()> action) { frames.next.push_back(std::move(action)); });
    std::vector<std::string> steps;
    LuaManager::InstallRegistry(Steps([&](Engine::LuaState&) { steps.push_back("bind"); },
                                      [&](Engine::LuaState&) { steps.push_back("init"); },
                                      [&](Engine::LuaState&) { steps.push_back("start"); }));
    host.onOpenFunc = [&] { steps.push_back("onOpen"); };
    bool called = false;
    host.OpenLuaVM(true, false, [&] { called = true; });

    ASSERT_TRUE(host.isOpenLuaVM());  // the state exists from the first step on
    // _LOADED is Lua's table of loaded modules. Finding cjson in it shows that the library is
    // registered before any registry step runs.
    lua_getfield(host.Lua()->L(), LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(host.Lua()->L(), -1, "cjson");
    EXPECT_TRUE(lua_istable(host.Lua()->L(), -1));
    lua_settop(host.Lua()->L(), 0);
    EXPECT_TRUE(steps.empty());

    frames.RunFrame();
    EXPECT_EQ(steps, std::vector<std::string>{"bind"});
    // A second opening during the later steps finds the state and only calls back.
    bool second = false;
    host.OpenLuaVM(true, false, [&] { second = true; });
    EXPECT_TRUE(second);

    frames.RunFrame();
    EXPECT_EQ(steps, (std::vector<std::string>{"bind", "init"}));
    EXPECT_FALSE(called);
    // The openLuaVM flag is set only when the opening has finished, whereas isOpenLuaVM() is
    // already true once the state exists.
    EXPECT_FALSE(host.openLuaVM);
    frames.RunFrame();
    // Also without an entry the opening ends with the flag and the pending action.
    EXPECT_EQ(steps, (std::vector<std::string>{"bind", "init", "start", "onOpen"}));
    EXPECT_TRUE(called);
    EXPECT_TRUE(host.openLuaVM);
    // The hook is cleared after use, so a later opening would not call it again.
    EXPECT_FALSE(host.onOpenFunc);
}

TEST_F(LuaManagerTest, DisposeDropsTheRemainingOpeningSteps) {
    ManualFrames frames;
    host.SetFrameRunner([&](std::function<void()> action) { frames.next.push_back(std::move(action)); });
    int binds = 0;
    LuaManager::InstallRegistry(Steps([&](Engine::LuaState&) { ++binds; }));
    bool called = false;
    host.OpenLuaVM(true, false, [&] { called = true; });
    host.Dispose();
    EXPECT_FALSE(host.isOpenLuaVM());
    // The step queued before Dispose is still in the queue and does run here; it must notice that
    // its state is gone and stop, without calling bind or queuing more.
    frames.RunFrame();
    frames.RunFrame();
    frames.RunFrame();
    EXPECT_EQ(binds, 0);
    EXPECT_FALSE(called);
}

TEST_F(LuaManagerTest, AFailingStepStopsTheOpening) {
    // With no frame runner the step runs inside OpenLuaVM, so its exception comes straight out of
    // that call. The init step fails the test if it is reached.
    LuaManager::InstallRegistry(Steps(
        [&](Engine::LuaState&) {
            throw Engine::Binding::ScriptException("create table TesselFrameWork fail");
        },
        [&](Engine::LuaState&) { FAIL() << "ran after a failed bind"; }));
    bool called = false;
    EXPECT_THROW(host.OpenLuaVM(true, false, [&] { called = true; }), Engine::Binding::ScriptException);
    EXPECT_FALSE(called);
    EXPECT_FALSE(host.openLuaVM);
}

TEST_F(LuaManagerTest, AppStartRunsTheEntryThroughTheChunkReader) {
    WriteFile(package / "Start/AppMain.lua",
              "AppMain = {}\n"
              "function AppMain.Entrance() entered = require('cjson').encode({ok = true}) end\n");
    // The second argument makes the opening load Start/AppMain and call AppMain.Entrance, which
    // leaves its result in a global.
    host.OpenLuaVM(true, true);
    EXPECT_TRUE(host.openLuaVM);
    EXPECT_EQ(host.InvokeFunction<std::string>("tostring", std::string("x")), "x");
    lua_getglobal(host.Lua()->L(), "entered");
    EXPECT_STREQ(lua_tostring(host.Lua()->L(), -1), "{\"ok\":true}");
    lua_pop(host.Lua()->L(), 1);
}

TEST_F(LuaManagerTest, ScriptErrorsAreRoutedRaisedAndLeaveTheStackAlone) {
    WriteFile(package / "Start/Broken.lua", "error('broken on purpose')");
    WriteFile(package / "Start/Mod.lua", "Mod = {}\nfunction Mod.Fail() error('fail in call') end\n");
    OpenNow();
    // Compared after each kind of failure: a value left behind by an error path would add up over
    // the life of the state.
    const int top = Top();
    try {
        host.DoFile("Start/Broken");
        FAIL() << "no error";
    } catch (const Engine::Binding::ScriptException& error) {
        EXPECT_NE(std::string(error.what()).find("broken on purpose"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("stack traceback"), std::string::npos);
    }
    ASSERT_EQ(views.messages.size(), 1u);
    EXPECT_NE(views.messages[0].find("broken on purpose"), std::string::npos);
    EXPECT_EQ(Top(), top);

    host.DoFile("Start/Mod");
    EXPECT_THROW(host.CallFunction("Mod.Fail"), Engine::Binding::ScriptException);
    EXPECT_THROW(host.InvokeFunction<int>("Mod.Fail", 1), Engine::Binding::ScriptException);
    // One message from DoFile and one from each of the two failing calls: an error is neither
    // swallowed nor reported twice.
    EXPECT_EQ(views.messages.size(), 3u);
    EXPECT_EQ(Top(), top);

    try {
        host.DoFile("Start/Missing");
        FAIL() << "no error";
    } catch (const Engine::Binding::ScriptException& error) {
        // rfind with position 0 tests for a prefix, so text may follow the message, such as a
        // traceback.
        EXPECT_EQ(std::string(error.what()).rfind("cannot open Start/Missing: No such file or directory", 0),
                  0u);
    }
    EXPECT_EQ(Top(), top);
}

TEST_F(LuaManagerTest, CallsByDottedName) {
    WriteFile(package / "Start/Calc.lua",
              "Calc = {inner = {}}\n"
              "function Calc.Add(a, b) return a + b end\n"
              "function Calc.inner.Echo(s, flag) last = {s, flag}; return s end\n"
              "function Calc.IsBig(n) return n > 10 end\n"
              "Derived = setmetatable({}, {__index = Calc})\n");
    OpenNow();
    host.DoFile("Start/Calc");
    const int top = Top();
    // The arguments are pushed in order and the one result is converted to the template type, here
    // 2 + 3 = 5.
    EXPECT_EQ(host.InvokeFunction<int>("Calc.Add", 2, 3), 5);
    EXPECT_EQ(host.InvokeFunction<std::string>("Calc.inner.Echo", std::string("hi"), true), "hi");
    EXPECT_TRUE(host.InvokeFunction<bool>("Calc.IsBig", 11));
    // Missing, non-function and inherited-only names do nothing and give the default.
    EXPECT_EQ(host.InvokeFunction<int>("Calc.Missing", 1), 0);
    EXPECT_EQ(host.InvokeFunction<int>("Nowhere.Add", 1, 2), 0);
    // Derived reaches Add only through __index. The lookup by path does not follow metatables, so
    // the result is the default 0, where a script making the same call would get 3.
    EXPECT_EQ(host.InvokeFunction<int>("Derived.Add", 1, 2), 0);
    EXPECT_NO_THROW(host.CallFunction("Derived.Add", 1, 2));
    // Calc is a table and not a function, so the call is skipped and the default of the asked
    // type, an empty string, comes back.
    EXPECT_EQ(host.InvokeFunction<std::string>("Calc", 1), "");
    EXPECT_EQ(Top(), top);
    // Names that lead to no function are not errors: nothing was reported to the views.
    EXPECT_TRUE(views.messages.empty());

    auto table = host.GetTable("Calc.inner");
    ASSERT_TRUE(table);
    EXPECT_FALSE(host.GetTable("Calc.Add"));
    // The table handle is deliberately kept across Dispose. It must see that the state has gone
    // and not touch it.
    host.Dispose();
    EXPECT_FALSE(table.IsAlive());  // inert once the state is gone
    EXPECT_EQ(host.InvokeFunction<int>("Calc.Add", 2, 3), 0);
}

TEST_F(LuaManagerTest, RequireGoesThroughTheChunkReaderOnly) {
    WriteFile(package / "Lib/Util.lua", "return {answer = 42}");
    OpenNow();
    // The dots in a module name take the place of slashes, so Lib.Util is found as Lib/Util.lua in
    // the package.
    ASSERT_TRUE(host.Lua()->DoString("util = require('Lib.Util')"));
    host.Lua()->PushPath("util.answer");
    EXPECT_EQ(lua_tointeger(host.Lua()->L(), -1), 42);
    lua_pop(host.Lua()->L(), 1);
    auto status = host.Lua()->DoString("require('Lib.Nothing')");
    ASSERT_FALSE(status);
    // The message names the key that was looked up, which shows that the search went through the
    // chunk reader.
    EXPECT_NE(status.message.find("Lua.Lib.Nothing.lua.bytes"), std::string::npos);
    // cjson.safe has no file in the package and is still found, because it is registered with the
    // state.
    EXPECT_TRUE(host.Lua()->DoString("assert(require('cjson.safe').decode('[1]')[1] == 1)"));
}

TEST_F(LuaManagerTest, DeciphersOnlyPackedChunks) {
    WriteFile(package / "Lua/Start/Packed.lua.bytes", "qbdlfe = 1");  // "packed = 1" shifted by one
    WriteFile(package / "Start/Plain.lua", "plain = 1");
    // Takes each letter from b to z back by one and leaves the rest alone, so the spaces, the "="
    // and the "1" survive.
    host.SetDecipher([](std::string& bytes) {
        for (char& c : bytes)
            if (c >= 'b' && c <= 'z')
                --c;
    });
    OpenNow();
    host.DoFile("Start/Packed");
    // If this chunk were deciphered too, "plain" would turn into "okahm" and the global read below
    // would be nil, giving 0 instead of 1.
    host.DoFile("Start/Plain");
    EXPECT_EQ(host.InvokeFunction<int>("tonumber", std::string("1")), 1);
    lua_State* L = host.Lua()->L();
    lua_getglobal(L, "packed");
    lua_getglobal(L, "plain");
    EXPECT_EQ(lua_tointeger(L, -2), 1);
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    lua_settop(L, 0);
}

TEST_F(LuaManagerTest, EmptyValuesWithoutAState) {
    // The host has not been opened here. Getters give zero or empty values and actions do nothing,
    // so callers need not check for a state first.
    EXPECT_EQ(host.Memory(), 0);
    EXPECT_EQ(host.Version(), "");
    EXPECT_EQ(host.GetStack(), "");
    EXPECT_FALSE(host.GetTable("Anything"));
    EXPECT_NO_THROW(host.DoFile("Start/Missing"));
    EXPECT_NO_THROW(host.CallFunction("Anything.Else", 1));
    EXPECT_NO_THROW(host.LuaGC());
    EXPECT_NO_THROW(host.AppStart());
}

TEST_F(LuaManagerTest, MemoryVersionAndStack) {
    WriteFile(package / "Start/Config.lua", "Config = {Version = '1.181.1'}");
    OpenNow();
    const int64_t memory = host.Memory();
    EXPECT_GT(memory, 0);
    // The figure is in bytes but made of whole kilobytes, the unit in which Lua counts its memory.
    EXPECT_EQ(memory % 1024, 0);
    // The value comes from Config.Version in the packaged Start/Config chunk, which this test does
    // not load itself.
    EXPECT_EQ(host.Version(), "1.181.1");
    EXPECT_EQ(host.GetStack().rfind("stack traceback", 0), 0u);
    EXPECT_NO_THROW(host.LuaGC());
}

TEST_F(LuaManagerTest, LanguageFilesRunOnlyFromTheLanguageFolder) {
    WriteFile(data / "Language/en.lua", "lang = 'data'");
    WriteFile(package / "Language/pt.lua", "lang = 'packaged'");
    WriteFile(data / "Other/evil.lua", "lang = 'evil'");
    OpenNow();
    // Reads the global that the last language file set and pops it again, so the stack stays level
    // between the calls.
    auto lang = [&] {
        lua_getglobal(host.Lua()->L(), "lang");
        std::string value = lua_isstring(host.Lua()->L(), -1) ? lua_tostring(host.Lua()->L(), -1) : "";
        lua_pop(host.Lua()->L(), 1);
        return value;
    };
    int callbacks = 0;
    host.RequireLanguage("Language/en.lua", [&] { ++callbacks; });
    EXPECT_EQ(lang(), "data");
    // This file exists only in the package, so it is found there after the data folder has nothing
    // to offer.
    host.RequireLanguage("Language/pt.lua", [&] { ++callbacks; });
    EXPECT_EQ(lang(), "packaged");
    // In order: an existing file in another folder, a path that starts in Language but climbs out
    // of it, an absolute path, and a name that does not exist. None may change lang.
    for (const char* refused :
         {"Other/evil.lua", "Language/../Other/evil.lua", "/etc/passwd", "Language/none.lua"})
        host.RequireLanguage(refused, [&] { ++callbacks; });
    EXPECT_EQ(lang(), "packaged");
    // Two files that ran and four names that did not: 2 + 4 = 6.
    EXPECT_EQ(callbacks, 6);  // the callback runs also when nothing ran
}

TEST_F(LuaManagerTest, AFailingLanguageFileRaisesToTheCaller) {
    WriteFile(data / "Language/bad.lua", "error('bad pack')");
    OpenNow();
    bool called = false;
    // A file that runs and fails differs from one that is refused: the error is thrown and the
    // callback is skipped.
    EXPECT_THROW(host.RequireLanguage("Language/bad.lua", [&] { called = true; }),
                 Engine::Binding::ScriptException);
    EXPECT_FALSE(called);
    EXPECT_EQ(views.messages.size(), 1u);
}

TEST_F(LuaManagerTest, PrecompiledChunksAreRefusedWhereverTheHostRunsThem) {
    OpenNow();
    ASSERT_TRUE(host.Lua()->DoString("dumped = string.dump(function() ran = true end)"));
    lua_getglobal(host.Lua()->L(), "dumped");
    size_t size = 0;
    const char* bytes = lua_tolstring(host.Lua()->L(), -1, &size);
    // Copied with its length because compiled code contains zero bytes, and before the pop because
    // Lua owns the buffer.
    const std::string chunk(bytes, size);
    lua_pop(host.Lua()->L(), 1);
    WriteFile(package / "Start/Compiled.lua", chunk);
    WriteFile(data / "Language/compiled.lua", chunk);
    const std::string refused = "precompiled chunks are refused";
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The three ways that throw to the caller. The same chunk goes through require further down,
    // which gives a failed status instead.
    const Case cases[] = {
        {"DoFile", [&] { host.DoFile("Start/Compiled"); }},
        {"RunBytes", [&] { host.RunBytes(chunk, "Start/Compiled"); }},
        {"language file", [&] { host.RequireLanguage("Language/compiled.lua"); }},
    };
    for (const Case& c : cases) {
        try {
            c.run();
            // ADD_FAILURE does not leave the test, so the remaining ways are still tried after one
            // of them fails.
            ADD_FAILURE() << c.name << ": ran";
        } catch (const Engine::Binding::ScriptException& e) {
            EXPECT_NE(std::string(e.what()).find(refused), std::string::npos) << c.name << ": " << e.what();
        }
    }
    auto status = host.Lua()->DoString("require('Start.Compiled')");
    ASSERT_FALSE(status);
    EXPECT_NE(status.message.find(refused), std::string::npos) << status.message;
    // The dumped function would have set ran, so nil shows that none of the ways executed it.
    EXPECT_TRUE(host.Lua()->DoString("assert(ran == nil)"));
}

TEST_F(LuaManagerTest, AStateOpenedWhileTheHostDisposesIsClosedToo) {
    OpenNow();
    // A finaliser that runs while the state closes opens the host again.
    lua_pushlightuserdata(host.Lua()->L(), &host);
    lua_pushcclosure(
        host.Lua()->L(),
        [](lua_State* L) {
            // The host travels as an upvalue, because a plain C function cannot capture it.
            static_cast<LuaManager*>(lua_touserdata(L, lua_upvalueindex(1)))->OpenLuaVM(true, false);
            return 0;
        },
        1);
    lua_setglobal(host.Lua()->L(), "reopen");
    // newproxy(true) makes a userdata with its own metatable, whose __gc Lua calls at the latest
    // when the state closes.
    ASSERT_TRUE(host.Lua()->DoString("getmetatable(newproxy(true)).__gc = function() reopen() end"));
    // Closing the first state runs the finaliser, which opens a second one in the same host.
    // Dispose has to close that one as well, or the host would come out of it still open.
    host.Dispose();
    EXPECT_FALSE(host.isOpenLuaVM());
    EXPECT_EQ(host.Lua(), nullptr);
}

}  // namespace
}  // namespace TesselFrameWork
