// A part atlas arrives as the binary atlas record: whatever the bytes hold,
// adding it to a character (the head read, the whole record, the atlas
// asset) and composing a costume from it never faults or reads past the
// record, and a record shorter than its head adds nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "characters/components/SpineManager.h"
#include "characters/components/SpineMono.h"
#include "characters/runtime/Json.h"
#include "characters/runtime/scene/CharacterShader.h"
#include "characters/runtime/scene/SkeletonDataAsset.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "core/root/GameCenter.h"
#include "platform/log/Logger.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "resources/loading/SharedLoadingState.h"

namespace {

const char* kBody = R"({"bones": [{"name": "root"}, {"name": "hip", "parent": "root", "y": 10}],
 "slots": [{"name": "body", "bone": "hip", "attachment": "body"}, {"name": "same", "bone": "hip", "attachment": "same"}],
 "transform": [{"name": "tc", "bones": ["hip"], "target": "root"}],
 "skins": [{"name": "default", "attachments": {"body": {"body": {"width": 8, "height": 8}},
  "same": {"same": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2], "hull": 3,
                    "vertices": [0, 0, 8, 0, 8, 8]}}}}]})";

struct Stage {
    Stage() {
        Engine::Logger::Instance().SetEnabled(false);
        map.mapName = "Chapter";
        root = Engine::GameObject::Create("GameCenter")->AddComponent<TesselFrameWork::GameCenter>();
        root->mSpineManager = std::make_shared<TesselFrameWork::SpineManager>(root->transform());
        for (int type = 0; type < 4; ++type)
            root->mSpineManager->spineSrcMat.push_back(
                Engine::Material::Create(Spine::Scene::CharacterShader()));
        auto asset = Spine::Scene::SkeletonDataAsset::CreateRuntimeInstance(
            std::shared_ptr<const Spine::JsonValue>(Spine::Json::Deserialize(kBody)), {}, true);
        auto* animation = Spine::Scene::SkeletonAnimation::NewSkeletonAnimationGameObject(asset, true);
        mono = animation->gameObject()->AddComponent<TesselFrameWork::SpineMono>();
        mono->InitSkeleton(false, nullptr, std::string("fuzz"));
        mono->sceneName = "Chapter";
        if (!mono->IsValid())
            std::abort();
        for (const char* name : {"parts", "p", "a", "page", "body"}) {
            auto texture = Engine::Texture2D::Create(4, 4, Engine::TextureFormat::RGBA32, false);
            texture->SetName(name);
            textures.push_back(texture);
        }
        // The stage lives to the end: at exit the engine's statics would go
        // before its scene objects, so the process ends without destructors.
        std::atexit([] { std::_Exit(0); });
    }
    static Stage*& Current() {
        static Stage* stage = nullptr;
        return stage;
    }
    TesselFrameWork::MapManagerFields map;
    TesselFrameWork::GameCenter* root = nullptr;
    TesselFrameWork::SpineMono* mono = nullptr;
    Spine::Scene::TextureList textures;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Stage* stage = Stage::Current() = new Stage();
    TesselFrameWork::SpineMono& mono = *stage->mono;
    // An exact-size copy: a read past the record is a read past the allocation.
    const std::vector<uint8_t> record(data, data + size);
    mono.AddAtlas("part", &record, stage->textures, 1.0f);
    mono.AddAtlas("part", &record, stage->textures, 0.5f);  // the same record again: a reload
    if (size < 12 && mono.GetAtlas("part"))
        std::abort();  // shorter than its head: nothing added
    const std::vector<std::string> skins{"part"};
    mono.isCombine = false;
    mono.RefreshSkin(&skins);
    (void)mono.IsFlatfoot();
    if (mono.m_atlases) {
        for (auto& [name, held] : *mono.m_atlases)
            if (held)
                held->Release();
        mono.m_atlases->clear();
    }
    return 0;
}
