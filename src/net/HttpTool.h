// The framework's door to the servers: the signed header sets, the request
// entry points (GET, POST, uploads), removal by view or URL, the traffic
// switch `open` and the server race. Static; main thread only.
//
// Header maps, signing inputs and the "Authorization" token are never logged.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/HttpRequestMessage.h"
#include "net/RequestParams.h"

namespace TesselFrameWork {

// Header fields in the order they go on the wire.
using HeaderMap = std::vector<std::pair<std::string, std::string>>;

class HttpTool {
  public:
    // Counter of the six-digit noise; never reset.
    static inline int32_t m_sequence = 0;
    static inline std::function<void()> requestFailCallback;
    static bool open();
    static void set_open(bool value);

    // ---- Header sets and signing ----
    static HeaderMap GetRequestHeaders(const BusinessData* data, const std::string& contentType,
                                       const std::optional<std::string>& token, bool gzip);
    static HeaderMap GetFeedbackRequestHeader(const BusinessData* data, const std::string& contentType);
    static HeaderMap GetEditorPingRequestHeaders();
    static std::string GetPublicServerSignature(const HeaderMap& headerData,
                                                const BusinessData* interfaceData,
                                                const std::string& publickey);
    static bool IsNumeric(const ParamValue& value) { return value.IsNumeric(); }
    static std::string GenerateCheckCodeNum();

    // ---- Requests ----
    static void NewGet(const std::string& api, HttpSuccessCallback success, HttpFailedCallback error,
                       bool showCircle, bool showError, ParamValue data = {},
                       std::optional<std::string> token = std::nullopt, int32_t maxRetryNum = 0,
                       bool allowRemove = true, std::function<void()> cancel = {},
                       bool removeCanDoCallback = false);
    static void NewPost(const std::string& api, HttpSuccessCallback success, HttpFailedCallback error,
                        bool showCircle, bool showError, ParamValue data = {},
                        std::optional<std::string> token = std::nullopt, int32_t maxRetryNum = 0,
                        bool allowRemove = true, bool gzip = false, ParamValue retryData = {},
                        std::function<void()> cancel = {}, bool removeCanDoCallback = false);
    static void NewUploadFiles(const std::string& api, HttpSuccessCallback success,
                               std::function<void(int32_t, const std::string&)> error, bool showCircle,
                               bool showError, std::vector<HttpFileParam> files, ParamValue data = {},
                               std::optional<std::string> token = std::nullopt,
                               UploadType type = UploadType::Head, int32_t maxRetryNum = 0,
                               bool allowRemove = true, bool gzip = false, ParamValue retryData = {},
                               std::function<void()> cancel = {}, bool removeCanDoCallback = false);
    // Uploads the files to "/upload/oss/" as binary parts under "files[]",
    // with "type" among the form fields; `success` gets the reply's upload key.
    static void NewUpload(UploadFileMap files, UploadType type, ParamValue bodyData,
                          HttpSuccessCallback success, std::function<void()> error,
                          std::optional<std::string> token = std::nullopt, std::function<void()> cancel = {},
                          bool removeCanDoCallback = false);
    // Older multipart uploads through the older manager (no retries of their
    // own; `loopSucDelay` > 0 repeats the upload that many seconds after each
    // outcome, at once after a 404). `error` gets (code, text).
    using UploadError = std::function<void(int32_t, const std::string&)>;
    static void Upload(const std::string& api, HttpSuccessCallback success, UploadError error,
                       bool showCircle, bool showError, UploadFileMap files, ParamValue data = {},
                       std::optional<std::string> token = std::nullopt, std::function<void()> func = {},
                       float loopSucDelay = 0, UploadType type = UploadType::Head, bool needRemove = false);
    static void UploadFiles(const std::string& api, HttpSuccessCallback success, UploadError error,
                            bool showCircle, bool showError, std::vector<HttpFileParam> files,
                            ParamValue data = {}, std::optional<std::string> token = std::nullopt,
                            std::function<void()> func = {}, float loopSucDelay = 0,
                            UploadType type = UploadType::Head, bool needRemove = false);
    // The older entry points that send nothing.
    static void Get() {}
    static void Post() {}

    static void DisposeAllReq();
    static void RemoveKeepingQueue(const std::string& viewName, bool force = false);
    static void ActivelyRemoveRequest(const std::string& viewName, const std::string& url);
    static std::string GetIntegralURL(const std::string& api, const ParamValue& data, bool post);
    static std::string GetMD5DeviceUniqueIdentifier();
    // True unless a request in flight or on the retry rotation shows the busy
    // indicator (one kept for a later send no longer holds it).
    static bool CheckCloseCircleView();

    // ---- The server race ----
    static constexpr float CHECK_TIME_OUT = 45.0f;
    static constexpr const char* CHECK_TIME_OUT_EVENT = "CheckTimeOut";
    static void GetServerAddress(const std::vector<std::string>& urls,
                                 std::function<void(const std::string&)> success,
                                 const std::string& ping_dress, std::function<void()> fail = {});
};

}  // namespace TesselFrameWork
