// Small signed GETs to the local game server, one after another on one
// kept-alive connection: through the framework (HttpTool.NewGet, the request
// manager, the engine's client, completions in the player's frame and the
// manager's hop through the main-thread queue) against the curl program making
// the same requests (same addresses, same signed header sets) with keep-alive,
// in the same run. The server sends tiny replies uncompressed, so neither side
// measures its compression.
//   BM_SignedGetsAgainstCurl  1,000 requests on frames run back to back: both
//                             times and their ratio (ours / curl).
//   BM_SignedGetsPaced        120 requests on frames paced at 60 fps, as a running
//                             client makes them: frames per request (1 when a
//                             reply is handled in the frame after it arrived),
//                             time per request, and the ratio to curl.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "LocalServerRoot.h"
#include "net/HttpTool.h"
#include "net/RequestParams.h"
#include "platform/app/Application.h"
#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"

namespace {

using namespace TesselFrameWork;
using TesselBench::SecondsSince;
using Clock = std::chrono::steady_clock;

constexpr int kRequests = 1000;
constexpr int kPacedRequests = 120;
constexpr int kPacedFps = 60;

// The curl run: one config with a block per request.
double CurlRun(const std::string& base, int requests) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tessel_http_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto config = dir / "requests.curl";
    {
        std::ofstream out(config);
        for (int i = 0; i < requests; ++i) {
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
    const double seconds = TesselBench::TimeCurl(config);
    std::filesystem::remove_all(dir);
    return seconds;
}

class SignedGetRun : public TesselBench::LocalServerRoot {
  public:
    using LocalServerRoot::LocalServerRoot;

    // `count` requests, each sent once the previous one answered; `yield`
    // gives the processor away between frames run back to back.
    void Requests(int count, bool yield) {
        for (int i = 0; i < count; ++i) {
            bool done = false;
            HttpTool::NewGet(
                "/batch/init/", [&](const std::string&) { done = true; },
                [&](int32_t, const std::string&, const std::string&) {
                    done = true;
                    ++failures;
                },
                false, false, ParamValue::Text("{\"i\":" + std::to_string(i) + "}"));
            while (!done) {
                player().RunFrame();
                ++frames;
                if (yield)
                    std::this_thread::yield();
            }
        }
    }

    int failures = 0;
    long frames = 0;
};

void BM_SignedGetsAgainstCurl(benchmark::State& state) {
    double ours = 0, curl = 0;
    SignedGetRun run(std::make_unique<Engine::SteppedClock>(1.0 / 60));
    if (!run.Error().empty()) {
        state.SkipWithError(run.Error().c_str());
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        // A frame with nothing to do gives the processor away, as a paced frame loop would.
        run.Requests(kRequests, true);
        ours = SecondsSince(start);
        curl = CurlRun(run.BaseUrl(), kRequests);
    }
    state.counters["ours_s"] = ours;
    state.counters["curl_s"] = curl;
    state.counters["ratio"] = curl > 0 ? ours / curl : 0;
    state.counters["failures"] = run.failures;
    state.counters["frames_per_request"] = static_cast<double>(run.frames) / kRequests;
    std::printf("signed GETs x%d: ours %.3f s, curl %.3f s, ratio %.2f\n", kRequests, ours, curl,
                curl > 0 ? ours / curl : 0.0);
}
BENCHMARK(BM_SignedGetsAgainstCurl)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SignedGetsPaced(benchmark::State& state) {
    const int rate = Engine::Application::TargetFrameRate();
    Engine::Application::SetTargetFrameRate(kPacedFps);
    double ours = 0, curl = 0;
    long frames = 0;
    int failures = 0;
    {
        SignedGetRun run(std::make_unique<Engine::RealTimeClock>());
        if (!run.Error().empty()) {
            Engine::Application::SetTargetFrameRate(rate);
            state.SkipWithError(run.Error().c_str());
            return;
        }
        for (auto _ : state) {
            const auto start = Clock::now();
            run.Requests(kPacedRequests, false);
            ours = SecondsSince(start);
            curl = CurlRun(run.BaseUrl(), kPacedRequests);
        }
        frames = run.frames;
        failures = run.failures;
    }
    Engine::Application::SetTargetFrameRate(rate);
    const double perFrames = static_cast<double>(frames) / kPacedRequests;
    state.counters["frames_per_request"] = perFrames;
    state.counters["ms_per_request"] = ours * 1000 / kPacedRequests;
    state.counters["curl_ms_per_request"] = curl * 1000 / kPacedRequests;
    state.counters["ratio"] = curl > 0 ? ours / curl : 0;
    state.counters["failures"] = failures;
    std::printf(
        "paced signed GETs x%d at %d fps: %.2f frames and %.1f ms a request; curl %.2f ms; ratio %.0f\n",
        kPacedRequests, kPacedFps, perFrames, ours * 1000 / kPacedRequests, curl * 1000 / kPacedRequests,
        curl > 0 ? ours / curl : 0.0);
}
BENCHMARK(BM_SignedGetsPaced)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
