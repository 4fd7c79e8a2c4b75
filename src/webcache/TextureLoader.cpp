/*
 * Turns a path into a texture, sprite, text, byte array or audio clip and hands it over through a
 * progress object. The overloads that take an address and a path first settle the URL, wait one
 * frame only when there is one, then read and decode in one go. A missing URL travels on as an
 * empty optional through the helpers, so a failed load still reaches the final callback, with
 * nothing in it. The picture overload goes its own way: it reads the file directly and logs a
 * failure. Progress is set before the callback, so a receiver already finds it at 1.
 */
#include "webcache/TextureLoader.h"

#include "core/script/ScriptNotice.h"
#include "core/time/TimeTool.h"
#include "core/util/UtilTool.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioClip.h"
#include "platform/image/PngFile.h"
#include "platform/log/Logger.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/files/FileTool.h"

namespace TesselFrameWork {

namespace {

// Step 1 of a load: the URL, or none (after the notice) when no request can be made for it.
std::optional<std::string> RequestUrl(const std::string& path) {
    const std::string url = FileTool::WebRequestUrl(path);
    // Checked before the caller suspends, so a path the request cannot serve is reported without
    // waiting a frame.
    if (FileTool::IsLocalWebUrl(url))
        return url;
    ScriptNotice::Send("loadFailed", url + "#" + std::to_string(TimeTool::NowUnix()));
    return std::nullopt;
}

// The answer of the local web request for a URL from RequestUrl.
std::optional<std::vector<uint8_t>> ReadBytes(const std::optional<std::string>& url) {
    if (!url)
        return std::nullopt;
    std::optional<std::string> body = FileTool::LocalWebRead(*url);
    if (!body)
        return std::nullopt;
    // An empty body gives an empty vector, not none. The callers differ on that case: the text
    // overload keeps it, the bytes overload turns it into none.
    return std::vector<uint8_t>(body->begin(), body->end());
}

std::string StemOf(const std::string& path) {
    // Only the last extension is cut: a local file hero.v2.png gives hero.v2.
    return TextureLoader::LocalFileOf(path).stem().string();
}

std::shared_ptr<Engine::Texture2D> DecodeTexture(const std::optional<std::string>& url,
                                                 const std::string& path, bool readable) {
    auto bytes = ReadBytes(url);
    if (!bytes)
        return nullptr;
    auto texture = Engine::Texture2D::Create(1, 1, Engine::TextureFormat::RGBA32, false);
    // The second argument asks for the pixels to be given up after decoding, hence the inverted
    // flag. Undecodable bytes end here as null, before a name is set.
    if (!texture->LoadImage(*bytes, !readable))
        return nullptr;
    texture->SetName(StemOf(path));
    return texture;
}

}  // namespace

std::filesystem::path TextureLoader::LocalFileOf(const std::string& path) {
    return std::filesystem::path(Engine::Application::LocalFilePath(path));
}

Engine::Routine TextureLoader::AsynLoad(std::string path, TextureProgress progress, bool /*openReadWrite*/) {
    // This wait is unconditional, so even a file that cannot be read is reported only after the
    // next frame has begun.
    co_await Engine::WaitForNextFrame{};
    const std::filesystem::path local = LocalFileOf(path);
    Engine::PngImage image = Engine::PngFile::Read(local);
    if (!image.ok()) {
        Engine::Logger::Instance().Warning("TextureLoader: " + path + ": " + image.error);
        progress.DoSucCallback(nullptr);
        co_return;
    }
    auto texture = std::make_shared<PictureTexture>();
    texture->path = local;
    texture->name = local.stem().string();
    texture->width = image.width;
    texture->height = image.height;
    // The pixels are moved, not copied, so image.rgba must not be used after this line.
    texture->rgba = std::move(image.rgba);
    progress.UpdateProgress(1.0f);
    progress.DoSucCallback(std::move(texture));
}

Engine::Routine TextureLoader::AsynLoad(std::string, std::string path, Texture2DProgress progress,
                                        bool openReadWrite) {
    const std::optional<std::string> url = RequestUrl(path);
    // Skipping the wait is enough for the failure case: DecodeTexture answers null for an absent
    // URL and the callback below still runs.
    if (url)
        co_await Engine::WaitForNextFrame{};
    auto texture = DecodeTexture(url, path, openReadWrite);
    if (texture)
        progress.UpdateProgress(1.0f);
    progress.DoSucCallback(std::move(texture));
}

Engine::Routine TextureLoader::AsynLoad(std::string, std::string path, SpriteProgress progress) {
    const std::optional<std::string> url = RequestUrl(path);
    if (url)
        co_await Engine::WaitForNextFrame{};
    auto texture = DecodeTexture(url, path, false);
    std::shared_ptr<Engine::Sprite> sprite;
    if (texture) {
        progress.UpdateProgress(1.0f);
        // The size is read after decoding, so the sprite covers the whole picture: 512 by 256
        // pixels at 100 per unit make a sprite of 5.12 by 2.56 units.
        sprite = Engine::Sprite::Create(
            texture,
            Engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
            Engine::Vector2(0.5f, 0.5f), 100);
        if (sprite)
            sprite->SetName(texture->Name());
    }
    progress.DoSucCallback(std::move(sprite));
}

Engine::Routine TextureLoader::AsynLoad(std::string, std::string path, TextProgress progress) {
    const std::optional<std::string> url = RequestUrl(path);
    if (url)
        co_await Engine::WaitForNextFrame{};
    auto bytes = ReadBytes(url);
    std::optional<std::string> text;
    if (bytes) {
        progress.UpdateProgress(1.0f);
        // The bytes are taken over unchanged: no encoding is converted and a byte order mark or
        // zero byte stays in the text.
        text.emplace(bytes->begin(), bytes->end());
    }
    progress.DoSucCallback(std::move(text));
}

Engine::Routine TextureLoader::AsynLoad(std::string, std::string path, BytesProgress progress) {
    const std::optional<std::string> url = RequestUrl(path);
    if (url)
        co_await Engine::WaitForNextFrame{};
    auto bytes = ReadBytes(url);
    if (bytes)
        progress.UpdateProgress(1.0f);
    // This comes after the progress update, so an empty file moves progress to 1 and yet hands
    // none, unlike a failed read.
    if (bytes && bytes->empty())
        bytes.reset();
    progress.DoSucCallback(std::move(bytes));
}

Engine::Routine TextureLoader::AsynLoad(std::string, std::string path, AudioProgress progress) {
    const std::optional<std::string> url = RequestUrl(path);
    if (url)
        co_await Engine::WaitForNextFrame{};
    // The local file the request reads: of a long WAVE file only its headers are read.
    const std::string local = url ? Engine::Application::LocalFilePath(*url) : std::string();
    // With the error code, is_regular_file answers false instead of throwing when the path cannot
    // be examined. Such a path hands none without a log line; only a file that exists but yields
    // no clip is logged.
    std::error_code ec;
    std::shared_ptr<Engine::AudioClip> clip;
    if (!local.empty() && std::filesystem::is_regular_file(local, ec)) {
        Engine::AudioClipReadResult read = Engine::ReadAudioClipFile(local, StemOf(path));
        clip = std::move(read.clip);
        if (clip)
            progress.UpdateProgress(1.0f);
        else
            Engine::Logger::Instance().Warning("TextureLoader: " + path + ": " + read.error);
    }
    progress.DoSucCallback(std::move(clip));
}

std::optional<std::string> TextureLoader::GetApkPath(const std::string& path) {
    const std::string name = UtilTool::GetFileName(path);
    // The lookup is a replaceable function; while none is set, each file counts as not packaged,
    // and calling it would throw.
    if (!DownLoaderMgr::packagedLookup)
        return std::nullopt;
    auto packaged = DownLoaderMgr::packagedLookup(name);
    if (!packaged)
        return std::nullopt;
    return packaged->path;
}

}  // namespace TesselFrameWork
