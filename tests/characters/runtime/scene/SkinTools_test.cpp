// Per-instance skeleton data, skin copies, region tables and slot refreshes,
// one case each.
#include <gtest/gtest.h>

#include <array>

#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SkinUtilities.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "characters/runtime/scene/SkeletonSceneExtensions.h"
#include "characters/runtime/scene/SpriteTools.h"
#include "characters/support/SceneFixtures.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "support/PlayerFixture.h"

using namespace Spine;

namespace {

// The fixture hero is local and goes out of scope on return, so the caller holds the skeleton data
// alone, without the atlas. Cases that also need atlas regions call MakeHero themselves. The null
// check is an EXPECT, because ASSERT cannot be used in a function that returns a value; a null
// result is reported here and still handed back.
std::shared_ptr<SkeletonData> HeroData() {
    auto hero = SpineTest::MakeHero();
    auto data = hero.data->GetSkeletonData(true);
    EXPECT_NE(data, nullptr);
    return data;
}

// Keys the atlas's own region pointers by name. Erasing or replacing an entry changes the table
// and leaves the atlas as it was. Assignment through operator[] means that a later region of the
// same name would replace an earlier one.
RegionTable TableOf(const Atlas& atlas) {
    RegionTable table;
    for (const auto& region : atlas)
        table[region->name] = region;
    return table;
}

}  // namespace

TEST(SkinToolsTest, EdgeCases) {
    struct Case {
        const char* what;
        // A plain function pointer, so a case's lambda must not capture anything and has to build
        // its own data. It returns void, as the ASSERT macros require.
        void (*check)();
    };
    const Case cases[] = {
        {"CopyTo shares animations but not skins",
         [] {
             auto source = HeroData();
             SkeletonData copy;
             SkinUtilities::CopyTo(*source, copy);
             EXPECT_EQ(copy.bones, source->bones);
             ASSERT_NE(copy.defaultSkin, nullptr);
             EXPECT_NE(copy.defaultSkin, source->defaultSkin);
             EXPECT_EQ(copy.width, source->width);
             // Added after the copy is made: finding it through the copy shows that both hold one
             // animation list, where a copied list would miss it.
             source->AddAnimation(
                 std::make_shared<Animation>("later", ExposedList<std::shared_ptr<Timeline>>{}, 1));
             EXPECT_NE(copy.FindAnimation("later"), nullptr);
             const int head = source->FindSlotIndex("head");
             auto mine =
                 std::static_pointer_cast<RegionAttachment>(copy.defaultSkin->GetAttachment(head, "head"));
             auto theirs =
                 std::static_pointer_cast<RegionAttachment>(source->defaultSkin->GetAttachment(head, "head"));
             // Both pointers are dereferenced below. A failed ASSERT returns from this lambda
             // alone, so the remaining cases still run.
             ASSERT_TRUE(mine && theirs);
             EXPECT_NE(mine, theirs);
             // Writing through the copy and reading the source shows that the two head attachments
             // are separate objects with their own flags.
             mine->Valid = false;
             EXPECT_TRUE(theirs->Valid);
         }},
        {"A tint keeps the colour as read, copies carry it, and restoring puts it back",
         [] {
             auto data = HeroData();
             const int arm = data->FindSlotIndex("arm"), head = data->FindSlotIndex("head");
             // Gathers eight floats, the arm mesh's first and then the head region's, so one
             // comparison covers both attachment kinds. The static casts rely on the hero having a
             // mesh on the arm and a region on the head.
             auto colours = [&](const Skin& skin) {
                 auto mesh = std::static_pointer_cast<MeshAttachment>(skin.GetAttachment(arm, "arm"));
                 auto region = std::static_pointer_cast<RegionAttachment>(skin.GetAttachment(head, "head"));
                 return std::array<float, 8>{mesh->r,   mesh->g,   mesh->b,   mesh->a,
                                             region->r, region->g, region->b, region->a};
             };
             auto mesh =
                 std::static_pointer_cast<MeshAttachment>(data->defaultSkin->GetAttachment(arm, "arm"));
             mesh->r = 0.5f;  // as a skeleton file may give it
             // Must be taken before the first tint, since it is what every restore below is
             // compared with. The red of 0.5 in it tells a true restore from a plain reset to
             // white.
             const auto asRead = colours(*data->defaultSkin);
             // Were the second tint to record what it found, restoring would give the mesh 0, 1,
             // 0, 0.5 and not the red of 0.5 it began with.
             SkinUtilities::Tint(*mesh, 0, 1, 0, 0.5f);
             SkinUtilities::Tint(*mesh, 0, 0, 1, 1);  // a second tint keeps the colour as read
             SkinUtilities::Tint(*data->defaultSkin->GetAttachment(head, "head"), 1, 0, 0, 1);
             // Both copies are made after the tints, so each has to bring along the tinted colour
             // and the one to restore. One is deep and the other linked, because the two take
             // different paths for meshes.
             Skin deep("d"), linked("l");
             deep.CopySkin(*data->defaultSkin, true);
             linked.CopySkin(*data->defaultSkin, false);
             // The default skin is restored first. The not-equal check on the two copies then also
             // shows that restoring one skin does not restore the others. That check passes as
             // soon as one of the eight values differs.
             for (Skin* skin : {data->defaultSkin.get(), &deep, &linked}) {
                 SCOPED_TRACE(skin->Name());
                 EXPECT_NE(colours(*skin), asRead);
                 SkinUtilities::RestoreSetupColors(*skin);
                 EXPECT_EQ(colours(*skin), asRead);
             }
         }},
        {"CopySkin deep false links meshes, deep true copies them",
         [] {
             auto data = HeroData();
             const int arm = data->FindSlotIndex("arm");
             Skin shallow("s"), deep("d");
             shallow.CopySkin(*data->defaultSkin, false);
             deep.CopySkin(*data->defaultSkin, true);
             auto original =
                 std::static_pointer_cast<MeshAttachment>(data->defaultSkin->GetAttachment(arm, "arm"));
             auto linked = std::static_pointer_cast<MeshAttachment>(shallow.GetAttachment(arm, "arm"));
             auto copied = std::static_pointer_cast<MeshAttachment>(deep.GetAttachment(arm, "arm"));
             // A linked mesh refers back to a parent mesh, while a deep copy stands alone and has
             // none. The parent pointer is therefore what tells the two modes apart.
             EXPECT_NE(linked->ParentMesh(), nullptr);
             EXPECT_EQ(copied->ParentMesh(), nullptr);
             EXPECT_EQ(copied->uvClips, original->uvClips);
             EXPECT_EQ(deep.AttachmentCount(), data->defaultSkin->AttachmentCount());
         }},
        {"SetAtlas without the head region invalidates it in every skin; with it, re-points",
         [] {
             // The whole fixture is kept here, not just its data, because the region table is
             // built from its atlas.
             auto hero = SpineTest::MakeHero();
             auto data = hero.data->GetSkeletonData(true);
             auto hat = std::make_shared<Skin>("costume/hat");
             const int head = data->FindSlotIndex("head");
             // A copy goes into the second skin. With the same attachment in both, one flag would
             // answer both checks and a skin that was passed over would go unnoticed.
             hat->SetAttachment(head, "head", data->defaultSkin->GetAttachment(head, "head")->Copy());
             data->skins.Add(hat);
             // The skeleton is never given the hat skin, so the hat's attachment can be reached
             // through the skeleton's data but not through what it wears.
             Skeleton skeleton(data);
             RegionTable table = TableOf(*hero.atlas->atlas);
             // Held before the erase, because the clone below is made from it.
             auto headRegion = table.at("head");
             table.erase("head");
             SkinUtilities::SetAtlas(skeleton, table);
             auto inDefault =
                 std::static_pointer_cast<RegionAttachment>(data->defaultSkin->GetAttachment(head, "head"));
             auto inHat = std::static_pointer_cast<RegionAttachment>(hat->GetAttachment(head, "head"));
             EXPECT_FALSE(inDefault->Valid);
             EXPECT_FALSE(inHat->Valid);
             // The body region is still in the table, so its attachment must stay valid: a missing
             // name affects the attachments that use it, not the whole skin.
             EXPECT_TRUE(std::static_pointer_cast<RegionAttachment>(
                             data->defaultSkin->GetAttachment(data->FindSlotIndex("body"), "body"))
                             ->Valid);
             // A clone has an address of its own, so the pointer comparisons below can pass only
             // if the attachments were really moved to it. Changing u on the clone also leaves the
             // atlas's region alone.
             auto moved = headRegion->Clone();
             moved->u = 0.5f;
             table["head"] = moved;
             // The second call starts from attachments the first one marked invalid, so it has to
             // set the flag again as well as the region.
             SkinUtilities::SetAtlas(skeleton, table);
             EXPECT_TRUE(inHat->Valid);
             EXPECT_EQ(inHat->RendererObject, moved);
             EXPECT_EQ(AttachmentRegionExtensions::GetRegion(*inDefault), moved);
         }},
        {"RefreshSlot takes the valid attachment of the second of three skins",
         [] {
             auto data = HeroData();
             const int head = data->FindSlotIndex("head");
             auto base = data->defaultSkin->GetAttachment(head, "head");
             // The three skins end up invalid, valid, invalid in list order. A search that stopped
             // at the first attachment found, or kept the last, would pick a wrong one. Each
             // copy's flag is set outright, so the case does not depend on what Copy does with it.
             std::static_pointer_cast<RegionAttachment>(base)->Valid = false;
             auto second = std::make_shared<Skin>("second");
             auto chosen = base->Copy();
             std::static_pointer_cast<RegionAttachment>(chosen)->Valid = true;
             second->SetAttachment(head, "head", chosen);
             auto third = std::make_shared<Skin>("third");
             auto invalid = base->Copy();
             std::static_pointer_cast<RegionAttachment>(invalid)->Valid = false;
             third->SetAttachment(head, "head", invalid);
             data->skins.Add(second);
             data->skins.Add(third);
             Skeleton skeleton(data);
             SkinUtilities::RefreshSlot(skeleton, "head");
             EXPECT_EQ(skeleton.FindSlot("head")->GetAttachment(), chosen);
             // Returning to the setup pose assigns the slots' attachments afresh, so a refresh
             // that had merely changed the slot for the moment would be undone here.
             skeleton.SetToSetupPose();
             EXPECT_EQ(skeleton.FindSlot("head")->GetAttachment(), chosen);  // pinned
             // No expectation follows: an unknown slot name passes by returning without an
             // exception.
             SkinUtilities::RefreshSlot(skeleton, "nope");                   // nothing
         }},
        {"SetRegion of none fails; ToRegionAttachment draws the region",
         [] {
             RegionAttachment attachment("a");
             EXPECT_THROW(AttachmentRegionExtensions::SetRegion(attachment, nullptr), std::invalid_argument);
             auto hero = SpineTest::MakeHero();
             auto region = hero.atlas->atlas->FindRegion("body");
             auto made = AttachmentRegionExtensions::ToRegionAttachment(region);
             EXPECT_EQ(made->Name(), "body");
             EXPECT_TRUE(made->Valid);
             EXPECT_FLOAT_EQ(made->width, 0.32f);
             EXPECT_EQ(AttachmentRegionExtensions::GetRegion(*made), region);
         }},
        {"UnshareSkin wears a clone; Append shares, CopyTo keeps or replaces",
         [] {
             auto data = HeroData();
             Skeleton skeleton(data);
             // Puts on a skin by name first, so that the skeleton wears one with head and arm
             // attachments when the clone is made.
             skeleton.SetSkin("default");
             const int head = data->FindSlotIndex("head");
             const int arm = data->FindSlotIndex("arm");
             auto shared = data->defaultSkin->GetAttachment(head, "head");
             // The returned skin is already worn, and the slot shows its copy of the head without
             // a further reset. Regions become copies, while the arm mesh becomes one linked to
             // the original.
             auto skin = SkinUtilities::UnshareSkin(skeleton, false, true);
             EXPECT_EQ(skeleton.GetSkin(), skin);
             EXPECT_EQ(skin->Name(), "cloned skin");
             auto mine = skin->GetAttachment(head, "head");
             ASSERT_NE(mine, nullptr);
             EXPECT_NE(mine, shared);
             EXPECT_EQ(skeleton.FindSlot("head")->GetAttachment(), mine);
             // The dynamic cast gives null for anything but a mesh, which the next check catches
             // before the parent is read.
             auto linked = std::dynamic_pointer_cast<MeshAttachment>(skin->GetAttachment(arm, "arm"));
             ASSERT_NE(linked, nullptr);
             EXPECT_EQ(linked->ParentMesh(), data->defaultSkin->GetAttachment(arm, "arm"));

             Skin appended("appended");
             // Append puts the source's own attachment pointers into the target, so changing one
             // through either skin changes it for both.
             SkinUtilities::Append(appended, *data->defaultSkin);
             EXPECT_EQ(appended.GetAttachment(head, "head"), shared);
             EXPECT_EQ(appended.AttachmentCount(), data->defaultSkin->AttachmentCount());
             Skin kept("kept");
             auto own = shared->Copy();
             kept.SetAttachment(head, "head", own);
             // The head key is already taken by its own copy. With the third argument false that
             // entry stays; with true it is replaced, and the false after it means the source's
             // pointer goes in, not a copy. The keeping call must come first, since the replacing
             // one removes the entry it checks.
             SkinUtilities::CopyTo(*data->defaultSkin, kept, false, true);
             EXPECT_EQ(kept.GetAttachment(head, "head"), own);
             SkinUtilities::CopyTo(*data->defaultSkin, kept, true, false);
             EXPECT_EQ(kept.GetAttachment(head, "head"), shared);
         }},
        {"GetRemappedClone points copies at another region",
         [] {
             auto hero = SpineTest::MakeHero();
             auto data = hero.data->GetSkeletonData(true);
             auto armRegion = hero.atlas->atlas->FindRegion("arm");
             auto source = data->defaultSkin->GetAttachment(data->FindSlotIndex("head"), "head");
             auto clone = std::static_pointer_cast<RegionAttachment>(
                 AttachmentCloneExtensions::GetRemappedClone(source, armRegion));
             EXPECT_NE(clone, source);
             EXPECT_EQ(AttachmentRegionExtensions::GetRegion(*clone), armRegion);
             EXPECT_FLOAT_EQ(clone->height, 0.16f);
             // The plain call above gives a height of 0.16 and this one 0.32 for the same source
             // and region, so it is the two flags that resize the clone.
             auto sized = std::static_pointer_cast<RegionAttachment>(
                 AttachmentCloneExtensions::GetRemappedClone(source, armRegion, true, true));
             EXPECT_FLOAT_EQ(sized->height, 0.32f);
             auto mesh = data->defaultSkin->GetAttachment(data->FindSlotIndex("arm"), "arm");
             auto body = hero.atlas->atlas->FindRegion("body");
             // Left at its defaults, the call turns a mesh into one linked to the mesh passed in;
             // the false further down asks for a full copy with no parent. Both take the new
             // region.
             auto linked = std::static_pointer_cast<MeshAttachment>(
                 AttachmentCloneExtensions::GetRemappedClone(mesh, body));
             EXPECT_EQ(linked->ParentMesh(), mesh);
             EXPECT_EQ(AttachmentRegionExtensions::GetRegion(*linked), body);
             auto copied = std::static_pointer_cast<MeshAttachment>(
                 AttachmentCloneExtensions::GetRemappedClone(mesh, body, false));
             EXPECT_EQ(copied->ParentMesh(), nullptr);
             EXPECT_EQ(AttachmentRegionExtensions::GetRegion(*copied), body);
             // The material it draws with is the page's.
             EXPECT_EQ(Scene::SkeletonExtensions::GetMaterial(*linked), hero.atlas->materials[0]);
             // A bounding box has no region to draw, so there is no material to find and the
             // answer is null.
             EXPECT_EQ(Scene::SkeletonExtensions::GetMaterial(BoundingBoxAttachment("box")), nullptr);
         }},
        {"SetColor from engine colours",
         [] {
             auto data = HeroData();
             Skeleton skeleton(data);
             // The channels checked differ from each other, so a mix-up in their order would show.
             Scene::SkeletonExtensions::SetColor(skeleton, Engine::Color(0.5f, 0.25f, 1, 0.75f));
             EXPECT_FLOAT_EQ(skeleton.g, 0.25f);
             EXPECT_FLOAT_EQ(skeleton.a, 0.75f);
             Slot* slot = skeleton.FindSlot("head");
             // Byte channels are scaled by 255: 51 / 255 = 0.2 for blue, and 255 becomes 1 when
             // red is read back.
             Scene::SkeletonExtensions::SetColor(*slot, Engine::Color32(255, 0, 51, 255));
             EXPECT_FLOAT_EQ(slot->b, 0.2f);
             EXPECT_FLOAT_EQ(Scene::SkeletonExtensions::GetColor(*slot).r, 1);
             RegionAttachment region("r");
             Scene::SkeletonExtensions::SetColor(region, Engine::Color(0.1f, 0.2f, 0.3f, 0.4f));
             EXPECT_FLOAT_EQ(region.a, 0.4f);
         }},
    };
    // The trace adds the case's description to any failure inside it. An exception that escapes a
    // case would end the loop, and the cases after it would not run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

// The sprite forms: a sprite's rectangle as a region from the top, a region
// attachment at one unit per pixelsPerUnit pixels, and clones onto a sprite
// (premultiplied from a copy of its pixels, or on the sprite's own texture).
TEST(SkinToolsTest, SpriteForms) {
    auto page = SpineTest::HeroPage("hero");
    // The arm: 32 × 16 at the page's top left in atlas terms (engine y 48).
    auto sprite = Engine::Sprite::Create(page, {32, 48, 32, 16}, {0.25f, 0.5f}, 100);
    sprite->SetName("arm sprite");
    auto material = Engine::Material::Create(Scene::CharacterShader());
    // The page is 64 by 64 and sprite rectangles count y from the bottom, so the region's y is 64
    // - 48 - 16 = 0. The coordinates follow: u = 32 / 64 = 0.5 and v2 = 16 / 64 = 0.25.
    auto region = Scene::SpriteTools::ToAtlasRegion(*sprite, material);
    EXPECT_EQ(region->name, "arm sprite");
    EXPECT_EQ(region->x, 32);
    EXPECT_EQ(region->y, 0);
    EXPECT_EQ(region->width, 32);
    EXPECT_FLOAT_EQ(region->u, 0.5f);
    EXPECT_FLOAT_EQ(region->v, 0);
    EXPECT_FLOAT_EQ(region->v2, 0.25f);
    // In numbers, (0.5 - 0.25) × 32 = 8 pixels. The vertical pivot is at the middle, which gives
    // 0.
    EXPECT_FLOAT_EQ(region->offsetX, 8);  // the pivot a quarter in: shifted right of the centre's origin
    EXPECT_FLOAT_EQ(region->offsetY, 0);
    EXPECT_EQ(region->page->rendererObject, material);

    // At 100 pixels per unit, 32 pixels make a width of 0.32.
    auto attachment = Scene::SpriteTools::ToRegionAttachment(*sprite, material);
    EXPECT_FLOAT_EQ(attachment->width, 0.32f);
    EXPECT_EQ(Scene::SkeletonExtensions::GetMaterial(*attachment), material);

    // The size of 1 by 1 differs from the sprite's on purpose: a width of 0.32 on the clone can
    // then come only from the sprite.
    auto templateAttachment = std::make_shared<RegionAttachment>("t");
    templateAttachment->width = 1;
    templateAttachment->height = 1;
    // Without premultiplying, the clone gets a new material but still draws from the sprite's
    // page.
    auto plain = std::static_pointer_cast<RegionAttachment>(
        Scene::SpriteTools::GetRemappedClone(templateAttachment, *sprite, *material, false));
    auto plainMaterial = Scene::SkeletonExtensions::GetMaterial(*plain);
    ASSERT_NE(plainMaterial, nullptr);
    EXPECT_NE(plainMaterial, material);
    EXPECT_EQ(plainMaterial->mainTexture(), page);
    EXPECT_FLOAT_EQ(plain->width, 0.32f);

    // With premultiplying, the pixels go into a texture of the sprite's size, not the page's.
    auto pma = std::static_pointer_cast<RegionAttachment>(
        Scene::SpriteTools::GetRemappedClone(templateAttachment, *sprite, *material, true));
    auto pmaTexture = std::dynamic_pointer_cast<Engine::Texture2D>(
        Scene::SkeletonExtensions::GetMaterial(*pma)->mainTexture());
    ASSERT_NE(pmaTexture, nullptr);
    EXPECT_EQ(pmaTexture->width(), 32);
    EXPECT_EQ(pmaTexture->height(), 16);
    // Pixel 8 of the new texture's first row is the page's column 32 + 8 = 40 in row 48, and a
    // page row holds 64 pixels.
    const Engine::Color32 expected = page->GetPixels32()[static_cast<size_t>(48 * 64 + 40)];
    EXPECT_EQ(pmaTexture->GetPixels32()[8].b, expected.b);  // opaque: unchanged
    // The region now starts at the left edge of its own texture, so u is 0 where it was 0.5 on the
    // page.
    EXPECT_FLOAT_EQ(AttachmentRegionExtensions::GetRegion(*pma)->u, 0);
}

namespace {
// Gives the mask tests a suite name of their own and brings in Step from the player fixture.
class SpriteMaskTest : public TesselTest::PlayerFixture {};
}  // namespace

// Under a mask interaction the renderer draws with stencil copies of its
// materials, made once and renewed when its materials change.
TEST_F(SpriteMaskTest, MaskMaterialsAreMadeOnceAndRenewedWhenMaterialsChange) {
    auto hero = SpineTest::MakeHero();
    auto* world = Scene::SkeletonAnimation::NewSkeletonAnimationGameObject(hero.data);
    // Set before the first step, so the first materials the renderer receives are already the
    // masked ones.
    world->maskInteraction = Scene::SpriteMaskInteraction::VisibleInsideMask;
    Step();
    auto* renderer = world->GetComponent<Engine::MeshRenderer>();
    ASSERT_FALSE(renderer->sharedMaterials().empty());
    // Holding this pointer keeps the first copy alive, so a later material cannot reuse its
    // address and the comparisons below stay meaningful.
    auto masked = renderer->sharedMaterials()[0];
    EXPECT_NE(masked, hero.atlas->materials[0]);
    EXPECT_FLOAT_EQ(masked->GetFloat(Scene::SkeletonRenderer::STENCIL_COMP_PARAM),
                    Scene::SkeletonRenderer::STENCIL_COMP_MASKINTERACTION_VISIBLE_INSIDE);
    EXPECT_TRUE(world->maskMaterials.AnyMaterialCreated());
    Step();
    EXPECT_EQ(renderer->sharedMaterials()[0], masked);  // kept while nothing changed
    // Another material for the page: the copies are made again.
    auto replacement = Engine::Material::Copy(*hero.atlas->materials[0]);
    // The key is a raw pointer that does not keep the page's material alive; here the fixture hero
    // does so for the whole test.
    world->customMaterialOverride[hero.atlas->materials[0].get()] = replacement;
    Step();
    ASSERT_FALSE(renderer->sharedMaterials().empty());
    EXPECT_NE(renderer->sharedMaterials()[0], masked);
    // This list holds the unmasked material the copies stand in for, which is now the override.
    EXPECT_EQ(world->maskMaterials.materialsMaskDisabled[0], replacement);
    // Without an interaction the renderer's own materials come back.
    world->maskInteraction = Scene::SpriteMaskInteraction::None;
    // The override has to go too, or the renderer would show the replacement and not the atlas's
    // material.
    world->customMaterialOverride.clear();
    Step();
    EXPECT_EQ(renderer->sharedMaterials()[0], hero.atlas->materials[0]);
}
