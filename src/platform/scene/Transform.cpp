/*
 * Answers hierarchy questions and works out world placement by walking the parent pointers on each
 * call. No world value is stored, so a change to a parent shows in its descendants at once.
 * Sibling order is edited here directly, while a change of parent goes through World, which also
 * keeps the root list, the scene number and the activation in step.
 */
#include "platform/scene/Transform.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace Engine {

Transform::Transform(Key) {}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    World::Get().SetParent(*this, parent, worldPositionStays);
}

Transform* Transform::Root() const {
    const Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == ancestor)
            return true;
    }
    return false;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount())
        return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        // Among the roots of the same scene.
        const GameObject* self = gameObject();
        if (!self)
            return 0;
        auto roots =
            World::Get().Roots(self->IsKeptAcrossLoads() ? World::kKeptScene : World::Get().ActiveScene());
        auto it = std::find(roots.begin(), roots.end(), self);
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    const auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<int>(it - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    // The index counts places in the list without this transform: in A, B, C, moving A to 1 gives
    // B, A, C. Clamping after the removal turns an index that is too large into the last place,
    // which SetAsLastSibling relies on.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_)
        SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto cut = path.find('/');
        const std::string_view name = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
        // Empty parts are skipped, so "/View//Panel/" finds the same child as "View/Panel".
        if (name.empty())
            continue;
        const Transform* next = nullptr;
        for (Transform* child : current->children_) {
            const GameObject* go = child->gameObject();
            if (go && go->Name() == name) {
                next = child;
                break;
            }
        }
        if (!next)
            return nullptr;
        current = next;
    }
    // A path without names, such as "/", never leaves this transform and counts as not found.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

void Transform::DetachChildren() {
    // SetParent removes each child from children_, so the loop walks a copy.
    auto children = children_;
    for (Transform* child : children)
        child->SetParent(nullptr, true);
}

Vector3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 position) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
}

Quaternion Transform::Rotation() const {
    return parent_ ? (parent_->Rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion rotation) {
    rotation = rotation.Normalized();
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * rotation).Normalized() : rotation;
}

Vector3 Transform::LossyScale() const {
    return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 localPoint) const {
    // Scale, then rotation, then offset: with scale 2, no rotation and position (5,0,0), the point
    // (1,0,0) becomes (7,0,0) in the parent. The inverse undoes these steps in reverse order,
    // starting from the outermost parent.
    const Vector3 here = localRotation_ * Vector3::Scale(localScale_, localPoint) + localPosition_;
    return parent_ ? parent_->TransformPoint(here) : here;
}

Vector3 Transform::InverseTransformPoint(Vector3 worldPoint) const {
    const Vector3 inParent = parent_ ? parent_->InverseTransformPoint(worldPoint) : worldPoint;
    const Vector3 unrotated = localRotation_.Inverse() * (inParent - localPosition_);
    // An axis scaled to zero has no inverse; it gives 0 instead of an infinite or undefined
    // coordinate.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(unrotated.x, localScale_.x), div(unrotated.y, localScale_.y),
            div(unrotated.z, localScale_.z)};
}

void Transform::ResetLocal() {
    localPosition_ = Vector3::Zero();
    localScale_ = Vector3::One();
    localRotation_ = Quaternion::Identity();
}

}  // namespace Engine
