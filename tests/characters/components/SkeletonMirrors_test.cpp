// Mirrors: the copy draws the source's skeleton (and, in the world, its
// state), moves once a frame with it, flips by its own scale, restores its
// own skeleton and state, and survives its source.
#include "characters/components/SkeletonMirrors.h"

#include <gtest/gtest.h>

#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/scene/CharacterShader.h"
#include "characters/runtime/scene/SkeletonGraphic.h"
#include "characters/support/SceneFixtures.h"
#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/PlayerFixture.h"

namespace {

using namespace Spine::Scene;
using TesselFrameWork::SkeletonAnimationMirror;
using TesselFrameWork::SkeletonGraphicMirror;

// The mirroring object owns a skeleton and a state of its own, so each test can tell sharing from
// restoring by comparing pointers. The source walks and the mirror's object idles, and mirroring
// is off until a test starts it.
class MirrorTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        hero = SpineTest::MakeHero();
        source = SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
        source->state()->SetAnimation(0, "walk", true);
        own = SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
        own->state()->SetAnimation(0, "idle", true);
        mirror = own->gameObject()->AddComponent<SkeletonAnimationMirror>();
        // Taken before any test starts mirroring. From then on own->skeleton() and own->state()
        // return the source's objects, so these two pointers are the only record of what a restore
        // has to bring back.
        ownSkeleton = own->skeleton();
        ownState = own->state();
    }

    // Reads track 0 without a null check, which holds because SetUp plays a looping "walk" there.
    // Not to be called once a test has destroyed the source.
    float SourceTime() { return source->state()->GetCurrent(0)->trackTime; }

    SpineTest::Hero hero;
    SkeletonAnimation* source = nullptr;
    SkeletonAnimation* own = nullptr;
    SkeletonAnimationMirror* mirror = nullptr;
    Spine::Skeleton* ownSkeleton = nullptr;
    Spine::AnimationState* ownState = nullptr;
};

}  // namespace

TEST_F(MirrorTest, WorldMirrorDrawsTheSourceOnceAFrameAndFlipsByItsOwnScale) {
    // The sign of the drawn x scale is the flip times the skeleton's ScaleX. The flip starts at 1,
    // so 1 * -1 draws negative here, and after SetFlipX(-1) the product -1 * -1 turns positive.
    source->skeleton()->ScaleX = -1;
    // A value other than FullUpdate, so that both the switch made by starting and the return made
    // by restoring can be seen. The source has to keep updating while it is out of view itself,
    // because the copy may still be visible.
    source->updateWhenInvisible = UpdateMode::Nothing;
    mirror->source = source;
    mirror->StartMirroring();
    ASSERT_TRUE(mirror->Mirroring());
    EXPECT_EQ(own->skeleton(), source->skeleton());
    EXPECT_EQ(own->state(), source->state());
    EXPECT_EQ(source->updateWhenInvisible, UpdateMode::FullUpdate);
    EXPECT_LT(own->transform()->LocalScale().x, 0) << "flipX 1 against a skeleton scale of -1";
    EXPECT_GT(own->transform()->LocalScale().y, 0);
    mirror->SetFlipX(-1);
    Step();
    EXPECT_GT(own->transform()->LocalScale().x, 0);

    // The shared state advances by the frame's time once, not once per component.
    const float before = SourceTime();
    // Both components now hold the same state. If each of them advanced it, three frames would add
    // 6 * kStep instead of 3 * kStep.
    Step(3);
    EXPECT_NEAR(SourceTime() - before, 3 * kStep, 1e-4);

    mirror->RestoreIndependentSkeleton();
    EXPECT_EQ(source->updateWhenInvisible, UpdateMode::Nothing);
    EXPECT_EQ(source->updateMode, UpdateMode::FullUpdate) << "the update mode stays at full";
}

TEST_F(MirrorTest, RestoreGivesBackTheOwnSkeletonAndStateAndStartingTwiceEqualsOnce) {
    mirror->source = source;
    mirror->StartMirroring();
    // A second start must not save the current skeleton as the own one. By now that is the
    // source's, and the restore below would then hand back the wrong object.
    mirror->StartMirroring();
    EXPECT_EQ(own->skeleton(), source->skeleton());
    mirror->RestoreIndependentSkeleton();
    EXPECT_FALSE(mirror->Mirroring());
    EXPECT_EQ(own->skeleton(), ownSkeleton);
    EXPECT_EQ(own->state(), ownState);

    // Both animate on their own again.
    const float sourceBefore = SourceTime();
    const float ownBefore = own->state()->GetCurrent(0) ? own->state()->GetCurrent(0)->trackTime : 0;
    Step(2);
    EXPECT_NEAR(SourceTime() - sourceBefore, 2 * kStep, 1e-4);
    ASSERT_FALSE(own->state()->GetCurrent(0)) << "starting cleared the mirror's own track";
    // Track 0 is empty, so the new entry's time starts at zero and can be compared with 2 * kStep
    // directly, with no earlier reading to subtract.
    own->state()->SetAnimation(0, "walk", true);
    Step(2);
    EXPECT_NEAR(own->state()->GetCurrent(0)->trackTime, 2 * kStep, 1e-4);
    (void)ownBefore;

    // Nothing to restore while independent; no source, nothing starts.
    mirror->RestoreIndependentSkeleton();
    EXPECT_EQ(own->skeleton(), ownSkeleton);
    // StartMirroring reads the source at the moment it is called, so clearing the field beforehand
    // leaves the object on its own skeleton.
    mirror->source = nullptr;
    mirror->StartMirroring();
    EXPECT_FALSE(mirror->Mirroring());
    EXPECT_EQ(own->skeleton(), ownSkeleton);
}

TEST_F(MirrorTest, DisablingRestoresAndADestroyedSourceIsNotRead) {
    mirror->source = source;
    mirror->StartMirroring();
    // Disabling the world mirror ends the mirroring by itself, with no call to restore. The UI
    // mirror behaves differently, as the last test shows.
    mirror->SetEnabled(false);
    EXPECT_FALSE(mirror->Mirroring());
    EXPECT_EQ(own->skeleton(), ownSkeleton);

    mirror->SetEnabled(true);
    mirror->StartMirroring();
    // Destroyed while mirrored, so the fixture's source pointer dangles from here on. The restore
    // has to work from what the mirror saved at the start, without looking at the source.
    Engine::Object::DestroyImmediate(source->gameObject());
    Step(2);  // the shared skeleton outlives its first owner
    mirror->RestoreIndependentSkeleton();
    EXPECT_EQ(own->skeleton(), ownSkeleton);

    // mirrorOnStart starts on the first frame.
    auto* second = SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
    auto* late = SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
    auto* lateMirror = late->gameObject()->AddComponent<SkeletonAnimationMirror>();
    lateMirror->source = second;
    lateMirror->mirrorOnStart = true;
    // Nobody calls StartMirroring on this one. The source and the flag only have to be set before
    // the first frame runs.
    Step();
    EXPECT_TRUE(lateMirror->Mirroring());
    EXPECT_EQ(late->skeleton(), second->skeleton());
}

TEST_F(MirrorTest, UiMirrorDrawsFrozenWithDefaultMaterialsAndKeepsMirroringWhenDisabled) {
    Engine::RectTransform* canvas = Engine::RectTransform::CreateObject("Canvas");
    canvas->gameObject()->AddComponent<Engine::Canvas>();
    auto* graphic = SkeletonGraphic::NewSkeletonGraphicGameObject(
        hero.data, canvas, Engine::Material::Create(CharacterUIShader()));
    // Kept for the same reason as ownSkeleton: after the start the graphic returns the source's
    // skeleton.
    Spine::Skeleton* graphicSkeleton = graphic->Skeleton();
    auto* ui = graphic->gameObject()->AddComponent<SkeletonGraphicMirror>();
    ui->source = source;
    source->skeleton()->ScaleX = -1;
    ui->StartMirroring();
    ASSERT_TRUE(ui->Mirroring());
    EXPECT_EQ(graphic->Skeleton(), source->skeleton());
    EXPECT_TRUE(graphic->freeze);
    EXPECT_TRUE(graphic->allowMultipleCanvasRenderers) << "the source draws more than one submesh";
    EXPECT_FALSE(graphic->onCreateMaterial) << "no character component: default materials";
    EXPECT_LT(graphic->transform()->LocalScale().x, 0);
    // Part renderers and meshes are checked after frames have run. They show that a frozen graphic
    // still draws the borrowed skeleton.
    Step(2);
    EXPECT_FALSE(graphic->partRenderers.empty());
    EXPECT_GT(graphic->meshBuilds(), 0);

    // Unlike the world mirror, disabling this one changes nothing: it still mirrors and still
    // holds the source's skeleton a frame later. Only the explicit restore below ends it, and that
    // also switches freeze and the multiple renderers off again.
    ui->SetEnabled(false);
    Step();
    EXPECT_TRUE(ui->Mirroring());
    EXPECT_EQ(graphic->Skeleton(), source->skeleton());
    ui->RefreshColor();
    EXPECT_TRUE(graphic->NeedRefreshPartColor);
    ui->RestoreIndependentSkeleton();
    EXPECT_EQ(graphic->Skeleton(), graphicSkeleton);
    EXPECT_FALSE(graphic->freeze);
    EXPECT_FALSE(graphic->allowMultipleCanvasRenderers);
}
