/*
 * Downloads pictures and puts them on raw images. Load shows the loading texture, takes a new
 * request number and hands Fetch a callback; Fetch queues it under the URL, and the HTTP response
 * decodes the texture once and passes it to the queued callbacks. A callback applies its result
 * only if its component still exists and its number is still the newest.
 */
#include "widgets/lists/vexa/RemoteImageBehaviour.h"

#include <span>

#include "platform/http/HttpClient.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

namespace Com::Carrowin::Vexa::Util::IO {

ImageDownloader& ImageDownloader::Shared() {
    static ImageDownloader downloader;
    return downloader;
}

void ImageDownloader::Fetch(const std::string& url, Done done) {
    auto& waiters = waiting_[url];
    waiters.push_back(std::move(done));
    if (waiters.size() > 1)
        return;  // joins the download in flight
    ++started_;
    auto request = Engine::Http::Request::Make(
        url, Engine::Http::Method::Get,
        [this, url](const Engine::Http::RequestPtr& request, const Engine::Http::ResponsePtr& response) {
            // The waiters are taken out before they are called, so a waiter that calls Fetch for
            // the same URL starts a new download instead of joining the finished one.
            auto node = waiting_.extract(url);
            std::shared_ptr<Engine::Texture2D> texture;
            std::string error;
            if (!response || !response->IsSuccess()) {
                error = response ? "HTTP " + std::to_string(response->status) : request->error();
            } else {
                texture = Engine::Texture2D::Create(2, 2);
                const auto* bytes = reinterpret_cast<const uint8_t*>(response->body.data());
                if (!texture->LoadImage(std::span<const uint8_t>(bytes, response->body.size()))) {
                    texture.reset();
                    error = "the picture could not be read";
                }
            }
            if (node.empty())
                return;
            for (auto& waiter : node.mapped()) {
                if (waiter)
                    waiter(texture, error);
            }
        });
    Engine::Http::Client::Shared().Send(request);
}

void RemoteImageBehaviour::Show(const std::shared_ptr<Engine::Texture2D>& texture) {
    if (auto* image = gameObject() ? gameObject()->GetComponent<Engine::UI::RawImage>() : nullptr)
        image->SetTexture(texture);
}

void RemoteImageBehaviour::Load(const std::string& imageURL, bool loadCachedIfAvailable,
                                std::function<void(bool, bool)> onCompleted,
                                std::function<void()> onCanceled) {
    if (imageURL.empty())
        throw std::invalid_argument("RemoteImageBehaviour.Load: the image URL is empty");
    if (loadCachedIfAvailable && imageURL == shownUrl_ && shown_) {
        Show(shown_);
        if (onCompleted)
            onCompleted(true, true);
        return;
    }
    // Numbers the load: after loads 1 and 2, the callback of load 1 finds request_ at 2 and calls
    // onCanceled.
    const int request = ++request_;
    Show(loadingTexture);
    // Tells the callback whether the component still exists, since the download can outlast it.
    const Engine::Ref<Engine::Component> self(this);
    ImageDownloader::Shared().Fetch(
        imageURL,
        [self, this, request, imageURL, onCompleted = std::move(onCompleted),
         onCanceled = std::move(onCanceled)](std::shared_ptr<Engine::Texture2D> texture, const std::string&) {
            // self is tested first because the other two tests read members of this object.
            if (!self || destroying_ || request != request_) {
                if (onCanceled)
                    onCanceled();
                return;
            }
            const bool ok = static_cast<bool>(texture);
            if (ok) {
                shown_ = std::move(texture);
                shownUrl_ = imageURL;
                Show(shown_);
            } else {
                Show(errorTexture);
            }
            if (onCompleted)
                onCompleted(false, ok);
        });
}

void RemoteImageBehaviour::OnDestroy() {
    destroying_ = true;
    // Makes the loads in flight stale, as a newer load would.
    ++request_;
    shown_.reset();
    shownUrl_.clear();
}

}  // namespace Com::Carrowin::Vexa::Util::IO
