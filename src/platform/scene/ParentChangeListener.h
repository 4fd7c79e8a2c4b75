// What a component implements to hear that its object, or an object above it,
// has a new parent (Transform::SetParent, after the move, on the main thread):
// every such component of the moved object and of its descendants is told.
#pragma once

namespace Engine {

class IParentChangeListener {
  public:
    virtual void OnTransformParentChanged() = 0;

  protected:
    ~IParentChangeListener() = default;
};

}  // namespace Engine
