// The drawing side. BM_MeshBuildRatio poses 100 of the tests' drawn
// characters (a region body and head, a weighted mesh arm and a clipping
// polygon over the head) playing "walk", and then builds their meshes
// (instructions, vertices with clipping, region clips, colours, triangles,
// upload into the mesh); it reports mesh build / pose-only update.
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/scene/MeshGenerator.h"
#include "characters/support/SceneFixtures.h"
#include "platform/render/Mesh.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSkeletons = 100;

struct MeshScene {
    MeshScene() : hero(SpineTest::MakeHero()) {
        auto data = hero.data->GetSkeletonData(true);
        for (int i = 0; i < kSkeletons; ++i) {
            auto& c = characters.emplace_back();
            c.skeleton = std::make_unique<Spine::Skeleton>(data);
            c.state = std::make_unique<Spine::AnimationState>(hero.data->GetAnimationStateData());
            c.state->SetAnimation(0, "walk", true)->trackTime = 0.01f * static_cast<float>(i);
            c.mesh = Engine::Mesh::Create();
        }
    }
    void Pose() {
        for (auto& c : characters) {
            c.state->Update(1.0f / 30);
            c.state->Apply(*c.skeleton);
            c.skeleton->UpdateWorldTransform();
        }
    }
    void Mesh() {
        for (auto& c : characters) {
            Spine::Scene::MeshGenerator::GenerateSkeletonRendererInstruction(c.instruction, *c.skeleton,
                                                                             nullptr, {}, nullptr, false);
            c.generator.BuildMesh(c.instruction, true);
            c.generator.FillVertexData(*c.mesh);
            c.generator.FillTriangles(*c.mesh);
        }
    }
    struct Character {
        std::unique_ptr<Spine::Skeleton> skeleton;
        std::unique_ptr<Spine::AnimationState> state;
        Spine::Scene::SkeletonRendererInstruction instruction;
        Spine::Scene::MeshGenerator generator;
        std::shared_ptr<Engine::Mesh> mesh;
    };
    SpineTest::Hero hero;
    std::vector<Character> characters;
};

void BM_MeshBuildRatio(benchmark::State& state) {
    MeshScene scene;
    Clock::duration pose{}, mesh{};
    for (auto _ : state) {
        auto start = Clock::now();
        scene.Pose();
        pose += Clock::now() - start;
        start = Clock::now();
        scene.Mesh();
        mesh += Clock::now() - start;
    }
    state.counters["mesh_over_pose"] = static_cast<double>(mesh.count()) / static_cast<double>(pose.count());
    state.counters["mesh_ms"] =
        std::chrono::duration<double>(mesh).count() * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MeshBuildRatio)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
