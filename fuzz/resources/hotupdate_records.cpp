// The hot update's stored and downloaded records: the target and staged
// manifests (read with their unsafe group and archive names refused) and the
// older downloader's record "download.txt". Any text must give a record or
// none; a manifest that is read keeps only plain names, and both records
// write back, without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/log/Logger.h"
#include "resources/hotupdate/HotUpdateApply.h"
#include "resources/json/JsonUtilityTool.h"
#include "resources/legacy/DownLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace TesselFrameWork;
    static const bool quiet = [] {
        Engine::Logger::Instance().SetEnabled(false);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto manifest = HotUpdateApply::ReadManifest(text, "fuzz")) {
        for (const auto& group : manifest->lisGroupDatas) {
            if (!HotUpdateApply::IsSafeName(group.m_strGroupName))
                std::abort();
            for (const auto& entry : group.lisAbDatas)
                if (!HotUpdateApply::IsSafeName(entry.m_strABName))
                    std::abort();
        }
        (void)JsonUtilityTool::ToStr(*manifest).size();
    }
    if (auto record = JsonUtilityTool::ToJson<DownLoad::AppDownLoadData>(text))
        (void)JsonUtilityTool::ToStr(*record).size();
    return 0;
}
