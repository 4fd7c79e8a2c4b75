/*
 * Advances a damped spring by one time step, with its speed kept by the caller in velocity between
 * calls.
 */
#include "platform/math/Mathf.h"

namespace Engine {

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    if (!(deltaTime > 0) || !std::isfinite(deltaTime))
        return current;
    // std::max keeps the minimum for a NaN time as well.
    smoothTime = std::max(kMinSmoothTime, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    // The clamp below can move target, and the arrival test needs the real one.
    const float originalTarget = target;
    // Limiting the distance limits the speed: 10 per second over 0.5 seconds allows 5 units.
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Arrived (or passed): stop at the target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0;
    }
    return output;
}

}  // namespace Engine
