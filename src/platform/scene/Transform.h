// The placement of a scene object and its place in the hierarchy: a parent,
// children in sibling order, and a local position, rotation and scale relative
// to the parent. World values are composed through the parents on request.
// Every scene object has exactly one transform, made with it and destroyed
// with it.
#pragma once

#include <string_view>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace Engine {

class Transform : public Component {
  public:
    Transform* Parent() const { return parent_; }
    // Re-parents (null: to the root of the object's scene). With
    // `worldPositionStays` the world placement is kept, else the local one.
    // Making an object a child of itself or of one of its descendants is
    // refused with an error. The child goes last among its new siblings.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root() const;
    // True when `ancestor` is this transform or one of its parents.
    bool IsChildOf(const Transform* ancestor) const;

    int ChildCount() const { return static_cast<int>(children_.size()); }
    // Null when the index is out of range.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A descendant by a path of child names separated by "/" ("View/Panel"),
    // inactive objects included; the first match at each step. Null when missing.
    Transform* Find(std::string_view path) const;
    // Moves every child to the root of the scene, keeping world placement.
    void DetachChildren();

    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 position) { localPosition_ = position; }
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion rotation) { localRotation_ = rotation.Normalized(); }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 scale) { localScale_ = scale; }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }

    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Quaternion Rotation() const;
    void SetRotation(Quaternion rotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // The scale accumulated through the parents (exact without rotated, non-uniform parents).
    Vector3 LossyScale() const;

    Vector3 TransformPoint(Vector3 localPoint) const;
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;
    Vector3 TransformDirection(Vector3 localDirection) const { return Rotation() * localDirection; }

    // Local position (0,0,0), rotation none, scale (1,1,1).
    void ResetLocal();

    // Made only with its scene object.
    class Key {
        friend class World;
        Key() = default;
    };
    explicit Transform(Key);

  protected:
    // For kinds of transform (the UI's rectangle transform); they replace the
    // plain transform of an object through World::ReplaceTransform.
    Transform() = default;
    std::shared_ptr<Component> Clone() const override { return nullptr; }
    // A new transform of the same kind with the kind's own fields copied (the
    // world copies the placement); null for the plain transform.
    virtual std::shared_ptr<Transform> CloneKind() const { return nullptr; }
    // After the transform moved to another parent.
    virtual void OnParentChanged() {}

  private:
    friend class World;
    friend class GameObject;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::One();
};

}  // namespace Engine
