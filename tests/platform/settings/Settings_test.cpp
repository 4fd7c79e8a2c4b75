// Key-value settings on disk: values survive a restart, saving is atomic, and
// a torn temporary file or a damaged file never yields wrong values.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/settings/Settings.h"
#include "support/PlayerFixture.h"
#include "support/TempDir.h"

namespace {

using Engine::Settings;

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(Settings, ValuesWithAnyBytesSurviveARestart) {
    TesselTest::TempDir dir;
    const auto file = dir / "settings.kv";
    struct Case {
        std::string key;
        std::string value;
    };
    const Case cases[] = {
        {"plain", "value"},
        {"tab\tand\nnewline", "back\\slash\r\n"},
        {std::string("nul\0key", 7), std::string("\0\x01\x7f\xff", 4)},
        {"utf8 键", "值 \xe2\x82\xac"},
        {"", "empty key"},
        {"empty value", ""},
    };
    {
        Settings settings(file);
        for (const auto& c : cases)
            settings.SetString(c.key, c.value);
        settings.SetInt("int", -2147483647 - 1);
        settings.SetFloat("float", 0.1f);
        settings.SetFloat("negative zero", -0.0f);
        ASSERT_TRUE(settings.Save());
        EXPECT_FALSE(settings.IsChanged());
    }
    Settings reopened(file);
    for (const auto& c : cases) {
        EXPECT_TRUE(reopened.HasKey(c.key)) << c.key;
        EXPECT_EQ(reopened.GetString(c.key, "missing"), c.value) << c.key;
    }
    EXPECT_EQ(reopened.GetInt("int"), -2147483647 - 1);
    EXPECT_EQ(reopened.GetFloat("float"), 0.1f) << "floats are stored exactly";
    EXPECT_TRUE(std::signbit(reopened.GetFloat("negative zero", 1)));
}

TEST(Settings, TypesDefaultsAndDeletion) {
    TesselTest::TempDir dir;
    Settings settings(dir / "settings.kv");
    settings.SetInt("n", 7);
    EXPECT_EQ(settings.GetString("n", "def"), "def") << "another type reads as the default";
    EXPECT_EQ(settings.GetFloat("n", 1.5f), 1.5f);
    EXPECT_EQ(settings.GetInt("missing", 3), 3);
    settings.SetString("n", "now text");
    EXPECT_EQ(settings.GetInt("n", -1), -1);
    settings.DeleteKey("n");
    EXPECT_FALSE(settings.HasKey("n"));
    settings.SetInt("a", 1);
    settings.DeleteAll();
    EXPECT_FALSE(settings.HasKey("a"));
    ASSERT_TRUE(settings.Save());
    EXPECT_FALSE(Settings(dir / "settings.kv").HasKey("a"));
}

TEST(Settings, TornTemporaryFileIsIgnored) {
    TesselTest::TempDir dir;
    const auto file = dir / "settings.kv";
    {
        Settings settings(file);
        settings.SetString("uid", "12345");
        ASSERT_TRUE(settings.Save());
    }
    // A save that crashed half-way left a temporary file behind.
    WriteFile(dir / "settings.kv.tmp", "tessel-settings 1\ns\tuid\t99");
    Settings reopened(file);
    EXPECT_EQ(reopened.GetString("uid"), "12345");
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.kv.tmp"));
}

TEST(Settings, DamagedFileIsSetAsideNotMisread) {
    const std::string cases[] = {
        "tessel-settings 1\ns\tuid\t1\n",                  // no end record
        "tessel-settings 1\ns\tuid\t1\nend 2\n",           // wrong count
        "tessel-settings 1\ni\tn\tnot a number\nend 1\n",  // bad number
        "tessel-settings 1\ns\tk\tbad escape \\q\nend 1\n",
        "something else\n",
        "tessel-settings 1\ns\tuid\t1\nend 1",  // torn last line
    };
    for (const auto& content : cases) {
        TesselTest::TempDir dir;
        WriteFile(dir / "settings.kv", content);
        Settings settings(dir / "settings.kv");
        EXPECT_FALSE(settings.HasKey("uid")) << content;
        EXPECT_FALSE(settings.HasKey("n")) << content;
        EXPECT_EQ(ReadFile(dir / "settings.kv.bad"), content) << "the damaged file is kept for inspection";
    }
}

TEST(Settings, UnwritableFileReportsFailureAndKeepsValues) {
    TesselTest::TempDir dir;
    WriteFile(dir / "blocker", "a file where a folder should be");
    Settings settings(dir / "blocker" / "settings.kv");
    settings.SetInt("n", 1);
    EXPECT_FALSE(settings.Save());
    EXPECT_TRUE(settings.IsChanged());
    EXPECT_EQ(settings.GetInt("n"), 1);
}

using SharedSettingsTest = TesselTest::PlayerFixture;

TEST_F(SharedSettingsTest, PlayerSavesChangedSharedSettingsAtTheEndOfTheFrame) {
    Settings::Shared().SetString("cur_server", "a");
    const auto file = Engine::Application::DataPath() / Settings::kFileName;
    EXPECT_FALSE(std::filesystem::exists(file));
    Step();
    EXPECT_EQ(Settings(file).GetString("cur_server"), "a");
    Settings::Shared().SetString("cur_server", "b");
    player().Shutdown();
    EXPECT_EQ(Settings(file).GetString("cur_server"), "b");
}

TEST(SettingsDeathTest, ValuesSurviveAProcessThatSavedAndCrashed) {
    // fork: the child sees the same folder. The style is put back for the
    // death tests that follow.
    struct StyleGuard {
        std::string saved = GTEST_FLAG_GET(death_test_style);
        ~StyleGuard() { GTEST_FLAG_SET(death_test_style, saved); }
    } guard;
    GTEST_FLAG_SET(death_test_style, "fast");
    TesselTest::TempDir dir;
    const auto file = dir / "settings.kv";
    EXPECT_EXIT(
        {
            Settings settings(file);
            settings.SetString("uid", "saved");
            if (settings.Save())
                std::fputs("saved\n", stderr);
            settings.SetString("uid", "never saved");
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "saved");
    EXPECT_EQ(Settings(file).GetString("uid"), "saved");
}
