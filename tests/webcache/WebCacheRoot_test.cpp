// The root's start-up puts the download scheduler and the web content cache on
// the root's object and hands them to the resource manager, whose frame tick
// then runs the cache's.
#include "webcache/WebCacheRoot.h"

#include <gtest/gtest.h>

#include "core/root/RootSteps.h"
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

}  // namespace
}  // namespace TesselFrameWork
