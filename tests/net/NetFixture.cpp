/*
 * Surrounds each test with a local game server and an HTTP stack whose process-wide state is back
 * at known values. Set-up resets that state and points the endpoints at the server before it
 * creates the root, because the net steps have to be installed by then. Tear-down aborts requests
 * and stops the server first, and only then restores the statics, so that nothing in flight can
 * change them again.
 */
#include "NetFixture.h"

#include <cstdlib>

#include "core/config/AppConfig.h"
#include "core/config/KeyStore.h"
#include "core/root/RootSteps.h"
#include "core/threads/LoomSingleton.h"
#include "core/time/TimeTool.h"
#include "net/HttpRequestMessage.h"
#include "net/HttpServerManager.h"
#include "net/HttpTool.h"
#include "net/StaticServer.h"
#include "net/root/NetRoot.h"
#include "platform/device/DeviceFacts.h"
#include "platform/http/HttpClient.h"
#include "platform/scene/GameObject.h"
#include "support/RecordingViews.h"

namespace TesselTest {

namespace {
// Without TESSEL_SOURCE_DIR this falls back to "./content", which fits only a run started from the
// source folder.
std::filesystem::path ContentDir() {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "content";
}
}  // namespace

std::unique_ptr<TesselDev::DevServer> NetFixture::MakeServer() {
    TesselDev::DevServer::Options options;
    options.contentDir = ContentDir();
    auto made = std::make_unique<TesselDev::DevServer>(options);
    // EXPECT rather than ASSERT, since gtest's fatal checks can't be used in a function that
    // returns a value; a failed start still hands back the server.
    EXPECT_TRUE(made->Start()) << made->Error();
    return made;
}

void NetFixture::SetUp() {
    PlayerFixture::SetUp();
    using namespace TesselFrameWork;
    Engine::DeviceFacts::Reset();
    LoomSingleton::Worker().Reset();
    KeyStore::Instance().SetOverrideFile(ContentDir() / "config" / "keys.json");
    server = MakeServer();
    AppConfig::ResetForTests();
    AppConfig::Endpoints endpoints;
    endpoints.defaultGameServer = server->BaseUrl();
    endpoints.publicServer = server->BaseUrl();
    AppConfig::SetEndpoints(endpoints);
    TimeTool::Reset();
    RecordingViews::Shared().Reset();
    StaticServer::ClearReportedApiErrors();
    HttpServerManager::TIME_OUT = HttpServerManager::DEFAULT_TIME_OUT;
    HttpServerManager::failedCount = 0;
    HttpRequestMessage::popedErrorWindow = false;
    // Has to come before the root is created on the next line, as the root picks up the installed
    // steps.
    InstallNetIntoRoot();
    root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
}

void NetFixture::TearDown() {
    using namespace TesselFrameWork;
    Engine::Http::Client::Shared().AbortAll();
    Engine::Http::Client::Shared().SetMaxConnectionsPerHost(
        Engine::Http::Client::kDefaultMaxConnectionsPerHost);
    // Held replies are let go first, so that the stop doesn't meet requests still waiting for an
    // answer.
    server->ReleaseStalls();
    server->Stop();
    RootSteps::Remove("Net.HttpManagers");
    RecordingViews::Shared().Reset();
    StaticServer::ClearReportedApiErrors();
    PlayerFixture::TearDown();
    LoomSingleton::Worker().Reset();
    Engine::Http::Client::Shared().SetPoster(nullptr);
    Engine::Http::Client::Shared().Pump();
    AppConfig::ResetForTests();
    TimeTool::Reset();
    Engine::DeviceFacts::Reset();
    KeyStore::Instance().SetOverrideFile({});
    HttpServerManager::TIME_OUT = HttpServerManager::DEFAULT_TIME_OUT;
    HttpServerManager::failedCount = 0;
}

}  // namespace TesselTest
