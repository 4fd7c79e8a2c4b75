#include <gtest/gtest.h>

#include <filesystem>

#include "core/device/DeceviceInfoManager.h"
#include "platform/file/ReadFile.h"
#include "resources/download/DownloadFixture.h"
#include "resources/zip/MakeZip.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselFrameWork {
namespace {

namespace fs = std::filesystem;

class ZipPacksTest : public TesselTest::DownloadFixture {
  protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        DeceviceInfoManager::Instance()->decevieType = DeceviceInfoManager::DecviceType::LOW;
        cache = std::make_unique<WebTextrueMgr>();
    }
    void TearDown() override {
        cache.reset();
        DownloadFixture::TearDown();
    }
    // Frames (with the cache's tick) until `done`; game time waits while a transfer is on the wire.
    void Run(const std::function<bool()>& done, const char* what) {
        RunUntil(
            [&] {
                cache->Tick();
                return done();
            },
            what,
            [&] {
                for (const auto& [path, job] : mgr->RunningJobs())
                    if (job->downState == DownState::Downloading)
                        return true;
                return false;
            });
    }
    std::string Md5Of(const fs::path& file) {
        std::string bytes;
        Engine::ReadWholeFile(file, bytes);
        return MD5Tool::md5(bytes);
    }
    std::unique_ptr<WebTextrueMgr> cache;
};

TEST_F(ZipPacksTest, APackIsDownloadedVerifiedUnpackedMarkedAndListed) {
    fs::create_directories(content / "packs");
    TesselTest::MakeZip(content / "packs" / "chapter.zip",
                        {{"__list.json", R"([{"md5":"1","path":"a.txt"},{"md5":"2","path":"sub/b.txt"}])"},
                         {"a.txt", "A"},
                         {"sub/b.txt", "B"}});
    const std::string md5 = Md5Of(content / "packs" / "chapter.zip");
    const fs::path folder = dataDir().Path() / "WebRes" / "Android" / "packs";
    bool done = false;
    cache->DownloadZip(Url("packs/chapter.zip"), md5, (folder / "chapter").string(), false, 0,
                       [&] { done = true; });
    Run([&] { return done; }, "the pack");
    const auto& list = cache->zipDatas[Url("packs/chapter.zip")];
    EXPECT_EQ(list, (std::vector<std::string>{(folder / "a.txt").string(), (folder / "sub/b.txt").string()}));
    std::string marker;
    Engine::ReadWholeFile(folder / (md5 + "md5.txt"), marker);
    EXPECT_EQ(marker, md5 + "_1");
    EXPECT_FALSE(fs::exists(folder / "chapter.zip")) << "the zip goes once unpacked";
    EXPECT_TRUE(NoticesFor("onZipError", "chapter").empty());

    // Another cache (a later run) only lists the folder.
    cache = std::make_unique<WebTextrueMgr>();
    done = false;
    cache->DownloadZip(Url("packs/chapter.zip"), md5, (folder / "chapter").string(), false, 0,
                       [&] { done = true; });
    Run([&] { return done; }, "the listing");
    EXPECT_EQ(cache->zipDatas[Url("packs/chapter.zip")].size(), 2u);
    EXPECT_EQ(server->CountRequests("/packs/chapter.zip"), 1u);
}

TEST_F(ZipPacksTest, APackThatClimbsOutWritesNothingOutsideAndIsTriedABoundedNumberOfTimes) {
    fs::create_directories(content / "packs");
    TesselTest::MakeZip(content / "packs" / "evil.zip", {{"ok.txt", "1"}, {"../evil.txt", "x"}});
    const std::string md5 = Md5Of(content / "packs" / "evil.zip");
    const fs::path folder = dataDir().Path() / "WebRes" / "Android" / "packs";
    bool done = false;
    cache->DownloadZip(Url("packs/evil.zip"), md5, (folder / "evil").string(), false, 0,
                       [&] { done = true; });
    Run([&] { return done; }, "the failing pack");
    const auto errors = NoticesFor("onZipError", "evil");
    EXPECT_EQ(errors.size(), static_cast<std::size_t>(WebTextrueMgr::MAX_ZIP_ATTEMPTS));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].fields[0], Url("packs/evil.zip"));
    EXPECT_EQ(errors[0].fields[2], "0");
    EXPECT_EQ(server->CountRequests("/packs/evil.zip"),
              static_cast<std::size_t>(WebTextrueMgr::MAX_ZIP_ATTEMPTS))
        << "each failure fetches the pack again";
    EXPECT_FALSE(fs::exists(folder.parent_path() / "evil.txt"));
    EXPECT_FALSE(fs::exists(folder / "ok.txt"));
    EXPECT_FALSE(fs::exists(folder / (md5 + "md5.txt")));
    EXPECT_EQ(cache->zipDatas.count(Url("packs/evil.zip")), 0u);
}

TEST(WebTextrueMgrTest, PackPaths) {
    const auto paths =
        WebTextrueMgr::PathsOf("http://h/pack-ver12.zip", "/d/WebRes/Android/zip/resources/map/12/12");
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->local, "/d/WebRes/Android/resources/map/12/12.zip");
    EXPECT_EQ(paths->folder, "/d/WebRes/Android/resources/map/12");
    EXPECT_EQ(WebTextrueMgr::PathsOf("http://h/p.zip", "/d/a.zip")->local, "/d/a.zip");
    EXPECT_FALSE(WebTextrueMgr::PathsOf("http://h/p.png", "/d/a"));
    EXPECT_FALSE(WebTextrueMgr::PathsOf("http://h/p.zip", "a"));
    EXPECT_EQ(WebTextrueMgr::GetUnzipPath("/d/resources/map/12"), "/d/resources/map/12");
    EXPECT_EQ(WebTextrueMgr::GetUnzipPath("/d/resources/map/2/12"), "/d/resources/map/2/12");
}

}  // namespace
}  // namespace TesselFrameWork
