// Effect layering against the canvas above an effect, the transparency fixes
// and the small layout behaviours.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/math/Random.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "support/PlayerFixture.h"
#include "widgets/effects/EffectBehaviours.h"
#include "widgets/effects/EffectTool.h"
#include "widgets/effects/MaterialTool.h"

namespace {

using TesselFrameWork::EffectTool;
using TesselFrameWork::MaterialTool;

// Checks how effects are layered against a canvas, how transparent pixels get their colour, and
// how a few small behaviours move, turn and hide objects. For layering, Effect builds a root with
// one child per wanted order, a test hands the root to EffectTool, and Orders reads the children
// back in the same sequence, so input and expected lists line up by index. The texture tests
// compare pixels before and after a fix. Time moves only as a test says: frames through Step and
// StepStill, the wiggle by direct calls.
class EffectToolTest : public TesselTest::PlayerFixture {
  protected:
    // An effect root with its own renderer (order 150) and one child renderer per order.
    Engine::GameObject* Effect(const std::vector<int>& orders) {
        auto* root = Engine::GameObject::Create("effect");
        root->AddComponent<Engine::SpriteRenderer>()->SetSortingOrder(150);
        for (int order : orders) {
            auto* child = Engine::GameObject::Create("part");
            child->transform()->SetParent(root->transform());
            child->AddComponent<Engine::SpriteRenderer>()->SetSortingOrder(order);
        }
        return root;
    }
    // Reads direct children only, in child order. Each of them needs a renderer, because the
    // result of GetComponent is used without a check.
    static std::vector<int> Orders(Engine::GameObject* root) {
        std::vector<int> out;
        for (int i = 0; i < root->transform()->ChildCount(); ++i)
            out.push_back(root->transform()->GetChild(i)->GetComponent<Engine::Renderer>()->sortingOrder());
        return out;
    }
};

TEST_F(EffectToolTest, RemapsDescendantsAgainstTheCanvasThatHoldsTheEffect) {
    auto* canvasObject = Engine::GameObject::Create("canvas");
    canvasObject->AddComponent<Engine::Canvas>()->SetSortingOrder(100);
    auto* holder = Engine::GameObject::Create("holder");
    holder->transform()->SetParent(canvasObject->transform());
    auto* effect = Effect({150, 100, 85, 30, 5, -3});
    // The effect hangs two levels below the canvas, with an object in between that has no canvas,
    // so the lookup has to climb past the direct parent.
    effect->transform()->SetParent(holder->transform());
    EXPECT_EQ(EffectTool::GetTransBelongCanvas(effect->transform()),
              canvasObject->GetComponent<Engine::Canvas>());
    EffectTool::AutoChangeEffectLayer(effect->transform());
    // Orders equal modulo 20 end up alike: 150 and 30 both become 50, and 85 and 5 both become 85.
    // The negative -3 keeps its sign and gives 80 - 3 = 77.
    EXPECT_EQ(Orders(effect), (std::vector<int>{50, 0, 85, 50, 85, 77}));
    EXPECT_EQ(effect->GetComponent<Engine::Renderer>()->sortingOrder(), 150) << "the root is not remapped";

    auto* loose = Effect({25, 7, -5});
    // With no canvas above it, the effect is measured against 20. So 25 becomes 5, while 7 and -5
    // are small enough to stay as they are.
    EXPECT_EQ(EffectTool::GetGetTransBelongCanvas(loose->transform()), 20);
    EffectTool::AutoChangeEffectLayer(loose->transform());
    EXPECT_EQ(Orders(loose), (std::vector<int>{5, 7, -5}));

    // The edge case of a canvas at order 0: the child's 5 has to come through unchanged.
    canvasObject->GetComponent<Engine::Canvas>()->SetSortingOrder(0);
    auto* atZero = Effect({5});
    atZero->transform()->SetParent(canvasObject->transform());
    EffectTool::AutoChangeEffectLayer(atZero->transform());
    EXPECT_EQ(Orders(atZero), (std::vector<int>{5}));
}

TEST_F(EffectToolTest, VisitsGrandchildrenPastObjectsWithoutRenderers) {
    auto* root = Engine::GameObject::Create("effect");
    auto* bare = Engine::GameObject::Create("bare");
    bare->transform()->SetParent(root->transform());
    auto* deep = Engine::GameObject::Create("deep");
    deep->transform()->SetParent(bare->transform());
    auto* mesh = deep->AddComponent<Engine::MeshRenderer>();
    mesh->SetSortingOrder(30);
    // The bounds are passed in directly, so no canvas is needed. The 30 becomes 50, the same
    // result as below the canvas of order 100. The walk must go through `bare`, which has no
    // renderer, to reach its child.
    EffectTool::SetGameObjectAllLayer(root->transform(), 100, 80);
    EXPECT_EQ(mesh->sortingOrder(), 50);
    // The divisor is -5 - 0 = -5. Truncating division gives 7 = (-1)(-5) + 2, so the remainder is
    // 2; flooring would give -3.
    EXPECT_EQ(EffectTool::GetNeedChangLayer(7, -5, 0), 2) << "truncating: the remainder has the sign of a";
    // The bounds lie 4294967294 apart, more than a 32-bit int can hold, so the distance must be
    // computed in a wider type. The first number is smaller than that and comes back as its own
    // remainder.
    EXPECT_EQ(EffectTool::GetNeedChangLayer(2147483000, 2147483647, -2147483647), 2147483000);
    EffectTool::AdaptiveEffect(root->transform());
    EXPECT_EQ(root->transform()->LocalScale(), (Engine::Vector3{100, 100, 100}));
}

TEST_F(EffectToolTest, BackgroundCanvasesSortOnTheirOwn) {
    auto* bg = Engine::GameObject::Create("bg");
    // The object has no canvas yet, so this call has to add one; the later call with 7 finds it
    // and must not add a second.
    EffectTool::SetBgCanvas(bg, 42);
    auto* canvas = bg->GetComponent<Engine::Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->overrideSorting());
    EXPECT_EQ(canvas->sortingOrder(), 42);
    // Both switches are turned off to see who restores them: the refresh brings back the sorting
    // override, and after SetBgCanvas the canvas is enabled again.
    canvas->SetOverrideSorting(false);
    canvas->SetEnabled(false);
    EffectTool::RefreshBgCanvas(bg);
    EXPECT_TRUE(canvas->overrideSorting());
    EffectTool::SetBgCanvas(bg, 7);
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_EQ(bg->GetComponents<Engine::Canvas>().size(), 1u) << "the canvas is reused";
    // Refreshing nothing is quietly accepted, whereas setting and resetting demand an object and
    // throw std::invalid_argument.
    EffectTool::RefreshBgCanvas(nullptr);
    EXPECT_THROW(EffectTool::SetBgCanvas(nullptr, 3), std::invalid_argument);
    EXPECT_THROW(EffectTool::ResetBgCanvas(nullptr), std::invalid_argument);
    EffectTool::ResetBgCanvas(bg);
    // The canvas is looked for only after a frame has passed, which leaves room for a removal that
    // takes effect at the frame's end.
    StepStill();
    EXPECT_EQ(bg->GetComponent<Engine::Canvas>(), nullptr);
}

// Index 4 is the centre, 3 its left and 5 its right neighbour; the other pixels are transparent
// black. The centre is the only pixel of a 3 × 3 texture that is not on the border, so it alone
// can be fixed.
std::shared_ptr<Engine::Texture2D> Texture3x3(Engine::Color32 left, Engine::Color32 right) {
    auto t = Engine::Texture2D::Create(3, 3, Engine::TextureFormat::RGBA32, false);
    std::vector<Engine::Color32> px(9, Engine::Color32{0, 0, 0, 0});
    px[3] = left;
    px[5] = right;
    t->SetPixels32(px);
    t->Apply();
    return t;
}

TEST_F(EffectToolTest, TransparentPixelsTakeTheirFirstOpaqueNeighboursColour) {
    const Engine::Color32 none{0, 0, 0, 0}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    auto onlyRight = Texture3x3(none, red);
    MaterialTool::FixTransparency(onlyRight.get(), false, false);
    // Only the colour is taken over. Alpha stays 0, so the pixel remains invisible, but filtering
    // across the edge now blends with red and not with black.
    EXPECT_EQ(onlyRight->GetPixels32()[4], (Engine::Color32{255, 0, 0, 0}));
    auto both = Texture3x3(blue, red);
    MaterialTool::FixTransparency(both.get(), false, true);
    EXPECT_FALSE(both->isReadable()) << "uploaded with the caller's flags";
    // A second texture with the same pixels, because the first can no longer be read after its
    // upload. That one is used again below for the case that throws.
    auto again = Texture3x3(blue, red);
    MaterialTool::FixTransparency(again.get(), false, false);
    EXPECT_EQ(again->GetPixels32()[4], (Engine::Color32{0, 0, 255, 0})) << "left comes first";
    // This corner lies directly below the blue pixel at index 3, so it would turn blue if the
    // border were included.
    EXPECT_EQ(again->GetPixels32()[0], none) << "border pixels are not fixed";

    // Only a corner neighbour: the eight-neighbour fix reaches it.
    auto corner = Engine::Texture2D::Create(3, 3, Engine::TextureFormat::RGBA32, false);
    std::vector<Engine::Color32> px(9, none);
    // Index 8 is the top right corner, which touches the centre only diagonally. Its alpha of 9
    // shows that a neighbour need not be fully opaque to give its colour.
    px[8] = Engine::Color32{1, 2, 3, 9};
    corner->SetPixels32(px);
    corner->Apply();
    MaterialTool::FixTransparency(corner.get(), false, false);
    EXPECT_EQ(corner->GetPixels32()[4], none);
    MaterialTool::FixTransparencyEx(corner.get());
    EXPECT_EQ(corner->GetPixels32()[4], (Engine::Color32{1, 2, 3, 0}));
    EXPECT_THROW(MaterialTool::FixTransparency(both.get(), false, false), std::runtime_error) << "unreadable";
    EXPECT_THROW(MaterialTool::FixTransparency(nullptr, false, false), std::invalid_argument);
}

TEST_F(EffectToolTest, TheFixOverFramesWaitsThreeTimesDuringALargeScan) {
    // A million pixels, enough for the scan to pause three times; the frame counts below depend on
    // this size.
    auto big = Engine::Texture2D::Create(1000, 1000, Engine::TextureFormat::RGBA32, false);
    std::vector<Engine::Color32> px(1000 * 1000, Engine::Color32{0, 0, 0, 0});
    // The single opaque pixel is at (500, 500). The test watches (499, 500), which has it as its
    // right neighbour.
    px[500 * 1000 + 500] = {255, 0, 0, 255};
    big->SetPixels32(px);
    big->Apply();
    // The component serves here only as the behaviour that runs the routine.
    auto* host = Engine::GameObject::Create("host")->AddComponent<ShaderSet>();
    host->StartRoutine(MaterialTool::AsyncFixTransparency(big.get(), false, true));
    // The read's wait, three in the scan and the scan's end: written on the fifth frame.
    StepStill(4);
    EXPECT_EQ(big->Pixels()[500 * 1000 + 499].r, 0);
    StepStill();
    EXPECT_EQ(big->Pixels()[500 * 1000 + 499], (Engine::Color32{255, 0, 0, 0}));
    // Writing the pixels and uploading them are two separate frames, so the texture can still be
    // read after the fifth.
    EXPECT_TRUE(big->isReadable());
    StepStill();
    EXPECT_FALSE(big->isReadable()) << "uploaded on the sixth";

    auto gone = Engine::Texture2D::Create(4, 4, Engine::TextureFormat::RGBA32, false);
    host->StartRoutine(MaterialTool::AsyncFixTransparency(gone.get(), false, false));
    // `gone` still holds the memory, but the engine's object is destroyed while the routine waits.
    // The routine has to notice this when it resumes.
    Engine::Object::DestroyImmediate(gone.get());
    StepStill(4);  // ends without touching the destroyed texture
}

TEST_F(EffectToolTest, ReplaceShaderFindsTheShaderOfTheSameName) {
    Engine::Shader* fade = Engine::Shader::Find(Engine::Shaders::kFade);
    auto mat = Engine::Material::Create(fade);
    // The lookup goes by the name of the material's present shader. That shader is registered, so
    // the same object must come back.
    MaterialTool::ReplaceShader(mat.get());
    EXPECT_EQ(mat->shader(), fade);
    MaterialTool::ReplaceShader(nullptr);
}

// Makes FixedUpdate public, so that a test can run an exact number of steps by itself.
struct SteppedWiggle : WiggleXY {
    using WiggleXY::FixedUpdate;
};

TEST_F(EffectToolTest, WiggleMovesInSegmentsOfASecondPlusTheChoosingStep) {
    // With a quarter of a second per step, a one-second segment takes four moving steps. The step
    // that chooses the next target makes it five, so steps 5, 10 and 15 choose.
    Engine::Time::SetFixedDeltaTime(0.25f);
    // A fixed seed makes the targets the same in each run; without it a target could by chance
    // fall on the place already held.
    Engine::Random::InitState(5);
    auto* object = Engine::GameObject::Create("wiggle");
    object->transform()->SetLocalPosition({3, 4, 5});
    // The object is inactive while the component is added and its fields are set, so that
    // activating it starts the wiggle with these values. That is when a moveTime of 0 is replaced.
    object->SetActive(false);
    auto* wiggle = object->AddComponent<SteppedWiggle>();
    wiggle->moveTime = 0;
    wiggle->randomPosX = 2;
    wiggle->randomPosY = 1;
    object->SetActive(true);
    EXPECT_EQ(wiggle->moveTime, 1) << "0 becomes 1";
    std::vector<Engine::Vector3> at;
    for (int i = 0; i < 15; ++i) {
        wiggle->FixedUpdate();
        at.push_back(object->transform()->LocalPosition());
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at[i], (Engine::Vector3{3, 4, 5})) << "the first segment runs between rest points";
    EXPECT_NE(at[5], at[4]);
    EXPECT_EQ(at[9], at[8]) << "step 10 chooses and moves nothing";
    // The amplitudes 2 and 1 limit the distance from the starting point (3, 4), not from the
    // previous target, so the object cannot drift away over several segments. The z coordinate is
    // not touched.
    for (const Engine::Vector3& p : at) {
        EXPECT_LE(std::fabs(p.x - 3), 2.0f);
        EXPECT_LE(std::fabs(p.y - 4), 1.0f);
        EXPECT_EQ(p.z, 5);
    }
    EXPECT_NE(at[13], at[9]) << "the next segment starts where the last ended";

    auto* still = Engine::GameObject::Create("still")->AddComponent<SteppedWiggle>();
    still->transform()->SetLocalPosition({1, 1, 1});
    for (int i = 0; i < 12; ++i)
        still->FixedUpdate();
    EXPECT_EQ(still->transform()->LocalPosition(), (Engine::Vector3{1, 1, 1})) << "all amplitudes 0";
    EXPECT_EQ(still->transform()->LocalScale(), Engine::Vector3::One());
}

TEST_F(EffectToolTest, RotateTurnsAboutTheVerticalKeepingItsTilt) {
    auto* object = Engine::GameObject::Create("turner");
    // The tilt about x is there to be kept: a behaviour that wrote only its own y angle and zeroed
    // the rest would lose it.
    object->transform()->SetEulerAngles({30, 0, 0});
    auto* rotate = object->AddComponent<Rotate>();
    Step(3);
    const Engine::Vector3 e = object->transform()->EulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3);
    // 100 degrees per second over three frames of kStep seconds. The field and the transform are
    // compared separately, so the angle must be both counted and applied.
    EXPECT_NEAR(rotate->angle.y, 3 * 100 * kStep, 1e-3);
    EXPECT_NEAR(e.y, rotate->angle.y, 1e-3);
}

TEST_F(EffectToolTest, TheEffectsEndHidesItselfAndShowsItsRewards) {
    auto* effect = Engine::GameObject::Create("effect");
    auto* diamond = Engine::GameObject::Create("diamond");
    // Hidden beforehand, so that finding it active afterwards can only come from the callback.
    diamond->SetActive(false);
    auto* control = effect->AddComponent<EffectEventControl>();
    control->diamond = diamond;
    control->FinishCallback();
    EXPECT_FALSE(effect->ActiveSelf());
    EXPECT_TRUE(diamond->ActiveSelf());
}

}  // namespace
