/*
 * Checks the vector helpers against values worked out by hand, and ties Vec3's Rotate to the
 * quaternion and matrix code. Results that involve square roots or trigonometry are compared with
 * a tolerance, the simple ones exactly. The rotation and turning cases fix sign and direction
 * conventions, which a change to the maths could flip without any other sign.
 */
#include "core/XQuaternion.h"
#include "core/XMatrix.h"
#include "core/XVector.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

namespace {

TEST(Vec2, NormalizeKeepsZeroAndScalesToUnitLength)
{
    struct Case {
        Vec2 in;
        Vec2 out;
    };
    const Case cases[] = {{{0, 0}, {0, 0}}, {{3, 4}, {0.6f, 0.8f}}, {{0, -2}, {0, -1}}};
    for (const Case& c : cases) {
        Vec2 v = c.in;
        Vec2& returned = v.Normalize();
        // Normalize works in place and returns the same object, so calls can be chained.
        EXPECT_EQ(&returned, &v);
        EXPECT_NEAR(v.x, c.out.x, 1e-6f);
        EXPECT_NEAR(v.y, c.out.y, 1e-6f);
    }
    EXPECT_TRUE(Vec2(0, 0).IsZero());
    EXPECT_FALSE(Vec2(0, -0.001f).IsZero());
    EXPECT_EQ(Vec2(3, 4).Length(), 5.0f);
}

TEST(Vec3, NormalizeLeavesTheZeroVectorZero)
{
    Vec3 zero;
    EXPECT_EQ(zero.Normalize(), Vec3(0, 0, 0));
    EXPECT_TRUE(Vec3Near(Vec3(0, 3, 4).Normalize(), Vec3(0, 0.6f, 0.8f), 1e-6f));
}

TEST(Vec3, CrossIsRightHanded)
{
    EXPECT_EQ(Cross(Vec3(1, 0, 0), Vec3(0, 1, 0)), Vec3(0, 0, 1));
    EXPECT_EQ(Cross(Vec3(0, 1, 0), Vec3(0, 0, 1)), Vec3(1, 0, 0));
    EXPECT_EQ(Dot(Vec3(1, 2, 3), Vec3(4, -5, 6)), 12.0f);
    Vec3 scaled;
    EXPECT_EQ(Vec3Scale(scaled, Vec3(1, -2, 3), 2), Vec3(2, -4, 6));
    EXPECT_EQ(Lerp(Vec3(0, 0, 0), Vec3(2, 4, 8), 0.25f), Vec3(0.5f, 1, 2));
    EXPECT_EQ(CeilFloat(1.25f), 2.0f);
    // Rounds towards positive infinity, so a negative value moves towards zero.
    EXPECT_EQ(CeilFloat(-1.25f), -1.0f);
}

// Rotate takes its products in the engine's multiply order, so it turns a vector the other
// way round from the matrix of the same quaternion; data tuned against it relies on that.
TEST(Vec3, RotateTurnsOppositeToTheQuaternionsMatrix)
{
    const Quaternion quarterTurnZ = QuaternionRotationAxis(Vec3(0, 0, 1), kPi / 2);
    Vec3 v(1, 0, 0);
    EXPECT_TRUE(Vec3Near(v.Rotate(quarterTurnZ), Vec3(0, -1, 0)));
    Mat4 m;
    EXPECT_TRUE(Vec3Near(Vec3TransformNormal(Vec3(1, 0, 0), m.MakeRotationQuaternion(quarterTurnZ)), Vec3(0, 1, 0)));

    const Quaternion q = QuaternionRotationAxis(Vec3(1, 2, 3), 0.7f);
    const Vec3 p(0.3f, -2, 5);
    // For a general axis and angle, Rotate by q must equal the matrix of q's conjugate. The calls
    // work on copies, as p is const and is compared again below.
    EXPECT_TRUE(Vec3Near(Vec3(p).Rotate(q), Vec3TransformNormal(p, m.MakeRotationQuaternion(QuaternionConjugate(q)))));
    EXPECT_TRUE(Vec3Near(Vec3(p).Rotate(q).Rotate(QuaternionConjugate(q)), p));
}

// Unit vector in the xy plane for a heading: angle 0 points along -y, and a quarter turn points
// along +x.
Vec3 Heading(float angle) { return {std::sin(angle), -std::cos(angle), 0.0f}; }

TEST(Vec3, TurnTowardsIsLimitedPerStepAndReachesNearTargets)
{
    struct Case {
        float from, to, maxAngle, expected;
    };
    // In the last case the plain difference is -3 - 3 = -6, which is cut to -0.5 and gives 2.5.
    // The short way round would have gone up from 3 by about 0.28.
    const Case cases[] = {
        {0.0f, 1.0f, 0.25f, 0.25f},   // limited
        {0.0f, -1.0f, 0.25f, -0.25f},
        {0.0f, 0.1f, 0.25f, 0.1f},    // within reach
        {3.0f, -3.0f, 0.5f, 2.5f},    // the heading difference is not wrapped: the long way round
    };
    for (const Case& c : cases) {
        Vec3 v = Heading(c.from);
        EXPECT_TRUE(Vec3Near(v.TurnTowards(Heading(c.to), c.maxAngle), Heading(c.expected)))
            << c.from << " -> " << c.to;
        EXPECT_NEAR(v.Length(), 1.0f, 1e-6f);
    }
}

} // namespace
