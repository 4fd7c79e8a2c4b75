// Starting a packaged sound (an idle object taken from its pool, its
// completion timer set, the source started) while 0 or 3,000 other sounds of
// 0.5 s are playing with their timers pending. BM_StartSound/3000 should cost
// no more than 1.2 times BM_StartSound/0: a start does not visit the other
// sounds' timers. Each started sound is stopped (untimed) so the next start
// reuses its object.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "core/root/GameCenter.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "widgets/audio/AudioManager.h"

namespace {

using namespace TesselFrameWork;

void BM_StartSound(benchmark::State& state) {
    Engine::Logger::Instance().SetEnabled(false);
    Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
    auto* templ = Engine::GameObject::Create("AudioTemplate");
    templ->AddComponent<Engine::AudioSource>()->playOnAwake = false;
    templ->AddComponent<AudioMono>();
    auto* pool = Engine::GameObject::Create("AudioPool");
    AudioManager::Sources().loadAudioClip = [](const std::string& key, AudioManager::ClipCallback done) {
        done(Engine::AudioClip::Create(key, 0.5f));
    };
    {
        AudioManager manager(pool->transform());
        manager.audioSource = Engine::Ref<Engine::GameObject>(templ);
        for (int64_t i = 0; i < state.range(0); ++i)
            manager.PlaySound("Art.Pending", false, nullptr);
        AudioMono* started = nullptr;
        const AudioManager::MonoCallback keep = [&](AudioMono* mono) { started = mono; };
        manager.PlaySound("Art.Timed", false, keep);
        manager.StopSound(started, false);
        using Clock = std::chrono::steady_clock;
        for (auto _ : state) {
            const auto start = Clock::now();
            manager.PlaySound("Art.Timed", false, keep);
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            manager.StopSound(started, false);
        }
    }
    AudioManager::Sources() = {};
    Engine::World::Get().Reset();
    Engine::Logger::Instance().SetEnabled(true);
}
BENCHMARK(BM_StartSound)->Arg(0)->Arg(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
