// MD5 of a 64 MB file: the framework's streamed digests (md5file in 64 KiB
// reads; getMD5ByHashAlgorithm and ComputeMD5 in 2048-byte blocks) against the
// system's md5sum on the same file, both timed in the same run.
// Counters: md5tool_ms and md5sum_ms per iteration, and their ratio
// (md5tool / md5sum; below 1 means the framework is faster).
#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "resources/crypto/MD5Tool.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBytes = 64u * 1024u * 1024u;

class BenchFile {
  public:
    BenchFile() {
        std::string pattern = (fs::temp_directory_path() / "tessel-md5-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        dir_ = pattern;
        path_ = dir_ / "payload.bin";
        std::mt19937_64 rng(20221227);
        std::vector<uint64_t> chunk(1024 * 1024 / sizeof(uint64_t));
        std::ofstream out(path_, std::ios::binary);
        for (size_t written = 0; written < kFileBytes; written += chunk.size() * sizeof(uint64_t)) {
            for (auto& word : chunk) {
                word = rng();
            }
            out.write(reinterpret_cast<const char*>(chunk.data()),
                      static_cast<std::streamsize>(chunk.size() * sizeof(uint64_t)));
        }
    }
    ~BenchFile() {
        std::error_code ec;
        if (!dir_.empty()) {
            fs::remove_all(dir_, ec);
        }
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path dir_;
    fs::path path_;
};

using TesselBench::MillisecondsOf;

std::string RunMd5sum(const fs::path& file) {
    const std::string output = TesselBench::RunMd5sum({file});
    return output.substr(0, output.find(' '));
}

// Runs one of the file digests (0: md5file, 1: getMD5ByHashAlgorithm, 2:
// ComputeMD5 with a path) and md5sum alternately on the same file.
void BM_MD5File64MB_AgainstMd5sum(benchmark::State& state) {
    static BenchFile file;
    if (file.path().empty()) {
        state.SkipWithError("cannot create the temporary file");
        return;
    }
    auto digest = [&]() -> std::string {
        using TesselFrameWork::MD5Tool;
        switch (state.range(0)) {
            case 0: {
                auto r = MD5Tool::md5file(file.path());
                return r.ok() ? r.value : "";
            }
            case 1: {
                auto r = MD5Tool::getMD5ByHashAlgorithm(file.path());
                return r.ok() ? r.value : "";
            }
            default: {
                int64_t size = 0;
                auto r = MD5Tool::ComputeMD5(file.path(), size);
                return r.ok() ? r.value : "";
            }
        }
    };
    // Both read from the page cache: warm it once.
    digest();

    double toolMs = 0;
    double sumMs = 0;
    for (auto _ : state) {
        std::string ours;
        std::string theirs;
        toolMs += MillisecondsOf([&] { ours = digest(); });
        sumMs += MillisecondsOf([&] { theirs = RunMd5sum(file.path()); });
        for (char& c : ours)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ours.empty() || theirs.empty() || ours != theirs) {
            state.SkipWithError("digests differ or md5sum failed");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["md5tool_ms"] = toolMs / n;
    state.counters["md5sum_ms"] = sumMs / n;
    state.counters["ratio"] = sumMs > 0 ? toolMs / sumMs : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_MD5File64MB_AgainstMd5sum)
    ->ArgName("form")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
