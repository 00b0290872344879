/*
 * Builds, combines, converts and blends rotations held as quaternions. In a product the left
 * operand is applied first, and the yaw, pitch and roll builder relies on this to turn by roll,
 * then pitch, then yaw. Matrices follow the row-vector layout, which sets the signs of the
 * differences taken when converting from one.
 */
#include "core/XQuaternion.h"

#include "core/XMatrix.h"

Quaternion& QuaternionMultiply(Quaternion& out, const Quaternion& a, const Quaternion& b)
{
    // The whole result is built before it is assigned, so out may be the same object as a or b, as
    // in the calls that pass q twice.
    out = Quaternion(b.w * a.x + a.w * b.x + (b.y * a.z - b.z * a.y),
                     b.w * a.y + a.w * b.y + (b.z * a.x - b.x * a.z),
                     b.w * a.z + a.w * b.z + (b.x * a.y - b.y * a.x),
                     b.w * a.w - (b.x * a.x + b.y * a.y + b.z * a.z));
    return out;
}

Quaternion QuaternionConjugate(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

Quaternion QuaternionNormalize(const Quaternion& q)
{
    const float length = q.Length() + kNormalizeBias;
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion QuaternionRotationAxis(const Vec3& axis, float angle)
{
    // Half angles are used: a quarter turn about z gives roughly (0, 0, 0.707, 0.707).
    const Vec3 n = axis.Normalized() * std::sin(angle * 0.5f);
    return {n.x, n.y, n.z, std::cos(angle * 0.5f)};
}

Quaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    Quaternion q = QuaternionRotationAxis(Vec3(0, 0, 1), roll);
    QuaternionMultiply(q, q, QuaternionRotationAxis(Vec3(1, 0, 0), pitch));
    return QuaternionMultiply(q, q, QuaternionRotationAxis(Vec3(0, 1, 0), yaw));
}

Quaternion QuaternionRotationMatrix(const Mat4& matrix)
{
    const auto& m = matrix.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // Divide by the largest of the four candidates to keep the result accurate.
    if (trace > 0.0f) {
        // Here s is four times w: the identity has trace 3, so s is 4 and w is 1.
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        return {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s};
    }
    // With w small or zero, the largest diagonal element picks the divisor. A half turn about x
    // has diagonal 1, -1, -1, so s is 4 and x is 1.
    if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        return {0.25f * s, (m[0][1] + m[1][0]) / s, (m[2][0] + m[0][2]) / s, (m[1][2] - m[2][1]) / s};
    }
    if (m[1][1] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        return {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s};
    }
    const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
    return {(m[2][0] + m[0][2]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s};
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t)
{
    float cosine = Dot(a, b);
    Quaternion to = b;
    // q and -q are the same rotation, so flipping one end takes the shorter arc.
    if (cosine < 0.0f) {
        cosine = -cosine;
        to = -b;
    }
    if (cosine > 0.9995f)  // nearly equal: the sine below would lose every digit
        return QuaternionNormalize(a + (to - a) * t);
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    // The weights run from 1 and 0 at t = 0 to 0 and 1 at t = 1, where the result may be -b.
    return a * (std::sin((1.0f - t) * angle) / sine) + to * (std::sin(t * angle) / sine);
}

void QuaternionToYawPitchRoll(const Quaternion& q, float& yaw, float& pitch, float& roll)
{
    Mat4 m;
    m.MakeRotationQuaternion(QuaternionNormalize(q)).GetYawPitchRoll(yaw, pitch, roll);
}
