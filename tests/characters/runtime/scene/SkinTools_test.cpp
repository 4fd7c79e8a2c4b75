// Per-instance skeleton data, skin copies, region tables and slot refreshes,
// one case each.
#include <gtest/gtest.h>

#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SkinUtilities.h"
#include "characters/support/SceneFixtures.h"

using namespace Spine;

namespace {

std::shared_ptr<SkeletonData> HeroData() {
    auto hero = SpineTest::MakeHero();
    auto data = hero.data->GetSkeletonData(true);
    EXPECT_NE(data, nullptr);
    return data;
}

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
             source->AddAnimation(
                 std::make_shared<Animation>("later", ExposedList<std::shared_ptr<Timeline>>{}, 1));
             EXPECT_NE(copy.FindAnimation("later"), nullptr);
             const int head = source->FindSlotIndex("head");
             auto mine =
                 std::static_pointer_cast<RegionAttachment>(copy.defaultSkin->GetAttachment(head, "head"));
             auto theirs =
                 std::static_pointer_cast<RegionAttachment>(source->defaultSkin->GetAttachment(head, "head"));
             ASSERT_TRUE(mine && theirs);
             EXPECT_NE(mine, theirs);
             mine->Valid = false;
             EXPECT_TRUE(theirs->Valid);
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
             EXPECT_NE(linked->ParentMesh(), nullptr);
             EXPECT_EQ(copied->ParentMesh(), nullptr);
             EXPECT_EQ(copied->uvClips, original->uvClips);
             EXPECT_EQ(deep.AttachmentCount(), data->defaultSkin->AttachmentCount());
         }},
        {"SetAtlas without the head region invalidates it in every skin; with it, re-points",
         [] {
             auto hero = SpineTest::MakeHero();
             auto data = hero.data->GetSkeletonData(true);
             auto hat = std::make_shared<Skin>("costume/hat");
             const int head = data->FindSlotIndex("head");
             hat->SetAttachment(head, "head", data->defaultSkin->GetAttachment(head, "head")->Copy());
             data->skins.Add(hat);
             Skeleton skeleton(data);
             RegionTable table = TableOf(*hero.atlas->atlas);
             auto headRegion = table.at("head");
             table.erase("head");
             SkinUtilities::SetAtlas(skeleton, table);
             auto inDefault =
                 std::static_pointer_cast<RegionAttachment>(data->defaultSkin->GetAttachment(head, "head"));
             auto inHat = std::static_pointer_cast<RegionAttachment>(hat->GetAttachment(head, "head"));
             EXPECT_FALSE(inDefault->Valid);
             EXPECT_FALSE(inHat->Valid);
             EXPECT_TRUE(std::static_pointer_cast<RegionAttachment>(
                             data->defaultSkin->GetAttachment(data->FindSlotIndex("body"), "body"))
                             ->Valid);
             auto moved = headRegion->Clone();
             moved->u = 0.5f;
             table["head"] = moved;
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
             skeleton.SetToSetupPose();
             EXPECT_EQ(skeleton.FindSlot("head")->GetAttachment(), chosen);  // pinned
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}
