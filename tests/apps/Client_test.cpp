// The client program on small packages: the exit code and message for a good,
// missing or failing start script, its options, and the frames it runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Client.h"
#include "platform/time/Time.h"
#include "support/PlayerFixture.h"
#include "support/TempDir.h"

namespace {

struct Outcome {
    int code = -1;
    std::string output;
};

// Runs the built client with `args`, standard error folded into the output.
Outcome RunClient(const std::string& args) {
    Outcome outcome;
    const std::string command = std::string(TESSEL_CLIENT_BINARY) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        outcome.output += buffer;
    const int status = pclose(pipe);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class ClientTest : public ::testing::Test {
  protected:
    void WriteStart(const std::string& lua) {
        std::filesystem::create_directories(package.Path() / "Start");
        std::ofstream(package.Path() / "Start" / "AppMain.lua") << lua;
    }
    std::string Args(const std::string& more = "--frames 3 --step 0.1") {
        return "--package " + package.Path().string() + " --data " + (data.Path() / "d").string() + " " +
               more;
    }
    TesselTest::TempDir package;
    TesselTest::TempDir data;
};

}  // namespace

TEST_F(ClientTest, GoodScriptRunsEntranceAndExitsZero) {
    WriteStart(
        "AppMain = {}\n"
        "function AppMain.Entrance() print('entered ' .. require('cjson').encode({1})) end\n");
    const auto log = data.Path() / "engine.log";
    const Outcome outcome = RunClient(Args("--frames 3 --step 0.1 --log " + log.string()));
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("entered [1]"), std::string::npos) << outcome.output;
    EXPECT_TRUE(std::filesystem::is_directory(data.Path() / "d")) << "the data directory is made";
    std::ifstream logIn(log);
    const std::string logText{std::istreambuf_iterator<char>(logIn), {}};
    EXPECT_NE(logText.find("[Log] tessel "), std::string::npos)
        << "the engine log reaches the file: " << logText;
}

TEST_F(ClientTest, StartFailuresExitOneWithAClearMessage) {
    struct Case {
        const char* name;
        const char* script;  // null: no start script at all
        const char* message;
    };
    const Case cases[] = {
        {"missing", nullptr, "start script not found"},
        {"syntax error", "AppMain = {", "start script failed"},
        {"no entrance", "AppMain = {}", "AppMain.Entrance is missing"},
        {"entrance raises", "AppMain = {}\nfunction AppMain.Entrance() error('boom') end", "boom"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(package.Path() / "Start");
        if (c.script)
            WriteStart(c.script);
        const Outcome outcome = RunClient(Args());
        EXPECT_EQ(outcome.code, 1) << c.name << ": " << outcome.output;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << c.name << ": " << outcome.output;
    }
}

TEST_F(ClientTest, OptionErrorsAndHelp) {
    const Outcome help = RunClient("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--data", "--package", "--frames", "--seconds", "--step", "--log"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
    for (const char* bad : {"--frames -1", "--frames 2.5", "--step abc", "--seconds", "--bogus"}) {
        const Outcome outcome = RunClient(bad);
        EXPECT_EQ(outcome.code, 2) << bad << ": " << outcome.output;
    }
}

TEST_F(ClientTest, RunsTheRequestedFramesOrGameSeconds) {
    WriteStart("AppMain = {}\nfunction AppMain.Entrance() end\n");
    struct Case {
        long frames;
        double seconds;
        int expectedFrames;
    };
    for (const Case c : {Case{4, -1, 4}, Case{-1, 0.5, 5}, Case{2, 10, 2}}) {
        TesselTest::ResetEngine();
        TesselClient::Options options;
        options.packageDir = package.Path();
        options.dataDir = data.Path() / "d";
        options.frames = c.frames;
        options.seconds = c.seconds;
        options.step = 0.1;
        EXPECT_EQ(TesselClient::Run(options), 0);
        EXPECT_EQ(Engine::Time::FrameCount(), c.expectedFrames) << c.frames << " " << c.seconds;
    }
    TesselTest::ResetEngine();
}
