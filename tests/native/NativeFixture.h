// A fresh engine with the root object, a script host whose state is open (the
// root's host), the simulated Android layer reset, the running platform
// Android and the receiver objects in the scene. The scripts' channel
// handler records what reaches it in `events`, each with the frame it came in.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "native/SdkSingleton.h"
#include "platform/native/SimulatedAndroid.h"
#include "support/PlayerFixture.h"

namespace TesselTest {

class NativeFixture : public PlayerFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Loads an answer table; fails the test when it is refused.
    void Table(const std::string& json);
    // The Java-typed calls recorded so far, and forgets them.
    std::vector<std::string> TakeCalls();
    // The events the scripts received, as "name=text@frame", joined by " ".
    std::string Events();
    void Lua(const std::string& code);
    // Runs frames until no native message or queued action is left (bounded).
    void Settle(int frames = 8) { Step(frames); }

    TesselFrameWork::SdkSingleton& sdk() { return *TesselFrameWork::SdkSingleton::Instance(); }
    Engine::SimulatedAndroid& layer() { return Engine::SimulatedAndroid::Instance(); }

    TesselFrameWork::GameCenter* root = nullptr;
    TesselFrameWork::LuaManager host;
};

}  // namespace TesselTest
