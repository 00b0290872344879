/*
 * Turns direction vectors, either by a quaternion or by limited steps towards a target.
 * TurnTowards takes heading and pitch differences, clamps each, and applies them as two matrix
 * rotations, Z first.
 */
#include "core/XVector.h"

#include "core/XMatrix.h"
#include "core/XQuaternion.h"

namespace {

float ClampToAngle(float value, float maxAngle)
{
    if (value > maxAngle)
        return maxAngle;
    if (value < -maxAngle)
        return -maxAngle;
    return value;
}

} // namespace

Vec3& Vec3::Rotate(const Quaternion& q)
{
    Quaternion r(x, y, z, 0.0f);
    QuaternionMultiply(r, q, r);
    QuaternionMultiply(r, r, QuaternionConjugate(q));
    Set(r.x, r.y, r.z);
    return *this;
}

Vec3& Vec3::TurnTowards(const Vec3& t, float maxAngle)
{
    // The differences are not wrapped: a turn across the ±π seam goes the long way round.
    const float heading = ClampToAngle(std::atan2(t.x, -t.y) - std::atan2(x, -y), maxAngle);
    // Pitch is the angle from +Z in the YZ plane: 0 straight up, π/2 along -Y.
    const float pitch = ClampToAngle(std::atan2(-t.y, t.z) - std::atan2(-y, z), maxAngle);
    Mat4 turn;
    *this = Vec3TransformNormal(*this, turn.MakeRotationZ(heading));
    *this = Vec3TransformNormal(*this, turn.MakeRotationX(pitch));
    return Normalize();
}
