// A warm start to AppMain.Entrance against the local game server: the root
// wakes, reads the installed manifest (an earlier run hot-updated to
// 1.181.2), runs the start-up machine, races "/ping.json", fetches
// "/batch/init/", finds nothing to update, opens the script state and runs the
// installed start script; frames run back to back. Against it, in the same
// run: the curl program making the same two requests (the same signed header
// sets, one kept-alive connection) plus reading the same files (the installed
// manifest and the start script's archive, twice: the damage check and the
// load). Reports both times (mean of kStarts) and their ratio (ours / curl).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <memory>
#include <string>
#include <thread>

#include "DevServer.h"
#include "Packer.h"
#include "core/config/AppConfig.h"
#include "core/config/KeyStore.h"
#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/script/LuaManager.h"
#include "core/threads/LoomSingleton.h"
#include "net/HttpTool.h"
#include "net/RequestParams.h"
#include "net/root/NetRoot.h"
#include "platform/app/Application.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Logger.h"
#include "platform/lua/LuaState.h"
#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/ClockState.h"
#include "resources/bundles/ArchiveLuaSource.h"
#include "resources/root/ResourcesRoot.h"
#include "support/RecordingViews.h"

namespace {

using namespace TesselFrameWork;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Builds a throwaway package and update in a temporary directory, serves them from an in-process
// server, and times repeated starts of the real root against an external curl process. One untimed
// start installs the update, then the timed starts run, then the curl runs. A start counts as
// finished when the Lua script has set a global, which is polled between frames. The singletons
// and application paths are process-wide, so they are set before the player is created, and the
// script hook, player, network and server are taken down in that order before results are
// reported.
constexpr int kStarts = 10;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The stream is a temporary, so the file is flushed and closed by the time the function returns.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Polled between frames from the very beginning of a start, so a missing script host or Lua state
// just means not yet.
bool Entered() {
    LuaManager* host = SingletonMono<LuaManager>::Existing();
    if (!host || !host->Lua())
        return false;
    lua_State* L = host->Lua()->L();
    lua_getglobal(L, "entered");
    // An unset global reads as nil, which converts to false. The pop afterwards keeps the Lua
    // stack from growing with each poll.
    const bool entered = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return entered;
}

// The curl run: the start-up's two requests on one connection, then the files.
double CurlRun(const std::string& base, const fs::path& dir, const std::vector<fs::path>& files) {
    const auto config = dir / "startup.curl";
    {
        // The inner block closes the stream, so the whole config is on disk before curl reads it.
        std::ofstream out(config);
        BusinessData none;
        out << "url = \"" << base
            << "/ping.json\"\noutput = \"/dev/null\"\nsilent\nnoproxy = \"127.0.0.1\"\n";
        for (const auto& [name, value] : HttpTool::GetRequestHeaders(&none, "application/json", "", false))
            out << "header = \"" << name << ": " << value << "\"\n";
        BusinessData params;
        params["branch"] = ParamValue::Text("1.181");
        // In a curl config, next begins a new request with fresh per-request options, so output,
        // noproxy and the headers are written again. The headers come from the same params as the
        // query string.
        out << "next\nurl = \"" << base << "/api/v1/batch/init/?" << BuildQuery(params) << "\"\n";
        out << "output = \"/dev/null\"\nsilent\ncompressed\nnoproxy = \"127.0.0.1\"\n";
        for (const auto& [name, value] : HttpTool::GetRequestHeaders(&params, "application/json", "", false))
            out << "header = \"" << name << ": " << value << "\"\n";
    }
    const std::string command = "curl -K '" + config.string() + "'";
    // The clock starts after the config is written, so it covers launching curl, both requests and
    // the file reads, but not the preparation.
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    std::size_t bytes = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        // The sum is handed to DoNotOptimize below, which gives the reads a visible result.
        bytes += text.size();
    }
    const double seconds = Seconds(start);
    benchmark::DoNotOptimize(bytes);
    return status == 0 ? seconds : -1;
}

void BM_WarmStartAgainstCurl(benchmark::State& state) {
    Engine::World::Get().Reset();
    Engine::ClockState::Get().Reset();
    Engine::Application::Reset();
    Engine::Logger::Instance().SetEnabled(false);
    const fs::path source = TESSEL_SOURCE_DIR;
    KeyStore::Instance().SetOverrideFile(source / "content" / "config" / "keys.json");
    // The process id gives simultaneous runs separate directories.
    const fs::path work = fs::temp_directory_path() / ("tessel_startup_bench_" + std::to_string(getpid()));
    fs::remove_all(work);
    // The entry function does nothing but set the global that Entered polls, so script work adds
    // almost nothing to the measured start.
    const std::string script = "AppMain = {}\nfunction AppMain.Entrance() entered = true end\n";
    // The differing first line makes the packaged script and the 1.181.2 one unequal in content.
    Write(work / "content/Lua/Start/AppMain.lua", "-- packaged\n" + script);
    Write(work / "content/Updates/1.181.2/Lua/Start/AppMain.lua", "-- 1.181.2\n" + script);
    // The order matters: PackUpdate is given the package directory that Pack has just filled, and
    // it is skipped if Pack fails.
    if (!TesselPack::Pack({work / "content", work / "package", ""}).ok() ||
        !TesselPack::PackUpdate({work / "content", work / "package", work / "cdn", "1.181.2"}).ok()) {
        state.SkipWithError("cannot pack the content");
        return;
    }
    Engine::Application::SetPackagePath(work / "package");
    Engine::Application::SetDataPath(work / "data");
    TesselDev::DevServer::Options options;
    options.contentDir = source / "content";
    options.updateDir = work / "cdn";
    TesselDev::DevServer server(options);
    if (!server.Start()) {
        state.SkipWithError(("devserver: " + server.Error()).c_str());
        return;
    }
    AppConfig::Endpoints endpoints;
    // The base URL is taken from the running server, so Start has to come first. Every endpoint,
    // including the sole race entrant, points at it.
    endpoints.defaultGameServer = endpoints.publicServer = server.BaseUrl();
    endpoints.raceServers = {server.BaseUrl()};
    AppConfig::SetEndpoints(endpoints);
    AppConfig::SetScriptsFromArchives(true);

    double ours = 0, curl = 0;
    bool failed = false;
    {
        Engine::Player player(std::make_unique<Engine::SteppedClock>(1.0 / 60));
        LoomSingleton::Worker().Reset();
        InstallNetIntoRoot();
        InstallResourcesIntoRoot();
        // Runs in the root's WakeUp stage of each start and gives the script host its chunk source
        // and paths. It captures locals by reference, so it is removed below while they still
        // exist.
        RootSteps::Install(RootStage::WakeUp, "Bench.ScriptHost", [&](GameCenter& center) {
            LuaManager* host = SingletonMono<LuaManager>::Instance();
            if (!host)
                return;
            host->SetChunkSource(std::make_shared<ArchiveLuaSource>(center.mResManager));
            host->SetAppAssetPath(work / "data");
            host->SetStreamingAssetsPath(work / "package");
        });
        // One start to its entry; false when it does not get there.
        auto start = [&]() {
            // Each call creates a new root object, while the player, the server and the installed
            // files carry over from one start to the next.
            auto* root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
            root->mViewManager = &TesselTest::RecordingViews::Shared();
            // A real-time limit, so a start that never reaches the script ends as a failure
            // instead of hanging the benchmark.
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            while (!Entered()) {
                if (Clock::now() > deadline)
                    return false;
                player.RunFrame();
                // Frames run without waiting, so yielding gives other threads a chance to run in
                // between.
                std::this_thread::yield();
            }
            return true;
        };
        // The cold start hot-updates; the timed ones are warm.
        failed = !start() || !fs::exists(work / "data/GameAsset/Android/Lua/Start");
        for (auto _ : state) {
            for (int i = 0; i < kStarts && !failed; ++i) {
                const auto begun = Clock::now();
                // The first failed start sets the flag, and the loop condition then stops any
                // further ones.
                failed = !start();
                ours += Seconds(begun);
            }
            const fs::path archive = work / "data/GameAsset/Android/Lua/Start";
            for (int i = 0; i < kStarts && !failed; ++i)
                curl += CurlRun(server.BaseUrl(), work,
                                {work / "data/GameAsset/Android/output.txt", archive, archive});
        }
        RootSteps::Remove("Bench.ScriptHost");
        // The Lua host is disposed while the player still exists, ahead of its shutdown.
        if (LuaManager* host = SingletonMono<LuaManager>::Existing())
            host->Dispose();
        player.Shutdown();
    }
    // Requests still in flight are aborted before the server they talk to goes away.
    Engine::Http::Client::Shared().AbortAll();
    server.Stop();
    fs::remove_all(work);
    // Checked after the teardown, so a failed run also stops the server and deletes its directory.
    if (failed) {
        state.SkipWithError("a start did not reach AppMain.Entrance");
        return;
    }
    // Dividing by kStarts alone is right because the benchmark is registered for a single
    // iteration, which holds all ten starts and all ten curl runs.
    ours /= kStarts;
    curl /= kStarts;
    state.counters["ours_ms"] = ours * 1000;
    state.counters["curl_ms"] = curl * 1000;
    state.counters["ratio"] = curl > 0 ? ours / curl : 0;
    std::printf(
        "warm start to AppMain.Entrance (mean of %d): ours %.1f ms, curl + reads %.1f ms, ratio %.2f\n",
        kStarts, ours * 1000, curl * 1000, curl > 0 ? ours / curl : 0.0);
    Engine::World::Get().Reset();
    Engine::ClockState::Get().Reset();
    Engine::Logger::Instance().SetEnabled(true);
}
// Real time is used because much of the work happens outside this thread's CPU time, in the curl
// process for one. The library's figure spans both loops, so the counters hold the per-start
// results.
BENCHMARK(BM_WarmStartAgainstCurl)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
