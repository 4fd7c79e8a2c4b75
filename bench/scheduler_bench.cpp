// Cost of one main-scheduler pass over 10,000 listed messages, of scheduling
// and firing a delayed call, and of taking and returning pooled objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/pool/MixPoolMono.h"
#include "core/pool/RegenerantMono.h"
#include "core/scheduler/MessageHandle.h"
#include "core/scheduler/MessagePool.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/time/ClockState.h"

namespace {

using namespace TesselFrameWork;

constexpr int kMessages = 10000;

void Schedule(MessageHandle& handle, MessagePool& pool, float delay, bool loop, MessageCallback callback) {
    MessagePtr m = pool.PutOut("FrameMessage");
    m->SetMsgData("bench", delay, "", "DelayMsg", std::move(callback), !loop, MessageUpdateType::Update,
                  nullptr, "", "", "", "");
    handle.AddGlobalEventHandle(m);
}

// Every message is counted down; none fires.
void BM_SchedulerPassCountDown(benchmark::State& state) {
    auto pool = MakeMessagePool();
    MessageHandle handle(false, pool);
    for (int i = 0; i < kMessages; ++i)
        Schedule(handle, *pool, 1e9f, true, [] {});
    for (auto _ : state)
        handle.Update();
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["messages"] = kMessages;
}
BENCHMARK(BM_SchedulerPassCountDown);

// Repeating messages with delays of 1 to 60 frames: about 1 in 30 fires per pass.
void BM_SchedulerPassRepeating(benchmark::State& state) {
    auto pool = MakeMessagePool();
    MessageHandle handle(false, pool);
    int64_t fired = 0;
    for (int i = 0; i < kMessages; ++i)
        Schedule(handle, *pool, static_cast<float>(1 + i % 60), true, [&] { ++fired; });
    for (auto _ : state)
        handle.Update();
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["fired/pass"] = benchmark::Counter(static_cast<double>(fired) / state.iterations());
}
BENCHMARK(BM_SchedulerPassRepeating);

// A one-shot delay of one frame taken from the pool, fired and returned.
void BM_DelayedCallRoundTrip(benchmark::State& state) {
    auto pool = MakeMessagePool();
    MessageHandle handle(false, pool);
    int fired = 0;
    for (auto _ : state) {
        Schedule(handle, *pool, 1, false, [&] { ++fired; });
        handle.Update();
    }
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_DelayedCallRoundTrip);

void BM_MessagePoolTakeReturn(benchmark::State& state) {
    auto pool = MakeMessagePool();
    for (auto _ : state) {
        MessagePtr m = pool->PutOut("FrameMessage");
        pool->PutIn(m);
    }
}
BENCHMARK(BM_MessagePoolTakeReturn);

void BM_SceneObjectPoolTakeReturn(benchmark::State& state) {
    Engine::GameObject* idle = Engine::GameObject::Create("Idle");
    Engine::GameObject* user = Engine::GameObject::Create("User");
    MixPoolMono<RegenerantMono> pool(idle->transform());
    pool.Add("Art.Bench.Item", [](std::function<void(RegenerantMono*, bool)> done) {
        done(Engine::GameObject::Create("Item")->AddComponent<RegenerantMono>(), false);
    });
    RegenerantMono* taken = nullptr;
    for (auto _ : state) {
        pool.PutOut("Art.Bench.Item", user->transform(), [&](RegenerantMono* m) { taken = m; });
        pool.PutIn(taken, nullptr);
    }
    Engine::Object::DestroyImmediate(idle);
    Engine::Object::DestroyImmediate(user);
}
BENCHMARK(BM_SceneObjectPoolTakeReturn);

}  // namespace

namespace {

// Removal by name and dispatch by name when every listed message matches, with
// empty native callbacks; the list is refilled outside the timing. Both must
// grow linearly with the count (state.range(0)).
void FillMatching(MessageHandle& handle, MessagePool& pool, int count, bool event) {
    for (int i = 0; i < count; ++i) {
        MessagePtr m = pool.PutOut(event ? "EventMessage" : "FrameMessage");
        m->SetMsgData(
            "bench", event ? 0.0f : 1e9f, "", "DelayMsg", [] {}, true, MessageUpdateType::Update, nullptr, "",
            "", "", "");
        handle.AddGlobalEventHandle(m);
    }
}

void BM_RemoveEvtByNameAllMatching(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto pool = MakeMessagePool();
    MessageHandle handle(false, pool);
    for (auto _ : state) {
        state.PauseTiming();
        FillMatching(handle, *pool, count, false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(handle.RemoveEvtByName("bench"));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RemoveEvtByNameAllMatching)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_DispatchGlobalEventAllMatching(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto pool = MakeMessagePool();
    MessageHandle handle(false, pool);
    const bool logging = Engine::Logger::Instance().Enabled();
    Engine::Logger::Instance().SetEnabled(false);  // the dispatch's one log line is not what is measured
    for (auto _ : state) {
        state.PauseTiming();
        FillMatching(handle, *pool, count, true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(handle.DispatchGlobalEvent("bench"));
    }
    Engine::Logger::Instance().SetEnabled(logging);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DispatchGlobalEventAllMatching)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
