#include "BindingFixture.h"

#include "scripting/bindings/Wraps.h"

namespace TesselTest {

void BindingFixture::SetUp() {
    PlayerFixture::SetUp();
    TesselFrameWork::InstallScriptBindings();
    host.OpenLuaVM(true, false);
}

void BindingFixture::TearDown() {
    host.Dispose();
    PlayerFixture::TearDown();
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
    Run("function __eval() return tostring(" + expression + ") end");
    return host.InvokeFunction<std::string>("__eval");
}

}  // namespace TesselTest
