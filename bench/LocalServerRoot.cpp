/*
 * Stands up a local game server, points the framework's endpoints at it and builds a player and
 * root object that talk to it. The constructor returns early if the server does not start, which
 * leaves player_ null; Error and the destructor both read that null as the failed state. The
 * world, clock, logger and HTTP client are process-wide, so two instances must not overlap: each
 * one resets what the other is using.
 */
#include "LocalServerRoot.h"

#include <cstdlib>

#include "DevServer.h"
#include "core/config/AppConfig.h"
#include "core/config/KeyStore.h"
#include "core/root/GameCenter.h"
#include "core/threads/LoomSingleton.h"
#include "net/root/NetRoot.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Logger.h"
#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/ClockState.h"

namespace TesselBench {

using namespace TesselFrameWork;

std::filesystem::path ContentDir() {
    return std::filesystem::path(TESSEL_SOURCE_DIR) / "content";
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time covers the shell that std::system starts as well as curl itself. Any nonzero status,
// from the shell or from curl, gives -1.
double TimeCurl(const std::filesystem::path& config) {
    const std::string command = "curl -K '" + config.string() + "'";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = SecondsSince(start);
    return status == 0 ? seconds : -1;
}

LocalServerRoot::LocalServerRoot(std::unique_ptr<Engine::FrameClock> clock, bool keepRecords) {
    Engine::World::Get().Reset();
    Engine::ClockState::Get().Reset();
    Engine::Logger::Instance().SetEnabled(false);
    KeyStore::Instance().SetOverrideFile(ContentDir() / "config" / "keys.json");
    TesselDev::DevServer::Options options;
    options.contentDir = ContentDir();
    options.keepRecords = keepRecords;
    server_ = std::make_unique<TesselDev::DevServer>(options);
    if (!server_->Start())
        return;
    // The endpoints are set before the root is created, and from BaseUrl only once Start has
    // succeeded.
    AppConfig::Endpoints endpoints;
    endpoints.defaultGameServer = server_->BaseUrl();
    endpoints.publicServer = server_->BaseUrl();
    AppConfig::SetEndpoints(endpoints);
    player_ = std::make_unique<Engine::Player>(std::move(clock));
    LoomSingleton::Worker().Reset();
    InstallNetIntoRoot();
    Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
    player_->RunFrame();
}

LocalServerRoot::~LocalServerRoot() {
    if (player_)
        player_->Shutdown();
    player_.reset();
    // Client requests end while the server still runs; only then is it stopped.
    Engine::Http::Client::Shared().AbortAll();
    server_->Stop();
    Engine::World::Get().Reset();
    Engine::ClockState::Get().Reset();
    Engine::Logger::Instance().SetEnabled(true);
}

std::string LocalServerRoot::Error() const {
    return player_ ? "" : "devserver: " + server_->Error();
}

std::string LocalServerRoot::BaseUrl() const {
    return server_->BaseUrl();
}

}  // namespace TesselBench
