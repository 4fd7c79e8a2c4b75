// Small components that screen and effect layouts place on scene objects;
// nothing creates or calls them in code. They run from the frame and physics
// step callbacks and from layout-bound events. Outside any namespace, as the
// layouts name them. Main thread.
#pragma once

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace Engine {
class GameObject;
}  // namespace Engine

// Bound to the end of an effect: hides its own object and shows the two
// objects it reveals.
class EffectEventControl : public Engine::Behaviour {
  public:
    // Hides this object when shown; shows `diamond` and `redIcon` when set and hidden.
    void FinishCallback();

    Engine::Ref<Engine::GameObject> diamond;
    Engine::Ref<Engine::GameObject> redIcon;
};

// Only marks an object.
class ShaderSet : public Engine::Behaviour {};

// A steady turn of 100° per second about the vertical axis from the world
// rotation the object has when the component starts.
class Rotate : public Engine::Behaviour {
  public:
    static constexpr float kDegreesPerSecond = 100;

    Engine::Vector3 angle;

  protected:
    void Start() override;
    void Update() override;
};

// Wanders around the rest pose on the physics step: each segment of
// `moveTime` seconds follows a cubic curve from the current position to a
// random point within (±randomPosX, ±randomPosY) of the rest position, eases
// the scale towards a random scale within (±randomScaleX, ±randomScaleY) of
// the rest scale and the z angle towards one within ±randomRolation degrees
// of the rest angle; the step that ends a segment chooses the next and moves
// nothing. Amplitudes of 0 (or below) leave that part of the pose alone.
class WiggleXY : public Engine::Behaviour {
  public:
    bool playAwake = true;
    float moveTime = 1;
    float randomPosX = 0;
    float randomPosY = 0;
    float randomScaleX = 0;
    float randomScaleY = 0;
    float randomRolation = 0;

    // They change nothing: the wiggle runs for as long as the component exists.
    void Play() {}
    void Stop() {}

    Engine::Vector3 originPosition;
    Engine::Vector3 originScale;
    // The rest pose's z angle of the local rotation, in degrees.
    float originRotation = 0;
    Engine::Vector3 control0, control1, control2, control3;
    Engine::Vector3 srcScale, destScale;
    float srcRotation = 0;
    float destRotation = 0;
    float tick = 0;

  protected:
    void Awake() override;
    void FixedUpdate() override;

  private:
    bool Moves() const { return randomPosX > 0 || randomPosY > 0; }
    bool Scales() const { return randomScaleX > 0 || randomScaleY > 0; }
    bool Turns() const { return randomRolation > 0; }
    void NextSegment();
};
