// The client program on small packages: the exit code and message for a good,
// missing or failing start script, its options, and the frames it runs; the
// bundled demo (the hall, a book, the story chapter with its two characters).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Client.h"
#include "DevServer.h"
#include "Packer.h"
#include "core/config/AppConfig.h"
#include "core/config/KeyStore.h"
#include "core/root/GameCenter.h"
#include "core/root/NetServices.h"
#include "core/root/RequiredServices.h"
#include "core/script/LuaChunkKey.h"
#include "core/script/LuaManager.h"
#include "core/script/PooledManagers.h"
#include "core/script/ViewManagerFace.h"
#include "core/settings/TesselTool.h"
#include "core/threads/LoomSingleton.h"
#include "platform/app/Application.h"
#include "platform/device/DeviceFacts.h"
#include "platform/file/FolderLock.h"
#include "platform/log/Logger.h"
#include "platform/render/Graphics.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/SceneManager.h"
#include "platform/time/Time.h"
#include "resources/bundles/ResManager.h"
#include "resources/crypto/CEncrypt.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/download/HttpServices.h"
#include "resources/hotupdate/HotUpdateApply.h"
#include "resources/loading/SharedLoadingState.h"
#include "scripting/bindings/Wraps.h"
#include "support/Golden.h"
#include "support/PlayerFixture.h"
#include "support/TempDir.h"
#include "webcache/WebTextrueMgr.h"

namespace {

struct Outcome {
    int code = -1;
    std::string output;
};

// Runs the built client with `args` (or `args` as the whole command line),
// standard error folded into the output.
Outcome RunClient(const std::string& args, bool withBinary = true) {
    Outcome outcome;
    const std::string command =
        (withBinary ? std::string(TESSEL_CLIENT_BINARY) + " " : std::string()) + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        outcome.output += buffer;
    const int status = pclose(pipe);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class ClientTest : public ::testing::Test {
  protected:
    // Packs a content folder holding only this start script into the package.
    void WriteStart(const std::string& lua) {
        std::filesystem::create_directories(content.Path() / "Lua" / "Start");
        std::ofstream(content.Path() / "Lua" / "Start" / "AppMain.lua") << lua;
        Pack();
    }
    void Pack() {
        const TesselPack::Result packed = TesselPack::Pack({content.Path(), package.Path(), ""});
        ASSERT_TRUE(packed.ok()) << packed.error;
    }
    // The host opens its state over the first frames: the entry runs on the fourth.
    std::string Args(const std::string& more = "--frames 6 --step 0.1") {
        return "--package " + package.Path().string() + " --data " + (data.Path() / "d").string() + " " +
               more;
    }
    TesselTest::TempDir content;
    TesselTest::TempDir package;
    TesselTest::TempDir data;
};

}  // namespace

TEST_F(ClientTest, GoodScriptRunsEntranceAndExitsZero) {
    WriteStart(
        "AppMain = {}\n"
        "function AppMain.Entrance() print('entered ' .. require('cjson').encode({1})) end\n");
    const auto log = data.Path() / "engine.log";
    const Outcome outcome = RunClient(Args("--frames 6 --step 0.1 --log " + log.string()));
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("entered [1]"), std::string::npos) << outcome.output;
    EXPECT_TRUE(std::filesystem::is_directory(data.Path() / "d")) << "the data directory is made";
    std::ifstream logIn(log);
    const std::string logText{std::istreambuf_iterator<char>(logIn), {}};
    EXPECT_NE(logText.find("[Log] tessel "), std::string::npos)
        << "the engine log reaches the file: " << logText;
}

TEST_F(ClientTest, TheSimulatedAndroidLayerAnswersFromTheTableAndTheLogShowsTheCalls) {
    WriteStart(
        "AppMain = {}\n"
        "function AppMain.Entrance()\n"
        "  local sdk = TesselFrameWork.Singleton_SdkSingleton.Instance\n"
        "  sdk:adjustEventStat('entered')\n"
        "  print('deep link ' .. sdk:GetDeepLink())\n"
        "end\n");
    const auto table = data.Path() / "native.json";
    std::ofstream(table) << R"({"methods": {"com.drovanne.qalvine.NimbelUtil.GetFreeStorageSpace": 30,
                                            "activity.GetDeepLink": "tessel://book/7"}})";
    const auto log = data.Path() / "engine.log";
    const Outcome outcome = RunClient(Args("--frames 3 --step 0.1 --platform android --native " +
                                           table.string() + " --log " + log.string()));
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("deep link tessel://book/7"), std::string::npos) << outcome.output;
    std::ifstream logIn(log);
    const std::string logText{std::istreambuf_iterator<char>(logIn), {}};
    for (const char* expected :
         {"platform: Android", "native: com.drovanne.qalvine.NimbelUtil.initGame()",
          "native: com.drovanne.qalvine.DvLog.setSwitch(int 0)", "free storage 30 MB (storage full",
          "native: com.drovanne.qalvine.statistics.StatisticHelper.adjustEventStat(string \"entered\")"})
        EXPECT_NE(logText.find(expected), std::string::npos) << expected << " in " << logText;
    std::ifstream runIn(data.Path() / "d" / "native-run.log");
    const std::string runText{std::istreambuf_iterator<char>(runIn), {}};
    EXPECT_NE(runText.find("analytics StatisticHelper.adjustEventStat"), std::string::npos) << runText;

    std::ofstream(table) << "{\"methods\": 5}";
    const Outcome bad = RunClient(Args("--platform android --native " + table.string()));
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.output.find("\"methods\" is not an object"), std::string::npos) << bad.output;
    EXPECT_EQ(RunClient(Args("--platform ios")).code, 2);
}

TEST_F(ClientTest, BundledDemoRunsItsDelayedCallsAndQuitsItself) {
    // No --package: the demo content installed beside the build. Its one-shot
    // call at frame 100 removes the repeating one and ends the run.
    const Outcome outcome =
        RunClient("--data " + (data.Path() / "d").string() + " --frames 1000 --step 0.0333");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("AppMain: beat 3"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("AppMain: beat 4"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("\"beats\":3"), std::string::npos) << outcome.output;
}

// The hall as it shows at frame 30; then the book, the hall again and the
// story chapter (its picture is DemoChapterTest's), and the end of the run.
TEST_F(ClientTest, TheBundledDemoOpensTheHallGoesIntoABookAndBack) {
    const auto shot = data.Path() / "hall.png";
    setenv("TESSEL_DEVICE", "screen.width=270;screen.height=480", 1);
    const Outcome outcome =
        RunClient("--data " + (data.Path() / "d").string() + " --step 0.0333 --frames 1000 --screenshot " +
                  shot.string() + " --at-frame 30");
    unsetenv("TESSEL_DEVICE");
    ASSERT_EQ(outcome.code, 0) << outcome.output;
    std::size_t at = 0;
    for (const char* line :
         {"view: HallView.OnStart (nil)", "view: HallView.OnRefresh (nil)", "view: HallView.OnFinish (nil)",
          "view: HallView.OnReset (nil)", "view: BookView.OnStart (HallView)",
          "view: BookView.OnRefresh (HallView)", "view: BookView.OnFinish (HallView)",
          "view: BookView.OnReset (HallView)", "view: HallView.OnAwake (BookView)",
          "view: HallView.OnRefresh (BookView)", "view: HallView.OnFinish (BookView)", "\"chapter\":true",
          "view: ChapterView.OnStart (HallView)", "chapter: ready", "\"quitting\":true"}) {
        at = outcome.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in order in " << outcome.output;
    }
    std::ifstream in(shot, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const Engine::DecodedPicture picture = Engine::DecodePicture(bytes);
    ASSERT_TRUE(picture.ok) << picture.error;
    EXPECT_TRUE(TesselTest::MatchesGolden(picture.pixels, picture.width, picture.height,
                                          "tests/apps/golden/hall.png", 2));
}

TEST_F(ClientTest, TheStartUpRoadAgainstTheLocalServerReachesTheDemoEntrance) {
    // The client starts the local game server on 127.0.0.1 itself and stops it
    // at the end. The first run hot-updates to the demo's newer resources.
    const std::string args = "--data " + (data.Path() / "d").string() + " --server local --seconds 60";
    const Outcome outcome = RunClient(args);
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    std::size_t at = 0;
    for (const char* line :
         {"local game server: http://127.0.0.1:", "start-up: game server http://127.0.0.1:",
          "GET /api/v1/batch/init/?branch=1.181", "start-up: system configuration received",
          "GET /cdn/Android-1.181.2/output-1.181.2.txt 200", "hot update: [########################] ",
          "hot update: resources 1.181.2 installed", "start-up: starting the scripts",
          "AppMain.Entrance:", "AppMain: pooled", "chapter: ready", "\"quitting\":true"}) {
        at = outcome.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in order in " << outcome.output;
    }
    EXPECT_NE(outcome.output.find("\"resources\":\"1.181.2\""), std::string::npos) << outcome.output;
    // The script's mix pool made its instance through the resource manager.
    EXPECT_NE(outcome.output.find("\"key\":\"Art.Fx.Spark\""), std::string::npos) << outcome.output;
    // The second run is warm: nothing is downloaded.
    const Outcome warm = RunClient(args);
    EXPECT_EQ(warm.code, 0) << warm.output;
    EXPECT_EQ(warm.output.find("/cdn/"), std::string::npos) << warm.output;
    EXPECT_EQ(warm.output.find("hot update:"), std::string::npos) << warm.output;
    EXPECT_NE(warm.output.find("\"resources\":\"1.181.2\""), std::string::npos) << warm.output;
}

TEST_F(ClientTest, AStepRunWaitsForTheNetworkAndReachesTheScriptsBeforeItsPicture) {
    // Three hundred frames of fixed game time, however long the server takes:
    // a frame does not start while a reply is on its way.
    const auto shot = data.Path() / "road.png";
    setenv("TESSEL_DEVICE", "screen.width=90;screen.height=160", 1);
    const Outcome outcome = RunClient("--server local --data " + (data.Path() / "d").string() +
                                      " --frames 300 --step 0.0333 --screenshot " + shot.string());
    unsetenv("TESSEL_DEVICE");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("AppMain.Entrance:"), std::string::npos) << outcome.output;
    EXPECT_TRUE(std::filesystem::exists(shot)) << outcome.output;
}

namespace {

struct Shot {
    Outcome outcome;
    Engine::DecodedPicture picture;
    long frame = -1;  // the frame the picture is of, from the log
};

// A stepped demo run at 270 × 480 with a fresh data folder (`dir`, so a run
// on the road hot-updates first) that writes a picture; `more` holds
// --server, --frames and --at-frame.
Shot SteppedShot(const std::filesystem::path& dir, const std::string& more) {
    Shot shot;
    const auto png = dir / "shot.png";
    const auto log = dir / "engine.log";
    setenv("TESSEL_DEVICE", "screen.width=270;screen.height=480", 1);
    shot.outcome = RunClient("--data " + (dir / "d").string() + " --step 0.0333 " + more + " --screenshot " +
                             png.string() + " --log " + log.string());
    unsetenv("TESSEL_DEVICE");
    std::ifstream in(png, std::ios::binary);
    shot.picture = Engine::DecodePicture(std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}});
    std::ifstream logIn(log);
    const std::string text{std::istreambuf_iterator<char>(logIn), {}};
    const std::string mark = "screenshot of frame ";
    if (const auto at = text.find(mark); at != std::string::npos)
        shot.frame = std::stol(text.substr(at + mark.size()));
    return shot;
}

}  // namespace

// The start-up road as users run it (--server local, a first run with its
// hot update): the start screen finishes over the hall, which then shows as
// the direct run shows it, and the chapter's last frame is the direct run's,
// whether every frame is drawn or only the saved one (the worker's reads are
// waited for, not raced). The road is the direct run's frames later by the
// start-up steps and the start screen's finish.
TEST_F(ClientTest, TheStartUpRoadShowsTheHallAndTheChapterAsTheDirectRunDoes) {
    const auto dir = [&](const char* name) { return data.Path() / name; };
    const Shot direct = SteppedShot(dir("direct"), "--frames 1000");
    const Shot road = SteppedShot(dir("road"), "--server local --frames 1000");
    ASSERT_EQ(direct.outcome.code, 0) << direct.outcome.output;
    ASSERT_EQ(road.outcome.code, 0) << road.outcome.output;
    ASSERT_TRUE(direct.picture.ok && road.picture.ok) << direct.picture.error << road.picture.error;
    EXPECT_NE(road.outcome.output.find("AppMain: start screen finished"), std::string::npos)
        << road.outcome.output;
    ASSERT_GT(road.frame, direct.frame) << road.outcome.output;
    const long later = road.frame - direct.frame;

    // The chapter as the demo quits (90 frames after its characters stand).
    EXPECT_TRUE(
        TesselTest::MatchesGolden(road.picture.pixels, 270, 480, "tests/apps/golden/road_chapter.png"));
    EXPECT_EQ(road.picture.pixels, direct.picture.pixels) << "the direct run's chapter";
    const Shot once =
        SteppedShot(dir("once"), "--server local --frames 1000 --at-frame " + std::to_string(road.frame));
    ASSERT_EQ(once.outcome.code, 0) << once.outcome.output;
    EXPECT_EQ(once.picture.pixels, road.picture.pixels) << "only the saved frame drawn";

    // The hall of the direct run's frame 30, on the road.
    const Shot hall = SteppedShot(dir("hall"), "--server local --frames " + std::to_string(30 + later));
    ASSERT_EQ(hall.outcome.code, 0) << hall.outcome.output;
    ASSERT_TRUE(hall.picture.ok) << hall.picture.error;
    EXPECT_TRUE(TesselTest::MatchesGolden(hall.picture.pixels, 270, 480, "tests/apps/golden/road_hall.png"));
    EXPECT_TRUE(TesselTest::MatchesGolden(hall.picture.pixels, 270, 480, "tests/apps/golden/hall.png"))
        << "the direct run's hall";
}

// Without a picture frames take no time to draw, and a stepped run still
// reaches the chapter and ends itself within the frames it takes with one:
// each frame waits for the worker's reads and the replies it started.
TEST_F(ClientTest, AStepRunWithoutAPictureReachesTheChapterToo) {
    for (const char* road : {"", "--server local "}) {
        SCOPED_TRACE(road);
        std::filesystem::remove_all(data.Path() / "d");
        const Outcome outcome = RunClient(std::string(road) + "--data " + (data.Path() / "d").string() +
                                          " --frames 300 --step 0.0333");
        EXPECT_EQ(outcome.code, 0) << outcome.output;
        EXPECT_NE(outcome.output.find("chapter: ready"), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find("\"quitting\":true"), std::string::npos) << outcome.output;
    }
}

TEST_F(ClientTest, ARunThatEndsOnTheRoadSaysWhereAndOnlyAFramesRunExitsZero) {
    // A game server that holds the system configuration: the road never reaches the scripts.
    TesselDev::DevServer::Options options;
    options.contentDir = std::filesystem::path(TESSEL_CONTENT_DIR);
    TesselDev::DevServer server(options);
    ASSERT_TRUE(server.Start()) << server.Error();
    server.SetFailure("/api/v1/batch/init/", TesselDev::Failure::Stall);
    const std::string args = "--server " + server.BaseUrl() + " --data " + (data.Path() / "d").string();
    const Outcome timed = RunClient(args + " --seconds 2");
    EXPECT_EQ(timed.code, 1) << timed.output;
    EXPECT_NE(timed.output.find("did not reach AppMain.Entrance; it stood at: start-up:"), std::string::npos)
        << timed.output;
    EXPECT_EQ(timed.output.find("AppMain.Entrance:"), std::string::npos) << timed.output;
    const Outcome framed = RunClient(args + " --frames 20");
    EXPECT_EQ(framed.code, 0) << framed.output;
    EXPECT_NE(framed.output.find("did not reach AppMain.Entrance"), std::string::npos) << framed.output;
    server.ReleaseStalls();
    server.Stop();
}

// Every archive the installed manifest lists is the file it names, no copy
// waits beside an installed file, and no journal is left.
::testing::AssertionResult ConsistentInstall(const std::filesystem::path& dataDir, std::string& version) {
    namespace fs = std::filesystem;
    using TesselFrameWork::HotUpdateApply;
    if (fs::exists(dataDir / HotUpdateApply::kJournalName))
        return ::testing::AssertionFailure() << "the journal stayed";
    auto manifest = HotUpdateApply::ReadManifestFile(dataDir / "GameAsset/Android/output.txt");
    version = manifest ? manifest->m_strVersion : "packaged";
    if (fs::exists(dataDir / "GameAsset"))
        for (const auto& file : fs::recursive_directory_iterator(dataDir / "GameAsset"))
            if (file.path().string().find(HotUpdateApply::kPendingSuffix) != std::string::npos)
                return ::testing::AssertionFailure() << "a pending copy stayed: " << file.path();
    if (!manifest) {
        if (fs::exists(dataDir / "GameAsset"))
            for (const auto& file : fs::recursive_directory_iterator(dataDir / "GameAsset"))
                if (file.is_regular_file())
                    return ::testing::AssertionFailure()
                           << "installed without an installed manifest: " << file;
        return ::testing::AssertionSuccess();
    }
    for (const auto& group : manifest->lisGroupDatas)
        for (const auto& entry : group.lisAbDatas) {
            const fs::path file = dataDir / "GameAsset/Android" / group.m_strGroupName / entry.m_strABName;
            if (!fs::exists(file))
                continue;  // served from the package
            const auto digest = TesselFrameWork::MD5Tool::md5file(file);
            if (!digest.ok() || digest.value != entry.m_damageMD5)
                return ::testing::AssertionFailure()
                       << "manifest " << version << " but " << file << " does not match it";
        }
    return ::testing::AssertionSuccess();
}

TEST_F(ClientTest, KilledWhileApplyingTheHotUpdateEveryLaterStartIsConsistent) {
    namespace fs = std::filesystem;
    using Step = TesselFrameWork::HotUpdateApply::Step;
    for (Step step :
         {Step::CopyStarted, Step::Journal, Step::SwitchStarted, Step::Manifest, Step::JournalGone}) {
        const int n = static_cast<int>(step);
        SCOPED_TRACE("killed at apply step " + std::to_string(n));
        const fs::path dir = data.Path() / ("kill-" + std::to_string(n));
        const std::string args = "--data " + dir.string() + " --server local --seconds 60";
        const Outcome killed = RunClient("TESSEL_HOTUPDATE_STOP_AT=" + std::to_string(n) + " " +
                                             std::string(TESSEL_CLIENT_BINARY) + " " + args,
                                         false);
        ASSERT_EQ(killed.code, TesselFrameWork::HotUpdateApply::kStopExitCode) << killed.output;

        // What the next start finds once it has finished or dropped what was cut
        // short (checked on a copy, so the real start below does its own).
        const fs::path seen = data.Path() / ("seen-" + std::to_string(n));
        fs::copy(dir, seen, fs::copy_options::recursive);
        EXPECT_TRUE(TesselFrameWork::HotUpdateApply::RecoverInterruptedApply(seen).ok);
        std::string version;
        EXPECT_TRUE(ConsistentInstall(seen, version));
        EXPECT_EQ(version, step >= Step::Journal ? "1.181.2" : "packaged");

        // The next start reaches the new resources either way, without a download.
        const Outcome next = RunClient(args);
        ASSERT_EQ(next.code, 0) << next.output;
        EXPECT_NE(next.output.find("\"resources\":\"1.181.2\""), std::string::npos) << next.output;
        EXPECT_EQ(next.output.find("GET /cdn/"), std::string::npos) << "nothing is downloaded again";
        EXPECT_TRUE(ConsistentInstall(dir, version));
        EXPECT_EQ(version, "1.181.2");
        EXPECT_FALSE(fs::exists(dir / "Bundle_Temp"));
    }
}

TEST_F(ClientTest, TheScriptThreadHoldsTheInterpretersOwnRecursion) {
    WriteStart(
        "AppMain = {}\n"
        "function AppMain.Entrance()\n"
        "  local function f() return (string.gsub('a', 'a', f)) end\n"
        "  local ok, e = pcall(f)\n"
        "  print('gsub: ' .. tostring(ok) .. ' ' .. tostring(e:match('stack overflow')))\n"
        "  local h; h = System.Action(function() h() end)\n"
        "  print('handle: ' .. tostring(select(2, pcall(h)):match('stack overflow')))\n"
        "end\n");
    const Outcome outcome = RunClient(Args());
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("gsub: false stack overflow"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("handle: stack overflow"), std::string::npos) << outcome.output;
}

TEST_F(ClientTest, WithoutAStepFramesFollowTheRealClock) {
    WriteStart(
        "AppMain = {}\n"
        "function AppMain.Entrance() print('entered') end\n");
    const Outcome outcome = RunClient(Args("--frames 6"));
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("entered"), std::string::npos) << outcome.output;
}

TEST_F(ClientTest, StartFailuresExitOneWithAClearMessage) {
    struct Case {
        const char* name;
        const char* script;  // null: no start script at all
        const char* message;
    };
    const Case cases[] = {
        {"missing", nullptr, "start script not found: Lua.Start.AppMain.lua.bytes"},
        {"syntax error", "AppMain = {", "start script failed"},
        {"no entrance", "AppMain = {}", "AppMain.Entrance is missing"},
        {"entrance raises", "AppMain = {}\nfunction AppMain.Entrance() error('boom') end", "boom"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(content.Path() / "Lua");
        if (c.script)
            WriteStart(c.script);
        else
            Pack();
        const Outcome outcome = RunClient(Args());
        EXPECT_EQ(outcome.code, 1) << c.name << ": " << outcome.output;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << c.name << ": " << outcome.output;
    }
}

// One client per data directory: a second one refuses with a clear message
// and its own exit status, and touches nothing; once the first is gone the
// directory is free again.
TEST_F(ClientTest, ASecondClientOnTheSameDataDirectoryRefuses) {
    WriteStart("AppMain = {}\nfunction AppMain.Entrance() end\n");
    std::filesystem::create_directories(data.Path() / "d");
    {
        Engine::FolderLock first;  // stands in for the first client
        std::string error;
        ASSERT_TRUE(first.TryLock(data.Path() / "d", &error)) << error;
        const Outcome outcome = RunClient(Args());
        EXPECT_EQ(outcome.code, TesselClient::kDataInUseExitCode) << outcome.output;
        EXPECT_NE(outcome.output.find("in use by process " + std::to_string(::getpid())), std::string::npos)
            << outcome.output;
        EXPECT_FALSE(std::filesystem::exists(data.Path() / "d" / "native-run.log")) << "nothing touched";
    }
    const Outcome outcome = RunClient(Args());
    EXPECT_EQ(outcome.code, 0) << outcome.output;
}

TEST_F(ClientTest, OptionErrorsAndHelp) {
    const Outcome help = RunClient("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--data", "--package", "--frames", "--seconds", "--step", "--log", "--keys",
                               "--screenshot", "--at-frame"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
    for (const char* bad : {"--frames -1", "--frames 2.5", "--step abc", "--seconds", "--bogus", "--keys"}) {
        const Outcome outcome = RunClient(bad);
        EXPECT_EQ(outcome.code, 2) << bad << ": " << outcome.output;
    }
}

TEST_F(ClientTest, KeysOptionNamesTheKeyFile) {
    WriteStart("AppMain = {}\nfunction AppMain.Entrance() end\n");
    const auto missing = data.Path() / "no-such-keys.json";
    const Outcome outcome = RunClient(Args("--frames 1 --step 0.1 --keys " + missing.string()));
    EXPECT_EQ(outcome.code, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("key file not found: " + missing.string()), std::string::npos)
        << outcome.output;

    // The file given wins over the package's own (this package has none).
    const auto keys = data.Path() / "keys.json";
    std::ofstream(keys) << R"({"RC5_KEY": "0f0e0d0c0b0a09080706050403020100"})";
    TesselTest::ResetEngine();
    TesselClient::Options options;
    options.packageDir = package.Path();
    options.dataDir = data.Path() / "d";
    options.frames = 2;
    options.step = 0.1;
    options.keysFile = keys;
    TesselFrameWork::TesselTool::SetCrypto(nullptr);
    EXPECT_EQ(TesselClient::Run(options), 0);
    EXPECT_EQ(TesselFrameWork::KeyStore::Instance().ResolveFile(), keys);
    // The root's cipher was keyed from the given file and serves the value encodings.
    const auto sealed = TesselFrameWork::TesselTool::EncodeStr("k");
    EXPECT_TRUE(sealed.ok()) << sealed.error;
    TesselFrameWork::TesselTool::SetCrypto(nullptr);
    TesselFrameWork::KeyStore::Instance().SetOverrideFile({});
    TesselTest::ResetEngine();
}

TEST_F(ClientTest, RunsTheRequestedFramesOrGameSeconds) {
    WriteStart("AppMain = {}\nfunction AppMain.Entrance() end\n");
    struct Case {
        long frames;
        double seconds;
        int expectedFrames;
    };
    for (const Case c : {Case{4, -1, 4}, Case{-1, 0.5, 5}, Case{2, 10, 2}}) {
        TesselTest::ResetEngine();
        TesselClient::Options options;
        options.packageDir = package.Path();
        options.dataDir = data.Path() / "d";
        options.frames = c.frames;
        options.seconds = c.seconds;
        options.step = 0.1;
        EXPECT_EQ(TesselClient::Run(options), 0);
        EXPECT_EQ(Engine::Time::FrameCount(), c.expectedFrames) << c.frames << " " << c.seconds;
    }
    TesselTest::ResetEngine();
}

namespace {

// The start scene as the client loads it, on the stepped player, with a key
// file of the test's own.
class ClientRootTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        TesselFrameWork::HttpToolFields::open = false;
    }
    void TearDown() override {
        TesselFrameWork::TesselTool::SetCrypto(nullptr);
        TesselFrameWork::KeyStore::Instance().SetOverrideFile({});
        TesselFrameWork::HttpToolFields::open = true;
        PlayerFixture::TearDown();
    }
    void UseKeys(const std::string& json) {
        const auto file = keys.Path() / "keys.json";
        std::ofstream(file) << json;
        TesselFrameWork::KeyStore::Instance().SetOverrideFile(file);
    }
    static TesselFrameWork::GameCenter* Root() {
        return TesselFrameWork::SingletonMono<TesselFrameWork::GameCenter>::Instance();
    }
    TesselTest::TempDir keys;
};

}  // namespace

TEST_F(ClientRootTest, TheStartNamesEveryServiceAnInstallLeftOut) {
    // Without the HTTP stack's install, the services it fills are missing
    // (cleared first: an earlier test in this process may have filled them).
    TesselFrameWork::NetServices::Install(nullptr);
    TesselFrameWork::HttpServices::Install(nullptr);
    TesselClient::InstallSubsystems("Net");
    const std::string missing = TesselFrameWork::RequiredServices::Check();
    for (const char* name : {"NetServices", "HttpServices"})
        EXPECT_NE(missing.find(name), std::string::npos) << name << " in " << missing;
    EXPECT_EQ(missing.find("PoolServices"), std::string::npos) << missing;
    // The whole composition leaves nothing out.
    TesselClient::InstallSubsystems();
    EXPECT_EQ(TesselFrameWork::RequiredServices::Check(), "");
}

TEST_F(ClientRootTest, TheStartNamesThePooledManagerChecksAnInstallLeftOut) {
    // The scene switcher's checks of the root's sound and character managers,
    // and the web cache's clearing of every character.
    using namespace TesselFrameWork;
    struct Row {
        const char* leaveOut;
        void (*clear)();
        std::vector<std::string> missing;
    };
    const Row rows[] = {
        {"Audio", [] { AudioManagerCheck().poolCheck = nullptr; }, {"AudioManagerCheck"}},
        {"Characters",
         [] {
             SpineManagerCheck().poolCheck = nullptr;
             SpineManagerCheck().clearExchange = nullptr;
             WebTextrueMgr::clearAllSpine = nullptr;
         },
         {"SpineManagerCheck", "WebTextrueMgr.clearAllSpine"}},
    };
    for (const Row& row : rows) {
        row.clear();
        TesselClient::InstallSubsystems(row.leaveOut);
        EXPECT_EQ(RequiredServices::Missing(), row.missing) << row.leaveOut;
        TesselClient::InstallSubsystems();
        EXPECT_EQ(RequiredServices::Check(), "") << row.leaveOut;
    }
}

TEST_F(ClientRootTest, RootCipherIsKeyedAfterTheFirstFrameAndServesTheValueEncodings) {
    UseKeys(R"({"RC5_KEY": "000102030405060708090a0b0c0d0e0f"})");
    TesselClient::LoadStartScene();
    TesselFrameWork::GameCenter* root = Root();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(TesselFrameWork::HttpToolFields::open) << "the wake-up opens the HTTP tool";
    EXPECT_EQ(root->mCEncrypt, nullptr) << "the cipher waits for the first end of frame";
    EXPECT_FALSE(TesselFrameWork::TesselTool::HasCrypto());

    Step(2);
    ASSERT_NE(root->mCEncrypt, nullptr);
    ASSERT_TRUE(root->mCEncrypt->HasKey());
    EXPECT_EQ(root->mCEncrypt->key()->rounds, 8);
    // The root's key is the file's key: both ciphers encipher a block alike.
    TesselFrameWork::CEncrypt expected;
    std::vector<uint8_t> keyBytes(16);
    for (size_t i = 0; i < keyBytes.size(); ++i)
        keyBytes[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(expected.RC5_32_set_key(16, keyBytes, 8));
    std::vector<uint8_t> a{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> b = a;
    ASSERT_TRUE(root->mCEncrypt->encdec(a, 8, true));
    ASSERT_TRUE(expected.encdec(b, 8, true));
    EXPECT_EQ(a, b);

    const auto sealed = TesselFrameWork::TesselTool::EncodeStr("story 7 / 第二章");
    ASSERT_TRUE(sealed.ok()) << sealed.error;
    const auto opened = TesselFrameWork::TesselTool::DecodeStr(sealed.value);
    ASSERT_TRUE(opened.ok()) << opened.error;
    EXPECT_EQ(opened.value, "story 7 / 第二章");
    const auto number = TesselFrameWork::TesselTool::EncodeI4(int32_t{-42});
    ASSERT_TRUE(number.ok()) << number.error;
    EXPECT_EQ(TesselFrameWork::TesselTool::DecodeI4(number.value), -42);
}

TEST_F(ClientRootTest, MissingAppKeyLeavesTheEncodingsOffAndNamesNoKey) {
    UseKeys(R"({"HTTP_PUB_KEY": "a1b2c3d4"})");
    std::string errors;
    const int id = Engine::Logger::Instance().Subscribe(
        [&](const std::string& message, const std::string&, Engine::LogType type) {
            if (type == Engine::LogType::Error)
                errors += message + "\n";
        });
    TesselClient::LoadStartScene();
    Step(2);
    Engine::Logger::Instance().Unsubscribe(id);
    TesselFrameWork::GameCenter* root = Root();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->mCEncrypt, nullptr);
    EXPECT_FALSE(root->mCEncrypt->HasKey());
    EXPECT_FALSE(TesselFrameWork::TesselTool::HasCrypto());
    EXPECT_FALSE(TesselFrameWork::TesselTool::EncodeStr("x").ok());
    EXPECT_NE(errors.find("RC5_KEY"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("a1b2c3d4"), std::string::npos) << errors;
}

namespace {

// The bundled demo in-process: the package the build made (its script
// archives and the characters the content tool built), the start scene and
// the client's script host with its state open.
class DemoChapterTest : public ClientRootTest {
  protected:
    // The start scene and the open state over `package`.
    void Open(const std::filesystem::path& package) {
        TesselFrameWork::LoomSingleton::Worker().Reset();
        Engine::Application::SetPackagePath(package);
        Engine::Screen::SetResolution(270, 480);
        TesselFrameWork::InstallScriptBindings();
        TesselFrameWork::AppConfig::SetScriptsFromArchives(true);
        TesselClient::InstallSubsystems();
        TesselClient::InstallScriptHost(dataDir().Path(), package,
                                        [this](const std::string& message) { failure = message; });
        TesselClient::LoadStartScene();
        ASSERT_NE(Root(), nullptr);
        ASSERT_TRUE(Root()->mResManager);
        host = TesselFrameWork::SingletonMono<TesselFrameWork::LuaManager>::Instance();
        ASSERT_NE(host, nullptr);
        // The start script is read once the archives have their manifest.
        std::shared_ptr<TesselFrameWork::ResManager> resources = Root()->mResManager;
        bool archives = false;
        resources->Init([&archives] { archives = true; });
        for (int frame = 0; frame < 20000 && !archives; ++frame) {
            StepStill();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(archives);
        ASSERT_TRUE(resources->ReadLua(TesselFrameWork::LuaChunkKey("Chapter/ChapterMain")));
        // The state opens over the next frames; no entry is called.
        bool opened = false;
        host->OpenLuaVM(true, false, [&opened] { opened = true; });
        for (int frame = 0; frame < 10 && !opened; ++frame)
            StepStill();
        ASSERT_TRUE(opened);
    }
    void TearDown() override {
        if (TesselFrameWork::LuaManager* running =
                TesselFrameWork::SingletonMono<TesselFrameWork::LuaManager>::Existing()) {
            running->onOpenFailed = nullptr;
            running->Dispose();
        }
        TesselClient::RemoveScriptHost();
        TesselFrameWork::AppConfig::SetScriptsFromArchives(false);
        ClientRootTest::TearDown();
        // A later test's worker starts afresh (the skeleton and record reads run there).
        TesselFrameWork::LoomSingleton::Worker().Reset();
    }
    // The chapter script opens the chapter; frames of no duration follow
    // (the scene switch, the cache's local reads, the worker's read of the
    // animation record) until it reports. The bound counts frames, not time.
    void OpenChapterAndAwaitItsReport() {
        host->DoFile("Chapter/ChapterMain");
        lua_State* L = host->Lua()->L();
        ASSERT_EQ(
            luaL_dostring(L,
                          "local gc = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance "
                          "Chapter.Open(gc, gc.mViewManager, function() end)"),
            0)
            << lua_tostring(L, -1);
        for (int frame = 0; frame < 20000 && ChapterReady() == "nil" && failure.empty(); ++frame) {
            StepStill();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The chapter script's report: "true" (both characters dressed and
    // playing), "false" (it could not open) or "nil" (not yet).
    std::string ChapterReady() const {
        lua_State* L = host->Lua()->L();
        lua_getglobal(L, "Chapter");
        std::string ready = "nil";
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "ready");
            if (lua_isboolean(L, -1))
                ready = lua_toboolean(L, -1) ? "true" : "false";
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return ready;
    }
    TesselFrameWork::LuaManager* host = nullptr;
    std::string failure;
    TesselTest::TempDir data;
};

}  // namespace

TEST_F(DemoChapterTest, TwoCostumesAColouredPartAndPosesMidAnimation) {
    ASSERT_NO_FATAL_FAILURE(Open(TESSEL_BUNDLED_PACKAGE));
    ASSERT_NO_FATAL_FAILURE(OpenChapterAndAwaitItsReport());
    ASSERT_EQ(ChapterReady(), "true") << failure;
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), TesselFrameWork::SceneNames::kChapter);

    // One second of the animations: Mara mid-wave in the text atlas's dress,
    // Tomas breathing in the binary record's cloak and hat, coloured green.
    clock().SetStep(1.0 / 30);
    std::vector<Engine::Color32> pixels;
    Engine::Graphics::CaptureScreenAtFrame(
        Engine::Time::FrameCount() + 30,
        [&](const Engine::RenderTexture& screen) { pixels = screen.Pixels(); });
    Step(30);
    ASSERT_EQ(pixels.size(), 270u * 480u);
    EXPECT_TRUE(TesselTest::MatchesGolden(pixels, 270, 480, "tests/apps/golden/chapter.png", 2));
}

// A prompt box over the chapter: its mask dims the shore and the characters,
// and the box with its buttons stands above them (the windows' canvases draw
// after the world camera).
TEST_F(DemoChapterTest, APromptBoxOpensAboveTheCharacters) {
    ASSERT_NO_FATAL_FAILURE(Open(TESSEL_BUNDLED_PACKAGE));
    ASSERT_NO_FATAL_FAILURE(OpenChapterAndAwaitItsReport());
    ASSERT_EQ(ChapterReady(), "true") << failure;
    clock().SetStep(1.0 / 30);
    Step(10);
    Root()->mViewManager->PopPromptBoxView(
        "Leave the chapter?", "Your progress is saved.", "Leave", [] {}, "Stay", [] {});
    std::vector<Engine::Color32> pixels;
    Engine::Graphics::CaptureScreenAtFrame(
        Engine::Time::FrameCount() + 15,
        [&](const Engine::RenderTexture& screen) { pixels = screen.Pixels(); });
    Step(15);
    ASSERT_EQ(pixels.size(), 270u * 480u);
    EXPECT_TRUE(TesselTest::MatchesGolden(pixels, 270, 480, "tests/apps/golden/prompt_over_chapter.png", 2));
}

TEST_F(DemoChapterTest, APartTheChapterNeedsIsMissingItSaysSoAndTheRunGoesOn) {
    // The bundled package without the binary atlas record.
    const auto package = data.Path() / "package";
    std::filesystem::copy(TESSEL_BUNDLED_PACKAGE, package, std::filesystem::copy_options::recursive);
    ASSERT_TRUE(std::filesystem::remove(package / "resources/data/body_models/demo/hero_01/turn-front_left" /
                                        "cloak_x_0.atlas.bytes"));
    ASSERT_NO_FATAL_FAILURE(Open(package));
    ASSERT_NO_FATAL_FAILURE(OpenChapterAndAwaitItsReport());
    EXPECT_EQ(ChapterReady(), "false") << failure;
    lua_State* L = host->Lua()->L();
    ASSERT_EQ(luaL_dostring(L, "return Chapter.error"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "not built: parts");
    Step(3);
    EXPECT_EQ(failure, "");
}

TEST_F(ClientTest, ScreenshotWritesTheScreenAfterTheFrame) {
    WriteStart("AppMain = {}\nfunction AppMain.Entrance() end\n");
    const auto shot = data.Path() / "shots" / "screen.png";
    setenv("TESSEL_DEVICE", "screen.width=90;screen.height=160", 1);
    const Outcome outcome =
        RunClient(Args("--frames 4 --step 0.1 --screenshot " + shot.string() + " --at-frame 2"));
    unsetenv("TESSEL_DEVICE");
    ASSERT_EQ(outcome.code, 0) << outcome.output;
    std::ifstream in(shot, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const Engine::DecodedPicture picture = Engine::DecodePicture(bytes);
    ASSERT_TRUE(picture.ok) << picture.error;
    EXPECT_EQ(picture.width, 90);
    EXPECT_EQ(picture.height, 160);

    // A frame the run never reaches: no file, exit code 1.
    const Outcome late = RunClient(
        Args("--frames 2 --step 0.1 --screenshot " + (data.Path() / "late.png").string() + " --at-frame 5"));
    EXPECT_EQ(late.code, 1) << late.output;
    EXPECT_NE(late.output.find("no screenshot written"), std::string::npos) << late.output;
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "late.png"));
    EXPECT_EQ(RunClient(Args("--at-frame 0 --screenshot x.png")).code, 2);
}
