/*
 * Packs a zip on a local content host, asks the web cache for it and checks the whole route:
 * download, md5 check, unpacking into the data folder, a marker file and the list of unpacked
 * paths handed to the caller. Callbacks come from the cache's own tick, so Run ticks the cache by
 * hand on its frames. What lasts between runs is on disk, so destroying the cache object and
 * making a new one over the same folder plays a second launch. Request counts on the host tell a
 * listing from a fetch, and notice counts show that retries of a bad pack end.
 */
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
    // The device info is a singleton that outlives a test, so the tier is written on each set-up,
    // and before the cache is made, so that anything the cache reads on creation already sees LOW.
    void SetUp() override {
        DownloadFixture::SetUp();
        DeceviceInfoManager::Instance()->decevieType = DeceviceInfoManager::DecviceType::LOW;
        cache = MakeCache();
    }
    // A cache on its own object, as a run of the app has one.
    WebTextrueMgr* MakeCache() {
        // The component lives and dies with its new game object. A test that destroys that object
        // must assign the result of a new call to `cache` before it calls Run again, because Run
        // ticks through that member.
        return Engine::GameObject::Create("WebCache")->AddComponent<WebTextrueMgr>();
    }
    // Frames (with the cache's tick) until `done`; game time waits while a transfer is on the wire.
    void Run(const std::function<bool()>& done, const char* what) {
        RunUntil(
            [&] {
                // The tick comes before the question, so a callback fired by this tick ends the
                // wait in the same frame.
                cache->update();
                return done();
            },
            what,
            [&] {
                // One job in the Downloading state is enough to hold the clock. Jobs in another
                // state do not hold it, so delays counted in game time can still pass between
                // transfers.
                for (const auto& [path, job] : mgr->RunningJobs())
                    if (job->downState == DownState::Downloading)
                        return true;
                return false;
            });
    }
    // Hashes the finished zip's bytes, so it has to run after MakeZip has written the file. The
    // requests pass this value as the md5 the pack must have.
    std::string Md5Of(const fs::path& file) {
        std::string bytes;
        Engine::ReadWholeFile(file, bytes);
        return MD5Tool::md5(bytes);
    }
    WebTextrueMgr* cache = nullptr;
};

TEST_F(ZipPacksTest, APackIsDownloadedVerifiedUnpackedMarkedAndListed) {
    fs::create_directories(content / "packs");
    // The md5 values in the list, 1 and 2, are not hashes of the entries' contents, yet the pack
    // is expected to unpack: the value checked here is the md5 of the whole zip.
    TesselTest::MakeZip(content / "packs" / "chapter.zip",
                        {{"__list.json", R"([{"md5":"1","path":"a.txt"},{"md5":"2","path":"sub/b.txt"}])"},
                         {"a.txt", "A"},
                         {"sub/b.txt", "B"}});
    const std::string md5 = Md5Of(content / "packs" / "chapter.zip");
    const fs::path folder = dataDir().Path() / "WebRes" / "Android" / "packs";
    bool done = false;
    // The local path has no extension. Its last segment names the zip and its parent receives the
    // entries: packs/chapter gives packs/chapter.zip, with a.txt and sub/b.txt unpacked straight
    // into packs.
    cache->DownloadZip(Url("packs/chapter.zip"), md5, (folder / "chapter").string(), false, 0,
                       [&] { done = true; });
    Run([&] { return done; }, "the pack");
    // DownloadZip lists a pack under its URL, while LoadZipFiles below lists it under its local
    // path. Had the pack not been listed, operator[] would add an empty entry here and the
    // comparison would fail.
    const auto& list = cache->zipDatas[Url("packs/chapter.zip")];
    EXPECT_EQ(list, (std::vector<std::string>{(folder / "a.txt").string(), (folder / "sub/b.txt").string()}));
    std::string marker;
    Engine::ReadWholeFile(folder / (md5 + "md5.txt"), marker);
    // The md5 is in the marker's file name as well as in its text, so a pack with other contents
    // looks for another marker and does not pass for this one.
    EXPECT_EQ(marker, md5 + "_1");
    EXPECT_FALSE(fs::exists(folder / "chapter.zip")) << "the zip goes once unpacked";
    EXPECT_TRUE(NoticesFor("onZipError", "chapter").empty());

    // Another cache (a later run) only lists the folder.
    Engine::Object::DestroyImmediate(cache->gameObject());
    // The new cache has none of the old one's lists in memory, so the marker and the files on disk
    // are all it has to go by.
    cache = MakeCache();
    done = false;
    cache->DownloadZip(Url("packs/chapter.zip"), md5, (folder / "chapter").string(), false, 0,
                       [&] { done = true; });
    Run([&] { return done; }, "the listing");
    EXPECT_EQ(cache->zipDatas[Url("packs/chapter.zip")].size(), 2u);
    EXPECT_EQ(server->CountRequests("/packs/chapter.zip"), 1u);
}

TEST_F(ZipPacksTest, APackThatClimbsOutWritesNothingOutsideAndIsTriedABoundedNumberOfTimes) {
    fs::create_directories(content / "packs");
    // The harmless entry stands before the climbing one, so the absence of ok.txt at the end shows
    // that one bad entry rejects the whole pack, not just itself.
    TesselTest::MakeZip(content / "packs" / "evil.zip", {{"ok.txt", "1"}, {"../evil.txt", "x"}});
    const std::string md5 = Md5Of(content / "packs" / "evil.zip");
    const fs::path folder = dataDir().Path() / "WebRes" / "Android" / "packs";
    bool done = false;
    // The completion callback takes no result. It is expected after the last failed attempt too,
    // or the wait below would never end.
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
    // The entry ../evil.txt, taken from WebRes/Android/packs, would land in WebRes/Android, hence
    // the look in the parent folder.
    EXPECT_FALSE(fs::exists(folder.parent_path() / "evil.txt"));
    EXPECT_FALSE(fs::exists(folder / "ok.txt"));
    // A marker left by a failed pack would make a later run list the folder instead of fetching
    // the pack.
    EXPECT_FALSE(fs::exists(folder / (md5 + "md5.txt")));
    // count() looks without inserting; operator[] would create the very entry whose absence is
    // tested.
    EXPECT_EQ(cache->zipDatas.count(Url("packs/evil.zip")), 0u);
}

using ZipList = std::optional<std::vector<std::string>>;

// An answer without a value means the pack could not be had, which differs from a list that is
// merely empty.
TEST_F(ZipPacksTest, LoadZipFilesDownloadsUnpacksAndListsOnceAndALaterRunOnlyLists) {
    fs::create_directories(content / "packs");
    TesselTest::MakeZip(content / "packs" / "scene-ver12.zip",
                        {{"__list.json", R"([{"md5":"1","path":"bg.png"},{"md5":"2","path":"fx/a.txt"}])"},
                         {"bg.png", "P"},
                         {"fx/a.txt", "A"}});
    const std::string md5 = Md5Of(content / "packs" / "scene-ver12.zip");
    // Traced from the path asked for: WebRes/Android/zip/resources/map/12/12 loses "zip/" and one
    // "12", which leaves resources/map/12. The pack is stored there as 12.zip and its entries come
    // out beside it.
    const fs::path folder = dataDir().Path() / "WebRes" / "Android" / "resources" / "map" / "12";
    // The caller's path carries "zip/" and the duplicated last segment; both go.
    const std::string asked = (dataDir().Path() / "WebRes/Android/zip/resources/map/12/12").string();
    const std::vector<std::string> expected = {(folder / "bg.png").string(), (folder / "fx/a.txt").string()};
    std::vector<ZipList> answers;
    auto onList = [&](ZipList list) { answers.push_back(std::move(list)); };
    cache->LoadZipFiles(Url("packs/scene-ver12.zip"), md5, "12", asked, onList);
    cache->LoadZipFiles(Url("packs/scene-ver12.zip"), md5, "12", asked, onList);
    // Equal requests are queued separately and not merged on entry, so each keeps its own callback
    // and both get an answer.
    EXPECT_EQ(cache->unzipQueues.size(), 2u) << "nothing happens before the zip tick";
    Run([&] { return answers.size() == 2; }, "both lists");
    for (const ZipList& list : answers) {
        ASSERT_TRUE(list);
        EXPECT_EQ(*list, expected);
    }
    EXPECT_EQ(server->CountRequests("/packs/scene-ver12.zip"), 1u)
        << "the second request waits for the first";
    const std::string local = (folder / "12.zip").string();
    ASSERT_EQ(cache->zipDatas.count(local), 1u) << "listed under the pack's local path";
    EXPECT_TRUE(fs::exists(folder / (md5 + "md5.txt")));
    EXPECT_FALSE(fs::exists(local));
    // Two requests shared one fetch, so the count has to come down as often as it went up; a
    // leftover would make the cache look busy for good.
    EXPECT_EQ(cache->asynLoadingCount, 0);
    EXPECT_TRUE(cache->downLoadingZipDatas.empty());

    // A later run: the marker is there, so the folder is only listed.
    Engine::Object::DestroyImmediate(cache->gameObject());
    cache = MakeCache();
    // With the two earlier answers left in, the size would go from 2 to 3 and the wait for exactly
    // 1 would never end.
    answers.clear();
    cache->LoadZipFiles(Url("packs/scene-ver12.zip"), md5, "12", asked, onList);
    Run([&] { return answers.size() == 1; }, "the listing");
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(*answers[0], expected);
    EXPECT_EQ(server->CountRequests("/packs/scene-ver12.zip"), 1u);

    // With `compress` the folder is listed at once, and after the scene
    // switcher empties the lists the pack is listed again from the disk.
    static_cast<WebTextrueMgrFields*>(cache)->ClearZipDatas();
    EXPECT_TRUE(cache->zipDatas.empty());
    answers.clear();
    // The last argument is `compress`. The lists in memory were just emptied, so the two paths can
    // come from nowhere but the disk, and the request count stays at 1.
    cache->LoadZipFiles(Url("packs/scene-ver12.zip"), md5, "12", asked, onList, false, true, true);
    Run([&] { return answers.size() == 1; }, "the listing without the marker test");
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->size(), 2u);
    EXPECT_EQ(server->CountRequests("/packs/scene-ver12.zip"), 1u);
}

TEST_F(ZipPacksTest, ACorruptPackIsFetchedABoundedNumberOfTimesThenAnswersNull) {
    const std::string md5 = Serve("packs/broken.zip", "this is not a zip file at all");
    const fs::path folder = dataDir().Path() / "WebRes" / "Android" / "packs";
    std::vector<ZipList> answers;
    cache->LoadZipFiles(Url("packs/broken.zip"), md5, "", (folder / "broken").string(),
                        [&](ZipList list) { answers.push_back(std::move(list)); });
    Run([&] { return !answers.empty(); }, "the answer for the broken pack");
    // One more turn and tick after the first answer give a surplus callback the chance to arrive,
    // so the size of 1 below means answered once, not merely answered so far.
    Turn();
    cache->update();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);
    const auto errors = NoticesFor("onZipError", "broken");
    ASSERT_EQ(errors.size(), static_cast<std::size_t>(WebTextrueMgr::MAX_ZIP_ATTEMPTS));
    EXPECT_EQ(errors[0].fields[0], Url("packs/broken.zip"));
    EXPECT_EQ(server->CountRequests("/packs/broken.zip"),
              static_cast<std::size_t>(WebTextrueMgr::MAX_ZIP_ATTEMPTS))
        << "each failure fetches the pack again";
    EXPECT_TRUE(cache->unzipQueues.empty()) << "given up: no further attempt";
    EXPECT_EQ(cache->asynLoadingCount, 0);
    EXPECT_FALSE(fs::exists(folder / (md5 + "md5.txt")));
}

TEST_F(ZipPacksTest, APackagedCopyIsUsedOnlyWithTheSameMd5) {
    const fs::path packaged = dataDir().Path() / "package" / "cover.zip";
    fs::create_directories(packaged.parent_path());
    // This pack carries no __list.json, so the expected list has to come from what was unpacked.
    TesselTest::MakeZip(packaged, {{"cover.png", "C"}});
    const std::string md5 = Md5Of(packaged);
    fs::create_directories(content / "packs");
    // The host serves the same bytes as the package, so both cases end in the same list and the
    // request count alone tells which copy was used.
    fs::copy_file(packaged, content / "packs" / "cover.zip");
    auto saved = DownLoaderMgr::packagedLookup;
    // The host's request count runs on through the loop, so the order matters: the matching md5
    // must leave it at 0 before the differing one raises it to 1.
    struct Case {
        const char* resKey;
        std::string packagedMd5;
        std::size_t requests;  // of the content host, after the pack is listed
    } cases[] = {{"", md5, 0}, {"cover-key", "0123456789abcdef0123456789abcdef", 1}};
    for (const Case& c : cases) {
        // The key is part of the folder name, giving packs and packscover-key. In a shared folder
        // the first case's marker would turn the second into a mere listing.
        const fs::path folder = dataDir().Path() / "WebRes" / "Android" / (std::string("packs") + c.resKey);
        std::vector<std::string> asked;
        DownLoaderMgr::packagedLookup = [&](const std::string& name) {
            asked.push_back(name);
            return std::optional(DownLoaderMgr::PackagedFile{c.packagedMd5, packaged.string()});
        };
        ZipList answer;
        bool answered = false;
        cache->LoadZipFiles(
            Url("packs/cover.zip"), md5, "", (folder / "cover").string(),
            [&](ZipList list) { answered = true, answer = std::move(list); }, false, true, false, c.resKey);
        Run([&] { return answered; }, "the pack");
        ASSERT_TRUE(answer) << c.resKey;
        EXPECT_EQ(*answer, std::vector<std::string>{(folder / "cover.png").string()});
        // The lookup is asked once per load, by the resource key if there is one and otherwise by
        // the zip's file name.
        EXPECT_EQ(asked, std::vector<std::string>{*c.resKey ? c.resKey : "cover.zip"});
        EXPECT_EQ(server->CountRequests("/packs/cover.zip"), c.requests) << c.resKey;
        EXPECT_TRUE(fs::exists(packaged)) << "the packaged copy stays";
    }
    // The hook is static and its lambda refers to locals of this test, so the saved one must be
    // back before they go.
    DownLoaderMgr::packagedLookup = saved;
}

TEST_F(ZipPacksTest, APackagedCopyThatCannotBeReadIsGivenUpAfterTheBoundedAttempts) {
    auto saved = DownLoaderMgr::packagedLookup;
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    const std::string missing = (dataDir().Path() / "package" / "gone.zip").string();
    // The md5 matches the one requested, so the packaged copy is chosen, and the failure comes
    // from the absent file behind it.
    DownLoaderMgr::packagedLookup = [&](const std::string&) {
        return std::optional(DownLoaderMgr::PackagedFile{md5, missing});
    };
    const fs::path folder = dataDir().Path() / "WebRes" / "Android" / "packs";
    // Starting from a value means the check for null below can pass only if the callback really
    // delivered null.
    ZipList answer = std::vector<std::string>{"unset"};
    bool answered = false;
    cache->LoadZipFiles(Url("packs/gone.zip"), md5, "", (folder / "gone").string(),
                        [&](ZipList list) { answered = true, answer = std::move(list); });
    Run([&] { return answered; }, "the answer for the unreadable packaged copy");
    EXPECT_FALSE(answer);
    EXPECT_TRUE(cache->unzipQueues.empty());
    EXPECT_TRUE(cache->downLoadingZipDatas.empty());
    EXPECT_EQ(server->CountRequests("/packs/gone.zip"), 0u) << "the package holds it: never downloaded";
    DownLoaderMgr::packagedLookup = saved;
}

TEST_F(ZipPacksTest, WhatIsNotAPackAnswersNullOnTheNextZipTick) {
    const std::string inside = (dataDir().Path() / "WebRes" / "Android" / "x").string();
    const std::pair<std::string, std::string> cases[] = {
        {Url("packs/picture.png"), inside},   // not a pack
        {Url("packs/p.zip"), "nofolder"},     // a path without "/"
        {Url("packs/p.zip"), "/etc/passwd"},  // outside the data folder
    };
    for (const auto& [http, local] : cases) {
        int calls = 0;
        ZipList answer = std::vector<std::string>{"unset"};
        cache->LoadZipFiles(http, "", "", local, [&](ZipList list) { ++calls, answer = std::move(list); });
        // Even a request refused outright does not call back from inside LoadZipFiles, so a caller
        // can finish its own set-up before the answer comes.
        EXPECT_EQ(calls, 0);
        cache->update();
        EXPECT_EQ(calls, 1) << http << " " << local;
        EXPECT_FALSE(answer) << http << " " << local;
    }
    EXPECT_EQ(server->CountRequests("/packs/p.zip"), 0u);
    EXPECT_TRUE(cache->IsNeedDownloadZipFiles("anything"));
}

TEST(WebTextrueMgrTest, PackPaths) {
    const auto paths =
        WebTextrueMgr::PathsOf("http://h/pack-ver12.zip", "/d/WebRes/Android/zip/resources/map/12/12");
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->local, "/d/WebRes/Android/resources/map/12/12.zip");
    EXPECT_EQ(paths->folder, "/d/WebRes/Android/resources/map/12");
    // A local path that already ends in .zip is kept as it is; the extension is not added twice.
    EXPECT_EQ(WebTextrueMgr::PathsOf("http://h/p.zip", "/d/a.zip")->local, "/d/a.zip");
    EXPECT_FALSE(WebTextrueMgr::PathsOf("http://h/p.png", "/d/a"));
    EXPECT_FALSE(WebTextrueMgr::PathsOf("http://h/p.zip", "a"));
    EXPECT_EQ(WebTextrueMgr::GetUnzipPath("/d/resources/map/12"), "/d/resources/map/12");
    // The parent 2 and the last segment 12 end alike but are different segments, so nothing is
    // dropped; comparing by ending would lose the 12.
    EXPECT_EQ(WebTextrueMgr::GetUnzipPath("/d/resources/map/2/12"), "/d/resources/map/2/12");
}

}  // namespace
}  // namespace TesselFrameWork
