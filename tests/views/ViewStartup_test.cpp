// The view manager on the start scene: the start-up road calls its Init
// before the resource start, and a scene switch turns the view canvases'
// raycasters off until the loading ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "ViewsFixture.h"
#include "platform/scene/SceneManager.h"
#include "resources/bundles/BundleFixture.h"
#include "resources/loading/MapManager.h"
#include "support/ServiceStubs.h"

namespace {

using namespace TesselFrameWork;

// The resource start that records what the view manager looked like when it came.
class RecordedStart final : public TesselTest::InstalledStub<ResourceServices> {
  public:
    // Empty until a test assigns it, so StartResources checks it first. The completion callback
    // that StartResources receives is left unnamed and is never called, so no resource start ever
    // completes through this stub.
    std::function<void()> onStart;
    void StartResources(GameCenter&, std::function<void()>) override {
        if (onStart)
            onStart();
    }
    void PreloadArchive(GameCenter&, const std::string&) override {}
    void FrameTick(GameCenter&) override {}
    void DisposResources(GameCenter&) override {}
    void StartHotUpdate(HotUpdateOrder) override {}
    bool NeedForcedUpdate(int32_t) override { return false; }
    void MarkNextUpdateForced() override {}
    void FetchLanguagePack(const std::string&, const std::string&) override {}
    void LoadMap(const std::string&) override {}
    void EndDamageCheck(GameCenter&) override {}
};

class ViewStartupTest : public TesselTest::BundleFixture {
  public:
    // The base builds the root first; the view components must be registered before the test calls
    // BuildViewScene, the same order ViewsFixture uses.
    void SetUp() override {
        BundleFixture::SetUp();
        RegisterViewComponents();
    }
};

TEST_F(ViewStartupTest, TheRoadInitialisesTheViewManagerBeforeTheResourceStart) {
    ASSERT_TRUE(root->startupRoad);
    ViewManager* views = BuildViewScene(root->gameObject());
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(views->viewRoot.Get(), nullptr) << "Init finds the view root";
    int started = 0;
    bool initialised = false;
    RecordedStart start;
    // The state is sampled inside the resource start, because after the loop nobody could tell
    // which of the two came first. viewHideRoot is read only once viewRoot is set, and its zero x
    // scale is the second sign that Init has run.
    start.onStart = [&] {
        ++started;
        initialised = views->viewRoot.Get() != nullptr && views->viewHideRoot->LocalScale().x == 0.0f;
    };
    // The loop ends with the first start or after five frames, so a road that never gets there
    // fails the count below and does not hang.
    for (int i = 0; i < 5 && started == 0; ++i)
        Step();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(initialised) << "Init ran before the resource start";
}

class ViewSceneSwitchTest : public TesselTest::ViewsFixture {};

TEST_F(ViewSceneSwitchTest, ASwitchTurnsTheViewRaycastersOffAndOn) {
    Engine::SceneManager::Register("Hall", [] { Engine::GameObject::Create("LobbyRoot"); });
    auto* maps = root->gameObject()->GetComponent<MapManager>();
    ASSERT_NE(maps, nullptr);
    auto casterOn = [](Engine::Canvas* canvas) {
        return canvas->gameObject()->GetComponent<Engine::EventSystems::GraphicRaycaster>()->Enabled();
    };
    ASSERT_TRUE(casterOn(views->viewCanvas.Get()));
    bool finished = false;
    maps->LoadMap("Art.Scenes.Hall", false, {}, [&] { finished = true; });
    // No frame is stepped between LoadMap and these checks, so the raycasters must go off within
    // the call itself.
    EXPECT_FALSE(casterOn(views->viewCanvas.Get()));
    EXPECT_FALSE(casterOn(views->viewCanvasUpper.Get()));
    EXPECT_TRUE(casterOn(views->viewCanvasHighest.Get())) << "the highest canvas keeps its input";
    StepUntil([&] { return finished; });
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "Hall");
    ASSERT_EQ(GameCenter::Existing(), root) << "the view scene lives on with the root";
    // The load's own callback has already run here, yet the input stays off: only EndLoading gives
    // it back.
    EXPECT_FALSE(casterOn(views->viewCanvas.Get())) << "off until the scripts end the loading";
    maps->EndLoading();
    EXPECT_TRUE(casterOn(views->viewCanvas.Get()));
    EXPECT_TRUE(casterOn(views->viewCanvasUpper.Get()));
}

}  // namespace
