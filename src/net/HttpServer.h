// The older request manager: carries the multipart uploads of HttpTool.Upload
// and HttpTool.UploadFiles. At most 10 uploads are in flight; later ones wait
// in arrival order and go out as places free up (a completion or a removal).
// Removable uploads are registered under the view current when they were
// sent, and leaving that view aborts them without any callback. Each upload
// reports once: success with the reply text, failure with a code and a text.
// No retries of its own.
//
// One instance, held by the root (GameCenter::mHttpServer). Its time-out is
// its own, with the same rule as the request manager's. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/HttpRequestMessage.h"
#include "net/RequestParams.h"
#include "platform/http/HttpClient.h"

namespace TesselFrameWork {

class HttpServer : public std::enable_shared_from_this<HttpServer> {
  public:
    static constexpr int MAX_REQUESTS = 10;
    static inline int TIME_OUT = 15;

    using Success = std::function<void(const std::string& text)>;
    using Failure = std::function<void(int32_t code, const std::string& text)>;

    // The root's manager, or null.
    static HttpServer* Get();

    HttpServer() = default;
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // `data` feeds the header set; `formData` the form fields; every file of
    // `file` becomes a binary part under "files[]".
    void SendUploadHttp(const std::string& url, Success action, const BusinessData& data,
                        const std::string& contentType, const std::optional<std::string>& token,
                        const BusinessData& formData, const UploadFileMap& file, Failure error,
                        UploadType uploadType, bool needRemove);
    // The same with file groups (each under its own field) and array form values
    // sent as one field per element.
    void SendUploadHttpFiles(const std::string& url, Success action, const BusinessData& data,
                             const std::string& contentType, const std::optional<std::string>& token,
                             const BusinessData& formData, const std::vector<HttpFileParam>& file,
                             Failure error, UploadType uploadType, bool needRemove);

    // Aborts the uploads registered under the view, without callbacks.
    void RemoveKeepingQueue(const std::string& viewName);
    // Aborts the view's registered uploads whose address contains `url`.
    void ActivelyRemoveRequest(const std::string& viewName, const std::string& url);
    // Aborts everything, forgets the deferred sends; a new upload goes out at once.
    void Clear();
    // Forgets the deferred sends.
    void Dispos();

    // Uploads in flight, counted against the limit.
    int request_Num() const { return static_cast<int>(inFlight_.size()); }
    std::size_t DeferredCount() const { return requestQueues.size(); }
    std::size_t RegisteredCount(const std::string& viewName) const;

  private:
    struct Upload {
        std::string url;
        Success action;
        BusinessData data;
        std::string contentType;
        std::optional<std::string> token;
        BusinessData formData;
        std::vector<HttpFileParam> files;
        bool arraysAsFields = false;  // the file-group form
        Failure error;
        UploadType uploadType = UploadType::Head;
    };

    void Send(std::shared_ptr<Upload> upload, bool needRemove);
    void OnCompleted(const Engine::Http::RequestPtr& request, const Engine::Http::ResponsePtr& response,
                     const std::shared_ptr<Upload>& upload);
    // Frees the request's place when it still holds one.
    bool Release(const Engine::Http::RequestPtr& request);
    // Starts deferred sends while there are places.
    void ContinueRequest();
    void Abort(const Engine::Http::RequestPtr& request);
    static std::string GetCurrentViewName();

    std::deque<std::function<void()>> requestQueues;
    std::vector<Engine::Http::RequestPtr> allReqQueues;
    std::map<std::string, std::vector<Engine::Http::RequestPtr>> allRequests;
    // The requests holding a place: counted down once, by whichever of
    // completion, removal or clearing comes first.
    std::set<Engine::Http::RequestPtr> inFlight_;
};

}  // namespace TesselFrameWork
