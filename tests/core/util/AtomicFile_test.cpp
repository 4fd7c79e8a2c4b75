/*
 * Checks that AtomicFile::Write either puts a complete new file in place or leaves the old one as
 * it was. A changed inode shows that success swaps the file and does not overwrite it. Each
 * failing write must return false and give a reason, and folder listings at the end show that no
 * temporary file stayed behind.
 */
#include "core/util/AtomicFile.h"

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

namespace TesselFrameWork {
namespace {

namespace fs = std::filesystem;

std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// directory_iterator has no fixed order, so the names are sorted before they are compared with a
// list.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Uses EXPECT because ASSERT macros need a void function; if stat fails, the zeroed struct
// normally yields 0.
ino_t Inode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

TEST(AtomicFileTest, SuccessReplacesTheFileWithANewOne) {
    TesselTest::TempDir dir;
    const fs::path target = dir / "save.txt";
    ASSERT_TRUE(AtomicFile::Write(target, "a long first version"));
    const ino_t first = Inode(target);
    // The second text is shorter, so any tail left from the first version would show.
    ASSERT_TRUE(AtomicFile::Write(target, "short"));
    EXPECT_EQ(Get(target), "short");
    EXPECT_NE(Inode(target), first);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"save.txt"}));

    // With the fourth argument true, missing parent folders are made first.
    ASSERT_TRUE(AtomicFile::Write(dir / "made/for/it.txt", "x", true));
    EXPECT_EQ(Get(dir / "made/for/it.txt"), "x");
}

TEST(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TesselTest::TempDir dir;
    const fs::path target = dir / "save.txt";
    ASSERT_TRUE(AtomicFile::Write(target, "old"));

    // The target is a folder.
    fs::create_directories(dir / "folder/inside");
    // `why` is cleared before each later case, or an old message would satisfy the check.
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
        // The block confines the limit to this write, whose 21 bytes exceed it.
        TesselTest::FileSizeLimit limit(2);
        EXPECT_FALSE(AtomicFile::Write(target, "longer than the limit", false, &why));
    }
    EXPECT_FALSE(why.empty());

    // The parent folder cannot be written (not for a user whose rights
    // ignore folder permissions).
    fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::remove);
    const bool rightsIgnored = ::access(dir.Path().c_str(), W_OK) == 0;
    if (!rightsIgnored) {
        why.clear();
        EXPECT_FALSE(AtomicFile::Write(target, "new", false, &why));
        EXPECT_FALSE(why.empty());
    }
    // Write permission must come back before the folder's entries can be removed.
    fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::add);

    EXPECT_EQ(Get(target), "old");
    // A leftover temporary file would appear here as an extra name.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"folder", "save.txt"}));
    EXPECT_EQ(Names(dir / "folder"), (std::vector<std::string>{"inside"}));
}

}  // namespace
}  // namespace TesselFrameWork
