// Injected clicks into Lua: through a view's OnUI handler (the script
// button trigger, the throttle and click-sound wrapping, the registry)
// against the same clicks reaching a bare engine event trigger whose listener
// calls the same Lua function. Both sides press and release on an overlay
// canvas's button and run the event system once per click.
// BM_ViewClickRatio reports the time of a click on each side and their ratio
// (ours / bare).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <lua.hpp>
#include <memory>

#include "platform/log/Logger.h"
#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "platform/routine/RoutineRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "views/ViewMono.h"

namespace {

using namespace TesselFrameWork;
using Clock = std::chrono::steady_clock;
using Engine::EventSystems::BaseEventData;

constexpr int kClicks = 2000;

// Holds one Lua state and two buttons whose clicks end in the same Lua function, one through
// ViewMono and one through a bare trigger. It owns the player and the Lua state. The other
// pointers refer to engine objects that it does not delete itself.
class ClickScene {
  public:
    ClickScene() {
        // Switched off before anything is created, so log output from set-up or clicks does not
        // enter the timings.
        Engine::Logger::Instance().SetEnabled(false);
        player_ = std::make_unique<Engine::Player>(std::make_unique<Engine::SteppedClock>(0.1));
        L_ = luaL_newstate();
        luaL_openlibs(L_);
        // The script counts its own calls in a global, which Clicks() reads back to prove that the
        // clicks arrived.
        luaL_dostring(L_, "clicks = 0; function onClick(data) clicks = clicks + 1 end");
        auto* canvasRect = Engine::RectTransform::CreateObject("Canvas");
        canvasRect->gameObject()->AddComponent<Engine::Canvas>();
        canvasRect->gameObject()->AddComponent<Engine::EventSystems::GraphicRaycaster>();
        events_ =
            Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystems::EventSystem>();
        view_ = Engine::GameObject::Create("View")->AddComponent<ViewMono>();
        // The buttons are 100 wide, so they cover x from 100 to 200 and from 400 to 500 and never
        // overlap. A click can hit only the one it is meant for.
        ours_ = Button("Ours", canvasRect, 100);
        bare_ = Button("Bare", canvasRect, 400);
        // Both sides get this same callable, so the difference in time comes from the path leading
        // to it. It copies the Lua state pointer, and therefore must not be called after
        // lua_close.
        auto call = [L = L_](BaseEventData*) {
            lua_getglobal(L, "onClick");
            lua_pushnil(L);
            lua_pcall(L, 1, 0, 0);
        };
        view_->OnUI(Engine::EventSystems::EventTriggerType::PointerClick, ours_, "tap", call);
        auto* trigger = bare_->AddComponent<Engine::EventSystems::EventTrigger>();
        trigger->triggers.push_back({Engine::EventSystems::EventTriggerType::PointerClick, {}});
        // The entry is stored first and the listener is then added to the stored one, through
        // back().
        trigger->triggers.back().callback.AddListener(call);
        // Run() injects input without running frames, so this is the one frame the scene gets,
        // after all its objects exist and before the first click.
        player_->RunFrame();
    }
    ~ClickScene() { lua_close(L_); }
    // Creates the scene on first use and hands out the same one afterwards, so repeated calls of
    // the benchmark skip the set-up and the Lua counter keeps growing.
    static ClickScene& Shared() {
        static ClickScene* scene = nullptr;
        if (!scene) {
            scene = new ClickScene();
            // Deleting the scene closes the Lua state and destroys the player, and only then are
            // the routines cleared and the world reset. Exit handlers run before the destructors
            // of statics that were completed ahead of their registration.
            std::atexit([] {
                delete scene;
                Engine::RoutineRunner::Get().Clear();
                Engine::World::Get().Reset();
            });
        }
        return *scene;
    }
    double Clicks() {
        lua_getglobal(L_, "clicks");
        const double n = lua_tonumber(L_, -1);
        // Takes the value off again, so repeated calls leave the Lua stack at its old height.
        lua_pop(L_, 1);
        return n;
    }
    // Seconds per click at x.
    double Run(float x) {
        const auto start = Clock::now();
        for (int i = 0; i < kClicks; ++i) {
            // x is the button's left edge, and buttons span y from 100 to 200, so the pointer
            // lands in the middle: Run(400) clicks at (450, 150). Press and release share one
            // point and are both queued before the single Process call.
            events_->PointerDown(0, {x + 50, 150});
            events_->PointerUp(0, {x + 50, 150});
            events_->Process();
        }
        return std::chrono::duration<double>(Clock::now() - start).count() / kClicks;
    }

  private:
    static Engine::GameObject* Button(const char* name, Engine::Transform* parent, float x) {
        Engine::RectTransform* rt = Engine::RectTransform::CreateObject(name, parent);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({100, 100});
        rt->SetAnchoredPosition({x, 100});
        // The image is the graphic that the canvas's raycaster can hit; a bare rectangle would
        // offer it nothing.
        rt->gameObject()->AddComponent<Engine::UI::Image>();
        return rt->gameObject();
    }

    std::unique_ptr<Engine::Player> player_;
    lua_State* L_ = nullptr;
    Engine::EventSystems::EventSystem* events_ = nullptr;
    ViewMono* view_ = nullptr;
    Engine::GameObject* ours_ = nullptr;
    Engine::GameObject* bare_ = nullptr;
};

void BM_ViewClickRatio(benchmark::State& state) {
    ClickScene& scene = ClickScene::Shared();
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        // The counter carries over from earlier iterations and calls, so only its growth is
        // checked.
        const double before = scene.Clicks();
        ours += scene.Run(100);
        bare += scene.Run(400);
        // Each side must add 2,000, so the growth has to be exactly 4,000. One click swallowed on
        // either path, by the throttle for instance, stops the benchmark with an error. Counts
        // this small are exact in a double, so comparing with != is sound.
        if (scene.Clicks() - before != 2.0 * kClicks) {
            state.SkipWithError("a click did not reach the script");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    // Run() already returns seconds per click, so dividing by the iterations alone gives the mean:
    // 3 iterations adding up to 6e-6 s report 2 us.
    state.counters["ours_us"] = ours / n * 1e6;
    state.counters["bare_us"] = bare / n * 1e6;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}
BENCHMARK(BM_ViewClickRatio)->Unit(benchmark::kMillisecond);

}  // namespace
