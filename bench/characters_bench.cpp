// Story characters against their pose-only update. BM_CharacterFrameRatio
// makes 100 world characters of one body model (50 bones, one region slot
// per bone, a two-track loop) through the character manager, dressed from
// three part atlases, and reports per frame, against the pose-only update of
// the same 100 characters (pose_us):
//   dressed_over_pose  the characters updating and building their meshes
//                      (goal <= 3);
//   limited_over_pose  the same characters under the frame limiter with
//                      FrameSkipMeshUpdate and OnlyAnimationUpdate on, each
//                      showing a completed one-shot (goal <= 0.05);
//   limited_over_one_shot_pose  the same against the pose-only update of the
//                      characters showing that one-shot (one_shot_pose_us).
// BM_PartColourRefresh colours the three parts of the same characters (one,
// two and three light colours), gives them a brightness and its colours, and
// reports per refresh of all 100 (RefreshPartColor: the recipes, then the
// brightness and its colours read-modify-write):
//   allocations        heap allocations counted (goal 0);
//   refresh_over_hand  its time against writing the same blocks by hand.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "characters/components/SkeletonAnimationFixedTimestep.h"
#include "characters/components/SpineManager.h"
#include "characters/components/SpineMono.h"
#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Json.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/scene/CharacterShader.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "core/root/GameCenter.h"
#include "platform/archive/Asset.h"
#include "platform/log/Logger.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "resources/loading/SharedLoadingState.h"

namespace {

using Clock = std::chrono::steady_clock;
using TesselFrameWork::SpineMono;
constexpr int kCharacters = 100;
constexpr int kBones = 50;
constexpr int kParts = 3;
constexpr float kFrame = 1.0f / 30;

std::string BodyJson() {
    std::string bones = R"({"name": "b0"})";
    std::string slots, attachments, walk, breath;
    for (int i = 0; i < kBones; ++i) {
        const std::string b = "b" + std::to_string(i);
        if (i > 0)
            bones += R"(, {"name": ")" + b + R"(", "parent": "b)" + std::to_string((i - 1) / 2) +
                     R"(", "x": 4, "y": 3, "rotation": 5})";
        slots += std::string(i ? ", " : "") + R"({"name": "s)" + std::to_string(i) + R"(", "bone": ")" + b +
                 R"(", "attachment": "r)" + std::to_string(i) + R"("})";
        attachments += std::string(i ? ", " : "") + R"("s)" + std::to_string(i) + R"(": {"r)" +
                       std::to_string(i) + R"(": {"width": 8, "height": 8}})";
        walk +=
            std::string(i ? ", " : "") + R"(")" + b +
            R"(": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 20}, {"time": 1, "angle": 0}]})";
        breath += std::string(i ? ", " : "") + R"(")" + b +
                  R"(": {"translate": [{"time": 0, "x": 0}, {"time": 1, "x": 2}, {"time": 2, "x": 0}]})";
    }
    return R"({"bones": [)" + bones + R"(], "slots": [)" + slots +
           R"(], "skins": [{"name": "default", "attachments": {)" + attachments +
           R"(}}], "animations": {"walk": {"bones": {)" + walk + R"(}}, "breath": {"bones": {)" + breath +
           R"(}}, "once": {"bones": {"b0": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.1, "angle": 9}]}}}}})";
}

// Part p holds the regions of every third slot from p on, on one 64 x 64 page.
std::string PartAtlas(int part) {
    std::string text = "\np" + std::to_string(part) +
                       ".png\nsize: 64, 64\nformat: RGBA8888\n"
                       "filter: Linear, Linear\nrepeat: none\n";
    int cell = 0;
    for (int i = part; i < kBones; i += kParts, ++cell) {
        text += "r" + std::to_string(i) + "\n  rotate: false\n  xy: " + std::to_string(cell % 8 * 8) + ", " +
                std::to_string(cell / 8 * 8) + "\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n";
    }
    return text;
}

struct Scene {
    Scene() {
        Engine::Logger::Instance().SetEnabled(false);
        map.mapName = "Chapter";
        root = Engine::GameObject::Create("GameCenter")->AddComponent<TesselFrameWork::GameCenter>();
        auto* pool = Engine::GameObject::Create("SpinePool");
        root->mSpineManager = std::make_shared<TesselFrameWork::SpineManager>(pool->transform());
        manager = root->mSpineManager.get();
        for (int type = 0; type < 4; ++type)
            manager->spineSrcMat.push_back(Engine::Material::Create(Spine::Scene::CharacterShader()));
        std::shared_ptr<const Spine::JsonValue> body = Spine::Json::Deserialize(BodyJson());
        SpineMono* first = manager->CreateSpine(body, false, nullptr, "body");
        for (int part = 0; part < kParts; ++part) {
            auto page = Engine::Texture2D::Create(64, 64, Engine::TextureFormat::RGBA32, false);
            page->SetName("p" + std::to_string(part));
            first->AddAtlas(
                "p" + std::to_string(part),
                std::make_shared<Engine::TextAsset>("p" + std::to_string(part) + ".atlas", PartAtlas(part)),
                {page}, 1.0f);
        }
        characters.push_back(first);
        while (static_cast<int>(characters.size()) < kCharacters)
            characters.push_back(manager->CreateSpine(body, false, first, "body"));
        const std::vector<std::string> costume{"p0", "p1", "p2"};
        for (size_t i = 0; i < characters.size(); ++i) {
            SpineMono* c = characters[i];
            c->RefreshSkin(&costume);
            c->AnimationState()->SetAnimation(0, "walk", true)->trackTime = 0.01f * static_cast<float>(i);
            c->AnimationState()->SetAnimation(1, "breath", true);
            c->WorldRenderer()->SetEnabled(false);  // driven here
        }
    }
    void Pose() {
        for (SpineMono* c : characters) {
            c->AnimationState()->Update(kFrame);
            c->AnimationState()->Apply(*c->Skeleton());
            c->Skeleton()->UpdateWorldTransform();
        }
    }
    void Dressed() {
        for (SpineMono* c : characters) {
            c->WorldRenderer()->Update(kFrame);
            c->WorldRenderer()->LateUpdate();
        }
    }
    // Every character under the limiter, showing a completed one-shot.
    void Limit() {
        for (SpineMono* c : characters) {
            auto* limiter = c->gameObject()->AddComponent<TesselFrameWork::SkeletonAnimationFixedTimestep>();
            limiter->SetEnabled(false);  // driven here
            limiter->skeletonAnimation = c->WorldRenderer();
            limiter->frameskipMeshUpdate = true;
            limiter->onlyAnimationUpdate = true;
            c->AnimationState()->ClearTracks();
            c->AnimationState()->SetAnimation(0, "once", false);
            limiters.push_back(limiter);
        }
        for (int i = 0; i < 10; ++i)
            Limited();
    }
    void Limited() {
        for (auto* limiter : limiters) {
            limiter->Step(kFrame);
            limiter->BuildMeshIfDue();
        }
    }
    TesselFrameWork::MapManagerFields map;
    TesselFrameWork::GameCenter* root = nullptr;
    TesselFrameWork::SpineManager* manager = nullptr;
    std::vector<SpineMono*> characters;
    std::vector<TesselFrameWork::SkeletonAnimationFixedTimestep*> limiters;
};

template <class Work>
Clock::duration Time(Work work) {
    const auto start = Clock::now();
    work();
    return Clock::now() - start;
}

// One scene for the program (one root object).
Scene* SharedScene() {
    static Scene* scene = new Scene();
    return scene;
}

// Both ratios are taken against the pose-only update of the 100 characters as
// they are set up (walking, the two-track loop), timed in the first part; the
// pose-only update of the characters showing their completed one-shot is timed
// in the second part beside the limited update, for a third ratio.
void BM_CharacterFrameRatio(benchmark::State& state) {
    Scene* scene = SharedScene();
    Clock::duration pose{}, dressed{}, oneShotPose{}, limited{};
    int64_t frames = 0;
    for (auto _ : state) {
        pose += Time([scene] { scene->Pose(); });
        dressed += Time([scene] { scene->Dressed(); });
        ++frames;
    }
    scene->Limit();
    for (int64_t i = 0; i < frames; ++i) {
        oneShotPose += Time([scene] { scene->Pose(); });
        limited += Time([scene] { scene->Limited(); });
    }
    auto ratio = [](Clock::duration a, Clock::duration b) {
        return static_cast<double>(a.count()) / static_cast<double>(b.count());
    };
    auto perFrameUs = [frames](Clock::duration total) {
        return std::chrono::duration<double>(total).count() * 1e6 / static_cast<double>(frames);
    };
    state.counters["dressed_over_pose"] = ratio(dressed, pose);
    state.counters["limited_over_pose"] = ratio(limited, pose);
    state.counters["limited_over_one_shot_pose"] = ratio(limited, oneShotPose);
    state.counters["pose_us"] = perFrameUs(pose);
    state.counters["one_shot_pose_us"] = perFrameUs(oneShotPose);
}
BENCHMARK(BM_CharacterFrameRatio)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The blocks RefreshPartColor leaves, written directly: per material index
// the recipe's colours and the brightness values, and the renderer-wide
// brightness values, through one reused block.
void WriteBlocksByHand(SpineMono& c, Engine::MaterialPropertyBlock& block) {
    Engine::MeshRenderer* renderer = c.MeshRenderer();
    const auto& materials = renderer->sharedMaterials();
    for (size_t i = 0; i < materials.size(); ++i) {
        block.Clear();
        auto recipe = c.m_TextureToColor.find(materials[i]->mainTexture()->GetInstanceID());
        if (recipe != c.m_TextureToColor.end()) {
            const auto& r = *recipe->second;
            block.SetColor("_ColorR", r.colorR);
            if (r.type >= 2)
                block.SetColor("_ColorG", r.colorG);
            if (r.type >= 3)
                block.SetColor("_ColorB", r.colorB);
            block.SetColor("_ColorBack", r.colorBack);
        }
        block.SetFloat("_Brightness", c.m_Brightness);
        block.SetColor("_DarkColor", c.m_BrightnessDark);
        block.SetColor("_LightColor", c.m_BrightnessLight);
        renderer->SetPropertyBlock(&block, static_cast<int>(i));
    }
    block.Clear();
    block.SetFloat("_Brightness", c.m_Brightness);
    block.SetColor("_DarkColor", c.m_BrightnessDark);
    block.SetColor("_LightColor", c.m_BrightnessLight);
    renderer->SetPropertyBlock(&block);
}

void BM_PartColourRefresh(benchmark::State& state) {
    Scene* scene = SharedScene();
    const Engine::Color red{1, 0.2f, 0.2f, 1}, green{0.2f, 1, 0.2f, 1}, blue{0.2f, 0.2f, 1, 1},
        back{0, 0, 0, 1};
    for (SpineMono* c : scene->characters) {
        c->SetAtlasColor("p0", red, back);
        c->SetAtlasColor("p1", red, green, back);
        c->SetAtlasColor("p2", red, green, blue, back);
        c->SetBrightness(0.1f, 0.6f, 1, 2);
        c->SetBrightnessColor({0.1f, 0.1f, 0.2f, 1}, {1, 0.9f, 0.8f, 1});
    }
    scene->Dressed();  // the meshes and their materials
    for (SpineMono* c : scene->characters)
        c->RefreshPartColor();  // the blocks' storage, once
    Engine::MaterialPropertyBlock block;
    for (SpineMono* c : scene->characters)
        WriteBlocksByHand(*c, block);
    long allocations = 0;
    int64_t refreshes = 0;
    Clock::duration refresh{}, hand{};
    for (auto _ : state) {
        TesselBench::CountAllocations(allocations, [&] {
            refresh += Time([&] {
                for (SpineMono* c : scene->characters)
                    c->RefreshPartColor();
            });
        });
        hand += Time([&] {
            for (SpineMono* c : scene->characters)
                WriteBlocksByHand(*c, block);
        });
        ++refreshes;
    }
    state.counters["allocations"] = static_cast<double>(allocations) / static_cast<double>(refreshes);
    state.counters["refresh_over_hand"] =
        static_cast<double>(refresh.count()) / static_cast<double>(hand.count());
    state.counters["refresh_us"] =
        std::chrono::duration<double>(refresh).count() * 1e6 / static_cast<double>(refreshes);
}
BENCHMARK(BM_PartColourRefresh)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
