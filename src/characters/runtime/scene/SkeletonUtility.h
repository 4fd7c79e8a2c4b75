// Bone followers: scene objects that follow a skeleton's bones, made on
// request. SkeletonUtility keeps one follower per bone name (never removed);
// followers in skeleton space sit under the root follower, local-space ones
// under their parent bone's follower. The utility's position, rotation and
// scale flags gate the root follower's own updating. BoneFollower follows
// one bone by name. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace Spine {

class Bone;

namespace Scene {

class SkeletonRenderer;
class SkeletonAnimation;

class XXSkeletonUtilityBone : public Engine::Component {
  public:
    XXSkeletonUtilityBone() = default;
    XXSkeletonUtilityBone(const XXSkeletonUtilityBone&) = delete;

    SkeletonRenderer* skeletonRenderer = nullptr;
    Bone* bone = nullptr;
    Engine::Transform* cachedTransform = nullptr;
    bool isRoot = false;
    float rootScaleX = 1, rootScaleY = 1;
    bool local = false;  // false: skeleton space

    // Copies the bone's values into the follower's transform.
    void DoUpdate(bool position, bool rotation, bool scale);
};

class SkeletonUtility : public Engine::Component {
  public:
    SkeletonUtility() = default;
    SkeletonUtility(const SkeletonUtility&) = delete;

    SkeletonRenderer* skeletonRenderer = nullptr;
    std::map<std::string, XXSkeletonUtilityBone*> m_UtilityBones;
    bool isUpdatePosition = true, isUpdateRotation = true, isUpdateScale = true;

    // The follower object of a bone in skeleton space, or none (empty name,
    // no renderer, unknown bone).
    Engine::GameObject* SpawnPathWorld(const std::string& boneName);
    // Local-space followers for the chain below the root down to the bone.
    Engine::GameObject* SpawnPathLocal(const std::string& boneName);
    XXSkeletonUtilityBone* SpawnBone(Bone& bone, Engine::Transform* parent, bool local);
    // Every follower from its bone.
    void UpdateAll();

  protected:
    void OnDestroy() override;

  private:
    void Subscribe();
    SkeletonAnimation* subscribed_ = nullptr;
    int subscription_ = 0;
};

// Follows one bone of a skeleton renderer in the late update.
class BoneFollower : public Engine::Component {
  public:
    BoneFollower() = default;
    BoneFollower(const BoneFollower&) = delete;

    std::string boneName;
    // Off: the follower keeps its own position and follows only the rest.
    bool followXYPosition = true;
    bool followBoneRotation = true;
    bool followZPosition = true;
    bool followLocalScale = false;
    bool followSkeletonFlip = true;

    SkeletonRenderer* skeletonRenderer() const { return renderer_; }
    void SetSkeletonRenderer(SkeletonRenderer* renderer);
    // Finds the bone; an unknown one logs "Bone not found: " + name and leaves
    // the follower invalid. Returns whether it was found.
    bool SetBone(const std::string& name);
    bool valid() const { return bone_ != nullptr; }
    Bone* bone() const { return bone_; }

  protected:
    void LateUpdate() override;

  private:
    SkeletonRenderer* renderer_ = nullptr;
    Bone* bone_ = nullptr;
};

}  // namespace Scene
}  // namespace Spine
