// Archive loading: the in-flight bound with its queue and deferral rules,
// dependencies first (reported even on failure), the refusal of dependency
// cycles and unlisted dependencies, bounded repeats of missing assets, loads
// cut short by the pause, and the version bump after a failed load.
#include <gtest/gtest.h>

#include "BundleFixture.h"
#include "resources/loading/SharedLoadingState.h"

namespace {

using namespace TesselFrameWork;
using TesselAssetBundle::AbdMapData;

// The tests watch three things on the manager: the keys in flight, the queue of waiting loads and
// the map of loaded archives. A load that failed stays in that map with a null archive, so
// IsRegistered and IsLoaded ask different questions. Asynchronous loads report on later frames,
// which the tests step by hand, while refused loads report within the call. Several tests damage
// or rewrite packed files between Pack and InitAndWait to bring about failures the packer would
// not produce.
class LoadingTest : public TesselTest::BundleFixture {
  protected:
    bool IsLoaded(const std::string& abKey) const {
        auto it = mgr->LoadedArchives().find(abKey);
        // A key that is present with a null archive is a failed load and counts as not loaded.
        return it != mgr->LoadedArchives().end() && it->second->assetBundle();
    }
    // True for failed loads too, so it tells that a load has ended, not that it succeeded.
    bool IsRegistered(const std::string& abKey) const { return mgr->LoadedArchives().count(abKey) > 0; }
};

}  // namespace

TEST_F(LoadingTest, AsynchronousArchiveLoadsWaitWhileElevenKeysAreInFlight) {
    for (int i = 0; i < 14; ++i)
        AddArchive("Pkg", "A" + std::to_string(i));
    Pack(package.Path());
    InitAndWait();
    std::vector<std::string> reported;
    // The index is captured by value because the callback runs after this call has returned; the
    // list is shared by reference.
    auto load = [&](int i) {
        mgr->AsynLoadAssetBundle("Pkg.A" + std::to_string(i) + ".item",
                                 [&, i](BundlePtr bundle, const std::string&) {
                                     EXPECT_TRUE(bundle);
                                     reported.push_back("A" + std::to_string(i));
                                 });
    };
    // No frame is stepped in this loop, so none of the eleven loads can finish and free a place.
    for (int i = 0; i < 11; ++i)
        load(i);
    EXPECT_EQ(mgr->InFlight().size(), 11u);
    load(11);
    EXPECT_EQ(mgr->InFlight().size(), 11u) << "the twelfth waits";
    EXPECT_EQ(mgr->QueuedLoads(), 1u);
    // A synchronous load of another key is not bounded.
    EXPECT_TRUE(mgr->SyncLoadAssetBundle("Pkg.A12.item", {}));
    // So is every load while a scene switch is loading.
    MapManagerFields map;
    map.isLoading = true;
    load(13);
    EXPECT_TRUE(IsLoaded("Pkg.A13"));
    map.isLoading = false;
    // Thirteen reports, not fourteen: A12 was loaded synchronously with an empty callback.
    StepUntil([&] { return reported.size() == 13; });
    // The switch's load reported at once; its report took the queued load,
    // which the switch made synchronous as well.
    EXPECT_EQ(reported[0], "A13");
    EXPECT_EQ(reported[1], "A11");
    EXPECT_EQ(mgr->QueuedLoads(), 0u);
    EXPECT_TRUE(mgr->InFlight().empty());
}

TEST_F(LoadingTest, ASecondRequestForAKeyInFlightIsQueuedAndServedFromTheCache) {
    AddFile("Pkg", "Texts", "hello.txt", "hi");
    Pack(package.Path());
    InitAndWait();
    // With the archive already loaded, both requests below concern only the asset's own key.
    ASSERT_TRUE(mgr->SyncLoadAssetBundle("Pkg.Texts.hello", {}));
    std::vector<std::shared_ptr<Engine::TextAsset>> got;
    for (int i = 0; i < 2; ++i)
        mgr->AsynLoadAsset<Engine::TextAsset>("Pkg.Texts.hello", [&](auto asset) { got.push_back(asset); });
    // The first request holds the key and the second waits for it, though the limit of eleven is
    // far away.
    EXPECT_EQ(mgr->QueuedLoads(), 1u);
    StepUntil([&] { return got.size() == 2; });
    ASSERT_TRUE(got[0]);
    // The pointers are compared, not the texts, which shows that the asset was not loaded a second
    // time.
    EXPECT_EQ(got[0], got[1]) << "the second is the cached asset";
    EXPECT_EQ(got[0]->text(), "hi");
}

TEST_F(LoadingTest, DependenciesLoadFirstAndAreReportedEvenWhenOneFails) {
    AddArchive("Pkg", "A");
    AddArchive("Pkg", "B", {"Pkg.D"});
    AddArchive("Pkg", "D");
    // C needs A and B, and B needs D, so one request covers a failing dependency, a working one
    // and a nested one.
    AddArchive("Pkg", "C", {"Pkg.A", "Pkg.B"});
    Pack(package.Path());
    InitAndWait();
    // A's packaged file is damaged beyond opening.
    std::ofstream(package.Path() / "Android" / "Pkg" / "A", std::ios::trunc) << "not an archive";
    bool done = false;
    // The second argument is the last part of the resource key, here "item".
    mgr->AsynLoadAssetBundle("Pkg.C.item", [&](BundlePtr bundle, const std::string& name) {
        done = true;
        EXPECT_TRUE(bundle) << "C still loads";
        EXPECT_EQ(name, "item");
        EXPECT_TRUE(IsRegistered("Pkg.A")) << "A reported (failed) first";
        EXPECT_TRUE(IsLoaded("Pkg.B"));
        EXPECT_TRUE(IsLoaded("Pkg.D")) << "a dependency of a dependency, through the same path";
    });
    // Nothing has been reported yet: C is entered only after its dependencies have ended, on later
    // frames.
    EXPECT_FALSE(IsRegistered("Pkg.C"));
    StepUntil([&] { return done; });
    EXPECT_FALSE(IsLoaded("Pkg.A")) << "a failed load is kept with a null archive";

    // A dependency already loaded is not loaded again.
    const Engine::AssetBundle* d = mgr->LoadedArchives().at("Pkg.D")->assetBundle().get();
    // B is dropped alone and D stays, so loading B again has to find D in the cache. An unchanged
    // archive address proves it.
    mgr->DisposAsset("Pkg.B", false);
    ASSERT_TRUE(mgr->SyncLoadAssetBundle("Pkg.B.item", {}));
    EXPECT_EQ(mgr->LoadedArchives().at("Pkg.D")->assetBundle().get(), d);
}

TEST_F(LoadingTest, CyclesAndUnlistedDependenciesFailTheirLoadsCleanly) {
    AddArchive("Pkg", "A");
    AddArchive("Pkg", "B");
    AddArchive("Pkg", "C");
    AddArchive("Pkg", "Top");
    Pack(package.Path());
    // The packer refuses such manifests; a downloaded one may still carry them.
    AbdMapData data = ReadManifest(package.Path() / "Android" / "output.txt");
    // All archives are in the one group Pkg, hence index 0. The edits make A and B depend on each
    // other, C depend on an archive absent from the manifest, and Top depend on C. The lists of
    // dependants are filled for the cycle too, as cascading disposal follows those.
    for (auto& ab : data.lisGroupDatas[0].lisAbDatas) {
        if (ab.m_strABName == "A")
            ab.m_lisDependOnABs = {"Pkg.B"};
        if (ab.m_strABName == "B")
            ab.m_lisDependOnABs = {"Pkg.A"}, ab.m_lisByDependOnABs = {"Pkg.A"};
        if (ab.m_strABName == "A")
            ab.m_lisByDependOnABs = {"Pkg.B"};
        if (ab.m_strABName == "C")
            ab.m_lisDependOnABs = {"Pkg.Gone"};
        if (ab.m_strABName == "Top")
            ab.m_lisDependOnABs = {"Pkg.C"};
    }
    WriteManifest(package.Path() / "Android" / "output.txt", data);
    InitAndWait();
    for (const char* key : {"Pkg.A.item", "Pkg.C.item", "Pkg.Top.item"}) {
        // Top is sound itself but fails because C beneath it fails.
        EXPECT_EQ(mgr->LoadAsset<Engine::TextAsset>(key), nullptr) << key;
        bool called = false;
        // The callback is expected within the call, with null, so a caller waiting for it is not
        // left hanging.
        mgr->AsynLoadAssetBundle(key, [&](BundlePtr bundle, const std::string&) {
            called = true;
            EXPECT_FALSE(bundle) << key;
        });
        EXPECT_TRUE(called) << key;
    }
    EXPECT_TRUE(mgr->InFlight().empty());
    // Disposing along a cycle of dependants ends.
    mgr->DisposAsset("Pkg.A", true);
    EXPECT_FALSE(IsRegistered("Pkg.A"));
}

TEST_F(LoadingTest, AMissingAssetIsAskedForAgainOnLaterFramesThenCalledBackWithNull) {
    AddArchive("Pkg", "A");
    Pack(package.Path());
    InitAndWait();
    int calls = 0;
    // Starting from a real object makes the null check below meaningful: only the callback can
    // have cleared it.
    std::shared_ptr<Engine::TextAsset> got = std::make_shared<Engine::TextAsset>("sentinel", "");
    mgr->SyncLoadAsset<Engine::TextAsset>("Pkg.A.nothing", [&](auto asset) {
        ++calls;
        got = asset;
    });
    EXPECT_EQ(calls, 0) << "not within the call";
    // Two frames more than the attempts allow, so that a second callback would show up in the
    // count.
    Step(AssetBundleMgr::kMissingAssetAttempts + 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);
    bool all = false;
    // An archive holding only its description has no assets to load, yet loading all of them must
    // still report.
    AddFile("Pkg", "Empty", "__archive.json", "{}");
    Pack(package.Path());
    // The archive was packed after the first Init, so the manifest has to be read again before its
    // key is known.
    InitAndWait();
    mgr->AsynLoadAllAssts("Pkg.Empty.x", [&] { all = true; });
    StepUntil([&] { return all; });
    EXPECT_TRUE(mgr->InFlight().empty());
}

TEST_F(LoadingTest, LoadsCutShortByThePauseDropTheirInFlightKeys) {
    AddFile("Pkg", "A", "one.txt", "1");
    AddArchive("Pkg", "B");
    Pack(package.Path());
    InitAndWait();
    ASSERT_TRUE(mgr->SyncLoadAssetBundle("Pkg.A.one", {}));
    WebTextrueMgrFields webCache;
    webCache.parseLoad = true;
    int calls = 0;
    // Three ways in are tried under the pause: an asset load, an archive load and a synchronous
    // asset load.
    mgr->AsynLoadAsset<Engine::TextAsset>("Pkg.A.one", [&](auto) { ++calls; });
    mgr->AsynLoadAssetBundle("Pkg.B.item", [&](BundlePtr, const std::string&) { ++calls; });
    mgr->SyncLoadAsset<Engine::TextAsset>("Pkg.A.one", [&](auto) { ++calls; });
    EXPECT_TRUE(mgr->InFlight().empty());
    Step(2);
    EXPECT_EQ(calls, 0) << "paused loads report nothing";
    webCache.parseLoad = false;
    std::shared_ptr<Engine::TextAsset> one;
    // The same key is asked for again. Had the paused load left it in flight, this request would
    // queue behind a load that never ends.
    mgr->AsynLoadAsset<Engine::TextAsset>("Pkg.A.one", [&](auto asset) { one = asset; });
    StepUntil([&] { return one != nullptr; });
    EXPECT_EQ(one->text(), "1");
}

TEST_F(LoadingTest, AFailedLoadRaisesTheInstalledVersionByOneHundred) {
    AddArchive("Art", "Broken");
    Pack(package.Path());
    Install("1.181.7");
    // The installed copy is removed and the packaged one damaged, so neither place can supply the
    // archive.
    std::filesystem::remove(Installed() / "Art" / "Broken");
    std::ofstream(package.Path() / "Android" / "Art" / "Broken", std::ios::trunc) << "x";
    InitAndWait();
    EXPECT_EQ(mgr->LoadAsset<Engine::TextAsset>("Art.Broken.item", 0.15f), nullptr);
    EXPECT_TRUE(IsRegistered("Art.Broken"));
    // The bump is looked for in the installed manifest on disk. Only the last number moves: 7 +
    // 100 = 107.
    EXPECT_EQ(ReadManifest(Installed() / "output.txt").m_strVersion, "1.181.107");
    auto* record = dynamic_cast<ResData*>(mgr->LoadedArchives().at("Art.Broken").get());
    ASSERT_TRUE(record);
    EXPECT_FLOAT_EQ(record->size(), 0.15f) << "the size given replaces the manifest's";
}

TEST_F(LoadingTest, ScriptsReadThroughTheResourceManagerAreKept) {
    AddFile("Lua", "Start", "AppMain.lua", "AppMain = {}");
    Pack(package.Path());
    InitAndWait();
    // The key ends in ".lua.bytes" although the file was added as AppMain.lua.
    auto bytes = resources->ReadLua("Lua.Start.AppMain.lua.bytes");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "AppMain = {}");
    // The archive itself is loaded by now; a script missing from it gives an empty result.
    EXPECT_FALSE(resources->ReadLua("Lua.Start.Missing.lua.bytes"));
    auto* record = dynamic_cast<ResData*>(mgr->LoadedArchives().at("Lua.Start").get());
    ASSERT_TRUE(record);
    EXPECT_FLOAT_EQ(record->size(), 0.01f);
    EXPECT_TRUE(record->IsUsed()) << "stored as not disposable";
}
