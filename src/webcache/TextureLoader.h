// The local file loader of the web content cache: installed files and files
// packaged with the app read through the engine's local web request ("jar:"
// paths as they are, other paths as "file://" + path) into text, bytes or a
// picture, as a routine of the component that starts it (the request answers
// on the frame after the start). A request the engine cannot make sends the
// script notice "loadFailed" (the URL, "#", Unix seconds) and hands none; a
// request that fails hands none without a notice. Textures of the rendering
// layer in place of PictureTexture join with the web content cache. Main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/routine/Routine.h"
#include "resources/progress/Progress.h"

namespace TesselFrameWork {

// A loaded picture: its name (the file name without extension), the file it
// came from and its 8-bit RGBA pixels.
struct PictureTexture {
    std::string name;
    std::filesystem::path path;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

using TextureProgress = Progress<std::shared_ptr<PictureTexture>>;
using TextProgress = Progress<std::optional<std::string>>;
using BytesProgress = Progress<std::optional<std::vector<uint8_t>>>;

class TextureLoader {
  public:
    // Loads the file at path ("file://" + path and "jar:" paths are taken as
    // the same local file) on the next frame. On success the progress goes to
    // 1 and its success callback gets the picture; a file that cannot be read
    // or is not a whole PNG image gives the callback no picture.
    // `openReadWrite` keeps a readable copy of the pixels (they are kept in
    // any case here).
    static Engine::Routine AsynLoad(std::string path, TextureProgress progress, bool openReadWrite = false);
    // The file as text (an empty file gives an empty text). `http` is not used.
    static Engine::Routine AsynLoad(std::string http, std::string path, TextProgress progress);
    // The file's bytes; none for an empty file. `http` is not used.
    static Engine::Routine AsynLoad(std::string http, std::string path, BytesProgress progress);
    // The packaged copy of a file, by its file name: the packaged folder
    // followed by the name when the packaged-resource table lists it, else none.
    static std::optional<std::string> GetApkPath(const std::string& path);
};

}  // namespace TesselFrameWork
