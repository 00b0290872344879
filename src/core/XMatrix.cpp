/*
 * Builds, inverts, edits and takes apart 4 × 4 transforms, and carries points through them. The
 * Make functions replace the whole matrix, so the Z rotation edits wrap them in KeepTranslationRow
 * to hold the position. SetRotationFromTo reduces two directions to an axis and an angle and goes
 * through a quaternion, while GetYawPitchRoll reads angles back out of the layout that
 * MakeRotationYawPitchRoll writes. Vec3Project chains world, view and projection before mapping
 * the result to the viewport.
 */
#include "core/XMatrix.h"

#include <algorithm>

bool Mat4::Inverse(Mat4& out, const Mat4& matrix, float* determinant)
{
    const auto& a = matrix.m;
    // Laplace expansion over the 2 × 2 minors of the upper and the lower two rows.
    const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    // Each minor of the upper rows is paired with the lower minor over the other two columns: s0
    // uses columns 0 and 1, c5 columns 2 and 3. For the identity only s0 * c5 is non-zero, giving
    // 1.
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (determinant)
        *determinant = det;
    // The determinant has already been reported, so a caller sees the 0 too. Only an exact zero
    // counts as singular.
    if (det == 0.0f)
        return false;
    const float k = 1.0f / det;
    // The new matrix is complete before it is assigned, so 'out' may be the matrix being inverted.
    out = Mat4((a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k, (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k,
               (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k, (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k,
               (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k, (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k,
               (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k, (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k,
               (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k, (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k,
               (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k, (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k,
               (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k, (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k,
               (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k, (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k);
    return true;
}

Mat4& Mat4::SetTranspose(const Mat4& other)
{
    const Mat4 source = other;  // 'other' may be this matrix
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            m[i][j] = source.m[j][i];
    }
    return *this;
}

Mat4& Mat4::MakeTranslation(const Vec3& v)
{
    SetIdentity();
    SetTranslation(v);
    return *this;
}

Mat4& Mat4::MakeScaling(const Vec3& s)
{
    SetIdentity();
    m[0][0] = s.x;
    m[1][1] = s.y;
    m[2][2] = s.z;
    return *this;
}

Mat4& Mat4::MakeRotationX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Row 1 is where the Y axis goes: at a quarter turn it is (0, 0, 1), so Y turns onto Z. The
    // other two builders follow the same cycle, Z onto X about Y and X onto Y about Z.
    return *this = Mat4(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}

Mat4& Mat4::MakeRotationY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return *this = Mat4(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

Mat4& Mat4::MakeRotationZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return *this = Mat4(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

Mat4& Mat4::MakeRotationAxis(const Vec3& axis, float angle)
{
    const Vec3 n = axis.Normalized();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    // Rotation about an arbitrary unit axis. For the Z axis and a quarter turn, c = 0 and s = t =
    // 1, so row 0 is (0, 1, 0), the same as MakeRotationZ gives.
    return *this = Mat4(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                        t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                        t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0, 0, 0, 0, 1);
}

// The quaternion must have unit length, because nothing here divides by its length. With z = w =
// 0.7071, zz and zw are 0.5 and row 0 becomes (0, 1, 0), a quarter turn about Z.
Mat4& Mat4::MakeRotationQuaternion(const Quaternion& q)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
    return *this = Mat4(1 - 2 * (yy + zz), 2 * (xy + zw), 2 * (xz - yw), 0,
                        2 * (xy - zw), 1 - 2 * (xx + zz), 2 * (yz + xw), 0,
                        2 * (xz + yw), 2 * (yz - xw), 1 - 2 * (xx + yy), 0, 0, 0, 0, 1);
}

Mat4& Mat4::MakeRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    // The product RotationZ(roll) × RotationX(pitch) × RotationY(yaw), written out.
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cr = std::cos(roll), sr = std::sin(roll);
    // Row 2 holds no roll, which lets GetYawPitchRoll take yaw and pitch from it alone; keep the
    // two functions in step.
    return *this = Mat4(cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy, 0,
                        cr * sp * sy - sr * cy, cr * cp, sr * sy + cr * sp * cy, 0,
                        cp * sy, -sp, cp * cy, 0, 0, 0, 0, 1);
}

Mat4& Mat4::MakeLookAtRH(const Vec3& eye, const Vec3& at, const Vec3& up)
{
    // Points from the target back to the eye, since the view looks down negative Z. 'eye' and 'at'
    // must differ, and 'up' must not be parallel to the line between them, or the axes are
    // undefined.
    const Vec3 z = (eye - at).Normalized();
    const Vec3 x = Cross(up, z).Normalized();
    const Vec3 y = Cross(z, x);
    // The axes stand in the columns, which inverts the camera's rotation, and the dot products
    // move the eye to the origin. An eye at (0, 0, 5) looking at the origin with Y up puts the
    // origin at z = -5.
    return *this = Mat4(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1);
}

Mat4& Mat4::MakePerspectiveFovRH(float fovY, float aspect, float zNear, float zFar)
{
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    const float depth = zNear - zFar;
    // The -1 makes w equal to -z, so the later division shrinks distant points. A point at z =
    // -zNear gets depth 0 and one at z = -zFar gets depth 1; the two distances must differ.
    return *this = Mat4(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zFar / depth, -1, 0, 0, zNear * zFar / depth, 0);
}

Mat4& Mat4::MakeOrthoRH(float width, float height, float zNear, float zFar)
{
    const float depth = zNear - zFar;
    // Here w stays 1 and depth is linear, (z + zNear) / (zNear - zFar). With a width of 200, x =
    // 100 lands on 1.
    return *this = Mat4(2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, 1 / depth, 0, 0, 0, zNear / depth, 1);
}

float Mat4::GetMaxScale() const
{
    // Comparing squares needs just one square root: axis lengths 2, 3 and 1 give 4, 9 and 1, and
    // the result is 3.
    const float largest = std::max({GetRow(0).LengthSquared(), GetRow(1).LengthSquared(), GetRow(2).LengthSquared()});
    return std::sqrt(largest);
}

void Mat4::SetRotationZ(float angle)
{
    // The builder resets the axes as well, so any earlier scale or rotation is dropped.
    KeepTranslationRow(*this, [&] { MakeRotationZ(angle); });
}

void Mat4::RotateZ(float angle)
{
    KeepTranslationRow(*this, [&] {
        Mat4 turn;
        // Multiplying on the right applies the turn after the existing transform, which would also
        // swing the position around the origin; restoring the translation row makes the object
        // turn in place.
        Multiply(*this, *this, turn.MakeRotationZ(angle));
    });
}

void Mat4::OrientTowards(const Vec3& target, float maxAngle, bool flat)
{
    Vec3 d = GetTranslation() - target;  // the Y axis points away, so -Y faces the target
    if (flat)
        d.z = 0.0f;
    d.Normalize();
    // Row 1 is normalised because the axis may carry scale. The turn towards the wanted direction
    // is then limited by maxAngle.
    if (maxAngle != 0.0f)
        d = GetRow(1).Normalized().TurnTowards(d, maxAngle);
    // This is d × (0, 0, 1), which keeps the X axis level; d needs a horizontal part for it to
    // have a direction. For d = (0, 1, 0), x is (1, 0, 0) and z is (0, 0, 1).
    const Vec3 x = Vec3(d.y, -d.x, 0.0f).Normalize();
    const Vec3 z = Cross(x, d).Normalize();
    // Measured before the rows are overwritten, so that the new unit axes can take over the old
    // scale.
    const float lengths[3] = {GetRow(0).Length(), GetRow(1).Length(), GetRow(2).Length()};
    SetRow(0, x * lengths[0]);
    SetRow(1, d * lengths[1]);
    SetRow(2, z * lengths[2]);
}

void Mat4::SetRotationFromTo(const Vec3& from, const Vec3& to, bool alreadyNormalised)
{
    const Vec3 f = alreadyNormalised ? from : from.Normalized();
    const Vec3 t = alreadyNormalised ? to : to.Normalized();
    const Vec3 axis = Cross(f, t);
    const float c = Dot(f, t);
    const float sine = axis.Length();
    // Parallel directions have no cross product to turn about, so they are settled by the sign of
    // the dot product.
    if (sine == 0.0f) {
        if (c > 0.0f) {
            SetIdentity();
            return;
        }
        // Opposite directions: half a turn about any axis perpendicular to 'from'.
        const Vec3 perpendicular = std::fabs(f.z) < 0.99f ? Vec3(0, 0, 1) - f * f.z : Vec3(1, 0, 0) - f * f.x;
        // The perpendicular is Z with its part along f removed, or X when f lies almost along Z
        // and little would be left. For f = (1, 0, 0) it is (0, 0, 1), and the half turn sends X
        // to -X.
        MakeRotationQuaternion(QuaternionRotationAxis(perpendicular, kPi));
        return;
    }
    // Rounding can lift the sine just above 1, where asin would give NaN.
    float angle = std::asin(std::min(sine, 1.0f));
    // asin answers at most a quarter turn, so the dot product's sign picks out the obtuse angles:
    // 150° has sine 0.5, asin gives 30°, and 180° - 30° restores it.
    if (c < 0.0f)
        angle = kPi - angle;
    MakeRotationQuaternion(QuaternionRotationAxis(axis, angle));
}

void Mat4::GetYawPitchRoll(float& yaw, float& pitch, float& roll) const
{
    const Vec3 x = GetRow(0).Normalized();
    const Vec3 y = GetRow(1).Normalized();
    const Vec3 z = GetRow(2).Normalized();
    // Row 2 is (cos pitch sin yaw, -sin pitch, cos pitch cos yaw).
    const float cosinePitch = std::sqrt(z.x * z.x + z.z * z.z);
    // The cosine is a root and never negative, so pitch stays within ±π/2. Unlike asin, atan2
    // remains accurate near those ends.
    pitch = std::atan2(-z.y, cosinePitch);
    if (cosinePitch > 1e-6f) {
        yaw = std::atan2(z.x, z.z);
        // Rows 0 and 1 along (cos yaw, 0, -sin yaw) are (cos roll, -sin roll) whatever the
        // pitch, which keeps roll accurate close to the poles.
        const Vec3 across(std::cos(yaw), 0.0f, -std::sin(yaw));
        roll = std::atan2(-Dot(y, across), Dot(x, across));
    } else {
        // Looking straight up or down, yaw and roll turn about the same axis.
        yaw = std::atan2(-x.z, x.x);
        // The yaw found here already contains the roll. At a pitch of +90°, yaw 50° with roll 20°
        // reads back as yaw 30° and roll 0, the same rotation.
        roll = 0.0f;
    }
}

Vec2 Vec2TransformCoord(const Vec2& v, const Mat4& m)
{
    const Vec3 p = Vec3TransformCoord(Vec3(v.x, v.y, 0.0f), m);
    return {p.x, p.y};
}

namespace {

// Forced inline so that TransformCoordsAvx2 gets its own copy of the loop, compiled for its
// instruction set.
[[gnu::always_inline]] inline void TransformCoords(Vec3* out, const Vec3* in, int count, const Mat4& m)
{
    // A local copy: the stores to 'out' cannot then alias the matrix, so it stays in registers.
    const Mat4 matrix = m;
    // Each point is read in full before its result is stored, so 'out' may equal 'in'. Arrays that
    // overlap with an offset would overwrite points not yet read.
    for (int i = 0; i < count; ++i)
        out[i] = Vec3TransformCoord(in[i], matrix);
}

// The three divisions a point bound the loop: where the processor has them, eight points at
// a time instead of four (the same operations in the same order, so the same results). Chosen
// at the call, not by an ifunc, which runs before a sanitizer's runtime is up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QDV_TRANSFORM_COORDS_AVX2 1
[[gnu::target("avx2")]] void TransformCoordsAvx2(Vec3* out, const Vec3* in, int count, const Mat4& m)
{
    TransformCoords(out, in, count, m);
}
#endif

} // namespace

void Vec3TransformCoordArray(Vec3* out, const Vec3* in, int count, const Mat4& m)
{
#ifdef QDV_TRANSFORM_COORDS_AVX2
    // The processor is asked once, on the first call, and the answer is kept.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        TransformCoordsAvx2(out, in, count, m);
        return;
    }
#endif
    TransformCoords(out, in, count, m);
}

Vec3 Vec3Project(const Vec3& v, const XViewport& viewport, const Mat4& projection, const Mat4& view, const Mat4& world)
{
    const Vec3 p = Vec3TransformCoord(v, world * view * projection);
    // Maps x and y from [-1, 1] to the pixel rectangle, with y flipped because pixels count
    // downwards. In an 800 × 600 viewport at (0, 0), p = (0, 0, 0.5) lands on (400, 300), with z
    // 0.5 for the default depth range.
    return {viewport.x + (1.0f + p.x) * viewport.width * 0.5f, viewport.y + (1.0f - p.y) * viewport.height * 0.5f,
            viewport.minZ + p.z * (viewport.maxZ - viewport.minZ)};
}
