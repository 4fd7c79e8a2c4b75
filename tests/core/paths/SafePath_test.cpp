/*
 * Checks the two stages that turn a path string into a path under a root folder. The table and the
 * NUL test feed strings to the normaliser, which unifies separators, drops empty and dot segments,
 * or reports a PathError. The fixture tests work on real folders: they build a root beside an
 * outside folder, add links or a racing thread, and compare results with the canonical form of the
 * root.
 */
#include "core/paths/SafePath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "support/TempDir.h"

namespace fs = std::filesystem;
using TesselFrameWork::PathError;
using TesselFrameWork::SafePath;

namespace {

struct NormalCase {
    const char* input;
    const char* expected;  // normalised text when accepted
    PathError error;
};

// Parent segments are refused outright, not collapsed: "a/b/.." would stay inside as "a", yet it
// is an error. A drive letter makes a path absolute even without a slash ("C:"), and so does one
// leading backslash.
const NormalCase kNormalCases[] = {
    {"a/b.txt", "a/b.txt", PathError::None},
    {"a\\b\\c.png", "a/b/c.png", PathError::None},
    {"a//b///c", "a/b/c", PathError::None},
    {"./a/./b/.", "a/b", PathError::None},
    {"a/b/", "a/b", PathError::None},
    {"", "", PathError::None},
    {".", "", PathError::None},
    {"a/.../b", "a/.../b", PathError::None},  // three dots is a plain name
    {"..a/b..", "..a/b..", PathError::None},
    {"a/b:c", "a/b:c", PathError::None},  // a colon past the first segment is a name
    {"..", "", PathError::ParentSegment},
    {"../x", "", PathError::ParentSegment},
    {"a/../../x", "", PathError::ParentSegment},
    {"a/b/..", "", PathError::ParentSegment},
    {"a\\..\\x", "", PathError::ParentSegment},
    {"/etc/passwd", "", PathError::Absolute},
    {"\\\\server\\share", "", PathError::Absolute},
    {"\\windows", "", PathError::Absolute},
    {"C:/windows", "", PathError::Absolute},
    {"c:\\x", "", PathError::Absolute},
    {"C:", "", PathError::Absolute},
};

TEST(SafePathTest, NormalisesAndRefusesByTable) {
    for (const auto& c : kNormalCases) {
        const auto result = SafePath::NormalizeRelative(c.input);
        EXPECT_EQ(result.error, c.error) << "input: " << c.input;
        if (c.error == PathError::None) {
            EXPECT_EQ(result.text, c.expected) << "input: " << c.input;
        }
    }
}

TEST(SafePathTest, RefusesNulByte) {
    // The explicit length 3 keeps the NUL in the string. Built from the literal alone, it would
    // stop at "a", which is a valid name.
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(SafePath::NormalizeRelative(withNul).error, PathError::BadCharacter);
}

class SafePathResolveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = dir_.Path() / "root";
        fs::create_directories(root_ / "sub");
        std::ofstream(root_ / "sub" / "file.txt") << "x";
        fs::create_directories(dir_.Path() / "outside");
        std::ofstream(dir_.Path() / "outside" / "secret.txt") << "s";
        // Canonicalising needs an existing folder, so this follows the creation of the tree.
        // Expected paths use this form because the temporary folder may itself be reached through
        // a link.
        canonicalRoot_ = fs::canonical(root_);
    }

    TesselTest::TempDir dir_;
    fs::path root_;
    fs::path canonicalRoot_;
};

TEST_F(SafePathResolveTest, ResolvesExistingAndNewPathsUnderRoot) {
    auto existing = SafePath::ResolveUnder(root_, "sub\\file.txt");
    ASSERT_TRUE(existing) << TesselFrameWork::PathErrorText(existing.error);
    EXPECT_EQ(existing.path, canonicalRoot_ / "sub" / "file.txt");
    EXPECT_EQ(existing.relative, "sub/file.txt");

    // Neither "new" nor "deeper" exists on disk, so resolving must not require the target or its
    // parents to be there.
    auto fresh = SafePath::ResolveUnder(root_, "new/deeper/./name.bin");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh.path, canonicalRoot_ / "new" / "deeper" / "name.bin");

    // "./" normalises to the empty path, which stands for the root itself and is not an error.
    auto self = SafePath::ResolveUnder(root_, "./");
    ASSERT_TRUE(self);
    EXPECT_EQ(self.path, canonicalRoot_);
}

TEST_F(SafePathResolveTest, RefusesTraversalAndAbsoluteParts) {
    for (const char* bad : {"../outside/secret.txt", "sub/../../outside", "/etc/passwd", "C:\\x"}) {
        auto result = SafePath::ResolveUnder(root_, bad);
        EXPECT_FALSE(result) << bad;
        // The path stays empty on refusal, so a caller that overlooks the error holds no usable
        // location.
        EXPECT_TRUE(result.path.empty()) << bad;
    }
}

TEST_F(SafePathResolveTest, RefusesLinksThatLeaveTheRoot) {
    fs::create_directory_symlink(dir_.Path() / "outside", root_ / "escape");
    // The text has no parent segment and passes normalisation; the escape shows only once the link
    // is followed.
    auto viaLink = SafePath::ResolveUnder(root_, "escape/secret.txt");
    EXPECT_EQ(viaLink.error, PathError::EscapesRoot);

    // A dangling link would let a later write create a file wherever it points.
    fs::create_symlink(dir_.Path() / "outside" / "not-yet.txt", root_ / "dangling");
    EXPECT_EQ(SafePath::ResolveUnder(root_, "dangling").error, PathError::EscapesRoot);

    // A link that stays inside is fine.
    fs::create_directory_symlink(root_ / "sub", root_ / "alias");
    auto inside = SafePath::ResolveUnder(root_, "alias/file.txt");
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside.path, canonicalRoot_ / "sub" / "file.txt");
}

TEST_F(SafePathResolveTest, RootGivenThroughALinkStillWorks) {
    fs::create_directory_symlink(root_, dir_.Path() / "rootlink");
    auto result = SafePath::ResolveUnder(dir_.Path() / "rootlink", "sub/file.txt");
    ASSERT_TRUE(result);
    EXPECT_EQ(result.path, canonicalRoot_ / "sub" / "file.txt");
}

TEST_F(SafePathResolveTest, SiblingWithCommonPrefixIsNotUnderRoot) {
    fs::create_directories(dir_.Path() / "rootx");
    // As plain text "rootx/a" starts with "root", so the comparison has to respect segment
    // boundaries.
    EXPECT_FALSE(SafePath::IsUnder(root_, dir_.Path() / "rootx" / "a"));
    EXPECT_TRUE(SafePath::IsUnder(root_, root_ / "sub" / "a"));
    // Appending "" gives the root a trailing separator, which must not count as one more segment
    // to match.
    EXPECT_TRUE(SafePath::IsUnder(root_ / "", root_ / "sub"));
}

// A worker that deletes an unpacked pack while the main thread checks the
// pack's path must not make the path look outside its folder.
TEST_F(SafePathResolveTest, AFileRemovedWhileCheckedIsStillUnderTheRoot) {
    const fs::path pack = root_ / "sub" / "pack.zip";
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        // The error_code form of remove does not throw on failure; an exception leaving the thread
        // function would end the process.
        std::error_code ec;
        while (!stop) {
            std::ofstream(pack) << "z";
            fs::remove(pack, ec);
        }
    });
    int refused = 0;
    for (int i = 0; i < 5000; ++i)
        refused += SafePath::IsUnder(root_, pack) ? 0 : 1;
    // The flag must be set before the join, or the worker loops forever. Refusals are counted and
    // checked after the join, since destroying a thread that is still joinable terminates the
    // program.
    stop = true;
    churn.join();
    EXPECT_EQ(refused, 0);
}

TEST_F(SafePathResolveTest, EmptyRootIsAnError) {
    EXPECT_EQ(SafePath::ResolveUnder(fs::path(), "a").error, PathError::BadRoot);
}

}  // namespace
