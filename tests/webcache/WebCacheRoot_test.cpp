// The root's start-up puts the download scheduler and the web content cache on
// the root's object and hands them to the resource manager, whose frame tick
// then runs the cache's.
#include "webcache/WebCacheRoot.h"

#include <gtest/gtest.h>

#include "core/root/RootSteps.h"
#include "platform/render/Texture.h"
#include "resources/bundles/BundleFixture.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/root/ResourcesRoot.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselFrameWork {
namespace {

class WebCacheRootTest : public TesselTest::BundleFixture {
  protected:
    void SetUp() override {
        // As the client does: the resources' steps, then the web cache's.
        InstallResourcesIntoRoot();
        InstallWebCacheIntoRoot();
        BundleFixture::SetUp();
    }
    void TearDown() override {
        RootSteps::Remove("WebCache.Components");
        BundleFixture::TearDown();
    }
};

TEST_F(WebCacheRootTest, TheRootCarriesTheCacheAndTheResourceManagerTicksIt) {
    const auto steps = RootSteps::Names(RootStage::WakeUp);
    ASSERT_EQ(steps.back(), "WebCache.Components") << "after the resource manager is made";
    auto* cache = root->gameObject()->GetComponent<WebTextrueMgr>();
    auto* downloads = root->gameObject()->GetComponent<DownLoaderMgr>();
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(downloads, nullptr);
    EXPECT_EQ(WebTextrueMgr::Current(), cache);
    EXPECT_EQ(resources->textrueMgr, cache);
    EXPECT_EQ(resources->httpLoaderMgr.Get(), downloads);
    EXPECT_FALSE(cache->GetLocalDir().empty()) << "woken: the cache folder is set";

    // A queued zip action runs on the resource manager's tick.
    bool ran = false;
    cache->unzipQueues.push_back([&] { ran = true; });
    resources->update();
    EXPECT_TRUE(ran);

    // A second install adds nothing.
    InstallWebCacheIntoRoot();
    EXPECT_EQ(RootSteps::Names(RootStage::WakeUp).size(), steps.size());
}

// What a running root holds: a loaded archive's asset and a cached texture.
struct Held {
    std::shared_ptr<Engine::Asset> asset;
    std::shared_ptr<Engine::Texture2D> texture;
};

class RootDisposalTest : public WebCacheRootTest {
  protected:
    Held Hold() {
        AddArchive("Art", "Kept");
        Pack(package.Path());
        InitAndWait();
        Held held{mgr->LoadAsset<Engine::Asset>("Art.Kept.item"), Engine::Texture2D::Create(4, 4)};
        EXPECT_TRUE(held.asset);
        auto* cache = root->gameObject()->GetComponent<WebTextrueMgr>();
        cache->CachWebTexData("t", "/x/t.png", 5, held.texture);
        cache->webMemoryUsed(5);  // as the loader counts it
        return held;
    }
};

// The root's disposal (an app restart, or quitting) disposes every loaded
// archive and every web cache entry before it lets the resource manager go:
// nothing kept across the restart keeps their assets alive, and the cache
// estimate starts again from 0.
TEST_F(RootDisposalTest, TheRootsDisposalDisposesItsArchivesAndCacheEntries) {
    const Held held = Hold();
    ASSERT_TRUE(held.asset);
    auto* cache = root->gameObject()->GetComponent<WebTextrueMgr>();
    root->Dispos();
    EXPECT_FALSE(held.asset->IsAlive());
    EXPECT_FALSE(held.texture->IsAlive());
    EXPECT_TRUE(mgr->LoadedArchives().empty());
    EXPECT_TRUE(cache->webTexDatas.empty());
    EXPECT_EQ(cache->webMemoryUsed(), 0.0f);
    EXPECT_EQ(root->mResManager, nullptr);
    root->Dispos();  // a second disposal finds nothing to do
}

// The same through the app's restart: a new root wakes and disposes the old one.
TEST_F(RootDisposalTest, ARestartLeavesNoAssetOfTheOldRootAlive) {
    const Held held = Hold();
    ASSERT_TRUE(held.asset);
    root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
    mgr = nullptr;  // went with the old root's object
    EXPECT_FALSE(held.asset->IsAlive());
    EXPECT_FALSE(held.texture->IsAlive());
    ASSERT_NE(root->mResManager, nullptr);
    EXPECT_NE(root->mResManager, resources) << "the new root has its own resource manager";
}

}  // namespace
}  // namespace TesselFrameWork
