/*
 * Checks packing and unpacking of zip files, directly through UnZip and Zip and on the worker
 * through NewUnZip. Unpacking must keep every entry inside its folder and leave nothing behind
 * when it refuses a pack. NewUnZip works with a marker file named after the pack's MD5: marker and
 * zip together mean unpack, a marker alone means only list the files. Its result arrives through
 * one of two callbacks while the test keeps updating the worker.
 */
#include "resources/zip/ZipTool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/threads/LoomSingleton.h"
#include "platform/file/ReadFile.h"
#include "resources/zip/MakeZip.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

namespace TesselFrameWork {
namespace {

namespace fs = std::filesystem;
using TesselTest::MakeZip;
using TesselTest::ZipEntry;

std::string Read(const fs::path& path) {
    std::string out;
    Engine::ReadWholeFile(path, out);
    return out;
}

// An archive that can't be opened gives an empty list. The names are copied into strings before
// zip_discard, because libzip owns the text and frees it with the archive.
std::vector<std::string> EntryNames(const fs::path& zipPath) {
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
    std::vector<std::string> names;
    if (!archive)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.push_back(zip_get_name(archive, i, 0));
    zip_discard(archive);
    return names;
}

// In most failing rows the harmless ok.txt comes first, so unpacking entry by entry would leave it
// behind before the bad name is reached.
TEST(ZipToolTest, EntriesThatWouldLeaveTheFolderFailThePackAndWriteNothing) {
    TesselTest::TempDir dir;
    struct Case {
        const char* title;
        std::vector<ZipEntry> entries;
        bool ok;
    } cases[] = {
        {"parent segment", {{"ok.txt", "1"}, {"../evil.txt", "x"}}, false},
        {"absolute", {{"ok.txt", "1"}, {"/tmp/evil.txt", "x"}}, false},
        {"backslashes climbing", {{"ok.txt", "1"}, {"a\\..\\..\\evil.txt", "x"}}, false},
        {"drive letter", {{"C:\\evil.txt", "x"}}, false},
        {"link entry", {{"ok.txt", "1"}, {"evil", "/etc/passwd", true}}, false},
        {"backslash separators", {{"sub\\ok.txt", "1"}, {"dir/", ""}}, true},
    };
    for (const Case& c : cases) {
        const fs::path zip = dir / "pack.zip";
        // Two levels deep, so that an escape lands where the test can look: "../evil.txt" and
        // "a\..\..\evil.txt" both resolve to out/evil.txt.
        const fs::path folder = dir / "out" / "pack";
        // Cleared for each case, so that a file found below was written by this pack.
        fs::remove_all(dir / "out");
        MakeZip(zip, c.entries);
        EXPECT_EQ(ZipTool::UnZip(zip.string(), folder.string()), c.ok) << c.title;
        EXPECT_FALSE(fs::exists(dir / "out" / "evil.txt")) << c.title;
        EXPECT_FALSE(fs::exists(dir / "evil.txt")) << c.title;
        if (c.ok) {
            // Backslashes alone are no reason to refuse: "sub\ok.txt" becomes ok.txt in the folder
            // sub, and the entry "dir/" becomes an empty folder.
            EXPECT_EQ(Read(folder / "sub" / "ok.txt"), "1") << c.title;
            EXPECT_TRUE(fs::is_directory(folder / "dir")) << c.title;
        } else {
            EXPECT_FALSE(fs::exists(folder / "ok.txt")) << c.title << ": checked before anything is written";
            EXPECT_FALSE(ZipTool::LastError().empty()) << c.title;
        }
    }
}

// The entry name "link/x.txt" is harmless as text; only the symlink on disk leads outside.
// Checking names is therefore not enough, the folders on the way have to be looked at too.
TEST(ZipToolTest, ALinkAlreadyInTheFolderIsNotFollowedOut) {
    TesselTest::TempDir dir;
    fs::create_directories(dir / "pack");
    fs::create_directories(dir / "outside");
    fs::create_directory_symlink(dir / "outside", dir / "pack" / "link");
    MakeZip(dir / "p.zip", {{"link/x.txt", "x"}});
    EXPECT_FALSE(ZipTool::UnZip((dir / "p.zip").string(), (dir / "pack").string()));
    EXPECT_FALSE(fs::exists(dir / "outside" / "x.txt"));
}

TEST(ZipToolTest, PackingNamesEntriesRelativeToTheirFolder) {
    TesselTest::TempDir dir;
    fs::create_directories(dir / "a" / "b");
    std::ofstream(dir / "a" / "b" / "log.txt") << "log";
    // A single file is packed beside itself with the extension changed to .zip, and its entry is
    // the bare file name without the folders above it.
    EXPECT_EQ(ZipTool::ZipFile((dir / "a" / "b" / "log.txt").string()),
              (dir / "a" / "b" / "log.zip").string());
    EXPECT_EQ(EntryNames(dir / "a" / "b" / "log.zip"), std::vector<std::string>{"log.txt"});

    std::ofstream(dir / "a" / "top.txt") << "top";
    ZipTool::Zip((dir / "a").string());  // the folder's contents, beside it as a.zip
    auto names = EntryNames(dir / "a.zip");
    // Sorted because the order in which a folder is walked isn't fixed. The expected list includes
    // b/log.zip, left there by the first step.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b/", "b/log.txt", "b/log.zip", "top.txt"}));
    ASSERT_TRUE(ZipTool::UnZip((dir / "a.zip").string(), (dir / "copy").string()));
    EXPECT_EQ(Read(dir / "copy" / "b" / "log.txt"), "log");

    EXPECT_FALSE(
        ZipTool::Zip(std::vector<std::string>{(dir / "missing").string()}, (dir / "x.zip").string()));
    EXPECT_FALSE(ZipTool::Zip(std::vector<std::string>{}, (dir / "x.zip").string()));
    ASSERT_TRUE(ZipTool::Zip(std::vector<std::string>{(dir / "a" / "top.txt").string()},
                             (dir / "secret.zip").string(), 6, "pw"));
    // The two attempts unpack into different folders, so the file read below can only come from
    // the one with the password.
    EXPECT_FALSE(ZipTool::UnZip((dir / "secret.zip").string(), (dir / "nopw").string()));
    EXPECT_TRUE(ZipTool::UnZip((dir / "secret.zip").string(), (dir / "pw").string(), "", "pw"));
    EXPECT_EQ(Read(dir / "pw" / "top.txt"), "top");
}

class NewUnZipTest : public ::testing::Test {
  protected:
    // The worker is shared by the whole process, so it is reset on both sides of a test to keep
    // leftover jobs out of the next one.
    void SetUp() override { LoomSingleton::Worker().Reset(); }
    void TearDown() override { LoomSingleton::Worker().Reset(); }

    // Either callback sets done; failures is a count so that a failure reported twice is noticed.
    struct Outcome {
        bool done = false;
        std::vector<std::string> list;
        std::string failure;
        int failures = 0;
    };

    // Starts the unzip and waits for one of its callbacks. They write to the local outcome by
    // reference, so the wait must not end before one has run. done is a plain bool, which requires
    // the callbacks to arrive on the polling thread.
    Outcome Run(const fs::path& zip, const fs::path& folder, const std::string& md5) {
        Outcome outcome;
        ZipTool::NewUnZip(
            zip.string(), folder.string(),
            [&](const std::vector<std::string>& list) {
                outcome.list = list;
                outcome.done = true;
            },
            md5, "",
            [&](const std::string& text) {
                outcome.failure = text;
                ++outcome.failures;
                outcome.done = true;
            });
        LoomWorker& loom = LoomSingleton::Worker();
        TesselTest::PollUntil([&] { return outcome.done; }, [&] { loom.Update(); }, "the unzip");
        return outcome;
    }

    TesselTest::TempDir dir;
};

TEST_F(NewUnZipTest, APackWithAListIsUnpackedListedAndLaterOnlyListed) {
    const fs::path folder = dir / "pack";
    fs::create_directories(folder);
    std::ofstream(folder / "oldmd5.txt") << "old_1";
    std::ofstream(folder / "m1md5.txt") << "m1_1";
    // The second path is written with a backslash in the list but stored as sub/b.txt, and both
    // must meet as the same file. extra.txt is in the pack but not in the list, so it isn't
    // reported.
    MakeZip(dir / "pack.zip",
            {{"__list.json", R"([{"md5":"x","path":"a.txt"},{"md5":"y","path":"sub\\b.txt"}])"},
             {"a.txt", "A"},
             {"sub/b.txt", "B"},
             {"extra.txt", "not listed"}});
    const std::vector<std::string> expected{(folder / "a.txt").string(), (folder / "sub/b.txt").string()};
    Outcome first = Run(dir / "pack.zip", folder, "m1");
    EXPECT_EQ(first.failures, 0) << first.failure;
    EXPECT_EQ(first.list, expected);
    EXPECT_FALSE(fs::exists(dir / "pack.zip"));
    EXPECT_FALSE(fs::exists(folder / "oldmd5.txt")) << "an older pack's marker goes";
    EXPECT_TRUE(fs::exists(folder / "m1md5.txt"));
    Outcome again = Run(dir / "pack.zip", folder, "m1");  // marker, no zip: only listed
    EXPECT_EQ(again.list, expected);
}

// A pack that can't be unpacked reports "0", while one that unpacks but lacks the expected files
// reports the text about the file count. The path "../pack.zip" points at the pack itself, so a
// listed file outside the folder must fail even though one exists there. A pack with only a folder
// entry yields no file at all.
TEST_F(NewUnZipTest, FailuresRemoveTheMarkerAndTheZip) {
    const fs::path folder = dir / "pack";
    struct Case {
        const char* title;
        std::vector<ZipEntry> entries;  // empty: a corrupt file
        const char* failure;
    } cases[] = {
        {"corrupt", {}, "0"},
        {"zip slip", {{"ok.txt", "1"}, {"../evil.txt", "x"}}, "0"},
        {"listed file missing",
         {{"__list.json", R"([{"path":"a.txt"},{"path":"gone.txt"}])"}, {"a.txt", "A"}},
         "zip包解压之后文件个数不匹配"},
        {"listed path outside",
         {{"__list.json", R"([{"path":"../pack.zip"}])"}, {"a.txt", "A"}},
         "zip包解压之后文件个数不匹配"},
        {"nothing unpacked", {{"only/", ""}}, "zip包解压之后文件个数不匹配"},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The marker is written for every case, so its absence afterwards shows that the failure
        // removed it.
        std::ofstream(folder / "m2md5.txt") << "m2_1";
        if (c.entries.empty())
            std::ofstream(dir / "pack.zip") << "PK\3\4 this is not a zip";
        else
            MakeZip(dir / "pack.zip", c.entries);
        Outcome outcome = Run(dir / "pack.zip", folder, "m2");
        EXPECT_EQ(outcome.failures, 1) << c.title;
        EXPECT_EQ(outcome.failure, c.failure) << c.title;
        EXPECT_FALSE(fs::exists(folder / "m2md5.txt")) << c.title;
        EXPECT_FALSE(fs::exists(dir / "pack.zip")) << c.title;
        EXPECT_FALSE(fs::exists(dir / "evil.txt")) << c.title;
    }
    // Only listed, and the folder is empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "m3md5.txt") << "m3_1";
    // There is no zip here, so the marker leads straight to listing; an empty folder then fails
    // with a longer text than a bad unpack does.
    EXPECT_EQ(Run(dir / "absent.zip", folder, "m3").failure, "解压失败, zip包解压之后文件个数不匹配");
}

// Rewrites the uncompressed size every header of a one-entry zip declares.
void DeclareSize(const fs::path& zip, uint32_t size) {
    // The size is patched in place, so all offsets stay valid and only the declared size disagrees
    // with the content.
    std::string bytes;
    {
        std::ifstream in(zip, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Zip fields are little-endian: 1000 is 0x3E8 and is stored as E8 03 00 00.
    auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    // Stepping on by 4 moves past the signature just found; without it the search would find the
    // same one forever.
    for (std::size_t at = 0; (at = bytes.find("PK\3\4", at)) != std::string::npos; at += 4)
        put(at + 22);  // local header
    for (std::size_t at = 0; (at = bytes.find("PK\1\2", at)) != std::string::npos; at += 4)
        put(at + 24);  // central directory
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
}

// Packs over the bounds fail cleanly: nothing they wrote stays, and the
// failure is reported once.
TEST_F(NewUnZipTest, PacksOverTheBoundsWriteNothingThatStays) {
    const fs::path folder = dir / "bounded";
    struct Case {
        const char* title;
        std::size_t entries;  // empty entries "e<i>.txt" besides "big.txt"
        // Signed and 64 bits wide, so that -1 can mean "unchanged" while 0xFFFFFFF0 still fits as
        // a size.
        int64_t declared;     // the size "big.txt" declares, -1: its own
    } cases[] = {
        {"declares more than the bound", 0, 0xFFFFFFF0},
        {"larger than it declares", 0, 1000},
        {"too many entries", ZipTool::kMaxEntries + 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(folder);
        std::vector<ZipEntry> entries;
        for (std::size_t i = 0; i < c.entries; ++i)
            entries.push_back({"sub/e" + std::to_string(i) + ".txt", ""});
        // 200000 bytes against a declared 1000 pass a check of the header alone, so the excess
        // shows only while the data is unpacked. In the last case this entry brings the total to
        // kMaxEntries + 2.
        entries.push_back({"sub/big.txt", std::string(200000, 'z')});
        MakeZip(dir / "pack.zip", entries);
        if (c.declared >= 0)
            DeclareSize(dir / "pack.zip", static_cast<uint32_t>(c.declared));
        Outcome outcome = Run(dir / "pack.zip", folder, "m4");
        EXPECT_EQ(outcome.failures, 1);
        // The folder may be gone or empty, but even the subfolder sub must not remain.
        EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << "what it wrote stays";
        EXPECT_FALSE(fs::exists(dir / "pack.zip"));
    }
}

TEST_F(NewUnZipTest, MarkersAreWrittenOnTheWorkerAndTested) {
    const fs::path folder = dir / "pack";
    int64_t length = 9;
    EXPECT_FALSE(ZipTool::IsDownloadZip("", folder.string(), "abc", length));
    ZipTool::WriteMd5("", folder.string(), "abc", 1);
    ZipTool::WriteMd5("", folder.string(), "", 1);
    std::atomic<bool> drained{false};
    // WriteMd5 leaves the writing to the worker, so this job is queued behind both calls to tell
    // when they are through. drained is atomic because the worker sets it while the test polls it.
    LoomSingleton::RunAsync([&] { drained = true; });
    LoomWorker& loom = LoomSingleton::Worker();
    TesselTest::PollUntil([&] { return drained.load(); }, [&] { loom.Update(); }, "the marker writes");
    EXPECT_TRUE(ZipTool::IsDownloadZip("", folder.string(), "abc", length));
    // Still the 9 set at the start, although the marker ends in 1: with no zip to measure, the
    // caller's value stays.
    EXPECT_EQ(length, 9);
    // The marker's name is the MD5 followed by "md5.txt", and its content is the MD5, an
    // underscore and the last argument of WriteMd5, here 1.
    EXPECT_EQ(Read(folder / "abcmd5.txt"), "abc_1");
    EXPECT_EQ(Read(folder / "md5.txt"), "nullMd5_1");
}

}  // namespace
}  // namespace TesselFrameWork
