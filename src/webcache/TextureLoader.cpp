#include "webcache/TextureLoader.h"

#include "platform/app/Application.h"
#include "platform/audio/AudioClip.h"
#include "platform/file/ReadFile.h"
#include "platform/image/PngFile.h"
#include "platform/log/Logger.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace TesselFrameWork {

namespace {

std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path) {
    std::string text;
    if (Engine::ReadWholeFile(TextureLoader::LocalFileOf(path), text) != Engine::ReadStatus::Ok)
        return std::nullopt;
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string StemOf(const std::string& path) {
    return TextureLoader::LocalFileOf(path).stem().string();
}

std::shared_ptr<Engine::Texture2D> DecodeTexture(const std::string& path, bool readable) {
    auto bytes = ReadBytes(path);
    if (!bytes)
        return nullptr;
    auto texture = Engine::Texture2D::Create(1, 1, Engine::TextureFormat::RGBA32, false);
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
    texture->rgba = std::move(image.rgba);
    progress.UpdateProgress(1.0f);
    progress.DoSucCallback(std::move(texture));
}

Engine::Routine TextureLoader::AsynLoad(std::string, std::string path, Texture2DProgress progress,
                                        bool openReadWrite) {
    co_await Engine::WaitForNextFrame{};
    auto texture = DecodeTexture(path, openReadWrite);
    if (texture)
        progress.UpdateProgress(1.0f);
    progress.DoSucCallback(std::move(texture));
}

Engine::Routine TextureLoader::AsynLoad(std::string, std::string path, SpriteProgress progress) {
    co_await Engine::WaitForNextFrame{};
    auto texture = DecodeTexture(path, false);
    std::shared_ptr<Engine::Sprite> sprite;
    if (texture) {
        progress.UpdateProgress(1.0f);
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
    co_await Engine::WaitForNextFrame{};
    auto bytes = ReadBytes(path);
    std::optional<std::string> text;
    if (bytes) {
        progress.UpdateProgress(1.0f);
        text.emplace(bytes->begin(), bytes->end());
    }
    progress.DoSucCallback(std::move(text));
}

Engine::Routine TextureLoader::AsynLoad(std::string, std::string path, BytesProgress progress) {
    co_await Engine::WaitForNextFrame{};
    auto bytes = ReadBytes(path);
    if (bytes)
        progress.UpdateProgress(1.0f);
    if (bytes && bytes->empty())
        bytes.reset();
    progress.DoSucCallback(std::move(bytes));
}

Engine::Routine TextureLoader::AsynLoad(std::string, std::string path, AudioProgress progress) {
    co_await Engine::WaitForNextFrame{};
    auto bytes = ReadBytes(path);
    std::shared_ptr<Engine::AudioClip> clip;
    if (bytes) {
        std::string error;
        clip = Engine::LoadAudioClip(*bytes, StemOf(path), &error);
        if (clip)
            progress.UpdateProgress(1.0f);
        else
            Engine::Logger::Instance().Warning("TextureLoader: " + path + ": " + error);
    }
    progress.DoSucCallback(std::move(clip));
}

}  // namespace TesselFrameWork
