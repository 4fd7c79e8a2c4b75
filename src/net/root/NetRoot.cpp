#include "net/root/NetRoot.h"

#include <memory>

#include "core/root/GameCenter.h"
#include "core/root/NetServices.h"
#include "core/root/RootSteps.h"
#include "core/util/UtilTool.h"
#include "net/HttpServer.h"
#include "net/HttpServerManager.h"
#include "net/HttpTool.h"
#include "net/StaticServer.h"
#include "platform/http/HttpClient.h"
#include "resources/download/HttpServices.h"

namespace TesselFrameWork {

namespace {

// What the core asks of the HTTP stack (NetServices): the start-up's requests,
// its API error report and the busy indicator's duration.
class StackNetServices final : public NetServices {
  public:
    void RaceServers(const std::vector<std::string>& bases, const std::string& ping,
                     std::function<void(const std::string&)> won) override {
        HttpTool::GetServerAddress(bases, std::move(won), ping);
    }

    void StartupGet(const std::string& api, const std::string& branch, Reply reply, Failed failed) override {
        Get(api, branch, std::move(reply), std::move(failed), false);
    }

    // The HTTP client shows its own errors and may remove the request.
    void VersionCheckGet(const std::string& api, const std::string& branch, Reply reply,
                         Failed failed) override {
        Get(api, branch, std::move(reply), std::move(failed), true);
    }

    void ReportApiError(const std::string& api, int32_t code, const std::string& message) override {
        StaticServer::APIErrorReport(api, code, message);
    }

    float CircleDuration() override { return static_cast<float>(HttpServerManager::TIME_OUT); }

  private:
    static void Get(const std::string& api, const std::string& branch, Reply reply, Failed failed,
                    bool versionCheck) {
        HttpTool::NewGet(
            api, [reply](const std::string& text) { reply(text); },
            [failed](int32_t code, const std::string& message, const std::string&) { failed(code, message); },
            false, versionCheck, ParamValue::Map({{"branch", ParamValue::Text(branch)}}), std::nullopt, 5,
            versionCheck, {}, false);
    }
};

// The download watchdog's pass over the HTTP lists: a request in flight for
// the time-out or longer and not finished is aborted (its handler hears no
// response); when the manager holds requests (in flight, in the retry
// rotation or kept after their tries) but none is in flight and the network
// is reachable, the kept failed requests are sent again. The kept ones count:
// a time-out shows no "Retry" prompt, so without this send such a request
// would never go out again.
class StackHttpServices final : public HttpServices {
  public:
    std::vector<std::function<void()>> WatchRequests(float now) override {
        std::vector<std::function<void()>> aborts;
        HttpServerManager* manager = HttpServerManager::Get();
        if (!manager)
            return aborts;
        const std::vector<HttpQueueData> all = manager->GetAllRequest();
        bool inFlight = false;
        for (const HttpQueueData& entry : all) {
            const Engine::Http::RequestPtr& request = entry.Request;
            if (!request || !request->requesting.load())
                continue;
            inFlight = true;
            if (now - request->reqTime >= HttpServerManager::TIME_OUT && !request->IsFinished())
                aborts.push_back([request] { Engine::Http::Client::Shared().Abort(request); });
        }
        const bool held =
            !all.empty() || !manager->FailedWaittingRequests().empty() || !manager->FailedRequests().empty();
        if (held && !inFlight && UtilTool::netWorkReachable())
            manager->ResendFailedMessage();
        return aborts;
    }

    // The scene switcher drops every request on a restart.
    void DisposeAllRequests() override { HttpTool::DisposeAllReq(); }
};

}  // namespace

void InstallNetIntoRoot() {
    static StackNetServices net;
    static StackHttpServices http;
    NetServices::Install(&net);
    HttpServices::Install(&http);
    RootSteps::Install(RootStage::WakeUp, "Net.HttpManagers", [](GameCenter& root) {
        // No poster: the engine client's completions run in the player's frame,
        // before Update, so the request manager's one hop through the
        // main-thread queue is the only one (a reply is handled in the frame
        // after it arrived).
        Engine::Http::Client::Shared().SetPoster(nullptr);
        root.mHttpServerManager = std::make_shared<HttpServerManager>();
        root.mHttpServer = std::make_shared<HttpServer>();
        HttpTool::set_open(true);
    });
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "Net.Statistics",
                       [](GameCenter&) { StaticServer::initData(); });
}

}  // namespace TesselFrameWork
