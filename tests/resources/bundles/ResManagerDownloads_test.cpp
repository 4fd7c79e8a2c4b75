// The resource manager's archive and effect downloads against the local
// content host, the containment of the paths built from URL segments, and the
// web and book clearing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/config/AppConfig.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/download/DownloadFixture.h"
#include "resources/files/FileTool.h"
#include "support/RecordingViews.h"

using TesselTest::RecordingViews;

namespace {

using namespace TesselFrameWork;
namespace fs = std::filesystem;

// Nothing here hands this object to the resource manager. Constructing it is enough for Init to
// pick it up as textrueMgr, which SetUp asserts.
struct CountingCache : WebTextrueMgrFields {
    int disposals = 0;
    void Dispos() override { ++disposals; }
};

class ResManagerDownloadTest : public TesselTest::DownloadFixture {
  protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        RecordingViews::InstallOn(root).ClearShown();
        // The tests use relative addresses such as "fx/glow-ver2.ab" with no leading slash, so the
        // base needs one at its end.
        AppConfig::SetContentHostHooks({[this] { return server->BaseUrl() + "/"; }, {}});
        resources = std::make_shared<ResManager>();
        // Set before Init. The ready callback is then waited for, because the tests look records
        // up in this manager's manifest.
        resources->bundleMgr = root->gameObject()->AddComponent<AssetBundleMgr>();
        bool ready = false;
        resources->Init([&] { ready = true; });
        RunUntil([&] { return ready; }, "the manifest");
        ASSERT_EQ(resources->textrueMgr, &cache);
        // Idle reads the queue of mgr. If the resource manager used another scheduler, every "no
        // job" check below would pass without proving anything.
        ASSERT_EQ(resources->httpLoaderMgr.Get(), mgr);
        data = dataDir().Path();
    }
    void TearDown() override {
        // The hook captures this and reads the server, so it is cleared before the base class
        // takes the fixture down.
        AppConfig::SetContentHostHooks({});
        DownloadFixture::TearDown();
    }
    // An output stream does not create folders, so the parents are made first.
    void Touch(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    // Both counts are needed, since a job that has started is no longer waiting. Read straight
    // after a request, this shows whether the request queued anything.
    bool Idle() const { return mgr->WaitingCount() == 0 && mgr->RunningJobs().empty(); }

    CountingCache cache;
    std::shared_ptr<ResManager> resources;
    fs::path data;
};

// The last segment is cut off first, and the two before it become group and archive. The stored
// file is therefore itself called "Books", inside the folder "Pack", while "p]story-ver3.ab" only
// supplies the record name "story.ab".
TEST_F(ResManagerDownloadTest, AnArchiveIsStoredUnderItsSegmentsAndRegisteredUnderItsBaseName) {
    const std::string url = "Art/Pack/Books/p]story-ver3.ab";
    const std::string md5 = Serve(url, "archive bytes");
    int calls = 0;
    resources->DownloadAssetBundle(url, md5, 5, "", [&] { ++calls; });
    RunUntil([&] { return calls > 0; }, "the archive download");
    // One more turn gives a repeated callback the chance to show before the count is compared.
    Turn();
    EXPECT_EQ(calls, 1);
    const fs::path stored = data / "WebAb" / "Android" / "Pack" / "Books";
    EXPECT_TRUE(fs::is_regular_file(stored));
    const auto* record = resources->bundleMgr->Manifest()->Find("story.ab", "story.ab");
    ASSERT_NE(record, nullptr) << "the tag and the text up to \"]\" are gone from the name";
    EXPECT_EQ(record->lisABMembersData.count("story.ab"), 1u);
    EXPECT_EQ(record->m_strABPath, stored.generic_string());
    // GetMd5Path names a second file holding the served MD5 followed by "_1". The whole text is
    // compared.
    EXPECT_EQ(FileTool::ReadStr(DownLoaderMgr::GetMd5Path(stored.generic_string())), md5 + "_1");

    // Registered and present: at once, without the network.
    resources->DownloadAssetBundle(url, md5, 5, "", [&] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(Idle());

    // Given the same URL, this call must reach the same "story.ab" record as the download did. The
    // record is looked up again instead of trusting the earlier pointer.
    resources->AddABChildData(url, "cover", 4);
    const auto& members = resources->bundleMgr->Manifest()->Find("story.ab", "story.ab")->lisABMembersData;
    ASSERT_EQ(members.count("cover"), 1u);
}

// A request made during the pause is dropped, not postponed: its callback does not come even after
// the pause ends.
TEST_F(ResManagerDownloadTest, NothingHappensWhileTheWebCacheIsPaused) {
    const std::string url = "Art/Pack/Books/held.ab";
    const std::string md5 = Serve(url, "held");
    cache.parseLoad = true;
    bool called = false;
    resources->DownloadAssetBundle(url, md5, 1, "", [&] { called = true; });
    EXPECT_TRUE(Idle()) << "no job is queued";
    cache.parseLoad = false;
    // These turns would let a request that was merely held back start once the flag is down.
    for (int i = 0; i < 3; ++i)
        Turn();
    EXPECT_FALSE(called);
    EXPECT_FALSE(resources->bundleMgr->IsExsitABData("held.ab", "held.ab"));
}

TEST_F(ResManagerDownloadTest, PathsBuiltFromUrlSegmentsStayUnderWebAb) {
    struct Case {
        const char* url;
        // Effects take their file name from the last segment and archives take their path from the
        // two before it, so each kind has its own ways to climb out.
        bool effect;
    };
    const Case cases[] = {
        {"a/../../evil.ab", false},      // ".." segments for group and archive
        {"x\\..\\..\\y/z/n.ab", false},  // backslashes turned into parent segments
        {"g/./n.ab", false},             // a "." archive segment
        {"evil.ab", false},              // no segments at all
        {"fx/..\\..\\boom", true},       // an effect's last segment climbing out
        {"fx/..", true},
        {"fx/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        bool called = false;
        if (c.effect)
            resources->DownloadEffectBundle(c.url, "", 1, [&] { called = true; });
        else
            resources->DownloadAssetBundle(c.url, "", 1, "", [&] { called = true; });
        EXPECT_FALSE(called);
        EXPECT_TRUE(Idle()) << "refused before any download";
    }
    // WebAb/Android lies two levels below the data folder, so "..\..\boom" followed literally
    // would end at data/boom.
    EXPECT_FALSE(fs::exists(data.parent_path() / "evil.ab"));
    EXPECT_FALSE(fs::exists(data / "boom"));
}

// The effect's folder "fx" is dropped and the file name is kept whole, version tag included,
// unlike an archive's record name.
TEST_F(ResManagerDownloadTest, EffectArchivesLandInThePlatformFolderAndAreNotRegistered) {
    const std::string md5 = Serve("fx/glow-ver2.ab", "effect bytes");
    int calls = 0;
    resources->DownloadEffectBundle("fx/glow-ver2.ab", md5, 9, [&] { ++calls; });
    RunUntil([&] { return calls > 0; }, "the effect download");
    const fs::path stored = data / "WebAb" / "Android" / "glow-ver2.ab";
    EXPECT_TRUE(fs::is_regular_file(stored));
    // "glow.ab" is the name an archive download would have registered for this file.
    EXPECT_FALSE(resources->bundleMgr->IsExsitABData("glow.ab", "glow.ab"));
    resources->DownloadEffectBundle("fx/glow-ver2.ab", md5, 9, [&] { ++calls; });
    EXPECT_EQ(calls, 2) << "already complete: at once";
}

TEST_F(ResManagerDownloadTest, WebClearingDeletesTheCacheFoldersAndFreesWhatTheyHeld) {
    const fs::path web = data / "WebAb" / "Android";
    Touch(web / "loose.ab");
    Touch(web / "Pack" / "deep" / "x.ab");
    bool called = false;
    // The WebRes folder decides for both trees: while it is missing, the archives under WebAb are
    // left alone too.
    resources->ClearWebRes(true, [&] { called = true; });
    EXPECT_TRUE(called) << "no WebRes folder: only the callback";
    EXPECT_TRUE(fs::exists(web / "Pack" / "deep" / "x.ab"));
    EXPECT_EQ(cache.disposals, 0);

    Touch(data / "WebRes" / "a.png");
    called = false;
    resources->ClearWebRes(true, [&] { called = true; });
    // The flag is up as soon as the call returns, so archive downloads asked for during the
    // clearing are refused. It is down again by the time the callback has run.
    EXPECT_TRUE(cache.parseLoad);
    RunUntil([&] { return called; }, "the web clear");
    EXPECT_FALSE(fs::exists(data / "WebRes"));
    EXPECT_FALSE(fs::exists(web / "Pack"));
    EXPECT_TRUE(fs::exists(web / "loose.ab")) << "files lying in the platform folder stay";
    EXPECT_FALSE(cache.parseLoad);
    EXPECT_EQ(cache.disposals, 1);
    // The list holds one open and one close, in that order, so the earlier call without a WebRes
    // folder showed no indicator.
    EXPECT_EQ(RecordingViews::Shared().circleCalls,
              (std::vector<std::string>{"PopCircleView", "CloseCircleView"}));
}

TEST_F(ResManagerDownloadTest, BookClearingEmptiesBothBookFolders) {
    const fs::path pages = data / "WebRes" / "Android" / "map" / "42";
    const fs::path packs = data / "WebAb" / "Android" / "map" / "42";
    Touch(pages / "p.png");
    Touch(packs / "b.ab");
    // A neighbouring book, to show that only the folder of the given id is touched.
    Touch(data / "WebRes" / "Android" / "map" / "7" / "other.png");
    bool called = false;
    // With an empty id the path would end at "map", the parent of all books, so nothing may be
    // deleted here.
    resources->ClearBook("", [&] { called = true; });
    EXPECT_TRUE(called) << "an empty id calls back at once";
    EXPECT_TRUE(RecordingViews::Shared().circleCalls.empty());

    called = false;
    resources->ClearBook("42", [&] { called = true; });
    RunUntil([&] { return called; }, "the book clear");
    EXPECT_FALSE(fs::exists(pages / "p.png"));
    EXPECT_FALSE(fs::exists(packs / "b.ab"));
    EXPECT_TRUE(fs::exists(data / "WebRes" / "Android" / "map" / "7" / "other.png"));
    // Two folders are emptied, but the cache is disposed of once for the whole clearing.
    EXPECT_EQ(cache.disposals, 1);
}

}  // namespace
