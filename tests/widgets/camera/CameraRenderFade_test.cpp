// The cross fade: which camera fades which way, the pass and material copy
// each fade installs, overlapping fades, stopping, and the fade layers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics2d/Collider2D.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/scene/Ref.h"
#include "support/Golden.h"
#include "support/PlayerFixture.h"
#include "widgets/camera/CameraPostPipeline.h"
#include "widgets/camera/CameraRenderFade.h"
#include "widgets/camera/CameraSupport.h"

namespace {

using TesselFrameWork::CameraPostOrder;
using TesselFrameWork::CameraPostPipeline;
using TesselFrameWork::CameraRenderFade;
using FadeType = CameraRenderFade::FadeType;

// Runs cross fades between two cameras that share one target and checks their passes, callbacks
// and layers. The fade component sits on the main camera, which draws layers 11 and 18, and is
// pointed at a second camera, which draws layers 12 and 19. StartFade installs a pass in the
// FadePostRender slot of the pipeline being faded, and the tests read its strength with FadeOf.
// Time moves only through Step, where five steps make 0.5 s, so a one second fade is over after
// eleven.
class CameraRenderFadeTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        target = Engine::RenderTexture::Create(48, 24);
        outCamera = TesselTest::OrthoCamera("FadeOut", target, (1 << 12) | (1 << 19), 0);
        outPipeline = outCamera->gameObject()->AddComponent<CameraPostPipeline>();
        mainCamera = TesselTest::OrthoCamera("Main", target, (1 << 11) | (1 << 18), 1);
        mainPipeline = mainCamera->gameObject()->AddComponent<CameraPostPipeline>();
        fade = mainCamera->gameObject()->AddComponent<CameraRenderFade>();
        fade->fadeOutCamera = outCamera;
        material = Engine::Material::Create(Engine::Shader::Find(Engine::Shaders::kFade));
    }
    float FadeOf(CameraPostPipeline* pipeline) {
        // The pass draws through the copy: read "_fade" off the drawn alpha.
        auto source = Engine::RenderTexture::Create(1, 1);
        // Opaque white goes in and the destination starts fully transparent, so the alpha that
        // comes out is the fade strength alone. At half strength it is about 128, and 128 / 255 is
        // roughly 0.5.
        source->Clear(false, true, {1, 1, 1, 1});
        auto dest = Engine::RenderTexture::Create(1, 1);
        dest->Clear(false, true, {0, 0, 0, 0});
        const auto* entry = pipeline->FindPost(CameraPostOrder::FadePostRender);
        // With no pass installed the result is -1, which lies outside the 0 to 1 range, so a
        // comparison fails plainly and no null entry is called.
        if (!entry)
            return -1;
        entry->Post(source.get(), dest.get());
        return dest->Pixels()[0].a / 255.0f;
    }

    std::shared_ptr<Engine::RenderTexture> target;
    Engine::Camera* outCamera = nullptr;
    Engine::Camera* mainCamera = nullptr;
    CameraPostPipeline* outPipeline = nullptr;
    CameraPostPipeline* mainPipeline = nullptr;
    CameraRenderFade* fade = nullptr;
    std::shared_ptr<Engine::Material> material;
};

TEST_F(CameraRenderFadeTest, AFadeOutFadesTheSecondCameraAndSwitchesItOffAtTheEnd) {
    int calls = 0;
    fade->StartFade(FadeType::FadeOut, material.get(), 1.0f, [&] { ++calls; });
    EXPECT_TRUE(outCamera->Enabled());
    EXPECT_NEAR(FadeOf(outPipeline), 1.0f, 0.01f);
    // Fades can overlap with the same source material, so each needs its own copy to hold its own
    // strength.
    EXPECT_NE(fade->postFadeMat(), material.get()) << "a private copy";
    Step(5);
    // One step changes the strength by 0.1, so a tolerance of 0.06 accepts a rounding difference
    // but not a fade that is a whole step off.
    EXPECT_NEAR(FadeOf(outPipeline), 0.5f, 0.06f) << "half strength at 0.5 s";
    // Six more steps reach 1.1 s, one step past the duration, so the end does not hinge on
    // rounding at exactly 1 s.
    Step(6);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(outCamera->Enabled());
    EXPECT_EQ(outPipeline->FindPost(CameraPostOrder::FadePostRender), nullptr);
    EXPECT_EQ(fade->postFadeMat(), nullptr);
    Step(5);
    EXPECT_EQ(calls, 1) << "once";
}

TEST_F(CameraRenderFadeTest, FadeInAndTheSecondPairChooseCamerasAndDirections) {
    int calls = 0;
    fade->StartFade(FadeType::FadeIn, material.get(), 1.0f, [&] { ++calls; });
    EXPECT_FALSE(outCamera->Enabled());
    // A fade in works on the main camera's pipeline and starts from 0, the reverse of a fade out,
    // which starts the second camera at 1.
    EXPECT_NEAR(FadeOf(mainPipeline), 0.0f, 0.01f);
    Step(11);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(mainPipeline->FindPost(CameraPostOrder::FadePostRender), nullptr);

    fade->StartFade(FadeType::FadeOut1, material.get(), 0.5f, [&] { ++calls; });
    // Seven steps are 0.7 s, past the 0.5 s duration.
    Step(7);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(outCamera->Enabled()) << "FadeOut1 leaves the camera on";

    // The callback runs inside StartFade, before any step, so a caller waiting for the end is not
    // left hanging. The second camera keeps its state, although a completed FadeOut would have
    // switched it off.
    fade->StartFade(FadeType::FadeOut, nullptr, 1.0f, [&] { ++calls; });
    EXPECT_EQ(calls, 3) << "no material: called back at once";
    EXPECT_TRUE(outCamera->Enabled());
}

TEST_F(CameraRenderFadeTest, OverlappingFadesEachEndTheirOwnPassAndCopy) {
    std::vector<int> ends;
    fade->StartFade(FadeType::FadeOut1, material.get(), 1.0f, [&] { ends.push_back(1); });
    // The Ref can still be asked about the copy after it has been destroyed, which a raw pointer
    // could not.
    const Engine::Ref<Engine::Material> first(fade->postFadeMat());
    Step(5);
    // The first fade runs from 0 to 1 s and this one from 0.5 to 1.5 s. Both use the same slot of
    // the same pipeline, so this pass replaces the first one, and the end of the first fade must
    // not take it out.
    fade->StartFade(FadeType::FadeOut1, material.get(), 1.0f, [&] { ends.push_back(2); });
    Engine::Material* second = fade->postFadeMat();
    EXPECT_EQ(fade->RunningFades(), 2u);
    Step(6);
    EXPECT_EQ(ends, (std::vector<int>{1}));
    // Destruction may be waiting or already done at this point, so either state counts.
    EXPECT_TRUE(first.IsGone() || first->IsDestroyPending()) << "the first copy is destroyed";
    EXPECT_TRUE(second->IsAlive());
    EXPECT_NE(outPipeline->FindPost(CameraPostOrder::FadePostRender), nullptr) << "the second pass stays";
    EXPECT_EQ(fade->postFadeMat(), second);
    Step(5);
    EXPECT_EQ(ends, (std::vector<int>{1, 2}));
    EXPECT_EQ(outPipeline->FindPost(CameraPostOrder::FadePostRender), nullptr);
    EXPECT_EQ(fade->RunningFades(), 0u);
}

TEST_F(CameraRenderFadeTest, StoppingEndsEveryFadeWithCallbacksOnlyWhenComplete) {
    int in = 0, out = 0, displaced = 0;
    // The fade out started by StartFadeBoth takes the slot from this one, yet its callback still
    // has to be accounted for when everything is stopped.
    fade->StartFade(FadeType::FadeOut1, material.get(), 1.0f, [&] { ++displaced; });
    fade->StartFadeBoth(
        material.get(), material.get(), 1.0f, 2.0f, [&] { ++in; }, [&] { ++out; });
    EXPECT_NEAR(FadeOf(mainPipeline), 0.0f, 0.01f);
    EXPECT_NEAR(FadeOf(outPipeline), 1.0f, 0.01f);
    fade->AddFadeGameObject(Engine::GameObject::Create("moved"), 12);
    fade->StopFade(false);
    EXPECT_EQ(in + out + displaced, 0);
    EXPECT_EQ(fade->RunningFades(), 0u);
    EXPECT_TRUE(fade->fadeOutObjects().empty());
    EXPECT_FALSE(outCamera->Enabled());
    EXPECT_FALSE(mainPipeline->Enabled());
    // 25 steps are 2.5 s, longer than both the 1 s and the 2 s durations, so a fade that survived
    // the stop would have called back by now.
    Step(25);
    EXPECT_EQ(in + out + displaced, 0) << "killed fades stay quiet";

    fade->StartFade(FadeType::FadeOut1, material.get(), 1.0f, [&] { ++displaced; });
    fade->StartFadeBoth(
        material.get(), material.get(), 1.0f, 2.0f, [&] { ++in; }, [&] { ++out; });
    // A completing stop calls back at once, including the displaced fade. The later steps confirm
    // that the total stays at three.
    fade->StopFade(true);
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(displaced, 1);
    Step(25);
    EXPECT_EQ(in + out + displaced, 3);

    // Without the second camera, StopFade, StartFadeBoth and a FadeOut throw, so a caller has to
    // set fadeOutCamera before using them.
    fade->fadeOutCamera = nullptr;
    EXPECT_THROW(fade->StopFade(true), std::runtime_error);
    EXPECT_THROW(fade->StartFadeBoth(material.get(), material.get(), 1, 1, nullptr, nullptr),
                 std::runtime_error);
    EXPECT_THROW(fade->StartFade(FadeType::FadeOut, material.get(), 1, nullptr), std::runtime_error);
    Engine::Object::DestroyImmediate(mainPipeline);
    EXPECT_THROW(fade->StartFade(FadeType::FadeIn, material.get(), 1, nullptr), std::runtime_error);
}

TEST_F(CameraRenderFadeTest, FadeLayersStopBelowColliderAndComeBackOnReset) {
    auto* root = Engine::GameObject::Create("root");
    root->SetLayer(3);
    auto* collider = Engine::GameObject::Create("Collider");
    collider->transform()->SetParent(root->transform());
    auto* below = Engine::GameObject::Create("below");
    below->transform()->SetParent(collider->transform());
    auto* sibling = Engine::GameObject::Create("sibling");
    sibling->transform()->SetParent(root->transform());
    // The walk moves the object named Collider itself but does not go on to its children. Root,
    // Collider and sibling are recorded, which makes three, and below keeps layer 0.
    fade->AddFadeGameObject(root, 18);
    EXPECT_EQ(root->Layer(), 18);
    EXPECT_EQ(collider->Layer(), 18);
    EXPECT_EQ(sibling->Layer(), 18);
    EXPECT_EQ(below->Layer(), 0) << "not below an object named Collider";
    EXPECT_EQ(fade->fadeInObjects().size(), 3u);
    // An object that was moved to NotBlur after being recorded must not be pulled back to its old
    // layer by the reset.
    sibling->SetLayer(Engine::LayerMask::NameToLayer("NotBlur"));
    auto* other = Engine::GameObject::Create("other");
    fade->AddFadeGameObject(other, 19);
    EXPECT_EQ(fade->fadeOutObjects().size(), 1u);
    // One recorded object is gone before the reset, which must skip it and still restore the
    // others.
    Engine::Object::DestroyImmediate(collider);
    fade->ResetFadeObjects();
    EXPECT_EQ(root->Layer(), 3);
    EXPECT_EQ(sibling->Layer(), Engine::LayerMask::NameToLayer("NotBlur")) << "left on NotBlur";
    EXPECT_EQ(other->Layer(), 0);
    EXPECT_TRUE(fade->fadeInObjects().empty());
    // A null object is accepted and does nothing that needs checking beyond not failing.
    fade->AddFadeGameObject(nullptr, 11);
}

TEST_F(CameraRenderFadeTest, CamerasArePlacedForTheFade) {
    fade->SetFadeInCamera(1, 2, -5, 3.5f, 0.3f, 0.4f);
    EXPECT_EQ(mainCamera->transform()->Position(), (Engine::Vector3{1, 2, -5}));
    EXPECT_EQ(mainCamera->orthographicSize(), 3.5f);
    // The half width is set before the copy, so the second camera's rect shows that it was taken
    // from the main camera along with position and size.
    mainCamera->SetRect(Engine::Rect(0, 0, 0.5f, 1));
    fade->SetFadeOutCamera();
    EXPECT_EQ(outCamera->transform()->Position(), (Engine::Vector3{1, 2, -5}));
    EXPECT_EQ(outCamera->orthographicSize(), 3.5f);
    EXPECT_EQ(outCamera->rect().width, 0.5f);
}

TEST_F(CameraRenderFadeTest, HalfwayTheTwoScenesBlendInThePicture) {
    // The fade-out scene: a blue field with a white block; the main scene: a
    // red block drawn through the fade-in pass at half strength.
    outCamera->SetBackgroundColor({0, 0, 0.6f, 1});
    // On the 48 × 24 target the white block spans columns 28 to 39 and the red one 10 to 25. They
    // do not overlap, so the red blends with the blue field and the white shows through untouched.
    TesselTest::SolidSprite("white", 12, 12, {255, 255, 255, 255}, 10, 0, 12);
    TesselTest::SolidSprite("red", 16, 10, {230, 20, 20, 255}, -6, 2, 11);
    outCamera->SetEnabled(true);
    fade->StartFade(FadeType::FadeIn, material.get(), 1.0f, nullptr);
    outCamera->SetEnabled(true);  // the fade-in turns it off; here both draw
    // Five steps bring the one second fade to half strength, the state stored in the golden
    // picture.
    Step(5);
    ASSERT_TRUE(TesselTest::MatchesGolden(target->Pixels(), target->width(), target->height(),
                                          "tests/widgets/camera/golden/cross_fade.png", 2));
}

}  // namespace
