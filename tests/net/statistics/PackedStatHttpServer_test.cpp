/*
 * Checks how a flat list of statistics values is packed and signed, then sends such reports
 * through the shared HTTP client to a local development server. The packing tests work on bytes in
 * memory: they pack a table, unpack it again and compare the exact JSON. The sending tests need
 * the fixture, which starts the server, points the key store at the development keys and supplies
 * the frames that drive the request watchdog. The client, key store and worker are shared by the
 * whole process, so the fixture puts them back after each test.
 */
#include "net/statistics/PackedStatHttpServer.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DevServer.h"
#include "core/config/KeyStore.h"
#include "core/root/GameCenter.h"
#include "core/scheduler/MessageHandle.h"
#include "core/threads/LoomSingleton.h"
#include "net/StaticServer.h"
#include "platform/scene/GameObject.h"
#include "resources/crypto/MD5Tool.h"
#include "support/PlayerFixture.h"
#include "support/WaitFor.h"

namespace TesselFrameWork {
namespace {

std::filesystem::path SourceDir() {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    return source ? source : ".";
}

std::string Unpack(const std::vector<uint8_t>& body) {
    return PackedStatHttpServer::Base64Unzip(std::string(body.begin(), body.end()));
}

TEST(PackedStatPackingTest, PairsAreSignedInOrder) {
    using Table = std::vector<StatValue>;
    // The list alternates keys and values, so an odd count leaves a key without a value and
    // packing yields nothing.
    EXPECT_FALSE(
        PackedStatHttpServer::EncryptBase64(Table{std::string("a"), int64_t{1}, std::string("b")}, "k"));
    EXPECT_FALSE(PackedStatHttpServer::EncryptBase64(std::nullopt, "k"));
    EXPECT_FALSE(PackedStatHttpServer::EncryptBase64(
        Table{std::string("a"), int64_t{1}, std::string("a"), int64_t{2}}, "k"))
        << "a repeated key";

    const auto empty = PackedStatHttpServer::EncryptBase64(Table{}, "key");
    ASSERT_TRUE(empty);
    // With no pairs, the key alone is hashed.
    EXPECT_EQ(Unpack(*empty), "{\"signature\":\"" + MD5Tool::md5("key") + "\"}");

    const auto pairs = PackedStatHttpServer::EncryptBase64(
        Table{std::string("z"), int64_t{5}, std::string("a"), std::string("x")}, "key");
    ASSERT_TRUE(pairs);
    // The signature hashes the values in table order, then the key: 5, x and key give
    // md5("5xkey"). Sorting by name would put "a" first and change both the JSON and the hash.
    EXPECT_EQ(Unpack(*pairs), "{\"z\":5,\"a\":\"x\",\"signature\":\"" + MD5Tool::md5("5xkey") + "\"}");

    std::map<std::string, std::string> table;
    PackedStatHttpServer::DecryptBase64(std::string(pairs->begin(), pairs->end()), table);
    EXPECT_EQ(table["z"], "5");
    // Values come back as JSON text, so a string keeps its quotes while a number is plain digits.
    EXPECT_EQ(table["a"], "\"x\"");
    PackedStatHttpServer::DecryptBase64("", table);
    EXPECT_THROW(PackedStatHttpServer::DecryptBase64("%%%%", table), std::runtime_error);
}

class PackedStatSendingTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        LoomSingleton::Worker().Reset();
        root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        TesselDev::DevServer::Options options;
        options.contentDir = SourceDir() / "content";
        server = std::make_unique<TesselDev::DevServer>(options);
        ASSERT_TRUE(server->Start()) << server->Error();
        KeyStore::Instance().SetOverrideFile(SourceDir() / "content/config/keys.json");
        url = server->BaseUrl() + StaticServer::kPath;
    }
    void TearDown() override {
        // Stalled replies are let go first, so none is still held when the client shuts down and
        // the server stops.
        server->ReleaseStalls();
        Engine::Http::Client::Shared().Shutdown();
        server->Stop();
        KeyStore::Instance().SetOverrideFile({});
        PlayerFixture::TearDown();
        LoomSingleton::Worker().Reset();
    }
    int Watchdogs() {
        return root->mMainThread->Instance()->GetEvtCountByName(PackedStatHttpServer::kWatchdogName);
    }

    GameCenter* root = nullptr;
    std::unique_ptr<TesselDev::DevServer> server;
    std::string url;
    PackedStatHttpServer sender;
};

TEST_F(PackedStatSendingTest, TestRequestSignsTheDefaultChannel) {
    int done = 0;
    // Both callbacks raise the same counter, so the test passes the wait when exactly one of them
    // has run.
    sender.TestRequest(
        url, std::nullopt, [&](const std::string&) { ++done; }, nullptr, [&] { ++done; },
        Engine::Http::Method::Post, nullptr, 20, 15);
    TesselTest::PollUntil([&] { return done == 1; }, [] { Engine::Http::Client::Shared().Pump(); },
                          "the reply");
    ASSERT_EQ(server->StatisticsReports().size(), 1u);
    EXPECT_EQ(server->StatisticsReports()[0].json, "{\"channel_id\":\"KRT10005\",\"signature\":\"" +
                                                       MD5Tool::md5("KRT10005" + StaticServer::SKEY()) +
                                                       "\"}");
    EXPECT_EQ(server->StatisticsReports()[0].platformHeader, "ios");
}

TEST_F(PackedStatSendingTest, ANewerRequestReplacesThePendingWatchdog) {
    server->SetFailure(StaticServer::kPath, TesselDev::Failure::Stall);
    int timedOut = 0;
    int failed = 0;
    // The two timeout callbacks add 1 and 10, so the sum tells which ran: 1 for the first, 10 for
    // the second, 11 for both.
    sender.LuaPost(
        url, {}, nullptr, [&] { timedOut += 1; }, [&] { ++failed; });
    sender.LuaPost(
        url, {}, nullptr, [&] { timedOut += 10; }, [&] { ++failed; });
    EXPECT_EQ(Watchdogs(), 1);
    Step(static_cast<int>(15 / kStep) + 2);
    EXPECT_EQ(timedOut, 10) << "only the second watchdog fired";
    EXPECT_EQ(Watchdogs(), 0);
}

}  // namespace
}  // namespace TesselFrameWork
