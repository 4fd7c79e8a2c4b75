// The devserver program: its first line is the base URL it listens on, it
// answers there, and --help lists its options.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/http/HttpClient.h"
#include "support/WaitFor.h"

namespace {

// Without TESSEL_SOURCE_DIR the path is "./content", so the test must then be started from the
// source root.
std::string ContentDir() {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    return std::string(source ? source : ".") + "/content";
}

TEST(DevServerProgram, PrintsItsBaseUrlFirstAndAnswersThere) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child does nothing but redirect its output and exec. If execl fails, _exit(127) ends it
    // at once, so it never runs on into the parent's test code or exit handlers.
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string content = ContentDir();
        // Port 0 asks the system for a free port, which is why the test has to learn the address
        // from the program's output.
        execl(TESSEL_DEVSERVER_BINARY, "devserver", "--port", "0", "--content", content.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent held its own write end, fgets would wait forever on a child that died
    // without printing, because the pipe would never reach end of file.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char buffer[256] = {0};
    ASSERT_NE(std::fgets(buffer, sizeof buffer, lines), nullptr);
    std::string base(buffer);
    while (!base.empty() && (base.back() == '\n' || base.back() == '\r'))
        base.pop_back();
    EXPECT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;

    Engine::Http::Client client;
    Engine::Http::ResponsePtr reply;
    bool done = false;
    client.Send(Engine::Http::Request::Make(base + "/api/v1/ping.json", Engine::Http::Method::Get,
                                            [&](const auto&, const auto& response) {
                                                reply = response;
                                                done = true;
                                            }));
    TesselTest::PollUntil([&] { return done; }, [&] { client.Pump(); }, "the ping");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    // The request log shares the pipe with the base URL, so this second read must come after the
    // ping has been answered.
    ASSERT_NE(std::fgets(buffer, sizeof buffer, lines), nullptr);
    EXPECT_EQ(std::string(buffer), "GET /api/v1/ping.json 200\n");
    client.Shutdown();

    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    fclose(lines);
    // WIFEXITED is false for a process killed by the signal itself, so the program has to handle
    // SIGTERM and exit with 0.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DevServerProgram, HelpListsTheOptions) {
    FILE* pipe = popen((std::string(TESSEL_DEVSERVER_BINARY) + " --help").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    // pclose returns the wait status, which is 0 only if the program exited normally with code 0.
    EXPECT_EQ(pclose(pipe), 0);
    for (const char* option : {"--port", "--content", "--keys", "--fail"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

}  // namespace
