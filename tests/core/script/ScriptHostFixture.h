// A script host of its own per test: unattached (every step runs at once),
// its state started, the errors it would show kept in `routed`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/script/LuaManager.h"
#include "support/PlayerFixture.h"
#include "support/RecordingViews.h"

using TesselTest::RecordingViews;

namespace TesselFrameWork::ScriptHostTesting {

// Runs script code against a host whose error popups are captured instead of shown. SetUp hands
// the host its view recorder before opening the Lua state, and TearDown disposes the host before
// the player fixture goes down. Scripts enter through Run, which turns a failed chunk into a test
// failure, or through ErrorOf, which gives the message back for the test to compare.
class RoutedErrors : public RecordingViews {
  public:
    void PopErrorViewAndReportServer(const std::string& content, ClientExceptionType, CrashType, bool,
                                     const std::string&, const std::function<void()>&, const std::string&,
                                     const std::function<void()>&) override {
        messages.push_back(content);
    }
    std::vector<std::string> messages;
};

class ScriptHostFixture : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        host.SetViewManager(&routed);
        host.OpenLuaVM(true, false);
    }
    void TearDown() override {
        host.Dispose();
        PlayerFixture::TearDown();
    }
    lua_State* L() { return host.Lua()->L(); }
    // ASSERT_TRUE returns from this helper alone, so the calling test carries on after a failed
    // chunk with the failure recorded.
    void Run(const std::string& code) {
        auto status = host.Runtime()->DoBuffer(code, "=test", false);
        ASSERT_TRUE(status) << status.message;
    }
    // A chunk that succeeds gives an empty string.
    std::string ErrorOf(const std::string& code) {
        auto status = host.Runtime()->DoBuffer(code, "=test", false);
        return status ? std::string() : status.message;
    }

    // Declared before `host` so that it is destroyed after it; the host holds a pointer to it.
    RoutedErrors routed;
    LuaManager host;
};

}  // namespace TesselFrameWork::ScriptHostTesting
