// The setup data of a skeleton: bones, slots, skins, events, animations and
// constraints. The definition lists are shared objects (a per-instance copy of
// a skeleton data shares them), and so is the mutex that guards the event and
// animation lists: every access to those two lists through SkeletonData takes
// it, because run-time animations may be read on the background worker.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "characters/runtime/ExposedList.h"

namespace Spine {

class Attachment;
class Animation;

enum class TransformMode {
    Normal = 0,
    OnlyTranslation,
    NoRotationOrReflection,
    NoScale,
    NoScaleOrReflection
};
enum class BlendMode { Normal = 0, Additive, Multiply, Screen };
enum class PositionMode { Fixed = 0, Percent };
enum class SpacingMode { Length = 0, Fixed, Percent };
enum class RotateMode { Tangent = 0, Chain, ChainScale };

struct BoneData {
    BoneData(int index, std::string name, BoneData* parent);

    int index;
    std::string name;
    BoneData* parent;  // owned by the same bone list
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    TransformMode transformMode = TransformMode::Normal;
    bool skinRequired = false;
    float r = 0.61f, g = 0.61f, b = 0.61f, a = 1;  // editor colour
};

struct SlotData {
    SlotData(int index, std::string name, BoneData* boneData);

    int index;
    std::string name;
    BoneData* boneData;
    float r = 1, g = 1, b = 1, a = 1;
    float r2 = 0, g2 = 0, b2 = 0;
    bool hasSecondColor = false;
    std::string attachmentName;
    bool hasAttachmentName = false;  // attachmentName is set (it may be "")
    BlendMode blendMode = BlendMode::Normal;
};

struct EventData {
    explicit EventData(std::string name);

    std::string name;
    int Int = 0;
    float Float = 0;
    std::string String;
    std::string AudioPath;
    bool hasAudioPath = false;
    float Volume = 1, Balance = 0;
};

enum class ConstraintKind { Ik, Transform, Path };

struct ConstraintData {
    ConstraintData(ConstraintKind kind, std::string name);
    virtual ~ConstraintData() = default;

    ConstraintKind kind;
    std::string name;
    int order = 0;
    bool skinRequired = false;
};

struct IkConstraintData : ConstraintData {
    explicit IkConstraintData(std::string name) : ConstraintData(ConstraintKind::Ik, std::move(name)) {}
    std::vector<BoneData*> bones;
    BoneData* target = nullptr;
    int bendDirection = 1;
    bool compress = false, stretch = false, uniform = false;
    float mix = 1, softness = 0;
};

struct TransformConstraintData : ConstraintData {
    explicit TransformConstraintData(std::string name)
        : ConstraintData(ConstraintKind::Transform, std::move(name)) {}
    std::vector<BoneData*> bones;
    BoneData* target = nullptr;
    float rotateMix = 0, translateMix = 0, scaleMix = 0, shearMix = 0;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    bool relative = false, local = false;
};

struct PathConstraintData : ConstraintData {
    explicit PathConstraintData(std::string name) : ConstraintData(ConstraintKind::Path, std::move(name)) {}
    std::vector<BoneData*> bones;
    SlotData* target = nullptr;
    PositionMode positionMode = PositionMode::Fixed;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0, position = 0, spacing = 0, rotateMix = 0, translateMix = 0;
    // Fixed positions, and length or fixed spacings, are in skeleton units: a
    // reader's scale applies to them and to their keys.
    bool PositionScales() const { return positionMode == PositionMode::Fixed; }
    bool SpacingScales() const {
        return spacingMode == SpacingMode::Length || spacingMode == SpacingMode::Fixed;
    }
};

// A skin entry's key: slot index and attachment name.
struct SkinEntry {
    int slotIndex = 0;
    std::string name;
    bool operator==(const SkinEntry& other) const {
        return slotIndex == other.slotIndex && name == other.name;
    }
};
struct SkinEntryHash {
    size_t operator()(const SkinEntry& e) const {
        return std::hash<std::string>()(e.name) * 37u + static_cast<size_t>(e.slotIndex);
    }
};

class Skin {
  public:
    // Throws SpineException "name cannot be null." for a missing name.
    explicit Skin(const char* name);
    explicit Skin(std::string name);

    const std::string& Name() const { return name_; }
    // The part of the name after its last "/"; region lookups by skin use it.
    const std::string& SkinName() const { return skinName_; }

    void SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> attachment);
    std::shared_ptr<Attachment> GetAttachment(int slotIndex, const std::string& name) const;
    void RemoveAttachment(int slotIndex, const std::string& name);
    // The entries of one slot, in order.
    std::vector<std::pair<SkinEntry, std::shared_ptr<Attachment>>> GetAttachments(int slotIndex) const;
    using AttachmentMap = OrderedMap<SkinEntry, std::shared_ptr<Attachment>, SkinEntryHash>;
    const AttachmentMap& Attachments() const { return attachments_; }
    int AttachmentCount() const { return attachments_.Count(); }
    // Appends the other skin's bones, constraints and required bones this skin
    // lacks, then copies every entry (replacing same-named ones): with deep a
    // full copy of each attachment, without it meshes become linked meshes.
    void CopySkin(const Skin& other, bool deep = false);

    ExposedList<BoneData*> Bones;
    ExposedList<ConstraintData*> Constraints;
    // Bone poses the skin brings with it (skin documents' "requireBones").
    ExposedList<std::shared_ptr<BoneData>> RequireBones;
    // Changes whenever the skin's content or use changes; compared by identity.
    std::shared_ptr<void> UpdateFlags;

  private:
    std::string name_;
    std::string skinName_;
    AttachmentMap attachments_;
};

template <class T>
using SharedList = std::shared_ptr<ExposedList<std::shared_ptr<T>>>;

class SkeletonData {
  public:
    SkeletonData();

    std::string name;
    SharedList<BoneData> bones;
    SharedList<SlotData> slots;
    ExposedList<std::shared_ptr<Skin>> skins;
    std::shared_ptr<Skin> defaultSkin;
    SharedList<IkConstraintData> ikConstraints;
    SharedList<TransformConstraintData> transformConstraints;
    SharedList<PathConstraintData> pathConstraints;
    float x = 0, y = 0, width = 0, height = 0;
    std::string version, hash;
    float fps = 30;
    std::string imagesPath, audioPath;

    // Guards the event and animation lists; shared with the lists.
    std::recursive_mutex& Mutex() const { return *mutex_; }

    BoneData* FindBone(std::string_view boneName) const;
    int FindBoneIndex(std::string_view boneName) const;
    SlotData* FindSlot(std::string_view slotName) const;
    int FindSlotIndex(std::string_view slotName) const;
    std::shared_ptr<Skin> FindSkin(std::string_view skinName) const;
    IkConstraintData* FindIkConstraint(std::string_view constraintName) const;
    TransformConstraintData* FindTransformConstraint(std::string_view constraintName) const;
    PathConstraintData* FindPathConstraint(std::string_view constraintName) const;
    int FindPathConstraintIndex(std::string_view constraintName) const;
    // Removes the first skin of that name; the default skin stays as it is.
    // The skin list is read by background animation reads (their deform
    // keys): its changes and those reads take the mutex (FindSkin,
    // RemoveSkin, and the callers that add skins).
    void RemoveSkin(std::string_view skinName);

    // Event and animation lists, under the mutex.
    std::shared_ptr<EventData> FindEvent(std::string_view eventName) const;
    void AddEvent(std::shared_ptr<EventData> eventData);
    std::vector<std::shared_ptr<EventData>> GetEvents() const;
    int EventCount() const;
    std::shared_ptr<Animation> FindAnimation(std::string_view animationName) const;
    void AddAnimation(std::shared_ptr<Animation> animation);
    // Appends the animation unless the list holds it already and releases
    // the list's spare capacity; true when it was appended.
    bool AddAnimationOnce(const std::shared_ptr<Animation>& animation);
    // Removes each of these animations from the list (the objects, not names).
    void RemoveAnimations(const std::vector<std::shared_ptr<Animation>>& animations);
    // Empties the animation list, the skeleton file's own animations included.
    void ClearAnimations();
    // Renames an animation under the mutex, so that a background read's
    // lookup by name never sees the name half written.
    void RenameAnimation(Animation& animation, std::string name);
    std::vector<std::shared_ptr<Animation>> GetAnimations() const;
    int AnimationCount() const;
    // Trims every list to its count.
    void TrimLists();
    // Only the event and animation lists, under the mutex: the part that may
    // run while a background read uses the other lists.
    void TrimEventsAndAnimations();

    // Takes this data's definition lists and mutex from source (a per-instance
    // copy shares them); the skin list stays this data's own.
    void ShareDefinitionsOf(const SkeletonData& source);

  private:
    SharedList<EventData> events_;
    SharedList<Animation> animations_;
    std::shared_ptr<std::recursive_mutex> mutex_;
};

}  // namespace Spine
