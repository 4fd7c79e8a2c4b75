#include "native/SdkSingleton.h"

#include <gtest/gtest.h>

#include "core/device/DeceviceInfoManager.h"
#include "core/device/SystemTool.h"
#include "native/NativeJava.h"
#include "platform/app/Application.h"
#include "platform/device/DeviceFacts.h"
#include "support/TempDir.h"

namespace TesselFrameWork {
namespace {

using Type = DeceviceInfoManager::DecviceType;

class SdkSingletonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NativeJava::Clear();
        Engine::DeviceFacts::Reset();
        Engine::Application::SetDataPath(data_.Path());
        Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
        SdkSingleton::IS_SDK = true;
        SdkSingleton::InstallAsDeviceBridge();
    }
    void TearDown() override {
        DeviceBridge::Install(nullptr);
        NativeJava::Clear();
        Engine::DeviceFacts::Reset();
        Engine::Application::Reset();
        SdkSingleton::IS_SDK = true;
    }
    SdkSingleton& sdk() { return *SdkSingleton::Instance(); }
    TesselTest::TempDir data_;
};

TEST_F(SdkSingletonTest, ProcessorFiguresComeFromTheDeviceInfoClass) {
    ASSERT_TRUE(NativeJava::SetAnswer("com.drovanne.qalvine.DeviceInfo.GetCPUMaxFreqMHz=1800000"));
    NativeJava::SetAnswer(SdkSingleton::DEVICE_INFO, "getNumberOfCPUCores", "7");
    EXPECT_EQ(sdk().GetCPUMaxFreqMHz(), 1800000);
    EXPECT_EQ(sdk().GetNumberOfCPUCores(), 7);

    Engine::Screen::SetResolution(1080, 2340);
    Engine::SystemInfo::SetSystemMemorySize(6000);
    DeceviceInfoManager info;
    info.InitSystemInfo();
    EXPECT_EQ(info.getPlatform(), "and");
    EXPECT_EQ(info.getPlatformInt(), 20);
    EXPECT_EQ(info.GetSystemMemory(), 6000);
    EXPECT_EQ(info.GetDecevieTpye(), Type::MIDDLE);  // 1501000..1899999 with fewer than 8 cores
}

TEST_F(SdkSingletonTest, ANativeFaultDuringStartUpGivesNoFigureInsteadOfStopping) {
    NativeJava::SetFault(SdkSingleton::DEVICE_INFO, "GetCPUMaxFreqMHz", "java.lang.SecurityException");
    // getNumberOfCPUCores has no answer at all: a missing native method.
    EXPECT_THROW(sdk().GetCPUMaxFreqMHz(), NativeException);
    Engine::Screen::SetResolution(1080, 1920);
    Engine::SystemInfo::SetSystemMemorySize(4000);
    DeceviceInfoManager info;
    EXPECT_NO_THROW(info.InitSystemInfo());
    EXPECT_EQ(info.GetDecevieTpye(), Type::HIGH);
    EXPECT_EQ(info.GetHttpHeaderStr(), "_medium");
}

TEST_F(SdkSingletonTest, FallbacksOffAndroidOrWithTheSwitchOff) {
    NativeJava::SetAnswer(SdkSingleton::DEVICE_INFO, "GetCPUMaxFreqMHz", "1800000");
    NativeJava::SetAnswer(SdkSingleton::NIMBEL_UTIL, "getADIDStr", "ad-id");
    Engine::SystemInfo::SetDeviceUniqueIdentifier("engine-id");
    EXPECT_EQ(sdk().getStaticReturnString(SdkSingleton::NIMBEL_UTIL, "getADIDStr"), "ad-id");
    EXPECT_EQ(sdk().getStaticReturnString(SdkSingleton::NIMBEL_UTIL, "missing"), "");

    Engine::Application::SetPlatform(Engine::RuntimePlatform::Linux);
    EXPECT_EQ(sdk().GetCPUMaxFreqMHz(), -1);
    EXPECT_EQ(sdk().GetNumberOfCPUCores(), -1);
    EXPECT_EQ(sdk().GetFreeStorageSpace(), 1024);
    EXPECT_EQ(sdk().getStaticReturnString(SdkSingleton::NIMBEL_UTIL, "getADIDStr"), "");
    EXPECT_EQ(sdk().GetLoginUUID(), "");
    EXPECT_EQ(sdk().GetNotchHeight(), 0);

    SdkSingleton::IS_SDK = false;
    EXPECT_EQ(sdk().GetLoginUUID(), "engine-id");
    sdk().SetLogSwitch(true);
    sdk().initGame();
    EXPECT_TRUE(sdk().LogSwitch());  // nothing at all with the switch off
}

TEST_F(SdkSingletonTest, StorageLoginIdAndStart) {
    NativeJava::SetAnswer(SdkSingleton::NIMBEL_UTIL, "GetFreeStorageSpace", "-1");
    EXPECT_EQ(sdk().GetFreeStorageSpace(), 1024);
    NativeJava::SetAnswer(SdkSingleton::NIMBEL_UTIL, "GetFreeStorageSpace", "40");
    EXPECT_EQ(sdk().GetFreeStorageSpace(), 40);
    NativeJava::SetAnswer(SdkSingleton::NIMBEL_UTIL, "GetFreeStorageSpace", "4294967336");  // 2^32 + 40
    EXPECT_EQ(sdk().GetFreeStorageSpace(), 40);

    NativeJava::SetAnswer("activity.GetUUID=login-42");
    DeceviceInfoManager::Instance()->InitPlatform();
    EXPECT_EQ(SystemTool::GetDeviceUniqueIdentifier(), "login-42");

    NativeJava::SetAnswer(SdkSingleton::NIMBEL_UTIL, "initGame", "");
    sdk().initGame();
    EXPECT_EQ(NativeJava::LastCall(), "com.drovanne.qalvine.NimbelUtil.initGame");
    EXPECT_FALSE(sdk().LogSwitch());
    EXPECT_FALSE(NativeJava::SetAnswer("no-equals-sign"));
}

TEST_F(SdkSingletonTest, AppExitEndsTheAppWithOrWithoutTheActivity) {
    struct Case {
        bool sdkSwitch;
        Engine::RuntimePlatform platform;
        const char* activityAnswer;  // nullptr: the activity does not know "exit"
        bool activityCalled;
    };
    const Case cases[] = {
        {true, Engine::RuntimePlatform::Android, "", true},
        {true, Engine::RuntimePlatform::Android, nullptr, true},  // a native fault still quits
        {true, Engine::RuntimePlatform::Linux, "", false},
        {false, Engine::RuntimePlatform::Android, "", false},
    };
    for (const auto& c : cases) {
        NativeJava::Clear();
        Engine::Application::Reset();
        Engine::Application::SetPlatform(c.platform);
        SdkSingleton::IS_SDK = c.sdkSwitch;
        if (c.activityAnswer)
            NativeJava::SetAnswer(NativeJava::ACTIVITY, "exit", c.activityAnswer);
        sdk().AppExit();
        EXPECT_TRUE(Engine::Application::IsQuitting()) << c.sdkSwitch << " " << static_cast<int>(c.platform);
        EXPECT_EQ(NativeJava::LastCall() == "activity.exit", c.activityCalled)
            << c.sdkSwitch << " " << static_cast<int>(c.platform);
    }
}

}  // namespace
}  // namespace TesselFrameWork
