/*
 * Checks that the looper releases queued script references after a frame, and that it appears and
 * goes with its host's state. A LuaManager made by hand has its looper as soon as OpenLuaVM
 * returns, while the singleton spreads its opening over three further frames and puts the looper
 * on its own object.
 */
#include "core/script/LuaLooper.h"

#include <gtest/gtest.h>

#include "core/script/LuaManager.h"
#include "platform/binding/Reference.h"
#include "support/PlayerFixture.h"

namespace TesselFrameWork {
namespace {

class LuaLooperTest : public TesselTest::PlayerFixture {};

TEST_F(LuaLooperTest, ReleasesQueuedReferencesAfterEachFrame) {
    LuaManager host;
    EXPECT_EQ(host.Looper(), nullptr);
    host.OpenLuaVM(true, false);
    ASSERT_NE(host.Looper(), nullptr);

    lua_State* L = host.Lua()->L();
    ASSERT_TRUE(host.Lua()->DoString("function f() end"));
    lua_getglobal(L, "f");
    auto ref =
        std::make_unique<Engine::Binding::ScriptFunction>(Engine::Binding::ScriptFunction::FromStack(L, -1));
    lua_pop(L, 1);
    const auto& core = host.Runtime()->Refs();
    // The reference waits in the pending list even after its wrapper is destroyed; the next frame
    // empties the list.
    ref->ReleaseLater();
    ref.reset();
    EXPECT_FALSE(core->pending.empty());
    Step();
    EXPECT_TRUE(core->pending.empty());

    host.Dispose();
    EXPECT_EQ(host.Looper(), nullptr);
    Step();  // the looper's object is gone with the state
}

TEST_F(LuaLooperTest, TheSingletonHostOpensOverFramesAsARoutine) {
    LuaManager* host = SingletonMono<LuaManager>::Instance();
    ASSERT_NE(host, nullptr);
    int steps = 0;
    LuaManager::Registry registry;
    registry.bind = [&](Engine::LuaState&) { ++steps; };
    registry.initCallbacks = [&](Engine::LuaState&) { ++steps; };
    registry.start = [&](Engine::LuaState&) { ++steps; };
    LuaManager::InstallRegistry(registry);
    bool opened = false;
    host->OpenLuaVM(true, false, [&] { opened = true; });
    EXPECT_TRUE(host->isOpenLuaVM());
    EXPECT_EQ(steps, 0);
    Step();
    EXPECT_EQ(steps, 1);
    Step();
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(opened);
    Step();
    EXPECT_EQ(steps, 3);
    // The callback comes in the same frame as the last registry step, not one later.
    EXPECT_TRUE(opened);
    ASSERT_NE(host->Looper(), nullptr);
    EXPECT_EQ(host->Looper()->gameObject(), host->gameObject());  // on the host's own object

    host->Dispose();
    EXPECT_FALSE(host->isOpenLuaVM());
    Step();  // the host's object goes at the end of the frame
    LuaManager* next = SingletonMono<LuaManager>::Instance();
    EXPECT_NE(next, nullptr);
    EXPECT_FALSE(next->isOpenLuaVM());
    // The steps capture locals by reference, so the static registry must not keep them beyond this
    // test.
    LuaManager::InstallRegistry(LuaManager::Registry{});
    next->Dispose();
}

}  // namespace
}  // namespace TesselFrameWork
