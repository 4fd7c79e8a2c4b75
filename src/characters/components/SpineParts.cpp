// Sprites shown in slots, bone offsets, bones that animation leaves alone,
// and hidden slots. A sprite is a region attachment drawn with its own copy
// of the prop source material; it is entered in the skeleton's skin under
// the slot's setup attachment name, so that the animation's own attachment
// keys show it too, and the entry it covers there is put back when it goes.
#include <algorithm>
#include <mutex>

#include "characters/components/SpineManager.h"
#include "characters/components/SpineMono.h"
#include "characters/runtime/Attachments.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SkeletonData.h"
#include "characters/runtime/scene/SpriteTools.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace TesselFrameWork {
namespace SpineInterface {

// ---- Sprites ----

std::shared_ptr<Spine::Skin> SpineMono::SpriteSkin() const {
    // The skin the skeleton wears comes before the data's default one, so a sprite is entered in
    // the skin in use. The result can be null, and Cover then enters nothing: the sprite shows
    // only through its slot, and Uncover later has nothing to put back.
    Spine::Skeleton* skeleton = Skeleton();
    if (!skeleton)
        return nullptr;
    if (skeleton->GetSkin())
        return skeleton->GetSkin();
    return skeleton->Data().defaultSkin;
}

// A background animation read may be looking at the skin's entries, hence
// the skeleton data's mutex around every change of them.
void SpineMono::Cover(SpriteAsset& record, const std::shared_ptr<Spine::Skin>& skin,
                      const Spine::Slot& slot) {
    if (!skin)
        return;
    std::lock_guard lock(slot.GetSkeleton().Data().Mutex());
    const int index = slot.Data().index;
    const std::string& name = slot.Data().attachmentName;
    std::shared_ptr<Spine::Attachment> current = skin->GetAttachment(index, name);
    // Without this return a second call would store the sprite's own attachment as the one it
    // covers, and Uncover would put the sprite back instead of removing it.
    if (current == record.attachment)
        return;  // entered there already
    // Skin, slot index and entry name are noted together, because Uncover finds the entry by them
    // alone, even after the record's slotName has changed.
    record.skin = skin;
    record.slotIndex = index;
    record.entryName = name;
    record.covered = std::move(current);
    skin->SetAttachment(index, name, record.attachment);
}

// Takes the sprite out of its skin entry and returns the attachment that the slot should show
// afterwards, which is null when nothing lies there. The record forgets its skin and its covered
// attachment, so a second call changes nothing and returns null.
std::shared_ptr<Spine::Attachment> SpineMono::Uncover(SpriteAsset& record) {
    std::shared_ptr<Spine::Skin> skin = record.skin.lock();
    std::shared_ptr<Spine::Attachment> covered = std::move(record.covered);
    record.skin.reset();
    record.covered.reset();
    if (!skin)
        return nullptr;
    // The mutex is recursive, so a caller on this thread may already hold it. Without
    // m_skeletonData the work goes on unlocked.
    std::unique_lock<std::recursive_mutex> lock;
    if (m_skeletonData)
        lock = std::unique_lock(m_skeletonData->Mutex());
    std::shared_ptr<Spine::Attachment> current = skin->GetAttachment(record.slotIndex, record.entryName);
    // The entry still holds this sprite, so what it covered returns to it. If it covered nothing,
    // the entry is removed rather than left holding null.
    if (current == record.attachment) {
        if (covered)
            skin->SetAttachment(record.slotIndex, record.entryName, covered);
        else
            skin->RemoveAttachment(record.slotIndex, record.entryName);
        return covered;
    }
    // Another sprite covers this one since: it covers what this one covered.
    for (auto& [name, other] : m_sprites) {
        // Say A covers X and B covers A. When A goes, B's covered changes from A to X, and the
        // entry, still B, is returned. Removing B later then brings back X and not the vanished A.
        if (&other != &record && other.covered && other.covered == record.attachment) {
            other.covered = std::move(covered);
            break;
        }
    }
    return current;
}

// Shows the sprite in a slot under the name sp_name. False means that the sprite, skeleton, slot,
// setup attachment name, source material or region attachment was lacking. The slot needs a setup
// attachment name, since that is the skin entry Cover writes to.
bool SpineMono::AddSprite(const std::shared_ptr<Engine::Sprite>& sprite, const std::string& sp_name,
                          const std::string& slotName, float scale) {
    Spine::Skeleton* skeleton = Skeleton();
    if (slotName.empty() || !skeleton || !sprite)
        return false;
    Spine::Slot* slot = skeleton->FindSlot(slotName);
    if (!slot || !slot->Data().hasAttachmentName || slot->Data().attachmentName.empty())
        return false;
    std::shared_ptr<Spine::Skin> skin = SpriteSkin();

    auto existing = m_sprites.find(sp_name);
    if (existing != m_sprites.end() && existing->second.sprite == sprite) {
        SpriteAsset& record = existing->second;
        if (record.slotName != slotName) {
            Uncover(record);
            record.slotName = slotName;
        }
        Cover(record, skin, *slot);
        return true;
    }
    // Another sprite under this name has to go first: its skin entry must be given back and its
    // material destroyed before the record is overwritten below. If a later step fails, the name
    // is left without a sprite.
    if (existing != m_sprites.end())
        RemoveSprite(sp_name);

    SpineManager* manager = SpineManager::Current();
    std::shared_ptr<Engine::Material> source =
        manager ? manager->GetMat(isUI, AtlasColorInfo::COLOR_TYPE_PROP) : nullptr;
    if (!source)
        return false;
    std::shared_ptr<Engine::Texture> texture = sprite->texture();
    auto material = Engine::Material::Copy(*source);
    if (texture)
        material->SetName(texture->Name());
    material->SetMainTexture(texture);
    std::shared_ptr<Spine::RegionAttachment> attachment =
        Spine::Scene::SpriteTools::ToRegionAttachment(*sprite, material, 0);
    if (!attachment) {
        // No record owns the material copy yet, so RemoveSprite could not destroy it later; it has
        // to be destroyed here.
        Engine::Object::DestroyImmediate(material.get());
        return false;
    }
    // This scale goes into the size itself, while MoveSpriteScale writes scaleX and scaleY. A
    // width of 40 with scale 0.5 becomes 20 and stays 20 whatever factors are set later.
    attachment->width *= scale;
    attachment->height *= scale;
    // The slot is set directly so that the sprite shows at once; the skin entry made below serves
    // later lookups by name.
    slot->SetAttachment(attachment);
    SpriteAsset& record = m_sprites[sp_name];
    record = SpriteAsset{};
    record.sprite = sprite;
    record.texture = texture;
    record.material = material;
    record.attachment = attachment;
    record.slotName = slotName;
    Cover(record, skin, *slot);
    // This must follow the filling of the record, since MoveSpriteScale looks it up by name. It
    // brings in the root bone's scale and calls UpdateOffset after the change of width and height.
    MoveSpriteScale(sp_name, 1, 1);
    return true;
}

void SpineMono::RemoveSprite(const std::string& sp_name) {
    auto found = m_sprites.find(sp_name);
    if (found == m_sprites.end())
        return;
    // Uncover runs while the record is still in the map and complete. It may pass the covered
    // attachment on to another record, and it tells what the slot is to show.
    std::shared_ptr<Spine::Attachment> shown = Uncover(found->second);
    SpriteAsset record = std::move(found->second);
    m_sprites.erase(found);
    if (Spine::Skeleton* skeleton = Skeleton()) {
        if (Spine::Slot* slot = skeleton->FindSlot(record.slotName))
            slot->SetAttachment(shown);
    }
    // The material is destroyed last, after the slot has been given its other attachment.
    if (record.material)
        Engine::Object::DestroyImmediate(record.material.get());
}

void SpineMono::RemoveAllSprite() {
    // The name passed is the key inside the very node that RemoveSprite erases. RemoveSprite must
    // therefore not read sp_name after its erase, and works from the moved record instead.
    while (!m_sprites.empty())
        RemoveSprite(m_sprites.begin()->first);
}

void SpineMono::RestoreSetupColors() {
    Spine::Skeleton* skeleton = Skeleton();
    if (!skeleton)
        return;
    // A worn skin that is also listed here is restored twice, so the restore has to bear
    // repeating.
    for (const auto& skin : skeleton->Data().skins)
        if (skin)
            Spine::SkinUtilities::RestoreSetupColors(*skin);
    if (const std::shared_ptr<Spine::Skin>& worn = skeleton->GetSkin())
        Spine::SkinUtilities::RestoreSetupColors(*worn);  // it may be one the data does not list
}

// Clears this character's sprites and tints out of a copy of the skeleton data, leaving the source
// and the sprite records as they are.
void SpineMono::UndoLooksInCopy(const Spine::SkeletonData& source, Spine::SkeletonData& copied) const {
    auto spriteOf = [this](const std::shared_ptr<Spine::Attachment>& attachment) -> const SpriteAsset* {
        for (const auto& [name, record] : m_sprites)
            if (attachment && record.attachment == attachment)
                return &record;
        return nullptr;
    };
    // The copy holds the source's skins in order, none left out but empty ones.
    int index = 0;
    for (const auto& skin : source.skins) {
        // The index moves on only for skins that exist: with source skins S0, null, S2, the copy's
        // skin 1 is paired with S2.
        if (!skin)
            continue;
        if (index >= copied.skins.Count())
            break;
        const std::shared_ptr<Spine::Skin>& copy = copied.skins[index++];
        if (!copy)
            continue;
        for (const auto& [name, record] : m_sprites) {
            // Only the sprite now in the entry counts. One lying under another sprite is passed
            // over, because the upper one's turn settles the entry for both.
            if (record.skin.lock() != skin ||
                skin->GetAttachment(record.slotIndex, record.entryName) != record.attachment)
                continue;
            // Under a sprite that covers another lies what that one covered.
            std::shared_ptr<Spine::Attachment> under = record.covered;
            // With B over A over X, the walk goes from A to X and stops there. The depth limit
            // ends it even if the covered links formed a ring; the entry is then removed, as no
            // plain attachment was found.
            for (size_t depth = 0; depth <= m_sprites.size(); ++depth) {
                const SpriteAsset* sprite = spriteOf(under);
                if (!sprite)
                    break;
                under = sprite->covered;
            }
            // The attachment goes in as a copy, so that the colour restore below works on the
            // copy's own attachment and not on the one the source still uses.
            if (under && !spriteOf(under))
                copy->SetAttachment(record.slotIndex, record.entryName, under->Copy());
            else
                copy->RemoveAttachment(record.slotIndex, record.entryName);
        }
        // Colours come after the entries, so that attachments just put back are restored too.
        Spine::SkinUtilities::RestoreSetupColors(*copy);
    }
}

void SpineMono::MoveSpritePosition(const std::string& sp_name, float x, float y) {
    Spine::Skeleton* skeleton = Skeleton();
    auto found = m_sprites.find(sp_name);
    if (!skeleton || !skeleton->RootBone() || found == m_sprites.end() || !found->second.attachment)
        return;
    Spine::RegionAttachment& attachment = *found->second.attachment;
    // The position is multiplied by the root's scale at the time of the call: with a root scaleX
    // of -1, an x of 10 is stored as -10. A later change of the root's scale needs a new call.
    attachment.x = skeleton->RootBone()->scaleX * x;
    attachment.y = skeleton->RootBone()->scaleY * y;
    attachment.UpdateOffset();
}

void SpineMono::MoveSpriteRotation(const std::string& sp_name, float rotation) {
    auto found = m_sprites.find(sp_name);
    if (!Skeleton() || found == m_sprites.end() || !found->second.attachment)
        return;
    found->second.attachment->rotation = rotation;
    found->second.attachment->UpdateOffset();
}

void SpineMono::MoveSpriteScale(const std::string& sp_name, float scaleX, float scaleY) {
    Spine::Skeleton* skeleton = Skeleton();
    auto found = m_sprites.find(sp_name);
    if (!skeleton || !skeleton->RootBone() || found == m_sprites.end() || !found->second.attachment)
        return;
    Spine::RegionAttachment& attachment = *found->second.attachment;
    // The factor replaces the earlier one: with a root scaleX of 0.5 and a factor of 2 the result
    // is 1, however often it is called.
    attachment.scaleX = skeleton->RootBone()->scaleX * scaleX;
    attachment.scaleY = skeleton->RootBone()->scaleY * scaleY;
    attachment.UpdateOffset();
}

// ---- Bones ----

Spine::Bone* SpineMono::CustomBone(const std::string& boneName) {
    // Finds the bone and notes it once, so that ResetCustomBones can undo its offsets. An empty or
    // unknown name gives null and the setters then do nothing.
    Spine::Skeleton* skeleton = Skeleton();
    Spine::Bone* bone = skeleton && !boneName.empty() ? skeleton->FindBone(boneName) : nullptr;
    if (bone && std::find(m_customBones.begin(), m_customBones.end(), bone) == m_customBones.end())
        m_customBones.push_back(bone);
    return bone;
}

void SpineMono::SetBonePosition(const std::string& boneName, float x, float y) {
    if (Spine::Bone* bone = CustomBone(boneName)) {
        bone->OffsetX = x;
        bone->OffsetY = y;
    }
}

void SpineMono::SetBoneRotation(const std::string& boneName, float rotation) {
    if (Spine::Bone* bone = CustomBone(boneName))
        bone->OffsetRotation = rotation;
}

void SpineMono::SetBoneScale(const std::string& boneName, float x, float y) {
    if (Spine::Bone* bone = CustomBone(boneName)) {
        bone->OffsetScaleX = x;
        bone->OffsetScaleY = y;
    }
}

void SpineMono::ResetCustomBones() {
    Spine::Skeleton* skeleton = Skeleton();
    if (!skeleton)
        return;
    // Only bones of the current skeleton: one rebuilt since has new bones.
    const auto& bones = skeleton->Bones();
    // An old pointer is only compared, never followed, until it is found among the current bones.
    // The search must stay ahead of ResetOffset.
    for (Spine::Bone* bone : m_customBones)
        if (std::find(bones.begin(), bones.end(), bone) != bones.end())
            bone->ResetOffset();
    m_customBones.clear();
}

void SpineMono::SetBoneIgnoreTSR(const std::string& bone_name, bool ignore) {
    if (Spine::Skeleton* skeleton = Skeleton())
        skeleton->SetBoneIgnoreTSR(bone_name, ignore);
}

void SpineMono::ClearBoneIgnoreTSR() {
    if (Spine::Skeleton* skeleton = Skeleton())
        skeleton->ClearBoneIgnoreTSR();
}

// ---- Slots ----

void SpineMono::HideSlot(const std::vector<std::string>* slotNames) {
    Spine::Skeleton* skeleton = SkeletonAnimation() ? Skeleton() : nullptr;
    if (!skeleton)
        return;
    // The former list is shown again before the new one is hidden. Going from {a, b} to {b, c}
    // shows a and leaves b and c hidden; in the other order b would end up visible. A null
    // slotNames just shows the former list.
    if (_hide_slot_names)
        for (const std::string& name : *_hide_slot_names)
            if (Spine::Slot* slot = skeleton->FindSlot(name))
                slot->hide = false;
    if (slotNames)
        _hide_slot_names = *slotNames;
    else
        _hide_slot_names.reset();
    if (_hide_slot_names)
        for (const std::string& name : *_hide_slot_names)
            if (Spine::Slot* slot = skeleton->FindSlot(name))
                slot->hide = true;
}

}  // namespace SpineInterface
}  // namespace TesselFrameWork
