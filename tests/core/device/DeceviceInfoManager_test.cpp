/*
 * Checks how a device is sorted into a quality tier and how that tier, together with one stored in
 * a file, decides the download tier. TierOf is tested first as a pure function of width, memory
 * and processor figures. The fixture then replaces the native layer and the data path, so that
 * InitSystemInfo can run against chosen figures and a chosen file. The download tier in turn
 * drives the header suffix, the image scale and the pixel offset, which the tests read back.
 */
#include "core/device/DeceviceInfoManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "core/device/DeviceBridge.h"
#include "core/device/PixelOffset.h"
#include "core/device/RequestDeviceFacts.h"
#include "core/device/SystemTool.h"
#include "core/util/UtilTool.h"
#include "platform/app/Application.h"
#include "platform/device/DeviceFacts.h"
#include "support/TempDir.h"

namespace TesselFrameWork {
namespace {

using Type = DeceviceInfoManager::DecviceType;

// A native layer whose processor figures the test chooses, or which throws.
class FakeBridge : public DeviceBridge {
  public:
    // A figure of -1 means the processor is unknown, so by default the tier rests on width and
    // memory alone.
    int freq = -1;
    int cores = -1;
    int memory = 4096;
    bool throws = false;
    // Differs from the engine's identifier, so a test can tell which of the two was used.
    std::string uuid = "native-uuid";

    int GetDeviceMemory() override { return memory; }
    int GetCPUMaxFreqMHz() override {
        if (throws)
            throw std::runtime_error("java.lang.NoSuchMethodError");
        return freq;
    }
    int GetNumberOfCPUCores() override {
        if (throws)
            throw std::runtime_error("java.lang.NoSuchMethodError");
        return cores;
    }
    std::string GetLoginUUID() override { return uuid; }
};

TEST(DeviceTierTest, ThresholdsInTheirOrder) {
    struct Case {
        int width, memory, freq, cores;
        Type expected;
    };
    // Rows sit on both sides of each limit. At width 1080 without a frequency, memory of 1500
    // gives MIDDLE and 2900 gives HIGH. A known processor can then lower the result: 4000 with
    // 1500999 falls to MIDDLE, while 1501000 with 8 cores stays HIGH. A frequency of 999 is
    // ignored but 1000 counts, and at 1900000 two cores are enough.
    const Case cases[] = {
        {719, 8000, -1, 8, Type::LOW},          {1079, 1399, -1, 8, Type::LOW},
        {1079, 1400, -1, 8, Type::MIDDLE},      {1080, 1499, -1, 8, Type::LOW},
        {1080, 1500, -1, 8, Type::MIDDLE},      {1080, 2899, -1, 8, Type::MIDDLE},
        {1080, 2900, -1, 8, Type::HIGH},        {1080, 4000, 1500999, 8, Type::MIDDLE},
        {1080, 4000, 1501000, 8, Type::HIGH},   {1080, 4000, 1501000, 7, Type::MIDDLE},
        {1080, 2000, 1329999, 8, Type::LOW},    {1080, 2000, 1330000, 5, Type::LOW},
        {1080, 2000, 1330000, 6, Type::MIDDLE}, {1080, 4000, 999, 2, Type::HIGH},
        {1080, 4000, 1900000, 2, Type::HIGH},   {1080, 2000, -1, -1, Type::MIDDLE},
        {1080, 4000, 1000, 8, Type::MIDDLE},    {1080, 2000, 1899999, 8, Type::MIDDLE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeceviceInfoManager::TierOf(c.width, c.memory, c.freq, c.cores), c.expected)
            << c.width << " " << c.memory << " " << c.freq << " " << c.cores;
    }
}

// Gives each test a fake bridge and its own temporary data directory. Screen and system facts are
// global, so they are reset on both sides of a test.
class DeviceInfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::DeviceFacts::Reset();
        Engine::Application::SetDataPath(data_.Path());
        DeviceBridge::Install(&bridge_);
    }
    void TearDown() override {
        DeviceBridge::Install(nullptr);
        Engine::DeviceFacts::Reset();
        Engine::Application::Reset();
    }

    std::string TierFile() const { return UtilTool::AppAssetPath() + "/decevieInfo/info.txt"; }
    void Store(const std::string& text) {
        // An output stream does not create missing folders, so without this line nothing would be
        // written.
        std::filesystem::create_directories(UtilTool::AppAssetPath() + "/decevieInfo");
        std::ofstream(TierFile(), std::ios::binary) << text;
    }
    std::string Stored() const {
        std::ifstream in(TierFile(), std::ios::binary);
        // A missing file reads as an empty string, so this cannot tell it from an empty file.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A device whose tier is `tier` by its figures alone.
    void DeviceOf(Type tier) {
        // Width 700 gives LOW with 2048 of memory. At 1080, 4096 passes the 2900 limit for HIGH,
        // while 2048 lies between 1500 and 2900 and gives MIDDLE. This holds while the bridge
        // reports no frequency.
        Engine::Screen::SetResolution(tier == Type::LOW ? 700 : 1080, 1920);
        bridge_.memory = tier == Type::HIGH ? 4096 : 2048;
    }

    FakeBridge bridge_;
    TesselTest::TempDir data_;
};

TEST_F(DeviceInfoTest, NothingStoredOnAHighDeviceDownloadsAtMiddle) {
    DeviceOf(Type::HIGH);
    DeceviceInfoManager info;
    info.InitSystemInfo();
    EXPECT_EQ(info.GetDecevieTpye(), Type::HIGH);
    // The device tier and the download tier are separate values: with no stored choice, a HIGH
    // device still downloads one tier lower.
    EXPECT_EQ(info.downloadType, Type::MIDDLE);
    EXPECT_EQ(info.currentDownloadType, Type::MIDDLE);
    EXPECT_EQ(info.GetHttpHeaderStr(), "_medium");
    EXPECT_FLOAT_EQ(info.GetImageScale(), 0.7f);
    EXPECT_FLOAT_EQ(MeshAttachmentPixelOffset::Get(), 3.0f);
    EXPECT_EQ(info.CalDownloadPool(), 40);
    EXPECT_EQ(info.GetSystemMemory(), 4096);
    // The default choice is not saved, although the folder for it is created.
    EXPECT_FALSE(std::filesystem::exists(TierFile()));
    EXPECT_TRUE(std::filesystem::is_directory(UtilTool::AppAssetPath() + "/decevieInfo"));
    EXPECT_EQ(info.downloadPath, TierFile());
}

TEST_F(DeviceInfoTest, StoredTierAboveTheDeviceIsCorrectedByTheFileRules) {
    // A stored 2 on a MIDDLE device: LOW is used, but LOW equals the first
    // currentDownloadType, so the file keeps its 2.
    DeviceOf(Type::MIDDLE);
    Store("2");
    DeceviceInfoManager middle;
    middle.InitSystemInfo();
    EXPECT_EQ(middle.downloadType, Type::LOW);
    EXPECT_EQ(Stored(), "2");
    EXPECT_EQ(middle.CalDownloadPool(), 32);

    // A stored 3 on a HIGH device: MIDDLE, and the file is rewritten to 1.
    DeviceOf(Type::HIGH);
    Store("3");
    // A fresh manager begins again with the first currentDownloadType, on which the decision to
    // rewrite the file depends.
    DeceviceInfoManager high;
    high.InitSystemInfo();
    EXPECT_EQ(high.downloadType, Type::MIDDLE);
    EXPECT_EQ(Stored(), "1");
}

TEST_F(DeviceInfoTest, StoredLowestIsAcceptedAgain) {
    DeviceOf(Type::MIDDLE);
    // Here -1 is the LOWEST tier, a valid stored choice, unlike the -1 that marks a missing
    // processor figure.
    Store("-1");
    DeceviceInfoManager info;
    info.InitSystemInfo();
    EXPECT_EQ(info.downloadType, Type::LOWEST);
    EXPECT_EQ(info.GetHttpHeaderStr(), "_lowest");
    EXPECT_FLOAT_EQ(info.GetImageScale(), 0.35f);
    EXPECT_FLOAT_EQ(MeshAttachmentPixelOffset::Get(), 2.0f);
}

TEST_F(DeviceInfoTest, UnreadableTierFilesCountAsNothingStored) {
    DeceviceInfoManager info;
    // Runs first because it creates the folder and sets the path of the tier file.
    info.InitSystemInfo();
    // The whole text has to be one integer, so "1.5" and "2x" are refused in spite of their
    // leading digit, and the last entry is too large for an int. White space around the number is
    // accepted, as the read of " 1" below shows.
    for (const char* text : {"", "high", "1.5", "2x", "99999999999"}) {
        Store(text);
        EXPECT_EQ(info.ReadDownloadTpye(), DeceviceInfoManager::NOTHING_STORED) << text;
    }
    Store(" 1\n");
    EXPECT_EQ(info.ReadDownloadTpye(), 1);
}

TEST_F(DeviceInfoTest, WriteDownloadTypeSavesOnlyAChange) {
    DeviceOf(Type::HIGH);
    DeceviceInfoManager info;
    info.InitSystemInfo();
    // Setting the tier changes the header at once but leaves the file alone until the write. The
    // first write reports true, and the second finds nothing new to save and reports false.
    info.SetDownloadTpye(static_cast<int>(Type::ORI));
    EXPECT_EQ(info.GetHttpHeaderStr(), "_ori");
    EXPECT_TRUE(info.WriteDownloadTpye());
    EXPECT_EQ(Stored(), "3");
    EXPECT_FLOAT_EQ(MeshAttachmentPixelOffset::Get(), 2.0f);
    EXPECT_FALSE(info.WriteDownloadTpye());
}

TEST_F(DeviceInfoTest, ANativeFaultCountsAsNoProcessorFigure) {
    DeviceOf(Type::HIGH);
    bridge_.throws = true;
    DeceviceInfoManager info;
    EXPECT_NO_THROW(info.InitSystemInfo());
    EXPECT_EQ(info.GetDecevieTpye(), Type::HIGH);  // width and memory alone
    bridge_.freq = 1400000;                        // what a bridge that did not throw would answer
    bridge_.cores = 8;
    // The bridge still throws here, so both figures are -1 in spite of the values just set.
    const auto figures = DeceviceInfoManager::ReadProcessorFigures();
    EXPECT_EQ(figures.maxFreq, -1);
    EXPECT_EQ(figures.cores, -1);

    bridge_.throws = false;
    bridge_.freq = 1400000;
    bridge_.cores = 8;
    // Width and memory alone give HIGH, but 1400000 is below the 1501000 that HIGH needs, so the
    // result drops to MIDDLE.
    EXPECT_EQ(info.CalDecevieTpye(), Type::MIDDLE);  // fresh figures at each call
}

TEST_F(DeviceInfoTest, RequestFactsComeFromTheTiersAndTheSystem) {
    DeviceOf(Type::HIGH);
    Engine::SystemInfo::SetDeviceModel("Pixel Test");
    Engine::SystemInfo::SetOperatingSystem("Android OS 14 / API-34");
    Engine::SystemInfo::SetDeviceUniqueIdentifier("engine-id");
    // The shared instance is used because Current takes no manager, so a local one could not reach
    // it.
    DeceviceInfoManager::Instance()->InitSystemInfo();

    RequestDeviceFacts facts = RequestDeviceFacts::Current();
    // Follows from the HIGH device with nothing stored, which downloads at MIDDLE.
    EXPECT_EQ(facts.dlevel, "_medium");
    EXPECT_EQ(facts.model, "Pixel Test");
    EXPECT_EQ(facts.os, "Android OS 14 / API-34");
    // Not on "and" or "ios": the engine's id, not the native login id.
    EXPECT_EQ(facts.did, "engine-id");
    EXPECT_EQ(SystemTool::GetMacAddress(), "engine-id");
    EXPECT_EQ(SystemTool::GetPlatform(), 2);
}

}  // namespace
}  // namespace TesselFrameWork
