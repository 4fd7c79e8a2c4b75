// A 50 MB zip pack of 500 files from the local content host: downloaded by the
// scheduler (streamed into a temporary file, MD5-verified on the worker,
// renamed), then unpacked and listed by the zip tool, against curl + md5sum +
// unzip doing the same in the same run.
// Counters: ours_ms and tools_ms per iteration, and their ratio (ours / tools;
// below 1 means the framework is faster).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DevServer.h"
#include "core/threads/LoomSingleton.h"
#include "platform/file/ReadFile.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/zip/ZipTool.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 500;
constexpr std::size_t kFileBytes = 100u * 1024u;  // 500 x 100 KiB, about 50 MB of incompressible data

// Owns one temporary tree: the loose parts under source/pack, the zip in the served content
// directory, and later each iteration's output. If mkdtemp fails, dir stays empty and the
// destructor removes nothing.
struct Pack {
    fs::path dir;
    fs::path content;
    std::string md5;

    Pack() {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // string and dir is taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "tessel-download-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        dir = pattern;
        content = dir / "content";
        const fs::path source = dir / "source" / "pack";
        fs::create_directories(source);
        fs::create_directories(content);
        // The fixed seed gives the same file contents on every run, so timings compare like with
        // like. Each part takes 102400 / 8 = 12800 words.
        std::mt19937_64 rng(20261227);
        std::vector<uint64_t> words(kFileBytes / sizeof(uint64_t));
        for (int i = 0; i < kFiles; ++i) {
            for (auto& word : words)
                word = rng();
            // The stream is a temporary, so it is flushed and closed at the end of the statement,
            // before Zip reads the directory.
            std::ofstream(source / ("part" + std::to_string(i) + ".bin"), std::ios::binary)
                .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(kFileBytes));
        }
        TesselFrameWork::ZipTool::Zip(source.string(), (content / "pack.zip").string());
        std::string bytes;
        Engine::ReadWholeFile(content / "pack.zip", bytes);
        md5 = TesselFrameWork::MD5Tool::md5(bytes);
    }
    ~Pack() {
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }
};

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_DownloadVerifyUnpack_AgainstCurlMd5sumUnzip(benchmark::State& state) {
    Engine::Logger::Instance().SetEnabled(false);
    // Static, so the pack is built once, outside the timed sections, even if the library calls
    // this function again.
    static Pack pack;
    TesselDev::DevServer::Options options;
    options.contentDir = pack.content;
    // The environment variable wins over the path compiled in as TESSEL_SOURCE_DIR.
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    options.keysFile = fs::path(source ? source : TESSEL_SOURCE_DIR) / "content/config/keys.json";
    TesselDev::DevServer server(options);
    if (!server.Start()) {
        state.SkipWithError(server.Error().c_str());
        return;
    }
    Engine::Http::Client::Shared().SetPoster({});
    auto* mgr = Engine::GameObject::Create("Downloads")->AddComponent<TesselFrameWork::DownLoaderMgr>();
    TesselFrameWork::LoomWorker& loom = TesselFrameWork::LoomSingleton::Worker();
    const std::string url = server.BaseUrl() + "/pack.zip";
    double ours = 0, tools = 0;
    int run = 0;
    for (auto _ : state) {
        const fs::path mine = pack.dir / ("ours" + std::to_string(run));
        const fs::path theirs = pack.dir / ("tools" + std::to_string(run));
        ++run;

        auto start = Clock::now();
        // The callbacks below capture these locals by reference, so the iteration must not leave
        // the wait loop before done is set.
        bool done = false;
        std::size_t listed = 0;
        auto job = TesselFrameWork::DownLoaderMgr::DownloaderPool().PutOut();
        const std::string local = (mine / "pack.zip").string();
        job->SetData(
            url, local, pack.md5, 0, nullptr,
            [&](bool) {
                TesselFrameWork::ZipTool::NewUnZip(
                    local, mine.string(),
                    [&](const std::vector<std::string>& list) {
                        listed = list.size();
                        done = true;
                    },
                    pack.md5, "", [&](const std::string&) { done = true; });
            },
            false, nullptr, 0);
        // Every iteration queues the same URL, so the history of the previous one is emptied
        // first.
        mgr->historyTasks.clear();
        mgr->AddDownLoadQueue(job);
        // This thread drives the HTTP client and the worker's updates itself. The 200 microsecond
        // sleep counts towards ours, so completion is noticed up to about one sleep late.
        while (!done) {
            Engine::Http::Client::Shared().Pump();
            loom.Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ours += Millis(Clock::now() - start);
        if (listed != static_cast<std::size_t>(kFiles)) {
            state.SkipWithError("the pack did not unpack");
            break;
        }

        start = Clock::now();
        fs::create_directories(theirs);
        const std::string zip = (theirs / "pack.zip").string();
        // Joined with &&, so a failure at any step gives a non-zero status. md5sum only computes
        // the hash here; its output is discarded, not compared.
        const std::string command = "curl -s -o '" + zip + "' '" + url + "' && md5sum '" + zip +
                                    "' > /dev/null && unzip -q -o '" + zip + "' -d '" + theirs.string() +
                                    "' && rm '" + zip + "'";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl, md5sum or unzip failed");
            break;
        }
        tools += Millis(Clock::now() - start);
        // Clean-up falls outside both timers. After a break above, the directories stay until
        // Pack's destructor removes the whole tree.
        std::error_code ec;
        fs::remove_all(mine, ec);
        fs::remove_all(theirs, ec);
    }
    // run is 0 if the loop never ran; the floor of 1 avoids dividing by zero.
    const double n = static_cast<double>(std::max(run, 1));
    state.counters["ours_ms"] = ours / n;
    state.counters["tools_ms"] = tools / n;
    state.counters["ratio"] = tools > 0 ? ours / tools : 0;
    Engine::Object::DestroyImmediate(mgr->gameObject());
}
BENCHMARK(BM_DownloadVerifyUnpack_AgainstCurlMd5sumUnzip)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
