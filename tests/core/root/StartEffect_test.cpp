// The start effect the root waits for, and the storage-full warning of the
// downloads with its way out.
#include <gtest/gtest.h>

#include "core/config/AppConfig.h"
#include "core/device/DeviceBridge.h"
#include "core/root/AppEntrance.h"
#include "core/root/GameCenter.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/DiskTool.h"
#include "platform/animation/Animator.h"
#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "support/LogCapture.h"
#include "support/PlayerFixture.h"
#include "support/RecordingViews.h"

using TesselTest::RecordingViews;
using TesselTest::ShownView;

namespace TesselFrameWork {
namespace {

class StartEffectTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        LoomSingleton::Worker().Reset();
        RecordingViews::Shared().Reset();
        // A flag left set would make the warning think a prompt is still open and show nothing.
        DiskTool::isShow = false;
        root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        RecordingViews::InstallOn(root);
    }
    void TearDown() override {
        AppConfig::SetSceneSource({});
        DiskTool::isShow = false;
        PlayerFixture::TearDown();
        LoomSingleton::Worker().Reset();
    }
    // The root's start effect: an animator playing a 3 s "LoadingFontOnce".
    AppEntrance* Effect(bool active = true) {
        auto* effect = Engine::GameObject::Create("StartEffect");
        auto controller = Engine::RuntimeAnimatorController::Create("start");
        controller->AddState(
            0, {AppEntrance::kClip, Engine::AnimationClip::Create(AppEntrance::kClip, 3), false, 1});
        auto* animator = effect->AddComponent<Engine::Animator>();
        animator->SetRuntimeAnimatorController(controller);
        animator->Play(AppEntrance::kClip, 0);
        effect->SetActive(active);
        // The component sits on the root's own object, while the effect is an object of its own.
        // The effect is assigned before the component starts, which happens in the first Step a
        // test makes.
        auto* entrance = root->gameObject()->AddComponent<AppEntrance>();
        entrance->startEffect = effect;
        return entrance;
    }
    // Adding 0.5 rounds to the nearest frame. With frames of 0.1 s, 2.9 s may divide to slightly
    // under 29, and plain truncation would then step only 28 frames.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kStep + 0.5)); }

    GameCenter* root = nullptr;
};

TEST_F(StartEffectTest, WithoutAStartEffectTheRootGoesOnAtOnce) {
    int calls = 0;
    // The return value says who continues: true leaves it to the caller and the callback is not
    // run, false means the callback is kept and runs later.
    EXPECT_TRUE(root->IsEndStartEffect([&] { ++calls; }));
    EXPECT_EQ(calls, 0) << "the caller runs its continuation itself";
}

TEST_F(StartEffectTest, AContinuationHandedInWhileTheEffectPlaysRunsOneClipLengthLater) {
    AppEntrance* entrance = Effect();
    Step();  // the component starts
    StepSeconds(1);
    int calls = 0;
    EXPECT_FALSE(root->IsEndStartEffect([&] { ++calls; }));
    // The clip started about a second before the call and would have ended by now. The callback is
    // still waiting, so the delay is the full 3 s counted from the call, not the rest of the clip.
    StepSeconds(2.9);
    EXPECT_EQ(calls, 0);
    StepSeconds(0.3);
    EXPECT_EQ(calls, 1) << "3 s after the call, 4 s after the start";
    EXPECT_FALSE(entrance->isFinishPlaying) << "the start's own action was replaced";
    // Five more seconds confirm that the continuation runs once and is not repeated.
    StepSeconds(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(StartEffectTest, TheEffectEndsByItselfAndItsObjectGoesWithTheComponent) {
    AppEntrance* entrance = Effect();
    Step();
    StepSeconds(3.2);
    EXPECT_TRUE(entrance->isFinishPlaying);
    EXPECT_TRUE(root->IsEndStartEffect([] {}));
    // The effect has to be fetched before the component goes, because afterwards the component can
    // no longer be asked for it. The Ref then turns false when the effect is destroyed.
    Engine::Ref<Engine::GameObject> effect(entrance->startEffect.Get());
    root->DestroyAppEntrance();
    Step();
    EXPECT_FALSE(root->gameObject()->GetComponent<AppEntrance>());
    EXPECT_FALSE(effect) << "destroying the component destroys the effect";
}

TEST_F(StartEffectTest, AnInactiveEffectCallsBackAtOnce) {
    AppEntrance* entrance = Effect(false);
    int calls = 0;
    // An inactive animator does not advance, so waiting for its end could last forever. The
    // callback therefore runs inside this call, with no Step in between.
    entrance->SetCallback([&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

// Counts requests to leave the app in place of carrying them out, so the test survives pressing
// the button.
class CountingBridge : public DeviceBridge {
  public:
    int exits = 0;
    void AppExit() override { ++exits; }
};

TEST_F(StartEffectTest, TheStorageWarningShowsOnceAndLeadsOutByWhereTheReaderIs) {
    CountingBridge bridge;
    DeviceBridge::Install(&bridge);
    RecordingViews& views = RecordingViews::Shared();
    DiskTool::LowDiskSpaceWarning();
    // The first call leaves the flag set and this one sees it and adds no second prompt. Pressing
    // the button clears it again.
    DiskTool::LowDiskSpaceWarning();
    ASSERT_EQ(views.Count(ShownView::Kind::SmallPrompt), 1u) << "one prompt at a time";
    const ShownView* prompt = views.Last(ShownView::Kind::SmallPrompt);
    EXPECT_EQ(prompt->content, "Your storage space is full. Please clear some space before trying again.");
    ASSERT_EQ(prompt->buttons.size(), 1u);
    EXPECT_EQ(prompt->buttons[0].text, "Okay");
    prompt->buttons[0].Press();  // in the start scene: out of the app
    EXPECT_EQ(bridge.exits, 1);
    EXPECT_FALSE(DiskTool::isShow);

    AppConfig::SceneFacts facts{"Hall", false};
    // The source captures `facts` by reference, so assigning to it later moves the reader to
    // another scene without installing a new source.
    AppConfig::SetSceneSource([&] { return facts; });
    DiskTool::LowDiskSpaceWarning();
    ASSERT_EQ(views.Count(ShownView::Kind::SmallPrompt), 2u) << "after the button a new call shows it again";
    // In the hall the button opens the clear-cache window and does not leave the app.
    views.Last(ShownView::Kind::SmallPrompt)->buttons[0].Press();
    ASSERT_EQ(views.Count(ShownView::Kind::Window), 1u);
    EXPECT_EQ(views.Last(ShownView::Kind::Window)->content, "Art.Profile_Prefab.UI_ClearCacheView");
    TesselTest::LogCapture log;
    DiskTool::PopClearView();
    EXPECT_EQ(views.Count(ShownView::Kind::Window), 1u) << "the window is already the current view";
    EXPECT_EQ(log.Count("ClearCacheCtrl already loaded !"), 1);

    bool reloaded = false;
    Engine::SceneManager::Register("Art.Scenes.Entrance", [&] { reloaded = true; });
    // In a chapter the same button loads the start scene. The registered loader is checked after a
    // Step, and the exit count stays at 1 because only the press in the start scene asked to
    // leave.
    facts = {"Chapter", false};
    DiskTool::LowDiskSpaceWarning();
    views.Last(ShownView::Kind::SmallPrompt)->buttons[0].Press();
    Step();
    EXPECT_TRUE(reloaded) << "from a chapter back to the start scene";
    EXPECT_EQ(bridge.exits, 1);
    // The bridge is a local installed by address, so it is taken out before it goes out of scope.
    DeviceBridge::Install(nullptr);
}

}  // namespace
}  // namespace TesselFrameWork
