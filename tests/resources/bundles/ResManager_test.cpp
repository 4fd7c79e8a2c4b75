// The resource manager's typed loads over packed fixtures: instances and
// their reuse, sprites and atlas sprites, textures, materials, text assets,
// whole archives, the memory count, the version tag and the periodic web
// cache unload of its tick.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BundleFixture.h"
#include "platform/render/PictureCodec.h"
#include "platform/scene/Transform.h"
#include "resources/download/DownLoaderMgr.h"
#include "support/SoundFiles.h"

namespace {

using namespace TesselFrameWork;

// Counts the web cache hooks the resource manager drives.
struct CountingWebCache : WebTextrueMgrFields {
    int ticks = 0;
    int unloads = 0;
    void update() override { ++ticks; }
    // A forced unload weighs 100, so a total of 1 can only mean a single unload that was not
    // forced.
    void UnloadAssets(bool force) override { unloads += force ? 100 : 1; }
};

// Packs one set of small assets for all tests. Files have to be added before Pack writes the
// package, and the package has to exist before InitAndWait reads its manifest.
class ResManagerTest : public TesselTest::BundleFixture {
  protected:
    void SetUp() override {
        BundleFixture::SetUp();
        // Sixteen opaque green pixels make a 4 by 4 picture, the source of the widths of 4
        // expected below.
        std::vector<Engine::Color32> pixels(16, Engine::Color32{0, 255, 0, 255});
        const auto png = Engine::EncodePng(pixels, 4, 4);
        const std::string page(png.begin(), png.end());
        AddFile("Art", "Start_Atlas", "page.png", page);
        // The sprite covers 2 by 2 pixels of the 4 by 4 page, so its width tells it apart from the
        // whole picture.
        AddFile("Art", "Start_Atlas", "start.atlas.json",
                R"({"sprites":[{"name":"star","texture":"page","rect":[0,0,2,2]}]})");
        AddFile("Art", "Icons", "coin.png", page);
        // No rect is given here, and the texture is named after the picture in the same archive.
        AddFile("Art", "Icons", "gem.atlas.json", R"({"sprites":[{"name":"gem","texture":"coin"}]})");
        AddFile("Art", "Mats", "glow.mat",
                R"({"shader":"Unlit/Color","color":[1,0,0,1],"renderQueue":3000})");
        AddFile("Art", "Mats", "bad.mat", R"({"shader":"No/Such"})");
        AddFile("Art", "Views", "Panel.prefab", R"({"name":"Panel","children":[{"name":"Child"}]})");
        AddFile("Data", "Texts", "hello.txt", "hello");
        const auto mp3 = TesselTest::SilentMp3(125);  // 125 frames of 24 ms
        AddFile("Art", "Click_Clip", "click.mp3", std::string(mp3.begin(), mp3.end()));
        // Has the extension of a sound but no audio frames, for the failing clip load.
        AddFile("Art", "Click_Clip", "noise.mp3", "not a sound");
        Pack(package.Path());
        InitAndWait();
        holder = Engine::GameObject::Create("Holder");
    }
    Engine::GameObject* holder = nullptr;
};

}  // namespace

// An instance belongs to its caller until SetNoUse hands it back. Only then may a load with the
// same key return it again.
TEST_F(ResManagerTest, InstancesAreReusedOnceIdleAndCountedOnce) {
    Engine::GameObject* first = resources->LoadGameObject("Art.Views.Panel", holder->transform());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->transform()->Parent(), holder->transform());
    ASSERT_TRUE(first->transform()->Find("Child"));
    Engine::GameObject* second = resources->LoadGameObject("Art.Views.Panel", holder->transform());
    ASSERT_TRUE(second);
    EXPECT_NE(first, second) << "an instance in use is not handed out twice";

    // Only the first instance becomes idle while the second stays in use, so the next load has
    // exactly one object it may reuse.
    mgr->SetNoUse("Art.Views.Panel", first);
    // Taken after both instances exist, so the archive and the template are already counted.
    const float before = resources->memoryUsed;
    EXPECT_EQ(resources->LoadGameObject("Art.Views.Panel", holder->transform()), first);
    EXPECT_FLOAT_EQ(resources->memoryUsed, before) << "a reused instance adds nothing";

    // The callback forms, synchronous and asynchronous, and the no-parent form.
    Engine::GameObject* got = nullptr;
    std::shared_ptr<IInstanceAsset> record;
    resources->LoadGameObject(
        "Art.Views.Panel", holder->transform(), LoadType::Sync,
        [&](Engine::GameObject* o, std::shared_ptr<IInstanceAsset> r) { got = o, record = r; });
    ASSERT_TRUE(got && record);
    EXPECT_EQ(record->asset(), got);
    // Cleared because the wait below ends on a non-null pointer and would otherwise stop at once
    // on the object from the synchronous load.
    got = nullptr;
    resources->LoadGameObjectNoParent(
        "Art.Views.Panel", LoadType::Asyn,
        [&](Engine::GameObject* o, std::shared_ptr<IInstanceAsset>) { got = o; });
    StepUntil([&] { return got != nullptr; });
    EXPECT_EQ(got->transform()->Parent(), nullptr);

    bool called = false;
    EXPECT_FALSE(resources->LoadGameObject("Art.Views.Missing", holder->transform()));
    // The load is synchronous, so the flag can be checked without stepping frames.
    resources->LoadGameObject("Art.Views.Missing", holder->transform(), LoadType::Sync,
                              [&](Engine::GameObject*, std::shared_ptr<IInstanceAsset>) { called = true; });
    EXPECT_FALSE(called) << "a missing template calls nothing back";
}

TEST_F(ResManagerTest, SpritesAtlasSpritesAndTheAtlasKeyRule) {
    const float before = resources->memoryUsed;
    // The part before the colon is an ordinary three-part key and the part after it names the
    // sprite. The key names the picture "page", although the sprite is described in
    // start.atlas.json.
    auto star = resources->LoadSprite("Art.Start_Atlas.page:star");
    ASSERT_TRUE(star);
    EXPECT_EQ(star->rect().width, 2.0f);
    // Only the archive's own size is counted for an atlas sprite.
    auto* atlasRecord = dynamic_cast<ResData*>(mgr->LoadedArchives().at("Art.Start_Atlas").get());
    ASSERT_TRUE(atlasRecord);
    EXPECT_FLOAT_EQ(resources->memoryUsed - before, atlasRecord->size());

    EXPECT_FALSE(resources->LoadSprite("Art.Start_Atlas:star")) << "an atlas key of two parts finds nothing";
    EXPECT_FALSE(resources->LoadSprite("Art.Start_Atlas.page:nothing"));
    EXPECT_FALSE(resources->LoadAtlasSprite("Art.Start_Atlas.page", "page")) << "a texture is not a sprite";

    ResDataPtr atlas;
    // No frame is stepped before the check, so this load has to call back before it returns.
    resources->LoadAtlas("Art.Icons.gem", [&](ResDataPtr r) { atlas = r; });
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(atlas->Get<Engine::TextureAsset>("coin")) << "an atlas load caches every asset";

    // The atlas load above already brought in Art.Icons, so the archive is part of this figure and
    // the sprite may add only its own size.
    const float beforeSingle = resources->memoryUsed;
    ASSERT_TRUE(resources->LoadSprite("Art.Icons.gem"));
    EXPECT_FLOAT_EQ(resources->memoryUsed, beforeSingle + mgr->GetSize("Art.Icons.gem"));
}

TEST_F(ResManagerTest, TexturesMaterialsAndTextsWithTheirAccounting) {
    float before = resources->memoryUsed;
    // The group exists but the archive does not, so the lookup fails before anything is loaded or
    // counted.
    EXPECT_FALSE(resources->LoadTex("Art.Nowhere.coin"));
    EXPECT_FLOAT_EQ(resources->memoryUsed, before) << "a key not in the manifest adds nothing";

    auto tex = resources->LoadTex("Art.Icons.coin");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 4);
    // With a size of zero the sum checked below would hold even if nothing were added.
    EXPECT_GT(mgr->GetSize("Art.Icons.coin"), 0.0f);
    // Measured again after the first load, which removes the archive's size from the difference.
    // The same picture then adds its size a second time: the count follows loads of an asset,
    // whereas a reused instance adds nothing.
    before = resources->memoryUsed;
    ASSERT_TRUE(resources->LoadTex2D("Art.Icons.coin"));
    EXPECT_FLOAT_EQ(resources->memoryUsed, before + mgr->GetSize("Art.Icons.coin"));

    auto mat = resources->LoadMat("Art.Mats.glow");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->renderQueue(), 3000);
    EXPECT_FLOAT_EQ(mat->color().r, 1.0f);
    EXPECT_FALSE(resources->LoadMat("Art.Mats.bad")) << "an unknown shader gives no material";

    // The two extra arguments end up in the archive's record: 2.5 as its size and false as its
    // disposable flag.
    auto text = resources->LoadTextAsset("Data.Texts.hello", 2.5f, false);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "hello");
    auto* textRecord = dynamic_cast<ResData*>(mgr->LoadedArchives().at("Data.Texts").get());
    ASSERT_TRUE(textRecord);
    EXPECT_FLOAT_EQ(textRecord->size(), 2.5f) << "the size given replaces the archive's";
    EXPECT_FALSE(textRecord->disposable());

    auto rt = ResManager::CreateRenderTexture(8, 4, 24);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->width(), 8);
    // The sprite spans the full 4 pixel width of the texture, and 100 pixels per unit applies
    // without being passed.
    auto sprite = ResManager::TextureToSprite(tex, {0.5f, 0.5f});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect().width, 4.0f);
    EXPECT_EQ(sprite->pixelsPerUnit(), 100.0f);
}

TEST_F(ResManagerTest, CallbackLoadsStripTheVersionTagAndTreatOtherTypesAsSync) {
    std::shared_ptr<Engine::Texture> plain, tagged;
    // The sizes start at -1, a value no load reports, so a callback that never ran cannot look
    // like a result.
    float plainSize = -1, taggedSize = -1;
    resources->LoadTex("Art.Icons.coin", LoadType::Asyn,
                       [&](std::shared_ptr<Engine::Texture> t, float s) { plain = t, plainSize = s; });
    StepUntil([&] { return plain != nullptr; });
    // "Art.Icons.coin-ver1700000000" is reduced to "Art.Icons.coin" before the lookup. The
    // comparison below is between pointers, so both keys must yield the same texture object and
    // not two equal copies.
    resources->LoadTex("Art.Icons.coin-ver1700000000", LoadType::Asyn,
                       [&](std::shared_ptr<Engine::Texture> t, float s) { tagged = t, taggedSize = s; });
    StepUntil([&] { return tagged != nullptr; });
    EXPECT_EQ(plain, tagged);
    EXPECT_FLOAT_EQ(plainSize, taggedSize);
    // Keeps the size comparison from passing on two zeros.
    EXPECT_GT(taggedSize, 0.0f);

    // The numbers are cast to the enum to reach load types by value. The result is checked without
    // stepping a frame, so the callback must have run inside the call.
    for (int type : {0, 3}) {
        std::shared_ptr<Engine::TextAsset> got;
        resources->LoadTextAsset("Data.Texts.hello", static_cast<LoadType>(type),
                                 [&](std::shared_ptr<Engine::TextAsset> t, float) { got = t; });
        EXPECT_TRUE(got) << "load type " << type << " is synchronous";
    }
    bool missing = false;
    float missingSize = -1;
    // A texture that is not found still calls back, with null and size 0, whereas a missing
    // template stays silent. Code waiting for a texture can therefore count on an answer.
    resources->LoadTex("Art.Nowhere.coin", LoadType::Sync,
                       [&](std::shared_ptr<Engine::Texture> t, float s) { missing = !t, missingSize = s; });
    StepUntil([&] { return missing; });
    EXPECT_FLOAT_EQ(missingSize, 0.0f) << "a key not in the manifest reports size 0";

    BundlePtr archive;
    std::string name;
    // The callback receives the archive and the third part of the key, here "glow". The returned
    // progress object is available at once, before the archive is.
    auto progress = resources->LoadAB("Art.Mats.glow", LoadType::Asyn,
                                      [&](BundlePtr b, const std::string& n) { archive = b, name = n; });
    EXPECT_TRUE(progress);
    StepUntil([&] { return archive != nullptr; });
    EXPECT_EQ(name, "glow");
    bool all = false;
    resources->LoadAll("Art.Icons.coin", LoadType::Sync, [&] { all = true; });
    EXPECT_TRUE(all);
}

TEST_F(ResManagerTest, TheTickUnloadsTheWebCacheOnEvery301stCall) {
    // Init is run again so that the resource manager takes up this cache.
    CountingWebCache cache;
    resources->Init({});
    ASSERT_EQ(resources->textrueMgr, &cache);
    // The counter goes up by one with each update call and is not a time. It is set to 0 because
    // frames stepped during start-up may already have moved it.
    resources->lastClearTime = 0;
    // After 300 calls the counter stands at 300, which is not yet past the limit. Call 301 goes
    // beyond it, unloads once and starts again from 0.
    for (int i = 0; i < 300; ++i)
        resources->update();
    EXPECT_EQ(resources->lastClearTime, 300);
    EXPECT_EQ(cache.unloads, 0);
    resources->update();
    EXPECT_EQ(cache.unloads, 1) << "a non-forced unload";
    EXPECT_EQ(resources->lastClearTime, 0);
    // The cache itself is ticked on each call, the one that unloads included.
    EXPECT_EQ(cache.ticks, 301);
    // The cache is local to this test while the resource manager outlives it, so the pointer must
    // not be left behind.
    resources->textrueMgr = nullptr;
    // Without a live scheduler, Init puts one on the root object, once.
    auto* scheduler = root->gameObject()->GetComponent<DownLoaderMgr>();
    ASSERT_NE(scheduler, nullptr);
    EXPECT_EQ(resources->httpLoaderMgr.Get(), scheduler);
    resources->Init({});
    EXPECT_EQ(root->gameObject()->GetComponents<DownLoaderMgr>().size(), 1u);

    // A negative total would not come from loading, so any reset or recount by the unload would be
    // visible.
    resources->memoryUsed = -1;
    resources->UnloadAssets();
    EXPECT_FLOAT_EQ(resources->memoryUsed, -1.0f);
}

TEST_F(ResManagerTest, GameArchiveClearingTestsTheEntryNameOnly) {
    // The uuid also appears in the data root's own path.
    namespace fs = std::filesystem;
    // The last part of the data folder's path serves as the uuid. A match against full paths would
    // then hit every entry, static_data.archive included.
    const std::string uuid = dataDir().Path().filename().string();
    const fs::path folder = dataDir().Path() / "GameArchive";
    fs::create_directories(folder / ("dir-" + uuid));
    std::ofstream(folder / ("file-" + uuid)) << "x";
    std::ofstream(folder / "static_data.archive") << "keep";
    // Every name contains the empty string, so an empty uuid has to be refused or it would clear
    // the whole folder.
    ResManager::ClearGameArchive("");
    EXPECT_TRUE(fs::exists(folder / ("file-" + uuid)));
    ResManager::ClearGameArchive(uuid);
    // A match removes folders as well as plain files.
    EXPECT_FALSE(fs::exists(folder / ("dir-" + uuid)));
    EXPECT_FALSE(fs::exists(folder / ("file-" + uuid)));
    EXPECT_TRUE(fs::exists(folder / "static_data.archive"));

    // Both folders have content, so removing them has to be recursive.
    fs::create_directories(dataDir().Path() / "WebRes" / "a");
    fs::create_directories(dataDir().Path() / "WebAb" / "Android");
    ResManager::DeleteAllRes();
    EXPECT_FALSE(fs::exists(dataDir().Path() / "WebRes"));
    EXPECT_FALSE(fs::exists(dataDir().Path() / "WebAb"));
}

// The function returns the name and also shortens the URL passed to it, leaving the part before
// the last slash.
TEST_F(ResManagerTest, DownloadNamesComeFromTheLastSegment) {
    struct Case {
        std::string url, name, rest;
    } cases[] = {
        {"story/books/pre]Hero-ver1700000000.ab", "Hero.ab", "story/books"},
        {"story/books/]Hero.ab", "]Hero.ab", "story/books"},
        {"plain", "", "plain"},
    };
    for (auto c : cases) {
        // The call rewrites its argument, so it gets a copy and c.url stays whole for the failure
        // messages.
        std::string url = c.url;
        EXPECT_EQ(ResManager::DownloadBaseName(url), c.name) << c.url;
        EXPECT_EQ(url, c.rest) << c.url;
    }
}

TEST_F(ResManagerTest, AudioClipsFromArchivesHaveTheLengthTheirFramesGive) {
    auto clip = resources->LoadAudioClip("Art.Click_Clip.click");
    ASSERT_TRUE(clip);
    // 125 frames of 24 ms make 3000 ms. The tolerance of 1 ms is far below one frame, so a single
    // frame missed or counted twice would fail.
    EXPECT_NEAR(clip->length(), 3.0f, 1e-3);
    EXPECT_EQ(clip->Name(), "click");
    EXPECT_FALSE(resources->LoadAudioClip("Art.Click_Clip.noise")) << "a file that is not a sound gives none";

    std::shared_ptr<Engine::AudioClip> later;
    float size = -1;
    // Here the tag sits in the archive part, in the middle of the key: "Art.Click_Clip-ver3.click"
    // has to become "Art.Click_Clip.click".
    resources->LoadAudioClip("Art.Click_Clip-ver3.click", LoadType::Asyn,
                             [&](std::shared_ptr<Engine::AudioClip> c, float s) {
                                 later = std::move(c);
                                 size = s;
                             });
    // Waiting on the size and not on the clip lets a failed load end the wait too; the assertion
    // after it then reports the missing clip.
    StepUntil([&] { return size >= 0; });
    ASSERT_TRUE(later) << "the version tag is removed";
    EXPECT_NEAR(later->length(), 3.0f, 1e-3);
    EXPECT_FLOAT_EQ(size, mgr->GetSize("Art.Click_Clip.click"));
}
