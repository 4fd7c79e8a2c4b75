#include "net/root/NetRoot.h"

#include <memory>

#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/script/ViewManagerFace.h"
#include "core/startup/FSMManager.h"
#include "core/util/UtilTool.h"
#include "net/HttpServer.h"
#include "net/HttpServerManager.h"
#include "net/HttpTool.h"
#include "net/StaticServer.h"
#include "platform/http/HttpClient.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

namespace {

// The start-up's requests through the HTTP stack.
void InstallStartupNetwork() {
    FSMManager::Network network;
    network.race = [](const std::vector<std::string>& bases, const std::string& ping,
                      std::function<void(const std::string&)> won) {
        HttpTool::GetServerAddress(bases, std::move(won), ping);
    };
    network.get = [](const std::string& api, const std::string& branch,
                     std::function<void(const std::string&)> reply, FSMManager::FailCallback failed) {
        HttpTool::NewGet(
            api, [reply](const std::string& text) { reply(text); },
            [failed](int32_t code, const std::string& message, const std::string&) { failed(code, message); },
            false, false, ParamValue::Map({{"branch", ParamValue::Text(branch)}}), std::nullopt, 5, false, {},
            false);
    };
    network.checkGet = [](const std::string& api, const std::string& branch,
                          std::function<void(const std::string&)> reply, FSMManager::FailCallback failed) {
        HttpTool::NewGet(
            api, [reply](const std::string& text) { reply(text); },
            [failed](int32_t code, const std::string& message, const std::string&) { failed(code, message); },
            false, true, ParamValue::Map({{"branch", ParamValue::Text(branch)}}), std::nullopt, 5, true, {},
            false);
    };
    FSMManager::SetNetwork(std::move(network));
    GameCenter::ApiErrorReporter() = [](const std::string& api, int32_t code, const std::string& message) {
        StaticServer::APIErrorReport(api, code, message);
    };
}

// The download watchdog's pass over the HTTP lists: a request in flight for
// the time-out or longer and not finished is aborted (its handler hears no
// response); when the lists hold requests but none is in flight and the
// network is reachable, the kept failed requests are sent again.
std::vector<std::function<void()>> WatchHttpRequests(float now) {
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
    if (!all.empty() && !inFlight && UtilTool::netWorkReachable())
        manager->ResendFailedMessage();
    return aborts;
}

}  // namespace

void InstallNetIntoRoot() {
    InstallStartupNetwork();
    DownLoaderMgr::httpWatch = WatchHttpRequests;
    RootSteps::Install(RootStage::WakeUp, "Net.HttpManagers", [](GameCenter& root) {
        // No poster: the engine client's completions run in the player's frame,
        // before Update, so the request manager's one hop through the
        // main-thread queue is the only one (a reply is handled in the frame
        // after it arrived).
        Engine::Http::Client::Shared().SetPoster(nullptr);
        ViewManagerFace::SetDefaultCircleDuration(
            [] { return static_cast<float>(HttpServerManager::TIME_OUT); });
        root.mHttpServerManager = std::make_shared<HttpServerManager>();
        root.mHttpServer = std::make_shared<HttpServer>();
        HttpTool::set_open(true);
    });
    // The scene switcher drops every request on a restart.
    HttpToolFields::disposeAllReq = [] { HttpTool::DisposeAllReq(); };
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "Net.Statistics",
                       [](GameCenter&) { StaticServer::initData(); });
}

}  // namespace TesselFrameWork
