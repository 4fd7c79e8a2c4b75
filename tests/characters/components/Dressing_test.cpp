// Dressing from part atlases: later parts win, the part mutexes, custom slots,
// atlas constraints, the binary atlas record and its short forms, and what a
// composition leaves alone.
#include <gmock/gmock.h>

#include "CharacterFixture.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;
using Skins = std::vector<std::string>;

// The two parts share the region "same" and differ in the rest, so the atlas a slot draws from
// tells which part won and whether a part was worn at all.
class DressingTest : public CharacterFixture {
  protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        mono = Pop();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use mono
        // without checking it again.
        ASSERT_TRUE(mono && mono->IsValid());
        AddTextPart(*mono, "a", {"body", "same"});
        AddTextPart(*mono, "b", {"same", "face_R_ear"});
    }
    // The list is usually a temporary that ends with the call. Tests therefore read the outcome
    // from the component's own skinNames, not from the pointer handed in.
    void Dress(const Skins& skins) { mono->RefreshSkin(&skins); }
    SpineMono* mono = nullptr;
};

TEST_F(DressingTest, LaterPartAtlasesWinAndTheSetComparisonIgnoresOrder) {
    // Raised by hand so that finding it lowered afterwards proves RefreshSkin did it. The other
    // tests that set this flag do so for the same reason.
    mono->isRefreshing = true;
    Dress({"a", "b"});
    // Both atlases hold "same". Composing in list order lets b, which comes second, replace the
    // region taken from a, while "body" exists only in a and stays.
    EXPECT_EQ(Drawn(*mono, "same"), "b.png:same");
    EXPECT_EQ(Drawn(*mono, "body"), "a.png:body");
    EXPECT_EQ(Drawn(*mono, "hair"), "") << "no region of its name: not drawn";
    EXPECT_FALSE(mono->isRefreshing);
    EXPECT_TRUE(mono->isCombine);
    EXPECT_THAT(mono->originalNames, ::testing::ElementsAre("a.atlas", "b.atlas"));
    EXPECT_EQ(mono->m_refreshAtlases.size(), 2u);

    // (b, a) is the same set: nothing but isRefreshing changes.
    mono->isRefreshing = true;
    // Had this composed again, a would now come last and "same" would draw from a.png. The region
    // and the stored order a, b both show that the call stopped at the comparison.
    Dress({"b", "a"});
    EXPECT_EQ(Drawn(*mono, "same"), "b.png:same");
    EXPECT_FALSE(mono->isRefreshing);
    EXPECT_THAT(*mono->skinNames, ::testing::ElementsAre("a", "b"));

    // A second character of the id dressed (b, a) draws a's region.
    SpineMono* other = Pop();
    // Here the same reversed list is the first costume of its wearer, so there is nothing to
    // compare it with and the order does count.
    const Skins reversed{"b", "a"};
    other->RefreshSkin(&reversed);
    EXPECT_EQ(Drawn(*other, "same"), "a.png:same");
    EXPECT_EQ(Drawn(*mono, "same"), "b.png:same") << "each character dresses its own skins";
}

TEST_F(DressingTest, TheCustomSlotShowsWhatTheCostumeSupplies) {
    EXPECT_EQ(Drawn(*mono, "face_R_ear"), "") << "no setup attachment";
    // Only b has a region of this name, so the slot goes from empty to drawn although its setup
    // pose shows nothing.
    Dress({"b"});
    EXPECT_EQ(Drawn(*mono, "face_R_ear"), "b.png:face_R_ear");
}

TEST_F(DressingTest, MutexesRemoveExcludedRegions) {
    AddTextPart(*mono, "hat", {"sp-tk", "toufa-shang"});
    Dress({"hat"});
    // The region is gone from the composed map itself and not merely hidden, which is why the hair
    // slot finds nothing to draw.
    EXPECT_EQ(mono->m_refreshRegions.count("toufa-shang"), 0u);
    EXPECT_EQ(Drawn(*mono, "hair"), "") << "the hat hides the hair";
    EXPECT_EQ(Drawn(*mono, "hat"), "hat.png:sp-tk");

    // Rule 1 removes "zj3-pd" before rule 3 is looked at, so "zj3-gg" stays.
    AddTextPart(*mono, "shoes", {"xz-zj3-gg-s", "zj3-pd", "zj3-gg", "yj3-pd"});
    Dress({"shoes"});
    // Left in place, "zj3-pd" would take "zj3-gg" with it, as the flat costume below shows. The
    // order of the rules thus decides the outcome.
    EXPECT_EQ(mono->m_refreshRegions.count("zj3-pd"), 0u);
    EXPECT_EQ(mono->m_refreshRegions.count("yj3-pd"), 0u);
    EXPECT_EQ(mono->m_refreshRegions.count("zj3-gg"), 1u);
    EXPECT_FALSE(mono->IsFlatfoot());

    AddTextPart(*mono, "flat", {"zj3-pd", "zj3-gg"});
    // Without "xz-zj3-gg-s" nothing removes "zj3-pd" early, so rule 3 meets both regions and drops
    // "zj3-gg". IsFlatfoot is true here, and was false for the shoes, where that region survived.
    Dress({"flat"});
    EXPECT_TRUE(mono->IsFlatfoot());
    EXPECT_EQ(mono->m_refreshRegions.count("zj3-gg"), 0u) << "rule 3";
}

// A sprite keeps drawing through a change of costume: its region joins the
// composed ones (and falls to a mutex like any other). A park takes it off,
// and the slot draws its own costume region again.
TEST_F(DressingTest, SpritesOutlastACostumeChangeAndAParkBringsTheCostumeBack) {
    AddTextPart(*mono, "c", {"sp-tk"});  // excludes "toufa-shang"
    struct Case {
        const char* what;
        const char* sprite;
        const char* slot;
        Skins redressed;
        // What the slot draws once the second costume is on, with the sprite still attached. An
        // empty string means nothing is drawn.
        const char* drawn;
        // What the slot draws after a push and a pop in the same costume, when the sprite is gone.
        const char* afterPark;
    };
    const Case cases[] = {
        {"a slot the costume dresses", "badge", "same", {"a", "b"}, "badge:badge", "b.png:same"},
        {"a slot without a costume region", "badge", "hair", {"a", "b"}, "badge:badge", ""},
        {"a sprite a mutex excludes", "toufa-shang", "body", {"a", "c"}, "", "a.png:body"},
    };
    // In the third case the sprite "toufa-shang" sits on the body. Costume c brings "sp-tk", which
    // excludes that name, so the body draws nothing. The park drops the sprite and the body draws
    // a.png:body again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The character of the round before was popped again and is still out, so each round works
        // on a fresh one and no sprite carries over.
        SpineMono* character = Pop();
        ASSERT_NE(character, mono);
        const Skins first{"a"};
        character->RefreshSkin(&first);
        // Texture and sprite both take the case's name, which gives the page:region pair
        // "badge:badge" expected in the table.
        auto sprite = Engine::Sprite::Create(PageTexture(c.sprite), {0, 0, 20, 10}, {0.5f, 0.5f});
        sprite->SetName(c.sprite);
        ASSERT_TRUE(character->AddSprite(sprite, "s", c.slot));
        character->RefreshSkin(&c.redressed);
        EXPECT_EQ(Drawn(*character, c.slot), c.drawn);

        manager->Push(character);
        // Asking for the very costume it was parked in brings the same character back. The costume
        // has not changed, so any difference in what the slot draws comes from the park.
        EXPECT_EQ(Pop(c.redressed), character) << "parked wearing that costume";
        EXPECT_EQ(Drawn(*character, c.slot), c.afterPark);
        EXPECT_TRUE(character->m_sprites.empty());
    }
}

TEST_F(DressingTest, NamesWithoutRecordsOrAnotherMapComposeNothing) {
    EXPECT_TRUE(mono->IsFlatfoot()) << "never dressed";
    Dress({"a"});
    const std::string before = Drawn(*mono, "body");
    mono->isRefreshing = true;
    // Neither name has a record, so the composed regions end up empty. The attachments are left as
    // they were, and skinNames keeps the last costume that did compose.
    Dress({"missing", ""});
    EXPECT_EQ(Drawn(*mono, "body"), before) << "attachments keep their regions";
    EXPECT_TRUE(mono->isCombine);
    EXPECT_FALSE(mono->isRefreshing) << "cleared in every case";
    EXPECT_THAT(*mono->skinNames, ::testing::ElementsAre("a"));
    EXPECT_TRUE(mono->m_refreshRegions.empty());
    EXPECT_TRUE(mono->IsFlatfoot()) << "the composed regions are empty";

    map.mapName = "Hall";
    mono->isRefreshing = true;
    // "b" is a stored atlas and would compose on the old map, so only the changed map name
    // accounts for skinNames staying at a.
    Dress({"b"});
    EXPECT_FALSE(mono->isRefreshing) << "another map's composition is ignored, the flag cleared";
    EXPECT_THAT(*mono->skinNames, ::testing::ElementsAre("a"));
}

TEST_F(DressingTest, AConstraintLineSetsTheMixAndTheParentBoneOffsets) {
    AddTextPart(*mono, "c", {"body"},
                R"(constraint:[{"name":"tc","translateMix":0.5,"offsetRotation":0,"offsetX":10,"offsetY":0}])"
                "\n");
    Dress({"c"});
    Spine::Bone* hip = mono->Skeleton()->FindBone("hip");
    ASSERT_FLOAT_EQ(hip->Data().x, 0.05f);
    // The offset is the atlas value scaled, less the bone's setup position: 10 * 0.01 = 0.1, and
    // 0.1 - 0.05 = 0.05. For y the atlas gives 0, which leaves minus the setup value.
    EXPECT_FLOAT_EQ(hip->OffsetX, 0.05f) << "10 x 0.01 - 0.05";
    EXPECT_FLOAT_EQ(hip->OffsetY, -hip->Data().y);
    EXPECT_EQ(hip->OffsetRotation, 0);
    EXPECT_FLOAT_EQ(mono->Skeleton()->FindTransformConstraint("tc")->OffsetTranslateMix, 0.5f);
    // The moved bones are listed, and the list is empty again once the next composition has reset
    // them.
    EXPECT_THAT(mono->m_offsetBones, ::testing::ElementsAre(hip));

    // The next composition resets the offsets first.
    Dress({"a"});
    // Costume a has no constraint line, so an offset still present here could only be left over
    // from c.
    EXPECT_EQ(hip->OffsetX, 0);
    EXPECT_TRUE(mono->m_offsetBones.empty());
}

TEST_F(DressingTest, UpdateSkinGivesANewTokenAndAsksForTriangles) {
    Dress({"a"});
    auto token = mono->Skeleton()->GetSkin()->UpdateFlags;
    // Lowered first, because dressing may have raised it already and the check below would then
    // prove nothing.
    mono->WorldRenderer()->needUpdateTriangles = false;
    mono->UpdateSkin();
    EXPECT_NE(mono->Skeleton()->GetSkin()->UpdateFlags, token);
    EXPECT_TRUE(mono->WorldRenderer()->needUpdateTriangles);
}

TEST_F(DressingTest, TheBinaryRecordAddsReloadsAndCarriesTheColourRecipe) {
    const std::string text = PartAtlasText("rec", {"body", "same"});
    // The record's name differs from the key "r" on purpose. GetAtlas is asked by key and answers
    // with the name.
    const auto record = AtlasRecord("rec_x_1", text);
    mono->AddAtlas("r", &record, {PageTexture("rec")}, 1.0f);
    EXPECT_EQ(mono->GetAtlas("r"), std::optional<std::string>("rec_x_1")) << "keyed by the record's own name";
    // Held across the reload, so that the check on its material shows the stored atlas object was
    // given the new texture and not replaced by another.
    auto file = (*mono->m_atlases)["r"]->originalAtlases.front().second;
    Dress({"r"});
    EXPECT_EQ(Drawn(*mono, "same"), "rec.png:same");

    // The same record again: new textures, the part's colour recipe carried over.
    mono->m_AtlasToColor["r"] = std::make_shared<SpineInterface::AtlasColorInfo>(
        "r", Engine::Color{1, 0, 0, 1}, Engine::Color{0, 0, 0, 1});
    // A new texture has a new instance id, so the recipe has to be entered again under that id, or
    // the reloaded part would lose its colour.
    auto fresh = PageTexture("rec", {10, 200, 10, 255});
    mono->AddAtlas("r", &record, {fresh}, 1.0f);
    EXPECT_EQ((*mono->m_atlases)["r"]->originalAtlases.size(), 1u);
    EXPECT_EQ(file->materials.front()->mainTexture(), fresh);
    EXPECT_EQ(mono->m_TextureToColor[fresh->GetInstanceID()], mono->m_AtlasToColor["r"]);

    // The text form reloads too, without the recipe.
    auto again = PageTexture("a", {1, 2, 3, 255});
    // "a" is stored since SetUp, which makes the next AddAtlas a reload. Its text "ignored" is no
    // atlas at all, yet the call succeeds: for a known key only the textures are taken.
    AddTextPart(*mono, "a", {"body"});
    mono->AddAtlas("a", std::make_shared<Engine::TextAsset>("a.atlas", "ignored"), {again}, 1.0f);
    EXPECT_EQ((*mono->m_atlases)["a"]->originalAtlases.front().second->materials.front()->mainTexture(),
              again);
    EXPECT_EQ(mono->m_TextureToColor.count(again->GetInstanceID()), 0u);
}

TEST_F(DressingTest, ShortOrBrokenRecordsAndMissingTexturesAddNothing) {
    const auto record = AtlasRecord("part", PartAtlasText("p", {"body"}));
    // Cuts of the record from nothing up to half its length. As none of them is stored, every
    // length starts from the same state.
    for (size_t length : {size_t{0}, size_t{3}, size_t{7}, size_t{12}, record.size() / 2}) {
        const std::vector<uint8_t> cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(length));
        mono->AddAtlas("cut", &cut, {PageTexture("p")}, 1.0f);
        EXPECT_EQ(mono->GetAtlas("cut"), std::nullopt) << length;
    }
    // The cast picks the binary overload, since a bare nullptr would fit the text asset form too.
    mono->AddAtlas("none", static_cast<const std::vector<uint8_t>*>(nullptr), {PageTexture("p")}, 1.0f);
    // The record is whole and its first texture is good. One null in the list is enough to refuse
    // it.
    mono->AddAtlas("missing", &record, {PageTexture("p"), nullptr}, 1.0f);
    mono->AddAtlas("empty", &record, {}, 1.0f);
    mono->AddAtlas("text", std::make_shared<Engine::TextAsset>("t.atlas", "not an atlas\nat: all"),
                   {PageTexture("t")}, 1.0f);
    // The text is valid, but its page is called w and the only texture is called other, so the
    // page finds no texture.
    mono->AddAtlas("wrongPage", std::make_shared<Engine::TextAsset>("w.atlas", PartAtlasText("w", {"body"})),
                   {PageTexture("other")}, 1.0f);
    for (const char* name : {"none", "missing", "empty", "text", "wrongPage"})
        EXPECT_EQ(mono->GetAtlas(name), std::nullopt) << name;
    EXPECT_EQ(mono->GetAtlas("a"), std::optional<std::string>("a.atlas")) << "what was stored stays";
}

TEST_F(DressingTest, TheReadyAtlasFormWrapsAndRemoves) {
    auto atlas = (*mono->m_atlases)["a"]->originalAtlases.front().second->GetAtlas();
    auto wrapped = mono->AddAtlas(atlas, {root->spineMat[0]});
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(mono->DataAsset()->atlasAssets.back(), wrapped);
    mono->RemoveAtlas(wrapped);
    // back() must not be called on an empty list, so emptiness is tested first. Either state means
    // the wrapper is no longer last.
    EXPECT_TRUE(mono->DataAsset()->atlasAssets.empty() || mono->DataAsset()->atlasAssets.back() != wrapped);
    // The test still holds the wrapper, so this shows that removal empties it and does not rely on
    // its destruction.
    EXPECT_TRUE(wrapped->materials.empty());
}

TEST_F(DressingTest, AsyncRefreshSkinComposesThenCompletes) {
    bool dressedFirst = false;
    const Skins skins{"a"};
    // The lambda writes to a local by reference, and the check follows directly, so the callback
    // has to run before the call returns. The flag stays false if it never runs or runs before the
    // costume is composed.
    mono->AsyncRefreshSkin(&skins, true, 512, [&] { dressedFirst = mono->isCombine; });
    EXPECT_TRUE(dressedFirst);
    mono->RefreshSkin(nullptr);
    EXPECT_THAT(*mono->skinNames, ::testing::ElementsAre("a")) << "a missing array is an empty costume";
}

}  // namespace
}  // namespace TesselTest
