// One call to the game or feedback server's API: what to send, whether a busy
// indicator and failure prompts are shown, how often it is retried, and the
// callbacks that receive the outcome. HttpTool fills a message and starts it;
// HttpServerManager sends, tracks and retries it; the three kinds prepare
// themselves and read the replies. A message is never reused for another
// call: a retry sends the same object again, with a fresh header set.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/RequestParams.h"
#include "platform/http/HttpClient.h"

namespace TesselFrameWork {

enum class UploadType : int32_t { Head = 2001, Report = 2003, Resources = 2004, Feedback = 3001 };

// Files to upload: file name -> bytes (shared, so holding a copy of the map
// copies no bytes).
using UploadFileMap = std::map<std::string, Engine::Http::PartBytes>;

// A group of files sent under one form field.
struct HttpFileParam {
    std::string param_name;
    UploadFileMap files;
};

using HttpSuccessCallback = std::function<void(const std::string& text)>;
using HttpFailedCallback =
    std::function<void(int32_t code, const std::string& message, const std::string& detail)>;
using HttpReplyHandler = std::function<void(const std::string& text)>;

class HttpRequestMessage : public std::enable_shared_from_this<HttpRequestMessage> {
  public:
    // A resend's "Network Unavailable!" window is showing.
    static inline bool popedErrorWindow = false;
    // The last id given.
    static inline int64_t _curReqUID = 0;

    HttpRequestMessage();
    virtual ~HttpRequestMessage() = default;
    HttpRequestMessage(const HttpRequestMessage&) = delete;
    HttpRequestMessage& operator=(const HttpRequestMessage&) = delete;

    int64_t ReqUID = 0;
    int32_t requestNum = 0;
    std::string pageName;
    std::optional<std::string> mapName;
    std::string postData;
    BusinessData businessData;
    UploadFileMap uploadFile;
    std::string url;
    std::optional<std::string> token;
    ParamValue data;
    ParamValue autoRetryData;
    bool showError = false;
    bool showCircle = false;
    bool gzip = false;
    bool allowRemove = false;
    bool removeCanDoCallback = false;
    int32_t maxRetryNum = 0;
    int32_t errorCode403Num = 0;
    HttpSuccessCallback successCallback;
    HttpFailedCallback failedCallback;
    std::function<void()> retryCancelCallback;
    UploadType uploadType = UploadType::Head;
    std::vector<HttpFileParam> uploadFiles;
    std::string timestamp;

    virtual Engine::Http::Method ReqType() const = 0;
    // Prepares the message unless `retry`, then sends it (nothing while HttpTool.open is false).
    virtual void Request(const std::shared_ptr<HttpRequestMessage>& message, bool retry);

    // The reply handlers the manager calls with the reply text.
    virtual void SuccessCallback(const std::string& text) = 0;
    virtual void FailedCallback(const std::string& text) = 0;
    // The action of the "Retry" buttons.
    void ResendFailedMessage(bool haveTwoBtn);

    // The current view state's name, "GeneralView" without one.
    static std::string GetCurrentViewName();
    // The scene switcher's scene; none without a scene switcher.
    static std::optional<std::string> GetCurrentMapName();

    void ShowCircleView();
    void CloseCircleView();
    void ShowErrorPage(const std::string& title, const std::string& content, const std::string& firstLabel,
                       std::function<void()> first, const std::string& secondLabel,
                       std::function<void()> second);
    // The full URL is the fixed account URL (no tips for its failures).
    bool IsAccountUrl() const;

  protected:
    // The parameter text, `businessData`, then the kind's own step (full URL and body).
    void Prepare();
    virtual void PrepareKind(const std::string& paramText) = 0;
    // Through the manager when the network is reachable, else the offline path.
    void Send();
    void SendOffline();
    virtual int32_t OfflineCode() const { return -1; }
    // The reply handlers as callbacks the manager keeps (holding this message).
    HttpReplyHandler SuccessHandler();
    HttpReplyHandler FailedHandler();
    // Steps shared by the kinds' failure readers.
    void ReportOffline();
    // The give-up of the offline prompts: close the indicator, tell the scripts.
    void OfflineCancel();
};

using HttpRequestMessagePtr = std::shared_ptr<HttpRequestMessage>;

class HttpRequestMessageGet : public HttpRequestMessage {
  public:
    Engine::Http::Method ReqType() const override { return Engine::Http::Method::Get; }
    void SuccessCallback(const std::string& text) override;
    void FailedCallback(const std::string& text) override;

  protected:
    void PrepareKind(const std::string& paramText) override;
    int32_t OfflineCode() const override { return -5; }
};

class HttpRequestMessagePost : public HttpRequestMessage {
  public:
    Engine::Http::Method ReqType() const override { return Engine::Http::Method::Post; }
    void SuccessCallback(const std::string& text) override;
    void FailedCallback(const std::string& text) override;

  protected:
    void PrepareKind(const std::string& paramText) override;
};

class HttpRequestMessageUpload : public HttpRequestMessage {
  public:
    Engine::Http::Method ReqType() const override { return Engine::Http::Method::Post; }
    void SuccessCallback(const std::string& text) override;
    void FailedCallback(const std::string& text) override;

  protected:
    void PrepareKind(const std::string& paramText) override;
};

// An entry of the manager's lists.
struct HttpQueueData {
    HttpRequestMessagePtr Message;
    Engine::Http::RequestPtr Request;
    HttpReplyHandler SuccessCallback;
    HttpReplyHandler FailedCallback;
};

}  // namespace TesselFrameWork
