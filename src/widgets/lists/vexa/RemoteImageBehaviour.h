// Images from the network for list rows. `ImageDownloader` is the one shared
// downloader (over the engine's HTTP client): requests for a URL already in
// flight join it, so each URL is fetched once at a time, and the picture is
// decoded on the main thread. `RemoteImageBehaviour` shows a URL's picture in
// its object's raw image, keeps the texture it shows until a new URL is shown
// or the component is destroyed, and ignores results that arrive for an older
// request or after it was destroyed (they call only `onCanceled`).
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace Engine::UI {
class RawImage;
}

namespace Com::Carrowin::Vexa::Util::IO {

class ImageDownloader {
  public:
    // The texture, or null with the reason.
    using Done = std::function<void(std::shared_ptr<Engine::Texture2D>, const std::string& error)>;
    static ImageDownloader& Shared();
    void Fetch(const std::string& url, Done done);
    // Downloads started since the process began (tests and diagnostics).
    int DownloadsStarted() const { return started_; }

  private:
    std::map<std::string, std::vector<Done>> waiting_;
    int started_ = 0;
};

class RemoteImageBehaviour : public Engine::Behaviour {
  public:
    // Shown while loading, and when a load fails (either may be null).
    std::shared_ptr<Engine::Texture2D> loadingTexture;
    std::shared_ptr<Engine::Texture2D> errorTexture;

    // onCompleted(fromCache, success).
    void Load(const std::string& imageURL, bool loadCachedIfAvailable = true,
              std::function<void(bool, bool)> onCompleted = nullptr,
              std::function<void()> onCanceled = nullptr);
    const std::shared_ptr<Engine::Texture2D>& ShownTexture() const { return shown_; }
    void OnDestroy() override;

  private:
    void Show(const std::shared_ptr<Engine::Texture2D>& texture);

    std::string shownUrl_;
    std::shared_ptr<Engine::Texture2D> shown_;
    int request_ = 0;
    bool destroying_ = false;
};

}  // namespace Com::Carrowin::Vexa::Util::IO
