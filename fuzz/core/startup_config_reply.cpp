// The "/batch/init/" reply comes from the game server: the start-up's reading
// of it (envelope, system values, language list) must refuse malformed or
// hostile text without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/config/AppConfig.h"
#include "core/startup/FSMManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    using TesselFrameWork::FSMManager;
    FSMManager::ConfigReply reply = FSMManager::ReadConfigReply(text);
    if (reply.conf) {
        auto values = TesselFrameWork::AppConfig::ReadSystemConf(reply.conf->sys_conf);
        if (values.languageListJson)
            (void)FSMManager::ReadLanguageList(*values.languageListJson);
    }
    (void)FSMManager::ReadLanguageList(text);
    return 0;
}
