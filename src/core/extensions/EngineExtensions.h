// Operations the framework adds to engine types, mainly for scripts: every
// vector value travels as separate numbers, read through out-values and
// written as plain number arguments. The script bindings of the transform,
// rectangle transform and camera register them as methods of those classes.
//
// Angles are degrees in the engine's one Euler convention (z, then x, then y);
// "world" is relative to the scene, "local" to the parent. A missing object
// (or, for GetUIPosition and HideSize, a transform without a rectangle) throws
// NullReferenceException; Hide, Show and GetSize take a missing or destroyed
// object as a normal case. Main thread only.
#pragma once

#include "core/util/NullReferenceException.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Engine {
class Camera;
class RectTransform;
namespace UI {
class Slider;
}
}  // namespace Engine

namespace TesselFrameWork {

class TransformExtension {
  public:
    static void GetPosition(Engine::Transform* t, float& x, float& y, float& z);
    static void GetLocalPosition(Engine::Transform* t, float& x, float& y, float& z);
    static void GetEulerAngles(Engine::Transform* t, float& x, float& y, float& z);
    static void GetLocalEulerAngles(Engine::Transform* t, float& x, float& y, float& z);
    // The world rotation's Euler angles.
    static void GetRotate(Engine::Transform* t, float& x, float& y, float& z);
    static void GetLocalScale(Engine::Transform* t, float& x, float& y, float& z);
    // The scale accumulated through the parents.
    static void GetScale(Engine::Transform* t, float& x, float& y, float& z);
    // The rectangle's width and height for a live rectangle transform, else 0 and 0.
    static void GetSize(Engine::Transform* t, float& w, float& h);
    // The screen point seen through `c` (null: the overlay) in the rectangle's
    // local plane; (0, 0) when the ray misses it. Needs a rectangle transform.
    static void GetUIPosition(Engine::Transform* t, Engine::Camera* c, float sx, float sy, float& x,
                              float& y);
    // Local point → world point, in place.
    static void GetTransformPoint(Engine::Transform* t, float& x, float& y, float& z);
    // World point → local point, in place.
    static void GetInverseTransformPoint(Engine::Transform* t, float& x, float& y, float& z);

    static void SetPosition(Engine::Transform* t, float x, float y, float z);
    static void SetLocalPosition(Engine::Transform* t, float x, float y, float z);
    static void SetEulerAngles(Engine::Transform* t, float x, float y, float z);
    static void SetLocalEulerAngles(Engine::Transform* t, float x, float y, float z);
    // Sets the world rotation (not the local one) to the quaternion.
    static void SetLocalRotation(Engine::Transform* t, float x, float y, float z, float w);
    // The local scale.
    static void SetScale(Engine::Transform* t, float x, float y, float z);

    // Local scale 0 / 1; nothing for a missing or destroyed transform.
    static void Hide(Engine::Transform* t);
    static void Show(Engine::Transform* t);
    // Size delta of the object's rectangle transform to (0, 0), then Hide.
    static void HideSize(Engine::Transform* t);
    // The object's rectangle transform, or null.
    static Engine::RectTransform* RectTran(Engine::Transform* t);
    // Local position 0, local scale 1, local rotation none (in that order).
    static void Reset(Engine::Transform* t);
    // Makes `t` a child of `p` (world placement kept during the move), then Reset.
    static void AddChild(Engine::Transform* p, Engine::Transform* t);
    // Destroys the scene object of every child: at once with `immediate`
    // (each detaches as it goes), else at the end of the frame (the children
    // stay attached until then). A destroy that does not lower the child count
    // (an object already on its way out) ends the loop, with one error logged.
    static void ClearChild(Engine::Transform* t, bool immediate = false);

    // The object's component of type T, added when it has none.
    template <class T>
    static T* GetOrAddComponent(Engine::GameObject* child) {
        if (!child || !child->IsAlive())
            throw NullReferenceException("GetOrAddComponent on a missing object");
        if (T* found = child->GetComponent<T>())
            return found;
        return child->AddComponent<T>();
    }
};

class RectTransformExtension {
  public:
    static void GetAnchoredPosition(Engine::RectTransform* r, float& x, float& y);
    static void GetAnchoredPosition3D(Engine::RectTransform* r, float& x, float& y, float& z);
    static void GetSizeDelta(Engine::RectTransform* r, float& width, float& height);
    static void GetPivot(Engine::RectTransform* r, float& x, float& y);
    // The laid-out rectangle's width and height.
    static void GetRectSize(Engine::RectTransform* r, float& x, float& y);
    static void SetAnchoredPosition(Engine::RectTransform* r, float x, float y);
    static void SetAnchoredPosition3D(Engine::RectTransform* r, float x, float y, float z);
    static void SetSizeDelta(Engine::RectTransform* r, float width, float height);
    static void SetPivot(Engine::RectTransform* r, float x, float y);
    static void SetOffsetMin(Engine::RectTransform* r, float x, float y);
    static void SetOffsetMax(Engine::RectTransform* r, float x, float y);
    static void SetAnchorMin(Engine::RectTransform* r, float x, float y);
    static void SetAnchorMax(Engine::RectTransform* r, float x, float y);
};

class CameraExtension {
  public:
    static void GetLensShift(Engine::Camera* c, float& x, float& y);
    static void SetLensShift(Engine::Camera* c, float x, float y);
    static void SetfocalLength(Engine::Camera* c, float focalLength);
    // The world point in viewport coordinates (0..1 across the view, z the
    // distance in front); changes nothing despite its name.
    static void SetWorldToViewportPoint(Engine::Camera* c, float x, float y, float z, float& view_x,
                                        float& view_y, float& view_z);
};

class UIExtension {
  public:
    // Sets the slider's value to `minValue` when `value` lies strictly between
    // 0 and `minValue` (a small value still shows), else to `value`.
    static void SetSilderValue(Engine::UI::Slider* slider, float value, float minValue);
};

}  // namespace TesselFrameWork
