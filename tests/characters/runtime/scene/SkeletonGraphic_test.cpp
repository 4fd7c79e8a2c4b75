// The UI character: rebuilds only when something changed, part renderers with
// their own materials and colour refreshes, and a world and a UI character
// on one screen against the golden picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "characters/runtime/scene/SkeletonGraphic.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/support/SceneFixtures.h"
#include "platform/device/DeviceFacts.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/Golden.h"
#include "support/PlayerFixture.h"

using namespace Spine;
using namespace Spine::Scene;

namespace {

class SkeletonGraphicTest : public TesselTest::PlayerFixture {
  protected:
    void TearDown() override {
        Engine::Screen::SetResolution(1080, 1920);
        PlayerFixture::TearDown();
    }
    SkeletonGraphic* NewGraphic(const SpineTest::Hero& hero, bool parts) {
        Engine::RectTransform* canvas = Engine::RectTransform::CreateObject("Canvas");
        canvas->gameObject()->AddComponent<Engine::Canvas>();
        auto* graphic = SkeletonGraphic::NewSkeletonGraphicGameObject(
            hero.data, canvas, Engine::Material::Create(CharacterUIShader()));
        graphic->allowMultipleCanvasRenderers = parts;
        EXPECT_TRUE(graphic->IsValid());
        return graphic;
    }
};

}  // namespace

TEST_F(SkeletonGraphicTest, StillCharacterWithACompletedOneShotIsNotRemeshed) {
    auto hero = SpineTest::MakeHero();
    auto* graphic = NewGraphic(hero, false);
    graphic->AnimationState()->SetAnimation(0, "idle", false);
    Step(2);
    const int builds = graphic->meshBuilds();
    EXPECT_GE(builds, 1);
    Step(3);
    EXPECT_EQ(graphic->meshBuilds(), builds);
    // A looping animation re-meshes every frame; a scale change once.
    graphic->Skeleton()->ScaleX = -1;
    Step();
    EXPECT_EQ(graphic->meshBuilds(), builds + 1);
    Step();
    EXPECT_EQ(graphic->meshBuilds(), builds + 1);
    graphic->AnimationState()->SetAnimation(0, "walk", true);
    Step(3);
    EXPECT_EQ(graphic->meshBuilds(), builds + 4);
    EXPECT_GT(graphic->canvasRenderer()->mesh().vertexCount(), 0);
}

TEST_F(SkeletonGraphicTest, PartsGetTheirOwnMaterialsAndColourRefreshes) {
    auto hero = SpineTest::MakeHero();
    auto* graphic = NewGraphic(hero, true);
    graphic->separatorSlotNames = {"head"};
    graphic->Initialize(true);
    int made = 0, refreshes = 0;
    std::vector<std::shared_ptr<Engine::Material>> madeMaterials;
    graphic->onCreateMaterial = [&](const std::shared_ptr<Engine::Texture>&) {
        ++made;
        madeMaterials.push_back(Engine::Material::Create(CharacterUIShader()));
        return madeMaterials.back();
    };
    graphic->OnRefreshPartColor = [&](Engine::Material*, Engine::Texture*) { ++refreshes; };
    Step();
    ASSERT_EQ(graphic->partRenderers.size(), 2u);  // cut before the head
    EXPECT_EQ(made, 2);
    EXPECT_EQ(graphic->partRenderers[0].renderer->gameObject()->Name(), "Renderer0");
    EXPECT_EQ(graphic->partRenderers[1].tex, hero.page);
    refreshes = 0;
    graphic->NeedRefreshPartColor = true;
    Step();
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(graphic->NeedRefreshPartColor);
    Step();
    EXPECT_EQ(refreshes, 2);

    // A new page texture: new materials, the old ones destroyed.
    auto old = graphic->partRenderers[0].mat;
    hero.atlas->ReloadAtlas({SpineTest::HeroPage("hero")});
    graphic->UpdateMesh(false);
    EXPECT_EQ(made, 4);
    EXPECT_NE(graphic->partRenderers[0].mat, old);
    Step();
    EXPECT_FALSE(old->IsAlive());

    // A factory answering none: a copy of the rendering material.
    graphic->onCreateMaterial = [](const std::shared_ptr<Engine::Texture>&) { return nullptr; };
    hero.atlas->ReloadAtlas({SpineTest::HeroPage("hero")});
    graphic->UpdateMesh(false);
    ASSERT_NE(graphic->partRenderers[0].mat, nullptr);
    EXPECT_EQ(graphic->partRenderers[0].mat->shader(), CharacterUIShader());
    EXPECT_EQ(graphic->partRenderers[0].mat->mainTexture(), hero.atlas->materials[0]->mainTexture());

    // Trimming keeps the active parts only.
    graphic->partRenderers[1].renderer->gameObject()->SetActive(false);
    auto trimmed = graphic->partRenderers[1].mat;
    graphic->TrimRenderers();
    EXPECT_EQ(graphic->partRenderers.size(), 1u);
    Step();
    EXPECT_FALSE(trimmed->IsAlive());
}

// A world character (left, walking) and a UI character on parts (right,
// its head tinted through its part material) after 30 frames.
TEST_F(SkeletonGraphicTest, WorldAndUICharactersMatchGolden) {
    Engine::Screen::SetResolution(200, 160);
    SpineTest::HeroCamera(nullptr, Engine::Color{0.85f, 0.9f, 0.95f, 1});

    auto hero = SpineTest::MakeHero();
    auto* world = SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
    world->transform()->SetPosition({-0.5f, 0, 0});
    world->loop = true;
    world->AnimationName("walk");

    auto* graphic = NewGraphic(hero, true);
    graphic->separatorSlotNames = {"head"};
    graphic->Initialize(true);
    graphic->onCreateMaterial = [](const std::shared_ptr<Engine::Texture>&) {
        return Engine::Material::Create(CharacterUIShader());
    };
    int part = 0;
    graphic->OnRefreshPartColor = [&part](Engine::Material* material, Engine::Texture*) {
        if (part++ % 2 == 1)
            material->SetColor("_ColorR", {0.6f, 0.7f, 1, 1});
    };
    auto* rect = graphic->rectTransform();
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetAnchoredPosition({50, -60});
    graphic->AnimationState()->SetAnimation(0, "walk", true);

    std::vector<Engine::Color32> pixels;
    Engine::Graphics::CaptureScreenAtFrame(Engine::Time::FrameCount() + 30,
                                           [&](const Engine::RenderTexture& s) { pixels = s.Pixels(); });
    Step(30);
    ASSERT_EQ(pixels.size(), 200u * 160u);
    EXPECT_TRUE(TesselTest::MatchesGolden(
        pixels, 200, 160, "tests/characters/runtime/scene/golden/world_and_ui_characters.png", 1));
}

// The rectangle fitted to the last mesh (one mesh, or the parts together):
// its size is the bounds' and its pivot sits at the skeleton origin; an empty
// mesh gives 50 × 50 centred and false. The canvas's rebuild builds the mesh
// unless the canvas renderer culls.
TEST_F(SkeletonGraphicTest, RectangleMatchesTheMeshBounds) {
    auto hero = SpineTest::MakeHero();
    for (bool parts : {false, true}) {
        auto* graphic = NewGraphic(hero, parts);
        graphic->separatorSlotNames = {"head"};
        graphic->ReapplySeparatorSlotNames();
        ASSERT_EQ(graphic->separatorSlots.size(), 1u);
        Step();
        ASSERT_TRUE(graphic->MatchRectTransformWithBounds()) << parts;
        ASSERT_NE(graphic->GetLastMesh(), nullptr);
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        auto add = [&](const Engine::Mesh& mesh) {
            for (const Engine::Vector3& v : mesh.vertices()) {
                lo[0] = std::min(lo[0], v.x), lo[1] = std::min(lo[1], v.y);
                hi[0] = std::max(hi[0], v.x), hi[1] = std::max(hi[1], v.y);
            }
        };
        if (parts) {
            ASSERT_EQ(graphic->partRenderers.size(), 2u);
            for (const auto& part : graphic->partRenderers)
                add(*part.mesh);
        } else {
            add(*graphic->GetLastMesh());
        }
        const Engine::RectTransform* rect = graphic->rectTransform();
        EXPECT_NEAR(rect->sizeDelta().x, hi[0] - lo[0], 1e-3) << parts;
        EXPECT_NEAR(rect->sizeDelta().y, hi[1] - lo[1], 1e-3) << parts;
        EXPECT_NEAR(rect->pivot().x, -lo[0] / (hi[0] - lo[0]), 1e-4) << parts;
        EXPECT_NEAR(rect->pivot().y, -lo[1] / (hi[1] - lo[1]), 1e-4) << parts;
        EXPECT_FALSE(graphic->HasMultipleSubmeshInstructions());

        for (Slot* slot : graphic->Skeleton()->Slots())
            slot->SetAttachment(nullptr);
        EXPECT_FALSE(graphic->MatchRectTransformWithBounds());
        EXPECT_EQ(rect->sizeDelta().x, 50);
        EXPECT_EQ(rect->pivot().y, 0.5f);
    }

    auto* graphic = NewGraphic(hero, false);
    Step();
    const int builds = graphic->meshBuilds();
    graphic->Rebuild(Engine::CanvasUpdate::PreRender);
    EXPECT_EQ(graphic->meshBuilds(), builds + 1);
    graphic->Rebuild(Engine::CanvasUpdate::Layout);
    graphic->canvasRenderer()->SetCull(true);
    graphic->Rebuild(Engine::CanvasUpdate::PreRender);
    EXPECT_EQ(graphic->meshBuilds(), builds + 1);
}

// Per page texture, a custom material and a custom texture replace what the
// parts draw with; the single mesh uses them too.
TEST_F(SkeletonGraphicTest, CustomTextureAndMaterialOverrides) {
    auto hero = SpineTest::MakeHero();
    auto custom = Engine::Material::Create(CharacterUIShader());
    auto other = SpineTest::HeroPage("other");
    for (bool parts : {false, true}) {
        auto* graphic = NewGraphic(hero, parts);
        Step();
        const Engine::Texture* page = hero.atlas->materials[0]->mainTexture().get();
        graphic->customMaterialOverride[page] = custom;
        graphic->customTextureOverride[page] = other;
        graphic->UpdateMesh(false);
        Engine::CanvasRenderer* renderer =
            parts ? graphic->partRenderers.at(0).renderer : graphic->canvasRenderer();
        EXPECT_EQ(renderer->GetMaterial(0), custom.get()) << parts;
        EXPECT_EQ(graphic->mainTexture(), other) << parts;
        // A destroyed override is not used.
        graphic->customTextureOverride[page] = SpineTest::HeroPage("gone");
        Engine::Object::DestroyImmediate(graphic->customTextureOverride[page].get());
        EXPECT_EQ(graphic->mainTexture(), hero.atlas->materials[0]->mainTexture()) << parts;
    }
}

// With separator slots enabled, the part renderers before and after the
// separator go under "Part[0]" and "Part[1]"; a part moved elsewhere is put
// back at the graphic's position at the next build.
TEST_F(SkeletonGraphicTest, SeparatorPartsHoldTheirRenderers) {
    auto hero = SpineTest::MakeHero();
    auto* graphic = NewGraphic(hero, true);
    graphic->separatorSlotNames = {"head"};
    graphic->enableSeparatorSlots = true;
    graphic->Initialize(true);
    Step();
    ASSERT_EQ(graphic->separatorParts.size(), 2u);
    ASSERT_EQ(graphic->partRenderers.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        Engine::Transform* part = graphic->separatorParts[i];
        EXPECT_EQ(part->gameObject()->Name(), "Part[" + std::to_string(i) + "]");
        EXPECT_EQ(part->Parent(), graphic->transform());
        EXPECT_EQ(graphic->partRenderers[i].renderer->transform()->Parent(), part);
    }
    Engine::RectTransform* elsewhere =
        Engine::RectTransform::CreateObject("Elsewhere", graphic->transform()->Parent());
    elsewhere->SetLocalPosition({300, 0, 0});
    graphic->separatorParts[1]->SetParent(elsewhere);
    graphic->separatorParts[1]->SetLocalPosition({0, 0, 0});
    graphic->UpdateMesh(false);
    EXPECT_NEAR(graphic->separatorParts[1]->Position().x, graphic->transform()->Position().x, 1e-4);
    // Without separator slots the renderers come back under the graphic.
    graphic->enableSeparatorSlots = false;
    graphic->UpdateMesh(false);
    EXPECT_EQ(graphic->partRenderers[1].renderer->transform()->Parent(), graphic->transform());
}
