/*
 * Sends HTTP requests and turns their replies into caller callbacks, tips and retry windows.
 * Request prepares a message (address, parameters, body) and passes it to HttpServerManager with
 * two handlers; the reply text comes back through SuccessCallback or FailedCallback, which Get,
 * Post and Upload route into the shared ReadSuccess and ReadFailure. Preparation rewrites url in
 * place, so it must run once, before the first Send. When the network is unreachable at sending,
 * the message goes to the manager as failed instead, and Retry in the windows leads to the
 * manager's ResendFailedMessage. HttpToolFields::open gates both sending and reading.
 */
#include "net/HttpRequestMessage.h"

#include <exception>

#include "core/config/AppConfig.h"
#include "core/root/GameCenter.h"
#include "core/script/ScriptNotice.h"
#include "core/script/ViewManagerFace.h"
#include "core/util/UtilTool.h"
#include "net/HttpResponse.h"
#include "net/HttpServerManager.h"
#include "net/HttpTool.h"
#include "net/StaticServer.h"
#include "platform/log/Logger.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

namespace {

constexpr const char* kNoNetwork = "Network Unavailable!";
constexpr const char* kNoNetworkContent =
    "Cannot connect to the Internet. Please check your network settings.";
constexpr const char* kConnectionFailed = "Connection failed!";
constexpr const char* kServerContent = "Cannot connect to the server, please try again later.";
constexpr const char* kRetry = "Retry";
constexpr const char* kCancel = "Cancel";
constexpr const char* kOfflineEvent = "Network_Unavailable";
// Chinese for "currently offline:"; the message's url is appended to it.
constexpr const char* kOfflinePrefix = "现在处于断网：";
// This envelope code brings no tip for Get and Post; Upload shows the tip regardless.
constexpr int32_t kNoTipCode = 140101;
// Silences the tip only when ReadFailure reads a Get; ReadSuccess does not look at it.
constexpr int32_t kNoGetFailureTipCode = 150103;
constexpr float kUploadResendDelay = 3.0f;

ViewManagerFace& Views() {
    return ViewManagerFace::Current();
}

// A caller's callback that raises must not end the reading of a reply twice.
void Guarded(const std::function<void()>& action) {
    // The readers call this from inside their catch blocks, where a further exception would leave
    // the reader before it reaches the error window.
    try {
        action();
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Error(std::string("HTTP callback: ") + e.what());
    } catch (...) {
        Engine::Logger::Instance().Error("HTTP callback: unknown error");
    }
}

}  // namespace

// The counter is raised before it is read: with the counter at 7, the new message gets 8.
HttpRequestMessage::HttpRequestMessage() : ReqUID(++_curReqUID) {}

std::string HttpRequestMessage::GetCurrentViewName() {
    const auto& name = Views().viewStateName;
    if (!name || name->empty())
        return ViewManagerFace::GENERAL_VIEW;
    return *name;
}

std::optional<std::string> HttpRequestMessage::GetCurrentMapName() {
    if (const MapManagerFields* map = MapManagerFields::Current())
        return map->mapName;
    return std::nullopt;
}

void HttpRequestMessage::ShowCircleView() {
    if (showCircle)
        Views().PopCircleView({}, -1);
}

void HttpRequestMessage::CloseCircleView() {
    // HttpTool is asked only when this message uses the circle, because && stops at a false
    // showCircle.
    if (showCircle && HttpTool::CheckCloseCircleView())
        Views().CloseCircleView();
}

void HttpRequestMessage::ShowErrorPage(const std::string& title, const std::string& content,
                                       const std::string& firstLabel, std::function<void()> first,
                                       const std::string& secondLabel, std::function<void()> second) {
    if (!showError)
        return;
    // The box's second action holds the message, so it stays alive until that action is released.
    auto self = shared_from_this();
    Views().PopPromptBoxView(title, content, firstLabel, std::move(first), secondLabel,
                             [self, second = std::move(second)] {
                                 // Goes straight to the view manager, so the circle closes
                                 // whatever showCircle or HttpTool says. The order after it is
                                 // fixed: the caller's second action, then retryCancelCallback.
                                 Views().CloseCircleView();
                                 if (second)
                                     second();
                                 if (self->retryCancelCallback)
                                     self->retryCancelCallback();
                             });
}

bool HttpRequestMessage::IsAccountUrl() const {
    // An exact match against the full address, so it can hold only after Prepare has put the
    // server in front of url. A Get with parameters does not match, since its url ends in a query.
    return url == AppConfig::endpoints().defaultGameServer + "/api/v1/user/account/";
}

void HttpRequestMessage::Request(const std::shared_ptr<HttpRequestMessage>& message, bool retry) {
    if (!HttpToolFields::open || !message)
        return;
    message->ShowCircleView();
    // A retry must skip Prepare: PrepareKind has already changed url, and a second pass would turn
    // base + "/a" into base + base + "/a".
    if (!retry)
        message->Prepare();
    message->Send();
}

void HttpRequestMessage::Prepare() {
    const std::string paramText = ParamText(data);
    ParamsRead read = ReadParams(paramText);
    if (!read.error.empty())
        Engine::Logger::Instance().Warning("HTTP parameters of " + url + " do not read: " + read.error);
    // Whatever was read is kept even after a warning. A Get builds its query from businessData,
    // while a Post body comes from paramText and does not depend on this read.
    businessData = std::move(read.params);
    PrepareKind(paramText);
}

HttpReplyHandler HttpRequestMessage::SuccessHandler() {
    // The handler shares ownership, which keeps the message alive until the reply arrives. The
    // message must already be held by a shared_ptr, or shared_from_this throws.
    auto self = shared_from_this();
    return [self](const std::string& text) { self->SuccessCallback(text); };
}

HttpReplyHandler HttpRequestMessage::FailedHandler() {
    auto self = shared_from_this();
    return [self](const std::string& text) { self->FailedCallback(text); };
}

void HttpRequestMessage::Send() {
    HttpServerManager* manager = HttpServerManager::Get();
    if (!manager) {
        Engine::Logger::Instance().Error("HTTP: no request manager for " + url);
        return;
    }
    if (!UtilTool::netWorkReachable()) {
        SendOffline();
        return;
    }
    auto self = shared_from_this();
    // Uploads have their own sending call, which takes no request type.
    if (dynamic_cast<HttpRequestMessageUpload*>(this))
        manager->SendUpload(self, SuccessHandler(), FailedHandler());
    else
        manager->SendRequest(self, ReqType(), SuccessHandler(), FailedHandler());
}

void HttpRequestMessage::SendOffline() {
    // The message is handed over before the window opens, because the window's Retry asks the
    // manager to resend and does not call Send again.
    if (HttpServerManager* manager = HttpServerManager::Get())
        manager->HandleFailedResponse(shared_from_this(), SuccessHandler(), FailedHandler());
    CloseCircleView();
    ReportOffline();
}

void HttpRequestMessage::ReportOffline() {
    auto self = shared_from_this();
    const int32_t code = OfflineCode();
    GameCenter* root = GameCenter::Existing();
    // During start loading the failure callback is put off by a delay of 3, and the window has a
    // single Retry button. It bypasses ShowErrorPage, so it appears even when showError is false.
    if (root && root->isStartLoading) {
        root->AddDelayMainEvent("DelayPopWindow", 3.0f, false, [self, code] {
            if (self->failedCallback)
                self->failedCallback(code, kNoNetwork, "");
        });
        Views().PopPromptBoxViewAndCloseAction(
            kNoNetwork, kNoNetworkContent, kRetry, [self] { self->ResendFailedMessage(false); },
            retryCancelCallback);
        return;
    }
    // Outside start loading the callback runs at once, before the window, and also when showError
    // suppresses that window.
    if (failedCallback)
        failedCallback(code, kNoNetwork, "");
    ShowErrorPage(
        kNoNetwork, kNoNetworkContent, kRetry, [self] { self->ResendFailedMessage(true); }, kCancel,
        [self] { self->OfflineCancel(); });
}

void HttpRequestMessage::OfflineCancel() {
    Views().CloseCircleView();
    ScriptNotice::Send(kOfflineEvent, std::string(kOfflinePrefix) + url);
}

// Resends when the network is back, otherwise asks again. Example: Retry while offline sets
// popedErrorWindow and opens a window; its Retry clears the flag and calls this again, which
// either opens another window or, once online, lets the manager resend.
void HttpRequestMessage::ResendFailedMessage(bool haveTwoBtn) {
    if (UtilTool::netWorkReachable()) {
        // The flag is shared by all messages. While a window is marked open, other resend calls
        // made online do nothing.
        if (popedErrorWindow)
            return;
        if (HttpServerManager* manager = HttpServerManager::Get())
            manager->ResendFailedMessage();
        return;
    }
    popedErrorWindow = true;
    auto self = shared_from_this();
    auto again = [self, haveTwoBtn] {
        // Must be cleared before the call below, which would otherwise return at the flag check
        // once the network is reachable.
        popedErrorWindow = false;
        self->ResendFailedMessage(haveTwoBtn);
    };
    if (haveTwoBtn) {
        ShowErrorPage(kNoNetwork, kNoNetworkContent, kRetry, again, kCancel, [self] {
            Views().CloseCircleView();
            popedErrorWindow = false;
            ScriptNotice::Send(kOfflineEvent, std::string(kOfflinePrefix) + self->url);
        });
    } else {
        Views().PopPromptBoxViewAndCloseAction(kNoNetwork, kNoNetworkContent, kRetry, again,
                                               retryCancelCallback);
    }
}

// ---- Preparing ----

void HttpRequestMessageGet::PrepareKind(const std::string&) {
    std::string full = AppConfig::GetAPIAddress() + url;
    // The question mark is added only when there are parameters: "/a" stays base + "/a", or
    // becomes base + "/a?" + query.
    if (!businessData.empty())
        full += "?" + BuildQuery(businessData);
    url = std::move(full);
    postData.clear();
}

namespace {
std::string PostBase(const std::string& path) {
    // The text may stand anywhere in the path; feedback requests go to the public server, the rest
    // to the API address.
    return path.find("/user/feedback/") != std::string::npos ? AppConfig::GetPublicServerAPIAddress()
                                                             : AppConfig::GetAPIAddress();
}
}  // namespace

void HttpRequestMessagePost::PrepareKind(const std::string& paramText) {
    url = PostBase(url) + url;
    // The body is the parameter text as given, compressed when gzip is set, not a text rebuilt
    // from businessData.
    postData = gzip ? StaticServer::GZipFromStrToBytes(paramText) : paramText;
}

void HttpRequestMessageUpload::PrepareKind(const std::string&) {
    url = PostBase(url) + url;
    postData.clear();
}

// ---- Reading replies ----

namespace {

enum class Kind { Get, Post, Upload };

// The reply's envelope; an unreadable reply throws, so that it is handled as
// a program exception.
EnvelopeRead ReadableEnvelope(const std::string& text) {
    EnvelopeRead read = ReadEnvelope(text);
    if (read.outcome == EnvelopeRead::Outcome::Unreadable)
        throw std::runtime_error(read.error);
    return read;
}

// A server error the reader is shown: the tip when tip says so; a failed
// upload is sent again after a while.
void ShowServerError(const std::shared_ptr<HttpRequestMessage>& self, Kind kind, bool tip,
                     const std::string& text) {
    if (tip)
        Views().PopTipView(text);
    // The resend does not depend on tip, but it needs the root object; without one, nothing is
    // scheduled.
    if (kind == Kind::Upload)
        if (GameCenter* root = GameCenter::Existing())
            root->AddDelayMainEvent("HttpUploadResend", kUploadResendDelay, false,
                                    [self] { self->ResendFailedMessage(true); });
}

// The success reader shared by the kinds; `kind` picks the differences.
void ReadSuccess(HttpRequestMessage& message, Kind kind, const std::string& text) {
    // Closed before the open check, so a reply arriving after the switch went off still releases
    // the circle; that reply then reaches no callback.
    message.CloseCircleView();
    if (!HttpToolFields::open)
        return;
    auto self = message.shared_from_this();
    std::string content;
    bool windowAndRetry = true;
    // Callbacks run inside this try as well: a std::exception from successCallback is handled like
    // an unreadable reply, so failedCallback then runs with -2.
    try {
        const EnvelopeRead read = ReadableEnvelope(text);
        if (read.ok()) {
            const HttpResponse& envelope = read.envelope;
            if (envelope.code == 0) {
                if (message.successCallback)
                    message.successCallback(text);
                return;
            }
            // A code other than 0 passes the envelope's json here, whereas ReadFailure passes the
            // whole reply text.
            if (message.failedCallback)
                message.failedCallback(envelope.code, envelope.message, envelope.json);
            if (message.showError) {
                // With code 140101 a Post shows no tip and an Upload does; with 150103 a Get still
                // shows one here, unless it is the account address.
                const bool tip =
                    kind == Kind::Upload || (envelope.code != kNoTipCode && !message.IsAccountUrl());
                ShowServerError(self, kind, tip, envelope.message);
            }
            return;
        }
        if (message.failedCallback)
            message.failedCallback(-2, "", text);
        content = kind == Kind::Get ? kServerContent : "Program exception";
        // An upload whose reply reads but is not ok ends with the callback alone: no window and no
        // handover to the manager.
        if (kind == Kind::Upload)
            windowAndRetry = false;
    } catch (const std::exception& e) {
        const std::string what = e.what();
        Guarded([&] {
            if (message.failedCallback)
                message.failedCallback(-2, kind == Kind::Upload ? what : "", text);
        });
        content = kind == Kind::Get ? "program exception" : "Program exception";
    }
    if (!windowAndRetry || !message.showError)
        return;
    HttpServerManager* manager = HttpServerManager::Get();
    if (manager)
        manager->HandleFailedResponse(
            self, [self](const std::string& t) { self->SuccessCallback(t); },
            [self](const std::string& t) { self->FailedCallback(t); });
    std::function<void()> retry;
    // A Get's Retry goes straight to the manager; the other kinds first check the network through
    // ResendFailedMessage(true).
    if (kind == Kind::Get)
        retry = [] {
            if (HttpServerManager* m = HttpServerManager::Get())
                m->ResendFailedMessage();
        };
    else
        retry = [self] { self->ResendFailedMessage(true); };
    message.ShowErrorPage(kConnectionFailed, content, kRetry, retry, kCancel,
                          [self] { self->CloseCircleView(); });
}

void ReadFailure(HttpRequestMessage& message, Kind kind, const std::string& text,
                 const std::function<void()>& offline) {
    message.CloseCircleView();
    if (!HttpToolFields::open)
        return;
    auto self = message.shared_from_this();
    // Offline, the text is not read at all. Uploads skip this check and go on to read the reply.
    if (kind != Kind::Upload && !UtilTool::netWorkReachable()) {
        offline();
        return;
    }
    try {
        const EnvelopeRead read = ReadableEnvelope(text);
        if (read.ok()) {
            const HttpResponse& envelope = read.envelope;
            // Code 0 has no special meaning here: a readable envelope on this path is reported as
            // a failure with its own code.
            if (message.failedCallback)
                message.failedCallback(envelope.code, envelope.message, text);
            if (message.showError) {
                bool tip = envelope.code != kNoTipCode && !message.IsAccountUrl();
                if (kind == Kind::Get && envelope.code == kNoGetFailureTipCode)
                    tip = false;
                if (kind == Kind::Upload)
                    tip = true;
                ShowServerError(self, kind, tip, envelope.message);
            }
            return;
        }
        if (message.failedCallback)
            message.failedCallback(-2, "", text);
    } catch (const std::exception&) {
        const std::string language = UtilTool::GetLanguageOr("lag_network_content", kServerContent);
        Guarded([&] {
            // -3 marks a failure reply that raised an exception, against -2 for one that reads but
            // is not ok. The localized text fills both the message and the reply argument.
            if (message.failedCallback)
                message.failedCallback(-3, language, language);
        });
    }
    // Reached after both -2 and -3, for uploads too; ShowErrorPage itself checks showError.
    message.ShowErrorPage(
        kConnectionFailed, kServerContent, kRetry, [self] { self->ResendFailedMessage(true); }, kCancel,
        [self] { self->CloseCircleView(); });
}

}  // namespace

void HttpRequestMessageGet::SuccessCallback(const std::string& text) {
    ReadSuccess(*this, Kind::Get, text);
}
void HttpRequestMessageGet::FailedCallback(const std::string& text) {
    // Capturing plain this is enough, because ReadFailure runs the action before it returns.
    ReadFailure(*this, Kind::Get, text, [this] { ReportOffline(); });
}
void HttpRequestMessagePost::SuccessCallback(const std::string& text) {
    ReadSuccess(*this, Kind::Post, text);
}
void HttpRequestMessagePost::FailedCallback(const std::string& text) {
    ReadFailure(*this, Kind::Post, text, [this] { ReportOffline(); });
}
void HttpRequestMessageUpload::SuccessCallback(const std::string& text) {
    ReadSuccess(*this, Kind::Upload, text);
}
void HttpRequestMessageUpload::FailedCallback(const std::string& text) {
    // The offline action is empty because ReadFailure does not call it for uploads.
    ReadFailure(*this, Kind::Upload, text, [] {});
}

}  // namespace TesselFrameWork
