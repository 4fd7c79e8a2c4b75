#include "characters/runtime/SkinUtilities.h"

#include <algorithm>
#include <stdexcept>

#include "characters/runtime/Skeleton.h"

namespace Spine {

namespace {

template <typename T>
void AppendMissing(ExposedList<T>& into, const ExposedList<T>& from) {
    for (const T& item : from) {
        if (std::find(into.begin(), into.end(), item) == into.end())
            into.Add(item);
    }
}

IHasRendererObject* Drawn(Attachment& attachment) {
    if (auto* region = dynamic_cast<RegionAttachment*>(&attachment))
        return region;
    if (auto* mesh = dynamic_cast<MeshAttachment*>(&attachment))
        return mesh;
    return nullptr;
}

}  // namespace

void Skin::CopySkin(const Skin& other, bool deep) {
    AppendMissing(Bones, other.Bones);
    AppendMissing(Constraints, other.Constraints);
    for (const auto& bone : other.RequireBones) {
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
        if (!deep && mesh) {
            auto linked = mesh->NewLinkedMesh();
            if (!mesh->ParentMesh()) {
                // Linked to this mesh itself (it has no parent of its own).
                linked->ParentMesh(std::static_pointer_cast<MeshAttachment>(attachment));
                linked->UpdateUVs();
            }
            copy = std::move(linked);
        } else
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
    for (const auto& skin : skeleton.Data().skins) {
        if (!skin)
            continue;
        for (const auto& [entry, attachment] : skin->Attachments()) {
            IHasRendererObject* drawn = attachment ? Drawn(*attachment) : nullptr;
            if (!drawn)
                continue;
            auto found = table.find(attachment->regionName());
            if (found == table.end() || !found->second) {
                drawn->Valid = false;
                continue;
            }
            if (drawn->RendererObject != found->second)
                AttachmentRegionExtensions::SetRegion(*attachment, found->second, true);
            drawn->Valid = true;
        }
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
    clone->CopySkin(skin, !cloneMeshesAsLinked);
    return clone;
}

void SkinUtilities::Clear(Skin& skin) {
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
    attachment->UpdateOffset();
    return attachment;
}

}  // namespace Spine
