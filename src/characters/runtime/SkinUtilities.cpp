/*
 * Builds, merges and re-points skins and their attachments, so that one skeleton can change its
 * look apart from the data it came from. Copying runs through two paths: CopySkin, which also
 * merges bone and constraint lists, and the skin overload of CopyTo, which moves attachment
 * entries only. Region changes end in AttachmentRegionExtensions::SetRegion, whether they start
 * from a region table or from a remapped clone. An attachment pointer may sit in several skins at
 * once, so an in-place change such as a tint, a new region or a Valid flag shows in each skin
 * holding it.
 */
#include "characters/runtime/SkinUtilities.h"

#include <algorithm>
#include <stdexcept>

#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Skeleton.h"

namespace Spine {

namespace {

// A mesh linked to the given one, or to its parent when it is linked itself.
std::shared_ptr<MeshAttachment> LinkedMesh(const std::shared_ptr<MeshAttachment>& mesh) {
    auto linked = mesh->NewLinkedMesh();
    // A mesh that already has a parent keeps the link NewLinkedMesh gave it. Only a parentless
    // source becomes the parent itself, and the texture coordinates are then computed after that
    // link is set.
    if (!mesh->ParentMesh()) {
        linked->ParentMesh(mesh);
        linked->UpdateUVs();
    }
    return linked;
}

template <typename T>
void AppendMissing(ExposedList<T>& into, const ExposedList<T>& from) {
    for (const T& item : from) {
        if (std::find(into.begin(), into.end(), item) == into.end())
            into.Add(item);
    }
}

// The result points into the attachment and owns nothing, so it must not outlive it. Null means
// the attachment is neither a region nor a mesh.
IHasRendererObject* Drawn(Attachment& attachment) {
    if (auto* region = dynamic_cast<RegionAttachment*>(&attachment))
        return region;
    if (auto* mesh = dynamic_cast<MeshAttachment*>(&attachment))
        return mesh;
    return nullptr;
}

template <class Coloured>
void TintColoured(Coloured& attachment, float r, float g, float b, float a) {
    SetupColor& setup = attachment.setupColor;
    // The colour is saved only on the first tint, before it is overwritten. White tinted red and
    // then blue still has white saved, so a restore skips the red in between.
    if (!setup.tinted)
        setup = {true, attachment.r, attachment.g, attachment.b, attachment.a};
    attachment.r = r, attachment.g = g, attachment.b = b, attachment.a = a;
}

template <class Coloured>
void RestoreColoured(Coloured& attachment) {
    SetupColor& setup = attachment.setupColor;
    if (!setup.tinted)
        return;
    attachment.r = setup.r, attachment.g = setup.g, attachment.b = setup.b, attachment.a = setup.a;
    // Emptying the record ends the tint: a second restore changes nothing, and the next tint saves
    // the colour current at that time.
    setup = {};
}

}  // namespace

// Merges another skin into this one. Attachments under the same slot and name are replaced, while
// bones and constraints are only added when missing. Deep gives each mesh a copy of its own;
// otherwise meshes become linked meshes, and other kinds are copied either way.
void Skin::CopySkin(const Skin& other, bool deep) {
    AppendMissing(Bones, other.Bones);
    AppendMissing(Constraints, other.Constraints);
    for (const auto& bone : other.RequireBones) {
        // Required bones are matched by name rather than with ==, so a bone of the same name held
        // as another object is not added again.
        const bool present = std::any_of(RequireBones.begin(), RequireBones.end(), [&](const auto& mine) {
            return mine && bone && mine->name == bone->name;
        });
        if (!present)
            RequireBones.Add(bone);
    }
    for (const auto& [entry, attachment] : other.Attachments()) {
        if (!attachment)
            continue;
        std::shared_ptr<Attachment> copy;
        auto* mesh = dynamic_cast<const MeshAttachment*>(attachment.get());
        if (!deep && mesh)
            copy = LinkedMesh(std::static_pointer_cast<MeshAttachment>(attachment));
        else
            copy = attachment->Copy();
        SetAttachment(entry.slotIndex, entry.name, std::move(copy));
    }
}

void SkinUtilities::CopyTo(const SkeletonData& source, SkeletonData& destination) {
    destination.ShareDefinitionsOf(source);
    destination.x = source.x, destination.y = source.y;
    destination.width = source.width, destination.height = source.height;
    destination.version = source.version;
    destination.hash = source.hash;
    destination.fps = source.fps;
    destination.imagesPath = source.imagesPath;
    destination.audioPath = source.audioPath;
    // Skins are appended to whatever the destination already holds. The deep copy matters because
    // SetAtlas and Tint write into attachments, and those writes must not reach the source's
    // skins.
    for (const auto& skin : source.skins) {
        if (!skin)
            continue;
        auto copy = std::make_shared<Skin>(skin->Name());
        copy->CopySkin(*skin, true);
        destination.skins.Add(copy);
        if (copy->Name() == "default")
            destination.defaultSkin = copy;
    }
}

void SkinUtilities::SetAtlas(Skeleton& skeleton, const RegionTable& table) {
    MarkDrawSourceChanged();  // attachments may become valid or invalid in place
    for (const auto& skin : skeleton.Data().skins) {
        if (!skin)
            continue;
        // An attachment held by two skins is visited twice; the second visit finds the region
        // already set and only writes Valid again.
        for (const auto& [entry, attachment] : skin->Attachments()) {
            if (attachment)
                SetAtlas(*attachment, table);
        }
    }
}

void SkinUtilities::SetAtlas(Attachment& attachment, const RegionTable& table) {
    IHasRendererObject* drawn = Drawn(attachment);
    if (!drawn)
        return;
    auto found = table.find(attachment.regionName());
    // A name mapped to a null region counts as missing. RendererObject is left as it was, so if a
    // later table brings the same region back, setting Valid is enough.
    if (found == table.end() || !found->second) {
        drawn->Valid = false;
        return;
    }
    // Regions are compared by pointer, which spares recomputing offsets or texture coordinates
    // when nothing changed. A region edited in place is therefore not applied again here.
    if (drawn->RendererObject != found->second)
        AttachmentRegionExtensions::SetRegion(attachment, found->second, true);
    drawn->Valid = true;
}

void SkinUtilities::Tint(Attachment& attachment, float r, float g, float b, float a) {
    if (auto* region = dynamic_cast<RegionAttachment*>(&attachment))
        TintColoured(*region, r, g, b, a);
    else if (auto* mesh = dynamic_cast<MeshAttachment*>(&attachment))
        TintColoured(*mesh, r, g, b, a);
}

// The skin is const, but the attachments it points to are modified. A null attachment fails both
// casts and is passed over.
void SkinUtilities::RestoreSetupColors(const Skin& skin) {
    for (const auto& [entry, attachment] : skin.Attachments()) {
        if (auto* region = dynamic_cast<RegionAttachment*>(attachment.get()))
            RestoreColoured(*region);
        else if (auto* mesh = dynamic_cast<MeshAttachment*>(attachment.get()))
            RestoreColoured(*mesh);
    }
}

void SkinUtilities::RefreshSlot(Skeleton& skeleton, std::string_view slotName) {
    Slot* slot = skeleton.FindSlot(slotName);
    if (!slot)
        return;
    const int index = slot->Data().index;
    for (const auto& skin : skeleton.Data().skins) {
        if (!skin)
            continue;
        for (const auto& [entry, attachment] : skin->GetAttachments(index)) {
            IHasRendererObject* drawn = attachment ? Drawn(*attachment) : nullptr;
            if (drawn && drawn->RendererObject && drawn->Valid) {
                slot->SetCustomAttachment(attachment);
                // Leaves only the inner loop, so the search goes on with the next skin. If the
                // first and third skins both hold a valid attachment for the slot, the third one's
                // stays. With no match the slot is unchanged.
                break;
            }
        }
    }
}

void SkinUtilities::AddAttachments(Skin& skin, const Skin& other) {
    AppendMissing(skin.Bones, other.Bones);
    AppendMissing(skin.Constraints, other.Constraints);
    for (const auto& [entry, attachment] : other.Attachments()) {
        if (attachment)
            skin.SetAttachment(entry.slotIndex, entry.name, attachment);
    }
}

std::shared_ptr<Skin> SkinUtilities::GetClonedSkin(const Skin& skin, const std::string& name,
                                                   bool cloneMeshesAsLinked) {
    auto clone = std::make_shared<Skin>(name);
    // The flag is inverted: asking for linked meshes means a copy that is not deep.
    clone->CopySkin(skin, !cloneMeshesAsLinked);
    return clone;
}

std::shared_ptr<Skin> SkinUtilities::GetClonedSkin(const Skeleton& skeleton, const std::string& newSkinName,
                                                   bool includeDefaultSkin, bool cloneAttachments,
                                                   bool cloneMeshesAsLinked) {
    auto clone = std::make_shared<Skin>(newSkinName);
    if (includeDefaultSkin && skeleton.Data().defaultSkin)
        CopyTo(*skeleton.Data().defaultSkin, *clone, true, cloneAttachments, cloneMeshesAsLinked);
    // The active skin is copied second and overwrites, so its attachment wins where the default
    // skin has one under the same slot and name.
    if (const auto& active = skeleton.GetSkin())
        CopyTo(*active, *clone, true, cloneAttachments, cloneMeshesAsLinked);
    return clone;
}

std::shared_ptr<Skin> SkinUtilities::UnshareSkin(Skeleton& skeleton, bool includeDefaultSkin,
                                                 bool unshareAttachments, AnimationState* state) {
    auto skin = GetClonedSkin(skeleton, "cloned skin", includeDefaultSkin, unshareAttachments, true);
    // The skin must be in place before the setup pose, so that attachments are looked up in the
    // clone. Applying the state afterwards puts the animated pose back over the setup pose.
    skeleton.SetSkin(skin, false);
    if (state) {
        skeleton.SetToSetupPose();
        state->Apply(skeleton);
    }
    return skin;
}

// Without cloneAttachments both skins hold the same attachment objects, and cloneMeshesAsLinked
// has no effect. Without overwrite, an entry is kept only if the destination's attachment there is
// not null.
void SkinUtilities::CopyTo(const Skin& source, Skin& destination, bool overwrite, bool cloneAttachments,
                           bool cloneMeshesAsLinked) {
    for (const auto& [entry, attachment] : source.Attachments()) {
        if (!overwrite && destination.GetAttachment(entry.slotIndex, entry.name))
            continue;
        std::shared_ptr<Attachment> value = attachment;
        if (cloneAttachments && attachment) {
            auto mesh = std::dynamic_pointer_cast<MeshAttachment>(attachment);
            value = mesh && cloneMeshesAsLinked ? LinkedMesh(mesh) : attachment->Copy();
        }
        destination.SetAttachment(entry.slotIndex, entry.name, std::move(value));
    }
}

void SkinUtilities::Append(Skin& destination, const Skin& source) {
    CopyTo(source, destination, true, false);
}

std::shared_ptr<Attachment> AttachmentCloneExtensions::GetRemappedClone(
    const std::shared_ptr<Attachment>& attachment, const std::shared_ptr<AtlasRegion>& region,
    bool cloneMeshAsLinked, bool useOriginalRegionSize, float scale) {
    if (!attachment)
        throw std::invalid_argument("attachment");
    if (const auto* source = dynamic_cast<const RegionAttachment*>(attachment.get())) {
        auto copy = std::static_pointer_cast<RegionAttachment>(source->Copy());
        // Offsets are left alone here because the size may still change below; UpdateOffset then
        // runs once on the final size. A null region throws in this call, before its width is
        // read.
        AttachmentRegionExtensions::SetRegion(*copy, region, false);
        if (!useOriginalRegionSize) {
            // With the default scale of 0.01, a region 200 wide and 100 high gives an attachment
            // of 2 by 1.
            copy->width = static_cast<float>(region->width) * scale;
            copy->height = static_cast<float>(region->height) * scale;
        }
        copy->UpdateOffset();
        return copy;
    }
    if (auto source = std::dynamic_pointer_cast<MeshAttachment>(attachment)) {
        std::shared_ptr<MeshAttachment> copy =
            cloneMeshAsLinked ? LinkedMesh(source) : std::static_pointer_cast<MeshAttachment>(source->Copy());
        // The clone alone is pointed at the region; the source mesh keeps its own. Scale and
        // useOriginalRegionSize play no part for meshes.
        AttachmentRegionExtensions::SetRegion(*copy, region, true);
        return copy;
    }
    return attachment->Copy();
}

void SkinUtilities::Clear(Skin& skin) {
    // The keys are gathered first because removing entries while walking the same map would
    // invalidate the iteration. Bones and constraints stay in the skin.
    std::vector<SkinEntry> entries;
    for (const auto& [entry, attachment] : skin.Attachments())
        entries.push_back(entry);
    for (const auto& entry : entries)
        skin.RemoveAttachment(entry.slotIndex, entry.name);
}

std::shared_ptr<AtlasRegion> AttachmentRegionExtensions::GetRegion(const Attachment& attachment) {
    if (const auto* region = dynamic_cast<const RegionAttachment*>(&attachment))
        return region->RendererObject;
    if (const auto* mesh = dynamic_cast<const MeshAttachment*>(&attachment))
        return mesh->RendererObject;
    return nullptr;
}

// The region is checked before the attachment's kind, so null throws even for an attachment that
// draws nothing. For a mesh, updateOffset is ignored and texture coordinates are always updated.
void AttachmentRegionExtensions::SetRegion(Attachment& attachment, const std::shared_ptr<AtlasRegion>& region,
                                           bool updateOffset) {
    if (!region)
        throw std::invalid_argument("region");
    if (auto* regionAttachment = dynamic_cast<RegionAttachment*>(&attachment)) {
        ApplyRegion(*regionAttachment, region);
        if (updateOffset)
            regionAttachment->UpdateOffset();
    } else if (auto* mesh = dynamic_cast<MeshAttachment*>(&attachment)) {
        ApplyRegion(*mesh, region);
        mesh->UpdateUVs();
    }
}

std::shared_ptr<RegionAttachment> AttachmentRegionExtensions::ToRegionAttachment(
    const std::shared_ptr<AtlasRegion>& region, float scale, float rotation) {
    if (!region)
        throw std::invalid_argument("region");
    auto attachment = std::make_shared<RegionAttachment>(region->name);
    ApplyRegion(*attachment, region);
    attachment->Path = region->name;
    attachment->r = attachment->g = attachment->b = attachment->a = 1;
    attachment->width = static_cast<float>(region->originalWidth) * scale;
    attachment->height = static_cast<float>(region->originalHeight) * scale;
    attachment->rotation = rotation;
    // Comes last, since the offsets depend on the size and rotation set above. An original size of
    // 300 by 150 at scale 0.01 gives 3 by 1.5.
    attachment->UpdateOffset();
    return attachment;
}

}  // namespace Spine
