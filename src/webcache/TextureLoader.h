// The local file loader of the web content cache, in the least form the
// native bridge needs: a PNG file on this machine loaded as a picture, as a
// routine of the component that starts it (the file is read on the frame
// after the start, as a local web request answers). The rest of the web
// content cache, and textures of the rendering layer in place of
// PictureTexture, join with their own subsystems. Main thread.
#pragma once

#include <filesystem>
#include <memory>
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

class TextureLoader {
  public:
    // Loads the file at path ("file://" + path and "jar:" paths are taken as
    // the same local file) on the next frame. On success the progress goes to
    // 1 and its success callback gets the picture; a file that cannot be read
    // or is not a whole PNG image gives the callback no picture.
    // `openReadWrite` keeps a readable copy of the pixels (they are kept in
    // any case here).
    static Engine::Routine AsynLoad(std::string path, TextureProgress progress, bool openReadWrite = false);
};

}  // namespace TesselFrameWork
