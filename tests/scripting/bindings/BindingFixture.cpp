/*
 * Opens a script host on top of the player fixture's engine and runs Lua chunks in it, reporting a
 * failure either as a test failure or as text.
 */
#include "BindingFixture.h"

#include "core/threads/LoomSingleton.h"
#include "scripting/bindings/Wraps.h"

namespace TesselTest {

void BindingFixture::SetUp() {
    PlayerFixture::SetUp();
    // The worker's queues are the process's; a quit in an earlier test closed them.
    TesselFrameWork::LoomSingleton::Worker().Reset();
    TesselFrameWork::InstallScriptBindings();
    host.OpenLuaVM(true, false);
}

void BindingFixture::TearDown() {
    // The host goes before the engine it is bound to, the reverse of SetUp's order.
    host.Dispose();
    PlayerFixture::TearDown();
    TesselFrameWork::LoomSingleton::Worker().Reset();
}

void BindingFixture::Run(const std::string& code) {
    auto status = host.Runtime()->DoBuffer(code, "=test", false);
    ASSERT_TRUE(status) << status.message;
}

std::string BindingFixture::ErrorOf(const std::string& code) {
    auto status = host.Runtime()->DoBuffer(code, "=test", false);
    return status ? std::string() : status.message;
}

std::string BindingFixture::Eval(const std::string& expression) {
    // Wrapping the expression in a global function lets its value come back through
    // InvokeFunction.
    Run("function __eval() return tostring(" + expression + ") end");
    return host.InvokeFunction<std::string>("__eval");
}

}  // namespace TesselTest
