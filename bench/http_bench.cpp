// 1,000 small signed GETs to the local game server, one after another on one
// kept-alive connection: through the framework (HttpTool.NewGet, the request
// manager, the engine's client, completions through the main-thread queue on
// frames run back to back) against the curl program making the same 1,000
// requests (same addresses, same signed header sets) with keep-alive, in the
// same run. Reports both times and their ratio (ours / curl).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "DevServer.h"
#include "core/config/AppConfig.h"
#include "core/config/KeyStore.h"
#include "core/root/GameCenter.h"
#include "core/threads/LoomSingleton.h"
#include "net/HttpRequestMessage.h"
#include "net/HttpTool.h"
#include "net/RequestParams.h"
#include "net/root/NetRoot.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Logger.h"
#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/ClockState.h"

namespace {

using namespace TesselFrameWork;
using Clock = std::chrono::steady_clock;

constexpr int kRequests = 1000;

std::filesystem::path Content() {
    return std::filesystem::path(TESSEL_SOURCE_DIR) / "content";
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The curl run: one process, one config with a block per request.
double CurlRun(const std::string& base) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tessel_http_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto config = dir / "requests.curl";
    {
        std::ofstream out(config);
        for (int i = 0; i < kRequests; ++i) {
            BusinessData params;
            params["i"] = ParamValue::Int(i);
            if (i > 0)
                out << "next\n";
            out << "url = \"" << base << "/api/v1/batch/init/?" << BuildQuery(params) << "\"\n";
            out << "output = \"/dev/null\"\nsilent\ncompressed\nnoproxy = \"127.0.0.1\"\n";
            for (const auto& [name, value] :
                 HttpTool::GetRequestHeaders(&params, "application/json", "", false))
                out << "header = \"" << name << ": " << value << "\"\n";
        }
    }
    const std::string command = "curl -K '" + config.string() + "'";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = Seconds(start);
    std::filesystem::remove_all(dir);
    return status == 0 ? seconds : -1;
}

void BM_SignedGetsAgainstCurl(benchmark::State& state) {
    Engine::World::Get().Reset();
    Engine::ClockState::Get().Reset();
    Engine::Logger::Instance().SetEnabled(false);
    KeyStore::Instance().SetOverrideFile(Content() / "config" / "keys.json");
    TesselDev::DevServer::Options options;
    options.contentDir = Content();
    TesselDev::DevServer server(options);
    if (!server.Start()) {
        state.SkipWithError(("devserver: " + server.Error()).c_str());
        return;
    }
    AppConfig::Endpoints endpoints;
    endpoints.defaultGameServer = server.BaseUrl();
    AppConfig::SetEndpoints(endpoints);

    double ours = 0, curl = 0;
    int failures = 0;
    long frames = 0;
    {
        Engine::Player player(std::make_unique<Engine::SteppedClock>(1.0 / 60));
        LoomSingleton::Worker().Reset();
        InstallNetIntoRoot();
        Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        player.RunFrame();
        for (auto _ : state) {
            const auto start = Clock::now();
            for (int i = 0; i < kRequests; ++i) {
                bool done = false;
                HttpTool::NewGet(
                    "/batch/init/", [&](const std::string&) { done = true; },
                    [&](int32_t, const std::string&, const std::string&) {
                        done = true;
                        ++failures;
                    },
                    false, false, ParamValue::Text("{\"i\":" + std::to_string(i) + "}"));
                while (!done) {
                    player.RunFrame();
                    ++frames;
                    // A frame with nothing to do gives the processor away, as a paced frame loop would.
                    std::this_thread::yield();
                }
            }
            ours = Seconds(start);
            curl = CurlRun(server.BaseUrl());
        }
        player.Shutdown();
    }
    Engine::Http::Client::Shared().AbortAll();
    server.Stop();
    state.counters["ours_s"] = ours;
    state.counters["curl_s"] = curl;
    state.counters["ratio"] = curl > 0 ? ours / curl : 0;
    state.counters["failures"] = failures;
    state.counters["frames_per_request"] = static_cast<double>(frames) / kRequests;
    std::printf("signed GETs x%d: ours %.3f s, curl %.3f s, ratio %.2f\n", kRequests, ours, curl,
                curl > 0 ? ours / curl : 0.0);
    Engine::World::Get().Reset();
    Engine::ClockState::Get().Reset();
    Engine::Logger::Instance().SetEnabled(true);
}
BENCHMARK(BM_SignedGetsAgainstCurl)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
