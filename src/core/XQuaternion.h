#pragma once
// Quaternion {x, y, z, w} (identity 0, 0, 0, 1); the same four floats serve as Vec4.
// Products follow the engine's order: QuaternionMultiply(a, b) is the rotation a followed by
// b, which is the Hamilton product b a, so rotations compose in the same order as the
// row-vector matrices built from them (MakeRotationQuaternion).
// Euler angles are (yaw about Y, pitch about X, roll about Z) applied roll first, then pitch,
// then yaw, as Mat4::MakeRotationYawPitchRoll.

#include "core/XVector.h"

struct Mat4;

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    float LengthSquared() const { return x * x + y * y + z * z + w * w; }
    float Length() const { return std::sqrt(LengthSquared()); }
    Vec3 GetVector() const { return {x, y, z}; }

    Quaternion operator-() const { return {-x, -y, -z, -w}; }
    Quaternion operator+(const Quaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Quaternion operator-(const Quaternion& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    Quaternion operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    bool operator==(const Quaternion&) const = default;
};

using Vec4 = Quaternion;

static_assert(sizeof(Quaternion) == 16, "four floats in order");

inline float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// out = rotation a followed by rotation b (Hamilton product b a). 'out' may alias either input.
Quaternion& QuaternionMultiply(Quaternion& out, const Quaternion& a, const Quaternion& b);
Quaternion QuaternionConjugate(const Quaternion& q);
// Unit length; the zero quaternion stays zero.
Quaternion QuaternionNormalize(const Quaternion& q);
// The rotation by 'angle' radians about 'axis', which is normalised first.
Quaternion QuaternionRotationAxis(const Vec3& axis, float angle);
Quaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll);
// The rotation of the upper 3 × 3 of a pure rotation matrix.
Quaternion QuaternionRotationMatrix(const Mat4& m);
// Spherical interpolation along the shorter arc; t = 0 gives a, t = 1 gives b (or -b).
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);
void QuaternionToYawPitchRoll(const Quaternion& q, float& yaw, float& pitch, float& roll);
