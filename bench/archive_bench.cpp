// Asset archives. BM_Load200Archives: 200 packed archives (each beyond the
// first ten depends on another, so loads go dependency-first), loaded
// synchronously (arg 0) or asynchronously over stepped frames (arg 1), then
// disposed. BM_DamageCheck100MB: the MD5 damage check of a 100 MB installed
// tree (100 archives of 1 MB) against md5sum over the same files, in one run;
// counters check_ms, md5sum_ms and their ratio (below 1: the check is faster).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Packer.h"
#include "platform/app/Application.h"
#include "platform/log/Logger.h"
#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "platform/routine/RoutineRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "resources/bundles/AbdMapManifest.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/crypto/MD5Tool.h"

namespace {

namespace fs = std::filesystem;
using namespace TesselFrameWork;

constexpr int kArchives = 200;

// mkdtemp replaces the six X characters inside pattern itself, so the string holds the real folder
// name afterwards. An empty path means that the folder could not be made.
fs::path TempFolder(const char* name) {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

// 200 archives of 4 KB of text each; archive i >= 10 depends on archive i / 10.
struct PackedContent {
    fs::path root;
    fs::path package;
    PackedContent() {
        root = TempFolder("tessel-archive-bench");
        if (root.empty())
            return;
        package = root / "package";
        // The dependency index i / 10 is always below i, so there are no cycles. Archive 123 needs
        // A12, which needs A1, which needs nothing: a chain is at most three archives long.
        for (int i = 0; i < kArchives; ++i) {
            const fs::path dir = root / "content" / "Pkg" / ("A" + std::to_string(i));
            fs::create_directories(dir);
            std::ofstream(dir / "item.txt") << std::string(4096, static_cast<char>('a' + i % 26));
            if (i >= 10)
                std::ofstream(dir / "__archive.json") << "{\"dependencies\":[\"Pkg.A" << i / 10 << "\"]}";
        }
        // An empty package path is the one failure sign, for a missing temporary folder as well as
        // for a failed pack.
        if (!TesselPack::Pack({root / "content", package, ""}).ok())
            package.clear();
    }
    ~PackedContent() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void BM_Load200Archives(benchmark::State& state) {
    // Static, so the content is packed once and shared by both args and by repeated calls of this
    // function.
    static PackedContent content;
    if (content.package.empty()) {
        state.SkipWithError("cannot pack the content");
        return;
    }
    const bool async = state.range(0) == 1;
    Engine::Logger::Instance().SetEnabled(false);
    // The library may call this function several times, so the process-wide state is cleared
    // before each set-up.
    Engine::World::Get().Reset();
    Engine::RoutineRunner::Get().Clear();
    Engine::Application::Reset();
    Engine::Application::SetPackagePath(content.package);
    Engine::Application::SetDataPath(content.root / "data");
    Engine::Player player(std::make_unique<Engine::SteppedClock>(0.02));
    auto* mgr = Engine::GameObject::Create("Bundles")->AddComponent<AssetBundleMgr>();
    bool ready = false;
    mgr->Init([&] { ready = true; });
    // Init reports through its callback, so frames run until it does. This stays outside the timed
    // loop.
    while (!ready)
        player.RunFrame();
    mgr->needCheckDamage = false;
    int frames = 0;
    for (auto _ : state) {
        int reported = 0;
        for (int i = 0; i < kArchives; ++i) {
            // Archive 7 is asked for as "Pkg.A7.item", the name of its folder followed by its one
            // file.
            const std::string key = "Pkg.A" + std::to_string(i) + ".item";
            if (async)
                mgr->AsynLoadAssetBundle(key, [&](BundlePtr, const std::string&) { ++reported; });
            else
                mgr->SyncLoadAssetBundle(key, [&](BundlePtr, const std::string&) { ++reported; });
        }
        // The callbacks hold a reference to reported, so the pass must not end before all 200 have
        // come. If they all came during the calls above, no frame runs and the frames counter
        // stays unchanged.
        while (reported < kArchives) {
            player.RunFrame();
            ++frames;
        }
        // The callbacks only count answers, so the number of archives held is checked too.
        // Dependencies lie among the same 200 and add none.
        if (mgr->LoadedArchives().size() != static_cast<size_t>(kArchives)) {
            state.SkipWithError("not every archive loaded");
            // Leaves by break, not return, so that the clean-up below still runs and the logger is
            // switched on again.
            break;
        }
        // Part of the timed pass; it also makes the next pass load everything anew.
        mgr->DisposAll();
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    Engine::World::Get().Reset();
    Engine::RoutineRunner::Get().Clear();
    Engine::Logger::Instance().SetEnabled(true);
}
BENCHMARK(BM_Load200Archives)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 100 installed archives of 1 MB of random bytes with their manifest records.
struct InstalledTree {
    fs::path root;
    std::vector<fs::path> files;
    std::vector<TesselAssetBundle::AbdManifest> records;
    InstalledTree() {
        root = TempFolder("tessel-damage-bench");
        if (root.empty())
            return;
        // The fixed seed gives the same bytes in every run.
        std::mt19937_64 rng(20221227);
        // 1048576 / 8 = 131072 words, refilled for each file so that no two archives share their
        // content.
        std::vector<uint64_t> chunk(1024 * 1024 / sizeof(uint64_t));
        for (int i = 0; i < 100; ++i) {
            const fs::path file = root / "GameAsset" / "Android" / "Art" / ("A" + std::to_string(i));
            fs::create_directories(file.parent_path());
            for (auto& word : chunk)
                word = rng();
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(chunk.data()),
                       static_cast<std::streamsize>(chunk.size() * 8));
            // The temporary stream above is closed at the end of its statement, so the file is
            // complete on disk before its MD5 is taken for the record.
            TesselAssetBundle::AbdManifest record;
            record.m_damageMD5 = MD5Tool::md5file(file).value;
            // Both vectors grow together: records[i] belongs to files[i], which the check relies
            // on.
            records.push_back(record);
            files.push_back(file);
        }
    }
    ~InstalledTree() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void BM_DamageCheck100MB(benchmark::State& state) {
    static InstalledTree tree;
    // The list is empty when the temporary folder could not be made.
    if (tree.files.size() != 100) {
        state.SkipWithError("cannot create the installed tree");
        return;
    }
    double checkMs = 0;
    double sumMs = 0;
    for (auto _ : state) {
        int damaged = 0;
        std::string theirs;
        // Both sides run in every pass over the same files, so their times can be compared within
        // one run.
        checkMs += TesselBench::MillisecondsOf([&] {
            for (size_t i = 0; i < tree.files.size(); ++i)
                damaged += tree.records[i].IsDamage(tree.files[i].string()) ? 1 : 0;
        });
        // This time includes starting the md5sum process and reading its output through the pipe.
        sumMs += TesselBench::MillisecondsOf([&] { theirs = TesselBench::RunMd5sum(tree.files); });
        if (damaged != 0 || theirs.empty()) {
            state.SkipWithError("a sound archive was reported damaged, or md5sum failed");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["check_ms"] = checkMs / n;
    state.counters["md5sum_ms"] = sumMs / n;
    // With 150 ms for the check and 300 ms for md5sum the ratio is 0.5. The guard avoids a
    // division by zero.
    state.counters["ratio"] = sumMs > 0 ? checkMs / sumMs : 0;
    // The cast comes first so that the product is 64-bit: one pass is 104857600 bytes, and 21
    // passes would already exceed a 32-bit int.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100 * 1024 * 1024);
}
BENCHMARK(BM_DamageCheck100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
