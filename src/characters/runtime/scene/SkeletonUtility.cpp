/*
 * Creates scene objects for bones on request and copies bone poses into their transforms.
 * SkeletonUtility records its followers by bone name, hooks the animation's UpdateWorld event when
 * one is requested, and refreshes the live ones each time the event fires. BoneFollower works
 * apart from that map: it resolves one bone by name and pulls its pose in LateUpdate. Both hold
 * raw bone pointers, so the skeleton has to outlive their use.
 */
#include "characters/runtime/scene/SkeletonUtility.h"

#include <cmath>
#include <numbers>

#include "characters/runtime/Skeleton.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Spine {
namespace Scene {

void XXSkeletonUtilityBone::DoUpdate(bool position, bool rotation, bool scale) {
    // Nothing is written until SpawnBone has filled in both the bone and the transform.
    if (!bone || !cachedTransform)
        return;
    if (local) {
        if (position)
            cachedTransform->SetLocalPosition({bone->ax, bone->ay, 0});
        if (rotation) {
            // For these three modes the applied local rotation is used as it is. For the others
            // the angle is the difference of world rotations: a bone at 50 degrees under a parent
            // at 30 gives 20, and without a parent the world rotation itself.
            const float degrees =
                bone->Data().transformMode == TransformMode::Normal ||
                        bone->Data().transformMode == TransformMode::NoScale ||
                        bone->Data().transformMode == TransformMode::NoScaleOrReflection
                    ? bone->arotation
                    : bone->WorldRotationX() - (bone->Parent() ? bone->Parent()->WorldRotationX() : 0.0f);
            cachedTransform->SetLocalEulerAngles({0, 0, degrees});
        }
        if (scale)
            cachedTransform->SetLocalScale({bone->ascaleX, bone->ascaleY, 1});
        return;
    }
    // These followers hang under the root follower, whose scale multiplies their position.
    // Dividing first cancels that: worldX 10 with rootScaleX 2 is stored as 5, and a parent scale
    // of 2 brings it back to 10.
    if (position)
        cachedTransform->SetLocalPosition({bone->worldX / rootScaleX, bone->worldY / rootScaleY, 0});
    if (rotation)
        cachedTransform->SetLocalEulerAngles({0, 0, bone->WorldRotationX()});
    if (scale)
        cachedTransform->SetLocalScale({bone->WorldScaleX(), bone->WorldScaleY(), 1});
}

void SkeletonUtility::Subscribe() {
    // The cast gives null for a renderer that is not a SkeletonAnimation. Such a renderer gets no
    // subscription, so its followers move only when DoUpdate or UpdateAll is called directly.
    auto* animation = dynamic_cast<SkeletonAnimation*>(skeletonRenderer);
    // Each spawn request calls this, so an unchanged animation must return early or UpdateAll
    // would be added again.
    if (animation == subscribed_)
        return;
    // The old animation is left first, while subscription_ still holds the id it handed out.
    if (subscribed_)
        subscribed_->UpdateWorld.Remove(subscription_);
    subscribed_ = animation;
    subscription_ = animation ? animation->UpdateWorld.Add([this](SkeletonRenderer*) { UpdateAll(); }) : 0;
}

void SkeletonUtility::OnDestroy() {
    // The handler captures this, so it has to be removed before the component goes away.
    if (subscribed_)
        subscribed_->UpdateWorld.Remove(subscription_);
    subscribed_ = nullptr;
}

void SkeletonUtility::UpdateAll() {
    for (auto& [name, follower] : m_UtilityBones) {
        // A destroyed follower keeps its map entry and is passed over here.
        if (!follower || !follower->IsAlive())
            continue;
        if (follower->isRoot)
            follower->DoUpdate(isUpdatePosition, isUpdateRotation, isUpdateScale);
        else
            follower->DoUpdate(true, true, true);
    }
}

// Builds a follower with a neutral local transform and registers it under the bone's name,
// replacing an earlier entry of that name. The pose is not applied here: the caller or the next
// UpdateAll does that.
XXSkeletonUtilityBone* SkeletonUtility::SpawnBone(Bone& bone, Engine::Transform* parent, bool local) {
    Engine::GameObject* object = Engine::GameObject::Create(bone.Data().name);
    object->transform()->SetParent(parent, false);
    object->transform()->SetLocalPosition({0, 0, 0});
    object->transform()->SetLocalScale({1, 1, 1});
    object->transform()->SetLocalEulerAngles({0, 0, 0});
    auto* follower = object->AddComponent<XXSkeletonUtilityBone>();
    follower->skeletonRenderer = skeletonRenderer;
    follower->bone = &bone;
    follower->cachedTransform = object->transform();
    follower->local = local;
    m_UtilityBones[bone.Data().name] = follower;
    return follower;
}

Engine::GameObject* SkeletonUtility::SpawnPathWorld(const std::string& boneName) {
    if (boneName.empty())
        return nullptr;
    // A repeated request gets the existing object, whichever of the two spawn methods made it.
    if (auto found = m_UtilityBones.find(boneName); found != m_UtilityBones.end() && found->second)
        return found->second->gameObject();
    if (!skeletonRenderer || !skeletonRenderer->valid() || !skeletonRenderer->skeleton())
        return nullptr;
    Subscribe();
    Skeleton& skeleton = *skeletonRenderer->skeleton();
    Bone* root = skeleton.RootBone();
    Bone* bone = skeleton.FindBone(boneName);
    if (!root || !bone)
        return nullptr;
    XXSkeletonUtilityBone* rootFollower = nullptr;
    if (auto found = m_UtilityBones.find(root->Data().name); found != m_UtilityBones.end())
        rootFollower = found->second;
    // The root follower must exist before any other skeleton-space follower, since it is their
    // parent. isRoot makes UpdateAll apply the three update flags to it.
    if (!rootFollower) {
        rootFollower = SpawnBone(*root, transform(), false);
        rootFollower->isRoot = true;
    }
    if (bone == root)
        return rootFollower->gameObject();
    XXSkeletonUtilityBone* follower = SpawnBone(*bone, rootFollower->transform(), false);
    // A zero root scale is replaced by 1 because DoUpdate divides by these values.
    follower->rootScaleX = root->scaleX != 0 ? root->scaleX : 1.0f;
    follower->rootScaleY = root->scaleY != 0 ? root->scaleY : 1.0f;
    // Applied at once so the new object does not wait at the origin for the next world update.
    follower->DoUpdate(true, true, true);
    return follower->gameObject();
}

Engine::GameObject* SkeletonUtility::SpawnPathLocal(const std::string& boneName) {
    if (boneName.empty() || !skeletonRenderer || !skeletonRenderer->valid() || !skeletonRenderer->skeleton())
        return nullptr;
    Subscribe();
    Bone* bone = skeletonRenderer->skeleton()->FindBone(boneName);
    if (!bone)
        return nullptr;
    std::vector<Bone*> chain;
    // Walks up from the bone and inserts at the front, so parents come before children. The root
    // has no parent and is left out; asking for the root itself therefore leaves the chain empty
    // and returns none.
    for (Bone* b = bone; b && b->Parent(); b = b->Parent())
        chain.insert(chain.begin(), b);
    Engine::Transform* parent = transform();
    XXSkeletonUtilityBone* follower = nullptr;
    // Each follower becomes the parent of the next new one. Existing followers are reused where
    // they already sit in the scene and are not reparented.
    for (Bone* b : chain) {
        auto found = m_UtilityBones.find(b->Data().name);
        follower =
            found != m_UtilityBones.end() && found->second ? found->second : SpawnBone(*b, parent, true);
        follower->DoUpdate(true, true, true);
        parent = follower->transform();
    }
    return follower ? follower->gameObject() : nullptr;
}

void BoneFollower::SetSkeletonRenderer(SkeletonRenderer* renderer) {
    renderer_ = renderer;
    // The old pointer belongs to the previous renderer's skeleton and must not survive the switch.
    // The kept boneName is then looked up again in the new one.
    bone_ = nullptr;
    if (renderer_ && !boneName.empty())
        SetBone(boneName);
}

bool BoneFollower::SetBone(const std::string& name) {
    bone_ = nullptr;
    boneName = name;
    // A missing renderer or skeleton ends in the same error and false result as an unknown name,
    // but boneName is kept, so a later SetSkeletonRenderer can retry.
    Skeleton* skeleton = renderer_ ? renderer_->skeleton() : nullptr;
    if (skeleton)
        bone_ = skeleton->FindBone(name);
    if (!bone_) {
        Engine::Logger::Instance().Error("Bone not found: " + name);
        return false;
    }
    return true;
}

void BoneFollower::LateUpdate() {
    if (!bone_ || !renderer_ || !renderer_->IsAlive() || !renderer_->skeleton())
        return;
    Engine::Transform* skeletonTransform = renderer_->transform();
    // This z is in the skeleton's space: 0 puts the object on the skeleton's plane, otherwise its
    // own local z is carried through the transform.
    const float z = followZPosition ? 0.0f : transform()->LocalPosition().z;
    const Engine::Vector3 world = skeletonTransform->TransformPoint({bone_->worldX, bone_->worldY, z});
    if (followXYPosition)
        transform()->SetPosition(world);
    if (followBoneRotation) {
        float degrees = bone_->WorldRotationX();
        const Skeleton& skeleton = *renderer_->skeleton();
        // A flip on exactly one axis mirrors the turning direction, so 30 degrees becomes -30.
        // Flips on both axes leave the sign alone.
        if (followSkeletonFlip && (skeleton.ScaleX < 0) != (skeleton.ScaleY < 0))
            degrees = -degrees;
        transform()->SetLocalEulerAngles({0, 0, degrees});
    }
    if (followLocalScale)
        transform()->SetLocalScale({bone_->scaleX, bone_->scaleY, 1});
}

}  // namespace Scene
}  // namespace Spine
