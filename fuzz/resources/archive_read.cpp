// Asset archives are downloaded (hot updates, web archives) and stored: a
// damaged or hostile archive must open as far as it reads, or not at all,
// without a crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive/AssetBundle.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/scene/Object.h"
#include "views/root/ViewsRoot.h"

namespace {

// A component that takes every kind of template link and a record list, so
// templates' links are resolved and their records read.
struct FuzzPair {
    std::string key;
    std::string value;
};
struct FuzzLinks : Engine::Component {
    Engine::Ref<Engine::GameObject> target;
    std::vector<Engine::Ref<Engine::Transform>> rows;
    std::shared_ptr<Engine::GameObjectTemplate> self;
    std::shared_ptr<Engine::TextAsset> note;
    std::vector<std::shared_ptr<Engine::TextAsset>> notes;
    std::vector<FuzzPair> pairs;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Engine::Logger::Instance().SetEnabled(false);
        Engine::ComponentRegistry::RegisterEngineComponents();
        // View templates: the view base, its parts and the event triggers read their fields.
        TesselFrameWork::RegisterViewComponents();
        Engine::ComponentType<FuzzLinks>("FuzzLinks")
            .Link("target", &FuzzLinks::target)
            .Link("rows", &FuzzLinks::rows)
            .Link("self", &FuzzLinks::self)
            .Link("note", &FuzzLinks::note)
            .Link("notes", &FuzzLinks::notes)
            .Records<FuzzPair>("pairs", &FuzzLinks::pairs,
                               {{"key", &FuzzPair::key}, {"value", &FuzzPair::value}});
        return true;
    }();
    (void)quiet;
    auto bundle = Engine::AssetBundle::LoadFromMemory(std::string(reinterpret_cast<const char*>(data), size));
    if (!bundle)
        return 0;
    for (const auto& asset : bundle->LoadAllAssets()) {
        if (auto text = std::dynamic_pointer_cast<Engine::TextAsset>(asset))
            (void)text->bytes().size();
        // Templates are built (links resolved) and dropped at once.
        if (auto made = std::dynamic_pointer_cast<Engine::GameObjectTemplate>(asset)) {
            if (Engine::GameObject* object = made->Instantiate())
                Engine::Object::DestroyImmediate(object);
        }
    }
    bundle->Unload(true);
    return 0;
}
