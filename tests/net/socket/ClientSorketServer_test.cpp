/*
 * Drives the socket client and its manager against a loopback server that runs on its own thread.
 * The fixture makes one cipher and gives it to both GameCenter and the server, so each side can
 * read the other's packets. Connect takes a client through the handshake and a first greeting
 * packet; a test then sends requests, writes frames or raw bytes back, and steps frames until the
 * callbacks have filled the fixture's fields. Good replies go to the oldest waiting session, so
 * the order of sends decides which callback a reply reaches.
 */
#include "net/socket/ClientSorketServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/root/GameCenter.h"
#include "core/scheduler/ServerMessage.h"
#include "core/threads/LoomSingleton.h"
#include "net/socket/ServerManager.h"
#include "net/socket/SocketTestServer.h"
#include "platform/scene/GameObject.h"
#include "support/PlayerFixture.h"
#include "support/WaitFor.h"

namespace TesselFrameWork {
namespace {

using Bytes = std::vector<uint8_t>;
using Error = ClientSorketServer::ServerConnectError;
using State = ClientSorketServer::ConnectState;

class SocketClientTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        LoomSingleton::Worker().Reset();
        root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        auto cipher = std::make_shared<CEncrypt>();
        const Bytes key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // unset key.
        ASSERT_TRUE(cipher->RC5_32_set_key(16, key, CEncrypt::RC5_8_ROUNDS));
        root->mCEncrypt = cipher;
        // The session counter is shared state that outlives a test. Starting it at 255 makes the
        // first connect use 256, which the first test checks.
        ServerMessage::gServerSessionId = 255;
        server = std::make_unique<TesselTest::SocketTestServer>(cipher);
        ASSERT_TRUE(server->ok());
    }
    // The manager lets go of its clients while the server is still up, and the server's thread is
    // joined before the base fixture is taken down.
    void TearDown() override {
        manager.reset();
        server.reset();
        PlayerFixture::TearDown();
        LoomSingleton::Worker().Reset();
    }

    // Runs one frame per poll, so work scheduled on frames moves forward while the test waits. A
    // wait that depends on the server's thread alone can use PollUntil without stepping, as
    // Connect does for the accept.
    bool StepUntil(const std::function<bool()>& done, const char* what) {
        return TesselTest::PollUntil(
            done, [this] { Step(1); }, what);
    }

    // Connects "game" and answers the greeting session with a packet of type 7.
    std::shared_ptr<ClientSorketServer> Connect(TesselTest::SocketTestServer& to) {
        // The count is taken before connecting, so the later wait sees this connection and not an
        // earlier one. On a second connect to the same server it waits for the count to go from 1
        // to 2.
        const int accepted = to.Accepted();
        manager->ConnetServer(
            "game", to.host(), to.port(), [this](const NetPacketPtr& p) { greeting = p; },
            [this](const std::string& message) { failures.push_back(message); }, [this] { ++timeouts; },
            [this](Error error, const std::string& name) { disconnects.emplace_back(error, name); });
        // The manager registers the client under its name during the call, so the lookup works
        // before the connection is up.
        auto client = manager->dicServers.at("game");
        EXPECT_TRUE(StepUntil([&] { return client->getConnectState() == State::Connected; }, "the connect"));
        // Connecting leaves a waiting session of its own. It must be read here, because the
        // greeting written below is the reply that uses it up.
        firstSession = client->lisNoResultSessions.front();
        // The client is connected once the handshake is done; the server's accept may come later.
        EXPECT_TRUE(TesselTest::PollUntil([&] { return to.Accepted() > accepted; }, "the server's accept"));
        EXPECT_TRUE(to.Write(to.Frame(TesselTest::SocketTestServer::Packet(7, "hello"))));
        // This wait relies on greeting being null beforehand. A test that connects twice resets it
        // first, or the old packet would end the wait at once.
        EXPECT_TRUE(StepUntil([&] { return greeting != nullptr; }, "the greeting"));
        return client;
    }

    // A new manager and server for the next row of a table.
    void Fresh() {
        // The old manager goes before the old server, the same order as in TearDown.
        manager = std::make_unique<ServerManager>();
        server = std::make_unique<TesselTest::SocketTestServer>(root->mCEncrypt);
        ASSERT_TRUE(server->ok());
        disconnects.clear();
        failures.clear();
        // The timeouts count is not cleared, so a test that checks it row by row compares against
        // a value taken earlier.
        greeting.reset();
    }

    // Builds an unfinished packet of type 100: for "one" that is two type bytes, two length bytes
    // and three characters, 7 in all. SendPacket finishes it, after which its bytes also hold the
    // check word.
    NetPacketPtr Request(const std::string& text) {
        NetPacketPtr packet = manager->PopNetPacket();
        packet->PacketI2(100);
        packet->PacketStr(text);
        return packet;
    }

    GameCenter* root = nullptr;
    std::unique_ptr<TesselTest::SocketTestServer> server;
    std::unique_ptr<ServerManager> manager = std::make_unique<ServerManager>();
    NetPacketPtr greeting;
    std::vector<std::string> failures;
    std::vector<std::pair<Error, std::string>> disconnects;
    int timeouts = 0;
    int32_t firstSession = 0;
};

TEST_F(SocketClientTest, RepliesGoToTheOldestSessionsInOrder) {
    auto client = Connect(*server);
    EXPECT_EQ(firstSession, 256) << "the first session after start";
    EXPECT_EQ(greeting->packetType, 7);
    EXPECT_EQ(greeting->UnpackStr(), "hello");

    // A second connect while connected does nothing.
    manager->ConnetServer("game", server->host(), server->port(), nullptr, nullptr);
    // A few frames give an unwanted second connection time to show up before the count is checked.
    Step(3);
    EXPECT_EQ(server->Accepted(), 1);

    std::vector<std::string> replies;
    // The inner lambda copies who, since that parameter is gone once record returns, but refers to
    // replies, which must outlive the callbacks.
    auto record = [&](const char* who) {
        return [&replies, who](const NetPacketPtr& p) {
            replies.push_back(who + std::string(":") + p->UnpackStr());
        };
    };
    NetPacketPtr first = Request("one");
    NetPacketPtr second = Request("two");
    manager->SendPacket(first, record("first"), false);
    manager->SendPacket(second, record("second"), false);
    ASSERT_TRUE(StepUntil([&] { return server->Received().size() == 2; }, "two requests at the server"));
    EXPECT_EQ(server->Received()[0], *first->bytes) << "the server deciphers the finished packet";
    EXPECT_EQ(server->Received()[1], *second->bytes);

    // Two frames in one write reach the two oldest sessions in send order.
    Bytes both = server->Frame(TesselTest::SocketTestServer::Packet(11, "A"));
    const Bytes b = server->Frame(TesselTest::SocketTestServer::Packet(12, "B"));
    both.insert(both.end(), b.begin(), b.end());
    server->Write(both);
    ASSERT_TRUE(StepUntil([&] { return replies.size() == 2; }, "both replies"));
    EXPECT_EQ(replies, (std::vector<std::string>{"first:A", "second:B"}));

    // A frame split across two reads is delivered after the second.
    manager->SendPacket(Request("three"), record("third"), false);
    const Bytes split = server->Frame(TesselTest::SocketTestServer::Packet(13, "C"));
    // Five bytes are the start byte and the four length bytes, so the client knows the length but
    // has no body yet. The body is 9 bytes (check word 4, type 2, text length 2, text 1), which
    // leaves 10 with the end byte.
    server->Write(Bytes(split.begin(), split.begin() + 5));
    ASSERT_TRUE(StepUntil([&] { return client->messageBuffer.size() == 5; }, "the first piece"));
    Step(3);
    EXPECT_EQ(replies.size(), 2u);
    server->Write(Bytes(split.begin() + 5, split.end()));
    ASSERT_TRUE(StepUntil([&] { return replies.size() == 3; }, "the split reply"));
    EXPECT_EQ(replies.back(), "third:C");
    EXPECT_TRUE(client->messageBuffer.empty());

    // A bad check word drops the connection and uses up the oldest session.
    manager->SendPacket(Request("four"), record("fourth"), false);
    Bytes bad = TesselTest::SocketTestServer::Packet(14, "D");
    // The flip comes after the packet is finished and before it is enciphered, so framing and
    // cipher stay sound and only the check word is wrong.
    bad[0] ^= 0x01;
    server->Write(server->Frame(bad));
    ASSERT_TRUE(StepUntil([&] { return !disconnects.empty(); }, "the disconnect"));
    EXPECT_EQ(disconnects[0], std::make_pair(Error::MD5_EXCEPTION, std::string("game")));
    EXPECT_EQ(client->getConnectState(), State::DisConnect);
    EXPECT_TRUE(client->lisNoResultSessions.empty());
    Step(3);
    // The session is gone but its callback never ran, so the reply count stays at three.
    EXPECT_EQ(replies.size(), 3u);
}

// A packet too short to hold its head (check word and type) is a broken
// reply like a bad check word, and it takes no waiting session: the request
// still times out.
TEST_F(SocketClientTest, APacketShorterThanItsHeadDisconnectsAndTheRequestTimesOut) {
    // The head is six bytes, four for the check word and two for the type. The lengths stand for
    // no head at all, a cut inside the check word and a cut inside the type.
    for (const std::size_t length : {0u, 3u, 5u}) {
        SCOPED_TRACE("body of " + std::to_string(length) + " bytes");
        Fresh();
        const int timeoutsBefore = timeouts;
        auto client = Connect(*server);
        manager->SendPacket(
            Request("waits"), [](const NetPacketPtr&) { FAIL() << "no reply was sent"; }, false);
        const std::size_t received = server->Received().size();
        ASSERT_TRUE(StepUntil([&] { return server->Received().size() > received; }, "the request"));
        const int32_t waiting = client->lisNoResultSessions.back();
        server->Write(server->Frame(Bytes(length, 0x5A)));
        ASSERT_TRUE(StepUntil([&] { return !disconnects.empty(); }, "the disconnect"));
        EXPECT_EQ(disconnects[0], std::make_pair(Error::MD5_EXCEPTION, std::string("game")));
        ASSERT_FALSE(client->lisNoResultSessions.empty());
        EXPECT_EQ(client->lisNoResultSessions.back(), waiting) << "the session still waits";
        // The wait runs on after the disconnect, so the session still reaches its timeout and the
        // count rises by exactly one in each row.
        Step(client->mTimeoutTicks + 2);
        EXPECT_EQ(timeouts, timeoutsBefore + 1);
    }
}

// The peer going away (an orderly close, or a reset) is reported as a
// disconnect, once, never as a failed shutdown.
TEST_F(SocketClientTest, APeerResetIsADisconnectNotAFailedShutdown) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        Fresh();
        auto client = Connect(*server);
        manager->SendPacket(Request("unread"), nullptr, false);
        const std::size_t received = server->Received().size();
        // The request must have been read before the close. Closing a TCP socket with unread data
        // can send a reset, and the orderly row would then no longer test an orderly end.
        ASSERT_TRUE(StepUntil([&] { return server->Received().size() > received; }, "the request"));
        if (reset)
            server->ResetClient();
        else
            server->CloseClient();
        ASSERT_TRUE(StepUntil([&] { return !disconnects.empty(); }, "the disconnect"));
        // The extra frames would bring out a second report of the same disconnect.
        Step(3);
        EXPECT_EQ(disconnects.size(), 1u);
        EXPECT_EQ(disconnects[0], std::make_pair(Error::EXCEPTION_DISCONNECT, std::string("game")));
        // The message after the check is evaluated only when the check fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(failures.empty()) << failures.front();
    }
}

TEST_F(SocketClientTest, BrokenStreamsDisconnect) {
    // These bytes go out raw, without Frame. A frame is 0xAE, a four-byte length with the high
    // byte first, the body and an end byte. 0x80000000 is negative as a signed length, 0x00200000
    // asks for 2097152 bytes, and the bad end row declares one body byte, 0x55, and then ends in
    // 0x00.
    const struct {
        const char* title;
        Bytes bytes;  // empty: the server closes
    } cases[] = {
        {"bad start byte", {0x41, 0xAE}},
        {"bad end byte", {0xAE, 0, 0, 0, 1, 0x55, 0x00}},
        {"negative length", {0xAE, 0x80, 0, 0, 0}},
        {"length over the limit", {0xAE, 0x00, 0x20, 0x00, 0x00}},
        {"peer closed", {}},
    };
    // The rows share one manager and one server, so each row after the first also reconnects under
    // a name that has just been dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        greeting.reset();
        disconnects.clear();
        auto client = Connect(*server);
        if (c.bytes.empty())
            server->CloseClient();
        else
            server->Write(c.bytes);
        ASSERT_TRUE(StepUntil([&] { return !disconnects.empty(); }, "the disconnect"));
        EXPECT_EQ(disconnects[0].first, Error::EXCEPTION_DISCONNECT);
        // Leftover bytes must go with the connection, or they would be read as the start of the
        // next stream.
        EXPECT_TRUE(client->messageBuffer.empty());
        EXPECT_EQ(client->getConnectState(), State::DisConnect);
    }
}

TEST_F(SocketClientTest, ReconnectKeepsOnePoll) {
    auto client = Connect(*server);
    bool finished = false;
    manager->DisConnectServer("game", [&] { finished = true; });
    ASSERT_TRUE(StepUntil([&] { return finished; }, "the disconnect callback"));
    EXPECT_EQ(client->getConnectState(), State::DisConnect);
    // The callback given to DisConnectServer and the report given to ConnetServer are separate, so
    // each gets its own wait.
    ASSERT_TRUE(StepUntil([&] { return !disconnects.empty(); }, "the disconnect report"));
    EXPECT_EQ(disconnects[0].first, Error::DISCONNECT);

    // Not connected: no disconnect callback ever.
    bool never = false;
    client->AsynDisconnect([&] { never = true; });
    Step(3);
    EXPECT_FALSE(never);

    greeting.reset();
    Connect(*server);
    EXPECT_EQ(server->Accepted(), 2);
    // The receive poll is a named event on the main thread. A count of two would mean that the
    // first connection's poll had survived beside the new one.
    EXPECT_EQ(root->mMainThread->Instance()->GetEvtCountByName(ClientSorketServer::kRecvPollName), 1);
}

TEST_F(SocketClientTest, TimedOutRequestIsSentAgainEncipheredOnce) {
    auto client = Connect(*server);
    std::vector<std::string> replies;
    NetPacketPtr request = Request("late");
    manager->SendPacket(
        request, [&](const NetPacketPtr& p) { replies.push_back(p->UnpackStr()); }, false);
    // A copy, taken once SendPacket has finished the packet, because the client keeps the same
    // packet for the resend and the test must notice any change to it.
    const Bytes plain = *request->bytes;
    ASSERT_TRUE(StepUntil([&] { return server->Received().size() == 1; }, "the request"));
    Step(client->mTimeoutTicks + 2);
    EXPECT_EQ(timeouts, 1);
    ASSERT_EQ(client->lisTimeOutPackets.size(), 1u);

    client->SendTimeOutPackets();
    ASSERT_TRUE(StepUntil([&] { return server->Received().size() == 2; }, "the resent request"));
    // The server deciphers once, so a packet enciphered again on top of the first pass would not
    // come out equal to the plain bytes.
    EXPECT_EQ(server->Received()[1], plain) << "enciphered once, like the first send";
    EXPECT_EQ(*request->bytes, plain) << "the kept packet stays plain";
    // The resend opens a waiting session again, and the reply below reaches the callback given
    // with the first send.
    EXPECT_EQ(client->lisNoResultSessions.size(), 1u) << "the resent session waits for its reply";

    server->Write(server->Frame(TesselTest::SocketTestServer::Packet(20, "answer")));
    ASSERT_TRUE(StepUntil([&] { return replies.size() == 1; }, "the reply to the resend"));
    EXPECT_EQ(replies[0], "answer");
}

TEST_F(SocketClientTest, RefusedConnectReportsAFailure) {
    // The port is read first, since the server object is gone after the next line.
    const int closedPort = server->port();
    server.reset();  // nothing listens there now
    manager->ConnetServer("game", "127.0.0.1", closedPort, nullptr,
                          [this](const std::string& message) { failures.push_back(message); });
    ASSERT_TRUE(StepUntil([&] { return !failures.empty(); }, "the connect failure"));
    EXPECT_FALSE(failures[0].empty());
    EXPECT_EQ(manager->dicServers.at("game")->getConnectState(), State::DisConnect);
}

TEST_F(SocketClientTest, ConnectThatDoesNotCompleteTimesOut) {
    // A listener that never accepts, its queue already full: the kernel drops
    // further handshakes, so a connect neither succeeds nor is refused.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    // The port was left at zero for bind, so the kernel chose one, and this reads it back.
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> fillers;
    // With a backlog of 0, Linux still queues one finished connection, so the first filler takes
    // that place. The fillers are non-blocking because the second connect would otherwise hang
    // here.
    for (int i = 0; i < 2; ++i) {
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(filler, reinterpret_cast<sockaddr*>(&address), length);
        fillers.push_back(filler);
    }
    manager->ConnetServer("slow", "127.0.0.1", ntohs(address.sin_port), nullptr,
                          [this](const std::string& message) { failures.push_back(message); });
    auto client = manager->dicServers.at("slow");
    client->connectTimeoutMs = 300;  // the connect step runs on a later frame
    // The result is kept and asserted only after the descriptors are closed, since a failed ASSERT
    // leaves the test at once.
    const bool failed = StepUntil([&] { return !failures.empty(); }, "the connect failure");
    for (int fd : fillers)
        close(fd);
    close(listener);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failures[0], "Connect timed out");
    EXPECT_EQ(client->getConnectState(), State::DisConnect);
}

TEST_F(SocketClientTest, ConnectsOverIpv6) {
    auto six = std::make_unique<TesselTest::SocketTestServer>(root->mCEncrypt, AF_INET6);
    if (!six->ok())
        GTEST_SKIP() << "no IPv6 loopback here";
    Connect(*six);
    EXPECT_EQ(manager->dicServers.at("game")->ipAddress, "::1");
}

TEST_F(SocketClientTest, RegistryWithoutConnection) {
    bool called = false;
    // No frame is stepped before the check, so the callback has to run inside the call.
    manager->DisConnectServer("unknown", [&] { called = true; });
    EXPECT_TRUE(called) << "an unknown name calls back at once";

    NetPacketPtr packet = manager->PopNetPacket();
    packet->PacketI4(1);
    manager->SendPacket(packet, nullptr, true);
    EXPECT_EQ(packet->bodyLength, 4) << "nothing happens before any connection";
    // Finishing would have trimmed the 255-byte buffer to its contents and put a check word in
    // front, so the untouched size shows that SendPacket left the packet alone.
    EXPECT_EQ(packet->bytes->size(), 255u) << "not finished";
    manager->SendPacket(nullptr, nullptr, false);

    manager->PushNetPacket(packet);
    EXPECT_EQ(root->mPoolManager->mPoolNetPacket->GetRecyclableCount(), 1);
    NetPacketPtr again = manager->PopNetPacket(Bytes{9, 8});
    EXPECT_EQ(again, packet) << "the pooled packet comes back";
    EXPECT_EQ(*again->bytes, (Bytes{9, 8}));
    // On a packet made from received bytes, bodyLength is the read position, so it starts at 0
    // although two bytes are present.
    EXPECT_EQ(again->bodyLength, 0);
}

}  // namespace
}  // namespace TesselFrameWork
