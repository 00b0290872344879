#pragma once
// The few matrix and quaternion operations the runtime needs, on plain float arrays in the
// layout of AnimTypes.h. Inline so that the sampling and pose loops keep them in registers.

#include "platform/anim/AnimTypes.h"

#include <cmath>

namespace anim_math {

// The end of the bone range [first, first + count) cut to 'limit', without overflow; a
// negative count is an empty range.
inline int RangeEnd(int first, int count, int limit)
{
    const long long end = static_cast<long long>(first) + (count > 0 ? count : 0);
    return end < limit ? static_cast<int>(end) : limit;
}

// out = a x b; 'out' must not be 'a' or 'b'.
inline void Multiply(AnimMat4& out, const AnimMat4& a, const AnimMat4& b)
{
    for (int i = 0; i < 4; ++i) {
        const float a0 = a.m[i][0], a1 = a.m[i][1], a2 = a.m[i][2], a3 = a.m[i][3];
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = a0 * b.m[0][j] + a1 * b.m[1][j] + a2 * b.m[2][j] + a3 * b.m[3][j];
    }
}

// The matrix of a local transform given as position (3), orientation (4) and scale-shear (9,
// row by row): S x R(q) with the position in row 3. The orientation is used as it is; a
// quaternion that is not of unit length scales the result by its squared length.
inline void TransformMatrix(AnimMat4& out, const float* p, const float* q, const float* s)
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float r[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
        {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
        {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)},
    };
    for (int i = 0; i < 3; ++i) {
        const float s0 = s[i * 3], s1 = s[i * 3 + 1], s2 = s[i * 3 + 2];
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = s0 * r[0][j] + s1 * r[1][j] + s2 * r[2][j];
        out.m[i][3] = 0;
    }
    out.m[3][0] = p[0];
    out.m[3][1] = p[1];
    out.m[3][2] = p[2];
    out.m[3][3] = 1;
}

// The general inverse by cofactors; false, with 'out' unchanged, for a singular matrix.
bool Inverse(AnimMat4& out, const AnimMat4& m);

} // namespace anim_math
