// A 4x4 matrix for points in homogeneous coordinates (column vectors: the
// product M * p applies M to p; A * B applies B first).
#pragma once

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace Engine {

struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // m[row][column]

    static Matrix4x4 Identity() { return {}; }
    // Translation, then rotation, then scale applied to a point in that reverse order (scale first).
    static Matrix4x4 TRS(Vector3 t, const Quaternion& r, Vector3 s);

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    Vector4 operator*(Vector4 v) const;
    Vector3 MultiplyPoint(Vector3 p) const;  // with the perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    // The general inverse; the identity when the matrix is singular.
    Matrix4x4 Inverse() const;
};

}  // namespace Engine
