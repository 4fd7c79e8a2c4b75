// Asset archives are downloaded (hot updates, web archives) and stored: a
// damaged or hostile archive must open as far as it reads, or not at all,
// without a crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/archive/AssetBundle.h"
#include "platform/log/Logger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Engine::Logger::Instance().SetEnabled(false);
        return true;
    }();
    (void)quiet;
    auto bundle = Engine::AssetBundle::LoadFromMemory(std::string(reinterpret_cast<const char*>(data), size));
    if (!bundle)
        return 0;
    for (const auto& asset : bundle->LoadAllAssets()) {
        if (auto text = std::dynamic_pointer_cast<Engine::TextAsset>(asset))
            (void)text->bytes().size();
    }
    bundle->Unload(true);
    return 0;
}
