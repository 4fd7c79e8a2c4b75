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

// A component that takes every kind of template link, so templates' links are resolved.
struct FuzzLinks : Engine::Component {
    Engine::Ref<Engine::GameObject> target;
    std::vector<Engine::Ref<Engine::Transform>> rows;
    std::shared_ptr<Engine::GameObjectTemplate> self;
    std::shared_ptr<Engine::TextAsset> note;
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
            .Link("note", &FuzzLinks::note);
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
