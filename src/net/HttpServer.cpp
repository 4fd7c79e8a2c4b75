/*
 * Sends multipart uploads through the shared client and keeps at most MAX_REQUESTS of them
 * running. Send either starts an upload or stores a closure that repeats the call; OnCompleted and
 * the removals by view or address release places, then let ContinueRequest run the stored
 * closures. inFlight_ alone decides how many places are taken, while allReqQueues serves Clear and
 * allRequests serves removal by view. Completions and stored closures hold the server weakly, so
 * one that runs after its destruction does nothing.
 */
#include "net/HttpServer.h"

#include <algorithm>

#include "core/root/GameCenter.h"
#include "net/HttpResponse.h"
#include "net/HttpTool.h"

namespace TesselFrameWork {

using Engine::Http::Client;
using Engine::Http::RequestPtr;
using Engine::Http::ResponsePtr;

HttpServer* HttpServer::Get() {
    GameCenter* root = GameCenter::Existing();
    return root ? root->mHttpServer.get() : nullptr;
}

HttpServer::~HttpServer() {
    Clear();
}

std::string HttpServer::GetCurrentViewName() {
    return HttpRequestMessage::GetCurrentViewName();
}

std::size_t HttpServer::RegisteredCount(const std::string& viewName) const {
    auto found = allRequests.find(viewName);
    return found == allRequests.end() ? 0 : found->second.size();
}

void HttpServer::SendUploadHttp(const std::string& url, Success action, const BusinessData& data,
                                const std::string& contentType, const std::optional<std::string>& token,
                                const BusinessData& formData, const UploadFileMap& file, Failure error,
                                UploadType uploadType, bool needRemove) {
    // The single map becomes one group, and the false leaves arraysAsFields off, so a list value
    // goes out as one field holding its text.
    auto upload = std::make_shared<Upload>(Upload{url,
                                                  std::move(action),
                                                  data,
                                                  contentType,
                                                  token,
                                                  formData,
                                                  {HttpFileParam{"files[]", file}},
                                                  false,
                                                  std::move(error),
                                                  uploadType});
    Send(std::move(upload), needRemove);
}

void HttpServer::SendUploadHttpFiles(const std::string& url, Success action, const BusinessData& data,
                                     const std::string& contentType, const std::optional<std::string>& token,
                                     const BusinessData& formData, const std::vector<HttpFileParam>& file,
                                     Failure error, UploadType uploadType, bool needRemove) {
    auto upload = std::make_shared<Upload>(Upload{url, std::move(action), data, contentType, token, formData,
                                                  file, true, std::move(error), uploadType});
    Send(std::move(upload), needRemove);
}

void HttpServer::Send(std::shared_ptr<Upload> upload, bool needRemove) {
    if (request_Num() >= MAX_REQUESTS) {
        // The repeat is not removable by view.
        std::weak_ptr<HttpServer> weak = weak_from_this();
        // The closure shares the upload's inputs only: headers and time-outs are made when it
        // finally goes out, not when it was deferred.
        requestQueues.push_back([weak, upload] {
            if (auto self = weak.lock())
                self->Send(upload, false);
        });
        return;
    }
    std::weak_ptr<HttpServer> weak = weak_from_this();
    auto request =
        Engine::Http::Request::Make(upload->url, Engine::Http::Method::Post,
                                    [weak, upload](const RequestPtr& r, const ResponsePtr& response) {
                                        if (auto self = weak.lock())
                                            self->OnCompleted(r, response, upload);
                                    });
    const HeaderMap headers =
        upload->uploadType == UploadType::Feedback
            ? HttpTool::GetFeedbackRequestHeader(&upload->data, "application/json")
            : HttpTool::GetRequestHeaders(&upload->data, upload->contentType, upload->token, false);
    for (const auto& [name, value] : headers)
        request->SetHeader(name, value);
    // Null values get no field. With arraysAsFields, ids = [3, null, 5] becomes two fields, ids=3
    // and ids=5.
    for (const auto& [key, value] : upload->formData) {
        if (value.IsNull())
            continue;
        if (upload->arraysAsFields && value.kind == ParamValue::Kind::List) {
            for (const auto& element : value.list)
                if (!element.IsNull())
                    request->formFields.emplace_back(key, element.ToText());
            continue;
        }
        request->formFields.emplace_back(key, value.ToText());
    }
    for (const auto& group : upload->files)
        for (const auto& [fileName, bytes] : group.files)
            request->formFiles.push_back({group.param_name, fileName, bytes, "application/octet-stream"});
    request->timeout = TIME_OUT;
    request->connectTimeout = TIME_OUT;
    // The place is taken before the client gets the request, so a release on completion finds it.
    inFlight_.insert(request);
    Client::Shared().Send(request);
    allReqQueues.push_back(request);
    if (needRemove)
        allRequests[GetCurrentViewName()].push_back(request);
}

// The set makes a second release of the same request harmless: it returns false and request_Num
// stays as it was.
bool HttpServer::Release(const RequestPtr& request) {
    return inFlight_.erase(request) > 0;
}

void HttpServer::ContinueRequest() {
    while (request_Num() < MAX_REQUESTS && !requestQueues.empty()) {
        // The closure leaves the queue before it runs. Send then finds a free place and takes it,
        // so the loop ends at ten uploads or an empty queue.
        auto next = std::move(requestQueues.front());
        requestQueues.pop_front();
        next();
    }
}

void HttpServer::OnCompleted(const RequestPtr& request, const ResponsePtr& response,
                             const std::shared_ptr<Upload>& upload) {
    auto registered = allRequests.find(GetCurrentViewName());
    if (registered != allRequests.end()) {
        auto& list = registered->second;
        list.erase(std::remove(list.begin(), list.end(), request), list.end());
    }
    allReqQueues.erase(std::remove(allReqQueues.begin(), allReqQueues.end(), request), allReqQueues.end());
    request->requesting = false;
    const bool success = request->IsFinished() && response && response->IsSuccess();
    // Freed before the callbacks run: with ten in flight, an upload started from a callback sees
    // nine and goes out at once, ahead of the deferred ones.
    Release(request);
    if (success) {
        // The time-out applies to later sends. A success puts it back to 15, a missing response
        // raises it to 60, and an error status leaves it alone.
        TIME_OUT = 15;
        if (upload->action)
            upload->action(response->body);
    } else if (response) {
        if (upload->error)
            upload->error(response->status, response->body);
    } else {
        HttpResponse envelope;
        envelope.code = -1;
        envelope.message = "Connection Failed";
        TIME_OUT = 60;
        if (upload->error)
            upload->error(-1, WriteEnvelope(envelope));
    }
    ContinueRequest();
}

void HttpServer::Abort(const RequestPtr& request) {
    // Detaching comes first so that the abort cannot lead to OnCompleted and its callbacks; the
    // place therefore has to be released here.
    request->DetachCompletion();
    Client::Shared().Abort(request, true);
    Release(request);
}

void HttpServer::RemoveKeepingQueue(const std::string& viewName) {
    auto found = allRequests.find(viewName);
    if (found == allRequests.end())
        return;
    // Abort does not touch allRequests, so the list can be walked while its requests are aborted.
    for (const auto& request : found->second)
        Abort(request);
    allRequests.erase(found);
    ContinueRequest();
}

void HttpServer::ActivelyRemoveRequest(const std::string& viewName, const std::string& url) {
    auto found = allRequests.find(viewName);
    if (found == allRequests.end())
        return;
    auto& list = found->second;
    for (auto it = list.begin(); it != list.end();) {
        // A substring match: "/head" also hits an address ending in "/head?v=2", and an empty
        // `url` matches every upload registered under the view.
        if ((*it)->url.find(url) != std::string::npos) {
            Abort(*it);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    ContinueRequest();
}

void HttpServer::Clear() {
    // Aborts go straight through without ContinueRequest, so no deferred upload starts before
    // Dispos drops the queue.
    for (const auto& request : allReqQueues)
        if (!request->IsFinished())
            Abort(request);
    allReqQueues.clear();
    allRequests.clear();
    inFlight_.clear();
    Dispos();
}

void HttpServer::Dispos() {
    requestQueues.clear();
}

}  // namespace TesselFrameWork
