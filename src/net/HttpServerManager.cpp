/*
 * Sends request messages, follows each to its outcome and repeats the failed ones. A message in
 * flight is in sendRequests; after a failure it joins failedWaittingRequests while attempts
 * remain, or failedRequests, which waits for ResendFailedMessage, when it shows errors.
 * OnCompleted moves messages between these lists, calls the handlers, then has ContinueRequest
 * send one waiting message. ReqUID identifies a message throughout, and a message may be waiting
 * and in flight at once. GetServerAddress is separate: it probes several addresses in parallel and
 * takes the first good answer.
 */
#include "net/HttpServerManager.h"

#include <algorithm>

#include "core/root/GameCenter.h"
#include "core/script/ViewManagerFace.h"
#include "core/startup/StartupRecords.h"
#include "core/threads/LoomSingleton.h"
#include "core/time/TimeTool.h"
#include "core/util/UtilTool.h"
#include "net/HttpResponse.h"
#include "net/HttpTool.h"
#include "net/StaticServer.h"
#include "platform/log/Logger.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

using Engine::Http::Client;
using Engine::Http::Method;
using Engine::Http::RequestPtr;
using Engine::Http::ResponsePtr;

HttpServerManager* HttpServerManager::Get() {
    GameCenter* root = GameCenter::Existing();
    return root ? root->mHttpServerManager.get() : nullptr;
}

HttpServerManager::~HttpServerManager() {
    Dispos();
}

// Gives the index of the first entry with the message's ReqUID, or -1. Entries without a message
// are skipped, but `message` itself must not be null.
int HttpServerManager::CheckRequest(const std::vector<HttpQueueData>& requests,
                                    const HttpRequestMessagePtr& message) {
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (requests[i].Message && requests[i].Message->ReqUID == message->ReqUID)
            return static_cast<int>(i);
    return -1;
}

void HttpServerManager::RecordRequest(const HttpRequestMessagePtr& message, const RequestPtr& request) {
    if (CheckRequest(sendRequests, message) >= 0)
        return;
    // The handlers stay null because the completion closure carries them. Entries of the two
    // failed lists keep theirs, since a later send needs them.
    sendRequests.push_back({message, request, nullptr, nullptr});
}

void HttpServerManager::SendRequest(const HttpRequestMessagePtr& message, Method methods,
                                    HttpReplyHandler successCallback, HttpReplyHandler failedCallback) {
    DoRequest(message, methods, std::move(successCallback), std::move(failedCallback));
}

void HttpServerManager::SendUpload(const HttpRequestMessagePtr& message, HttpReplyHandler successCallback,
                                   HttpReplyHandler failedCallback) {
    DoUpload(message, std::move(successCallback), std::move(failedCallback));
}

RequestPtr HttpServerManager::MakeRequest(const HttpRequestMessagePtr& message, Method method,
                                          const HttpReplyHandler& success, const HttpReplyHandler& failed,
                                          bool feedback) {
    // The closures hold the manager weakly and the message strongly: the message lives until its
    // reply is handled, and a reply arriving after the manager is gone is dropped.
    std::weak_ptr<HttpServerManager> weak = weak_from_this();
    auto request = Engine::Http::Request::Make(
        message->url, method,
        [weak, message, success, failed](const RequestPtr& request, const ResponsePtr& response) {
            // The handling runs from the main-thread queue, on a later frame.
            LoomSingleton::_QueueOnMainThread([weak, message, request, response, success, failed] {
                if (auto self = weak.lock())
                    self->OnCompleted(message, request, response, success, failed);
            });
        });
    // Built anew for each send, so a resend does not reuse the headers of the failed attempt.
    const HeaderMap headers =
        feedback ? HttpTool::GetFeedbackRequestHeader(&message->businessData, "application/json")
                 : HttpTool::GetRequestHeaders(&message->businessData, "application/json", message->token,
                                               message->gzip);
    for (const auto& [name, value] : headers) {
        // Keeps the timestamp this send carries in its headers; a resend overwrites it.
        if (name == "timestamp")
            message->timestamp = value;
        request->SetHeader(name, value);
    }
    // Read at send time, so a resend gets the value left by the latest outcome, not the one its
    // first attempt had.
    request->timeout = TIME_OUT;
    request->connectTimeout = TIME_OUT;
    request->disableCache = true;
    request->disableCookies = true;
    if (method != Method::Get)
        request->rawBody = message->postData;
    return request;
}

void HttpServerManager::DoRequest(const HttpRequestMessagePtr& message, Method methods,
                                  HttpReplyHandler success, HttpReplyHandler failed) {
    // ContinueRequest can pick a waiting message that is still in flight. The repeat stops here,
    // before requestNum is raised, so it costs no attempt.
    if (CheckRequest(sendRequests, message) >= 0)
        return;
    // This path recognises feedback by its address, whereas DoUpload goes by uploadType.
    const bool feedback = message->url.find("user/feedback") != std::string::npos;
    RequestPtr request = MakeRequest(message, methods, success, failed, feedback);
    Client::Shared().Send(request);
    ++message->requestNum;
    RecordRequest(message, request);
}

void HttpServerManager::DoUpload(const HttpRequestMessagePtr& message, HttpReplyHandler success,
                                 HttpReplyHandler failed) {
    if (CheckRequest(sendRequests, message) >= 0)
        return;
    const bool feedback = message->uploadType == UploadType::Feedback;
    RequestPtr request = MakeRequest(message, Method::Post, success, failed, feedback);
    request->formFields = BuildFormFields(message->businessData);
    // Each file becomes its own part: a group "pics" with two files gives two parts named "pics"
    // that differ in file name.
    for (const auto& group : message->uploadFiles)
        for (const auto& [fileName, bytes] : group.files)
            request->formFiles.push_back({group.param_name, fileName, bytes, "application/octet-stream"});
    if (request->formFields.empty() && request->formFiles.empty())
        request->rawBody = message->postData;
    Client::Shared().Send(request);
    ++message->requestNum;
    RecordRequest(message, request);
}

void HttpServerManager::OnCompleted(const HttpRequestMessagePtr& message, const RequestPtr& request,
                                    const ResponsePtr& response, const HttpReplyHandler& success,
                                    const HttpReplyHandler& failed) {
    if (request)
        request->requesting = false;
    // Has to come before ContinueRequest: a message still listed here counts as running, and
    // DoRequest or DoUpload would drop its retry.
    if (int index = CheckRequest(sendRequests, message); index >= 0)
        sendRequests.erase(sendRequests.begin() + index);
    if (request && request->IsFinished() && response && response->IsSuccess()) {
        // A retried message can still have an entry in the waiting list, because ContinueRequest
        // puts it back before sending. Left there, it would be sent again after succeeding.
        RemoveSuccessRequest(request->url, message->ReqUID);
        ResetTimeOut();
        if (success)
            success(response->body);
    } else {
        if (response) {
            const EnvelopeRead read = ReadEnvelope(response->body);
            // A 403 hands the server's time to TimeTool if the body reads as an envelope. The
            // first one also sets the mark that HandleFailedResponse turns into one extra attempt;
            // later ones find it non-zero and change nothing.
            if (response->status == 403) {
                if (read.ok())
                    TimeTool::SetResponseTime(read.envelope.timestamp);
                if (message->errorCode403Num == 0)
                    message->errorCode403Num = 1;
            }
        }
        // The lists and requestNum are updated before the handler runs, so the handler sees the
        // message as the retry decision left it. It runs after every failed attempt, not just the
        // last.
        HandleFailedResponse(message, success, failed);
        if (failed)
            failed(GetErrorMsg(request, response));
    }
    ContinueRequest();
}

void HttpServerManager::HandleFailedResponse(const HttpRequestMessagePtr& message, HttpReplyHandler success,
                                             HttpReplyHandler failed) {
    if (message->requestNum >= message->maxRetryNum) {
        // With maxRetryNum 1, a 403 on the first send takes requestNum from 1 back to 0 and the
        // mark from 1 to 2, so the message joins the waiting list although its attempts were used
        // up. At 2 the mark grants nothing more.
        if (message->errorCode403Num == 1) {
            --message->requestNum;
            message->errorCode403Num = 2;
        } else {
            // Without showError the message is not kept for a manual resend. With it, one entry
            // per ReqUID is enough.
            if (!message->showError || CheckRequest(failedRequests, message) >= 0)
                return;
            // The count starts over so that a resend from the prompt has its full number of
            // attempts again.
            message->requestNum = 0;
            failedRequests.push_back({message, nullptr, std::move(success), std::move(failed)});
            return;
        }
    }
    // A message put back by ContinueRequest is already listed; a second entry would double its
    // retries.
    if (CheckRequest(failedWaittingRequests, message) >= 0)
        return;
    failedWaittingRequests.push_back({message, nullptr, std::move(success), std::move(failed)});
}

void HttpServerManager::SendByKind(const HttpQueueData& entry) {
    // The type decides, not ReqType(), because plain posts and uploads both report Post and only
    // DoUpload adds the form fields and files.
    if (dynamic_cast<HttpRequestMessageUpload*>(entry.Message.get()))
        DoUpload(entry.Message, entry.SuccessCallback, entry.FailedCallback);
    else
        DoRequest(entry.Message, entry.Message->ReqType(), entry.SuccessCallback, entry.FailedCallback);
}

void HttpServerManager::ContinueRequest() {
    if (failedWaittingRequests.empty())
        return;
    // A copy, since the erase below would leave a reference dangling.
    HttpQueueData head = failedWaittingRequests.front();
    failedWaittingRequests.erase(failedWaittingRequests.begin());
    // Returns to the tail before it is sent, so waiting messages take turns. With maxRetryNum 3
    // and requestNum 1 it stays listed during the send; at requestNum 3 it leaves the list with
    // this send.
    if (head.Message->requestNum < head.Message->maxRetryNum)
        failedWaittingRequests.push_back(head);
    SendByKind(head);
}

void HttpServerManager::ResendFailedMessage() {
    if (!UtilTool::netWorkReachable()) {
        // While the network is down the failed messages stay put and the check repeats after a
        // delay of 3. The flag allows one pending check, however often the resend is asked for.
        if (sendingFailed)
            return;
        sendingFailed = true;
        std::weak_ptr<HttpServerManager> weak = weak_from_this();
        LoomSingleton::QueueOnMainThread(3.0f, [weak] {
            if (auto self = weak.lock()) {
                self->sendingFailed = false;
                self->ResendFailedMessage();
            }
        });
        return;
    }
    // The list is emptied first, so a message that fails again can be added anew instead of being
    // taken for one already listed.
    std::vector<HttpQueueData> kept;
    kept.swap(failedRequests);
    for (const auto& entry : kept) {
        entry.Message->ShowCircleView();
        entry.Message->requestNum = 0;
        SendByKind(entry);
    }
    ContinueRequest();
}

void HttpServerManager::CheckDoFailedCallback(const HttpRequestMessagePtr& message) {
    if (!message->removeCanDoCallback)
        return;
    if (message->failedCallback) {
        // The callback is taken out of the message before it is called. It thus runs once at most,
        // even if the message sits in two lists or the callback itself triggers another removal.
        auto callback = std::move(message->failedCallback);
        message->failedCallback = nullptr;
        callback(INITIATIVE_REMOVE, "-4", "");
    }
}

void HttpServerManager::RemoveOnePageRequest(const std::string& pageName, bool force) {
    std::optional<std::string> currentScene;
    // During a scene load no current scene is set, which switches off the comparison by scene
    // further down.
    if (const MapManagerFields* map = MapManagerFields::Current(); map && !map->isLoading)
        currentScene = map->mapName;

    tempList.clear();
    for (const auto& entry : sendRequests) {
        // A finished request is left alone unless forced, because its handling is already on its
        // way through the main-thread queue.
        const bool finished = entry.Request && entry.Request->IsFinished();
        if (force || (!finished && entry.Message->pageName == pageName && entry.Message->allowRemove))
            tempList.push_back(entry);
    }
    for (const auto& entry : tempList) {
        // The index is looked up for each entry because every erase shifts the ones behind it.
        sendRequests.erase(sendRequests.begin() + CheckRequest(sendRequests, entry.Message));
        if (entry.Request) {
            // Detached before the abort, so the aborted request does not come back through
            // OnCompleted as a failure and get retried.
            entry.Request->DetachCompletion();
            Client::Shared().Abort(entry.Request, true);
        }
        CheckDoFailedCallback(entry.Message);
    }
    tempList.clear();

    for (auto* list : {&failedWaittingRequests, &failedRequests}) {
        for (const auto& entry : *list) {
            const auto& m = *entry.Message;
            // Messages not in flight are also dropped when they belong to another scene: one made
            // in "A" goes while "B" is current, even with allowRemove false. One without a mapName
            // is judged by page alone.
            const bool otherScene = currentScene && m.mapName && *m.mapName != *currentScene;
            if (force || otherScene || (m.pageName == pageName && m.allowRemove))
                tempList.push_back(entry);
        }
        for (const auto& entry : tempList) {
            list->erase(list->begin() + CheckRequest(*list, entry.Message));
            CheckDoFailedCallback(entry.Message);
        }
        tempList.clear();
    }
}

void HttpServerManager::ActivelyRemoveRequest(const std::string& url) {
    for (auto* list : {&sendRequests, &failedWaittingRequests, &failedRequests}) {
        // Matches are moved out first and their callbacks run after the walk, so a callback that
        // sends a new message cannot invalidate the iterator. The address must be equal in full,
        // unlike HttpServer's substring match.
        std::vector<HttpQueueData> removed;
        for (auto it = list->begin(); it != list->end();) {
            if (it->Message->url == url) {
                removed.push_back(*it);
                it = list->erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& entry : removed) {
            if (entry.Request) {
                entry.Request->DetachCompletion();
                Client::Shared().Abort(entry.Request, true);
            }
            CheckDoFailedCallback(entry.Message);
        }
    }
}

void HttpServerManager::Retry(const std::function<void()>& action, const HttpRequestMessagePtr& message) {
    // Clears every message with this address from all three lists, so what `action` sends does not
    // run beside an old attempt. Failure callbacks that the removal allows run before `action`.
    if (message)
        ActivelyRemoveRequest(message->url);
    if (action)
        action();
}

void HttpServerManager::Dispos() {
    failedWaittingRequests.clear();
    failedRequests.clear();
    // Unlike the removals, this tells no one: requests are detached and aborted, and
    // CheckDoFailedCallback is not called.
    for (const auto& entry : sendRequests) {
        if (entry.Request) {
            entry.Request->DetachCompletion();
            Client::Shared().Abort(entry.Request, true);
        }
    }
    sendRequests.clear();
    ResetTimeOut();
}

std::vector<HttpQueueData> HttpServerManager::GetAllRequest(std::vector<HttpQueueData>* cache) const {
    // `cache` is copied and stays unchanged. The result is its entries followed by the messages in
    // flight; the two failed lists are left out.
    std::vector<HttpQueueData> all = cache ? *cache : std::vector<HttpQueueData>{};
    all.insert(all.end(), sendRequests.begin(), sendRequests.end());
    return all;
}

void HttpServerManager::RemoveSuccessRequest(const std::string& url, int64_t reqID) {
    failedWaittingRequests.erase(std::remove_if(failedWaittingRequests.begin(), failedWaittingRequests.end(),
                                                [&](const HttpQueueData& entry) {
                                                    return entry.Message->ReqUID == reqID &&
                                                           entry.Message->url == url;
                                                }),
                                 failedWaittingRequests.end());
}

std::string HttpServerManager::GetErrorMsg(const RequestPtr& request, const ResponsePtr& response) {
    // An error reply is passed on as received. Without a response an envelope is written here, so
    // the failure handlers get JSON text in that case too.
    if (request && response)
        return response->body;
    HttpResponse envelope;
    if (UtilTool::netWorkReachable()) {
        envelope.code = ERROR_CODE;
        envelope.message = "Connection Failed";
    } else {
        envelope.code = NETWORK_UNAVAILABLE;
        envelope.message = "Network Unavailable!";
    }
    // Reached only without a response. It runs before the ContinueRequest at the end of
    // OnCompleted, so the retry sent there already uses this time-out.
    TIME_OUT = FAILED_TIME_OUT;
    return WriteEnvelope(envelope);
}

// ---- The server race's probe wave ----

namespace {

// State shared by the probes of one GetServerAddress call. Each probe's completion holds it, so it
// lives until the last has reported.
struct ProbeWave : std::enable_shared_from_this<ProbeWave> {
    bool isSuccess = false;
    std::function<void(const std::string&)> success;
    std::vector<std::string> urls;
    std::string ping_dress;
    std::weak_ptr<HttpServerManager> manager;
    std::function<void()> retry;  // made on first use, then reused
    // This wave's failed probes: the all-failed prompt comes once every probe
    // of the wave has failed, whatever earlier waves left in failedCount.
    std::size_t failures = 0;

    void Failed() {
        ++HttpServerManager::failedCount;
        // Equality makes the prompt appear once. With three addresses, failures 1 and 2 return
        // here and the third goes on.
        if (++failures != urls.size())
            return;
        StaticServer::APIErrorReport("/ping.json", 404, "Failed to get server address");
        if (!retry) {
            // Captures copies of the fields rather than the wave, which would otherwise own a
            // closure that owns it and never be freed. Pressing the button starts a new wave with
            // its own count.
            retry = [urls = urls, success = success, ping = ping_dress, manager = manager] {
                HttpServerManager::TIME_OUT = HttpServerManager::FAILED_TIME_OUT;
                HttpServerManager::failedCount = 0;
                if (auto owner = manager.lock())
                    owner->GetServerAddress(urls, success, ping, nullptr);
            };
        }
        // The second button has no action, so the prompt shows "Retry" alone.
        ViewManagerFace::Current().PopGeneralNetWorkErrorView("Connection failed", "Retry", retry, "Cancel",
                                                              nullptr);
    }

    void Completed(const std::string& base, const RequestPtr& request, const ResponsePtr& response) {
        // Once one address has won, later answers are ignored, good or bad, and are not counted as
        // failures.
        if (isSuccess)
            return;
        // A probe that fails this test is only counted; the individual reports below are for
        // replies that arrived but were refused.
        const bool good =
            request && request->IsFinished() && response && response->IsSuccess() && !response->body.empty();
        if (good) {
            const JsonRead<ServerAddressResponse> read = StartupRecords::ReadServerAddress(response->body);
            if (read.ok() && read.record->code == 0) {
                // Set before the callback, and the winner is passed as the bare base address,
                // without the ping path.
                isSuccess = true;
                if (success)
                    success(base);
                return;
            }
            // A readable reply with a non-zero code is reported under that code, an unreadable one
            // under 500; both then count as failed probes.
            if (read.ok())
                StaticServer::APIErrorReport(base + "/ping.json", read.record->code, "server error!");
            else
                StaticServer::APIErrorReport(base + "/ping.json", 500,
                                             read.error.empty() ? "empty reply" : read.error);
        }
        Failed();
    }
};

}  // namespace

void HttpServerManager::GetServerAddress(const std::vector<std::string>& urls,
                                         std::function<void(const std::string&)> success,
                                         const std::string& ping_dress, std::function<void()>) {
    auto wave = std::make_shared<ProbeWave>();
    wave->success = std::move(success);
    wave->urls = urls;
    wave->ping_dress = ping_dress;
    wave->manager = weak_from_this();
    // All probes start together and the first good reply wins, whatever its position in `urls`. An
    // empty list sends nothing, so neither `success` nor the prompt follows.
    for (const std::string& base : urls) {
        // Probes are not recorded in sendRequests, so page removals and Dispos do not abort them.
        // Their completions are handled directly, not through the main-thread queue as in
        // MakeRequest.
        auto request =
            Engine::Http::Request::Make(base + ping_dress, Method::Get,
                                        [wave, base](const RequestPtr& request, const ResponsePtr& response) {
                                            wave->Completed(base, request, response);
                                        });
        request->SetHeader("Content-Type", "application/json");
        request->timeout = TIME_OUT;
        request->connectTimeout = TIME_OUT;
        Client::Shared().Send(request);
    }
}

}  // namespace TesselFrameWork
