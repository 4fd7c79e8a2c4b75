// Cost of one player frame over 10,000 live components (Update, LateUpdate and
// one fixed-step beat each), spread over 1,000 objects of ten components.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "platform/routine/RoutineRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/ClockState.h"
#include "platform/time/Time.h"

namespace {

// Times Player::RunFrame over components whose callbacks only add one to a counter, so nearly all
// the measured cost is the player's own dispatch; the world and clock singletons are reset before
// and after, so nothing carries over from one run to the next.
struct Ticker : Engine::Component {
    long ticks = 0;

  protected:
    void FixedUpdate() override { ++ticks; }
    void Update() override { ++ticks; }
    void LateUpdate() override { ++ticks; }
};

void BM_PlayerFrame(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    Engine::World::Get().Reset();
    Engine::ClockState::Get().Reset();
    // Matches the 1/30 s step given to the clock below; a smaller fixed step would owe more
    // FixedUpdate beats per frame and change what is measured.
    Engine::Time::SetFixedDeltaTime(1.0f / 30);
    {
        Engine::Player player(std::make_unique<Engine::SteppedClock>(1.0 / 30));
        for (int i = 0; i < components / 10; ++i) {
            auto* go = Engine::GameObject::Create("ticker");
            for (int j = 0; j < 10; ++j)
                go->AddComponent<Ticker>();
        }
        player.RunFrame();  // the Starts
        for (auto _ : state)
            player.RunFrame();
        // An item is one component in one frame, so it stands for its three callbacks together.
        state.SetItemsProcessed(state.iterations() * components);
        player.Shutdown();
    }
    Engine::World::Get().Reset();
    Engine::ClockState::Get().Reset();
}
BENCHMARK(BM_PlayerFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
