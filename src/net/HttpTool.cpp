/*
 * Builds signed header sets and request messages for GET, POST and upload calls, runs an older
 * upload path that can repeat itself, and starts the race that picks a server address. The newer
 * calls fill a message completely and then hand it to its own Request. The older uploads live in a
 * self-owning object that passes its files to HttpServer and turns the reply into a success, a
 * tip, a retry prompt or another loop turn. That older path reads the shared open flag before a
 * send and again when the reply arrives, so closing the tool drops late results. The clean-up
 * calls go to both request managers, either of which may be absent.
 */
#include "net/HttpTool.h"

#include <random>

#include "core/config/AppConfig.h"
#include "core/device/DeceviceInfoManager.h"
#include "core/device/SystemTool.h"
#include "core/root/GameCenter.h"
#include "core/script/ViewManagerFace.h"
#include "core/time/TimeTool.h"
#include "core/util/UtilTool.h"
#include "net/HttpResponse.h"
#include "net/HttpServer.h"
#include "net/HttpServerManager.h"
#include "net/StaticServer.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Logger.h"
#include "resources/crypto/SHA256Tool.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

bool HttpTool::open() {
    return HttpToolFields::open;
}

// Closing does not stop transfers already running; DisposeAllReq does that. It makes the entry
// points that test the flag return without calling back, and makes OlderUpload ignore results that
// arrive later.
void HttpTool::set_open(bool value) {
    HttpToolFields::open = value;
}

// ---- Header sets and signing ----

std::string HttpTool::GenerateCheckCodeNum() {
    // The shared sequence number is added to the tick, so two calls within the same tick still get
    // different sums to seed from.
    const int64_t t = TimeTool::NowTick() + m_sequence;
    // The addition is done unsigned because overflowing a signed integer is undefined; this way
    // the counter wraps round instead.
    m_sequence = static_cast<int32_t>(static_cast<uint32_t>(m_sequence) + 1u);
    const uint32_t low = static_cast<uint32_t>(t);
    // Masking with 63 keeps the shift below the 64 bits of t, as a larger or negative shift count
    // would be undefined. The counter has already been raised here, so a call that starts at 0
    // shifts by 1, and one that starts at 63 shifts by 0.
    const uint32_t shifted = static_cast<uint32_t>(t >> (m_sequence & 63));
    std::mt19937 random(low | shifted);
    std::string digits;
    // Each round appends one decimal digit as a character, so leading zeros survive and the code
    // is six characters long, for example "004217".
    for (int i = 0; i < 6; ++i)
        digits += static_cast<char>('0' + (random() & 0x7fffffff) % 10);
    return digits;
}

// Collects the signable values in one sorted map, joins them as key=value pairs with "&" and
// returns the HMAC-SHA256 of that text. Business data {b: 2} with headers did "abc" and timestamp
// "100" gives "b=2&did=abc&timestamp=100". The order comes from CultureLess, not from the order of
// insertion, so changing that comparison changes the signatures.
std::string HttpTool::GetPublicServerSignature(const HeaderMap& headerData, const BusinessData* interfaceData,
                                               const std::string& publickey) {
    std::map<std::string, std::string, CultureLess> signing;
    if (interfaceData) {
        for (const auto& [key, value] : *interfaceData) {
            // Null values take no part in the signature, and neither do values whose text turns
            // out empty a few lines below.
            if (value.IsNull())
                continue;
            // Only text and numeric values are signed; a value of another kind, such as a nested
            // map, is passed over.
            if (value.kind != ParamValue::Kind::Text && !value.IsNumeric())
                continue;
            std::string text = value.ToText();
            if (!text.empty())
                signing[key] = std::move(text);
        }
    }
    // Headers go in after the business data, so on an equal key the header's value replaces the
    // business one. An empty header value is skipped and therefore does not erase a business value
    // already stored.
    for (const auto& [key, value] : headerData)
        if (!value.empty())
            signing[key] = value;
    std::string message;
    for (const auto& [key, value] : signing) {
        // Content-Type stays out of the signed text even when a caller passes its full header set,
        // as GetFeedbackRequestHeader does.
        if (value.empty() || key == "Content-Type")
            continue;
        message += key + "=" + value + "&";
    }
    // Removes the "&" left by the last pair. The test is needed because pop_back on an empty
    // string is undefined; with nothing to sign, the HMAC is taken over the empty text.
    if (!message.empty())
        message.pop_back();
    return SHA256Tool::HmacSHA256(message, publickey);
}

namespace {

std::string CurVer() {
    // A version that is not set yields an empty string, so the version header is still present but
    // blank.
    const auto& version = AppConfig::GetCurVer();
    return version ? *version : std::string();
}

std::string Timestamp() {
    return std::to_string(TimeTool::ServerNowUnix());
}

std::string DownloadTier() {
    return DeceviceInfoManager::Instance()->GetHttpHeaderStr();
}

// A key's value for signing; a key that cannot be had signs with "" (and says so once per call).
std::string SigningKey(const KeyText& key) {
    // A missing key does not stop the request: the error is logged and the signature is computed
    // with an empty key.
    if (!key.ok())
        Engine::Logger::Instance().Error("request signing: " + key.error);
    return key.ok() ? key.value : std::string();
}

}  // namespace

// Builds the headers of ordinary requests. Only did, timestamp and the business data are covered
// by the signature; the other headers, the noise code among them, are sent unsigned.
HeaderMap HttpTool::GetRequestHeaders(const BusinessData* data, const std::string& contentType,
                                      const std::optional<std::string>& token, bool) {
    HeaderMap headers;
    if (!contentType.empty())
        headers.emplace_back("Content-Type", contentType);
    headers.emplace_back("from", "10");
    headers.emplace_back("noise", GenerateCheckCodeNum());
    headers.emplace_back("os", SystemTool::GetOperatingSystem());
    const std::string did = SystemTool::GetDeviceUniqueIdentifier();
    headers.emplace_back("did", did);
    headers.emplace_back("model", SystemTool::GetDeviceModel());
    headers.emplace_back("version", CurVer());
    // Read once and kept, because the header and the signed pair must hold the same text; a second
    // reading could fall in the next second and the signature would no longer match the header.
    const std::string timestamp = Timestamp();
    headers.emplace_back("timestamp", timestamp);
    headers.emplace_back("channel", AppConfig::channel());
    // No token means no Authorization header at all, while a token that is an empty string still
    // adds the header with an empty value.
    if (token)
        headers.emplace_back("Authorization", *token);
    headers.emplace_back("package-name", AppConfig::PackageName());
    headers.emplace_back("language", UtilTool::GetLanguageKey());
    headers.emplace_back("dlevel", DownloadTier());
    const HeaderMap signedPairs = {{"did", did}, {"timestamp", timestamp}};
    headers.emplace_back("sign",
                         GetPublicServerSignature(signedPairs, data, SigningKey(AppConfig::HTTP_PUB_KEY())));
    return headers;
}

// Builds the feedback headers, which differ from the ordinary set: the random code and the time
// travel as "nonce" and "ts", the key is HTTP_SPM_PUB_KEY, and the signature covers the whole
// header set instead of two chosen pairs.
HeaderMap HttpTool::GetFeedbackRequestHeader(const BusinessData* data, const std::string& contentType) {
    HeaderMap headers;
    if (!contentType.empty())
        headers.emplace_back("Content-Type", contentType);
    headers.emplace_back("appid", AppConfig::AppID);
    headers.emplace_back("did", SystemTool::GetDeviceUniqueIdentifier());
    headers.emplace_back("version", CurVer());
    headers.emplace_back("channel", AppConfig::channel());
    headers.emplace_back("package-name", AppConfig::PackageName());
    headers.emplace_back("nonce", GenerateCheckCodeNum());
    headers.emplace_back("ts", Timestamp());
    headers.emplace_back("language", UtilTool::GetLanguageKey());
    headers.emplace_back("dlevel", DownloadTier());
    // Must run after the last other header is added and before "sign" itself goes in. A header
    // appended below this point would be sent without being covered by the signature.
    const std::string sign =
        GetPublicServerSignature(headers, data, SigningKey(AppConfig::HTTP_SPM_PUB_KEY()));
    headers.emplace_back("sign", sign);
    return headers;
}

// Headers for a ping, which has no business data, so the signature covers did and timestamp alone.
// Unlike GetRequestHeaders it sends the numeric apkVersionCode as the version and an Authorization
// header that is present but empty.
HeaderMap HttpTool::GetEditorPingRequestHeaders() {
    HeaderMap headers;
    headers.emplace_back("Content-Type", "application/json");
    headers.emplace_back("from", "10");
    headers.emplace_back("noise", GenerateCheckCodeNum());
    headers.emplace_back("os", SystemTool::GetOperatingSystem());
    const std::string did = SystemTool::GetDeviceUniqueIdentifier();
    headers.emplace_back("did", did);
    headers.emplace_back("model", SystemTool::GetDeviceModel());
    headers.emplace_back("version", std::to_string(AppConfig::apkVersionCode));
    const std::string timestamp = Timestamp();
    headers.emplace_back("timestamp", timestamp);
    headers.emplace_back("channel", AppConfig::channel());
    headers.emplace_back("Authorization", "");
    headers.emplace_back("package-name", AppConfig::PackageName());
    headers.emplace_back("language", UtilTool::GetLanguageKey());
    headers.emplace_back("dlevel", DownloadTier());
    const HeaderMap signedPairs = {{"did", did}, {"timestamp", timestamp}};
    headers.emplace_back(
        "sign", GetPublicServerSignature(signedPairs, nullptr, SigningKey(AppConfig::HTTP_PUB_KEY())));
    return headers;
}

// ---- Requests ----

namespace {

// Creates a message of the wanted kind and sets the fields the three kinds share. Fields that only
// some callers need, such as autoRetryData or the upload files, are left for the caller to set
// before it calls Request.
template <class Message>
std::shared_ptr<Message> Fill(const std::string& api, HttpSuccessCallback success, HttpFailedCallback error,
                              bool showCircle, bool showError, ParamValue data,
                              std::optional<std::string> token, int32_t maxRetryNum, bool allowRemove,
                              std::function<void()> cancel, bool removeCanDoCallback) {
    auto message = std::make_shared<Message>();
    message->url = api;
    message->successCallback = std::move(success);
    message->failedCallback = std::move(error);
    message->showCircle = showCircle;
    message->showError = showError;
    message->data = std::move(data);
    message->token = std::move(token);
    message->gzip = false;
    // The count of attempts starts at zero for each new message, whatever maxRetryNum allows.
    message->requestNum = 0;
    message->maxRetryNum = maxRetryNum;
    message->allowRemove = allowRemove;
    message->retryCancelCallback = std::move(cancel);
    message->removeCanDoCallback = removeCanDoCallback;
    // The view and map are read now, when the call is made, so the message stays tied to the page
    // that asked even if the user has moved on by the time the reply comes.
    message->pageName = HttpRequestMessage::GetCurrentViewName();
    message->mapName = HttpRequestMessage::GetCurrentMapName();
    return message;
}

}  // namespace

void HttpTool::NewGet(const std::string& api, HttpSuccessCallback success, HttpFailedCallback error,
                      bool showCircle, bool showError, ParamValue data, std::optional<std::string> token,
                      int32_t maxRetryNum, bool allowRemove, std::function<void()> cancel,
                      bool removeCanDoCallback) {
    // While the tool is closed the call ends here in silence: no message is made, and neither the
    // success nor the error callback runs.
    if (!open())
        return;
    auto message = Fill<HttpRequestMessageGet>(api, std::move(success), std::move(error), showCircle,
                                               showError, std::move(data), std::move(token), maxRetryNum,
                                               allowRemove, std::move(cancel), removeCanDoCallback);
    message->Request(message, false);
}

void HttpTool::NewPost(const std::string& api, HttpSuccessCallback success, HttpFailedCallback error,
                       bool showCircle, bool showError, ParamValue data, std::optional<std::string> token,
                       int32_t maxRetryNum, bool allowRemove, bool gzip, ParamValue retryData,
                       std::function<void()> cancel, bool removeCanDoCallback) {
    if (!open())
        return;
    auto message = Fill<HttpRequestMessagePost>(api, std::move(success), std::move(error), showCircle,
                                                showError, std::move(data), std::move(token), maxRetryNum,
                                                allowRemove, std::move(cancel), removeCanDoCallback);
    // Replaces the false that Fill stored. This and the retry data have to be in place before
    // Request is called.
    message->gzip = gzip;
    message->autoRetryData = std::move(retryData);
    message->Request(message, false);
}

void HttpTool::NewUploadFiles(const std::string& api, HttpSuccessCallback success,
                              std::function<void(int32_t, const std::string&)> error, bool showCircle,
                              bool showError, std::vector<HttpFileParam> files, ParamValue data,
                              std::optional<std::string> token, UploadType type, int32_t maxRetryNum,
                              bool allowRemove, bool gzip, ParamValue retryData, std::function<void()> cancel,
                              bool removeCanDoCallback) {
    if (!open())
        return;
    // The caller's error callback takes two arguments and the message's takes three, so a wrapper
    // drops the last one. Without a callback, failed stays empty; wrapping an empty function would
    // make the message look as if it had a handler, and calling that would throw
    // bad_function_call.
    HttpFailedCallback failed;
    if (error)
        failed = [error](int32_t code, const std::string& message, const std::string&) {
            error(code, message);
        };
    auto message = Fill<HttpRequestMessageUpload>(api, std::move(success), std::move(failed), showCircle,
                                                  showError, std::move(data), std::move(token), maxRetryNum,
                                                  allowRemove, std::move(cancel), removeCanDoCallback);
    message->gzip = gzip;
    message->autoRetryData = std::move(retryData);
    // The files and their type exist only on the upload kind of message, so they are set here and
    // not in Fill.
    message->uploadFiles = std::move(files);
    message->uploadType = type;
    message->Request(message, false);
}

void HttpTool::NewUpload(UploadFileMap files, UploadType type, ParamValue bodyData,
                         HttpSuccessCallback success, std::function<void()> error,
                         std::optional<std::string> token, std::function<void()> cancel,
                         bool removeCanDoCallback) {
    // "type" first, then the body's members (none for feedback uploads);
    // preparing reads the message's data, so the fields travel there.
    std::vector<std::pair<std::string, ParamValue>> fields = {
        {"type", ParamValue::Int(static_cast<int32_t>(type))}};
    // A "type" inside the body is skipped, so the enum value placed first wins. With a body of
    // {type: 9, name: "a"} the fields become type = the enum's number, then name = "a".
    if (type != UploadType::Feedback) {
        const ParamsRead body = ReadParams(ParamText(bodyData));
        for (const auto& [key, value] : body.params)
            if (key != "type")
                fields.emplace_back(key, value);
    }
    auto message = std::make_shared<HttpRequestMessageUpload>();
    message->url = "/upload/oss/";
    message->data = ParamValue::Map(std::move(fields));
    message->token = std::move(token);
    // This copy has to come before the next line, which moves files away; swapped, uploadFile
    // would receive a moved-from map.
    message->uploadFile = files;
    message->uploadFiles = {HttpFileParam{"files[]", std::move(files)}};
    message->showError = true;
    message->showCircle = true;
    message->allowRemove = false;
    message->uploadType = type;
    message->retryCancelCallback = std::move(cancel);
    message->removeCanDoCallback = removeCanDoCallback;
    message->maxRetryNum = 0;
    // Digs the upload key out of the reply and passes on only that: {"data":{"upload_key":"k1"}}
    // leads to success("k1"). The key pointer refers into reply, so it is valid only while reply
    // lives in this lambda.
    message->successCallback = [success](const std::string& text) {
        const auto reply = ReadJsonValue(text);
        const ParamValue* key = nullptr;
        if (reply && reply->kind == ParamValue::Kind::Map)
            for (const auto& [name, member] : reply->map)
                if (name == "data" && member.kind == ParamValue::Kind::Map)
                    for (const auto& [inner, value] : member.map)
                        if (inner == "upload_key" && value.kind == ParamValue::Kind::Text)
                            key = &value;
        // Covers text that does not parse, a reply that is not a map, a missing data map and an
        // upload_key that is not text. It is tested before success, so the exception is thrown
        // even when the caller gave no success callback.
        if (!key)
            throw std::runtime_error("the upload reply has no data.upload_key");
        if (success)
            success(key->text);
    };
    // The caller's error callback takes no arguments, so the code and both texts are dropped here.
    message->failedCallback = [error](int32_t, const std::string&, const std::string&) {
        if (error)
            error();
    };
    message->Request(message, false);
}

void HttpTool::DisposeAllReq() {
    // Cleared first, so a failure reported by an older upload during or after the clean-up no
    // longer reaches the callback.
    requestFailCallback = nullptr;
    // This acts on the shared client, so it also ends transfers that were started through that
    // client elsewhere, the probes of the server race included.
    Engine::Http::Client::Shared().AbortAll();
    if (HttpServer* older = HttpServer::Get())
        older->Clear();
    if (HttpServerManager* manager = HttpServerManager::Get())
        manager->Dispos();
}

// Only the newer manager receives force; the older one is given the view name alone.
void HttpTool::RemoveKeepingQueue(const std::string& viewName, bool force) {
    if (HttpServer* older = HttpServer::Get())
        older->RemoveKeepingQueue(viewName);
    if (HttpServerManager* manager = HttpServerManager::Get())
        manager->RemoveOnePageRequest(viewName, force);
}

// The two managers match differently: the older one gets view and URL, the newer one only the URL,
// so there a request for the same URL made from another view is removed as well.
void HttpTool::ActivelyRemoveRequest(const std::string& viewName, const std::string& url) {
    if (HttpServer* older = HttpServer::Get())
        older->ActivelyRemoveRequest(viewName, url);
    if (HttpServerManager* manager = HttpServerManager::Get())
        manager->ActivelyRemoveRequest(url);
}

// ---- Older uploads ----

namespace {

// Failures with these codes raise no tip or prompt even when showError is set. OnError still
// passes them to the error callback and then goes on to func.
constexpr int32_t kQuietCodes[] = {401, 100201, 140104};

// One older upload call with everything it needs to repeat itself.
struct OlderUpload : std::enable_shared_from_this<OlderUpload> {
    std::string api;
    HttpSuccessCallback success;
    HttpTool::UploadError error;
    bool showCircle = false;
    bool showError = false;
    UploadFileMap fileMap;
    std::vector<HttpFileParam> fileGroups;
    // Selects which of the two file members Inner sends: fileGroups when true, fileMap when false.
    bool groups = false;
    ParamValue data;
    std::optional<std::string> token;
    // Runs at the end of a failure, and only if the upload does not loop and no tip or prompt was
    // shown.
    std::function<void()> func;
    // Above zero it makes the upload repeat after a success and after a failure alike; at zero the
    // upload runs once.
    float loopSucDelay = 0;
    UploadType type = UploadType::Head;
    bool needRemove = false;

    // Entry point for the first send, for each loop turn and for the user's "Retry". The flag is
    // tested each time, so a loop ends at its next turn once the tool has been closed.
    void Start() {
        if (!HttpTool::open())
            return;
        if (showCircle)
            ViewManagerFace::Current().PopCircleView({}, groups ? 0.0f : -1.0f);
        Inner();
    }

    // The same upload again; loops are not removable by view.
    void Again(float delay, bool keepRemovable) {
        // A full copy is sent, not this object, so the change to needRemove leaves the current
        // upload as it is. Copying does not carry over the shared_from_this link; make_shared
        // gives the copy its own, which Inner relies on.
        auto next = std::make_shared<OlderUpload>(*this);
        if (!keepRemovable)
            next->needRemove = false;
        if (delay <= 0) {
            next->Start();
            return;
        }
        // The event holds next by shared pointer and so keeps it alive until the delay has passed.
        // Without a root nothing is scheduled and the loop ends.
        if (GameCenter* root = GameCenter::Existing())
            root->AddDelayMainEvent("HttpToolUploadLoop", delay, false, [next] { next->Start(); });
    }

    // Returns true when the result must be dropped because the tool was closed meanwhile; the
    // callers then skip the callbacks and the loop as well. Otherwise it closes the circle that
    // Start opened.
    bool Closing() {
        if (!HttpTool::open())
            return true;
        if (showCircle)
            ViewManagerFace::Current().CloseCircleView();
        return false;
    }

    void OnSuccess(const std::string& text) {
        if (Closing())
            return;
        // The callback runs before the next turn is scheduled. If it throws, the handler in Inner
        // logs the exception and the loop does not go on.
        if (success)
            success(text);
        if (loopSucDelay > 0)
            Again(loopSucDelay, false);
    }

    // Handles a failure in a fixed order: the error callback first, then a loop turn, else a tip
    // or prompt, else func. The flag ishttpError chooses between a plain tip (true) and a prompt
    // with "Retry" (false).
    void OnError(bool ishttpError, int32_t code, const std::string& text) {
        if (Closing())
            return;
        if (error)
            error(code, text);
        // A looping upload shows no tip or prompt and never reaches func. With loopSucDelay 5, a
        // failure with code 500 is repeated after a delay of 5, while 404 is repeated at once.
        if (loopSucDelay > 0) {
            Again(code == 404 ? 0.0f : loopSucDelay, false);
            return;
        }
        const bool quiet =
            std::find(std::begin(kQuietCodes), std::end(kQuietCodes), code) != std::end(kQuietCodes);
        if (showError && !quiet) {
            if (HttpTool::requestFailCallback)
                HttpTool::requestFailCallback();
            if (ishttpError) {
                ViewManagerFace::Current().PopTipView(text);
            } else {
                // The prompt's action holds the upload, which may have no other owner once the
                // request is over. "Retry" keeps needRemove as it was, unlike a loop turn, and
                // "Cancel" does nothing further.
                auto self = shared_from_this();
                ViewManagerFace::Current().PopGeneralNetWorkErrorView(
                    text, "Retry", [self] { self->Again(0, true); }, "Cancel", [] {});
            }
            return;
        }
        if (func)
            func();
    }

    void Inner() {
        // Needs the object to be owned by a shared pointer, which MakeOlderUpload and Again see
        // to. The two reply handlers hold self, so the upload outlives the Start call that began
        // it.
        auto self = shared_from_this();
        // Being offline is treated like a failed send with code -1, so a looping upload tries
        // again after its delay and a single one with showError offers "Retry".
        if (!UtilTool::netWorkReachable()) {
            OnError(false, -1, "Network Unavailable!");
            return;
        }
        HttpServer* older = HttpServer::Get();
        if (!older) {
            Engine::Logger::Instance().Error("upload: no older request manager");
            return;
        }
        const BusinessData params = ReadParams(ParamText(data)).params;
        // Feedback uploads go to the public server, all other types to the API address.
        const std::string url = (type == UploadType::Feedback ? AppConfig::GetPublicServerAPIAddress()
                                                              : AppConfig::GetAPIAddress()) +
                                api;
        // A completed transfer counts as a success only if its envelope has code 0. An envelope
        // with code 1001, for example, becomes OnError(true, 1001, message), a tip; a reply that
        // gives no usable envelope becomes code -2 with ishttpError false, which leads to the
        // retry prompt.
        auto onSuccess = [self, url](const std::string& text) {
            const EnvelopeRead read = ReadEnvelope(text);
            if (read.ok() && read.envelope.code == 0) {
                // Keeps an exception from the caller's callback inside this handler, so it does
                // not travel up into the request manager that called it.
                try {
                    self->OnSuccess(text);
                } catch (const std::exception& e) {
                    Engine::Logger::Instance().Error(std::string("upload success callback: ") + e.what());
                }
            } else if (read.ok()) {
                self->OnError(true, read.envelope.code, read.envelope.message);
            } else if (read.outcome == EnvelopeRead::Outcome::NoEnvelope) {
                self->OnError(false, -2, "Upload请求错误：返回数据解析失败 " + self->api + "\r\n" + text);
            } else {
                self->OnError(false, -2, "Upload请求错误：Http返回异常 " + text);
            }
        };
        // A failed transfer may still carry an envelope, and then its code and message replace the
        // transport's. A 500 whose body holds code 401 is reported as 401, which is one of the
        // quiet codes and so raises no tip.
        auto onError = [self](int32_t code, const std::string& text) {
            const EnvelopeRead read = ReadEnvelope(text);
            if (read.ok())
                self->OnError(true, read.envelope.code, read.envelope.message);
            else if (read.outcome == EnvelopeRead::Outcome::NoEnvelope)
                self->OnError(true, code, text);
            else
                self->OnError(false, code, text);
        };
        if (groups)
            older->SendUploadHttpFiles(url, onSuccess, params, "application/json", token, params, fileGroups,
                                       onError, type, needRemove);
        else
            older->SendUploadHttp(url, onSuccess, params, "application/json", token, params, fileMap, onError,
                                  type, needRemove);
    }
};

// Returns an upload that has not been started. The caller must still set the files, and groups if
// it uses fileGroups, before calling Start, because the send reads them straight away.
std::shared_ptr<OlderUpload> MakeOlderUpload(const std::string& api, HttpSuccessCallback success,
                                             HttpTool::UploadError error, bool showCircle, bool showError,
                                             ParamValue data, std::optional<std::string> token,
                                             std::function<void()> func, float loopSucDelay, UploadType type,
                                             bool needRemove) {
    auto upload = std::make_shared<OlderUpload>();
    upload->api = api;
    upload->success = std::move(success);
    upload->error = std::move(error);
    upload->showCircle = showCircle;
    upload->showError = showError;
    upload->data = std::move(data);
    upload->token = std::move(token);
    upload->func = std::move(func);
    upload->loopSucDelay = loopSucDelay;
    upload->type = type;
    upload->needRemove = needRemove;
    return upload;
}

}  // namespace

void HttpTool::Upload(const std::string& api, HttpSuccessCallback success, UploadError error, bool showCircle,
                      bool showError, UploadFileMap files, ParamValue data, std::optional<std::string> token,
                      std::function<void()> func, float loopSucDelay, UploadType type, bool needRemove) {
    auto upload =
        MakeOlderUpload(api, std::move(success), std::move(error), showCircle, showError, std::move(data),
                        std::move(token), std::move(func), loopSucDelay, type, needRemove);
    upload->fileMap = std::move(files);
    upload->Start();
}

void HttpTool::UploadFiles(const std::string& api, HttpSuccessCallback success, UploadError error,
                           bool showCircle, bool showError, std::vector<HttpFileParam> files, ParamValue data,
                           std::optional<std::string> token, std::function<void()> func, float loopSucDelay,
                           UploadType type, bool needRemove) {
    auto upload =
        MakeOlderUpload(api, std::move(success), std::move(error), showCircle, showError, std::move(data),
                        std::move(token), std::move(func), loopSucDelay, type, needRemove);
    upload->fileGroups = std::move(files);
    // Without this Inner would send fileMap, which is empty here, in place of the groups.
    upload->groups = true;
    upload->Start();
}

// For a post, data is ignored and only the base is chosen: the public server if the path contains
// "/user/feedback/" anywhere, else the API address. Otherwise the API address is used whatever the
// path, and the data follows as a query.
std::string HttpTool::GetIntegralURL(const std::string& api, const ParamValue& data, bool post) {
    if (post) {
        const std::string base = api.find("/user/feedback/") != std::string::npos
                                     ? AppConfig::GetPublicServerAPIAddress()
                                     : AppConfig::GetAPIAddress();
        return base + api;
    }
    std::string url = AppConfig::GetAPIAddress() + api;
    const ParamsRead read = ReadParams(ParamText(data));
    // The "?" is added only when there are parameters, so empty data leaves the plain address.
    if (!read.params.empty())
        url += "?" + BuildPlainQuery(read.params);
    return url;
}

// Returns the same identifier that is sent as "did"; no hashing takes place in this method.
std::string HttpTool::GetMD5DeviceUniqueIdentifier() {
    return SystemTool::GetDeviceUniqueIdentifier();
}

// True means the circle may be closed. A single listed message with showCircle set is enough to
// keep it open, and without a manager there is nothing to wait for.
bool HttpTool::CheckCloseCircleView() {
    HttpServerManager* manager = HttpServerManager::Get();
    if (!manager)
        return true;
    // Only requests that will be answered hold the circle: those in flight and
    // those on the automatic retry rotation. One kept after its tries ended in
    // a tip or a prompt and waits for a later send (the user's "Retry", the
    // download watchdog), which opens the circle again; holding it meanwhile
    // would leave its full-screen mask over the app with nothing to close it.
    for (const auto* list : {&manager->SendRequests(), &manager->FailedWaittingRequests()})
        for (const auto& entry : *list)
            if (entry.Message && entry.Message->showCircle)
                return false;
    return true;
}

// ---- The server race ----

void HttpTool::GetServerAddress(const std::vector<std::string>& urls,
                                std::function<void(const std::string&)> success,
                                const std::string& ping_dress, std::function<void()>) {
    // Both are needed before anything starts: the manager sends the probes and the root carries
    // the time-out that ends a race nobody wins.
    GameCenter* root = GameCenter::Existing();
    HttpServerManager* manager = HttpServerManager::Get();
    if (!root || !manager) {
        Engine::Logger::Instance().Error("server race: no root or request manager");
        return;
    }
    manager->GetServerAddress(
        urls,
        [success](const std::string& base) {
            // The root is looked up again, not captured, because it may be gone by the time a
            // reply arrives. The time-out is cancelled before success runs, so it cannot fire
            // after a server has been found.
            if (GameCenter* r = GameCenter::Existing())
                r->RemoveMainEvent(CHECK_TIME_OUT_EVENT);
            if (success)
                success(base);
        },
        ping_dress, nullptr);
    // The null passed above as the failure callback means failed probes are not reported here;
    // this event ends the race. It stops the remaining transfers before showing the prompt, and
    // "Retry" calls the whole method again with the same arguments, which sends new probes and
    // arms a new time-out. That is why urls, success and ping_dress are captured by copy.
    root->AddDelayMainEvent(CHECK_TIME_OUT_EVENT, CHECK_TIME_OUT, false, [urls, success, ping_dress] {
        ViewManagerFace::Current().CloseCircleView();
        Engine::Http::Client::Shared().AbortAll();
        StaticServer::APIErrorReport("/ping.json", 404, "Failed to get server address");
        ViewManagerFace::Current().PopGeneralNetWorkErrorView(
            "Connection failed", "Retry",
            [urls, success, ping_dress] { GetServerAddress(urls, success, ping_dress); }, "Cancel", nullptr);
    });
}

}  // namespace TesselFrameWork
