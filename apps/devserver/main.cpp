// devserver: the local game server for local runs.
//   devserver --port N --content DIR [--keys FILE] [--update DIR [--force-at T]] [--fail PATH=MODE]...
//   [--quiet]
// Prints the base URL it listens on as its first line, then one line per request.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "DevServer.h"

namespace {

std::atomic<bool> gStop{false};

// Only sets the flag, because little else is permitted inside a signal handler. The shutdown
// itself runs on the main thread, which polls gStop.
void OnSignal(int) {
    gStop = true;
}

const char* kHelp =
    "usage: devserver [options]\n"
    "  --port N          port on 127.0.0.1 (0, the default, picks a free one)\n"
    "  --content DIR     folder of the static files; its config/keys.json is the default key file\n"
    "  --keys FILE       the signing key file (the client's key store file)\n"
    "  --update DIR      a resource update made by tessel-pack --update: served under /cdn/ and\n"
    "                    announced by /api/v1/batch/init/\n"
    "  --force-at T      the announced update's force time (Unix seconds; 0, the default, forces it\n"
    "                    now; a later time lets it download in the background)\n"
    "  --fail PATH=MODE  make PATH fail for good; MODE is refuse, 403, 500, stall, truncated,\n"
    "                    notjson, hold, 404, stallafter (a file stalls after 500 bytes), short or corrupt\n"
    "  --quiet           no line per request\n"
    "  --help            this text\n"
    "Serves /api/v1/ping.json, /api/v1/batch/init/, /api/v1/check_version/, /api/v1/user/feedback/,\n"
    "/api/v1/upload/oss/, POST /v3/QlvAdb.php and the static files (with range requests).\n"
    "The first line printed is the base URL (http://127.0.0.1:PORT).\n";

// The match is exact and case-sensitive, and `out` is left as it was when the word is unknown.
// Failure::None has no word here.
bool ParseFailure(const std::string& text, TesselDev::Failure& out) {
    static const std::map<std::string, TesselDev::Failure> modes = {
        {"refuse", TesselDev::Failure::Refuse},
        {"403", TesselDev::Failure::Forbidden},
        {"500", TesselDev::Failure::ServerError},
        {"stall", TesselDev::Failure::Stall},
        {"truncated", TesselDev::Failure::Truncated},
        {"notjson", TesselDev::Failure::NotJson},
        {"hold", TesselDev::Failure::Hold},
        {"404", TesselDev::Failure::NotFound},
        {"stallafter", TesselDev::Failure::StallAfter},
        {"short", TesselDev::Failure::ShortBody},
        {"corrupt", TesselDev::Failure::Corrupt}};
    auto found = modes.find(text);
    if (found == modes.end())
        return false;
    out = found->second;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    TesselDev::DevServer::Options options;
    int port = 0;
    long long forceAt = 0;
    bool quiet = false;
    // A standalone server keeps no request record.
    options.keepRecords = false;
    // Kept aside until the whole command line is read, because the server is constructed from the
    // finished options.
    std::vector<std::pair<std::string, TesselDev::Failure>> failures;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances the loop's own index, so the value is not read again as an option. Whatever
        // follows is taken, even text that starts with "--": "--content --quiet" names a folder
        // "--quiet".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "devserver: " << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return 0;
        } else if (arg == "--port") {
            const std::string text = value();
            char* end = nullptr;
            const long n = std::strtol(text.c_str(), &end, 10);
            // strtol stops at the first character it cannot use, so "80x" leaves `end` at "x" and
            // is refused. Overlong numbers come back as the largest long and fail the range test.
            if (!end || *end != '\0' || n < 0 || n > 65535) {
                std::cerr << "devserver: bad port " << text << "\n";
                return 2;
            }
            port = static_cast<int>(n);
        } else if (arg == "--content") {
            options.contentDir = value();
        } else if (arg == "--keys") {
            options.keysFile = value();
        } else if (arg == "--update") {
            options.updateDir = value();
        } else if (arg == "--force-at") {
            const std::string text = value();
            char* end = nullptr;
            forceAt = std::strtoll(text.c_str(), &end, 10);
            if (!end || *end != '\0' || forceAt < 0) {
                std::cerr << "devserver: bad --force-at " << text << "\n";
                return 2;
            }
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--fail") {
            const std::string text = value();
            // Splits at the last "=", so the path may contain one itself: "/a=b.json=404" makes
            // "/a=b.json" fail with mode "404".
            const auto eq = text.rfind('=');
            TesselDev::Failure failure{};
            if (eq == std::string::npos || !ParseFailure(text.substr(eq + 1), failure)) {
                std::cerr << "devserver: bad --fail " << text << "\n";
                return 2;
            }
            failures.emplace_back(text.substr(0, eq), failure);
        } else {
            std::cerr << "devserver: unknown option " << arg << "\n" << kHelp;
            return 2;
        }
    }
    // Declared before the server because the log callback holds a reference to it: locals are
    // destroyed in reverse order, so the mutex outlives the server.
    std::mutex outMutex;
    if (!quiet) {
        // Called from the server's threads, so the lock keeps lines whole. std::endl flushes each
        // one, which lets a program reading through a pipe see it at once.
        options.log = [&outMutex](const std::string& line) {
            std::lock_guard lock(outMutex);
            std::cout << line << std::endl;
        };
    }
    // The options are passed by copy, so updateDir can still be read from the local ones below.
    TesselDev::DevServer server(options);
    // Set before Start, so the very first request already meets the failure. Leaving out `times`
    // makes it last for good.
    for (const auto& [path, failure] : failures)
        server.SetFailure(path, failure);
    // Ends with 2, like the other command line errors, whereas a failed Start ends with 1.
    if (!options.updateDir.empty() && !std::filesystem::is_regular_file(options.updateDir / "updates.json")) {
        std::cerr << "devserver: " << options.updateDir.string()
                  << " is not a resource update (no updates.json; make one with tessel-pack --update)\n";
        return 2;
    }
    if (!server.Start(port)) {
        std::cerr << "devserver: " << server.Error() << "\n";
        return 1;
    }
    // Has to follow Start: the announcement names this server as the delivery host, and with port
    // 0 the real port is known only once it listens. A force time of 0 needs no override, since
    // the built-in reply already announces the update.
    if (!options.updateDir.empty() && forceAt != 0)
        server.SetReplyData("/api/v1/batch/init/", server.UpdateAnnouncement(options.updateDir, forceAt));
    {
        // The server is already answering here, so a log line may be printing on another thread.
        // The same lock keeps the two apart.
        std::lock_guard lock(outMutex);
        std::cout << server.BaseUrl() << std::endl;
    }
    // Until these are installed, an interrupt ends the process in the default way, without Stop.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Polling means a signal is acted on within about 100 ms.
    while (!gStop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
