// The client: parses its options and runs the start-up (Client.h). With
// "--server local" it first starts the local game server on 127.0.0.1,
// serving the source tree's content and the demo's resource update (the
// first run hot-updates to it), and stops it when the run ends.
#include <cstdio>
#include <memory>

#include "Client.h"
#include "DevServer.h"
#include "platform/http/HttpClient.h"

int main(int argc, char** argv) {
    TesselClient::Options options;
    options.packageDir = TESSEL_BUNDLED_PACKAGE;
    switch (TesselClient::ParseOptions(argc, argv, options)) {
        case TesselClient::ParseResult::Help:
            TesselClient::PrintHelp();
            return 0;
        case TesselClient::ParseResult::Error:
            return 2;
        case TesselClient::ParseResult::Run:
            break;
    }
    std::unique_ptr<TesselDev::DevServer> local;
    if (options.server == "local") {
        TesselDev::DevServer::Options serverOptions;
        serverOptions.contentDir = TESSEL_CONTENT_DIR;
        serverOptions.updateDir = TESSEL_CDN_DIR;
        serverOptions.keepRecords = false;
        serverOptions.log = [](const std::string& line) { std::printf("  server: %s\n", line.c_str()); };
        local = std::make_unique<TesselDev::DevServer>(serverOptions);
        if (!local->Start(0)) {
            std::fprintf(stderr, "tessel: the local game server did not start: %s\n", local->Error().c_str());
            return 1;
        }
        options.server = local->BaseUrl();
        std::printf("local game server: %s\n", options.server.c_str());
        std::fflush(stdout);
    }
    const int code = TesselClient::RunOnScriptThread(options);
    if (local) {
        // The client's kept-alive connections close first, so that the
        // server's stop does not wait for them to time out.
        Engine::Http::Client::Shared().Shutdown();
        local->Stop();
    }
    return code;
}
