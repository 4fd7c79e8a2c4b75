// Downloaded zip packs and their "__list.json": any bytes must unpack, fail or
// be refused without a crash, and nothing may land outside the pack's folder.
// The input is a zip; its "__list.json" (when it unpacks one) is listed too,
// and the input is also read as list text on its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/Logger.h"
#include "resources/zip/ZipTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const fs::path dir = [] {
        Engine::Logger::Instance().SetEnabled(false);
        auto d = fs::temp_directory_path() / ("tessel-fuzz-zip-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    const fs::path folder = dir / "box" / "pack";
    std::error_code ec;
    fs::remove_all(dir / "box", ec);
    fs::create_directories(folder, ec);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (TesselFrameWork::ZipTool::UnZip(bytes, folder.string())) {
        try {
            (void)TesselFrameWork::ZipTool::ListUnzipped(folder.string(), "md5.txt");
        } catch (const std::exception&) {
        }
    }
    // Nothing beside the folder: an escape would show up here.
    for (const auto& entry : fs::directory_iterator(dir / "box", ec))
        if (entry.path() != folder)
            std::abort();
    std::vector<TesselFrameWork::FileData> records;
    (void)TesselFrameWork::ZipTool::ParseList(bytes, records);
    return 0;
}
