/*
 * Runs the connection manager and the packing helpers from Lua, the first against a socket server
 * living in the test itself. Traffic takes several frames, so the tests step the player until a
 * count on the server or a script global shows that the data has arrived. Both ends use the one
 * cipher held by the root, which the fixture keys before any connection is made. StaticServer
 * keeps its state in statics and is reset before and after each test.
 */
#include <memory>
#include <string>
#include <vector>

#include "BindingFixture.h"
#include "core/root/GameCenter.h"
#include "net/socket/SocketTestServer.h"
#include "net/StaticServer.h"
#include "platform/scene/GameObject.h"
#include "resources/crypto/CEncrypt.h"
#include "support/WaitFor.h"

namespace TesselTest {
namespace {

using TesselFrameWork::CEncrypt;
using TesselFrameWork::GameCenter;
using TesselFrameWork::StaticServer;

class ServerBindingTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        auto cipher = std::make_shared<CEncrypt>();
        const std::vector<uint8_t> key(16, 0x5A);
        // The length passed, 16, has to match the size of the key vector. If this assertion fails,
        // the test body is not run.
        ASSERT_TRUE(cipher->RC5_32_set_key(16, key, CEncrypt::RC5_8_ROUNDS));
        root->mCEncrypt = cipher;
        StaticServer::Reset();
    }
    void TearDown() override {
        // Lets go of the manager while the Lua state can still run code; the base TearDown comes
        // last for that reason.
        Run("m = nil");
        StaticServer::Reset();
        BindingFixture::TearDown();
    }
    bool StepUntil(const std::string& condition) {
        // Eval returns text, so the condition has to produce the Lua boolean true; another truthy
        // value, such as a table, would never match.
        return PollUntil([&] { return Eval(condition) == "true"; }, [this] { Step(); }, condition.c_str());
    }

    GameCenter* root = nullptr;
};

TEST_F(ServerBindingTest, ScriptsConnectSendAndReceive) {
    SocketTestServer server(root->mCEncrypt);
    ASSERT_TRUE(server.ok());
    Run("m = TesselFrameWork.ServerManager.New()\n"
        "got = {}\n"
        "m:ConnetServer('game', '127.0.0.1', " +
        std::to_string(server.port()) +
        ", function(p) got.greeting = p end, function(msg) got.fail = msg end)");
    ASSERT_TRUE(PollUntil([&] { return server.Accepted() == 1; }, [this] { Step(); }, "the connect"));
    Step(3);
    // Nothing has been requested yet, so this packet goes to the handler given on connecting. The
    // later "ok" packet goes to the callback passed to SendPacket instead.
    server.Write(server.Frame(SocketTestServer::Packet(7, "hi")));
    ASSERT_TRUE(StepUntil("got.greeting ~= nil"));

    // Scripts cannot write fields: a packet made over bytes has no content
    // yet, so SendPacket finishes it as the bare check word.
    Run("p = m:PopNetPacket('\\0\\1\\0\\3abc')\n"
        "m:SendPacket(p, function(r) got.reply = r end, false)");
    ASSERT_TRUE(PollUntil([&] { return server.Received().size() == 1; }, [this] { Step(); }, "the packet"));
    // The packet was made over seven bytes, 0 1 0 3 and abc, but just four arrive, so none of the
    // abc was sent.
    EXPECT_EQ(server.Received()[0].size(), 4u);
    server.Write(server.Frame(SocketTestServer::Packet(2, "ok")));
    ASSERT_TRUE(StepUntil("got.reply ~= nil"));
    // The packet is handed back only after its reply has come, when the exchange no longer needs
    // it.
    Run("m:PushNetPacket(p)");

    Run("m:DisConnectServer('game', function() got.closed = true end)");
    ASSERT_TRUE(StepUntil("got.closed == true"));
}

TEST_F(ServerBindingTest, ServerManagerEdges) {
    // Closing an unknown connection still calls the callback, so a script waiting for it is not
    // left hanging. Sending nil, or a packet popped without bytes, with no connection open raises
    // no error.
    Run("m = TesselFrameWork.ServerManager.New()\n"
        "called = false\n"
        "m:DisConnectServer('unknown', function() called = true end)\n"
        "m:SendPacket(nil, nil, false)\n"
        "m:SendPacket(m:PopNetPacket(), nil, true)\n"
        "m:Dispos()");
    EXPECT_EQ(Eval("called"), "true");
    EXPECT_NE(ErrorOf("m:ConnetServer('a', 'h', 1, nil)")
                  .find("invalid arguments to method: TesselFrameWork.ServerManager.ConnetServer"),
              std::string::npos);
    EXPECT_EQ(Eval("tostring(m):find('ServerManager') ~= nil"), "true");
}

TEST_F(ServerBindingTest, StaticServerPackingAndRecord) {
    Run("S = TesselFrameWork.StaticServer");
    EXPECT_EQ(Eval("S.Base64Unzip(S.ZipFromStrToStr('{\"a\":1}'))"), "{\"a\":1}");
    // Text that cannot be unpacked gives a JSON answer with code 1 rather than a script error, so
    // callers have to look at the code.
    EXPECT_EQ(Eval("require('cjson').decode(S.Base64Unzip('not base64')).code"), "1");
    EXPECT_EQ(Eval("S.UnZipFromBytesToStr(S.ZipFromStrToBytes('bytes'))"), "bytes");
    EXPECT_EQ(Eval("S.Decrypt(S.Encrypt('secret', string.rep('k', 32)), string.rep('k', 32))"), "secret");
    // With the key 'short' the text comes back unchanged and no error is raised, while the
    // 32-character key above makes the round trip.
    EXPECT_EQ(Eval("S.Encrypt('plain', 'short')"), "plain");
    EXPECT_EQ(Eval("#S.CalMD5('values')"), "32");

    // The list grows to the given length: [1] becomes [1,1,1], with positions 2 and 3 filled with
    // 1, and installid is kept.
    Run("S.saveJsonData = '{\"installid\":1,\"newFunnel\":[1]}'\nS.setNewFunnel(3)");
    EXPECT_EQ(Eval("S.saveJsonData"), "{\"installid\":1,\"newFunnel\":[1,1,1]}");
    EXPECT_EQ(Eval("S.isNewFunnel(3)"), "true");
    EXPECT_NE(ErrorOf("S.saveJsonData = '[1]'").find("not a JSON object"), std::string::npos);

    Run("list = S.getBaseData(13)\nlist[1].parm1 = 0\nlist[1].parm10 = 'device_get'");
    EXPECT_EQ(Eval("list[1].eid .. ' ' .. list[1].language"), "13 English");
    EXPECT_EQ(Eval("S.installId == list[1].install_id and S.installId > 0"), "true");
    Run("S.sendRequest(list)\nS.HttpSend(S.m_url, '{}', function(code, text) end)");
    EXPECT_NE(ErrorOf("S.sendRequest({1})").find("array of tables"), std::string::npos);
    EXPECT_EQ(Eval("S.New() ~= nil"), "true");
}

}  // namespace
}  // namespace TesselTest
