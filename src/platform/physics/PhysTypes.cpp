/*
 * Converts poses to and from the engine's matrices by transposing the rotation and copying the
 * translation, and vectors between float and double.
 */
#include "platform/physics/PhysTypes.h"

PhysPose PhysPoseFromRowMatrix(const float m[16])
{
    PhysPose pose;
    // The swapped indices do the transpose: rotation.m[0][1] comes from m[4], row 1, column 0 of
    // the engine matrix.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            pose.rotation.m[r][c] = m[c * 4 + r];
    pose.position = PhysVec3{m[12], m[13], m[14]};
    return pose;
}

void PhysPoseToRowMatrix(const PhysPose& pose, float out[16])
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[c * 4 + r] = pose.rotation.m[r][c];
        out[r * 4 + 3] = 0.0f;
    }
    out[12] = pose.position.x;
    out[13] = pose.position.y;
    out[14] = pose.position.z;
    out[15] = 1.0f;
}

PhysExtVec3 PhysToExt(const PhysVec3& v) { return PhysExtVec3{v.x, v.y, v.z}; }

PhysVec3 PhysFromExt(const PhysExtVec3& v) { return PhysVec3{float(v.x), float(v.y), float(v.z)}; }
