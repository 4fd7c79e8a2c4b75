/*
 * Converts between angles in degrees and quaternions. Euler and EulerAngles rely on the same order
 * of turns, so a change to one needs the same change in the other. EulerAngles normalises first,
 * because its matrix formulas hold for unit length.
 */
#include "platform/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its argument: -90 stays -90 and becomes 270 here.
    if (r < 0)
        r += 360.0f;
    // A tiny negative remainder plus 360 can round to 360 itself, which must become 0.
    if (r >= 360.0f)
        r -= 360.0f;
    return r;
}

}  // namespace

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    const float hx = xDegrees * kDegToRad * 0.5f;
    const float hy = yDegrees * kDegToRad * 0.5f;
    const float hz = zDegrees * kDegToRad * 0.5f;
    const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    // z first, then x, then y.
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const float length = axis.Magnitude();
    // A zero axis has no direction and would divide by zero below.
    if (length == 0)
        return Identity();
    const Vector3 n = axis / length;
    const float h = degrees * kDegToRad * 0.5f;
    const float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Vector3 Quaternion::EulerAngles() const {
    const Quaternion q = Normalized();
    // Rotation matrix entries of R = Ry * Rx * Rz.
    const float m12 = 2 * (q.y * q.z - q.w * q.x);
    // Rounding can push the sine just past 1, where asin gives NaN.
    const float sinX = std::clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    // With x near 90 or -90 degrees its cosine is near 0, so the atan2 calls of the other branch
    // would work on rounding noise. There y and z turn about the same line, so one angle can hold
    // both.
    if (std::fabs(sinX) > 0.99999f) {
        // Gimbal lock: fold z into y.
        ex = std::asin(sinX);
        const float m20 = 2 * (q.x * q.z - q.w * q.y);
        const float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        ey = std::atan2(-m20, m00);
        ez = 0;
    } else {
        ex = std::asin(sinX);
        const float m02 = 2 * (q.x * q.z + q.w * q.y);
        const float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        const float m10 = 2 * (q.x * q.y + q.w * q.z);
        const float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    }
    return {Wrap360(ex * kRadToDeg), Wrap360(ey * kRadToDeg), Wrap360(ez * kRadToDeg)};
}

Quaternion Quaternion::Normalized() const {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n == 0)
        return Identity();
    return {x / n, y / n, z / n, w / n};
}

bool Quaternion::Approximately(const Quaternion& a, const Quaternion& b, float tolerance) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so the sign is dropped. The tolerance applies to the cosine
    // of half the angle between them, for unit quaternions.
    return std::fabs(dot) >= 1.0f - tolerance;
}

}  // namespace Engine
