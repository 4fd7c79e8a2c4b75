// Angle helpers of the pose code. Angles of the data are in degrees.
#pragma once

#include <cmath>

namespace Spine::MathUtils {

constexpr float PI = 3.1415927f;
constexpr float PI2 = PI * 2;
constexpr float RadDeg = 180 / PI;
constexpr float DegRad = PI / 180;

inline float CosDeg(float degrees) {
    return std::cos(degrees * DegRad);
}
inline float SinDeg(float degrees) {
    return std::sin(degrees * DegRad);
}
inline float Atan2(float y, float x) {
    return std::atan2(y, x);
}

// The angle brought into -180..180 (an angle that is not finite stays as it is).
inline float WrapDegrees(float degrees) {
    if (!std::isfinite(degrees))
        return degrees;
    const double turns = std::trunc(16384.499999999996 - degrees / 360.0);
    return static_cast<float>(degrees - (16384.0 - turns) * 360.0);
}

// Radians brought into -PI..PI by one turn at most, as the constraints need.
inline float WrapRadians(float r) {
    if (r > PI)
        return r - PI2;
    if (r < -PI)
        return r + PI2;
    return r;
}

inline float Sign(float value) {
    return value > 0 ? 1.0f : value < 0 ? -1.0f : 0.0f;
}

}  // namespace Spine::MathUtils
