// A root object with the HTTP stack installed, the local game server on
// 127.0.0.1 as the game and feedback server, and the shared state of the
// HTTP stack back at its start values. Frames are stepped; network results
// arrive on real threads, so waits poll frames with a bound. The frames of a
// wait last no time: game time passes only by Step and StepSeconds, whatever
// the load on the machine.
#pragma once

#include <memory>
#include <string>

#include "DevServer.h"
#include "core/root/GameCenter.h"
#include "support/PlayerFixture.h"
#include "support/WaitFor.h"

namespace TesselTest {

class NetFixture : public PlayerFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs frames of no duration until `done` holds (bounded).
    template <typename Done>
    bool StepUntil(Done done, const char* what = "the HTTP results") {
        return PollUntil(
            done, [this] { StepStill(1); }, what);
    }
    // Steps whole seconds of the stepped clock.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kStep + 0.5)); }

    // Another local server (stopped ones refuse connections).
    std::unique_ptr<TesselDev::DevServer> MakeServer();

    std::unique_ptr<TesselDev::DevServer> server;
    TesselFrameWork::GameCenter* root = nullptr;
};

}  // namespace TesselTest
