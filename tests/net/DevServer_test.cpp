// The local game server as a server users run: it serves only the static
// content (never the key file, never through a link out of the folder),
// answers 413 to bodies over its limit (as sent or inflated), drops clients
// too slow to send their request head so that others are answered, and keeps
// only a bounded window of requests.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DevServer.h"
#include "support/Gzip.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

namespace {

namespace fs = std::filesystem;

// Without the variable the path is relative to the working directory, so the tests then have to
// run from the folder that holds `content`. The path is only put together here; whether it exists
// shows when a test uses it.
fs::path SourceContent() {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    return fs::path(source ? source : ".") / "content";
}

// A plain TCP connection to the server, for requests written byte by byte.
class Connection {
  public:
    // A failed connect is not reported from here. `fd_` stays at -1, Send then returns false and
    // Read returns an empty text, which Status turns into 0, so the test fails on its status
    // check.
    explicit Connection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port and address are stored in network byte order; without htons and htonl a
        // little-endian machine would connect to the wrong place.
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            // Marks the descriptor as gone, so that the destructor does not close the same number
            // a second time.
            fd_ = -1;
        }
    }
    ~Connection() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // MSG_NOSIGNAL makes a write to a connection the server has already closed return an error;
    // the default SIGPIPE would end the whole test program. A partial write counts as a failure
    // too.
    bool Send(const std::string& bytes) {
        return fd_ >= 0 &&
               ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What arrives within `ms` (until the server closes or a whole head has come).
    std::string Read(int ms) {
        std::string got;
        char chunk[4096];
        pollfd wait{fd_, POLLIN, 0};
        // The time-out starts anew with each chunk, so `ms` limits the silence between chunks and
        // not the whole read. When the server closes, the loop ends without waiting out the rest.
        while (fd_ >= 0 && ::poll(&wait, 1, ms) > 0) {
            // 0 means the server closed its side, a negative value an error. Both end the read,
            // and what came before is still returned.
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            got.append(chunk, static_cast<std::size_t>(n));
        }
        return got;
    }

  private:
    int fd_ = -1;
};

// The status of a reply text ("HTTP/1.1 404 ..." -> 404), 0 for none.
int Status(const std::string& reply) {
    // "HTTP/1.1 " is 9 characters long, so the code sits at index 9 to 11, and a size above 12
    // makes sure that all three digits are there. atoi stops at the space after them. rfind from
    // position 0 is a plain "starts with" test.
    return reply.rfind("HTTP/1.", 0) == 0 && reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
}

// The path goes out exactly as given, so "/files/../../x" and "%2e%2e" reach the server
// unresolved. "Connection: close" lets Read return when the server hangs up; otherwise it would
// sit through 5 s of silence.
int Get(int port, const std::string& path) {
    Connection c(port);
    c.Send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    return Status(c.Read(5000));
}

class DevServerTest : public ::testing::Test {
  protected:
    // Fills in the folders a test left empty, then replaces a server from an earlier call. The
    // ASSERT leaves only this helper, so a test body goes on after a failed start.
    void Start(TesselDev::DevServer::Options options = {}) {
        if (options.contentDir.empty())
            options.contentDir = content.Path();
        if (options.keysFile.empty())
            options.keysFile = SourceContent() / "config" / "keys.json";
        server = std::make_unique<TesselDev::DevServer>(options);
        ASSERT_TRUE(server->Start()) << server->Error();
    }
    // The stream is a temporary, destroyed at the end of its statement, so the file is flushed and
    // closed before a request can ask for it.
    void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    TesselTest::TempDir content;
    TesselTest::TempDir outside;
    // Declared after the two folders, so it is destroyed before them and the server is gone while
    // its content folder object still exists.
    std::unique_ptr<TesselDev::DevServer> server;
};

TEST_F(DevServerTest, OnlyTheContentItselfIsServed) {
    Write(content.Path() / "files/cover.txt", "cover");
    fs::create_directories(content.Path() / "config");
    fs::copy_file(SourceContent() / "config/keys.json", content.Path() / "config/keys.json");
    Write(outside.Path() / "secret.txt", "secret");
    fs::create_directories(outside.Path() / "dir");
    Write(outside.Path() / "dir/inner.txt", "inner");
    fs::create_symlink(outside.Path() / "secret.txt", content.Path() / "leak.txt");
    // Here the link is a folder in the middle of the requested path, so looking at the last
    // component alone would miss it.
    fs::create_directory_symlink(outside.Path() / "dir", content.Path() / "leakdir");
    // This link stays inside the content and is expected to answer 200: what counts is where a
    // link leads, not that it is one.
    fs::create_symlink(content.Path() / "files/cover.txt", content.Path() / "inside.txt");
    fs::create_symlink(content.Path() / "gone.txt", content.Path() / "dangling.txt");
    TesselDev::DevServer::Options options;
    options.keysFile = content.Path() / "config/keys.json";  // the content's own key file
    Start(options);
    // The key file is a regular file inside the content and still has to give 404. The ping path
    // matches none of the files written above, so its 200 shows that the API answers beside the
    // static files.
    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"/files/cover.txt", 200},  {"/inside.txt", 200},    {"/config/keys.json", 404},
        {"/config/", 404},          {"/leak.txt", 404},      {"/leakdir/inner.txt", 404},
        {"/dangling.txt", 404},     {"/files/../../x", 404}, {"/%2e%2e/secret.txt", 404},
        {"/api/v1/ping.json", 200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(server->Port(), c.path), c.status) << c.path;
}

TEST_F(DevServerTest, TheKeyFileNamedApartIsNeverServedEither) {
    fs::create_directories(content.Path() / "keys");
    fs::copy_file(SourceContent() / "config/keys.json", content.Path() / "keys/game.json");
    TesselDev::DevServer::Options options;
    // The key file lies outside "config" this time, so its refusal has to follow the configured
    // path and not a fixed folder name.
    options.keysFile = content.Path() / "keys/game.json";
    Start(options);
    EXPECT_EQ(Get(server->Port(), "/keys/game.json"), 404);
}

using TesselTest::Gzip;

TEST_F(DevServerTest, BodiesOverTheLimitGet413AndTheServerGoesOn) {
    Start();
    {
        // Over the limit: read past, never kept.
        const std::string body(TesselDev::DevServer::kMaxBodyBytes + 1, '{');
        Connection c(server->Port());
        c.Send(
            "POST /api/v1/check_version/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            "Content-Length: " +
            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        EXPECT_EQ(Status(c.Read(10000)), 413);
    }
    {
        // A small body that inflates past the limit.
        const std::string bomb = Gzip(std::string(TesselDev::DevServer::kMaxBodyBytes + 1024, '0'));
        // Keeps the body as sent below 1 MiB (1u << 20 = 1048576), so that the case is about the
        // inflated size.
        ASSERT_LT(bomb.size(), 1u << 20);
        Connection c(server->Port());
        // No Content-Encoding header announces the gzip, and `sign` is a fixed text, not one
        // computed from the body. The expected status is still 413, so the refusal for size has to
        // win.
        c.Send(
            "POST /api/v1/check_version/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            "sign: 00\r\nContent-Length: " +
            std::to_string(bomb.size()) + "\r\nConnection: close\r\n\r\n" + bomb);
        EXPECT_EQ(Status(c.Read(10000)), 413);
    }
    EXPECT_EQ(Get(server->Port(), "/api/v1/ping.json"), 200);
}

TEST_F(DevServerTest, ClientsTooSlowWithTheirHeadAreDroppedAndOthersAnswered) {
    TesselDev::DevServer::Options options;
    options.headSeconds = 1;
    Start(options);
    // More slow clients than the server has workers, each sending one header
    // byte at a time, more often than a read times out.
    std::vector<std::unique_ptr<Connection>> slow;
    for (int i = 0; i < 80; ++i) {
        slow.push_back(std::make_unique<Connection>(server->Port()));
        // The head lacks its closing blank line, so the server cannot start on the request and has
        // to go on reading.
        slow.back()->Send("GET /api/v1/ping.json HTTP/1.1\r\nX-A: ");
    }
    bool answered = false;
    std::unique_ptr<Connection> normal;
    TesselTest::PollUntil(
        [&] { return answered; },
        [&] {
            // Bytes sent to clients the server has already dropped just fail; the result of Send
            // is ignored on purpose.
            for (auto& c : slow)
                c->Send("a");
            if (!normal) {
                normal = std::make_unique<Connection>(server->Port());
                normal->Send("GET /api/v1/ping.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            }
            // An attempt gets 250 ms of silence before it is given up. The reset below makes the
            // next round open a new connection, while the slow clients get another byte in
            // between.
            answered = Status(normal->Read(250)) == 200;
            if (!answered)
                normal.reset();
        },
        "an answer to a normal request");
    EXPECT_TRUE(answered);
}

TEST_F(DevServerTest, TheRequestRecordIsABoundedWindow) {
    TesselDev::DevServer::Options options;
    options.recordWindow = 3;
    Start(options);
    // The requests carry n=0 to n=4. With a window of 3 the two oldest fall out and n=2, n=3 and
    // n=4 remain, oldest first.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Get(server->Port(), "/api/v1/ping.json?n=" + std::to_string(i)), 200);
    const auto kept = server->Requests();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept.front().query, "n=2");
    EXPECT_EQ(kept.back().query, "n=4");

    // Switches the record off while the window is still 3: requests are answered as before, but
    // none is kept.
    options.keepRecords = false;
    Start(options);
    EXPECT_EQ(Get(server->Port(), "/api/v1/ping.json"), 200);
    EXPECT_TRUE(server->Requests().empty());
}

// Tiny replies go uncompressed whatever the client accepts (compressing a
// 60-byte envelope costs more than it saves).
TEST_F(DevServerTest, TinyRepliesAreNotCompressed) {
    Start();
    const auto reply = [&](const std::string& path) {
        Connection c(server->Port());
        c.Send("GET " + path +
               " HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip, deflate, br\r\n"
               "Connection: close\r\n\r\n");
        const std::string text = c.Read(5000);
        // Keeps only the head, so that the header searches below cannot match text in the body.
        return text.substr(0, text.find("\r\n\r\n"));
    };
    const std::string ping = reply("/api/v1/ping.json");
    EXPECT_EQ(Status(ping), 200);
    EXPECT_EQ(ping.find("Content-Encoding"), std::string::npos) << ping;
    EXPECT_NE(ping.find("Content-Type: application/json; charset=utf-8"), std::string::npos) << ping;
    const std::string missing = reply("/api/v1/no/such/");
    EXPECT_EQ(missing.find("Content-Encoding"), std::string::npos) << missing;
}

}  // namespace
