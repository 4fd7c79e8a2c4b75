// Key-value settings on disk: values survive a restart, saving is atomic, and
// a torn temporary file or a damaged file never yields wrong values.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/settings/Settings.h"
#include "support/LogCapture.h"
#include "support/PlayerFixture.h"
#include "support/TempDir.h"

namespace {

using Engine::Settings;

// Each test works in its own temporary folder, writes through one Settings object and reads back
// through another, so that values must come from disk and not from memory. Broken or blocking
// files are planted by hand with WriteFile to provoke failures. The shared instance is driven by a
// running player instead, which decides when to save. Background saves must be waited for before
// the file is examined.
void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// Binary mode keeps every byte as stored, so contents compare exactly. A file that cannot be
// opened gives an empty string.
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
    // Tabs, newlines and backslashes have a meaning in the file format, so they must be escaped.
    // The strings holding a NUL pass their length, 7 and 4, because construction from a plain
    // literal would stop at the NUL.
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
        // The lowest int is written as a subtraction because 2147483648 does not fit an int before
        // the minus applies.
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
    // Negative zero equals zero under ==, so only the sign bit can tell them apart. The positive
    // default makes a missing key fail too.
    EXPECT_TRUE(std::signbit(reopened.GetFloat("negative zero", 1)));
}

TEST(Settings, TypesDefaultsAndDeletion) {
    TesselTest::TempDir dir;
    Settings settings(dir / "settings.kv");
    settings.SetInt("n", 7);
    EXPECT_EQ(settings.GetString("n", "def"), "def") << "another type reads as the default";
    EXPECT_EQ(settings.GetFloat("n", 1.5f), 1.5f);
    EXPECT_EQ(settings.GetInt("missing", 3), 3);
    // A key holds one value of one type, so storing text replaces the integer.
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
    // Opening reads the real file and clears the leftover away. The planted uid 99 would show if
    // the temporary file had been used.
    Settings reopened(file);
    EXPECT_EQ(reopened.GetString("uid"), "12345");
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.kv.tmp"));
}

TEST(Settings, DamagedFileIsSetAsideNotMisread) {
    // A valid file has the header, one tab-separated record per line, and "end" with the record
    // count and a newline. The last case differs from a valid file only by that missing newline.
    const std::string cases[] = {
        "tessel-settings 1\ns\tuid\t1\n",                  // no end record
        "tessel-settings 1\ns\tuid\t1\nend 2\n",           // wrong count
        "tessel-settings 1\ni\tn\tnot a number\nend 1\n",  // bad number
        "tessel-settings 1\ns\tk\tbad escape \\q\nend 1\n",
        "something else\n",
        "tessel-settings 1\ns\tuid\t1\nend 1",  // torn last line
    };
    for (const auto& content : cases) {
        // A fresh folder for each case ensures that the .bad file checked below comes from this
        // case.
        TesselTest::TempDir dir;
        WriteFile(dir / "settings.kv", content);
        Settings settings(dir / "settings.kv");
        // One fault rejects the whole file: uid is dropped even where its own record is well
        // formed.
        EXPECT_FALSE(settings.HasKey("uid")) << content;
        EXPECT_FALSE(settings.HasKey("n")) << content;
        EXPECT_EQ(ReadFile(dir / "settings.kv.bad"), content) << "the damaged file is kept for inspection";
    }
}

TEST(Settings, UnwritableFileReportsFailureAndKeepsValues) {
    TesselTest::TempDir dir;
    // A regular file in the path makes saving impossible whatever the user's permissions are.
    WriteFile(dir / "blocker", "a file where a folder should be");
    Settings settings(dir / "blocker" / "settings.kv");
    settings.SetInt("n", 1);
    EXPECT_FALSE(settings.Save());
    // The change stays marked as unsaved, so a later save can still write it.
    EXPECT_TRUE(settings.IsChanged());
    EXPECT_EQ(settings.GetInt("n"), 1);
}

using SharedSettingsTest = TesselTest::PlayerFixture;

// Used to tell whether the file was replaced: an atomic save puts a new file in its place, which
// changes the number even if the content is equal. 0 means there is no file.
ino_t Inode(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(SharedSettingsTest, PlayerSavesChangedSharedSettingsWithinASecondAndAtOnceOnQuit) {
    Settings::Shared().SetString("cur_server", "a");
    const auto file = Engine::Application::DataPath() / Settings::kFileName;
    // Setting a value changes memory only; a frame has to pass before the player saves it.
    EXPECT_FALSE(std::filesystem::exists(file));
    Step();
    // The save runs in the background, so the file may be read only after this wait.
    Settings::Shared().WaitForBackgroundSave();
    EXPECT_EQ(Settings(file).GetString("cur_server"), "a");
    Settings::Shared().SetString("cur_server", "b");
    // Less than a second has passed since the last save, yet shutdown writes without waiting for
    // the interval and finishes before it returns.
    player().Shutdown();
    EXPECT_EQ(Settings(file).GetString("cur_server"), "b");
}

TEST_F(SharedSettingsTest, ChangesEveryFrameAreWrittenAtMostOnceASecond) {
    const auto file = Engine::Application::DataPath() / Settings::kFileName;
    Settings::Shared().SetInt("counter", 0);
    Step();  // the first change is written at once
    Settings::Shared().WaitForBackgroundSave();
    const ino_t first = Inode(file);
    ASSERT_NE(first, 0u);
    int counter = 1;
    // Frames last 0.1 s: the next nine frames' changes wait.
    for (; counter < 10; ++counter) {
        Settings::Shared().SetInt("counter", counter);
        Step();
        // Without the wait, a save started too early could still be running and the check below
        // would miss it.
        Settings::Shared().WaitForBackgroundSave();
        EXPECT_EQ(Inode(file), first) << counter;
    }
    // counter is now 10, and this tenth frame ends 10 x 0.1 = 1 s after the first save. One write
    // carries the newest value; 1 to 9 never reach the disk.
    Settings::Shared().SetInt("counter", counter);
    Step();  // a second after the first save
    Settings::Shared().WaitForBackgroundSave();
    EXPECT_NE(Inode(file), first);
    EXPECT_EQ(Settings(file).GetInt("counter"), 10);

    // Pause and focus loss save at once.
    Settings::Shared().SetInt("counter", 11);
    player().SetPaused(true);
    // Read with no Step and no wait, so the save must be complete when SetPaused returns.
    EXPECT_EQ(Settings(file).GetInt("counter"), 11);
    Settings::Shared().SetInt("counter", 12);
    player().SetFocused(false);
    EXPECT_EQ(Settings(file).GetInt("counter"), 12);
}

TEST(Settings, AFailingSaveIsLoggedOnceUntilOneSucceeds) {
    TesselTest::TempDir dir;
    WriteFile(dir / "blocker", "a file where a folder should be");
    Settings settings(dir / "blocker" / "settings.kv");
    TesselTest::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        settings.SetInt("n", i);
        EXPECT_FALSE(settings.Save());
        // True means only that the save was started; its failure shows later, in IsChanged.
        ASSERT_TRUE(settings.SaveInBackground());
        settings.WaitForBackgroundSave();
        EXPECT_TRUE(settings.IsChanged()) << "a failed background save is tried again";
    }
    // Three rounds with two failing saves each make six failures but one message.
    EXPECT_EQ(log.Count("cannot be saved"), 1);
    std::filesystem::remove(dir / "blocker");
    EXPECT_TRUE(settings.Save());
    // The successful save created a folder named blocker, so it takes remove_all to clear it
    // before the file is planted again.
    std::filesystem::remove_all(dir / "blocker");
    WriteFile(dir / "blocker", "again");
    settings.SetInt("n", 9);
    EXPECT_FALSE(settings.Save());
    // The success in between re-armed the message, so the new failure is logged a second time.
    EXPECT_EQ(log.Count("cannot be saved"), 2);
}

TEST(Settings, AFileThatCannotBeReadIsKeptAndMergedOnceItCanBe) {
    TesselTest::TempDir dir;
    const auto file = dir / "settings.kv";
    // A folder in the file's place reads as an I/O error, as a failing disk would.
    std::filesystem::create_directories(file / "x");
    TesselTest::LogCapture log;
    // A read error is not treated as damage, since the content may be intact; nothing is renamed.
    Settings settings(file);
    EXPECT_TRUE(std::filesystem::is_directory(file)) << "left in place, not set aside";
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.kv.bad"));
    settings.SetString("x", "new");
    EXPECT_FALSE(settings.Save());
    EXPECT_FALSE(settings.Save());
    // While the old content is unknown, saving is refused because it would overwrite values never
    // seen. Here even the background save returns false instead of starting.
    EXPECT_FALSE(settings.SaveInBackground());
    EXPECT_EQ(log.Count("still cannot be read"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(file / "x")) << "nothing written";

    std::filesystem::remove_all(file);
    {
        Settings writer(file);
        writer.SetString("uid", "user-42");
        writer.SetString("x", "old");
        writer.SetString("gone", "deleted in this session");
        ASSERT_TRUE(writer.Save());
    }
    // This key was never loaded here, so the deletion itself must be remembered and applied when
    // the file is merged.
    settings.DeleteKey("gone");
    // The file can be read now, so this save first takes in its values, then lays this session's
    // changes over them and writes the result.
    ASSERT_TRUE(settings.Save());
    Settings reopened(file);
    EXPECT_EQ(reopened.GetString("uid"), "user-42");
    EXPECT_EQ(reopened.GetString("x"), "new") << "values set in this session win";
    EXPECT_FALSE(reopened.HasKey("gone"));
}

TEST(Settings, ASetAsideCopyIsNeverOverwritten) {
    TesselTest::TempDir dir;
    const auto file = dir / "settings.kv";
    // Each pass damages the file anew, and opening it moves it to the next free name: .bad,
    // .bad.1, then .bad.2.
    for (const std::string content : {"first damage\n", "second damage\n", "third damage\n"}) {
        WriteFile(file, content);
        Settings settings(file);
    }
    EXPECT_EQ(ReadFile(dir / "settings.kv.bad"), "first damage\n");
    EXPECT_EQ(ReadFile(dir / "settings.kv.bad.1"), "second damage\n");
    EXPECT_EQ(ReadFile(dir / "settings.kv.bad.2"), "third damage\n");
}

TEST(SettingsDeathTest, ValuesSurviveAProcessThatSavedAndCrashed) {
    // fork: the child sees the same folder. The style is put back for the
    // death tests that follow.
    struct StyleGuard {
        // Captured before the style is changed below; the destructor restores it however the test
        // ends.
        std::string saved = GTEST_FLAG_GET(death_test_style);
        ~StyleGuard() { GTEST_FLAG_SET(death_test_style, saved); }
    } guard;
    // The fast style runs the statement directly in the forked child. The threadsafe style would
    // start the test again from the top and create a different folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TesselTest::TempDir dir;
    const auto file = dir / "settings.kv";
    // The child prints "saved" only if Save succeeded, and the parent looks for that text. abort
    // skips destructors, so the second value is lost with the process.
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
