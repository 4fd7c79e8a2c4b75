#include "webcache/TextureLoader.h"

#include "core/script/ScriptNotice.h"
#include "core/time/TimeTool.h"
#include "core/util/UtilTool.h"
#include "platform/image/PngFile.h"
#include "platform/log/Logger.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/files/FileTool.h"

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

namespace {

// Step 1 of a load: the URL, or none (after the notice) when no request can be made for it.
std::optional<std::string> RequestUrl(const std::string& path) {
    const std::string url = FileTool::WebRequestUrl(path);
    if (FileTool::IsLocalWebUrl(url))
        return url;
    ScriptNotice::Send("loadFailed", url + "#" + std::to_string(TimeTool::NowUnix()));
    return std::nullopt;
}

}  // namespace

Engine::Routine TextureLoader::AsynLoad(std::string /*http*/, std::string path, TextProgress progress) {
    std::optional<std::string> url = RequestUrl(path);
    if (!url) {
        progress.DoSucCallback(std::nullopt);
        co_return;
    }
    co_await Engine::WaitForNextFrame{};
    std::optional<std::string> body = FileTool::LocalWebRead(*url);
    if (body)
        progress.UpdateProgress(1.0f);
    progress.DoSucCallback(std::move(body));
}

Engine::Routine TextureLoader::AsynLoad(std::string /*http*/, std::string path, BytesProgress progress) {
    std::optional<std::string> url = RequestUrl(path);
    if (!url) {
        progress.DoSucCallback(std::nullopt);
        co_return;
    }
    co_await Engine::WaitForNextFrame{};
    std::optional<std::string> body = FileTool::LocalWebRead(*url);
    if (!body) {
        progress.DoSucCallback(std::nullopt);
        co_return;
    }
    progress.UpdateProgress(1.0f);
    if (body->empty()) {
        progress.DoSucCallback(std::nullopt);
        co_return;
    }
    progress.DoSucCallback(std::vector<uint8_t>(body->begin(), body->end()));
}

std::optional<std::string> TextureLoader::GetApkPath(const std::string& path) {
    const std::string name = UtilTool::GetFileName(path);
    if (!DownLoaderMgr::packagedLookup)
        return std::nullopt;
    auto packaged = DownLoaderMgr::packagedLookup(name);
    if (!packaged)
        return std::nullopt;
    return packaged->path;
}

}  // namespace TesselFrameWork
