// Idle word effects cost nothing: the frame of 200 texts whose word effects
// have ended (the components switched off, their hooks gone) against the frame
// of 200 equal texts that never had one. BM_IdleWordEffectRatio times both
// sets in one run, one set shown at a time, and reports ended / never as a
// counter (goal: at most 1.1).
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/device/DeviceFacts.h"
#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "platform/render/Graphics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/ClockState.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "widgets/effects/TextWordEffect.h"

namespace {
using namespace Engine;

constexpr int kTexts = 200, kFrames = 10;

GameObject* TextSet(const char* name, std::vector<UI::CanvasText*>& texts) {
    RectTransform* root = RectTransform::CreateObject(name);
    root->gameObject()->AddComponent<Canvas>();
    for (int i = 0; i < kTexts; ++i) {
        RectTransform* rt = RectTransform::CreateObject("Text", root);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({200, 40});
        rt->SetAnchoredPosition({static_cast<float>(i % 5) * 210, static_cast<float>(i / 5) * 45});
        auto* text = rt->gameObject()->AddComponent<UI::CanvasText>();
        text->SetFontSize(24);
        text->SetText("line " + std::to_string(i) + " of the story");
        texts.push_back(text);
    }
    return root->gameObject();
}

void BM_IdleWordEffectRatio(benchmark::State& state) {
    World::Get().Reset();
    ClockState::Get().Reset();
    Screen::SetResolution(1080, 1920);
    {
        Player player(std::make_unique<SteppedClock>(1.0 / 30));
        std::vector<UI::CanvasText*> ended, never;
        GameObject* endedSet = TextSet("Ended", ended);
        GameObject* neverSet = TextSet("Never", never);
        player.RunFrame();
        for (UI::CanvasText* text : ended)
            TextWordEffect::GetOrAddEffect(text)->ShowJump(0, 4, 0.05f, 1, 0.5f);
        for (int i = 0; i < 5; ++i)
            player.RunFrame();  // the jumps end and their components switch off
        int running = 0;
        for (UI::CanvasText* text : ended)
            running += text->gameObject()->GetComponent<TextWordEffect>()->Enabled();
        if (running != 0)
            state.SkipWithError("word effects still running");

        using Clock = std::chrono::steady_clock;
        Clock::duration endedTime{}, neverTime{};
        const auto timeSet = [&](GameObject* shown, GameObject* hidden) {
            hidden->SetActive(false);
            shown->SetActive(true);
            player.RunFrame();  // the shown set rebuilds once after being switched on
            player.RunFrame();
            const auto start = Clock::now();
            for (int i = 0; i < kFrames; ++i)
                player.RunFrame();
            return Clock::now() - start;
        };
        for (auto _ : state) {
            endedTime += timeSet(endedSet, neverSet);
            neverTime += timeSet(neverSet, endedSet);
        }
        const double frames = static_cast<double>(state.iterations()) * kFrames;
        state.counters["ended_over_never"] = std::chrono::duration<double>(endedTime).count() /
                                             std::chrono::duration<double>(neverTime).count();
        state.counters["ended_frame_us"] =
            std::chrono::duration<double, std::micro>(endedTime).count() / frames;
        state.counters["never_frame_us"] =
            std::chrono::duration<double, std::micro>(neverTime).count() / frames;
        player.Shutdown();
    }
    World::Get().Reset();
    Graphics::Reset();
    UI::ResetUI();
    ClockState::Get().Reset();
}
BENCHMARK(BM_IdleWordEffectRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
