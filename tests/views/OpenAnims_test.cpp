// The open animations on the view scene: input locked from the start until
// the move completes (not the scale), the scale and move values, a destroyed
// source, the slide without scale, disarming during a run, and a view that
// dies mid-run whose move is ended by the guarantee timer.
#include <gtest/gtest.h>

#include <cmath>

#include "ViewsFixture.h"
#include "platform/tween/Tween.h"
#include "views/OpenAnims.h"

namespace {

using namespace TesselFrameWork;

class OpenAnimsTest : public TesselTest::ViewsFixture {
  public:
    void SetUp() override {
        ViewsFixture::SetUp();
        // Each frame lasts 0.05 s here, so the step counts below read as times: two frames are 0.1
        // s into a run and five are 0.25 s.
        clock().SetStep(0.05);
        Step();
        view = Engine::GameObject::Create("Opened");  // a root object: world and local placement agree
        book = Engine::GameObject::Create("Book");
        // The z of 7 is there to be lost: a run that kept the source's z would fail the check for
        // z 0 in OnTheWayFrom.
        book->transform()->SetPosition({3, 2, 7});
    }
    // Whether every canvas takes pointer input.
    bool InputOn() const {
        for (Engine::GameObject* canvas :
             {views->viewCanvas->gameObject(), views->viewCanvasUpper->gameObject(),
              views->viewCanvasHighest->gameObject(), views->hallCanvas.Get()}) {
            if (!canvas->GetComponent<Engine::EventSystems::GraphicRaycaster>()->Enabled())
                return false;
        }
        return true;
    }
    // This is not the negation of InputOn: with only some canvases locked both return false, so a
    // partial lock fails whichever of the two a test expects.
    bool InputOff() const {
        for (Engine::GameObject* canvas :
             {views->viewCanvas->gameObject(), views->viewCanvasUpper->gameObject(),
              views->viewCanvasHighest->gameObject(), views->hallCanvas.Get()}) {
            if (canvas->GetComponent<Engine::EventSystems::GraphicRaycaster>()->Enabled())
                return false;
        }
        return true;
    }
    // Plays the armed animation; a frame of no time puts its tweens at their start.
    void Play() {
        views->PlayAnim(view, [this] { ++completions; });
    }
    // Whether the view stands on the way from `start` (z dropped) to the
    // origin, strictly between the two.
    bool OnTheWayFrom(Engine::Vector3 start) const {
        const Engine::Vector3 at = Position();
        // The share of the way comes from x, or from y when the start's x is 0, and both axes must
        // then agree with it. From (3, 2, 7), a view at (1.5, 1, 0) gives t = 0.5 and passes; the
        // two ends give 1 and 0 and fail.
        const float t = std::abs(start.x) > 0 ? at.x / start.x : at.y / start.y;
        return t > 0 && t < 1 && std::abs(at.x - start.x * t) < 1e-4f &&
               std::abs(at.y - start.y * t) < 1e-4f && at.z == 0;
    }
    static void Kill(const std::string& id) {
        // A killed tween never reports its completion, which is how the tests stage an animation
        // that dies on its way.
        for (const auto& tween : Engine::Tweening::Tweens::TweensById(id))
            tween->Kill();
    }
    Engine::Vector3 Position() const { return view->transform()->Position(); }
    Engine::Vector3 Scale() const { return view->transform()->LocalScale(); }

    Engine::GameObject* view = nullptr;
    Engine::GameObject* book = nullptr;
    int completions = 0;
};

TEST_F(OpenAnimsTest, TheBookGrowsOutOfItsCoverWithInputLockedUntilTheMoveEnds) {
    Engine::GameObject* seen = nullptr;
    // The callback receives the view being opened, and it runs inside PlayAnim after the canvases
    // are locked.
    views->AddBookAnim(book->transform(), [&](Engine::GameObject* object) {
        seen = object;
        EXPECT_TRUE(InputOff()) << "locked before onBeforePlay";
    });
    Play();
    EXPECT_EQ(seen, view);
    EXPECT_TRUE(InputOff());
    Step(2);
    EXPECT_TRUE(InputOff());
    EXPECT_TRUE(OnTheWayFrom({3, 2, 7})) << "from the cover's world position, z dropped";
    EXPECT_GT(Scale().x, 0.3f);
    EXPECT_LT(Scale().x, 1);
    EXPECT_EQ(completions, 0);
    // Five frames make 0.25 s, which is past the end of both the move and the scale.
    Step(3);
    EXPECT_EQ(Position(), Engine::Vector3::Zero());
    EXPECT_EQ(Scale(), Engine::Vector3::One());
    EXPECT_TRUE(InputOn());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(views->anim, nullptr) << "its first run disarms it";
    Step(10);
    EXPECT_EQ(completions, 1) << "the guarantee timer stays quiet";
    EXPECT_TRUE(InputOn());
}

TEST_F(OpenAnimsTest, OnlyTheMoveUnlocksAndADeadMoveIsEndedByItsTimer) {
    views->AddRankingAnim(book->transform());
    Play();
    EXPECT_FALSE(Engine::Tweening::Tweens::TweensById("RankingScaleAnim").empty());
    Kill("RankingScaleAnim");
    Step(5);
    EXPECT_TRUE(InputOn()) << "the scale is not waited for";
    EXPECT_EQ(completions, 1);

    // The first run disarmed the animation, so it has to be armed again before it can play a
    // second time.
    views->AddRankingAnim(book->transform());
    Play();
    Kill("RankingMoveXAnim");
    // At 0.25 s an intact move would have ended, so input that is still locked shows that nothing
    // but the move's completion or its timer opens it.
    Step(5);
    EXPECT_TRUE(InputOff()) << "the move never completed";
    EXPECT_EQ(completions, 1);
    Step(4);  // 0.2 s + 0.2 s
    EXPECT_TRUE(InputOn()) << "its guarantee timer unlocks";
    EXPECT_EQ(completions, 2);
    Step(10);
    EXPECT_EQ(completions, 2);
}

TEST_F(OpenAnimsTest, ADestroyedCoverScalesWithoutMoving) {
    views->AddBookAnim(book->transform());
    // The source dies after arming and before playing, so the animation must cope with a transform
    // that is gone by the time it starts.
    Engine::Object::DestroyImmediate(book);
    // An off-centre start makes the later zero meaningful: the run itself has to put the view at
    // the origin.
    view->transform()->SetPosition({5, 5, 5});
    Play();
    Step(2);
    EXPECT_EQ(Position(), Engine::Vector3::Zero()) << "from the origin to the origin";
    EXPECT_LT(Scale().x, 1);
    Step(3);
    EXPECT_EQ(Scale(), Engine::Vector3::One());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(InputOn());
}

TEST_F(OpenAnimsTest, TheSlideMovesForLongerWithoutScaling) {
    views->AddLoadingAnim({-4, 1, 9});
    Play();
    Step(5);  // 0.25 s
    EXPECT_TRUE(InputOff());
    EXPECT_EQ(Scale(), Engine::Vector3::One());
    EXPECT_TRUE(OnTheWayFrom({-4, 1, 9}));
    // Seven frames make 0.35 s. The slide was still under way at 0.25 s, when the book's move had
    // already ended.
    Step(2);
    EXPECT_EQ(Position(), Engine::Vector3::Zero());
    EXPECT_TRUE(InputOn());
    EXPECT_EQ(completions, 1);
}

TEST_F(OpenAnimsTest, DisarmingDuringARunStillUnlocksAndArmingReplaces) {
    // The book animation is armed only to be replaced: the slide armed next takes the single slot
    // in `anim`.
    views->AddBookAnim(book->transform());
    views->AddLoadingAnim({1, 1, 0});
    EXPECT_NE(std::dynamic_pointer_cast<View::Anim::SlideLoadAnim>(views->anim), nullptr);
    Play();
    // Clearing the slot does not stop the tweens already playing, so their completion still has to
    // unlock the input.
    views->RemoveBookAni();
    EXPECT_EQ(views->anim, nullptr);
    Step(8);
    EXPECT_TRUE(InputOn());
    EXPECT_EQ(completions, 1) << "the running one completes its fade";

    views->RemoveBookAni();
    Play();
    EXPECT_EQ(completions, 2) << "nothing armed: at once";
}

TEST_F(OpenAnimsTest, ATipDisarmsAnArmedRankingAnimation) {
    views->AddRankingAnim(book->transform());
    views->PopTipView("");
    EXPECT_NE(views->anim, nullptr) << "an empty tip shows nothing";
    views->PopTipView("a tip");
    EXPECT_EQ(views->anim, nullptr);
}

TEST_F(OpenAnimsTest, AViewThatDiesMidRunUnlocksOnce) {
    views->AddBookAnim(book->transform());
    Play();
    Step();
    // The move loses its target after one frame and cannot complete, so the unlock has to come
    // from the timer, and just once.
    Engine::Object::DestroyImmediate(view);
    Step(12);
    EXPECT_TRUE(InputOn());
    EXPECT_EQ(completions, 1);
}

}  // namespace
