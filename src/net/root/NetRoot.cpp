#include "net/root/NetRoot.h"

#include <memory>

#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/script/ViewManager.h"
#include "core/threads/LoomSingleton.h"
#include "net/HttpServer.h"
#include "net/HttpServerManager.h"
#include "net/HttpTool.h"
#include "net/StaticServer.h"
#include "platform/http/HttpClient.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

void InstallNetIntoRoot() {
    RootSteps::Install(RootStage::WakeUp, "Net.HttpManagers", [](GameCenter& root) {
        Engine::Http::Client::Shared().SetPoster(
            [](std::function<void()> action) { LoomSingleton::_QueueOnMainThread(std::move(action)); });
        ViewManager::Shared().SetDefaultCircleDuration(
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
