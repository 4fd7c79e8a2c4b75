// The client: starts the root object and runs the start script.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/lua/LuaState.h"

namespace {

struct Options {
    std::filesystem::path dataDir = "tessel-data";
    std::filesystem::path packageDir = TESSEL_BUNDLED_PACKAGE;
    long frames = -1;
    double seconds = -1;
    double step = 0;  // 0: real time at the target frame rate
    std::string logFile;
};

void PrintHelp() {
    std::puts(
        "usage: tessel [options]\n"
        "  --data DIR      persistent data directory (default ./tessel-data)\n"
        "  --package DIR   packaged content directory (default: the bundled demo content)\n"
        "  --frames N      stop after N frames\n"
        "  --seconds S     stop after S seconds of game time\n"
        "  --step S        fixed frame step in seconds (default: real time at the target frame rate)\n"
        "  --log FILE      also write the engine log to FILE\n"
        "  --help          show this text");
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tessel: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            std::exit(0);
        } else if (arg == "--data" || arg == "--package" || arg == "--frames" || arg == "--seconds" ||
                   arg == "--step" || arg == "--log") {
            const char* v = value(arg.c_str());
            if (!v)
                return false;
            char* end = nullptr;
            if (arg == "--data") {
                options.dataDir = v;
            } else if (arg == "--package") {
                options.packageDir = v;
            } else if (arg == "--log") {
                options.logFile = v;
            } else if (arg == "--frames") {
                options.frames = std::strtol(v, &end, 10);
            } else if (arg == "--seconds") {
                options.seconds = std::strtod(v, &end);
            } else {
                options.step = std::strtod(v, &end);
            }
            if (end && (*end != '\0' || end == v)) {
                std::fprintf(stderr, "tessel: %s: not a number: %s\n", arg.c_str(), v);
                return false;
            }
        } else {
            std::fprintf(stderr, "tessel: unknown option %s (try --help)\n", arg.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;

    const auto script = options.packageDir / "Start" / "AppMain.lua";
    if (!std::filesystem::exists(script)) {
        std::fprintf(stderr, "tessel: start script not found: %s\n", script.string().c_str());
        return 1;
    }
    Engine::LuaState lua;
    if (auto status = lua.DoFile(script); !status) {
        std::fprintf(stderr, "tessel: start script failed: %s\n", status.message.c_str());
        return 1;
    }
    lua.PushPath("AppMain.Entrance");
    if (!lua_isfunction(lua.L(), -1)) {
        std::fprintf(stderr, "tessel: AppMain.Entrance is missing in %s\n", script.string().c_str());
        return 1;
    }
    if (auto status = lua.PCall(0, 0); !status) {
        std::fprintf(stderr, "tessel: AppMain.Entrance failed: %s\n", status.message.c_str());
        return 1;
    }
    return 0;
}
