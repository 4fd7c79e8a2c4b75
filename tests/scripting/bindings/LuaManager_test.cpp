#include <string>

#include "BindingFixture.h"
#include "platform/binding/Convert.h"

namespace TesselTest {
namespace {

class LuaManagerBindingTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        Engine::Binding::PushObject(host.Lua()->L(), &host);
        lua_setglobal(host.Lua()->L(), "lm");
        Run("Mod = {}\nfunction Mod.Keep(...) kept = {n = select('#', ...), ...} end");
    }
};

TEST_F(LuaManagerBindingTest, CallFunctionPassesEveryValue) {
    Run("lm:CallFunction('Mod.Keep', 1, 'two', true, Mod)");
    EXPECT_EQ(Eval("kept.n .. ',' .. kept[1] .. ',' .. kept[2] .. ',' .. tostring(kept[3])"), "4,1,two,true");
    EXPECT_EQ(Eval("rawequal(kept[4], Mod)"), "true");
    Run("lm:CallFunction('Mod.Keep')");
    EXPECT_EQ(Eval("kept.n"), "0");
    EXPECT_EQ(ErrorOf("lm:CallFunction('Nowhere.Fn', 1)"), "");  // a missing function does nothing
    EXPECT_EQ(Eval("rawequal(lm:GetTable('Mod'), Mod)"), "true");
    EXPECT_EQ(Eval("lm:GetTable('Nowhere')"), "nil");
}

TEST_F(LuaManagerBindingTest, OpeningAndVariables) {
    Run("lm:OpenLuaVM(true, false, function() called = true end)");
    EXPECT_EQ(Eval("called"), "true");  // an open state only calls back
    EXPECT_NE(ErrorOf("lm:OpenLuaVM(true, false, nil, 4)")
                  .find("invalid arguments to method: TesselFrameWork.LuaManager.OpenLuaVM"),
              std::string::npos);
    EXPECT_EQ(Eval("lm:isOpenLuaVM()"), "true");
    EXPECT_EQ(Eval("lm.Memory:tonumber() > 0 and lm.Memory:tonumber() % 1024 == 0"), "true");
    EXPECT_NE(ErrorOf("lm.Memory = 5"), "");  // read-only
    EXPECT_EQ(Eval("lm.Lua ~= nil"), "true");
    Run("lm.onOpenFunc = function() end");
    EXPECT_EQ(Eval("lm.onOpenFunc ~= nil"), "true");
    EXPECT_TRUE(static_cast<bool>(host.onOpenFunc));
    Run("lm.onOpenFunc = nil");
    EXPECT_FALSE(static_cast<bool>(host.onOpenFunc));
    EXPECT_EQ(Eval("lm:GetStack():sub(1, 15)"), "stack traceback");
}

}  // namespace
}  // namespace TesselTest
