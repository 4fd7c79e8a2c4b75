// Tools over skins and attachments: the per-instance copy of skeleton data
// (shared definitions, own skins), skin copies, pointing every skin's
// attachments at a region table (with Valid), refreshing one slot from the
// skins, and pointing attachments at regions. Main thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "characters/runtime/Attachments.h"
#include "characters/runtime/SkeletonData.h"

namespace Spine {

class AnimationState;
class Skeleton;

// Region name → region, later part atlases winning.
using RegionTable = std::unordered_map<std::string, std::shared_ptr<AtlasRegion>>;

struct SkinUtilities {
    // The destination shares the source's definition lists, copies its
    // fields, and gets deep copies of every skin ("default" also becomes its
    // default skin).
    static void CopyTo(const SkeletonData& source, SkeletonData& destination);
    // Every attachment of every skin of the skeleton's data that draws a
    // region: pointed at the table's region of its region name (Valid true),
    // or made invalid when the table lacks it.
    static void SetAtlas(Skeleton& skeleton, const RegionTable& table);
    // The same for one attachment (one that draws no region is left alone).
    static void SetAtlas(Attachment& attachment, const RegionTable& table);
    // Gives a region or mesh attachment another colour, keeping the one it
    // had before its first tint; anything else is left alone.
    static void Tint(Attachment& attachment, float r, float g, float b, float a);
    // Every tinted attachment of the skin takes its colour from before the tint again.
    static void RestoreSetupColors(const Skin& skin);
    // The slot's attachment (and pinned custom attachment) from the last skin
    // that holds a valid drawn attachment for it; an unknown slot does nothing.
    static void RefreshSlot(Skeleton& skeleton, std::string_view slotName);
    // Adds the other skin's bones, constraints and attachments (shared).
    static void AddAttachments(Skin& skin, const Skin& other);
    // A new skin named `name` holding copies of the skin's entries (meshes as
    // linked meshes when cloneMeshesAsLinked).
    static std::shared_ptr<Skin> GetClonedSkin(const Skin& skin, const std::string& name,
                                               bool cloneMeshesAsLinked = true);
    // A new skin of the default skin's entries (when asked), then the
    // skeleton's current skin's; attachments shared or copied.
    static std::shared_ptr<Skin> GetClonedSkin(const Skeleton& skeleton, const std::string& newSkinName,
                                               bool includeDefaultSkin = false, bool cloneAttachments = false,
                                               bool cloneMeshesAsLinked = true);
    // The skeleton wears a clone of what it wears now (GetClonedSkin, named
    // "cloned skin"); with a state, it goes to the setup pose and the state is
    // applied again. Returns the new skin.
    static std::shared_ptr<Skin> UnshareSkin(Skeleton& skeleton, bool includeDefaultSkin,
                                             bool unshareAttachments, AnimationState* state = nullptr);
    // The source's entries into the destination: replacing same-keyed ones
    // (overwrite) or only where the destination has none; each attachment
    // shared or copied (meshes as linked meshes when cloneMeshesAsLinked).
    static void CopyTo(const Skin& source, Skin& destination, bool overwrite, bool cloneAttachments,
                       bool cloneMeshesAsLinked = true);
    // The source's entries into the destination, replacing, shared.
    static void Append(Skin& destination, const Skin& source);
    static void Clear(Skin& skin);
};

struct AttachmentCloneExtensions {
    // A copy of the attachment drawing another region: a region attachment is
    // copied, pointed at the region and, unless useOriginalRegionSize, sized
    // to it (times scale); a mesh is linked to (or, without
    // cloneMeshAsLinked, copied from) the attachment and pointed at the
    // region; anything else is copied as it is.
    // Throws std::invalid_argument for no attachment or no region.
    static std::shared_ptr<Attachment> GetRemappedClone(const std::shared_ptr<Attachment>& attachment,
                                                        const std::shared_ptr<AtlasRegion>& region,
                                                        bool cloneMeshAsLinked = true,
                                                        bool useOriginalRegionSize = false,
                                                        float scale = 0.01f);
};

struct AttachmentRegionExtensions {
    // The region a region or mesh attachment draws; none otherwise.
    static std::shared_ptr<AtlasRegion> GetRegion(const Attachment& attachment);
    // Points a region or mesh attachment at the region (Valid true, texture
    // coordinates; region attachments also update their offsets when asked).
    // Throws std::invalid_argument("region") for none.
    static void SetRegion(Attachment& attachment, const std::shared_ptr<AtlasRegion>& region,
                          bool updateOffset = true);
    // A new region attachment named after the region, drawing it at its
    // original size times scale, rotated by `rotation` degrees.
    static std::shared_ptr<RegionAttachment> ToRegionAttachment(const std::shared_ptr<AtlasRegion>& region,
                                                                float scale = 0.01f, float rotation = 0);
};

}  // namespace Spine
