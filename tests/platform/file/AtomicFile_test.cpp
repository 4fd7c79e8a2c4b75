/*
 * Exercises AtomicFile against real temporary folders: a write either puts a complete new file in
 * the target's place or leaves the old content and gives a reason. The tests judge this from
 * outside, through file content, inode numbers and folder listings, so a leftover temporary file
 * shows up as an extra name. They also cover the naming of temporary files, which carries a
 * process id, and the sweep that uses it to tell stale files from those still being written.
 */
#include "platform/file/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Reads in binary so the bytes are compared unchanged. A file that cannot be opened reads as empty
// text.
std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

ino_t Inode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

TEST(AtomicFileTest, SuccessReplacesTheFileWithANewOne) {
    TesselTest::TempDir dir;
    const fs::path target = dir / "save.txt";
    ASSERT_TRUE(AtomicFile::Write(target, "a long first version"));
    // The old file still exists while its replacement is written, so a different inode proves
    // replacement, where writing in place would keep the same one.
    const ino_t first = Inode(target);
    ASSERT_TRUE(AtomicFile::Write(target, "short"));
    EXPECT_EQ(Get(target), "short");
    EXPECT_NE(Inode(target), first);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"save.txt"}));

    // The fourth argument lets the write create the missing parents made and for; the next test
    // passes false and expects a failure.
    ASSERT_TRUE(AtomicFile::Write(dir / "made/for/it.txt", "x", true));
    EXPECT_EQ(Get(dir / "made/for/it.txt"), "x");
}

TEST(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TesselTest::TempDir dir;
    const fs::path target = dir / "save.txt";
    ASSERT_TRUE(AtomicFile::Write(target, "old"));

    // The target is a folder.
    fs::create_directories(dir / "folder/inside");
    std::string why;
    EXPECT_FALSE(AtomicFile::Write(dir / "folder", "new", false, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(fs::is_directory(dir / "folder/inside"));

    // The parent folder is missing and not to be made.
    why.clear();
    EXPECT_FALSE(AtomicFile::Write(dir / "missing/save.txt", "new", false, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(fs::exists(dir / "missing"));

    // The bytes cannot all be written (the disk is full, say).
    why.clear();
    {
        // The limit is confined to this block so that it is gone before the later steps. The text
        // has 21 characters, well over 2, so the write breaks off part way.
        TesselTest::FileSizeLimit limit(2);
        EXPECT_FALSE(AtomicFile::Write(target, "longer than the limit", false, &why));
    }
    EXPECT_FALSE(why.empty());

    // The parent folder cannot be written (not for a user whose rights
    // ignore folder permissions).
    fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::remove);
    // A user such as root can write despite the removed permission, and the write would then
    // rightly succeed, so the case is skipped.
    const bool rightsIgnored = ::access(dir.Path().c_str(), W_OK) == 0;
    if (!rightsIgnored) {
        why.clear();
        EXPECT_FALSE(AtomicFile::Write(target, "new", false, &why));
        EXPECT_FALSE(why.empty());
    }
    // Write permission comes back before the final checks, and the temporary folder needs it to be
    // emptied.
    fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::add);

    EXPECT_EQ(Get(target), "old");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"folder", "save.txt"}));
    EXPECT_EQ(Names(dir / "folder"), (std::vector<std::string>{"inside"}));
}

void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(AtomicFileTest, TemporaryNamesAreShortSoLongTargetNamesWork) {
    TesselTest::TempDir dir;
    // 255 bytes is the usual limit for a file name on Linux. A temporary name made by adding a
    // suffix to the target's would exceed it for the longer lengths, hence the fixed bound of 64
    // below.
    for (size_t length : {200u, 243u, 244u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const fs::path target = dir / std::string(length, 'n');
        std::string why;
        EXPECT_TRUE(AtomicFile::Write(target, "hello", false, &why)) << why;
        EXPECT_EQ(Get(target), "hello");
        EXPECT_LE(AtomicFile::TemporaryPathBeside(target).filename().string().size(), 64u);
    }
    EXPECT_TRUE(AtomicFile::IsTemporaryName(AtomicFile::TemporaryPathBeside(dir / "x").filename().string()));
    // After the prefix a name needs a process id, a run text and a number. These near misses lack
    // the prefix, lack parts, or have process id 0.
    for (const char* other :
         {"x.tmp", ".x.tmp12_3", ".tessel-tmp-", ".tessel-tmp-12-ab-", ".tessel-tmp-0-ab-1"})
        EXPECT_FALSE(AtomicFile::IsTemporaryName(other)) << other;
}

TEST(AtomicFileTest, ARegularTargetKeepsItsModeAndALinkIsReplacedNotFollowed) {
    TesselTest::TempDir dir;
    const fs::path target = dir / "private.txt";
    ASSERT_TRUE(AtomicFile::Write(target, "one"));
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    // The last argument asks to keep the mode; the replacement is a new file and would not inherit
    // 0600 by itself.
    ASSERT_TRUE(AtomicFile::Write(target, "two", false, nullptr, true));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    Put(dir / "pointed.txt", "left alone");
    fs::create_symlink("pointed.txt", dir / "link.txt");
    ASSERT_TRUE(AtomicFile::Write(dir / "link.txt", "new"));
    EXPECT_FALSE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(Get(dir / "link.txt"), "new");
    EXPECT_EQ(Get(dir / "pointed.txt"), "left alone");
}

TEST(AtomicFileTest, StaleTemporaryFilesOfOtherRunsAreSweptThoseInFlightAreKept) {
    TesselTest::TempDir dir;
    const std::string self = std::to_string(::getpid());
    // An earlier run with this process id, and a crashed process (no such pid).
    const std::string stale1 = ".tessel-tmp-" + self + "-zzzzzzzz-3";
    const std::string stale2 = ".tessel-tmp-2147483646-0badc0de-7";
    const std::string liveOther = ".tessel-tmp-1-0badc0de-1";  // pid 1 is always running
    const fs::path inFlight = AtomicFile::TemporaryPathBeside(dir / "target");
    for (const std::string& name : {stale1, stale2, liveOther})
        Put(dir / name, "leftover");
    Put(inFlight, "being written");
    EXPECT_EQ(AtomicFile::SweepStale(dir.Path()), 2);
    // This order holds for any other process id, because '-' sorts before the digits: the name
    // with 1- comes ahead of one with 12-.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{liveOther, inFlight.filename().string()}));

    // The first write into a folder sweeps it.
    TesselTest::TempDir other;
    Put(other / stale2, "leftover");
    ASSERT_TRUE(AtomicFile::Write(other / "a.txt", "a"));
    EXPECT_EQ(Names(other.Path()), (std::vector<std::string>{"a.txt"}));
}

}  // namespace
}  // namespace Engine
