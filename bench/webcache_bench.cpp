// The web content cache with 10,000 cached entries (half textures, half byte
// arrays): the cost of one request answered from memory (key without its
// version tag, lookup, reference count and weight, the callback), the
// budget pass that orders and visits every live entry, and the forced pass
// with its recount.
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/app/Application.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "webcache/WebTextrueMgr.h"

namespace {

using TesselFrameWork::WebTextrueMgr;

constexpr int kEntries = 10000;

struct Filled {
    WebTextrueMgr* cache = nullptr;
    std::vector<std::string> urls;

    Filled() {
        Engine::Application::SetDataPath(std::filesystem::temp_directory_path() / "tessel-webcache-bench");
        cache = Engine::GameObject::Create("GameCenter")->AddComponent<WebTextrueMgr>();
        auto bytes = std::make_shared<const std::vector<uint8_t>>(64, uint8_t{1});
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = "pic" + std::to_string(i) + (i % 2 ? ".png" : ".bin");
            const std::string url = "http://cdn.example/" + name;
            const std::string local = cache->GetLocalPath(name);
            if (i % 2)
                cache->CachWebTexData(url, local, 1.0f, Engine::Texture2D::Create(2, 2));
            else
                cache->CachWebBytesData(url, local, 0.5f, bytes);
            cache->cacheWebDatas[url] = true;
            urls.push_back("http://cdn.example/" + name.substr(0, name.size() - 4) + "-ver1700000000" +
                           name.substr(name.size() - 4));
        }
    }
    ~Filled() { Engine::Object::DestroyImmediate(cache->gameObject()); }
};

void BM_WebCacheLookupPerRequest(benchmark::State& state) {
    Filled filled;
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const std::string& url = filled.urls[i];
        const std::string local;
        if (i % 2)
            filled.cache->Load(url, "", "", local, false, [&](auto t) { hits += t != nullptr; });
        else
            filled.cache->LoadBytes(url, "", "", local, [&](auto b) { hits += b != nullptr; });
        i = (i + 1) % filled.urls.size();
    }
    if (hits != static_cast<int>(state.iterations()))
        state.SkipWithError("a request was not answered from memory");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WebCacheLookupPerRequest);

void BM_WebCacheUnloadPass(benchmark::State& state) {
    Filled filled;
    for (auto _ : state) {
        // Every entry is referenced: the pass orders all 10,000 and keeps them.
        benchmark::DoNotOptimize(filled.cache->UnloadAssets(1e9f));
    }
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_WebCacheUnloadPass)->Unit(benchmark::kMicrosecond);

void BM_WebCacheForcedPassWithRecount(benchmark::State& state) {
    Filled filled;
    filled.cache->MIN_WEB_MEMORY_SIZE = 0;
    for (auto _ : state) {
        filled.cache->webMemoryUsed(1e6f);
        filled.cache->UnloadAssets(true);
    }
    if (filled.cache->webTexDatas.size() != static_cast<std::size_t>(kEntries))
        state.SkipWithError("entries were lost");
}
BENCHMARK(BM_WebCacheForcedPassWithRecount)->Unit(benchmark::kMicrosecond);

}  // namespace
