// The start-up replies come from the game server: every reader must refuse
// malformed or hostile text without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/startup/StartupRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    using TesselFrameWork::StartupRecords;
    (void)StartupRecords::ReadSystemConf(text);
    (void)StartupRecords::ReadVersionInfo(text);
    (void)StartupRecords::ReadServerAddress(text);
    (void)StartupRecords::ReadSpareUrls(text);
    (void)StartupRecords::ReadCdnHosts(text);
    return 0;
}
