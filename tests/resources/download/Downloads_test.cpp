/*
 * Runs the DownLoaderMgr scheduler against a local host that can hold, stall, corrupt or cut short
 * its replies, and checks the files, the script notices and the request counts that result. A test
 * serves content, sets a failure, queues jobs with Download and then turns the loop with RunUntil,
 * which pumps HTTP and steps frames. Frames advance game time, so most waits pass a hold predicate
 * that stops the clock during a healthy transfer. The last tests cover the side file that records
 * the state of a download.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include <sys/mount.h>

#include "core/device/DeceviceInfoManager.h"
#include "core/language/Language.h"
#include "core/util/DiskTool.h"
#include "platform/file/AtomicFile.h"
#include "platform/file/ReadFile.h"
#include "resources/download/DownloadFixture.h"
#include "resources/files/FileTool.h"
#include "support/LogCapture.h"
#include "support/RecordingViews.h"

using TesselTest::RecordingViews;
using TesselTest::ShownView;

namespace TesselFrameWork {
namespace {

namespace fs = std::filesystem;
using TesselTest::DownloadFixture;

// The seed shifts each byte, so files with different seeds differ throughout. The i / 7 term
// breaks the 256-byte cycle that i * 31 would have, so swapped or repeated chunks change the
// digest.
std::string Bytes(std::size_t size, char seed) {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>(seed + i * 31 + i / 7);
    return out;
}

std::string ReadText(const fs::path& path) {
    std::string out;
    Engine::ReadWholeFile(path, out);
    return out;
}

// A folder that cannot be opened sets `ec` and yields no entries, so it counts as holding no
// temporary files.
bool NoTemporaryFiles(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (Engine::AtomicFile::IsTemporaryName(entry.path().filename().string()))
            return false;
    return true;
}

class DownloadsTest : public DownloadFixture {};

// Twenty files on a low-class device (download pool 6): one is missing on the
// host, one stalls after 500 bytes once.
TEST_F(DownloadsTest, TwentyFilesWithAMissingOneAndAStallOnALowDevice) {
    // The device class drives the pool size, which then sets both the default job count and the
    // connection limit.
    DeceviceInfoManager::Instance()->decevieType = DeceviceInfoManager::DecviceType::LOW;
    const int pool = DeceviceInfoManager::Instance()->CalDownloadPool();
    ASSERT_EQ(pool, 6);
    DownLoaderMgr::DEFAULT_COUNT = pool;
    DownLoaderMgr::SetMaxConn(pool);
    // While replies are held no transfer can finish, so the number of jobs running at once can be
    // read in a steady state.
    server->HoldFiles(true);

    std::map<std::string, std::string> md5s;  // content name -> md5
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        // Index 0 gets a .png name so that a second extension is covered, and index 5 is never
        // served, so the host answers 404. The rest are between 2000 and 3900 bytes long.
        const std::string name = i == 0 ? "files/cover.png" : "files/f" + std::to_string(i) + ".bin";
        names.push_back(name);
        if (i != 5)
            md5s[name] = Serve(name, Bytes(2000 + 100 * i, static_cast<char>(i)));
    }
    // The count of 1 limits the stall to the first request, so the retry receives the whole body.
    server->SetFailure("/files/f7.bin", TesselDev::Failure::StallAfter, 1);

    const fs::path out = dataDir().Path() / "WebRes";
    std::map<std::string, int> completions;
    std::map<std::string, DownLoaderPtr> jobs;
    for (const auto& name : names) {
        const std::string local = (out / fs::path(name).filename()).string();
        // f5 was never served and has no digest, so it gets a filler of the right length.
        const std::string md5 = md5s.count(name) ? md5s[name] : std::string(32, '0');
        // The strings are copied into the callback because they end with this loop pass, while
        // `completions` is captured by reference and outlives the jobs.
        jobs[name] = Download(name, local, md5, [&, local, md5, name](bool now) {
            ++completions[name];
            if (now)
                DownLoaderMgr::WriteMd5(local, md5, 1);
        });
    }

    std::size_t mostRunning = 0;
    int mostAtHost = 0;
    // Called from both waits below, so the peaks cover the held phase as well as the rest of the
    // run.
    auto watch = [&] {
        mostRunning = std::max(mostRunning, mgr->RunningJobs().size());
        mostAtHost = std::max(mostAtHost, server->ActiveFiles());
    };
    // Held at the host: the limit plus one run, six of them on the wire.
    TesselTest::PollUntil([&] { return server->ActiveFiles() == pool; },
                          [&] {
                              watch();
                              Engine::Http::Client::Shared().Pump();
                          },
                          "six held replies");
    EXPECT_EQ(mgr->RunningJobs().size(), 7u);

    server->HoldFiles(false);
    double stallSeen = -1;
    const std::string stalled = (out / "f7.bin").string();
    // Returns true, which holds game time, while a job other than the stalled one is downloading.
    // It also notes when f7 was first seen with bytes received. From then on f7 is left out while
    // the host has counted one request for it, so frames run and the watchdog can reach its limit.
    // After the retry the count is 2 and f7 is treated as healthy again.
    auto healthyOnTheWire = [&] {
        watch();
        for (const auto& [path, job] : mgr->RunningJobs()) {
            if (path == stalled && job->currentLength > 0 && stallSeen < 0)
                stallSeen = Engine::Time::RealtimeSinceStartup();
            const bool stalledNow =
                path == stalled && job->currentLength > 0 && server->CountRequests("/files/f7.bin") == 1;
            if (job->downState == DownState::Downloading && !stalledNow)
                return true;
        }
        return false;
    };
    // Nineteen is twenty less the missing file. Waiting also for no running and no waiting jobs
    // makes sure the 404 job has been dealt with before its state is checked.
    RunUntil(
        [&] { return completions.size() == 19 && mgr->RunningJobs().empty() && mgr->WaitingCount() == 0; },
        "nineteen completions", healthyOnTheWire);

    EXPECT_LE(mostRunning, 7u);
    EXPECT_LE(mostAtHost, pool);
    for (const auto& name : names) {
        const fs::path local = out / fs::path(name).filename();
        if (name == "files/f5.bin") {
            EXPECT_EQ(completions.count(name), 0u);
            EXPECT_FALSE(fs::exists(local));
            EXPECT_FALSE(jobs[name]->IsUsed()) << "the 404 job is back in the pool";
            EXPECT_EQ(server->CountRequests("/files/f5.bin"), 1u) << "no retry after a 404";
            EXPECT_TRUE(NoticesFor("onDownloadError", "f5").empty());
            continue;
        }
        // Exactly one completion each, so the retried f7 must not report twice either.
        EXPECT_EQ(completions[name], 1) << name;
        EXPECT_EQ(TesselFrameWork::MD5Tool::md5(ReadText(local)), md5s[name]) << name;
        // The callback above wrote this side file: the digest, an underscore and the state 1.
        EXPECT_EQ(ReadText(DownLoaderMgr::GetMd5Path(local.string())), md5s[name] + "_1") << name;
        const auto successes = NoticesFor("onDownloadSuccess", local.stem().string());
        ASSERT_EQ(successes.size(), 1u) << name;
        // A success notice splits at '#' into five fields. Field 0 is the URL, field 1 the file
        // name without extension, by which NoticesFor finds it, and field 4 the size in bytes.
        ASSERT_EQ(successes[0].fields.size(), 5u);
        EXPECT_EQ(successes[0].fields[0], Url(name));
        EXPECT_EQ(successes[0].fields[4], std::to_string(fs::file_size(local)));
    }
    EXPECT_TRUE(fs::exists(out / "coverpng_md5.txt"));
    EXPECT_TRUE(NoTemporaryFiles(out));

    // The stall: aborted by the watchdog no sooner than 30 s after its last
    // progress, reported as an ordinary failure, then fetched again.
    const auto stallErrors = NoticesFor("onDownloadError", "f7");
    ASSERT_EQ(stallErrors.size(), 1u);
    EXPECT_EQ(stallErrors[0].fields[2], "retry fail");
    ASSERT_GE(stallSeen, 0);
    EXPECT_GE(stallErrors[0].time - stallSeen, 30.0);
    // One request that stalled and one that delivered the file.
    EXPECT_EQ(server->CountRequests("/files/f7.bin"), 2u);
}

TEST_F(DownloadsTest, AFileWhoseBytesDoNotMatchItsMd5IsNeverMarkedDone) {
    const std::string good = Serve("files/good.bin", Bytes(5000, 'g'));
    const std::string bad = Serve("files/bad.bin", Bytes(5000, 'b'));
    // No count is given here, unlike the stall above, and the test relies on at least two attempts
    // at this file being spoiled.
    server->SetFailure("/files/bad.bin", TesselDev::Failure::Corrupt);
    const fs::path out = dataDir().Path() / "WebRes";
    // The good file is given its digest in upper case, while Serve returned it in lower case.
    std::string upper = good;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    int goodDone = 0, badDone = 0;
    Download("files/good.bin", (out / "good.bin").string(), upper, [&](bool) { ++goodDone; });
    Download("files/bad.bin", (out / "bad.bin").string(), bad, [&](bool) { ++badDone; });
    // Waiting for a second error shows that a digest mismatch is tried again and not just dropped.
    RunUntil([&] { return goodDone == 1 && NoticesFor("onDownloadError", "bad").size() >= 2; },
             "the good file and two failed attempts of the bad one",
             [&] {
                 // Holds game time while a transfer is on the wire; between attempts frames run,
                 // so the retry comes due.
                 for (const auto& [path, job] : mgr->RunningJobs())
                     if (job->downState == DownState::Downloading)
                         return true;
                 return false;
             });
    EXPECT_EQ(goodDone, 1) << "the digest is compared without regard to case";
    EXPECT_EQ(badDone, 0);
    EXPECT_FALSE(fs::exists(out / "bad.bin"));
    EXPECT_EQ(mgr->historyTasks.count((out / "bad.bin").string()), 0u);
    // The bad file is still being retried at this point, so it is cancelled before the folder is
    // searched for temporary files.
    mgr->ClearDownload();
    EXPECT_TRUE(NoTemporaryFiles(out)) << "a cancelled attempt leaves no temporary file";
    EXPECT_GE(server->CountRequests("/files/bad.bin"), 2u);
}

// What an attempt leaves on disk: a cut-off body leaves nothing under the
// local path; a short file replaces a longer one; a body-less success creates
// no file.
TEST_F(DownloadsTest, OnlyCompleteBodiesReachTheLocalPath) {
    const fs::path out = dataDir().Path() / "WebRes";
    fs::create_directories(out);
    // The old file is 100 bytes and the new one 10. Writing over it in place without truncating
    // would leave 90 old bytes at the end.
    std::ofstream(out / "short.txt") << std::string(100, 'x');
    Serve("files/short.txt", "0123456789");
    Serve("files/empty.txt", "");
    Serve("files/cut.bin", Bytes(40000, 'c'));
    // Only the first reply is cut short, so the second attempt can deliver all 40000 bytes.
    server->SetFailure("/files/cut.bin", TesselDev::Failure::ShortBody, 1);
    std::map<std::string, int> done;
    // No digest is passed, so the cut body has to be recognised as incomplete without the help of
    // an MD5 comparison.
    for (const char* name : {"short.txt", "empty.txt", "cut.bin"})
        Download(std::string("files/") + name, (out / name).string(), "",
                 [&done, name](bool) { ++done[name]; });
    bool sawCut = false;
    RunUntil(
        [&] {
            // Looks at the disk as soon as the first error notice is seen, because the later retry
            // creates the same file properly. The flag keeps the check from running again once
            // that file may exist.
            if (!NoticesFor("onDownloadError", "cut").empty() && !sawCut) {
                sawCut = true;
                EXPECT_FALSE(fs::exists(out / "cut.bin")) << "an interrupted body left a file";
            }
            // One entry for each name, so empty.txt must also call back although it leaves no
            // file.
            return done.size() == 3;
        },
        "three downloads",
        [&] {
            for (const auto& [path, job] : mgr->RunningJobs())
                if (job->downState == DownState::Downloading)
                    return true;
            return false;
        });
    EXPECT_TRUE(sawCut);
    EXPECT_EQ(ReadText(out / "short.txt"), "0123456789");
    EXPECT_FALSE(fs::exists(out / "empty.txt"));
    EXPECT_EQ(ReadText(out / "cut.bin"), Bytes(40000, 'c'));
    EXPECT_TRUE(NoTemporaryFiles(out));
}

// Storage that cannot take a download: the failure comes on a later frame
// (never inside the attempt, so retries cannot pile up on the stack), one
// storage prompt is shown, nothing is reported as a network failure, and the
// job waits, one attempt per retry interval, until the storage takes it.
TEST_F(DownloadsTest, StorageThatCannotTakeADownloadWaitsWithOnePrompt) {
    struct Case {
        const char* name;
        bool full;  // a tiny memory file system that fills while writing
    } cases[] = {{"its folder is a regular file", false}, {"the storage fills while writing", true}};
    // 200000 bytes do not fit into the 64k file system, which holds 65536, but do fit once it is
    // enlarged to 4m.
    const std::string body = Bytes(200000, 'd');
    const std::string md5 = Serve("files/big.bin", body);
    RecordingViews& views = RecordingViews::InstallOn(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This flag is static, so it is cleared for each row and once more at the end; a prompt
        // from one row must not affect the next.
        DiskTool::isShow = false;
        views.ClearShown();
        notices.clear();
        const fs::path base = dataDir().Path() / (c.full ? "small" : "plain");
        fs::create_directories(base);
        // Mounting needs rights that a test run may not have, so the row is skipped with a message
        // instead of failing.
        if (c.full && ::mount("tmpfs", base.c_str(), "tmpfs", 0, "size=64k") != 0) {
            std::cout << "no tmpfs here (" << std::strerror(errno) << "); row skipped\n";
            continue;
        }
        // In the first row this path is a regular file, so the folder for the download cannot be
        // created. In the second it does not exist yet and can be.
        const fs::path blocker = base / "WebRes";
        if (!c.full)
            std::ofstream(blocker) << "a file where the folder belongs";
        const fs::path local = blocker / "big.bin";
        TesselTest::LogCapture log;
        // The host keeps counting across both rows, so the attempts of this row are the difference
        // from this value.
        const std::size_t requestsBefore = server->CountRequests("/files/big.bin");
        int done = 0;
        Download("files/big.bin", local.string(), md5, [&](bool) { ++done; });
        const double start = Engine::Time::RealtimeSinceStartup();
        // No hold is passed, so game time moves on every turn and 60 seconds pass without a real
        // wait of that length.
        RunUntil([&] { return Engine::Time::RealtimeSinceStartup() - start >= 60; }, "60 seconds");
        EXPECT_EQ(done, 0);
        // Between attempts the job may sit among the running ones or in the queue, so either place
        // counts as waiting.
        EXPECT_TRUE(DownLoaderMgr::IsHasDownload() || mgr->WaitingCount() > 0) << "the job waits";
        // Several attempts fail within the minute, yet the user sees a single prompt.
        EXPECT_EQ(views.Count(ShownView::Kind::SmallPrompt), 1u);
        const ShownView* prompt = views.Last(ShownView::Kind::SmallPrompt);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->content,
                  c.full ? Language::English::lad_storage_space : Language::English::lad_storage_unwritable);
        EXPECT_EQ(log.Count("Connect failed"), 0);
        EXPECT_TRUE(NoticesFor("onDownloadError", "big").empty());
        if (c.full) {
            // At least two attempts show that the job is retried; the upper bound would be broken
            // by a retry on each frame.
            const std::size_t attempts = server->CountRequests("/files/big.bin") - requestsBefore;
            EXPECT_GE(attempts, 2u);
            EXPECT_LE(attempts, 13u) << "one attempt per retry interval";
        }
        // Room again: the job completes.
        if (c.full)
            ASSERT_EQ(::mount("tmpfs", base.c_str(), "tmpfs", MS_REMOUNT, "size=4m"), 0);
        else
            fs::remove(blocker);
        // The job is not queued again here: the one that has been waiting must finish by itself.
        RunUntil([&] { return done == 1; }, "the download once there is room");
        EXPECT_EQ(TesselFrameWork::MD5Tool::md5(ReadText(local)), md5);
        if (c.full)
            ::umount(base.c_str());
    }
    DiskTool::isShow = false;
}

TEST_F(DownloadsTest, SetStateWithoutARunningJobDoesNothing) {
    mgr->SetState("/nowhere/a.png", true);
    // The callback fails the test if it is run, which shows that it is not chained or called when
    // the path has no job.
    mgr->SetState("/nowhere/a.png", true, [] { FAIL() << "chained to nothing"; });
    EXPECT_FALSE(mgr->IsDownloading("/nowhere/a.png"));
    EXPECT_FALSE(DownLoaderMgr::IsHasDownload());
}

// The side file lies next to the download. The last dot is dropped and the extension joins the
// name, so a.tar.gz gives a.targz_md5.txt and names without an extension just gain the suffix.
TEST(DownLoaderMgrTest, SideFilePaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/c.png", "a/b/cpng_md5.txt"},
        {"a/b/c", "a/b/c_md5.txt"},
        {"a.tar.gz", "a.targz_md5.txt"},
        {"/d/WebRes/cover.png", "/d/WebRes/coverpng_md5.txt"},
    };
    for (const auto& [path, side] : cases)
        EXPECT_EQ(DownLoaderMgr::GetMd5Path(path), side) << path;
}

class SideFileTest : public TesselTest::PlayerFixture {};

TEST_F(SideFileTest, IsDownLoadReadsTheSideFile) {
    const std::string file = (dataDir().Path() / "c.png").string();
    std::ofstream(file) << "png";
    // A side file reads digest_state. State 1 means done and keeps the caller's length, while
    // another number, such as 2048, becomes the length of an unfinished download. A different
    // digest gives length 0 and deletes the side file; a state that is not a number gives 0 but
    // keeps it. With no underscore, or no side file, the length is left alone. An empty digest
    // matches "nullMd5".
    struct Case {
        const char* side;  // nullptr: no side file
        const char* md5;
        bool done;
        int64_t length;
        bool sideKept;
    } cases[] = {
        {"abc_1", "abc", true, 7, true},        {"abd_1", "abc", false, 0, false},
        {"abc_2048", "abc", false, 2048, true}, {"nullMd5_1", "", true, 7, true},
        {"abc", "abc", false, 7, false},        {nullptr, "abc", false, 7, false},
        {"abc_x1", "abc", false, 0, true},
    };
    for (const Case& c : cases) {
        const std::string sidePath = DownLoaderMgr::GetMd5Path(file);
        // Removes what the previous row left, so the row without a side file really starts without
        // one.
        fs::remove(sidePath);
        if (c.side)
            std::ofstream(sidePath) << c.side;
        std::string path = file;
        // 7 differs from the lengths the call sets, 0 and 2048, so it shows whether the length was
        // changed or left alone.
        int64_t length = 7;
        EXPECT_EQ(DownLoaderMgr::IsDownLoad(path, c.md5, length), c.done) << (c.side ? c.side : "none");
        EXPECT_EQ(length, c.length) << (c.side ? c.side : "none");
        EXPECT_EQ(fs::exists(sidePath), c.sideKept) << (c.side ? c.side : "none");
    }
}

}  // namespace
}  // namespace TesselFrameWork
