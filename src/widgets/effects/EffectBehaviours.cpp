/*
 * Moves and switches scene objects from engine callbacks. Rotate takes its angle once in Start and
 * adds to it each frame. WiggleXY stores the rest pose in Awake; FixedUpdate then follows the
 * current segment and calls NextSegment when its time is up, which draws new targets around that
 * stored pose, so the wandering does not drift away.
 */
#include "widgets/effects/EffectBehaviours.h"

#include <cmath>

#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace {

void Show(Engine::GameObject* object) {
    if (object && !object->ActiveSelf())
        object->SetActive(true);
}

// A uniform number in −r..r.
float Around(float r) {
    return Engine::Random::Range(-r, r);
}

// The local z angle in −180..180 degrees, so that easing towards a target
// near the rest angle takes the short way.
float ZAngle(const Engine::Transform& t) {
    // 350 gives −10 and −350 gives 10; −180 becomes 180, so that each direction has one value.
    const float z = std::fmod(t.LocalEulerAngles().z, 360.0f);
    return z > 180 ? z - 360 : (z <= -180 ? z + 360 : z);
}

// Keeps the pose's x and y angles and sets its z angle.
void SetZAngle(Engine::Transform& t, float degrees) {
    Engine::Vector3 euler = t.LocalEulerAngles();
    euler.z = degrees;
    t.SetLocalEulerAngles(euler);
}

}  // namespace

void EffectEventControl::FinishCallback() {
    if (Engine::GameObject* self = gameObject(); self && self->ActiveSelf())
        self->SetActive(false);
    Show(diamond.Get());
    Show(redIcon.Get());
}

void Rotate::Start() {
    angle = transform()->EulerAngles();
}

void Rotate::Update() {
    // The sum is kept in `angle` and not read back from the transform, so a rotation set elsewhere
    // is overwritten on the next frame.
    angle.y += Engine::Time::DeltaTime() * kDegreesPerSecond;
    transform()->SetEulerAngles(angle);
}

void WiggleXY::Awake() {
    playAwake = true;
    // FixedUpdate divides by moveTime, so 0 and non-finite values are replaced before the first
    // step.
    if (moveTime == 0 || !std::isfinite(moveTime))
        moveTime = 1;
    Engine::Transform* t = transform();
    originPosition = t->LocalPosition();
    originScale = t->LocalScale();
    originRotation = ZAngle(*t);
    // With every control point and target at the rest pose, the object holds still until the first
    // segment ends.
    control0 = control1 = control2 = control3 = originPosition;
    srcScale = destScale = originScale;
    srcRotation = destRotation = originRotation;
    tick = 0;
}

void WiggleXY::NextSegment() {
    tick = 0;
    Engine::Transform* t = transform();
    if (Moves()) {
        for (Engine::Vector3* control : {&control3, &control1, &control2}) {
            const float x = Around(randomPosX);
            const float y = Around(randomPosY);
            *control = originPosition + Engine::Vector3{x, y, 0};
        }
        // Starts from the actual position, not from the old control3, because a segment usually
        // stops short of its end: with steps of 0.3 and a moveTime of 1 the last pose is at t =
        // 0.9.
        const Engine::Vector3 now = t->LocalPosition();
        control0 = {now.x, now.y, 0};
    }
    if (Scales()) {
        const Engine::Vector3 now = t->LocalScale();
        srcScale = {now.x, now.y, 0};
        const float x = Around(randomScaleX);
        const float y = Around(randomScaleY);
        destScale = originScale + Engine::Vector3{x, y, 0};
    }
    if (Turns()) {
        srcRotation = ZAngle(*t);
        destRotation = originRotation + Around(randomRolation);
    }
}

void WiggleXY::FixedUpdate() {
    if (!playAwake)
        return;
    tick += Engine::Time::FixedDeltaTime();
    if (tick > moveTime) {
        NextSegment();
        return;
    }
    const float t = tick / moveTime;
    const float u = 1 - t;
    Engine::Transform* tr = transform();
    if (Moves()) {
        // Cubic Bézier weights, which sum to 1: at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
        // The z computed here is dropped for the rest pose's.
        const Engine::Vector3 p = control0 * (u * u * u) + control1 * (3 * u * u * t) +
                                  control2 * (3 * u * t * t) + control3 * (t * t * t);
        tr->SetLocalPosition({p.x, p.y, originPosition.z});
    }
    if (Scales())
        tr->SetLocalScale({srcScale.x + t * (destScale.x - srcScale.x),
                           srcScale.y + t * (destScale.y - srcScale.y), originScale.z});
    if (Turns())
        SetZAngle(*tr, srcRotation + t * (destRotation - srcRotation));
}
