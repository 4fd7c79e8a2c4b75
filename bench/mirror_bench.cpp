// Mirrors against second characters. BM_MirrorFrameRatio makes 50 animated
// world characters (the renderer tests' hero, a looping walk) and shows each
// twice: once by a world mirror (it shares the source's skeleton and state
// and only builds its mesh), once by 50 independent characters playing the
// same. It reports, per frame:
//   mirrors_over_independent  (50 sources + 50 mirrors) / (50 sources + 50
//                             independent characters), each updating and
//                             building their meshes.
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "characters/components/SkeletonMirrors.h"
#include "characters/runtime/AnimationState.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/support/SceneFixtures.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"

namespace {

using Clock = std::chrono::steady_clock;
using Spine::Scene::SkeletonAnimation;
constexpr int kSources = 50;
constexpr float kFrame = 1.0f / 30;

struct MirrorScene {
    MirrorScene() {
        Engine::Logger::Instance().SetEnabled(false);
        hero = SpineTest::MakeHero();
        auto make = [&](float offset) {
            SkeletonAnimation* c = SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
            c->state()->SetAnimation(0, "walk", true)->trackTime = offset;
            c->SetEnabled(false);  // driven here
            return c;
        };
        for (int i = 0; i < kSources; ++i) {
            const float offset = 0.02f * static_cast<float>(i);
            sources.push_back(make(offset));
            independent.push_back(make(offset));
            SkeletonAnimation* own = make(0);
            auto* mirror = own->gameObject()->AddComponent<TesselFrameWork::SkeletonAnimationMirror>();
            mirror->source = sources.back();
            mirror->StartMirroring();
            mirrors.push_back(own);
        }
    }
    void Sources() {
        for (SkeletonAnimation* c : sources) {
            c->Update(kFrame);
            c->LateUpdate();
        }
    }
    void Mirrors() {
        for (SkeletonAnimation* c : mirrors)
            c->LateUpdate();  // the shared skeleton was advanced by its source
    }
    void Independent() {
        for (SkeletonAnimation* c : independent) {
            c->Update(kFrame);
            c->LateUpdate();
        }
    }
    SpineTest::Hero hero;
    std::vector<SkeletonAnimation*> sources, independent, mirrors;
};

template <class Work>
Clock::duration Time(Work work) {
    const auto start = Clock::now();
    work();
    return Clock::now() - start;
}

void BM_MirrorFrameRatio(benchmark::State& state) {
    static MirrorScene* scene = new MirrorScene();
    Clock::duration sources{}, mirrors{}, independent{};
    for (auto _ : state) {
        sources += Time([] { scene->Sources(); });
        mirrors += Time([] { scene->Mirrors(); });
        independent += Time([] { scene->Independent(); });
    }
    state.counters["mirrors_over_independent"] = static_cast<double>((sources + mirrors).count()) /
                                                 static_cast<double>((sources + independent).count());
    state.counters["mirror_over_character"] =
        static_cast<double>(mirrors.count()) / static_cast<double>(independent.count());
}
BENCHMARK(BM_MirrorFrameRatio)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
