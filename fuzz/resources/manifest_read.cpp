// The archive manifest ("output.txt") is downloaded and stored: any text must
// give a record or none, and a record must turn into the run-time form (which
// keeps the first of repeated names) and write back, without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/log/Logger.h"
#include "resources/bundles/AbdMapData.h"
#include "resources/bundles/AbdMapManifest.h"
#include "resources/json/JsonUtilityTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace TesselFrameWork;
    using namespace TesselFrameWork::TesselAssetBundle;
    static const bool quiet = [] {
        Engine::Logger::Instance().SetEnabled(false);
        return true;
    }();
    (void)quiet;
    auto record =
        JsonUtilityTool::ToJson<AbdMapData>(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!record)
        return 0;
    auto map = AbdMapManifest::GetMapManifest(&*record);
    AbdMapManifest::InsertMapMainfest(*map, "Web", "a", "a", "", "", 10240);
    AbdMapManifest::InsertAbdMbrData(*map, "Web", "a", "b", 0);
    (void)JsonUtilityTool::ToStr(*record).size();
    return 0;
}
