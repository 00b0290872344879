/*
 * Checks the quaternion functions against the matrix functions and against values worked out by
 * hand. Rotations are built from an axis and angle or from yaw, pitch and roll, turned into
 * matrices by MatrixOf, and compared within a tolerance, or exactly where the floats are exact.
 * SameRotation takes over where a conversion may return either sign. The tests share no state.
 */
#include "core/XMatrix.h"
#include "core/XQuaternion.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

namespace {

Mat4 MatrixOf(const Quaternion& q) { return Mat4().MakeRotationQuaternion(q); }

// q and -q are the same rotation.
testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b)
{
    // The sign of the dot product tells whether b or -b lies nearer to a, so only the nearer one
    // is compared.
    return Dot(a, b) >= 0 ? QuaternionNear(a, b) : QuaternionNear(a, -b);
}

TEST(Quaternion, MultiplyComposesInTheOrderOfTheMatrices)
{
    const Quaternion a = QuaternionRotationAxis(Vec3(0, 0, 1), kPi / 2);
    const Quaternion b = QuaternionRotationAxis(Vec3(1, 0, 0), kPi / 2);
    Quaternion ab;
    QuaternionMultiply(ab, a, b);  // a first, then b
    EXPECT_TRUE(Mat4Near(MatrixOf(ab), MatrixOf(a) * MatrixOf(b)));
    // The quarter turn about z takes x to y, then the one about x takes y to z. In the opposite
    // order x would end at y.
    EXPECT_TRUE(Vec3Near(Vec3TransformNormal(Vec3(1, 0, 0), MatrixOf(ab)), Vec3(0, 0, 1)));

    // Hamilton product b a, written out for two arbitrary quaternions.
    const Quaternion p(1, 2, 3, 4), q(-2, 0.5f, 1, 3);
    Quaternion out;
    // For w: 3*4 - (-2*1 + 0.5*2 + 1*3) = 10. These values are exact in float, so == is fair.
    EXPECT_EQ(QuaternionMultiply(out, p, q), Quaternion(-5.5f, 15.0f, 8.5f, 10.0f));
    QuaternionMultiply(out, out, Quaternion());  // may alias; identity changes nothing
    EXPECT_EQ(out, Quaternion(-5.5f, 15.0f, 8.5f, 10.0f));
}

TEST(Quaternion, RotationAxisNormalisesTheAxis)
{
    EXPECT_TRUE(QuaternionNear(QuaternionRotationAxis(Vec3(0, 0, 7), kPi), Quaternion(0, 0, 1, 0)));
    EXPECT_TRUE(QuaternionNear(QuaternionRotationAxis(Vec3(2, 0, 0), kPi / 2),
                               Quaternion(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f))));
    // A zero quaternion has no direction; it comes back unchanged instead of being divided by its
    // length of 0.
    EXPECT_EQ(QuaternionNormalize(Quaternion(0, 0, 0, 0)), Quaternion(0, 0, 0, 0));
    EXPECT_TRUE(QuaternionNear(QuaternionNormalize(Quaternion(0, 3, 0, 4)), Quaternion(0, 0.6f, 0, 0.8f)));
}

TEST(Quaternion, FromMatrixRecoversTheRotationInEveryBranch)
{
    const Quaternion cases[] = {
        Quaternion(),                                        // trace positive
        QuaternionRotationAxis(Vec3(1, 2, 3), 0.8f),
        QuaternionRotationAxis(Vec3(1, 0, 0), kPi),          // half turns: one diagonal dominates
        QuaternionRotationAxis(Vec3(0, 1, 0), kPi),
        QuaternionRotationAxis(Vec3(0, 0, 1), kPi),
        QuaternionRotationAxis(Vec3(1, -1, 0.2f), 3.0f),
        QuaternionRotationAxis(Vec3(0.1f, 0.3f, -1), 2.9f),
    };
    // A half turn has w = 0, so its matrix cannot tell q from -q and the sign must be ignored.
    for (const Quaternion& q : cases)
        EXPECT_TRUE(SameRotation(QuaternionRotationMatrix(MatrixOf(q)), q));
}

TEST(Quaternion, YawPitchRollMatchesTheMatrixAndComesBackNearThePoles)
{
    struct Case {
        float yaw, pitch, roll;
    };
    const Case cases[] = {
        {0, 0, 0}, {kPi / 2, 0, 0}, {0, kPi / 2 - 0.001f, 0}, {0, 0, kPi / 2}, {0.4f, -0.3f, 1.9f},
        {-1.0f, 1.5705f, 0.5f}, {2.0f, -1.5705f, -0.5f},
    };
    for (const Case& c : cases) {
        const Quaternion q = QuaternionRotationYawPitchRoll(c.yaw, c.pitch, c.roll);
        EXPECT_TRUE(Mat4Near(MatrixOf(q), Mat4().MakeRotationYawPitchRoll(c.yaw, c.pitch, c.roll)));
        float yaw, pitch, roll;
        QuaternionToYawPitchRoll(q, yaw, pitch, roll);
        // The angles themselves are not compared, because different triples can describe one
        // rotation.
        EXPECT_TRUE(SameRotation(QuaternionRotationYawPitchRoll(yaw, pitch, roll), q))
            << c.yaw << " " << c.pitch << " " << c.roll;
    }
    float yaw, pitch, roll;
    QuaternionToYawPitchRoll(QuaternionRotationYawPitchRoll(0.6f, kPi / 2, 0.2f), yaw, pitch, roll);
    // Near the pole a tiny rounding error in the sine becomes a much larger one in the angle,
    // hence the loose tolerance.
    EXPECT_NEAR(pitch, kPi / 2, 1e-3f);
    // At the pole yaw and roll turn about the same axis, so the split is arbitrary and roll is
    // fixed at 0.
    EXPECT_EQ(roll, 0.0f);
}

TEST(Quaternion, SlerpFollowsTheShorterArc)
{
    const Quaternion a;
    const Quaternion b = QuaternionRotationAxis(Vec3(0, 0, 1), kPi / 2);
    EXPECT_TRUE(QuaternionNear(QuaternionSlerp(a, b, 0), a));
    EXPECT_TRUE(QuaternionNear(QuaternionSlerp(a, b, 1), b));
    EXPECT_TRUE(QuaternionNear(QuaternionSlerp(a, b, 0.5f), QuaternionRotationAxis(Vec3(0, 0, 1), kPi / 4)));
    // The dot of a and -b is about -0.707. Without a sign flip the midpoint would be 135 degrees
    // the other way.
    EXPECT_TRUE(SameRotation(QuaternionSlerp(a, -b, 0.5f), QuaternionRotationAxis(Vec3(0, 0, 1), kPi / 4)));
    const Quaternion close = QuaternionRotationAxis(Vec3(0, 0, 1), 0.001f);
    // Here the sine of the angle between the two is almost 0, a poor divisor; the result must
    // still have unit length.
    EXPECT_NEAR(QuaternionSlerp(a, close, 0.5f).Length(), 1.0f, 1e-6f);
}

} // namespace
