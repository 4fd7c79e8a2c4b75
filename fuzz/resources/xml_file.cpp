// XML files the scripts keep are stored data: any content must read, fail or
// be refused without a crash, and a rewrite must stay loadable.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/log/Logger.h"
#include "resources/files/XmlTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        Engine::Logger::Instance().SetEnabled(false);
        auto d = std::filesystem::temp_directory_path() / ("tessel-fuzz-xml-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::string file = (dir / "store.xml").string();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        (void)TesselFrameWork::XmlTool::ReadAll(file);
    } catch (const std::runtime_error&) {
    }
    (void)TesselFrameWork::XmlTool::ReadNodeFromXML(file, "a");
    if (TesselFrameWork::XmlTool::AppendNode(file, "item", {{"id", "1"}}, "text"))
        (void)TesselFrameWork::XmlTool::ReadAll(file);  // what was saved loads again (throws otherwise)
    (void)TesselFrameWork::XmlTool::AppendNodeToNode(file, "child", "id", "2", "t", "item");
    return 0;
}
