// NotchScreenAdaptive from the scripts, with the notch height from the
// simulated Android layer through the native bridge.
#include "BindingFixture.h"
#include "core/device/DeviceBridge.h"
#include "core/screen/ScreenAdaptation.h"
#include "native/SdkSingleton.h"
#include "platform/app/Application.h"
#include "platform/binding/Convert.h"
#include "platform/native/SimulatedAndroid.h"
#include "platform/ui/RectTransform.h"

namespace TesselTest {
namespace {

class NotchBindingTest : public BindingFixture {
  protected:
    // The bridge is installed process-wide, so it is taken out here; otherwise a later test would
    // still reach the simulated Android layer.
    void TearDown() override {
        TesselFrameWork::DeviceBridge::Install(nullptr);
        BindingFixture::TearDown();
    }
};

TEST_F(NotchBindingTest, ResetAddsTheNativeNotchAgainAndFieldsReadAndWrite) {
    using TesselFrameWork::NotchScreenAdaptive;
    // Platform, method table and bridge are set up before the component is added, because adding
    // it already takes the notch height and resizes the element.
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
    std::string error;
    ASSERT_TRUE(Engine::SimulatedAndroid::Instance().LoadTable(
        R"({"methods": {"activity.GetNotchHeight": 80}})", &error))
        << error;
    TesselFrameWork::SdkSingleton::Instance()->InstallAsDeviceBridge();
    Engine::RectTransform* rt = Engine::RectTransform::CreateObject("Element");
    // The size has to be set first as well: adding the component turns 100 into 100 + 80 = 180.
    rt->SetSizeDelta({100, 100});
    auto* adaptive = rt->gameObject()->AddComponent<NotchScreenAdaptive>();  // AddHeight
    EXPECT_EQ(adaptive->notchHeight, 80);
    EXPECT_EQ(rt->sizeDelta().y, 180);
    Engine::Binding::Convert<NotchScreenAdaptive*>::Push(host.Lua()->L(), adaptive);
    lua_setglobal(host.Lua()->L(), "notch");
    // A reset adds the notch to the current height and does not go back to the first one: 180 + 80
    // + 80 = 340.
    Run("notch:ResetScreenAdaptive()\nnotch:ResetScreenAdaptive()");
    EXPECT_EQ(rt->sizeDelta().y, 340);
    EXPECT_EQ(Eval("notch.notchHeight"), "80");
    EXPECT_EQ(Eval("notch.bottomHeight"), "34");
    EXPECT_EQ(Eval("notch.defaultAnchoredPosition.x"), "-1");
    // Writing back the type just read checks that the enum survives the trip through Lua.
    Run("local t = notch.type\nnotch.type = t\nnotch.bottomHeight = 50\nnotch.notchHeight = 10\n"
        "notch.defaultAnchoredPosition = Engine.Vector2.New(3, 4)");
    EXPECT_EQ(adaptive->type, NotchScreenAdaptive::AdaptiveType::AddHeight);
    EXPECT_EQ(adaptive->bottomHeight, 50);
    EXPECT_EQ(adaptive->defaultAnchoredPosition, (Engine::Vector2{3, 4}));
    // The reset uses the height written by the script and not the device's: 340 + 10 = 350, where
    // 80 would give 420. The new bottomHeight plays no part in this result.
    Run("notch:ResetScreenAdaptive()");
    EXPECT_EQ(rt->sizeDelta().y, 350);
    EXPECT_EQ(Eval("notch == notch"), "true");
}

}  // namespace
}  // namespace TesselTest
