/*
 * Lets gtest checks compare vectors, quaternions, matrices and placements within an absolute
 * tolerance. Each helper stops at the first component out of range and returns a failure that
 * carries the values, so a caller can wrap it in EXPECT_TRUE or ASSERT_TRUE. The placement check
 * builds on the vector and matrix ones and adds the text it parsed to their message.
 */
#pragma once
// Near-equality checks for the math value types, reporting every component on failure.

#include "core/XMathText.h"
#include "core/XMatrix.h"
#include "core/XPlacement.h"
#include "core/XQuaternion.h"
#include "core/XVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

inline testing::AssertionResult Vec3Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i) {
        // Written as a negated <= so that a NaN difference fails: ordered comparisons with NaN are
        // false, and a plain > would let it pass.
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                               << ") is not near (" << expected.x << ", " << expected.y << ", "
                                               << expected.z << ")";
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult QuaternionNear(const Quaternion& a, const Quaternion& b, float tolerance = 1e-5f)
{
    // Compares components, not rotations: (0, 0, 0, 1) and (0, 0, 0, -1) turn alike, yet w differs
    // by 2 and the check fails.
    const float d[4] = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    for (float v : d) {
        if (!(std::fabs(v) <= tolerance))
            return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                               << ") is not near (" << b.x << ", " << b.y << ", " << b.z << ", "
                                               << b.w << ")";
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult Mat4Near(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (!(std::fabs(actual.m[i][j] - expected.m[i][j]) <= tolerance))
                return testing::AssertionFailure() << "m[" << i << "][" << j << "] is " << actual.m[i][j]
                                                   << ", expected " << expected.m[i][j];
        }
    }
    return testing::AssertionSuccess();
}

// Writes the placement as text and reads it into a fresh placement: rotation, scale and
// matrix must come back. The text is handed out for checks of its own.
inline testing::AssertionResult PlacementSurvivesText(const XPlacement& p, std::string* text = nullptr)
{
    char buffer[kMathTextSize];
    FormatPlacementText(buffer, sizeof buffer, p);
    // Filled before the checks, so the caller has the text even when one of them fails.
    if (text)
        *text = buffer;
    XPlacement back;
    ParsePlacementText(buffer, back);
    if (testing::AssertionResult r = Vec3Near(back.rotation, p.rotation, 1e-6f); !r)
        return r << " (rotation, from " << buffer << ")";
    // Tolerance 0 demands an exact scale, while rotation may be off by 1e-6 and the matrix by the
    // default 1e-5.
    if (testing::AssertionResult r = Vec3Near(back.scale, p.scale, 0.0f); !r)
        return r << " (scale, from " << buffer << ")";
    return Mat4Near(back.matrix, p.matrix) << " (from " << buffer << ")";
}
