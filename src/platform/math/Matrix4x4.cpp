/*
 * Builds, multiplies, applies and inverts matrices without changing the operands. TRS puts the
 * scaled, rotated axes in the first three columns and the translation in the fourth. The functions
 * that apply a matrix differ in how much of it they use: MultiplyPoint takes all four rows,
 * MultiplyPoint3x4 skips the last one, and MultiplyVector skips the translation as well.
 */
#include "platform/math/Matrix4x4.h"

#include <cmath>

namespace Engine {

Matrix4x4 Matrix4x4::TRS(Vector3 t, const Quaternion& q, Vector3 s) {
    // The columns of a rotation matrix are the rotated unit axes. Multiplying each column by its
    // own factor makes the scale act before the rotation.
    const Vector3 ax = q * Vector3{1, 0, 0}, ay = q * Vector3{0, 1, 0}, az = q * Vector3{0, 0, 1};
    Matrix4x4 r;
    r.m[0][0] = ax.x * s.x, r.m[0][1] = ay.x * s.y, r.m[0][2] = az.x * s.z, r.m[0][3] = t.x;
    r.m[1][0] = ax.y * s.x, r.m[1][1] = ay.y * s.y, r.m[1][2] = az.y * s.z, r.m[1][3] = t.y;
    r.m[2][0] = ax.z * s.x, r.m[2][1] = ay.z * s.y, r.m[2][2] = az.z * s.z, r.m[2][3] = t.z;
    return r;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float v = 0;
            for (int k = 0; k < 4; ++k)
                v += a.m[i][k] * b.m[k][j];
            r.m[i][j] = v;
        }
    }
    return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    float out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = m[i][0] * v.x + m[i][1] * v.y + m[i][2] * v.z + m[i][3] * v.w;
    return {out[0], out[1], out[2], out[3]};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
    // With w = 2, (4, 6, 8) becomes (2, 3, 4). A w of 0 would divide by zero, so the coordinates
    // are returned undivided.
    const float w = r.w != 0 ? r.w : 1.0f;
    return {r.x / w, r.y / w, r.z / w};
}

// Agrees with MultiplyPoint while the last row is 0 0 0 1, as TRS leaves it.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::Inverse() const {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    // The right half starts as the identity. The row steps that turn the left half into the
    // identity turn the right half into the inverse.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    }
    for (int c = 0; c < 4; ++c) {
        // Taking the largest entry keeps rounding errors small and copes with a zero on the
        // diagonal of an invertible matrix.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        }
        // The limit is absolute, so a matrix with very small entries also counts as singular.
        if (std::fabs(a[pivot][c]) < 1e-12)
            return Identity();
        if (pivot != c) {
            for (int j = 0; j < 8; ++j)
                std::swap(a[c][j], a[pivot][j]);
        }
        const double inv = 1.0 / a[c][c];
        for (int j = 0; j < 8; ++j)
            a[c][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0)
                continue;
            // Copied first, because the loop changes a[r][c] itself when j reaches c.
            const double f = a[r][c];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[c][j];
        }
    }
    Matrix4x4 out;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = static_cast<float>(a[i][j + 4]);
    }
    return out;
}

}  // namespace Engine
