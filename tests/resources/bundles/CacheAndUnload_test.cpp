// The loaded-archive cache: weights on hits and on unload passes, the order
// and stop rule of the unload pass, disposal with its cascades through
// dependants, view disposal keeping shared dependencies, and instances.
#include <gtest/gtest.h>

#include "BundleFixture.h"
#include "support/RecordingViews.h"

using TesselTest::RecordingViews;

namespace {

using namespace TesselFrameWork;

// The tests load small archives through mgr and then look at the cached records themselves,
// because weight, disposability and use are kept on the record and not on the asset. Record turns
// an archive key into its cache entry, and Load fills the cache. The view state that steers the
// weights is shared between tests, so it is set per test and cleared in TearDown.
class CacheTest : public TesselTest::BundleFixture {
  protected:
    void SetUp() override {
        BundleFixture::SetUp();
        // The views need the root object, which the base SetUp has just made.
        RecordingViews::InstallOn(root);
    }
    void TearDown() override {
        // Shared() outlives the test, so a name left here would change the weights in the next
        // one.
        RecordingViews::Shared().viewStateName.reset();
        BundleFixture::TearDown();
    }
    // Null means either that the key is not in the cache or that its entry is not a ResData. The
    // key has two parts, such as "Pkg.Base"; a resource key finds nothing here.
    ResData* Record(const std::string& abKey) {
        auto it = mgr->LoadedArchives().find(abKey);
        return it == mgr->LoadedArchives().end() ? nullptr : dynamic_cast<ResData*>(it->second.get());
    }
    void Load(const std::string& key) { ASSERT_TRUE(mgr->LoadAsset<Engine::Asset>(key)) << key; }
};

}  // namespace

TEST_F(CacheTest, HitsRaiseTheWeightAndUnloadPassesMoveItByTheViewState) {
    AddArchive("Art", "Kept");
    AddArchive("Art", "Other");
    Pack(package.Path());
    InitAndWait();
    Load("Art.Kept.item");
    // The pointer belongs to the cache. It stays usable through the hits below because they raise
    // the weight of the same record and do not replace it.
    ResData* kept = Record("Art.Kept");
    EXPECT_EQ(kept->weight(), 60);
    std::vector<int> weights;
    // The first load left 60. Each hit adds 20 up to a ceiling of 100, giving 80, 100 and again
    // 100.
    for (int i = 0; i < 3; ++i) {
        Load("Art.Kept.item");
        weights.push_back(kept->weight());
    }
    EXPECT_EQ(weights, (std::vector<int>{80, 100, 100}));

    // Records of the group "Art" are never disposable; a pass moves their weight.
    Load("Art.Other.item");
    ResData* other = Record("Art.Other");
    kept->weight(60);
    // A view state equal to the record's model makes a pass raise the weight by 20, as a hit does:
    // from 60 to 80, 100, 100. Each pass still returns 0 because nothing is freed.
    RecordingViews::Shared().viewStateName = kept->model();
    weights.clear();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kept->Unload(), 0.0f);
        weights.push_back(kept->weight());
    }
    EXPECT_EQ(weights, (std::vector<int>{80, 100, 100}));
    RecordingViews::Shared().viewStateName = "SomewhereElse";
    weights.clear();
    // Under another view state a pass takes 40 off and stops at zero: 60 becomes 20, then 0, then
    // stays 0. Even at zero the record counts as used.
    for (int i = 0; i < 3; ++i) {
        other->Unload();
        weights.push_back(other->weight());
    }
    EXPECT_EQ(weights, (std::vector<int>{20, 0, 0}));
    EXPECT_TRUE(other->IsUsed());
}

TEST_F(CacheTest, TheUnloadPassVisitsTheLightestFirstAndStopsOnceEnoughIsFreed) {
    for (const char* name : {"Heavy", "Light", "Middle"})
        AddArchive("Pkg", name);
    AddArchive("Art", "Keep");
    Pack(package.Path());
    InitAndWait();
    for (const char* key : {"Pkg.Heavy.item", "Pkg.Light.item", "Pkg.Middle.item", "Art.Keep.item"})
        Load(key);
    // The weights are set by hand so that the visiting order is Keep 0, Light 20, Middle 60, Heavy
    // 80, whatever order the archives were loaded in.
    mgr->SetWeight("Pkg.Heavy", 80);
    mgr->SetWeight("Pkg.Light", 20);
    mgr->SetWeight("Pkg.Middle", 60);
    mgr->SetWeight("Art.Keep", 0);          // first, frees nothing: the pass goes on
    mgr->SetWeight("Pkg.Middle.item", 99);  // a resource key is not an archive key
    EXPECT_EQ(Record("Pkg.Middle")->weight(), 60);
    const float memory = resources->memoryUsed;
    EXPECT_GT(memory, 0.0f) << "attached archives are counted";
    // With a request of 0 the pass ends at the first archive that really frees memory. Keep frees
    // nothing, Light does, so Middle and Heavy are not reached.
    EXPECT_GT(mgr->UnloadAssets(0), 0.0f);
    EXPECT_FALSE(Record("Pkg.Light"));
    EXPECT_TRUE(Record("Pkg.Middle") && Record("Pkg.Heavy") && Record("Art.Keep"));
    // The request is larger than these small archives can meet, so the pass runs through all of
    // them and only the undisposable one is left.
    mgr->UnloadAssets(1000);
    EXPECT_FALSE(Record("Pkg.Middle") || Record("Pkg.Heavy"));
    EXPECT_TRUE(Record("Art.Keep"));
    resources->memoryUsed = -1;
    resources->UnloadAssets();
    EXPECT_EQ(resources->memoryUsed, -1) << "a negative count is left alone";
}

TEST_F(CacheTest, DisposalCascadesThroughDependantsAndViewsKeepSharedDependencies) {
    AddArchive("Pkg", "Base");
    AddArchive("Pkg", "Mid", {"Pkg.Base"});
    AddArchive("Pkg", "Top", {"Pkg.Mid"});
    AddArchive("Pkg", "Own");
    AddArchive("Pkg", "Shared");
    AddArchive("Pkg", "View", {"Pkg.Own", "Pkg.Shared"});
    AddArchive("Pkg", "Other", {"Pkg.Shared"});
    AddArchive("Lua", "Story1");
    AddArchive("Art", "Stay");
    Pack(package.Path());
    InitAndWait();
    Load("Pkg.Top.item");
    // Only Top was asked for; Mid and Base came in as its dependencies.
    ASSERT_TRUE(Record("Pkg.Base") && Record("Pkg.Mid"));
    // A resource key is accepted here and leads to its archive. The disposal climbs from Base to
    // Mid, which depends on it, and from Mid to Top.
    EXPECT_GT(mgr->DisposAsset("Pkg.Base.item", true), 0.0f);
    EXPECT_FALSE(Record("Pkg.Base") || Record("Pkg.Mid") || Record("Pkg.Top"))
        << "dependants of dependants go too";
    EXPECT_EQ(mgr->DisposAsset("Pkg.Base", true), 0.0f) << "not loaded";

    Load("Pkg.View.item");
    Load("Pkg.Other.item");
    bool disposed = false;
    // A scene name that does not fit the view refuses the disposal: nothing is freed and the flag
    // stays false.
    EXPECT_EQ(mgr->DisposView("Pkg.View", "NotItsScene", disposed), 0.0f);
    EXPECT_FALSE(disposed);
    EXPECT_TRUE(Record("Pkg.View"));
    // An empty scene name does not restrict the disposal. Own goes with View, its only dependant,
    // while Shared is also listed by Other.
    mgr->DisposView("Pkg.View", "", disposed);
    EXPECT_TRUE(disposed);
    EXPECT_FALSE(Record("Pkg.View") || Record("Pkg.Own"));
    EXPECT_TRUE(Record("Pkg.Shared")) << "still needed by Pkg.Other";

    // Web archives (neither "Art." nor "Lua.") go; the manifest is read again.
    Load("Lua.Story1.item");
    Load("Art.Stay.item");
    bool reread = false;
    mgr->DisposWebAb([&] { reread = true; });
    // The callback comes after the manifest has been read again, which may take frames.
    StepUntil([&] { return reread; });
    EXPECT_FALSE(Record("Pkg.Shared") || Record("Pkg.Other"));
    EXPECT_TRUE(Record("Lua.Story1") && Record("Art.Stay"));
    mgr->DisposLuaArchives();
    EXPECT_FALSE(Record("Lua.Story1"));
    // Unlike the narrower calls before it, this one also takes the "Art." archive.
    mgr->DisposAll();
    EXPECT_TRUE(mgr->LoadedArchives().empty());
}

TEST_F(CacheTest, InstancesAreReusedOnceReleasedAndBlockDisposalWhileShown) {
    AddFile("Pkg", "Views", "Panel.prefab", R"({"name":"Panel"})");
    Pack(package.Path());
    InitAndWait();
    auto prefab = mgr->LoadAsset<Engine::GameObjectTemplate>("Pkg.Views.Panel");
    ASSERT_TRUE(prefab);
    Engine::GameObject* made = prefab->Instantiate();
    // The flag registers the object as in use, so GetInstance does not hand it out until SetNoUse
    // releases it.
    auto record = mgr->CachInstance("Pkg.Views.Panel", made, true);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->IsUsed());
    EXPECT_FALSE(Record("Pkg.Views")->disposable()) << "a shown instance keeps the archive";
    EXPECT_FALSE(mgr->GetInstance("Pkg.Views.Panel")) << "no idle instance yet";
    mgr->SetNoUse("Pkg.Views.Panel", made);
    // Handing the record out does not by itself mark it as used; the archive is still disposable
    // further down.
    EXPECT_EQ(mgr->GetInstance("Pkg.Views.Panel"), record) << "the released instance is handed out again";
    Engine::GameObject* stranger = Engine::GameObject::Create("Stranger");
    mgr->SetNoUse("Pkg.Views.Panel", stranger);  // never registered: nothing happens
    EXPECT_TRUE(Record("Pkg.Views")->disposable());
    EXPECT_GE(mgr->DisposAsset("Pkg.Views", true), 0.0f);
    // The test's own pointers keep the record and the template object in memory, so their state
    // can still be read after disposal.
    EXPECT_TRUE(record->IsDispos()) << "disposal destroys the cached instances";
    EXPECT_FALSE(prefab->IsAlive()) << "and unloads the assets";
}
