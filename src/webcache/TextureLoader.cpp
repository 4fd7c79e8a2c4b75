#include "webcache/TextureLoader.h"

#include "platform/image/PngFile.h"
#include "platform/log/Logger.h"

namespace TesselFrameWork {

Engine::Routine TextureLoader::AsynLoad(std::string path, TextureProgress progress, bool /*openReadWrite*/) {
    co_await Engine::WaitForNextFrame{};
    std::string local = path;
    if (local.rfind("file://", 0) == 0)
        local = local.substr(7);
    Engine::PngImage image = Engine::PngFile::Read(local);
    if (!image.ok()) {
        Engine::Logger::Instance().Warning("TextureLoader: " + path + ": " + image.error);
        progress.DoSucCallback(nullptr);
        co_return;
    }
    auto texture = std::make_shared<PictureTexture>();
    texture->path = local;
    texture->name = std::filesystem::path(local).stem().string();
    texture->width = image.width;
    texture->height = image.height;
    texture->rgba = std::move(image.rgba);
    progress.UpdateProgress(1.0f);
    progress.DoSucCallback(std::move(texture));
}

}  // namespace TesselFrameWork
