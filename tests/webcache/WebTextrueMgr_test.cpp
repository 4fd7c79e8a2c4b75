// The web content cache: download once, cache on disk and in memory, share by
// reference count, queue behind loads in flight and pauses, unload by level
// and weight within the device class's budget, keep local paths inside the
// data folder.
#include "webcache/WebTextrueMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/threads/LoomSingleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/file/ReadFile.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "resources/bundles/ResManager.h"
#include "resources/download/DownloadFixture.h"
#include "resources/loading/MapManager.h"

namespace TesselFrameWork {
namespace {

using Device = DeceviceInfoManager::DecviceType;

// Parent folders are created first, because a stream does not create them and would fail to open
// the file.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A picture of one colour, w * h pixels, encoded as the bytes of a PNG file.
std::vector<uint8_t> Png(int w, int h, Engine::Color32 c = {10, 20, 30, 255}) {
    return Engine::EncodePng(std::vector<Engine::Color32>(static_cast<std::size_t>(w) * h, c), w, h);
}

// Each test gets a new cache on its own object, made for a high-end device unless the test makes
// another.
class WebCacheTest : public TesselTest::DownloadFixture {
  protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        Make(Device::HIGH);
    }
    void TearDown() override {
        // This static pointer must not go on pointing at an object of the finished test.
        WebTextrueMgr::clearCounter = nullptr;
        // The device class sits in a shared singleton, so a test that lowered it has to be undone
        // here.
        DeceviceInfoManager::Instance()->decevieType = Device::HIGH;
        DownloadFixture::TearDown();
    }
    // The device class is set before the component is added, because the cache takes its limits
    // from it when it wakes. An earlier cache is not removed here; a test that replaces one
    // destroys it first.
    void Make(Device device) {
        DeceviceInfoManager::Instance()->decevieType = device;
        cache = Engine::GameObject::Create("WebCache")->AddComponent<WebTextrueMgr>();
    }
    std::string Local(const std::string& name) { return cache->GetLocalPath(name); }
    // Frames and ticks until `done` holds (bounded).
    void Frames(const std::function<bool()>& done, int limit = 20) {
        // The limit turns a load that never answers into a failed assertion instead of an endless
        // loop.
        for (int i = 0; i < limit && !done(); ++i) {
            // The step lets routines and requests move on, then the cache's own tick handles what
            // they left, such as queued loads.
            Step(1);
            cache->update();
        }
        ASSERT_TRUE(done()) << "not done after " << limit << " frames";
    }
    // Frames with the cache's tick until `done`, game time waiting while a transfer is on the wire.
    void Network(const std::function<bool()>& done, const char* what) {
        RunUntil(
            [&] {
                cache->update();
                return done();
            },
            what,
            [&] {
                // Only a job that is really transferring holds game time back; in every other
                // state time runs on, so timers in the manager can still fire.
                for (const auto& [path, job] : mgr->RunningJobs())
                    if (job->downState == DownState::Downloading)
                        return true;
                return false;
            });
    }

    MapManagerFields map;
    WebTextrueMgr* cache = nullptr;
};

TEST_F(WebCacheTest, AUrlIsDownloadedOnceCachedAndSharedWhileASecondRequestWaits) {
    const auto png = Png(8, 4);
    // The version mark is part of the served name, so the test can tell that the request uses the
    // full URL while the cache key drops the mark.
    const std::string md5 = Serve("pic-ver1700000000.png", std::string(png.begin(), png.end()));
    const std::string url = Url("pic-ver1700000000.png");
    const std::string local = Local("pic-ver1700000000.png");
    std::vector<std::shared_ptr<Engine::Texture2D>> got;
    auto onTexture = [&](std::shared_ptr<Engine::Texture2D> t) { got.push_back(t); };

    EXPECT_TRUE(cache->Load(url, md5, "1", local, false, onTexture));
    // The second call starts nothing and returns no handle; it waits for the first one's file and
    // is answered through its callback.
    EXPECT_EQ(cache->Load(url, md5, "1", local, false, onTexture), nullptr);  // its file is downloading
    Network([&] { return got.size() == 2; }, "both answers");

    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0], got[1]);  // the second request is answered from memory
    EXPECT_EQ(got[0]->width(), 8);
    // The texture is named after the file without its version mark and extension.
    EXPECT_EQ(got[0]->Name(), "pic");
    EXPECT_FALSE(got[0]->isReadable());
    // Two answers but one request: the waiting call did not start a download of its own.
    EXPECT_EQ(server->CountRequests("/pic-ver1700000000.png"), 1u);
    std::string side;
    Engine::ReadWholeFile(DownLoaderMgr::GetMd5Path(local), side);
    // The side file joins checksum and version, here the checksum followed by "_1". It is what a
    // later run can compare against to accept the file on disk.
    EXPECT_EQ(side, md5 + "_1");
    // Entries are keyed by the URL with the version mark removed, so newer versions find the same
    // entry.
    const std::string key = Url("pic.png");
    ASSERT_TRUE(cache->webTexDatas.count(key));
    EXPECT_TRUE(cache->cacheWebDatas.count(key));
    auto entry = cache->webTexDatas[key];
    // Each answered request counts as one reference, and each needs a release of its own.
    EXPECT_EQ(entry->quote(), 2);
    // Four bytes a pixel: 8 * 4 * 4 = 128 bytes, expressed in MB. It is counted once although two
    // requests were answered.
    EXPECT_FLOAT_EQ(cache->webMemoryUsed(), 8 * 4 * 4 / 1048576.0f);

    // Another version of the URL shares the entry.
    cache->Load(Url("pic-ver1800000000.png"), md5, "2", local, false, onTexture);
    // No frame runs between the call and this check, so an answer from memory arrives inside Load
    // itself.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], got[0]);
    EXPECT_EQ(entry->quote(), 3);
    EXPECT_EQ(server->CountRequests("/pic-ver1800000000.png"), 0u);

    // A later run finds the file complete on disk and loads it without the network.
    Engine::Object::DestroyImmediate(cache->gameObject());
    // The new cache starts with empty memory, so the picture can only come from the file left on
    // disk.
    Make(Device::HIGH);
    std::shared_ptr<Engine::Texture2D> again;
    cache->Load(url, md5, "1", local, false, [&](auto t) { again = t; });
    // Frames is enough here and Network is not needed, since nothing has to be downloaded.
    Frames([&] { return again != nullptr; });
    EXPECT_EQ(again->height(), 4);
    EXPECT_EQ(server->CountRequests("/pic-ver1700000000.png"), 1u);
}

TEST_F(WebCacheTest, ReleasedTexturesOnALowDeviceGoOnTheForcedPassAndTheEstimateIsTheLiveSum) {
    // The cache made for the high-end device is emptied and destroyed first, so only the low-end
    // one is left to react to the scene change.
    cache->Dispos();
    Engine::Object::DestroyImmediate(cache->gameObject());
    Make(Device::LOW);
    // Shows that the limits were taken from the device class while the component woke.
    EXPECT_EQ(cache->MAX_WEB_MEMORY_SIZE, 20);
    // The root's resource manager holds the clear counter the over-budget pass brings forward.
    root->mResManager = std::make_shared<ResManager>();
    ResManagerFields& counter = *root->mResManager;
    // A picture of 1024 x 1024 at four bytes a pixel is exactly 4 MB, so ten of them make 40 MB,
    // twice this device's maximum of 20.
    const auto png = Png(1024, 1024, {200, 100, 50, 255});
    std::vector<std::string> keys;
    int loaded = 0;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "tex" + std::to_string(i) + ".png";
        WriteFile(Local(name), png);
        keys.push_back("web/" + name);  // not "http": loaded from the local file
        // Only answers with a texture are counted, so one failed load would keep the wait below
        // from ending in success.
        cache->Load(keys.back(), "", "", Local(name), false, [&](auto t) { loaded += t ? 1 : 0; });
    }
    Frames([&] { return loaded == 10; });
    EXPECT_FLOAT_EQ(cache->webMemoryUsed(), 40.0f);

    // The users let go of eight of them; two stay referenced.
    for (int i = 0; i < 8; ++i)
        cache->SetNoUseByPath(keys[i]);
    // This entry serves as a marker: the scene switch has to clear it, which shows that the passes
    // ran.
    cache->zipDatas["pack"] = {"a"};
    // A switch to a scene other than the entrance runs the cache's passes.
    auto* maps = Engine::GameObject::Create("Maps")->AddComponent<MapManager>();
    maps->LoadMap("Art.Scenes.Story", false, {}, {});
    EXPECT_TRUE(cache->zipDatas.empty());

    float live = 0;
    // The estimate is kept apart from the entries, so it is compared with their real sum: eight
    // released textures take off 32 MB, and 40 - 32 leaves the two still referenced, 8 MB.
    for (auto& [key, entry] : cache->webTexDatas) {
        ASSERT_FALSE(entry->IsDestroy()) << key;
        live += entry->memory();
    }
    EXPECT_EQ(cache->webTexDatas.size(), 2u);
    EXPECT_FLOAT_EQ(cache->webMemoryUsed(), live);
    EXPECT_FLOAT_EQ(live, 8.0f);
    EXPECT_EQ(counter.lastClearTime, 0);  // under the maximum: nothing brought forward

    // Over the maximum outside "Chapter", the next periodic pass is brought forward; in "Chapter" not.
    for (auto& [key, entry] : cache->webTexDatas)
        entry->memory(15);
    // Two entries of 15 MB make 30, so estimate and entries agree and both lie above the maximum
    // of 20. Both are still referenced, so the pass cannot get below it by unloading.
    cache->webMemoryUsed(30);
    cache->UnloadAssets(true);
    // Setting the counter to the full interval makes the next periodic clear due at once.
    EXPECT_EQ(counter.lastClearTime, ResManagerFields::CLEAR_INTERVAL);
    // Back to 0, so the check for the chapter scene cannot pass or fail on what the call before
    // left.
    counter.lastClearTime = 0;
    maps->EnterScene(SceneNames::kChapter);
    cache->UnloadAssets(true);
    EXPECT_EQ(counter.lastClearTime, 0);
}

TEST_F(WebCacheTest, TheNonForcedPassRunsOnEvery301stResourceTick) {
    cache->ApplyDeviceLimits(Device::LOWEST);  // budget 0: every non-forced pass is a full pass
    // Adding an entry directly leaves the memory estimate alone, which is why the test sets it by
    // hand below.
    cache->CachWebBytesData("b", "/x/b.bin", 1, std::make_shared<const std::vector<uint8_t>>(1, uint8_t{1}));
    // With no references the entry may go as soon as a full pass runs, so its survival depends on
    // the timing alone.
    cache->webTexDatas["b"]->quote(0);
    cache->webMemoryUsed(1);
    ResManager resources;  // its tick runs the cache's
    // The manager is used without Init, so the cache is handed to it directly.
    resources.textrueMgr = cache;
    for (int tick = 1; tick <= 300; ++tick)
        resources.update();
    // After 300 ticks the entry must still be there; together with the check after the next tick
    // this pins the interval from both sides.
    EXPECT_FALSE(cache->IsDestroy("b"));
    resources.update();  // the 301st
    EXPECT_TRUE(cache->webTexDatas.empty());
    EXPECT_FLOAT_EQ(cache->webMemoryUsed(), 0);
}

TEST_F(WebCacheTest, UnloadPassesGoByLevelThenHeaviestWeightFirst) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(1, uint8_t{1});
    cache->CachWebBytesData("b-light", "/x/b1.bin", 1, bytes);
    cache->CachWebBytesData("b-heavy", "/x/b2.bin", 2, bytes);
    // Textures have level 1 and bytes level 10. The higher level goes first, so the texture is
    // last although it is the largest.
    cache->CachWebTexData("t", "/x/t.png", 5, Engine::Texture2D::Create(4, 4));
    // Every reference is dropped, so only level and weight decide the order.
    for (auto& key : {"b-light", "b-heavy", "t"})
        cache->webTexDatas[key]->quote(0);
    cache->webTexDatas["b-light"]->weight(30);
    cache->webTexDatas["b-heavy"]->weight(80);

    // The target is 1.5 MB. The entry of weight 80 frees 2 MB and ends the pass, so the return
    // value is what was really freed and can exceed the target.
    EXPECT_FLOAT_EQ(cache->UnloadAssets(1.5f), 2.0f);  // the heavy one alone exceeds the target
    EXPECT_TRUE(cache->webTexDatas["b-heavy"]->IsDestroy());
    EXPECT_FALSE(cache->webTexDatas["b-light"]->IsDestroy());
    EXPECT_FALSE(cache->webTexDatas["t"]->IsDestroy());
    // A target out of reach frees all that remains: 1 MB of bytes and 5 MB of texture.
    EXPECT_FLOAT_EQ(cache->UnloadAssets(100.0f), 6.0f);  // then the rest, texture last
    EXPECT_TRUE(cache->IsDestroy("t"));
}

TEST_F(WebCacheTest, APausedCacheQueuesRequestsAndDrainsThemInOrderLater) {
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "t" + std::to_string(i) + ".txt";
        // Each file holds a single letter, so the order of the answers can be read from their
        // content.
        WriteFile(Local(name), {uint8_t('a' + i)});
        // While this is set, a load is only queued and returns no handle.
        cache->parseLoad = true;
        EXPECT_EQ(cache->LoadText("txt/" + name, "", "", Local(name),
                                  [&](auto t) { order.push_back(t.value_or("?")); }),
                  nullptr);
    }
    // The files are on disk and could load at once, so frames with ticks show that the pause alone
    // holds the requests back.
    for (int i = 0; i < 3; ++i) {
        Step(1);
        cache->update();
    }
    EXPECT_TRUE(order.empty());
    cache->parseLoad = false;
    Frames([&] { return order.size() == 3; });
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(WebCacheTest, TextureFailuresRetryWhileTheFileExistsAndTheFourthGivesNull) {
    // Three bytes that are no picture: the file exists, so the load is tried again, but decoding
    // fails each time.
    WriteFile(Local("bad.png"), {1, 2, 3});
    // A marker that the failing load is expected to clear, as checked below.
    cache->zipDatas["pack"] = {"a"};
    int calls = 0;
    // Starts as a real texture, so the null checked later must have come from the callback.
    std::shared_ptr<Engine::Texture2D> result = Engine::Texture2D::Create(1, 1);
    cache->Load("web/bad.png", "", "", Local("bad.png"), false, [&](auto t) {
        ++calls;
        result = t;
    });
    // The retries take several frames, hence the higher limit. The caller hears nothing of the
    // failed tries between and gets one answer at the end.
    Frames([&] { return calls == 1; }, 40);
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(cache->zipDatas.empty());
    // Giving up must also clear the failure record and the loading count; leftovers would affect
    // later loads and use up room for running ones.
    EXPECT_TRUE(cache->loadFailedDatas.empty());
    EXPECT_EQ(cache->asynLoadingCount, 0);
}

TEST_F(WebCacheTest, DeviceClassesSetPositiveLimitsIncludingTheUnlistedOne) {
    struct Row {
        Device device;
        int min, max, loading, unzip, count;
    };
    // The last row is the class without limits of its own; it gets the same figures as the
    // high-end class.
    for (const Row& row : {Row{Device::LOWEST, 0, 0, 10, 10, 2}, Row{Device::LOW, 0, 20, 10, 10, 2},
                           Row{Device::MIDDLE, 20, 100, 20, 15, 2}, Row{Device::HIGH, 50, 150, 100, 20, 5},
                           Row{Device::ORI, 50, 150, 100, 20, 5}}) {
        // The same cache takes one class after another, so each call has to overwrite all five
        // limits of the row before.
        cache->ApplyDeviceLimits(row.device);
        EXPECT_EQ(cache->MIN_WEB_MEMORY_SIZE, row.min);
        EXPECT_EQ(cache->MAX_WEB_MEMORY_SIZE, row.max);
        EXPECT_EQ(cache->MAX_LOADINGCOUNT, row.loading);
        EXPECT_EQ(cache->MAX_UNZIPCOUNT, row.unzip);
        EXPECT_EQ(cache->MAX_COUNT, row.count);
    }
}

TEST_F(WebCacheTest, LocalPathsStayInsideTheDataFolderAndWebAbPathsWork) {
    const std::string dir = cache->GetLocalDir();
    EXPECT_EQ(dir, dataDir().Path().string() + "/WebRes/Android");
    // The version mark is dropped from the local name as well, so every version of a picture
    // shares one file.
    EXPECT_EQ(cache->GetLocalPath("books", "cover-ver1700000000.png"), dir + "/books/cover.png");
    EXPECT_EQ(cache->GetLocalPath("cover-ver1700000000.png"), cache->GetLocalPath("cover.png"));
    // Two pairs climb out with "..", two use an absolute folder or name. An empty path stands for
    // refusal in each case.
    for (auto [d, n] :
         {std::pair{"..", "x.png"}, {"a", "../../x.png"}, {"/etc", "passwd"}, {"a", "/etc/passwd"}})
        EXPECT_EQ(cache->GetLocalPath(d, n), "") << d << " " << n;
    EXPECT_EQ(cache->GetLocalPath("../../secret"), "");

    bool called = false;
    std::optional<std::string> text = "unset";
    // A path outside the data folder is refused before anything is read: the answer comes inside
    // the call, without a value.
    EXPECT_EQ(cache->LoadText("web/hosts", "", "", "/etc/hosts", [&](auto t) { called = true, text = t; }),
              nullptr);
    EXPECT_TRUE(called);
    EXPECT_EQ(text, std::nullopt);

    // A second folder beside the cache's own is accepted too, so the check must cover the data
    // folder and not just the folder for web files.
    const std::string webAb = dataDir().Path().string() + "/WebAb/Android/book.txt";
    WriteFile(webAb, {'o', 'k'});
    text.reset();
    cache->LoadText("ab/book.txt", "", "", webAb, [&](auto t) { text = t; });
    Frames([&] { return text.has_value(); });
    EXPECT_EQ(text, "ok");
}

TEST_F(WebCacheTest, UnzipFolderCollapsesOnlyADuplicatedTrailingSegment) {
    // The last segment is dropped only if it equals the whole segment right before it and the path
    // holds "resources/map". So "12/5/12" stays because the two are not neighbours, "x12/12"
    // because only the ending matches, and "other/12/12" because of its folder.
    const std::pair<const char*, const char*> cases[] = {
        {"/d/WebRes/Android/resources/map/12/12", "/d/WebRes/Android/resources/map/12"},
        {"/d/WebRes/Android/resources/map/12", "/d/WebRes/Android/resources/map/12"},
        {"/d/resources/map/12/5/12", "/d/resources/map/12/5/12"},
        {"/d/resources/map/x12/12", "/d/resources/map/x12/12"},
        {"/d/other/12/12", "/d/other/12/12"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(WebTextrueMgr::GetUnzipPath(in), out) << in;
}

TEST_F(WebCacheTest, AudioClipsLoadFromWavFilesAndCountTheFixedEstimate) {
    // 4 frames of 16-bit mono at 8 kHz.
    std::vector<uint8_t> wav = {'R', 'I', 'F',  'F',  44, 0, 0, 0, 'W',  'A', 'V',  'E',  'f',
                                'm', 't', ' ',  16,   0,  0, 0, 1, 0,    1,   0,    0x40, 0x1f,
                                0,   0,   0x80, 0x3e, 0,  0, 2, 0, 16,   0,   'd',  'a',  't',
                                'a', 8,   0,    0,    0,  0, 0, 0, 0x40, 0,   0xc0, 0xff, 0x7f};
    // The header declares 8000 samples a second at 2 bytes each, and 8 bytes of data, which makes
    // 4 samples.
    WriteFile(Local("voice.wav"), wav);
    std::shared_ptr<Engine::AudioClip> clip;
    cache->LoadAudioClip("snd/voice.wav", "", "", Local("voice.wav"), [&](auto c) { clip = c; });
    Frames([&] { return clip != nullptr; });
    EXPECT_EQ(clip->samples(), 4);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_TRUE(clip->Data().empty()) << "its figures only";
    // Audio is charged a fixed amount whatever its length; the 8 bytes of this clip would hardly
    // register.
    EXPECT_FLOAT_EQ(cache->webMemoryUsed(), WebTextrueMgr::kAudioMB);
    // Level 9 lies between bytes or text at 10 and textures at 1, which places audio between them
    // when entries are unloaded.
    EXPECT_EQ(cache->webTexDatas["snd/voice.wav"]->level(), 9);
}

TEST_F(WebCacheTest, ReferenceCountsAreReleasedByNameAndPathNeverBelowZero) {
    // Local path and URL are both given, since the calls below find the entry by either one.
    cache->CachWebTexData("http://cdn.test/a.png", Local("a.png"), 1, Engine::Texture2D::Create(2, 2));
    auto entry = cache->webTexDatas["http://cdn.test/a.png"];
    cache->SetQuote("a.png", 5);  // by file name: local path, then the URL map
    EXPECT_EQ(entry->quote(), 5);
    // Taking 2 from 5 leaves 3; the next release asks for 10 and stops at 0.
    cache->SetNoUse("a.png", 2);
    EXPECT_EQ(entry->quote(), 3);
    // The version mark in this URL is ignored, so the release reaches the entry stored without
    // one.
    cache->SetNoUseByPath("http://cdn.test/a-ver1.png", 10);
    EXPECT_EQ(entry->quote(), 0);
    cache->SetQuoteByPath("http://cdn.test/a.png", 4);
    // Without a count the release takes off all four references at once.
    cache->SetNoUse("a.png");
    EXPECT_EQ(entry->quote(), 0);
    // Reaching 0 references only makes the entry a candidate; it stays loaded until a pass or an
    // explicit destroy.
    EXPECT_FALSE(cache->IsUnloadWebTex(Local("a.png")));
    // Adding the entry directly did not count its 1 MB, so it is added here for the destroy to
    // take off again.
    cache->webMemoryUsed(1);
    cache->DestroyWebData("http://cdn.test/a-ver9.png");
    EXPECT_TRUE(cache->IsDestroy("http://cdn.test/a.png"));
    EXPECT_FLOAT_EQ(cache->webMemoryUsed(), 0.0f);
}

TEST_F(WebCacheTest, SkeletonJsonIsParsedOnTheWorkerAndAFailedLoadLeavesTheCountAlone) {
    LoomWorker& loom = LoomSingleton::Worker();
    // The worker is shared by the whole process, so work left over from earlier tests is dropped
    // first.
    loom.Reset();
    const std::string json = R"({"skeleton":{"spine":"3.8"},"bones":[{"name":"root"}]})";
    WriteFile(Local("hero.json"), std::vector<uint8_t>(json.begin(), json.end()));
    WebJson parsed;
    bool called = false;
    cache->LoadSpineJson("spine/hero.json", "", "", Local("hero.json"),
                         [&](WebJson j) { called = true, parsed = j; });
    // The count goes up inside the call, before any frame, so the limit on running loads sees it
    // at once.
    EXPECT_EQ(cache->asynLoadingCount, 1);
    // Parsing runs on another thread in real time, so a fixed number of frames would not be
    // reliable. Each round steps the engine and lets the worker hand finished results back to this
    // thread.
    TesselTest::PollUntil([&] { return called; },
                          [&] {
                              Step(1);
                              loom.Update();
                          },
                          "the parsed skeleton");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Get("bones")->array.size(), 1u);
    EXPECT_EQ(cache->asynLoadingCount, 0);
    EXPECT_TRUE(cache->loadingDatas.empty());

    called = false;
    cache->LoadSpineJson("spine/none.json", "", "", Local("none.json"),
                         [&](WebJson j) { called = true, parsed = j; });
    // The worker's update is not called in this wait, so a missing file has to be answered without
    // going through the parser.
    Frames([&] { return called; });
    // The value still held the first skeleton before this load, so null shows that the failure was
    // passed on.
    EXPECT_EQ(parsed, nullptr);
    // A failed load must take off exactly what it added: one too many would leave -1, one too few
    // would hold a loading slot for good.
    EXPECT_EQ(cache->asynLoadingCount, 0);
}

}  // namespace
}  // namespace TesselFrameWork
