// The statistics client and the local install archive. Every member is
// static. Each event goes out at once in its own POST to the statistics
// endpoint and is never retried: statistics are fire-and-forget.
//
// Events are JSON records whose keys keep the order they were added: the
// eleven base keys of getBaseData, then the event's "parm1".."parm10". The
// request body is Base64 over a zlib stream of {"list":"<records>","ctime":N}.
//
// The install archive "GameArchive/static_data.archive" under the data root is
// one line of Base64 over AES-256-ECB (PKCS#7) of the JSON record
// {"installid":N,"newFunnel":[...]}, under the key store's local-archive key.
// It is rewritten atomically at every start; a missing, damaged or foreign
// archive silently starts a new install id and an empty funnel.
//
// Keys (the archive key, the signing key) come from the key store and never
// reach a log. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/statistics/StatEvent.h"
#include "platform/http/HttpClient.h"

namespace TesselFrameWork {

class StaticServer {
  public:
    static constexpr const char* kPath = "/v3/QlvAdb.php";
    static constexpr const char* kArchiveFolder = "GameArchive";
    static constexpr const char* kArchiveFile = "static_data.archive";
    static constexpr int32_t CONNET_TIMEOUT = 40;
    static constexpr int32_t TIMEOUT = 25;
    // Inflated texts larger than this are refused (a small body must not
    // unpack into an unbounded one).
    static constexpr size_t kMaxInflatedBytes = 64u << 20;

    using ResultCallback = std::function<void(int32_t code, const std::string& text)>;

    // An API error event as reported (the message is kept here, never sent).
    struct ApiErrorEvent {
        std::string url;
        int32_t errorcode = 0;
        std::string errmsg;
    };

    StaticServer() = default;

    // The endpoint: the statistics host (AppConfig's endpoints) and kPath; scripts may change it.
    static inline std::string m_url;
    static inline int32_t runId = 0;
    static inline int32_t installId = 0;
    // The archive record as JSON text; absent until initData.
    static inline std::optional<std::string> saveJsonData;

    // The signing key of the service and the archive key, from the key store
    // ("" when missing; the cause is logged without the value).
    static std::string SKEY();
    static std::string CHA20_KEY();

    // ---- sending ----
    // POST of ZipFromStrToStr(sendJson) with the header "platform" "ios" (on
    // every platform), sent at once through the engine's HTTP client. The
    // callback runs once on the main thread: 0 and the body on success, else
    // -1 and GetErrorMsg. Without an endpoint nothing is sent (null; -1).
    static Engine::Http::RequestPtr HttpSend(const std::string& url, const std::string& sendJson,
                                             ResultCallback callback, int32_t connetTimeout = CONNET_TIMEOUT,
                                             int32_t timeout = TIMEOUT);
    static void sendRequest(const StatEventList& list);
    static StatEventList getBaseData(int32_t eid);
    static void funnelLogoReport();
    static void appStartEvent();
    static void APIErrorReport(const std::string& url, int32_t errorcode, const std::string& errmsg);
    // The API error events reported in this process, oldest first.
    static const std::vector<ApiErrorEvent>& ReportedApiErrors();
    static void ClearReportedApiErrors();
    // A response exists, the request finished, the body is not empty and the status is 2xx.
    static bool IsSuccssResponse(const Engine::Http::RequestPtr& request,
                                 const Engine::Http::ResponsePtr& response);
    // "Connect TimedOut" without a request or response; else a body of 1 to
    // 200 characters; else the end state's text ("" when there is none).
    static std::string GetErrorMsg(const Engine::Http::RequestPtr& request,
                                   const Engine::Http::ResponsePtr& response);
    static std::string GetErrorMsg(bool hasResponse, const std::string& body, const std::string& failure);
    static std::string CalMD5(std::string_view values);

    // ---- identity and device facts ----
    static int32_t getInstallId();
    static int32_t getRunnid();
    static int32_t getChannel();
    static int32_t getNetstatus();
    static int32_t getPlatformID();
    static std::string getDeviceName();

    // ---- local archive ----
    static void initData();
    static void saveData();
    static bool isNewFunnel(int32_t step);
    // True when saveJsonData holds a JSON object.
    static bool IsRecordValid();
    static void setNewFunnel(int32_t step);
    static std::string ArchivePath();
    static std::string Encrypt(const std::string& Text, const std::string& sKey);
    static std::string Decrypt(const std::string& Text, const std::string& sKey);

    // ---- compression ----
    static std::vector<uint8_t> ZipFromStrToBytes(std::string_view str);
    static std::string ZipFromStrToStr(std::string_view sendJson);
    // One gzip member (level 6) of the UTF-8 bytes, the bytes held in a text.
    static std::string GZipFromStrToBytes(std::string_view str);
    static std::string GZipFromStrToStr(std::string_view sendJson);
    // Throws std::runtime_error on a broken or oversized stream.
    static std::string UnZipFromBytesToStr(std::span<const uint8_t> input);
    // Never throws: on a failure the JSON text
    // {"code": 1,"error_msg": "<message>","error_ver":0}.
    static std::string Base64Unzip(std::string_view netString);
    // The same without the error text: failures are thrown.
    static std::string Base64UnzipOrThrow(std::string_view netString);

    // Forgets the ids and the record (a fresh process, for tests).
    static void Reset();
};

}  // namespace TesselFrameWork
