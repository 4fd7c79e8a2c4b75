/*
 * Exercises the file helpers against a real temporary folder: whole-file writes, appends, copies,
 * mirrors, deletes, path building, info records, folder sizes and folder moves. The plain helpers
 * are checked straight after the call. Sizes and moves work on other threads and hand their
 * results to the main-thread queue, so those tests pump that queue until the answer arrives, or
 * leave it alone on purpose. The data path, the size cache and the worker are shared by the whole
 * process, which is why the fixture resets them around each test.
 */
#include "resources/files/FileTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/threads/LoomSingleton.h"
#include "platform/app/Application.h"
#include "platform/log/Logger.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

namespace TesselFrameWork {
namespace {

namespace fs = std::filesystem;

void Put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened also reads as "", so a comparison with real content fails for a
// missing file too.
std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs frames of the main-thread queue until `done` holds.
template <typename Done>
void PumpUntil(Done done) {
    TesselTest::PollUntil(
        done, [] { LoomSingleton::Worker().Update(); }, "the worker's answers");
}

// Uses EXPECT because ASSERT needs a function that returns void. After a failed stat the zeroed
// struct makes the result 0.
ino_t Inode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

class FileToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Application::SetDataPath(data_.Path());
        FileTool::dirSizeInfos().clear();
        // Every test starts from a fresh worker, whatever earlier tests in
        // this process did to it.
        LoomSingleton::Worker().Reset();
    }
    // Moves are stopped first, which joins their threads, so that no mover is still posting to the
    // worker or using the data path when these are reset.
    void TearDown() override {
        FileTool::StopMoves();
        LoomSingleton::Worker().Reset();
        FileTool::dirSizeInfos().clear();
        Engine::Application::Reset();
    }
    fs::path operator/(const std::string& name) const { return data_ / name; }
    std::string P(const std::string& name) const { return (data_ / name).string(); }
    TesselTest::TempDir data_;
};

TEST_F(FileToolTest, WriteStrReplacesWholeFilesAndIgnoresEmptyText) {
    const std::string path = P("marker.txt");
    FileTool::WriteStr("first version", path);
    EXPECT_EQ(Get(path), "first version");
    // Writing in place would keep the inode. A new file that is renamed over the old one must have
    // a different number, because both exist at the same moment.
    const ino_t before = Inode(path);
    FileTool::WriteStr("2nd", path);
    EXPECT_EQ(Get(path), "2nd");
    EXPECT_NE(Inode(path), before) << "replaced by a new file, not overwritten in place";
    const ino_t after = Inode(path);
    // An empty text is no request to clear the file: content and inode both stay as they were.
    FileTool::WriteStr("", path);
    EXPECT_EQ(Get(path), "2nd");
    EXPECT_EQ(Inode(path), after);
    // Nothing but the file itself is left in the folder.
    int entries = 0;
    // A temporary file left behind by the replacement would raise this count above one.
    for (auto& e : fs::directory_iterator(data_.Path()))
        entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);

    bool failed = false;
    // WriteStr does not make the parent folder, unlike WriteFile in the next test; it reports the
    // failure before it returns.
    FileTool::WriteStr("x", P("missing/dir/file.txt"), [&] { failed = true; });
    EXPECT_TRUE(failed);
}

TEST_F(FileToolTest, WriteFileCutsToTheNewLengthAndMakesItsFolder) {
    const std::string path = P("deep/er/blob.bin");
    EXPECT_TRUE(FileTool::WriteFile(std::string(100, 'a'), path));
    // Ten bytes over a hundred: without the cut, 90 old 'a' characters would follow the new text
    // and the size would still be 100.
    EXPECT_TRUE(FileTool::WriteFile(std::string(10, 'b'), path));
    EXPECT_EQ(Get(path), std::string(10, 'b'));
    EXPECT_EQ(FileTool::GetFileSize(path), 10);
    EXPECT_EQ(FileTool::OnlyReadFileSize(path), 10);
    // An empty write is refused and leaves the file alone, as ReadBytes still finds ten bytes
    // below.
    EXPECT_FALSE(FileTool::WriteFile("", path));
    EXPECT_EQ(FileTool::GetFileSize(P("none")), 0);
    EXPECT_EQ(FileTool::ReadBytes(path).size(), 10u);
    // A missing file has size 0 but cannot be read as bytes, so a caller of ReadBytes has to
    // expect an exception.
    EXPECT_THROW(FileTool::ReadBytes(P("none")), std::exception);
}

TEST_F(FileToolTest, ReadAndAppend) {
    bool called = false;
    // A missing file is an ordinary empty answer and does not run the callback. A path that exists
    // but cannot be read, here a folder, does run it.
    EXPECT_EQ(FileTool::ReadStr(P("none.txt"), [&] { called = true; }), "");
    EXPECT_FALSE(called);
    EXPECT_EQ(FileTool::ReadStr(data_.Path().string(), [&] { called = true; }), "");
    EXPECT_TRUE(called);

    const std::string log = P("lines.txt");
    FileTool::WriteLineStr("one", log);
    // The empty line adds nothing, not even a newline, so the file ends up with two lines and not
    // three.
    FileTool::WriteLineStr("", log);
    FileTool::WriteLineStr("two", log);
    EXPECT_EQ(FileTool::ReadStr(log), "one\ntwo\n");
}

TEST_F(FileToolTest, FailedReadsAndAppendsAreReported) {
    // The first read of this file fails (EIO): not an empty text.
    bool called = false;
    EXPECT_EQ(FileTool::ReadStr("/proc/self/mem", [&] { called = true; }), "");
    EXPECT_TRUE(called);

    const std::string log = P("lines.txt");
    FileTool::WriteLineStr("first", log);
    // A short line may sit in a stream buffer, so that its failure shows only at the flush; the
    // long one is meant to outgrow such a buffer. Both must be reported.
    for (const std::string& line : {std::string("second line"), std::string(100001, 'x')}) {
        bool failed = false;
        {
            // "first" and its newline already take 6 bytes, so a limit of 8 leaves room for two
            // more at most. The inner block lifts the limit again before the results are checked.
            TesselTest::FileSizeLimit limit(8);
            FileTool::WriteLineStr(line, log, [&] { failed = true; });
        }
        EXPECT_TRUE(failed) << line.size();
    }
    // Only the first six characters are compared, since a failed append may leave part of its line
    // behind.
    EXPECT_EQ(FileTool::ReadStr(log).substr(0, 6), "first\n");
}

TEST_F(FileToolTest, CopiesFollowNoFolderLinksAndSkipTemporaryFiles) {
    Put(*this / "src/file.txt", "f");
    Put(*this / "src/sub/deep.txt", "d");
    Put(*this / "src/.tessel-tmp-2147483646-0badc0de-1", "half written");
    // A link to "." leads back to src itself, so following it would descend through loop/loop/...
    // without end, and a second such link doubles the paths at every level. The link to "/" would
    // pull in the whole file system.
    fs::create_symlink(".", *this / "src/loop");
    fs::create_symlink(".", *this / "src/loop2");
    fs::create_symlink("/", *this / "src/root");
    // The mirror already has a real folder under the name of a skipped link. As the link is not
    // copied, the mirror has to treat this folder as stale and remove it.
    Put(*this / "mirror/loop/old.txt", "o");
    FileTool::CopyDirectory(P("src"), P("copy"));
    FileTool::DepthCopyDirectory(P("src"), P("mirror"));
    for (const char* target : {"copy", "mirror"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(Get(*this / target / "file.txt"), "f");
        EXPECT_EQ(Get(*this / target / "sub/deep.txt"), "d");
        // symlink_status looks at the entry itself. A plain exists would follow a copied link and
        // miss one whose target is gone.
        for (const char* absent : {"loop", "loop2", "root", ".tessel-tmp-2147483646-0badc0de-1"})
            EXPECT_FALSE(fs::exists(fs::symlink_status(*this / target / absent))) << absent;
    }
}

TEST_F(FileToolTest, DirectorySizeSumsWhatIsThere) {
    Put(*this / "book/a.bin", std::string(2 * 1048576, 'x'));
    // Half-written temporaries do not count, nor do entries that are gone
    // by the time they are sized (a dangling link stands for one).
    Put(*this / "book/.tessel-tmp-2147483646-0badc0de-1", std::string(3 * 1048576, 'x'));
    fs::create_symlink("vanished.bin", *this / "book/gone");
    // Leads to the parent of book; following it would count book again from above.
    fs::create_symlink("..", *this / "book/up");
    Put(*this / "book/sub/b.bin", std::string(1048576, 'x'));
    Put(*this / "book/doomed.bin", std::string(5 * 1048576, 'x'));
    // Another writer removes a file between the listing and its sizing.
    FileTool::SetSizeWalkProbe([](const fs::path& file) {
        // The probe sees each file just before it is sized, which makes the race repeatable: the 5
        // MB file is listed, then gone.
        if (file.filename() == "doomed.bin")
            fs::remove(file);
    });
    // A real size is 0 or more, so -1 marks "no answer yet" for the wait below.
    float size = -1;
    std::string time = "unset";
    FileTool::GetDirectorSize(P("book"), [&](float mb, const std::string& t) {
        size = mb;
        time = t;
    });
    PumpUntil([&] { return size >= 0; });
    // The probe is shared by later tests, and it is cleared only after the answer is in, when the
    // walk no longer needs it.
    FileTool::SetSizeWalkProbe(nullptr);
    // 2 MB from a.bin and 1 MB from sub/b.bin; the 3 MB temporary and the 5 MB doomed file add
    // nothing.
    EXPECT_EQ(size, 3.0f);
    EXPECT_FALSE(time.empty());
}

TEST_F(FileToolTest, DeleteAndExistence) {
    EXPECT_FALSE(FileTool::DeleteFile(P("none")));
    Put(*this / "f.txt", "x");
    EXPECT_TRUE(FileTool::IsExsitFile(P("f.txt")));
    EXPECT_TRUE(FileTool::DeleteFile(P("f.txt")));
    EXPECT_FALSE(FileTool::IsExsitFile(P("f.txt")));

    Put(*this / "top/a/1.txt", "1");
    Put(*this / "top/b/2.txt", "2");
    Put(*this / "top/3.txt", "3");
    // Both delete calls must cope with folders that still have nested content, which a plain
    // remove would refuse.
    FileTool::DeleteFolders(P("top"));
    EXPECT_FALSE(fs::exists(*this / "top"));
    Put(*this / "one/x/y.txt", "y");
    FileTool::DeleteFolder(P("one"));
    EXPECT_FALSE(FileTool::IsExsitDirectory(P("one")));
}

TEST_F(FileToolTest, PathHelpersStayUnderTheDataRoot) {
    // The folder is created as a side effect, and ".txt" is added only if the name lacks it:
    // "x.txt" below keeps its single ending.
    const std::string txt = FileTool::GetTxtPath("Language", "LanguageSeting");
    EXPECT_EQ(txt, P("Language") + "/LanguageSeting.txt");
    EXPECT_TRUE(fs::is_directory(*this / "Language"));
    // Backslashes count as separators and a "." part drops out, so Lang\.\sub becomes Lang/sub.
    EXPECT_EQ(FileTool::GetTxtPath("Lang\\.\\sub", "x.txt"), P("Lang") + "/sub/x.txt");
    EXPECT_EQ(FileTool::GetFolderPath("GameAsset"), P("GameAsset"));

    // Three ways out of the root: through the folder, through the name ("ok/../../b" ends one
    // level above the root) and through an absolute folder. Each must give an empty path.
    for (auto [folder, name] : {std::pair{"../outside", "a"}, {"ok", "../../b"}, {"/etc", "passwd"}}) {
        EXPECT_EQ(FileTool::GetTxtPath(folder, name), "") << folder << " " << name;
    }
    EXPECT_EQ(FileTool::GetFolderPath("../up"), "");
    // The refusal has to come before the folder is made, or a rejected path would still leave a
    // folder outside the root.
    EXPECT_FALSE(fs::exists(data_.Path().parent_path() / "outside"));

    EXPECT_TRUE(FileTool::IsPathRooted("/data/x"));
    EXPECT_FALSE(FileTool::IsPathRooted("data/x"));
    EXPECT_FALSE(FileTool::IsPathRooted(""));
}

TEST_F(FileToolTest, FileInfoRecordsRoundTripAndMakeTheirFolder) {
    const std::string file = P("GameAsset/Android/ui.ab");
    Put(file, "hello");  // md5 5d41402abc4b2a76b9719d911017c592
    ASSERT_FALSE(fs::exists(*this / "FileInfo"));
    FileTool::CreateFileInfo(file);
    const std::string record = FileTool::FileInfoPath(file);
    // The record drops the GameAsset/Android part and is named after the file alone.
    EXPECT_EQ(record, P("FileInfo/ui.ab.info"));
    ASSERT_TRUE(fs::exists(record));

    std::string md5;
    int64_t size = -1, time = -1;
    ASSERT_TRUE(FileTool::ReadFileInfo(record, md5, size, time));
    EXPECT_EQ(md5, "5d41402abc4b2a76b9719d911017c592");
    EXPECT_EQ(size, 5);
    EXPECT_GT(time, 1600000000);
    // rfind with position 0 is a prefix test. The record holds path, md5, size and time, one to a
    // line; the time differs from run to run and is left out here.
    EXPECT_EQ(Get(record).rfind(file + "\n" + md5 + "\n5\n", 0), 0u);

    // Without a source file there is nothing to describe, so no record appears.
    FileTool::CreateFileInfo(P("GameAsset/none.ab"));
    EXPECT_FALSE(fs::exists(*this / "FileInfo/none.ab.info"));
}

TEST_F(FileToolTest, AFailedRecordWriteKeepsTheOldRecord) {
    const std::string file = P("GameAsset/Android/ui.ab");
    Put(file, "hello");
    FileTool::CreateFileInfo(file);
    const std::string record = FileTool::FileInfoPath(file);
    const std::string old = Get(record);
    ASSERT_FALSE(old.empty());

    // The new record cannot be written: the old one must survive, with no
    // half-written file beside it.
    Put(file, "changed");
    {
        // The first line of a record is the full path, which alone is longer than 8 bytes, so the
        // new record cannot be completed under this limit.
        TesselTest::FileSizeLimit limit(8);
        FileTool::CreateFileInfo(file);
    }
    EXPECT_EQ(Get(record), old);
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(*this / "FileInfo"))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(FileToolTest, BrokenFileInfoRecordsReadAsFalse) {
    // One record text with the values the outputs must hold after the failed read; the time must
    // be 0 in each case.
    struct Case {
        const char* content;
        const char* md5After;
        int64_t sizeAfter;
    };
    // Fields are taken in order, and the first bad one ends the read: those before it keep their
    // values, the rest are cleared. "12x" gives size 0 rather than 12, the twenty nines do not fit
    // in 64 bits, and a good size followed by a bad time stays 12.
    const Case cases[] = {{"", "", 0},
                          {"path", "", 0},
                          {"path\nabc\n", "abc", 0},
                          {"path\nabc\n12x\n5\n", "abc", 0},
                          {"path\nabc\n12abc\n5\n", "abc", 0},
                          {"path\nabc\n99999999999999999999\n5\n", "abc", 0},
                          {"path\nabc\n12\n", "abc", 12},
                          {"path\nabc\n12\n7x\n", "abc", 12}};
    for (const Case& c : cases) {
        Put(*this / "FileInfo/bad.info", c.content);
        // Starting from values that no case expects shows that the outputs are really cleared and
        // not merely left untouched.
        std::string md5 = "old";
        int64_t size = 7, time = 7;
        EXPECT_FALSE(FileTool::ReadFileInfo(P("FileInfo/bad.info"), md5, size, time)) << c.content;
        EXPECT_EQ(md5, c.md5After) << c.content;
        EXPECT_EQ(size, c.sizeAfter) << c.content << ": a size read only in part is not kept";
        EXPECT_EQ(time, 0) << c.content;
    }
    std::string md5;
    int64_t size, time;
    // Only the result is checked here, since size and time have no starting value.
    EXPECT_FALSE(FileTool::ReadFileInfo(P("FileInfo/none.info"), md5, size, time));
}

TEST_F(FileToolTest, DirectorySizesInWholeMegabytes) {
    // One byte short of a megabyte rounds down to 0, and an answer of 0 comes with an empty time.
    // The big folder holds 3.5 MB and is reported as 3.
    Put(*this / "small/a.bin", std::string(1048575, 'x'));
    Put(*this / "big/a.bin", std::string(3 * 1048576, 'x'));
    Put(*this / "big/sub/b.bin", std::string(1048576 / 2, 'x'));

    std::vector<std::pair<float, std::string>> small, big;
    // Answers are collected in vectors so that a callback run twice would show up in the size
    // checks.
    FileTool::GetDirectorSize(P("small"), [&](float mb, const std::string& t) { small.emplace_back(mb, t); });
    FileTool::GetDirectorSize(P("big"), [&](float mb, const std::string& t) { big.emplace_back(mb, t); });
    PumpUntil([&] { return !small.empty() && !big.empty(); });
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small[0].first, 0.0f);
    EXPECT_EQ(small[0].second, "");
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0].first, 3.0f);
    EXPECT_FALSE(big[0].second.empty());

    // From the cache at once, even though the folder has changed since.
    Put(*this / "big/c.bin", std::string(2 * 1048576, 'x'));
    FileTool::GetDirectorSize(P("big"), [&](float mb, const std::string& t) { big.emplace_back(mb, t); });
    // No frame is pumped between request and check, so a cached answer must arrive inside the
    // call. It is still 3, although the folder now holds 5.5 MB.
    ASSERT_EQ(big.size(), 2u);
    EXPECT_EQ(big[1].first, 3.0f);

    float missing = -1;
    // A missing folder is also answered inside the call, with 0.
    FileTool::GetDirectorSize(P("none"), [&](float mb, const std::string&) { missing = mb; });
    EXPECT_EQ(missing, 0.0f);
}

TEST_F(FileToolTest, TwoRequestsForOneFolderBothGetTheRealSize) {
    Put(*this / "book/a.bin", std::string(2 * 1048576, 'x'));
    std::vector<float> answers;
    for (int i = 0; i < 2; ++i) {
        FileTool::GetDirectorSize(P("book"), [&](float mb, const std::string&) { answers.push_back(mb); });
    }
    // The worker posts both results; the cache is filled only when the main
    // thread takes them.
    LoomWorker& loom = LoomSingleton::Worker();
    ASSERT_FALSE(loom.IsSetupCalled());  // fresh from SetUp
    loom.Update();                       // starts the worker, runs nothing else
    TesselTest::PollUntil([&] { return loom.MainQueueCount() >= 2; }, "both results on the main queue");
    ASSERT_EQ(loom.MainQueueCount(), 2u);
    // Results wait on the queue until the main thread runs them, so neither the answers nor the
    // cache may have changed yet.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(FileTool::dirSizeInfos().empty());
    PumpUntil([&] { return answers.size() == 2; });
    EXPECT_EQ(answers, (std::vector<float>{2.0f, 2.0f}));
    // Both results name the same folder, so the cache ends up with one entry for it.
    EXPECT_EQ(FileTool::dirSizeInfos().count(P("book")), 1u);
}

TEST_F(FileToolTest, BookSizeAddsItsTwoFolders) {
    // Only the WebAb folder is made, so the total of 5 and the time both come from it alone.
    Put(*this / "WebAb/Android/map/42/x.ab", std::string(5 * 1048576, 'x'));
    float size = -1;
    std::string time = "unset";
    FileTool::GetBookSize(42, [&](float mb, const std::string& t) {
        size = mb;
        time = t;
    });
    PumpUntil([&] { return size >= 0; });
    EXPECT_EQ(size, 5.0f);
    // operator[] would insert a blank entry if the key were absent, and two empty times would
    // compare equal; the next check rules that out.
    EXPECT_EQ(time, FileTool::dirSizeInfos()[P("WebAb/Android/map/42")].dateTime);
    EXPECT_FALSE(time.empty());
}

TEST_F(FileToolTest, DepthCopyMirrorsTheSource) {
    Put(*this / "src/keep.txt", "new");
    Put(*this / "src/sub/deep.txt", "deep");
    Put(*this / "dst/keep.txt", "old");
    Put(*this / "dst/stale.txt", "stale");
    Put(*this / "dst/stale_dir/x.txt", "x");
    // The target holds one file to overwrite, one stale file and one stale folder, while sub has
    // to be created. Afterwards it must match the source.
    FileTool::DepthCopyDirectory(P("src"), P("dst"));
    EXPECT_EQ(Get(*this / "dst/keep.txt"), "new");
    EXPECT_EQ(Get(*this / "dst/sub/deep.txt"), "deep");
    EXPECT_FALSE(fs::exists(*this / "dst/stale.txt"));
    EXPECT_FALSE(fs::exists(*this / "dst/stale_dir"));
    // A missing source throws instead of passing for an empty folder, whose mirror would be an
    // emptied target.
    EXPECT_THROW(FileTool::DepthCopyDirectory(P("nosuch"), P("dst2")), std::exception);
}

TEST_F(FileToolTest, DepthCopyToADifferentlySpelledTargetKeepsWhatItCopied) {
    Put(*this / "src/a.txt", "a");
    Put(*this / "src/sub/b.txt", "b");
    // A mirror deletes what the source lacks, so it has to match target paths to source paths. An
    // extra "/", "//" or "/." must not spoil that match, or files just copied would be taken for
    // stale ones.
    for (const std::string& target : {P("t1") + "/", P("t2") + "//", P("t3") + "/."}) {
        FileTool::DepthCopyDirectory(P("src") + "/", target);
        fs::path base = fs::path(target).lexically_normal();
        EXPECT_EQ(Get(base / "a.txt"), "a") << target;
        EXPECT_EQ(Get(base / "sub/b.txt"), "b") << target;
    }
}

TEST_F(FileToolTest, CopyDirectoryAndFileToDirectory) {
    Put(*this / "src/a.txt", "a");
    Put(*this / "src/sub/b.txt", "b");
    FileTool::CopyDirectory(P("src"), P("copy"));
    EXPECT_EQ(Get(*this / "copy/sub/b.txt"), "b");
    FileTool::CopyFileToDirectory(P("src/a.txt"), P("into/here"));
    EXPECT_EQ(Get(*this / "into/here/a.txt"), "a");
}

// Collects what a move reports. An error or a report of stage 2 ends the wait, and offMain stays
// set once a callback has run on the wrong thread.
struct MoveLog {
    std::vector<std::pair<int, float>> progress;
    std::vector<std::string> errors;
    bool offMain = false;
    bool Done() const { return !errors.empty() || (!progress.empty() && progress.back().first == 2); }
};

TEST_F(FileToolTest, MoveFolderReportsOnTheMainThreadAndRemovesTheSource) {
    Put(*this / "from/a.txt", "a");
    Put(*this / "from/x/b.txt", "b");
    Put(*this / "from/x/y/c.txt", "c");
    Put(*this / "from/skip.tmp", "t");
    MoveLog log;
    const auto mainId = std::this_thread::get_id();
    FileTool::AsynMoveFolder(
        P("from") + "/", P("to"),
        [&](int stage, float fraction) {
            log.offMain |= std::this_thread::get_id() != mainId;
            log.progress.emplace_back(stage, fraction);
            // Answering false lets the move go on; true asks it to stop, as the next test does.
            return false;
        },
        [&](const std::string& e) { log.errors.push_back(e); }, {".tmp"});
    PumpUntil([&] { return log.Done(); });
    EXPECT_FALSE(log.offMain);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(Get(*this / "to/a.txt"), "a");
    EXPECT_EQ(Get(*this / "to/x/b.txt"), "b");
    EXPECT_EQ(Get(*this / "to/x/y/c.txt"), "c");
    EXPECT_FALSE(fs::exists(*this / "to/skip.tmp"));
    // The ignored file stays, so the source is kept.
    EXPECT_TRUE(fs::exists(*this / "from/skip.tmp"));
    // The whole sequence is fixed: stage 0, then stage 1 from 0 to 1 in thirds with the full value
    // reported twice, then stage 2. The ignored file does not enter the fractions.
    const std::vector<std::pair<int, float>> expected = {{0, 0.f}, {1, 0.f}, {1, 1.f / 3}, {1, 2.f / 3},
                                                         {1, 1.f}, {1, 1.f}, {2, 0.f}};
    EXPECT_EQ(log.progress, expected);
}

TEST_F(FileToolTest, MoveFolderStopsAfterTheFolderWhoseProgressAnsweredTrue) {
    Put(*this / "from/a.txt", "a");
    Put(*this / "from/x/b.txt", "b");
    MoveLog log;
    FileTool::AsynMoveFolder(
        P("from"), P("to"),
        [&](int stage, float fraction) {
            log.progress.emplace_back(stage, fraction);
            // The opening report of stage 1 has fraction 0 and must not stop the move, or no
            // folder would be moved at all.
            return stage == 1 && fraction > 0;
        },
        [&](const std::string& e) { log.errors.push_back(e); });
    PumpUntil([&] { return log.Done(); });
    // The deeper folder went first; the top folder stays in place.
    EXPECT_EQ(Get(*this / "to/x/b.txt"), "b");
    EXPECT_TRUE(fs::exists(*this / "from/a.txt"));
    EXPECT_FALSE(fs::exists(*this / "to/a.txt"));
    ASSERT_FALSE(log.progress.empty());
    // A move that was asked to stop still closes with stage 2, so a caller waiting for the end is
    // not left hanging.
    EXPECT_EQ(log.progress.back().first, 2);
}

TEST_F(FileToolTest, StoppingMovesEndsThemAfterOneFolderWithoutTheMainThread) {
    Put(*this / "from/a.txt", "a");
    Put(*this / "from/x/b.txt", "b");
    MoveLog log;
    FileTool::AsynMoveFolder(
        P("from"), P("to"),
        [&](int stage, float fraction) {
            log.progress.emplace_back(stage, fraction);
            return false;
        },
        [&](const std::string& e) { log.errors.push_back(e); });
    // Nothing pumps the main thread: the mover's questions stay open until
    // the stop answers them, and the mover's thread is joined here.
    FileTool::StopMoves();
    // The stop answers the open questions without running the callbacks, so the log stays empty.
    EXPECT_TRUE(log.progress.empty());
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(Get(*this / "to/x/b.txt"), "b");  // the deeper folder went first
    EXPECT_TRUE(fs::exists(*this / "from/a.txt"));
    EXPECT_FALSE(fs::exists(*this / "to/a.txt"));
}

TEST_F(FileToolTest, MoveFolderErrorsReachTheMainThread) {
    Put(*this / "from/a.txt", "a");
    // A regular file cannot have children, so blocker/to cannot be created and the move must fail.
    Put(*this / "blocker", "a file where the target folder should be");
    MoveLog log;
    const auto mainId = std::this_thread::get_id();
    // There is no progress callback here, so the error is what ends the wait; it must come once,
    // on the main thread, with the source still in place.
    FileTool::AsynMoveFolder(P("from"), P("blocker/to"), nullptr, [&](const std::string& e) {
        log.offMain |= std::this_thread::get_id() != mainId;
        log.errors.push_back(e);
    });
    PumpUntil([&] { return log.Done(); });
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_FALSE(log.offMain);
    EXPECT_TRUE(fs::exists(*this / "from/a.txt"));
}

}  // namespace
}  // namespace TesselFrameWork
