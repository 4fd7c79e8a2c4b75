// The HTTP request manager: sends every request message through the engine's
// HTTP client, drops a second send of a request in flight, applies the shared
// time-out, hands each completion to the main thread, puts failed requests on
// an immediate retry rotation, keeps those that used up their tries for the
// user's "Retry" (or the offline re-send), and removes requests by view or by
// URL. It also sends the probes of the server race.
//
// One instance, held by the root (GameCenter::mHttpServerManager). Requests
// are told apart by their message's ReqUID; one message may be listed in
// several lists at once. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/HttpRequestMessage.h"

namespace TesselFrameWork {

class HttpServerManager : public std::enable_shared_from_this<HttpServerManager> {
  public:
    static constexpr int32_t ERROR_CODE = -1;
    static constexpr int32_t EXCEPTION_CODE = -2;
    static constexpr int32_t SERVER_DOWN = -3;
    static constexpr int32_t INITIATIVE_REMOVE = -4;
    static constexpr int32_t NETWORK_UNAVAILABLE = -5;
    static constexpr int DEFAULT_TIME_OUT = 15;
    static constexpr int FAILED_TIME_OUT = 60;

    // Seconds given to each new request and probe.
    static inline int TIME_OUT = DEFAULT_TIME_OUT;
    // Failed probes of the server race, across waves.
    static inline int failedCount = 0;

    // The root's manager, or null.
    static HttpServerManager* Get();

    HttpServerManager() = default;
    ~HttpServerManager();
    HttpServerManager(const HttpServerManager&) = delete;
    HttpServerManager& operator=(const HttpServerManager&) = delete;

    bool sendingFailed = false;
    const std::vector<HttpQueueData>& SendRequests() const { return sendRequests; }
    const std::vector<HttpQueueData>& FailedWaittingRequests() const { return failedWaittingRequests; }
    const std::vector<HttpQueueData>& FailedRequests() const { return failedRequests; }

    void SendRequest(const HttpRequestMessagePtr& message, Engine::Http::Method methods,
                     HttpReplyHandler successCallback, HttpReplyHandler failedCallback);
    void SendUpload(const HttpRequestMessagePtr& message, HttpReplyHandler successCallback,
                    HttpReplyHandler failedCallback);
    // Records a failed attempt: the rotation, the kept list, or given up.
    void HandleFailedResponse(const HttpRequestMessagePtr& message, HttpReplyHandler success,
                              HttpReplyHandler failed);
    // Sends the next request of the rotation, if any.
    void ContinueRequest();
    // Sends every kept request again (every 3 s while offline, one check pending at most).
    void ResendFailedMessage();
    void RemoveOnePageRequest(const std::string& pageName, bool force);
    void ActivelyRemoveRequest(const std::string& url);
    void Retry(const std::function<void()>& action, const HttpRequestMessagePtr& message);
    // Drops everything without notices; the time-out goes back to 15 s.
    void Dispos();
    std::vector<HttpQueueData> GetAllRequest(std::vector<HttpQueueData>* cache = nullptr) const;

    // One probe wave of the server race: GET base + ping path to every base at once;
    // `success` gets the first base whose reply has code 0.
    void GetServerAddress(const std::vector<std::string>& urls,
                          std::function<void(const std::string&)> success, const std::string& ping_dress,
                          std::function<void()> fail);

    static void ResetTimeOut() { TIME_OUT = DEFAULT_TIME_OUT; }

  private:
    void DoRequest(const HttpRequestMessagePtr& message, Engine::Http::Method methods,
                   HttpReplyHandler success, HttpReplyHandler failed);
    void DoUpload(const HttpRequestMessagePtr& message, HttpReplyHandler success, HttpReplyHandler failed);
    Engine::Http::RequestPtr MakeRequest(const HttpRequestMessagePtr& message, Engine::Http::Method method,
                                         const HttpReplyHandler& success, const HttpReplyHandler& failed,
                                         bool feedback);
    void OnCompleted(const HttpRequestMessagePtr& message, const Engine::Http::RequestPtr& request,
                     const Engine::Http::ResponsePtr& response, const HttpReplyHandler& success,
                     const HttpReplyHandler& failed);
    void SendByKind(const HttpQueueData& entry);
    static int CheckRequest(const std::vector<HttpQueueData>& requests, const HttpRequestMessagePtr& message);
    void RecordRequest(const HttpRequestMessagePtr& message, const Engine::Http::RequestPtr& request);
    void RemoveSuccessRequest(const std::string& url, int64_t reqID);
    static std::string GetErrorMsg(const Engine::Http::RequestPtr& request,
                                   const Engine::Http::ResponsePtr& response);
    static void CheckDoFailedCallback(const HttpRequestMessagePtr& message);

    std::vector<HttpQueueData> sendRequests;
    std::vector<HttpQueueData> failedWaittingRequests;
    std::vector<HttpQueueData> failedRequests;
    std::vector<HttpQueueData> tempList;
};

}  // namespace TesselFrameWork
