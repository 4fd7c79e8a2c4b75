// The local file loader of the web content cache: installed files and files
// packaged with the app read through the engine's local web request ("jar:"
// paths as they are, other paths as "file://" + path) into a texture of the
// rendering layer, a sprite, a text, bytes or an audio clip, as a routine of
// the component that starts it (the request answers on the frame after the
// start). A request the engine cannot make sends the script notice
// "loadFailed" (the URL, "#", Unix seconds) and hands none; a request that
// fails hands none without a notice. Either way the progress value is left
// alone. Main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/routine/Routine.h"
#include "resources/progress/Progress.h"

namespace Engine {
class AudioClip;
class Sprite;
class Texture2D;
}  // namespace Engine

namespace TesselFrameWork {

// A loaded picture as the native bridge hands it to scripts: its name (the
// file name without extension), the file it came from and its 8-bit RGBA
// pixels, rows top first.
struct PictureTexture {
    std::string name;
    std::filesystem::path path;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

using TextureProgress = Progress<std::shared_ptr<PictureTexture>>;
using Texture2DProgress = Progress<std::shared_ptr<Engine::Texture2D>>;
using SpriteProgress = Progress<std::shared_ptr<Engine::Sprite>>;
using TextProgress = Progress<std::optional<std::string>>;
using BytesProgress = Progress<std::optional<std::vector<uint8_t>>>;
using AudioProgress = Progress<std::shared_ptr<Engine::AudioClip>>;

class TextureLoader {
  public:
    // The native bridge's picture (PNG or JPEG) from the file at path.
    static Engine::Routine AsynLoad(std::string path, TextureProgress progress, bool openReadWrite = false);
    // A texture named after the file (without extension); not readable unless `openReadWrite`.
    static Engine::Routine AsynLoad(std::string http, std::string path, Texture2DProgress progress,
                                    bool openReadWrite);
    // A sprite over the whole texture, pivot in the middle, 100 pixels per
    // unit; texture and sprite named after the file.
    static Engine::Routine AsynLoad(std::string http, std::string path, SpriteProgress progress);
    // The file as text (an empty file gives an empty text). `http` is not used.
    static Engine::Routine AsynLoad(std::string http, std::string path, TextProgress progress);
    // The file's bytes; none for an empty file. `http` is not used.
    static Engine::Routine AsynLoad(std::string http, std::string path, BytesProgress progress);
    // A clip named after the file (WAV and Ogg Vorbis with samples, MPEG with its length).
    static Engine::Routine AsynLoad(std::string http, std::string path, AudioProgress progress);
    // The packaged copy of a file, by its file name: the packaged folder
    // followed by the name when the packaged-resource table lists it, else none.
    static std::optional<std::string> GetApkPath(const std::string& path);

    // The file a request location names (Application::LocalFilePath).
    static std::filesystem::path LocalFileOf(const std::string& path);
};

}  // namespace TesselFrameWork
