// Sprites shown in slots, bone offsets, bones that animation leaves alone
// and hidden slots.
#include <gmock/gmock.h>

#include "CharacterFixture.h"
#include "characters/runtime/Attachments.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

// Both pointers are borrowed from the character popped for the test. The sprite records live in
// the character's m_sprites under the caller's key, and that map is what the tests inspect.
class SpritesAndBonesTest : public CharacterFixture {
  protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        mono = Pop();
        ASSERT_TRUE(mono && mono->IsValid());
        skeleton = mono->Skeleton();
    }
    // Each sprite is 20 by 10 pixels with its pivot in the middle; the name also labels its
    // texture, so two names give sprites that can be told apart.
    static std::shared_ptr<Engine::Sprite> NewSprite(const std::string& name) {
        return Engine::Sprite::Create(PageTexture(name), {0, 0, 20, 10}, {0.5f, 0.5f});
    }
    // The skin's entry under the slot's index and setup attachment name.
    std::shared_ptr<Spine::Attachment> SkinEntry(const std::string& slotName) const {
        // The slot must exist, as the result is used at once. Index and setup attachment name form
        // the key under which a sprite covers the skin's entry, so this returns the sprite's
        // attachment while it is in place and the original one afterwards.
        Spine::Slot* slot = skeleton->FindSlot(slotName);
        return skeleton->GetSkin()->GetAttachment(slot->Data().index, slot->Data().attachmentName);
    }
    SpineMono* mono = nullptr;
    Spine::Skeleton* skeleton = nullptr;
};

TEST_F(SpritesAndBonesTest, ASpriteShowsInItsSlotAndInTheSkin) {
    auto sprite = NewSprite("badge");
    ASSERT_TRUE(mono->AddSprite(sprite, "b", "body", 2.0f));
    // A reference into the map, so the moves below are seen through it without another lookup.
    const SpineMono::SpriteAsset& record = mono->m_sprites.at("b");
    ASSERT_NE(record.attachment, nullptr);
    EXPECT_EQ(skeleton->FindSlot("body")->GetAttachment(), record.attachment);
    EXPECT_EQ(SkinEntry("body"), record.attachment);
    EXPECT_EQ(record.texture, sprite->texture());
    ASSERT_NE(record.material, nullptr);
    EXPECT_EQ(record.material->mainTexture(), sprite->texture());
    EXPECT_EQ(record.material->Name(), "badge");
    EXPECT_NE(record.material.get(), manager->spinePropSrcMat.get()) << "a copy of the prop source";
    EXPECT_FLOAT_EQ(record.attachment->width, 0.4f) << "20 pixels at 100 per unit, scale 2";
    EXPECT_FLOAT_EQ(record.attachment->scaleX, 1) << "MoveSpriteScale(1, 1) under a unit root";

    // The three calls write into the sprite's own attachment, not into the slot or its bone, so
    // other things hanging on that bone do not move.
    mono->MoveSpritePosition("b", 3, 4);
    mono->MoveSpriteRotation("b", 30);
    mono->MoveSpriteScale("b", 2, 0.5f);
    EXPECT_FLOAT_EQ(record.attachment->x, 3);
    EXPECT_FLOAT_EQ(record.attachment->y, 4);
    EXPECT_FLOAT_EQ(record.attachment->rotation, 30);
    EXPECT_FLOAT_EQ(record.attachment->scaleY, 0.5f);
    // The requested position is multiplied by the root bone's scale when the call is made: 3 times
    // 2 gives 6.
    skeleton->RootBone()->scaleX = 2;
    mono->MoveSpritePosition("b", 3, 4);
    EXPECT_FLOAT_EQ(record.attachment->x, 6) << "in the root bone's scale";
    mono->MoveSpritePosition("unknown", 1, 1);  // nothing
}

TEST_F(SpritesAndBonesTest, TheSameSpriteMovesToAnotherSlotAnotherSpriteReplacesIt) {
    auto sprite = NewSprite("badge");
    // Both original entries have to be taken before the first AddSprite, since afterwards the same
    // lookup returns the sprite's attachment.
    auto bodySetup = SkinEntry("body");
    auto hatSetup = SkinEntry("hat");
    ASSERT_TRUE(mono->AddSprite(sprite, "b", "body"));
    auto attachment = mono->m_sprites.at("b").attachment;
    // The same sprite under the same key moves its record instead of building a new one, and the
    // skin entry of the slot it leaves is restored.
    EXPECT_TRUE(mono->AddSprite(sprite, "b", "hat"));
    EXPECT_EQ(mono->m_sprites.at("b").slotName, "hat");
    EXPECT_EQ(mono->m_sprites.at("b").attachment, attachment) << "the same record";
    ASSERT_NE(bodySetup, nullptr);
    EXPECT_EQ(SkinEntry("body"), bodySetup) << "its entry moved, the one it covered is back";
    EXPECT_EQ(SkinEntry("hat"), attachment);
    EXPECT_NE(skeleton->FindSlot("hat")->GetAttachment(), attachment)
        << "the slot's attachment is not changed";

    // A weak pointer, so the test itself does not keep the old material alive. The raw address
    // beside it is only compared, never followed.
    std::weak_ptr<Engine::Material> oldMaterial = mono->m_sprites.at("b").material;
    Engine::Material* oldRaw = oldMaterial.lock().get();
    auto other = NewSprite("star");
    ASSERT_TRUE(mono->AddSprite(other, "b", "hat"));
    EXPECT_NE(mono->m_sprites.at("b").material.get(), oldRaw) << "a new material";
    // Two outcomes are accepted: the object is freed, or something still holds it but it is
    // already marked as destroyed.
    EXPECT_TRUE(oldMaterial.expired() || !oldMaterial.lock()->IsAlive()) << "the old one destroyed";
    EXPECT_EQ(mono->m_sprites.at("b").sprite, other);
    mono->RemoveSprite("b");
    // The replacement sprite must not take its predecessor's attachment for the covered entry;
    // otherwise removing it would bring back a sprite whose material is destroyed.
    EXPECT_EQ(SkinEntry("hat"), hatSetup) << "what the first sprite covered";
}

// A sprite is stored in the skin under the slot's setup attachment name, so a slot without that
// name has no key to use. Refused calls, for a missing slot or a null sprite as well, return false
// and leave no record behind.
TEST_F(SpritesAndBonesTest, SpritesNeedASlotWithASetupAttachment) {
    auto sprite = NewSprite("badge");
    EXPECT_FALSE(mono->AddSprite(sprite, "b", "face_R_ear")) << "its setup names no attachment";
    EXPECT_FALSE(mono->AddSprite(sprite, "b", "nope"));
    EXPECT_FALSE(mono->AddSprite(sprite, "b", ""));
    EXPECT_FALSE(mono->AddSprite(nullptr, "b", "body"));
    EXPECT_TRUE(mono->m_sprites.empty());
}

TEST_F(SpritesAndBonesTest, RemovingSpritesPutsBackWhatTheyCoveredAndDestroysTheirMaterials) {
    auto bodySetup = SkinEntry("body");
    auto hatSetup = SkinEntry("hat");
    ASSERT_TRUE(bodySetup && hatSetup);
    ASSERT_TRUE(mono->AddSprite(NewSprite("one"), "one", "body"));
    ASSERT_TRUE(mono->AddSprite(NewSprite("two"), "two", "hat"));
    // Holding a shared pointer keeps the object readable after the removal, so IsAlive can report
    // that it was destroyed rather than merely released.
    auto material = mono->m_sprites.at("one").material;
    mono->RemoveSprite("one");
    EXPECT_FALSE(material->IsAlive()) << "destroyed at once";
    EXPECT_EQ(SkinEntry("body"), bodySetup) << "the entry it covered is back";
    EXPECT_EQ(skeleton->FindSlot("body")->GetAttachment(), bodySetup) << "and shown";
    EXPECT_EQ(mono->m_sprites.count("one"), 0u);
    mono->RemoveSprite("one");  // nothing

    // The UI hook draws a sprite's texture with the renderer's own material.
    auto texture = mono->m_sprites.at("two").texture;
    EXPECT_EQ(mono->CreateUIMaterial(texture), nullptr);
    // One sprite is still in place here, so the reset has to remove it and restore the covered
    // entry by itself.
    mono->Revert(Stage(), 1);
    EXPECT_TRUE(mono->m_sprites.empty());
    EXPECT_EQ(SkinEntry("hat"), hatSetup);
    EXPECT_EQ(skeleton->FindSlot("hat")->GetAttachment(), hatSetup) << "the setup pose shows it again";
}

// Two sprites stacked in one slot, taken off in either order: the slot's own
// entry comes back, never a sprite whose material is gone.
TEST_F(SpritesAndBonesTest, StackedSpritesComeOffInEitherOrder) {
    // Taken once, outside the loop, so the second round also shows that the first left the slot as
    // it found it.
    auto hatSetup = SkinEntry("hat");
    for (const bool lowerFirst : {true, false}) {
        SCOPED_TRACE(lowerFirst ? "lower first" : "upper first");
        ASSERT_TRUE(mono->AddSprite(NewSprite("lower"), "lower", "hat"));
        ASSERT_TRUE(mono->AddSprite(NewSprite("upper"), "upper", "hat"));
        // Copied now because the record, and with it the lookup by key, is gone once the sprite is
        // removed.
        auto upper = mono->m_sprites.at("upper").attachment;
        mono->RemoveSprite(lowerFirst ? "lower" : "upper");
        // With the upper sprite left it stays on top; with the lower one left it comes back into
        // the entry. Only the chosen branch is evaluated, so the lookup of a removed record, which
        // would throw, does not happen.
        EXPECT_EQ(SkinEntry("hat"), lowerFirst ? upper : mono->m_sprites.at("lower").attachment);
        // When the lower sprite went first, the upper one must now restore the slot's own entry,
        // not the attachment it was placed over.
        mono->RemoveSprite(lowerFirst ? "upper" : "lower");
        EXPECT_EQ(SkinEntry("hat"), hatSetup);
        EXPECT_EQ(skeleton->FindSlot("hat")->GetAttachment(), hatSetup);
    }
}

TEST_F(SpritesAndBonesTest, BoneOffsetsAreRememberedOnceAndResetTogether) {
    Spine::Bone* hip = skeleton->FindBone("hip");
    mono->SetBonePosition("hip", 1, 2);
    mono->SetBonePosition("hip", 3, 4);
    mono->SetBoneRotation("hip", 15);
    mono->SetBoneScale("hip", 0.5f, 0.25f);
    mono->SetBonePosition("no-such-bone", 1, 1);
    // Four calls on hip leave one entry, and the unknown bone adds none, so the list holds each
    // bone to reset once.
    EXPECT_THAT(mono->m_customBones, ::testing::ElementsAre(hip));
    EXPECT_FLOAT_EQ(hip->OffsetX, 3) << "offsets replace earlier ones";
    EXPECT_FLOAT_EQ(hip->OffsetY, 4);
    EXPECT_FLOAT_EQ(hip->OffsetRotation, 15);
    EXPECT_FLOAT_EQ(hip->OffsetScaleY, 0.25f);
    // Offsets are only stored by the setters; they reach the world position when the transforms
    // are computed, here 0.05 + 3 = 3.05.
    skeleton->UpdateWorldTransform();
    EXPECT_FLOAT_EQ(hip->worldX, 0.05f + 3) << "added to the setup x (0.05 at scale 0.01)";

    mono->ResetCustomBones();
    EXPECT_TRUE(mono->m_customBones.empty());
    EXPECT_EQ(hip->OffsetX, 0);
    EXPECT_EQ(hip->OffsetRotation, 0);
    // The neutral scale offset is 0, not 1.
    EXPECT_EQ(hip->OffsetScaleX, 0);
}

TEST_F(SpritesAndBonesTest, IgnoredBonesStayWhileTheAnimationRuns) {
    mono->SetBoneIgnoreTSR("hip", true);
    mono->AnimationState()->SetAnimation(0, "walk", true);
    Step(5);
    EXPECT_FLOAT_EQ(skeleton->FindBone("hip")->rotation, 0) << "the rotate timeline leaves it";
    // Clearing the list does not move the bone by itself; the still running walk takes hold of it
    // again in the steps that follow.
    mono->ClearBoneIgnoreTSR();
    EXPECT_TRUE(skeleton->IgnoreTSRBones().empty());
    Step(2);
    EXPECT_GT(skeleton->FindBone("hip")->rotation, 0);
}

TEST_F(SpritesAndBonesTest, HideSlotShowsThePreviousListAgain) {
    // The list may name slots that do not exist; nope is passed over and body is still hidden.
    const std::vector<std::string> first{"body", "nope"};
    const std::vector<std::string> second{"hat"};
    mono->HideSlot(&first);
    EXPECT_TRUE(skeleton->FindSlot("body")->hide);
    mono->HideSlot(&second);
    EXPECT_FALSE(skeleton->FindSlot("body")->hide) << "shown again";
    EXPECT_TRUE(skeleton->FindSlot("hat")->hide);
    // A null list shows everything again and leaves no remembered names, which is nullopt rather
    // than an empty list.
    mono->HideSlot(nullptr);
    EXPECT_FALSE(skeleton->FindSlot("hat")->hide);
    EXPECT_EQ(mono->_hide_slot_names, std::nullopt);

    mono->HideSlot(&second);
    mono->Revert(Stage(), 1);
    EXPECT_FALSE(skeleton->FindSlot("hat")->hide) << "the reset shows every hidden slot";
}

}  // namespace
}  // namespace TesselTest
