// Scalar helpers shared by the engine's components.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

struct Mathf {
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The shortest smoothing time SmoothDamp works with; shorter (zero,
    // negative, NaN) times are taken as this.
    static constexpr float kMinSmoothTime = 0.0001f;

    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    // Equal within a relative tolerance (or a few float epsilons near zero).
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                           std::numeric_limits<float>::epsilon() * 8);
    }

    // Moves `current` towards `target` as a critically damped spring that
    // arrives in about `smoothTime` seconds, never faster than `maxSpeed`;
    // `velocity` carries the spring's speed from call to call. It never
    // overshoots the target. A step of zero (or less, or not finite) changes
    // nothing and keeps the velocity.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float deltaTime);
};

}  // namespace Engine
