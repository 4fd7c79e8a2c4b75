// The story characters from the scripts, against the local game server: an id
// registered and popped, dressed from two part atlases fetched through the
// web cache (a binary atlas record and an atlas text with a constraint line),
// parked and popped again, a second character of the id, and the clean-up of
// a direct map change.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "BindingFixture.h"
#include "DevServer.h"
#include "Packer.h"
#include "characters/components/CharacterFixture.h"
#include "characters/components/CharactersRoot.h"
#include "characters/components/SpineManager.h"
#include "characters/records/SpineUtil.h"
#include "characters/support/SceneFixtures.h"
#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/script/PooledManagers.h"
#include "core/threads/LoomSingleton.h"
#include "platform/binding/Convert.h"
#include "platform/device/DeviceFacts.h"
#include "platform/file/AtomicFile.h"
#include "platform/http/HttpClient.h"
#include "platform/render/Graphics.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/time/Time.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/loading/MapManager.h"
#include "resources/loading/SharedLoadingState.h"
#include "resources/root/ResourcesRoot.h"
#include "support/Golden.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

// Creates the parent folders first, so callers can name nested paths. The assertion ends only this
// function, so the caller goes on after a failed write.
void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(Engine::AtomicFile::Write(path, bytes, true));
}

// A 64 x 32 page whose four 16-pixel columns (the part atlas's cells) take
// the given colours.
std::string Png(const std::vector<Engine::Color32>& cells) {
    std::vector<Engine::Color32> pixels(64 * 32);
    // i % 64 is the pixel's column and dividing by 16 gives its cell, 0 to 3; the last modulo
    // repeats a shorter colour list. Pixel 100 is in column 36, so cell 2, which with two colours
    // takes the first one again. The list must not be empty.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = cells[i % 64 / 16 % cells.size()];
    const auto png = Engine::EncodePng(pixels, 64, 32);
    return std::string(png.begin(), png.end());
}

class CharactersTest : public BindingFixture {
  protected:
    // Builds the whole chain in order: the scene archive, the root with its managers, the content,
    // and then the server that hands the content out. Each stage asserts its result, because the
    // later ones rely on it.
    void SetUp() override {
        BindingFixture::SetUp();
        LoomSingleton::Worker().Reset();
        // The scene archives the scene switcher loads.
        std::filesystem::create_directories(scenes.Path() / "Art" / "Scenes");
        // The stream is a temporary, so it is closed at the end of the statement and the text is
        // on disk before the packer reads the folder.
        std::ofstream(scenes.Path() / "Art" / "Scenes" / "Story.txt") << "story";
        const TesselPack::Result packed = TesselPack::Pack({scenes.Path(), package.Path(), ""});
        ASSERT_TRUE(packed.ok()) << packed.error;
        Engine::Application::SetPackagePath(package.Path());
        Engine::SceneManager::Register("Story", [] {});
        InstallResourcesIntoRoot();
        InstallCharactersIntoRoot();
        root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        Engine::Network::SetReachability(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        downloads = Engine::GameObject::Create("Downloads")->AddComponent<DownLoaderMgr>();
        cache = Engine::GameObject::Create("WebCache")->AddComponent<WebTextrueMgr>();
        // The managers are reached through GameCenter only after this first frame, so the checks
        // and the map lookup have to follow it.
        Step();
        ASSERT_TRUE(root->mSpineManager);
        ASSERT_TRUE(root->mResManager);
        maps = root->gameObject()->GetComponent<MapManager>();
        ASSERT_NE(maps, nullptr);
        // Characters popped from now on report this map as their sceneName, which the tests read
        // back as "Chapter".
        maps->mapName = SceneNames::kChapter;
        bool archives = false;
        // Init reports through its callback, so frames are stepped until the flag is set, five at
        // the most. The map change later in the test loads its scene from these archives.
        root->mResManager->bundleMgr->Init([&] { archives = true; });
        for (int i = 0; i < 5 && !archives; ++i)
            Step();
        ASSERT_TRUE(archives);

        // The content: the body model, two part atlases with their pages.
        Write(content.Path() / "spine" / "body.json", kBody);
        // The same model is served under two names. Characters that are meant to load use the
        // versioned one, while the refused paths use the plain one, whose request count can
        // therefore be expected to stay at zero.
        Write(content.Path() / "spine" / "body-ver1700000000.json", kBody);
        // Two colours fill four columns, so each page repeats its pair. The pages share no colour,
        // which makes it visible which part a region was drawn from.
        Write(content.Path() / "parts" / "a.png", Png({{230, 140, 40, 255}, {60, 170, 70, 255}}));
        Write(content.Path() / "parts" / "b.png", Png({{40, 90, 220, 255}, {150, 60, 190, 255}}));
        Write(work.Path() / "a.atlas.txt", PartAtlasText("a", {"body", "same"}));
        // Part a is served only as a binary record, since its text stays in the work folder, while
        // part b is served as text. Together they cover both kinds of input that AddAtlas takes.
        SpineUtil::ConvertAtlasTextToBytes(work.Path() / "a.atlas.txt", content.Path() / "parts" / "a.bytes");
        // Region "same" is in both parts, so the order of the costume decides which is drawn. Only
        // this atlas has the ear region and the constraint line.
        Write(content.Path() / "parts" / "b.atlas.txt",
              PartAtlasText("b", {"same", "face_R_ear"},
                            R"(constraint:[{"name":"tc","translateMix":0.5,"offsetRotation":0,)"
                            R"("offsetX":10,"offsetY":0}])"
                            "\n"));
        TesselDev::DevServer::Options options;
        options.contentDir = content.Path();
        // The keys come from the source tree, so TESSEL_SOURCE_DIR must be set in the environment
        // of the test run.
        options.keysFile =
            std::filesystem::path(std::getenv("TESSEL_SOURCE_DIR")) / "content/config/keys.json";
        server = std::make_unique<TesselDev::DevServer>(options);
        ASSERT_TRUE(server->Start()) << server->Error();

        lua_State* L = host.Lua()->L();
        Engine::Binding::Push(L, cache);
        lua_setglobal(L, "cache");
        // The services and the stage outlive a scene switch, so only the
        // framework's own clean-up removes the characters.
        Engine::GameObject* stage = Engine::GameObject::Create("Stage");
        for (Engine::Object* kept :
             {static_cast<Engine::Object*>(downloads->gameObject()),
              static_cast<Engine::Object*>(cache->gameObject()), static_cast<Engine::Object*>(stage)})
            Engine::Object::DontDestroyOnLoad(kept);
        Engine::Binding::Push(L, stage->transform());
        lua_setglobal(L, "stage");
        // The server's address is known only once it has started, so the globals are set last. The
        // variable "data" ends with a slash, and the scripts append plain file names to it.
        Run("base = '" + server->BaseUrl() + "' data = '" + dataDir().Path().string() + "/WebRes/' " +
            "mgr = TesselFrameWork.GameCenter.Instance.mSpineManager " +
            "body = base .. '/spine/body-ver1700000000.json'");
    }
    // This also runs when SetUp stopped at a failed assertion, hence the null check. Downloads are
    // cleared before the server goes away, so that no transfer is left talking to it.
    void TearDown() override {
        if (downloads)
            downloads->ClearDownload();
        server.reset();
        // Root steps are registered by name for the whole process, as are the static callbacks
        // below, so each is taken out before the next test installs its own.
        RootSteps::Remove("Characters.Manager");
        for (const char* step : {"Resources.HttpOpen", "Resources.Archives", "Resources.Cipher"})
            RootSteps::Remove(step);
        SpineManagerCheck().poolCheck = nullptr;
        SpineManagerCheck().clearExchange = nullptr;
        WebTextrueMgr::clearAllSpine = nullptr;
        BindingFixture::TearDown();
        LoomSingleton::Worker().Reset();
    }
    // Frames, with the HTTP client and the cache's tick, until the expression is true.
    void Await(const std::string& expression) {
        PollUntil([&] { return Eval(expression) == "true"; },
                  [&] {
                      // In this order a response that has come in can pass through the frame and
                      // the worker's queue and reach the cache's tick within one round.
                      Engine::Http::Client::Shared().Pump();
                      Step(1);
                      LoomSingleton::Worker().Update();
                      cache->update();
                  },
                  expression.c_str());
    }
    // The pointer is borrowed from the scene object behind the global and is good only until that
    // object is destroyed, as happens in a map change.
    SpineMono* Character(const char* name) {
        lua_State* L = host.Lua()->L();
        lua_getglobal(L, name);
        SpineMono* mono = Engine::Binding::ConvertOf<SpineMono*>::Check(L, -1);
        lua_pop(L, 1);
        return mono;
    }

    GameCenter* root = nullptr;
    MapManager* maps = nullptr;
    DownLoaderMgr* downloads = nullptr;
    WebTextrueMgr* cache = nullptr;
    // The server hands out "content"; "work" holds files that must not be served; "scenes" is the
    // packer's input and "package" its output.
    TempDir content, work, scenes, package;
    std::unique_ptr<TesselDev::DevServer> server;
};

// One long test, because each stage builds on the one before: the pooled object, the shared
// atlases and the server's running request count all carry over.
TEST_F(CharactersTest, TheRoadOfACharacter) {
    // Register, pop with (a, b): one fetch of the body model.
    Run(R"(
        mgr:AddMixPool(body, '', data .. 'body.json')
        mgr:Pop(body, {'a', 'b'}, false, 1024, 0, false, 7, 9, stage, function(m) c1 = m end)
    )");
    Await("c1 ~= nil");
    EXPECT_EQ(Eval("c1:IsValid()"), "true");
    // The 7 and 9 passed to Pop come back as roleId and suit_id, and the scene name is the map's
    // name set in SetUp.
    EXPECT_EQ(Eval("c1.roleId .. ' ' .. c1.suit_id .. ' ' .. c1.sceneName"), "7 9 Chapter");
    // The count runs from the server's start, so the later checks that still expect 1 prove that
    // no further fetch was made.
    EXPECT_EQ(server->CountRequests("/spine/body-ver1700000000.json"), 1u);

    // Dress from the two part atlases, fetched through the web cache.
    Run(R"(
        c1.isRefreshing = true
        cache:Load(base .. '/parts/a.png', '', '', data .. 'a.png', false, function(t) texA = t end)
        cache:Load(base .. '/parts/b.png', '', '', data .. 'b.png', false, function(t) texB = t end)
        cache:LoadBytes(base .. '/parts/a.bytes', '', '', data .. 'a.bytes', function(b) bytesA = b end)
        cache:LoadTextAsset(base .. '/parts/b.atlas.txt', '', '', data .. 'b.atlas.txt',
                            function(t) textB = t end)
    )");
    // The four loads finish in no fixed order, so all of them are awaited before any is handed to
    // the character.
    Await("texA ~= nil and texB ~= nil and bytesA ~= nil and textB ~= nil");
    // Textures and atlases are added before RefreshSkin, which builds the costume from what is
    // there at that moment.
    Run(R"(
        recA = c1:AddTexture(base .. '/parts/a.png')
        c1:AddTexture(base .. '/parts/b.png')
        c1:AddAtlas('a', bytesA, {texA})
        c1:AddAtlas('b', textB, {texB}, 1.0)
        c1:RefreshSkin({'a', 'b'})
    )");
    EXPECT_EQ(Eval("recA ~= nil"), "true");
    EXPECT_EQ(Eval("c1:GetAtlas('a')"), "a") << "the record's own name";
    // The script itself set isRefreshing to true before the loads, so reading false here shows
    // that RefreshSkin cleared it.
    EXPECT_EQ(Eval("c1.isCombine and not c1.isRefreshing"), "true");
    EXPECT_EQ(Eval("c1:IsFlatfoot()"), "false");
    SpineMono* first = Character("c1");
    EXPECT_EQ(DrawnRegion(*first, "same"), "b.png:same") << "the later part wins";
    EXPECT_EQ(DrawnRegion(*first, "body"), "a.png:body");
    EXPECT_EQ(DrawnRegion(*first, "face_R_ear"), "b.png:face_R_ear") << "the custom slot";
    // The expected 0.05 equals the line's offsetX of 10 times its translateMix of 0.5, divided by
    // 100.
    EXPECT_FLOAT_EQ(first->Skeleton()->FindBone("hip")->OffsetX, 0.05f) << "the constraint line";

    // Parked: deactivated on layer 5 under "SpinePool"; popped again: the same
    // object, no fetch, and an equal costume only clears isRefreshing.
    Run("mgr:Push(c1)");
    EXPECT_FALSE(first->gameObject()->ActiveSelf());
    EXPECT_EQ(first->gameObject()->Layer(), 5);
    EXPECT_EQ(first->transform()->Parent()->gameObject()->Name(), "SpinePool");
    // The chunk uses c2 right after Pop, so a parked character must be delivered inside the call.
    // The costume is the same pair in the other order, which counts as equal: a real rebuild would
    // have let part a win "same", and the first character is still checked for b's region further
    // down.
    Run(R"(
        mgr:Pop(body, {'b', 'a'}, false, 1024, 0, false, 1, 2, stage, function(m) c2 = m end)
        c2.isRefreshing = true
        c2:RefreshSkin({'b', 'a'})
    )");
    EXPECT_EQ(Eval("c2 == c1"), "true");
    EXPECT_EQ(Eval("c2.isRefreshing"), "false");
    EXPECT_TRUE(first->gameObject()->ActiveSelf());
    EXPECT_EQ(server->CountRequests("/spine/body-ver1700000000.json"), 1u);

    // A second character of the id copies the skeleton without a fetch and
    // shares the part atlases.
    Run(R"(
        mgr:Pop(body, {'a'}, false, 1024, 0, false, 0, 0, stage, function(m) c3 = m end)
        c3:RefreshSkin({'a'})
    )");
    // The first character is in use again and the pool has nothing to give, so a new object is
    // made, already valid when Pop returns.
    EXPECT_EQ(Eval("c3 ~= c1 and c3:IsValid()"), "true");
    EXPECT_EQ(server->CountRequests("/spine/body-ver1700000000.json"), 1u);
    SpineMono* second = Character("c3");
    // No atlas was added to this character, so its region can only come from what the id's
    // characters share.
    EXPECT_EQ(DrawnRegion(*second, "same"), "a.png:same");
    EXPECT_EQ(DrawnRegion(*second, "face_R_ear"), "") << "only the costume's regions";
    // Dressing the second character must leave the first one's costume alone, although both draw
    // on the same atlases.
    EXPECT_EQ(DrawnRegion(*first, "same"), "b.png:same");

    // The two side by side: the first in (a, b) with b's "same" and its ear,
    // the second in (a) alone, without the ear or the regions no part supplies.
    Engine::Screen::SetResolution(200, 160);
    SpineTest::HeroCamera(nullptr, Engine::Color{0.95f, 0.92f, 0.85f, 1});
    // The two stand 0.8 apart, so that neither covers the other in the captured picture.
    Run("c1.transform.localPosition = {x = -0.4, y = 0, z = 0} "
        "c3.transform.localPosition = {x = 0.4, y = 0, z = 0}");
    std::vector<Engine::Color32> pixels;
    // The capture is booked for the next frame, so it has to be requested before the Step that
    // renders it. The pixels are copied out inside the callback.
    Engine::Graphics::CaptureScreenAtFrame(Engine::Time::FrameCount() + 1,
                                           [&](const Engine::RenderTexture& s) { pixels = s.Pixels(); });
    Step(1);
    ASSERT_EQ(pixels.size(), 200u * 160u);
    EXPECT_TRUE(MatchesGolden(pixels, 200, 160, "tests/scripting/bindings/golden/costume_regions.png", 1));

    // A direct map change through the scene switcher: the cache destroys every
    // character and clears the pools, then the pool check runs; the old id
    // gives nil until registered again.
    Engine::Ref<SpineMono> firstRef(first), secondRef(second);
    // The dotted name matches the folders packed in SetUp, Art/Scenes/Story. After the switch the
    // raw pointers must not be used any more; the two Refs test false once their objects are
    // destroyed.
    Run("switched = false "
        "TesselFrameWork.GameCenter.Instance.mMapManager:LoadMap('Art.Scenes.Story', false, nil, "
        "function() switched = true end)");
    Await("switched");
    EXPECT_EQ(maps->mapName, "Story");
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(secondRef);
    Run(R"(
        mgr:Pop(body, {'a'}, false, 1024, 0, false, 0, 0, stage, function(m) c4 = m; called = true end)
    )");
    // A nil c4 alone could also mean that the callback had not run, so a separate flag proves that
    // it ran and was given nil.
    EXPECT_EQ(Eval("called and c4 == nil"), "true");
    Run(R"(
        mgr:AddMixPool(body, '', data .. 'body.json')
        mgr:Pop(body, {'a'}, false, 1024, 0, false, 0, 0, stage, function(m) c5 = m end)
    )");
    // The pools were cleared, so the newly registered model has to be loaded again and the
    // character arrives only after some frames.
    Await("c5 ~= nil");
    EXPECT_EQ(Eval("c5:IsValid()"), "true");
}

TEST_F(CharactersTest, ALocalPathOutsideTheDataFolderBuildsNothing) {
    // The work folder lies outside the data folder, which makes this an absolute path that must be
    // refused. The relative '../x' tries the same by climbing out.
    const std::string outside = (work.Path() / "x.json").string();
    Run("other = base .. '/spine/body.json' "
        "mgr:AddMixPool(other, '', '../x') "
        "mgr:Pop(other, nil, false, 1024, 0, false, 0, 0, stage, function(m) up = m end) "
        "mgr:AddUIMixPool(other, '', '" +
        outside +
        "') "
        "mgr:PopUI(other, nil, false, 1024, 0, false, 0, 0, stage, function(m) abs = m end)");
    // A refused path still calls back, with a character that is not valid, so a waiting script is
    // not left hanging.
    Await("up ~= nil and abs ~= nil");
    EXPECT_EQ(Eval("up:IsValid() or abs:IsValid()"), "false");
    EXPECT_FALSE(std::filesystem::exists(outside));
    // No request at all shows that the path is checked before the model is fetched, not just
    // before it is saved.
    EXPECT_EQ(server->CountRequests("/spine/body.json"), 0u);
}

TEST_F(CharactersTest, ManagerAndComponentRows) {
    // With nil in place of a costume the character comes undressed, which is the state that the
    // rows on c below describe.
    Run(R"(
        mgr:AddMixPool(body, '', data .. 'body.json')
        mgr:Pop(body, nil, false, 1024, 0, false, 0, 0, stage, function(m) c = m end)
    )");
    Await("c ~= nil");
    EXPECT_EQ(Eval("TesselFrameWork.SpineInterface.SpineMono.GetModelType('male_x')"), "3");
    // The order of the parts makes no difference to the comparison, which also accepts plain
    // strings, as the next row shows.
    EXPECT_EQ(Eval("mgr:IsSameSkin({'a', 'b'}, {'b', 'a'})"), "true");
    EXPECT_EQ(Eval("mgr:IsSameSkin('a', 'b')"), "false");
    EXPECT_EQ(Eval("#mgr.Mutexes .. ' ' .. mgr.CustomSlots[0]"), "7 face_R_ear");
    EXPECT_EQ(Eval("mgr.LimitEnable == false and mgr.MaxFrameSkip == 4 and mgr.bookId == '00001'"), "true");
    EXPECT_EQ(Eval("mgr:GetSpineMat(4) == nil and mgr:GetSpineMat(0) ~= nil"), "true");
    // The pattern turns body-ver1700000000.json into body.json, so the cache must find the
    // character by its id without the version. gsub also returns a count, but Lua drops it because
    // another argument follows.
    EXPECT_EQ(Eval("cache:GetCachSpineInstance(body:gsub('%-ver%d+', ''), false) == c"), "true");
    EXPECT_EQ(Eval("TesselFrameWork.GameCenter.Instance.spineMat[0] == mgr.spineSrcMat[0]"), "true");
    EXPECT_EQ(Eval("TesselFrameWork.GameCenter.Instance.propMat ~= nil"), "true");
    // An undressed character counts as flat-footed, whereas the one dressed from both parts in the
    // test above does not.
    EXPECT_EQ(Eval("c.sceneName .. ' ' .. tostring(c:IsFlatfoot()) .. ' ' .. c.ModelID"), "Chapter true 0");
    EXPECT_EQ(Eval("c:AddSkin('x', c)"), "false");
    // Calling it twice shows that a repeated clean-up is harmless and gives the same result.
    EXPECT_EQ(Eval("c:DestroyAll() .. ' ' .. c:DestroyAll()"), "0 0");
    Run("TesselFrameWork.SpineInterface.SpineMono.PreviewColorVar = 0.5");
    EXPECT_FLOAT_EQ(SpineMono::PreviewColorVar, 0.5f);
    // The variable is static and would keep 0.5 for later tests in the process, so it is put back
    // to 0.8.
    SpineMono::PreviewColorVar = 0.8f;
    // A name without an atlas fits no form of the method, and the error must give the method's
    // full name so that a script author can find the call.
    EXPECT_THAT(ErrorOf("c:AddAtlas('a')"),
                ::testing::HasSubstr(
                    "invalid arguments to method: TesselFrameWork.SpineInterface.SpineMono.AddAtlas"));
}

}  // namespace
}  // namespace TesselTest
