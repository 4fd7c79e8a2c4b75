// The stepped start-up road as users run it, against the run without it: the
// client program, 300 frames at 0.0333 s, each writing the screen of the
// default size, each from a fresh data folder. The road run starts the local
// game server, races it, takes the configuration, hot-updates and fetches the
// language pack before the scripts; the direct run starts the scripts at once.
// The two sides take turns to go first; each round times one of each. Reports
// the medians and the ratio road / direct (a frame waits for each reply and
// worker result, never for a fixed time, so the road costs its few transfers),
// and the same per frame run: the demo ends itself before frame 300, on the
// road later, as the start screen finishes over the hall first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

struct Run {
    double seconds = -1;  // -1: the run failed
    long frames = 0;      // the frame the picture is of: the last one run
};

Run TimedRun(const fs::path& work, const std::string& name, bool road) {
    const fs::path dir = work / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command =
        std::string(TESSEL_CLIENT_BINARY) + (road ? " --server local" : "") + " --data " +
        (dir / "d").string() + " --frames 300 --step 0.0333 --screenshot " + (dir / "shot.png").string() +
        " --log " + (dir / "log.txt").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::ifstream in(dir / "log.txt");
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    const std::string mark = "screenshot of frame ";
    const auto at = log.find(mark);
    if (status != 0 || at == std::string::npos)
        return {};
    run.frames = std::stol(log.substr(at + mark.size()));
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_SteppedRoadAgainstDirectRun(benchmark::State& state) {
    const fs::path work = fs::temp_directory_path() / ("tessel_road_bench_" + std::to_string(getpid()));
    std::vector<double> road, direct, roadPerFrame, directPerFrame;
    long roadFrames = 0, directFrames = 0;
    bool failed = false;
    for (auto _ : state) {
        for (int round = 0; round < kRounds && !failed; ++round) {
            const bool roadFirst = round % 2 == 0;
            const Run first = TimedRun(work, "first", roadFirst);
            const Run second = TimedRun(work, "second", !roadFirst);
            failed = first.seconds < 0 || second.seconds < 0;
            const Run& r = roadFirst ? first : second;
            const Run& d = roadFirst ? second : first;
            road.push_back(r.seconds);
            direct.push_back(d.seconds);
            roadPerFrame.push_back(r.seconds / std::max(1L, r.frames));
            directPerFrame.push_back(d.seconds / std::max(1L, d.frames));
            roadFrames = r.frames;
            directFrames = d.frames;
        }
    }
    fs::remove_all(work);
    if (failed) {
        state.SkipWithError("a client run failed");
        return;
    }
    const double roadMedian = Median(road), directMedian = Median(direct);
    state.counters["road_s"] = roadMedian;
    state.counters["direct_s"] = directMedian;
    state.counters["ratio"] = directMedian > 0 ? roadMedian / directMedian : 0;
    state.counters["road_frames"] = static_cast<double>(roadFrames);
    state.counters["direct_frames"] = static_cast<double>(directFrames);
    const double perFrame = Median(directPerFrame);
    state.counters["per_frame_ratio"] = perFrame > 0 ? Median(roadPerFrame) / perFrame : 0;
}

}  // namespace

BENCHMARK(BM_SteppedRoadAgainstDirectRun)->Iterations(1)->Unit(benchmark::kSecond);
