/*
 * Unpacks engine vectors into separate numbers and packs plain numbers back into vectors. Most
 * calls take one path: Need or NeedRect checks the object and hands the pointer back, the engine
 * call is chained onto it, and Out spreads a three-part result over the out-values. The check
 * precedes every write, so a failed check leaves the out-values as they were. No state is kept
 * between calls, and larger operations such as AddChild and HideSize are built from smaller ones
 * here.
 */
#include "core/extensions/EngineExtensions.h"

#include <string>

#include "platform/log/Logger.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace TesselFrameWork {

namespace {

// Returns the pointer it was given, so that a call can be chained onto the check. Null is tested
// before IsAlive, which needs an object to be called on. The operation name leads the message: a
// null passed to GetScale reports "GetScale: the object is missing or destroyed".
template <class T>
T* Need(T* object, const char* operation) {
    if (!object || !object->IsAlive())
        throw NullReferenceException(std::string(operation) + ": the object is missing or destroyed");
    return object;
}

// Need runs first, so the failed cast below it can only mean a live transform of another kind, and
// its name can go into the message.
Engine::RectTransform* NeedRect(Engine::Transform* t, const char* operation) {
    auto* rect = dynamic_cast<Engine::RectTransform*>(Need(t, operation));
    if (!rect)
        throw NullReferenceException(std::string(operation) + ": \"" + t->Name() + "\" has no RectTransform");
    return rect;
}

// Takes the vector by value, so writing x cannot change the y and z still to be copied, even where
// the caller's out-values were also its input.
void Out(Engine::Vector3 v, float& x, float& y, float& z) {
    x = v.x;
    y = v.y;
    z = v.z;
}

}  // namespace

// ---- TransformExtension ---------------------------------------------------------------

void TransformExtension::GetPosition(Engine::Transform* t, float& x, float& y, float& z) {
    Out(Need(t, "GetPosition")->Position(), x, y, z);
}

void TransformExtension::GetLocalPosition(Engine::Transform* t, float& x, float& y, float& z) {
    Out(Need(t, "GetLocalPosition")->LocalPosition(), x, y, z);
}

void TransformExtension::GetEulerAngles(Engine::Transform* t, float& x, float& y, float& z) {
    Out(Need(t, "GetEulerAngles")->EulerAngles(), x, y, z);
}

void TransformExtension::GetLocalEulerAngles(Engine::Transform* t, float& x, float& y, float& z) {
    Out(Need(t, "GetLocalEulerAngles")->LocalEulerAngles(), x, y, z);
}

// Converts the world quaternion to angles here, whereas GetEulerAngles asks the transform for its
// angles directly.
void TransformExtension::GetRotate(Engine::Transform* t, float& x, float& y, float& z) {
    Out(Need(t, "GetRotate")->Rotation().EulerAngles(), x, y, z);
}

void TransformExtension::GetLocalScale(Engine::Transform* t, float& x, float& y, float& z) {
    Out(Need(t, "GetLocalScale")->LocalScale(), x, y, z);
}

void TransformExtension::GetScale(Engine::Transform* t, float& x, float& y, float& z) {
    Out(Need(t, "GetScale")->LossyScale(), x, y, z);
}

// Both out-values are zeroed before the test, so a null, destroyed or non-rectangle transform
// gives 0 and 0 instead of an exception. Null is ruled out before IsAlive is called.
void TransformExtension::GetSize(Engine::Transform* t, float& w, float& h) {
    w = 0;
    h = 0;
    auto* rect = t && t->IsAlive() ? dynamic_cast<Engine::RectTransform*>(t) : nullptr;
    if (rect) {
        w = rect->rect().width;
        h = rect->rect().height;
    }
}

void TransformExtension::GetUIPosition(Engine::Transform* t, Engine::Camera* c, float sx, float sy, float& x,
                                       float& y) {
    Engine::RectTransform* rect = NeedRect(t, "GetUIPosition");
    Engine::Vector2 local;
    // The result is replaced on failure, so a caller cannot tell a miss from a point that really
    // lies at (0, 0).
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, {sx, sy}, c, local))
        local = {0, 0};
    x = local.x;
    y = local.y;
}

// x, y and z are input and output at once: the braces copy them into a vector, and Out overwrites
// them only after the conversion has returned.
void TransformExtension::GetTransformPoint(Engine::Transform* t, float& x, float& y, float& z) {
    Out(Need(t, "GetTransformPoint")->TransformPoint({x, y, z}), x, y, z);
}

void TransformExtension::GetInverseTransformPoint(Engine::Transform* t, float& x, float& y, float& z) {
    Out(Need(t, "GetInverseTransformPoint")->InverseTransformPoint({x, y, z}), x, y, z);
}

void TransformExtension::SetPosition(Engine::Transform* t, float x, float y, float z) {
    Need(t, "SetPosition")->SetPosition({x, y, z});
}

void TransformExtension::SetLocalPosition(Engine::Transform* t, float x, float y, float z) {
    Need(t, "SetLocalPosition")->SetLocalPosition({x, y, z});
}

void TransformExtension::SetEulerAngles(Engine::Transform* t, float x, float y, float z) {
    Need(t, "SetEulerAngles")->SetEulerAngles({x, y, z});
}

void TransformExtension::SetLocalEulerAngles(Engine::Transform* t, float x, float y, float z) {
    Need(t, "SetLocalEulerAngles")->SetLocalEulerAngles({x, y, z});
}

void TransformExtension::SetLocalRotation(Engine::Transform* t, float x, float y, float z, float w) {
    // The world rotation, as scripts have always had it.
    Need(t, "SetLocalRotation")->SetRotation({x, y, z, w});
}

// Writes the local scale while GetScale reads the accumulated one, so the two are no matching
// pair. Under a parent scaled by 2, SetScale with 3 on each axis makes GetScale give 6;
// GetLocalScale gives back the 3.
void TransformExtension::SetScale(Engine::Transform* t, float x, float y, float z) {
    Need(t, "SetScale")->SetLocalScale({x, y, z});
}

// Hides by scale alone and does not remember the scale it replaces.
void TransformExtension::Hide(Engine::Transform* t) {
    if (t && t->IsAlive())
        t->SetLocalScale(Engine::Vector3::Zero());
}

// Sets one rather than an earlier scale: an object scaled to 2 comes back at 1 after Hide and
// Show. Callers that need another scale must set it again.
void TransformExtension::Show(Engine::Transform* t) {
    if (t && t->IsAlive())
        t->SetLocalScale(Engine::Vector3::One());
}

// Unlike Hide alone, this throws for a missing object, because NeedRect runs before Hide gets its
// turn. Show brings back the scale but not the size delta, which the caller has to set again.
void TransformExtension::HideSize(Engine::Transform* t) {
    NeedRect(t, "HideSize")->SetSizeDelta({0, 0});
    Hide(t);
}

// A missing or destroyed object throws; null comes back only for a live transform that is not a
// rectangle transform.
Engine::RectTransform* TransformExtension::RectTran(Engine::Transform* t) {
    return dynamic_cast<Engine::RectTransform*>(Need(t, "RectTran"));
}

// One check up front covers all three writes, so a missing object throws before anything is
// changed.
void TransformExtension::Reset(Engine::Transform* t) {
    Need(t, "Reset");
    t->SetLocalPosition(Engine::Vector3::Zero());
    t->SetLocalScale(Engine::Vector3::One());
    t->SetLocalRotation(Engine::Quaternion::Identity());
}

// Both objects are checked before the parent changes. Reset has to follow SetParent, because local
// values count from the new parent: the child ends at the parent's origin with local scale 1,
// whatever world placement the move had kept.
void TransformExtension::AddChild(Engine::Transform* p, Engine::Transform* t) {
    Need(p, "AddChild");
    Need(t, "AddChild")->SetParent(p, true);
    Reset(t);
}

void TransformExtension::ClearChild(Engine::Transform* t, bool immediate) {
    Need(t, "ClearChild");
    if (!immediate) {
        // Walking upwards by index works because a deferred destroy leaves the children attached,
        // so neither the count nor the positions shift during the loop.
        for (int i = 0; i < t->ChildCount(); ++i)
            Engine::Object::Destroy(t->GetChild(i)->gameObject());
        return;
    }
    // Here each destroy shortens the child list, so the loop takes index 0 every time; a rising
    // index would skip every second child.
    while (t->ChildCount() > 0) {
        const int before = t->ChildCount();
        Engine::Transform* first = t->GetChild(0);
        Engine::Object::DestroyImmediate(first->gameObject());
        // Progress test: with 3 children before the destroy, 2 after it lets the loop go on, while
        // 3 means the same first child would be picked again without end.
        if (t->ChildCount() >= before) {
            Engine::Logger::Instance().Error("ClearChild on \"" + t->Name() + "\": the child \"" +
                                             first->Name() + "\" stays attached (already being destroyed); " +
                                             std::to_string(before) + " children left");
            return;
        }
    }
}

// ---- RectTransformExtension -----------------------------------------------------------

void RectTransformExtension::GetAnchoredPosition(Engine::RectTransform* r, float& x, float& y) {
    const Engine::Vector2 v = Need(r, "GetAnchoredPosition")->anchoredPosition();
    x = v.x;
    y = v.y;
}

void RectTransformExtension::GetAnchoredPosition3D(Engine::RectTransform* r, float& x, float& y, float& z) {
    Out(Need(r, "GetAnchoredPosition3D")->anchoredPosition3D(), x, y, z);
}

void RectTransformExtension::GetSizeDelta(Engine::RectTransform* r, float& width, float& height) {
    const Engine::Vector2 v = Need(r, "GetSizeDelta")->sizeDelta();
    width = v.x;
    height = v.y;
}

void RectTransformExtension::GetPivot(Engine::RectTransform* r, float& x, float& y) {
    const Engine::Vector2 v = Need(r, "GetPivot")->pivot();
    x = v.x;
    y = v.y;
}

// Reads the laid-out rectangle, not the size delta that GetSizeDelta returns and SetSizeDelta
// writes. Unlike GetSize, it throws for a missing object.
void RectTransformExtension::GetRectSize(Engine::RectTransform* r, float& x, float& y) {
    const Engine::Rect rect = Need(r, "GetRectSize")->rect();
    x = rect.width;
    y = rect.height;
}

void RectTransformExtension::SetAnchoredPosition(Engine::RectTransform* r, float x, float y) {
    Need(r, "SetAnchoredPosition")->SetAnchoredPosition({x, y});
}

void RectTransformExtension::SetAnchoredPosition3D(Engine::RectTransform* r, float x, float y, float z) {
    Need(r, "SetAnchoredPosition3D")->SetAnchoredPosition3D({x, y, z});
}

void RectTransformExtension::SetSizeDelta(Engine::RectTransform* r, float width, float height) {
    Need(r, "SetSizeDelta")->SetSizeDelta({width, height});
}

void RectTransformExtension::SetPivot(Engine::RectTransform* r, float x, float y) {
    Need(r, "SetPivot")->SetPivot({x, y});
}

void RectTransformExtension::SetOffsetMin(Engine::RectTransform* r, float x, float y) {
    Need(r, "SetOffsetMin")->SetOffsetMin({x, y});
}

void RectTransformExtension::SetOffsetMax(Engine::RectTransform* r, float x, float y) {
    Need(r, "SetOffsetMax")->SetOffsetMax({x, y});
}

void RectTransformExtension::SetAnchorMin(Engine::RectTransform* r, float x, float y) {
    Need(r, "SetAnchorMin")->SetAnchorMin({x, y});
}

void RectTransformExtension::SetAnchorMax(Engine::RectTransform* r, float x, float y) {
    Need(r, "SetAnchorMax")->SetAnchorMax({x, y});
}

// ---- CameraExtension ------------------------------------------------------------------

void CameraExtension::GetLensShift(Engine::Camera* c, float& x, float& y) {
    const Engine::Vector2 v = Need(c, "GetLensShift")->lensShift();
    x = v.x;
    y = v.y;
}

void CameraExtension::SetLensShift(Engine::Camera* c, float x, float y) {
    Need(c, "SetLensShift")->SetLensShift({x, y});
}

void CameraExtension::SetfocalLength(Engine::Camera* c, float focalLength) {
    Need(c, "SetfocalLength")->SetFocalLength(focalLength);
}

void CameraExtension::SetWorldToViewportPoint(Engine::Camera* c, float x, float y, float z, float& view_x,
                                              float& view_y, float& view_z) {
    Out(Need(c, "SetWorldToViewportPoint")->WorldToViewportPoint({x, y, z}), view_x, view_y, view_z);
}

// ---- UIExtension ----------------------------------------------------------------------

void UIExtension::SetSilderValue(Engine::UI::Slider* slider, float value, float minValue) {
    // With a minimum of 0.1, a value of 0.03 becomes 0.1, while 0, 0.1 and 0.5 pass unchanged.
    // Zero stays zero so that an empty bar looks empty, and negative values are passed on as they
    // are.
    Need(slider, "SetSilderValue")->SetValue(value > 0 && value < minValue ? minValue : value);
}

}  // namespace TesselFrameWork
