// Part colours and brightness: the recipes in the per-material blocks of the
// world renderer, the UI material values, the preview colour, and the
// brightness curve written read-modify-write beside the colours.
#include <gmock/gmock.h>

#include "CharacterFixture.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;
using Engine::Color;

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlack{0, 0, 0, 1};

// Compares the four channels one by one, alpha included, within 1e-5, since the values may have
// gone through float arithmetic. The label goes into the failure message, because a failure is
// reported from in here and would not show which property was meant.
void ExpectColor(const Color& got, const Color& want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

TEST(PartColorRules, PreviewColor) {
    struct Case {
        Color light, back, want;
    };
    // The wanted alpha is 1 in all three rows, even in the last one, where both inputs have alpha
    // 0. In that row the light adds nothing and a fifth of the back colour comes through: 1 gives
    // 0.2 and 0.5 gives 0.1.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, {0.6f, 0.6f, 0.6f, 1}},
        {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},  // the first sum is 1.8: the plain mix
        {{0, 0, 0, 0}, {1, 0.5f, 0, 0}, {0.2f, 0.1f, 0, 1}},
    };
    for (const Case& c : cases)
        ExpectColor(SpineMono::GetPreviewColor(c.light, c.back), c.want, "preview");
}

class PartColorTest : public CharacterFixture {
  protected:
    // The order matters: both atlases are added before RefreshSkin names them, and a frame has to
    // run before the renderer's materials can be searched for their pages. Both indices are looked
    // up instead of assumed, so the tests do not depend on the order in which the materials are
    // built.
    void SetUp() override {
        CharacterFixture::SetUp();
        mono = Pop();
        ASSERT_TRUE(mono && mono->IsValid());
        AddTextPart(*mono, "hair_x_0", {"toufa-shang"});
        AddTextPart(*mono, "cloth_a_0", {"body"});
        const std::vector<std::string> skins{"hair_x_0", "cloth_a_0"};
        mono->RefreshSkin(&skins);
        Step();  // the mesh and its materials
        renderer = mono->MeshRenderer();
        ASSERT_NE(renderer, nullptr);
        hairIndex = IndexOfPage("hair_x_0");
        clothIndex = IndexOfPage("cloth_a_0");
        ASSERT_GE(hairIndex, 0);
        ASSERT_GE(clothIndex, 0);
    }
    // The result is a position in sharedMaterials, which is also the index that the per-material
    // property blocks use. Empty material slots and materials without a main texture are passed
    // over, and -1 means that no material shows the page.
    int IndexOfPage(const std::string& page) const {
        const auto& materials = renderer->sharedMaterials();
        for (size_t i = 0; i < materials.size(); ++i)
            if (materials[i] && materials[i]->mainTexture() && materials[i]->mainTexture()->Name() == page)
                return static_cast<int>(i);
        return -1;
    }
    // Reads the block of one material slot. The tests fetch it again after a change instead of
    // holding on to an earlier result.
    Engine::MaterialPropertyBlock Block(int index) const {
        Engine::MaterialPropertyBlock block;
        renderer->GetPropertyBlock(block, index);
        return block;
    }
    // Without an index this is the block of the renderer as a whole, kept apart from the blocks of
    // the material slots. Brightness is expected in both places, part colours just in the slots.
    Engine::MaterialPropertyBlock RendererBlock() const {
        Engine::MaterialPropertyBlock block;
        renderer->GetPropertyBlock(block);
        return block;
    }
    // Asks whether the name is stored at all, as a colour or as a float. Reading the value would
    // not do, since a missing colour could not be told from one stored as zero.
    static bool Has(const Engine::MaterialPropertyBlock& block, const char* name) {
        return block.values().FindColor(name) || block.values().FindFloat(name);
    }
    SpineMono* mono = nullptr;
    Engine::MeshRenderer* renderer = nullptr;
    int hairIndex = -1;
    int clothIndex = -1;
};

TEST_F(PartColorTest, ARecipeGoesIntoTheBlockOfItsPartsMaterialsBesideTheBrightness) {
    // The last colour is the back colour and those before it are the lights, so their number gives
    // the recipe type: one light fills _ColorR, two fill _ColorR and _ColorG.
    mono->SetAtlasColor("hair_x_0", kRed, kBlack);
    Engine::MaterialPropertyBlock hair = Block(hairIndex);
    ExpectColor(hair.GetColor("_ColorR"), kRed, "_ColorR");
    ExpectColor(hair.GetColor("_ColorBack"), kBlack, "_ColorBack");
    EXPECT_FALSE(Has(hair, "_ColorG")) << "type 1";
    EXPECT_TRUE(Has(hair, "_Brightness")) << "the brightness is written back after the colours";
    EXPECT_FALSE(Has(Block(clothIndex), "_ColorR")) << "another part keeps no colour";
    EXPECT_TRUE(Has(RendererBlock(), "_Brightness"));
    // One map is keyed by part name, the other by the instance id of a page texture. The hair part
    // has a single page, so each map gains one entry.
    EXPECT_EQ(mono->m_AtlasToColor.size(), 1u);
    EXPECT_EQ(mono->m_TextureToColor.size(), 1u);

    // A second recipe of the same part replaces the first, of another type.
    mono->SetAtlasColor("hair_x_0", kGreen, kRed, kBlack);
    hair = Block(hairIndex);
    ExpectColor(hair.GetColor("_ColorR"), kGreen, "_ColorR");
    ExpectColor(hair.GetColor("_ColorG"), kRed, "_ColorG");
    EXPECT_FALSE(Has(hair, "_ColorB"));

    // A part atlas the character does not hold: nothing kept, still refreshed.
    mono->SetAtlasColor("shoes_x_0", kRed, kRed, kRed, kBlack);
    // The size of 1 still belongs to the hair recipe, so the refused call has neither added to the
    // kept recipes nor disturbed them.
    EXPECT_EQ(mono->m_AtlasToColor.count("shoes_x_0"), 0u);
    EXPECT_EQ(mono->m_TextureToColor.size(), 1u);

    // Clearing has to empty both maps and also rewrite the block, or the old colour would go on
    // being drawn.
    mono->ClearAtlasColor("hair_x_0");
    EXPECT_TRUE(mono->m_AtlasToColor.empty());
    EXPECT_TRUE(mono->m_TextureToColor.empty());
    EXPECT_FALSE(Has(Block(hairIndex), "_ColorR"));
}

TEST_F(PartColorTest, AfterClearAllOnlyTheBrightnessValuesRemainPerIndex) {
    // The two parts get recipes of different types, and the brightness colours are set before the
    // clear, so the loop below can show that the clear takes away the recipe colours alone.
    mono->SetAtlasColor("hair_x_0", kRed, kGreen, kRed, kBlack);
    mono->SetAtlasColor("cloth_a_0", kGreen, kBlack);
    mono->SetBrightnessColor({0.1f, 0.1f, 0.1f, 1}, {0.9f, 0.9f, 0.9f, 1});
    mono->ClearAllAtlasColor();
    for (int index : {hairIndex, clothIndex}) {
        Engine::MaterialPropertyBlock block = Block(index);
        for (const char* gone : {"_ColorR", "_ColorG", "_ColorB", "_ColorBack"})
            EXPECT_FALSE(Has(block, gone)) << gone << " at " << index;
        for (const char* kept : {"_Brightness", "_DarkColor", "_LightColor"})
            EXPECT_TRUE(Has(block, kept)) << kept << " at " << index;
        // The dark colour keeps its value of 0.1, so it was not merely put back to a default.
        ExpectColor(block.GetColor("_DarkColor"), {0.1f, 0.1f, 0.1f, 1}, "_DarkColor");
    }
}

TEST_F(PartColorTest, BrightnessFollowsItsCurveEveryFrame) {
    mono->SetAtlasColor("hair_x_0", kRed, kBlack);
    // The arguments are start, end and duration in seconds, and the final 0 makes it a one-shot. A
    // frame here lasts 0.1 s, so after five of them the value is 0.2 + 0.6 * 0.5 = 0.5.
    mono->SetBrightness(0.2f, 0.8f, 1, 0);
    EXPECT_FLOAT_EQ(mono->m_Brightness, 0.2f) << "at once";
    EXPECT_FLOAT_EQ(RendererBlock().GetFloat("_Brightness"), 0.2f);
    Step(5);  // 0.5 s
    EXPECT_NEAR(mono->m_Brightness, 0.5f, 1e-4f);
    EXPECT_NEAR(Block(hairIndex).GetFloat("_Brightness"), 0.5f, 1e-4f);
    ExpectColor(Block(hairIndex).GetColor("_ColorR"), kRed, "the colour stays beside the brightness");
    Step(5);
    EXPECT_NEAR(mono->m_Brightness, 0.8f, 1e-4f);
    // These frames go on to 1.3 s, past the end of the curve, where running on at the same slope
    // would give 0.98.
    Step(3);
    EXPECT_FLOAT_EQ(mono->m_Brightness, 0.8f) << "a finished one-shot stays at its end";
    EXPECT_FLOAT_EQ(RendererBlock().GetFloat("_Brightness"), 0.8f);
}

TEST_F(PartColorTest, RevertDropsTheColoursAndTheBrightness) {
    mono->SetAtlasColor("hair_x_0", kRed, kBlack);
    mono->SetBrightness(0.2f, 0.8f, 1, 1);
    // Red and green differ from the defaults checked below, so values left over from before the
    // revert would be noticed.
    mono->SetBrightnessColor(kRed, kGreen);
    mono->Revert(Stage(), 1);
    EXPECT_TRUE(mono->m_AtlasToColor.empty());
    EXPECT_TRUE(mono->m_TextureToColor.empty());
    EXPECT_EQ(mono->m_Brightness, 0);
    // A curve that was still running would move the brightness away from 0 during these frames.
    Step(3);
    EXPECT_EQ(mono->m_Brightness, 0) << "the curve stopped";
    EXPECT_FALSE(Has(Block(hairIndex), "_ColorR"));
    ExpectColor(Block(hairIndex).GetColor("_DarkColor"), kBlack, "dark back to black");
    ExpectColor(Block(hairIndex).GetColor("_LightColor"), {1, 1, 1, 1}, "light back to white");
}

TEST_F(PartColorTest, UIMaterialValuesByRecipeType) {
    mono->SetAtlasColor("hair_x_0", kRed, kGreen, kBlack);
    const auto& hairMaterial = renderer->sharedMaterials()[static_cast<size_t>(hairIndex)];
    auto page = hairMaterial->mainTexture();
    Engine::Material ui(nullptr);
    // A marker value, set beforehand so that the check below can tell an untouched _ColorB from
    // one that was written.
    ui.SetColor("_ColorB", {0.3f, 0.3f, 0.3f, 1});
    // The recipe is found through the page texture, not through a part name, so the texture must
    // be one that the character's own material uses.
    mono->RefreshUIPartColor(&ui, page.get());
    ExpectColor(ui.GetColor("_ColorR"), kRed, "_ColorR");
    ExpectColor(ui.GetColor("_ColorG"), kGreen, "_ColorG");
    ExpectColor(ui.GetColor("_ColorBack"), kBlack, "_ColorBack");
    ExpectColor(ui.GetColor("_ColorB"), {0.3f, 0.3f, 0.3f, 1}, "type 2 leaves _ColorB");

    // A texture without a recipe resets the material: the three lights become white with alpha 0
    // and the back becomes all zero. Here _ColorB is overwritten too, so nothing of an earlier
    // part stays in a reused material.
    auto other = PageTexture("plain");
    mono->RefreshUIPartColor(&ui, other.get());
    for (const char* light : {"_ColorR", "_ColorG", "_ColorB"})
        ExpectColor(ui.GetColor(light), {1, 1, 1, 0}, light);
    ExpectColor(ui.GetColor("_ColorBack"), {0, 0, 0, 0}, "_ColorBack");
    mono->RefreshUIPartColor(nullptr, other.get());  // nothing, no crash
}

TEST_F(PartColorTest, ABinaryAtlasAddedAgainCarriesItsPartsRecipeTheTextFormDoesNot) {
    const std::string text = PartAtlasText("shoes_x_1", {"hat"});
    const std::vector<uint8_t> record = AtlasRecord("shoes_x_1", text);
    mono->AddAtlas("shoes_x_1", &record, {PageTexture("shoes_x_1")}, 1.0f);
    mono->SetAtlasColor("shoes_x_1", kRed, kBlack);
    ASSERT_EQ(mono->m_TextureToColor.size(), 1u);
    // A second texture of the same name has its own instance id. Recipes are looked up by that id,
    // so finding the new id in the map shows that the recipe was handed on when the atlas was
    // added again.
    auto again = PageTexture("shoes_x_1");
    mono->AddAtlas("shoes_x_1", &record, {again}, 1.0f);
    EXPECT_EQ(mono->m_TextureToColor.count(again->GetInstanceID()), 1u);

    auto hairAgain = PageTexture("hair_x_0");
    // The recipe is set while the character still holds the page from SetUp, so the texture made
    // above is not covered by it. Adding the text atlas afterwards leaves that texture without a
    // colour.
    mono->SetAtlasColor("hair_x_0", kRed, kBlack);
    mono->AddAtlas(
        "hair_x_0",
        std::make_shared<Engine::TextAsset>("hair_x_0.atlas", PartAtlasText("hair_x_0", {"toufa-shang"})),
        {hairAgain}, 1.0f);
    EXPECT_EQ(mono->m_TextureToColor.count(hairAgain->GetInstanceID()), 0u) << "call SetAtlasColor again";
}

}  // namespace
}  // namespace TesselTest
