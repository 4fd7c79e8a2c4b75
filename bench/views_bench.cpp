// Trans and Back round trips between two loaded views on the start scene's
// view manager (HallView, BookView, two-way), frames run back to back on a
// stepped clock until each change has finished (its 0.2 s finishing step
// included), against the same hook calls made by a plain Lua loop: the hooks
// one round trip ran, recorded once, called in the same order with the same
// arguments. BM_ViewRoundTripRatio reports the time of a round trip, of its
// hook calls alone and their ratio (ours / plain).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <string>

#include "ViewBenchScene.h"
#include "core/script/LuaManager.h"
#include "platform/lua/LuaState.h"

namespace {

using namespace TesselFrameWork;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRoundTrips = 200;

// Every hook counts; while `recording`, its module and name join `trip`.
constexpr const char* kModules = R"(
hooks, recording, trip = 0, false, {}
local function module(name)
  local m = {}
  for _, hook in ipairs({"OnAwake", "OnStart", "OnRefresh", "OnReset", "OnFinish", "OnHide", "OnShowback",
                         "OnDestroy"}) do
    m[hook] = function(view, last)
      hooks = hooks + 1
      if recording then trip[#trip + 1] = {name, hook, last} end
    end
  end
  _G[name] = m
end
module("HallView")
module("BookView")
function plain(n)
  local view = {}
  for _ = 1, n do
    for i = 1, #trip do
      local call = trip[i]
      _G[call[1]][call[2]](view, call[3])
    end
  end
end
)";

std::string Template(const std::string& name) {
    return R"({"name":")" + name +
           R"(","components":[{"type":"RectTransform"},{"type":"ViewMono"}],"children":[{"name":"Part"}]})";
}

// The start scene with its view manager, two packed views and a script state.
class ViewScene : public TesselBench::ViewBenchScene {
  public:
    ViewScene()
        : ViewBenchScene("views", [](const fs::path& content) {
              fs::create_directories(content / "Art" / "Views");
              for (const char* name : {"HallView", "BookView"})
                  std::ofstream(content / "Art" / "Views" / (std::string(name) + ".prefab"))
                      << Template(name);
          }) {
        Frames(2);  // the root's start-up makes the script host after the first frame
        host_ = root_->mLuaManager();
        if (!host_)
            return;
        host_->OpenLuaVM(true, false);
        for (int i = 0; i < 20 && !host_->Runtime(); ++i)
            Frames(1);
        Frames(4);
        ok_ = ok_ && host_->Runtime() && host_->Runtime()->DoBuffer(kModules, "=bench", false);
        views_->AddViewTransition("HallView", "Art.Views.HallView", "", "Entry", false);
        views_->AddViewTransition("BookView", "Art.Views.BookView", "HallView", "Entry", true);
        views_->TransView("HallView");
        Settle();
        RoundTrip();  // both loaded
        ok_ = ok_ && views_->viewStateName.value_or("") == "HallView";
    }

    void RoundTrip() {
        views_->TransView("BookView");
        Settle();
        views_->BackView();
        Settle();
    }
    void Lua(const std::string& code) { host_->Runtime()->DoBuffer(code, "=bench", false); }
    double Global(const char* name) {
        lua_State* L = host_->Lua()->L();
        lua_getglobal(L, name);
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

  private:
    // Frames until the change has finished.
    void Settle() {
        Frames(1);
        for (int i = 0; i < 50 && views_->IsTransing(); ++i)
            Frames(1);
    }

    LuaManager* host_ = nullptr;
};

void BM_ViewRoundTripRatio(benchmark::State& state) {
    ViewScene& scene = TesselBench::ViewBenchScene::Shared<ViewScene>();
    if (!scene.ok()) {
        state.SkipWithError("the view scene did not start");
        return;
    }
    scene.Lua("trip = {}; recording = true");
    scene.RoundTrip();
    scene.Lua("recording = false; tripLength = #trip");
    const double hooksPerTrip = scene.Global("tripLength");
    double oursNs = 0, plainNs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kRoundTrips; ++i)
            scene.RoundTrip();
        const auto between = Clock::now();
        scene.Lua("plain(" + std::to_string(kRoundTrips) + ")");
        const auto end = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(between - start).count();
        plainNs += std::chrono::duration<double, std::nano>(end - between).count();
    }
    const double trips = static_cast<double>(state.iterations()) * kRoundTrips;
    state.counters["round_trip_us"] = oursNs / trips / 1000;
    state.counters["hook_calls_us"] = plainNs / trips / 1000;
    state.counters["hooks_per_trip"] = hooksPerTrip;
    state.counters["ratio"] = oursNs / plainNs;
}
BENCHMARK(BM_ViewRoundTripRatio)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
