#pragma once
// Conversions between the engine's value types and the physics layer's.

#include "core/XMatrix.h"
#include "core/XVector.h"
#include "platform/physics/PhysTypes.h"

#include <cmath>

inline PhysVec3 ToPhys(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromPhys(const PhysVec3& v) { return {v.x, v.y, v.z}; }
inline PhysPose ToPhysPose(const Mat4& m) { return PhysPoseFromRowMatrix(&m.m[0][0]); }
inline Mat4 FromPhysPose(const PhysPose& pose)
{
    Mat4 m;
    PhysPoseToRowMatrix(pose, &m.m[0][0]);
    return m;
}

inline bool IsFiniteMatrix(const Mat4& m)
{
    for (const auto& row : m.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

// Rows 0 to 2 made unit length (rotation only).
inline Mat4 NormalizedRows(const Mat4& m)
{
    Mat4 out = m;
    for (int row = 0; row < 3; ++row)
        out.SetRow(row, m.GetRow(row).Normalized());
    return out;
}
