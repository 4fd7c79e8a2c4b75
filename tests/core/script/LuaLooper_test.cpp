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
    ref->ReleaseLater();
    ref.reset();
    EXPECT_FALSE(core->pending.empty());
    Step();
    EXPECT_TRUE(core->pending.empty());

    host.Dispose();
    EXPECT_EQ(host.Looper(), nullptr);
    Step();  // the looper's object is gone with the state
}

}  // namespace
}  // namespace TesselFrameWork
