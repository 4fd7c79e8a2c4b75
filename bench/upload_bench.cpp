// A 5 MB picture uploaded to the local server's object store ("/upload/oss/",
// kind Feedback, the feedback header set): through the framework
// (ImageUtility.AddImageElement and UploadFeedback, the HTTP tool's older
// multipart path, the engine's client, frames run back to back) against the
// curl program posting the same multipart (the same fields, file part and
// signed headers), in the same run. The server keeps no records, so neither
// side pays for the copy.
//   BM_FeedbackUploadAgainstCurl  five rounds of 10 uploads each way, the two
//                                 sides taking turns to go first; the median
//                                 round of each side and their ratio
//                                 (ours / curl).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "LocalServerRoot.h"
#include "net/HttpTool.h"
#include "net/RequestParams.h"
#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "views/ImageUtility.h"

namespace {

using namespace TesselFrameWork;
using TesselBench::SecondsSince;
using Clock = std::chrono::steady_clock;

constexpr int kUploads = 10;
constexpr int kRounds = 5;
constexpr std::size_t kPictureBytes = 5u * 1024 * 1024;

class UploadRun : public TesselBench::LocalServerRoot {
  public:
    UploadRun() : LocalServerRoot(std::make_unique<Engine::SteppedClock>(1.0 / 60), false) {
        dir_ = std::filesystem::temp_directory_path() / ("tessel_upload_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        picture_ = dir_ / "picture.jpg";
        std::mt19937 random(38);
        std::string bytes(kPictureBytes, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        std::ofstream(picture_, std::ios::binary) << bytes;
        ImageUtility::AddPictureRoot(dir_);
    }
    ~UploadRun() {
        ImageUtility::ClearImageElement();
        ImageUtility::ClearPictureRoots();
        std::filesystem::remove_all(dir_);
    }

    void Uploads(int count) {
        for (int i = 0; i < count; ++i) {
            bool done = false;
            ImageUtility::AddImageElement(0, picture_.string());
            ImageUtility::UploadFeedback([&](const std::string&) { done = true; },
                                         [&] {
                                             done = true;
                                             ++failures;
                                         },
                                         "");
            while (!done) {
                player().RunFrame();
                std::this_thread::yield();
            }
        }
    }

    // The same multipart by curl, a block per upload.
    double Curl(int count) {
        const auto config = dir_ / "uploads.curl";
        {
            std::ofstream out(config);
            for (int i = 0; i < count; ++i) {
                BusinessData params;
                params["type"] = ParamValue::Int(3001);
                if (i > 0)
                    out << "next\n";
                out << "url = \"" << BaseUrl() << "/api/v1/upload/oss/\"\n";
                out << "form = \"type=3001\"\n";
                out << "form = \"files[]=@" << picture_.string() << ";filename=feedback0.jpg\"\n";
                out << "output = \"" << (dir_ / "reply.json").string()
                    << "\"\nsilent\nnoproxy = \"127.0.0.1\"\n";
                for (const auto& [name, value] :
                     HttpTool::GetFeedbackRequestHeader(&params, "application/json"))
                    if (name != "Content-Type")  // the body is multipart, as ours
                        out << "header = \"" << name << ": " << value << "\"\n";
            }
        }
        const double seconds = TesselBench::TimeCurl(config);
        // The last reply must carry the upload key, as ours do.
        std::ifstream in(dir_ / "reply.json");
        const std::string reply{std::istreambuf_iterator<char>(in), {}};
        return seconds >= 0 && reply.find("uploads/feedback0.jpg") != std::string::npos ? seconds : -1;
    }

    int failures = 0;

  private:
    std::filesystem::path dir_;
    std::filesystem::path picture_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_FeedbackUploadAgainstCurl(benchmark::State& state) {
    std::vector<double> ours, curl;
    UploadRun run;
    if (!run.Error().empty()) {
        state.SkipWithError(run.Error().c_str());
        return;
    }
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const auto timeOurs = [&] {
                const auto start = Clock::now();
                run.Uploads(kUploads);
                ours.push_back(SecondsSince(start));
            };
            if (round % 2 == 0) {
                timeOurs();
                curl.push_back(run.Curl(kUploads));
            } else {
                curl.push_back(run.Curl(kUploads));
                timeOurs();
            }
        }
    }
    const double oursMedian = Median(ours);
    const double curlMedian = Median(curl);
    const double ratio = curlMedian > 0 ? oursMedian / curlMedian : 0;
    state.counters["ours_s"] = oursMedian;
    state.counters["curl_s"] = curlMedian;
    state.counters["ratio"] = ratio;
    state.counters["failures"] = run.failures;
    std::printf("5 MB feedback uploads x%d, median of %d rounds: ours %.3f s, curl %.3f s, ratio %.2f\n",
                kUploads, kRounds, oursMedian, curlMedian, ratio);
}
BENCHMARK(BM_FeedbackUploadAgainstCurl)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
