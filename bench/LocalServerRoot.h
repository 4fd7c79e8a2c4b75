// The local game server with a root that carries the HTTP stack, on a
// player's clock: what the benchmarks that time the framework's requests
// against the curl program stand on. Everything is back at its start values
// when it goes. Also the timed curl run those benchmarks compare with.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace Engine {
class FrameClock;
class Player;
}  // namespace Engine

namespace TesselDev {
class DevServer;
}

namespace TesselBench {

// The bundled demo content the local server serves.
std::filesystem::path ContentDir();

double SecondsSince(std::chrono::steady_clock::time_point start);

// Runs `curl -K config` (one process, a block per request): its seconds, or
// -1 when it failed.
double TimeCurl(const std::filesystem::path& config);

class LocalServerRoot {
  public:
    // The server is both the game server and the feedback server;
    // `keepRecords` false spares it the copy of what it receives.
    explicit LocalServerRoot(std::unique_ptr<Engine::FrameClock> clock, bool keepRecords = true);
    ~LocalServerRoot();
    LocalServerRoot(const LocalServerRoot&) = delete;
    LocalServerRoot& operator=(const LocalServerRoot&) = delete;

    // "" when the server and the root stand; why not otherwise.
    std::string Error() const;
    std::string BaseUrl() const;
    Engine::Player& player() { return *player_; }

  private:
    std::unique_ptr<TesselDev::DevServer> server_;
    std::unique_ptr<Engine::Player> player_;
};

}  // namespace TesselBench
