// The pose of one skeleton: bones with their local and world transforms,
// slots with colours, attachment and deform, and the IK, transform and path
// constraints, updated in the order UpdateCache works out.
//
// Bones carry additive offsets on top of their local pose (animations keep
// writing the pose without them) and may ignore animated translation,
// rotation and scale. Slots may be hidden or pinned to an attachment. Main
// thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "characters/runtime/Attachments.h"
#include "characters/runtime/ExposedList.h"
#include "characters/runtime/SkeletonData.h"

namespace Spine {

class Skeleton;

// Something UpdateWorldTransform runs, in the order of the update cache.
class IUpdatable {
  public:
    virtual ~IUpdatable() = default;
    virtual void Update() = 0;
    virtual bool IsActive() const = 0;
};

class Bone : public IUpdatable {
  public:
    Bone(BoneData& data, Skeleton& skeleton, Bone* parent);

    // World y grows downwards: every skeleton's y scale acts negated
    // (Skeleton::EffectiveScaleY). One setting for all skeletons; main thread.
    static inline bool yDown = false;

    BoneData& Data() const { return *data_; }
    Skeleton& GetSkeleton() const { return *skeleton_; }
    Bone* Parent() const { return parent_; }
    const ExposedList<Bone*>& Children() const { return children_; }
    bool IsActive() const override { return active; }

    // The local pose plus the offsets, into the world transform.
    void Update() override { UpdateWorldTransform(); }
    void UpdateWorldTransform();
    // Adds the offsets to the values given, then computes the world transform.
    void UpdateWorldTransform(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                              float shearY);
    // The world transform from values that are already applied (offsets
    // included): the constraints' road, which must not add the offsets twice.
    void UpdateWorldTransformApplied(float x, float y, float rotation, float scaleX, float scaleY,
                                     float shearX, float shearY);
    // Applied values from the world transform.
    void UpdateAppliedTransform();
    void SetToSetupPose();

    void WorldToLocal(float worldX, float worldY, float& localX, float& localY) const;
    void LocalToWorld(float localX, float localY, float& worldX, float& worldY) const;
    float WorldToLocalRotation(float worldRotation) const;
    float LocalToWorldRotation(float localRotation) const;
    // Rotates the world transform; the applied values become stale.
    void RotateWorld(float degrees);
    float WorldToLocalRotationX() const;
    float WorldToLocalRotationY() const;
    float WorldRotationX() const;
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;

    // Offsets: 0 means no change.
    void ResetOffset();
    bool IgnoreTSR() const { return ignoreTSR_; }
    // true also puts x, y, rotation and scale back to the setup values.
    void IgnoreTSR(bool ignore);

    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    bool appliedValid = false;
    float a = 1, b = 0, worldX = 0, c = 0, d = 1, worldY = 0;
    float OffsetX = 0, OffsetY = 0, OffsetRotation = 0, OffsetScaleX = 0, OffsetScaleY = 0, OffsetShearX = 0,
          OffsetShearY = 0;
    bool sorted = false, active = false;

  private:
    friend class Skeleton;
    BoneData* data_;
    Skeleton* skeleton_;
    Bone* parent_;
    ExposedList<Bone*> children_;
    bool ignoreTSR_ = false;
};

class Slot {
  public:
    Slot(SlotData& data, Bone& bone);

    SlotData& Data() const { return *data_; }
    Bone& GetBone() const { return *bone_; }
    Skeleton& GetSkeleton() const { return bone_->GetSkeleton(); }

    const std::shared_ptr<Attachment>& GetAttachment() const { return attachment_; }
    // A different attachment restarts the attachment time and clears the deform.
    void SetAttachment(std::shared_ptr<Attachment> attachment);
    // Sets the attachment and pins it: SetToSetupPose keeps it. None unpins.
    void SetCustomAttachment(std::shared_ptr<Attachment> attachment);
    const std::shared_ptr<Attachment>& customAttachment() const { return customAttachment_; }
    float AttachmentTime() const;
    void AttachmentTime(float time);
    void SetToSetupPose();
    // Not hidden and on an active bone.
    bool IsVisible() const { return !hide && bone_->active; }

    float r = 1, g = 1, b = 1, a = 1;
    float r2 = 0, g2 = 0, b2 = 0;
    bool hasSecondColor = false;
    bool hide = false;
    ExposedList<float> deform;
    int attachmentState = 0;

  private:
    SlotData* data_;
    Bone* bone_;
    std::shared_ptr<Attachment> attachment_;
    std::shared_ptr<Attachment> customAttachment_;
    float attachmentTime_ = 0;
};

class IkConstraint : public IUpdatable {
  public:
    IkConstraint(IkConstraintData& data, Skeleton& skeleton);
    IkConstraintData& Data() const { return *data_; }
    bool IsActive() const override { return active; }
    void Update() override { Apply(); }
    void Apply();

    // One bone pointing at the target.
    static void Apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
                      float alpha);
    // Two bones reaching the target, bent in bendDir.
    static void Apply(Bone& parent, Bone& child, float targetX, float targetY, int bendDir, bool stretch,
                      float softness, float alpha);

    ExposedList<Bone*> bones;
    Bone* target = nullptr;
    int bendDirection = 1;
    bool compress = false, stretch = false;
    float mix = 1, softness = 0;
    bool active = false;

  private:
    IkConstraintData* data_;
};

class TransformConstraint : public IUpdatable {
  public:
    TransformConstraint(TransformConstraintData& data, Skeleton& skeleton);
    TransformConstraintData& Data() const { return *data_; }
    bool IsActive() const override { return active; }
    void Update() override { Apply(); }
    void Apply();
    // The mixes back to the data's; the offset mixes stay.
    void Reset();

    ExposedList<Bone*> bones;
    Bone* target = nullptr;
    float rotateMix = 0, translateMix = 0, scaleMix = 0, shearMix = 0;
    // Added to the mixes above; set by code only.
    float OffsetRotateMix = 0, OffsetTranslateMix = 0, OffsetScaleMix = 0, OffsetShearMix = 0;
    bool active = false;

  private:
    void ApplyAbsoluteWorld();
    void ApplyRelativeWorld();
    void ApplyAbsoluteLocal();
    void ApplyRelativeLocal();
    TransformConstraintData* data_;
};

class PathConstraint : public IUpdatable {
  public:
    PathConstraint(PathConstraintData& data, Skeleton& skeleton);
    PathConstraintData& Data() const { return *data_; }
    bool IsActive() const override { return active; }
    void Update() override { Apply(); }
    void Apply();

    ExposedList<Bone*> bones;
    Slot* target = nullptr;
    float position = 0, spacing = 0, rotateMix = 0, translateMix = 0;
    bool active = false;

  private:
    const std::vector<float>& ComputeWorldPositions(PathAttachment& path, int spacesCount, bool tangents,
                                                    bool percentPosition, bool percentSpacing);
    PathConstraintData* data_;
    std::vector<float> spaces_, positions_, world_, curves_, lengths_, segments_;
};

class Skeleton {
  public:
    explicit Skeleton(std::shared_ptr<SkeletonData> data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    SkeletonData& Data() const { return *data_; }
    const std::shared_ptr<SkeletonData>& SharedData() const { return data_; }
    const ExposedList<Bone*>& Bones() const { return bonePtrs_; }
    const ExposedList<Slot*>& Slots() const { return slotPtrs_; }
    ExposedList<Slot*>& DrawOrder() { return drawOrder_; }
    const ExposedList<Slot*>& DrawOrder() const { return drawOrder_; }
    const ExposedList<IkConstraint*>& IkConstraints() const { return ikPtrs_; }
    const ExposedList<TransformConstraint*>& TransformConstraints() const { return transformPtrs_; }
    const ExposedList<PathConstraint*>& PathConstraints() const { return pathPtrs_; }
    const ExposedList<IUpdatable*>& UpdateCacheList() const { return updateCache_; }
    Bone* RootBone() const { return bonePtrs_.empty() ? nullptr : bonePtrs_[0]; }

    // Orders bones and constraints for UpdateWorldTransform; call after
    // changing the skin, the constraints or the bone hierarchy.
    void UpdateCache();
    void UpdateWorldTransform();
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();

    Bone* FindBone(std::string_view boneName) const;
    int FindBoneIndex(std::string_view boneName) const;
    Slot* FindSlot(std::string_view slotName) const;
    int FindSlotIndex(std::string_view slotName) const;
    IkConstraint* FindIkConstraint(std::string_view constraintName) const;
    TransformConstraint* FindTransformConstraint(std::string_view constraintName) const;
    PathConstraint* FindPathConstraint(std::string_view constraintName) const;

    const std::shared_ptr<Spine::Skin>& GetSkin() const { return skin_; }
    // The same as SetSkin(skin, false).
    void Skin(std::shared_ptr<Spine::Skin> skin) { SetSkin(std::move(skin), false); }
    // Every slot with a setup attachment takes the new skin's attachment of
    // that name (none when the skin lacks it); the skin gets a new change
    // token. The same skin without force does nothing.
    void SetSkin(std::shared_ptr<Spine::Skin> skin, bool force);
    // SpineException "Skin not found: " + name for an unknown name.
    void SetSkin(std::string_view skinName);

    // From the current skin, then the default skin; null when neither has it.
    std::shared_ptr<Attachment> GetAttachment(std::string_view slotName,
                                              std::string_view attachmentName) const;
    std::shared_ptr<Attachment> GetAttachment(int slotIndex, std::string_view attachmentName) const;
    // hasName false clears the attachment. SpineException for an unknown slot
    // or attachment.
    void SetAttachment(std::string_view slotName, std::string_view attachmentName, bool hasName = true);

    void SetBoneIgnoreTSR(std::string_view boneName, bool ignore);
    void ClearBoneIgnoreTSR();
    const ExposedList<Bone*>& IgnoreTSRBones() const { return m_IgnoreTSRBones; }

    // Axis-aligned bounds of the region and mesh attachments of active bones.
    // No such attachment gives 0 for all four.
    void GetBounds(float& x, float& y, float& width, float& height, std::vector<float>& vertexBuffer) const;

    void Update(float delta) { time += delta; }

    float r = 1, g = 1, b = 1, a = 1;
    float time = 0;
    float ScaleX = 1, ScaleY = 1;
    float x = 0, y = 0;
    // The y scale the world transform uses: ScaleY, negated under Bone::yDown.
    float EffectiveScaleY() const { return Bone::yDown ? -ScaleY : ScaleY; }

  private:
    void SortIkConstraint(IkConstraint& constraint);
    void SortTransformConstraint(TransformConstraint& constraint);
    void SortPathConstraint(PathConstraint& constraint);
    void SortPathConstraintAttachment(const Spine::Skin& skin, int slotIndex, Bone& slotBone);
    void SortPathConstraintAttachment(const Attachment* attachment, Bone& slotBone);
    void SortBone(Bone& bone);
    static void SortReset(const ExposedList<Bone*>& bones);
    // Whether the bone was put in the update cache during this sort.
    bool InUpdateCache(const Bone& bone) const;
    bool ConstraintInSkin(const ConstraintData& data) const;

    std::shared_ptr<SkeletonData> data_;
    std::vector<std::unique_ptr<Bone>> bones_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<std::unique_ptr<IkConstraint>> ik_;
    std::vector<std::unique_ptr<TransformConstraint>> transform_;
    std::vector<std::unique_ptr<PathConstraint>> path_;
    ExposedList<Bone*> bonePtrs_;
    ExposedList<Slot*> slotPtrs_;
    ExposedList<Slot*> drawOrder_;
    ExposedList<IkConstraint*> ikPtrs_;
    ExposedList<TransformConstraint*> transformPtrs_;
    ExposedList<PathConstraint*> pathPtrs_;
    ExposedList<IUpdatable*> updateCache_;
    ExposedList<Bone*> updateCacheReset_;
    std::vector<char> boneInCache_;  // by bone index, while the update cache is sorted
    ExposedList<Bone*> m_IgnoreTSRBones;
    std::shared_ptr<Spine::Skin> skin_;
};

// World positions of attachment vertices.
// Region: four corners (bottom right, bottom left, upper left, upper right),
// x then y, from offset on with the stride given.
void ComputeWorldVertices(const RegionAttachment& region, const Bone& bone, float* worldVertices, int offset,
                          int stride);
// count values (2 per vertex) from vertex value start; the slot's deform is
// used when it has the attachment's whole deform length. Values outside the
// attachment are left out.
void ComputeWorldVertices(const VertexAttachment& attachment, const Slot& slot, int start, int count,
                          float* worldVertices, int offset, int stride);
// The number of deformable values: x, y per vertex.
int DeformLength(const VertexAttachment& attachment);

}  // namespace Spine
