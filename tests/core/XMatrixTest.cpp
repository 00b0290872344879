/*
 * Checks the 4×4 matrix and the vector functions that use it, partly against numbers worked by
 * hand and partly by building the same transform in two ways. Vectors are rows multiplied from the
 * left, so the left factor of a product acts first and the translation sits in the last row. The
 * Make functions return the matrix they fill, which lets a test chain them into products. Later
 * tests rely on the product, rotation and translation behaviour that the earlier ones establish.
 */
#include "core/XMatrix.h"
#include "support/MathExpect.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Fills the matrix row by row with first, first + 1 and so on up to first + 15. No two elements
// are equal, so a mixed-up row or column shows in the result.
Mat4 Counting(float first)
{
    Mat4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = first + i;
    return m;
}

Mat4 Translation(float x, float y, float z) { return Mat4().MakeTranslation(Vec3(x, y, z)); }
Mat4 Scaling(float x, float y, float z) { return Mat4().MakeScaling(Vec3(x, y, z)); }

TEST(Mat4, MultiplyMatchesKnownProducts)
{
    const Mat4 a = Counting(1);
    // The first element is 1×1 + 2×5 + 3×9 + 4×13 = 90.
    EXPECT_EQ(a * a, Mat4(90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600));
    // a × b applies a first: translate then scale, or scale then translate.
    EXPECT_EQ((Translation(1, 2, 3) * Scaling(2, 2, 2)).GetTranslation(), Vec3(2, 4, 6));
    EXPECT_EQ((Scaling(2, 2, 2) * Translation(1, 2, 3)).GetTranslation(), Vec3(1, 2, 3));
    Mat4 product = a;
    EXPECT_EQ(Mat4::Multiply(product, product, Mat4()), a);  // the output may alias an input
    // Here the output is the right-hand input, above it was the left. Writing elements straight
    // into the output would spoil values that are still to be read.
    EXPECT_EQ(Mat4::Multiply(product, Counting(-3), product), Counting(-3) * a);
}

TEST(Mat4, InverseUndoesTheTransform)
{
    Mat4 inverse;
    float determinant = 0;
    ASSERT_TRUE(Mat4::Inverse(inverse, Scaling(2, 4, 8) * Translation(1, 2, 3), &determinant));
    // The determinant is 2 × 4 × 8; the translation adds nothing to it.
    EXPECT_EQ(determinant, 64.0f);
    // The last row is the negated translation divided by the scale: -1/2, -2/4 and -3/8. These are
    // all exact in binary, so plain equality works.
    EXPECT_EQ(inverse, Mat4(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1));

    Mat4 general;
    general.MakeRotationYawPitchRoll(0.3f, -1.1f, 2.0f);
    general = Scaling(1, 3, 0.5f) * general * Translation(-4, 7, 2);
    // With a fourth column that is not 0, 0, 0, 1, a shortcut that inverts only the axes and the
    // translation would fail here.
    general.m[0][3] = 0.25f;  // not affine either
    ASSERT_TRUE(Mat4::Inverse(inverse, general));
    EXPECT_TRUE(Mat4Near(general * inverse, Mat4()));
    EXPECT_TRUE(Mat4Near(inverse * general, Mat4()));
}

TEST(Mat4, InverseOfASingularMatrixFailsAndLeavesTheOutput)
{
    // Both outputs start with values the call could not produce by chance: the matrix must keep
    // them, the determinant must become 0.
    Mat4 inverse = Counting(7);
    float determinant = 1;
    EXPECT_FALSE(Mat4::Inverse(inverse, Scaling(1, 0, 1), &determinant));
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_EQ(inverse, Counting(7));
}

TEST(Mat4, TransposeMayAliasItsSource)
{
    Mat4 m = Counting(1);
    // Elements have to be exchanged in pairs; a plain copy across the diagonal would lose half of
    // them.
    m.SetTranspose(m);
    EXPECT_EQ(m, Mat4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
}

TEST(Mat4, RotationsTurnCounterClockwiseAboutTheirAxes)
{
    // The direction from, turned by rotation, must land on to. A quarter turn takes X to Y, Y to Z
    // and Z to X.
    struct Case {
        const char* name;
        Mat4 rotation;
        Vec3 from, to;
    };
    const float quarter = kPi / 2;
    // The axis of length 5 shows that MakeRotationAxis does not need a unit vector. The last three
    // rows tie yaw to Y, pitch to X and roll to Z.
    const Case cases[] = {
        {"Z", Mat4().MakeRotationZ(quarter), {1, 0, 0}, {0, 1, 0}},
        {"X", Mat4().MakeRotationX(quarter), {0, 1, 0}, {0, 0, 1}},
        {"Y", Mat4().MakeRotationY(quarter), {0, 0, 1}, {1, 0, 0}},
        {"axis Z", Mat4().MakeRotationAxis(Vec3(0, 0, 5), quarter), {1, 0, 0}, {0, 1, 0}},
        {"quaternion X", Mat4().MakeRotationQuaternion(QuaternionRotationAxis(Vec3(1, 0, 0), quarter)), {0, 1, 0}, {0, 0, 1}},
        {"yaw", Mat4().MakeRotationYawPitchRoll(quarter, 0, 0), {0, 0, 1}, {1, 0, 0}},
        {"pitch", Mat4().MakeRotationYawPitchRoll(0, quarter, 0), {0, 1, 0}, {0, 0, 1}},
        {"roll", Mat4().MakeRotationYawPitchRoll(0, 0, quarter), {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Vec3Near(Vec3TransformNormal(c.from, c.rotation), c.to)) << c.name;
}

TEST(Mat4, YawPitchRollAppliesRollThenPitchThenYaw)
{
    const float yaw = 0.7f, pitch = -0.4f, roll = 2.2f;
    const Mat4 expected = Mat4().MakeRotationZ(roll) * Mat4().MakeRotationX(pitch) * Mat4().MakeRotationY(yaw);
    EXPECT_TRUE(Mat4Near(Mat4().MakeRotationYawPitchRoll(yaw, pitch, roll), expected));
    EXPECT_TRUE(Mat4Near(Mat4().MakeRotationAxis(Vec3(1, 2, 3), 0.9f),
                         Mat4().MakeRotationQuaternion(QuaternionRotationAxis(Vec3(1, 2, 3), 0.9f))));
}

TEST(Mat4, YawPitchRollComeBackFromTheMatrixAtTheAxesAndNearThePoles)
{
    struct Case {
        float yaw, pitch, roll;
    };
    const Case cases[] = {
        {0, 0, 0}, {0.3f, 0.2f, 0.1f}, {-2.5f, 1.2f, 3.0f}, {kPi / 2, 0, 0}, {0, 0, -kPi / 2}, {kPi, 0, 0},
        {0.5f, 1.5706f, 0.25f},   // just short of the pole
        {0.5f, -1.5706f, 0.25f},
    };
    for (const Case& c : cases) {
        // Scaled axes do not disturb the angles.
        const Mat4 m = Scaling(2, 3, 0.5f) * Mat4().MakeRotationYawPitchRoll(c.yaw, c.pitch, c.roll);
        float yaw, pitch, roll;
        m.GetYawPitchRoll(yaw, pitch, roll);
        // Matrices are compared, not yaw and roll, because different angles can mean the same
        // rotation: a yaw of π and one of -π, for example.
        EXPECT_TRUE(Mat4Near(Mat4().MakeRotationYawPitchRoll(yaw, pitch, roll),
                             Mat4().MakeRotationYawPitchRoll(c.yaw, c.pitch, c.roll), 1e-4f))
            << c.yaw << " " << c.pitch << " " << c.roll;
        // Pitch can be compared directly, since each case keeps it between -π/2 and π/2.
        EXPECT_NEAR(pitch, c.pitch, 1e-3f);
    }
}

// With pitch at a quarter turn, yaw and roll turn about the same line and cannot be told apart.
// For yaw 0.8 and roll 0.3 only 0.8 - 0.3 = 0.5 survives at the upper pole and 0.8 + 0.3 = 1.1 at
// the lower one, so roll is reported as 0.
TEST(Mat4, AtThePolesRollFoldsIntoYaw)
{
    for (float pitch : {kPi / 2, -kPi / 2}) {
        const Mat4 m = Mat4().MakeRotationYawPitchRoll(0.8f, pitch, 0.3f);
        float yaw, p, roll;
        m.GetYawPitchRoll(yaw, p, roll);
        EXPECT_EQ(roll, 0.0f);
        EXPECT_NEAR(p, pitch, 1e-3f);
        EXPECT_TRUE(Mat4Near(Mat4().MakeRotationYawPitchRoll(yaw, p, roll), m, 1e-4f)) << pitch;
    }
}

TEST(Mat4, GetMaxScaleIsTheLongestAxis)
{
    EXPECT_EQ(Scaling(1, 2, 3).GetMaxScale(), 3.0f);
    // A mirrored axis counts by its length, so -4 gives 4.
    EXPECT_EQ(Scaling(-4, 2, 3).GetMaxScale(), 4.0f);
    EXPECT_EQ(Translation(100, 0, 0).GetMaxScale(), 1.0f);  // the translation row does not count
}

TEST(Mat4, SetRotationZAndRotateZKeepTheTranslationRow)
{
    Mat4 m = Scaling(2, 2, 2) * Translation(5, 6, 7);
    // The axes are replaced, not turned, so the scale of 2 is gone afterwards.
    m.SetRotationZ(kPi / 2);
    EXPECT_TRUE(Mat4Near(m, Mat4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1)));

    Mat4 zone = Mat4().MakeRotationZ(0.5f) * Translation(1, 2, 3);
    const Mat4 before = zone;
    // RotateZ adds to the rotation already there, unlike SetRotationZ. Half a turn negates the X
    // and Y axes whatever angle they had.
    zone.RotateZ(kPi);
    EXPECT_TRUE(Vec3Near(zone.GetRow(0), -before.GetRow(0)));
    EXPECT_TRUE(Vec3Near(zone.GetRow(1), -before.GetRow(1)));
    EXPECT_EQ(zone.GetTranslation(), Vec3(1, 2, 3));
}

TEST(Mat4, OrientTowardsFacesTheNegativeYAxisAtTheTarget)
{
    Mat4 m;
    // The negative Y axis of the identity already points at this target, so nothing may change.
    m.OrientTowards(Vec3(0, -10, 0), 0, false);
    EXPECT_TRUE(Mat4Near(m, Mat4()));

    Mat4 flat;
    flat.OrientTowards(Vec3(0, -10, 50), 0, true);  // height ignored: as if level
    EXPECT_TRUE(Mat4Near(flat, Mat4()));

    // Position and axis lengths are kept; the axes turn to face +Y.
    Mat4 scaled = Scaling(2, 2, 2) * Translation(5, 5, 0);
    // A maximum of 0 sets no limit: the whole half turn happens in one call.
    scaled.OrientTowards(Vec3(5, 15, 0), 0, false);
    EXPECT_TRUE(Mat4Near(scaled, Mat4(-2, 0, 0, 0, 0, -2, 0, 0, 0, 0, 2, 0, 5, 5, 0, 1)));
}

TEST(Mat4, OrientTowardsTurnsAtMostTheMaximumAngle)
{
    Mat4 m;  // the Y axis (0, 1, 0) points away from a target at heading 0
    // Facing this target would take a turn of atan(1/10), about 0.0997, so the limit of 0.05 stops
    // it halfway.
    m.OrientTowards(Vec3(-1, -10, 0), 0.05f, false);
    EXPECT_TRUE(Vec3Near(m.GetRow(1), Vec3(std::sin(0.05f), std::cos(0.05f), 0)));
    EXPECT_NEAR(Dot(m.GetRow(0), m.GetRow(1)), 0.0f, 1e-6f);
    // The axes must stay right-handed; a mirrored matrix would pass the two checks above.
    EXPECT_TRUE(Vec3Near(Cross(m.GetRow(0), m.GetRow(1)), m.GetRow(2)));
}

TEST(Mat4, SetRotationFromToTurnsOneDirectionOntoTheOther)
{
    struct Case {
        Vec3 from, to;
        // Passed on to tell the call that both vectors already have unit length; the cases with
        // false have longer ones.
        bool normalised;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, true},
        {{1, 0, 0}, {-1, 1, 0}, false},    // obtuse: the angle is π - asin
        {{0, 0, 3}, {1, 1, 1}, false},
        {{1, 0, 0}, {-1, 0, 0}, true},     // opposite: half a turn about Z
        {{0, 0, 1}, {0, 0, -1}, true},     // opposite along Z: half a turn about X
        {{0.6f, 0, 0.8f}, {-0.6f, 0, -0.8f}, true},
    };
    for (const Case& c : cases) {
        // Starting from a translation shows that the call overwrites the whole matrix, not just
        // the axes.
        Mat4 m = Translation(9, 9, 9);
        m.SetRotationFromTo(c.from, c.to, c.normalised);
        EXPECT_TRUE(Vec3Near(Vec3TransformNormal(c.from.Normalized(), m), c.to.Normalized()))
            << c.to.x << " " << c.to.y << " " << c.to.z;
        EXPECT_EQ(m.GetTranslation(), Vec3(0, 0, 0));
    }
    Mat4 same = Counting(1);
    // Parallel vectors have a zero cross product and so give no axis; the result must be the
    // identity, not a division by zero.
    same.SetRotationFromTo(Vec3(0, 2, 0), Vec3(0, 5, 0), false);
    EXPECT_EQ(same, Mat4());
    Mat4 half;
    // Opposite vectors give no axis either, so one has to be chosen. Z serves for vectors at right
    // angles to it, but a turn about Z would leave a vector along Z in place, hence X below.
    half.SetRotationFromTo(Vec3(1, 0, 0), Vec3(-1, 0, 0), true);
    EXPECT_TRUE(Mat4Near(half, Scaling(-1, -1, 1)));
    half.SetRotationFromTo(Vec3(0, 0, 1), Vec3(0, 0, -1), true);
    EXPECT_TRUE(Mat4Near(half, Scaling(1, -1, -1)));
}

TEST(Mat4, CameraMatrices)
{
    // The HUD's fixed view: from (0, 0, 10) towards (0, 10, 10), Z up.
    const Mat4 view = Mat4().MakeLookAtRH(Vec3(0, 0, 10), Vec3(0, 10, 10), Vec3(0, 0, 1));
    // The eye moves to the origin, and the target, 10 units ahead, lands at z = -10 because a
    // right-handed view looks down the negative Z axis.
    EXPECT_TRUE(Vec3Near(Vec3TransformCoord(Vec3(0, 0, 10), view), Vec3(0, 0, 0)));
    EXPECT_TRUE(Vec3Near(Vec3TransformCoord(Vec3(0, 10, 10), view), Vec3(0, 0, -10)));
    EXPECT_TRUE(Vec3Near(Vec3TransformCoord(Vec3(1, 0, 11), view), Vec3(1, 1, 0)));

    const float fov = 0.88198f, aspect = 16.0f / 9.0f;
    const Mat4 projection = Mat4().MakePerspectiveFovRH(fov, aspect, 1.0f, 2000.0f);
    // Depth runs from 0 at the near plane to 1 at the far plane, not from -1.
    EXPECT_TRUE(Vec3Near(Vec3TransformCoord(Vec3(0, 0, -1), projection), Vec3(0, 0, 0)));
    EXPECT_TRUE(Vec3Near(Vec3TransformCoord(Vec3(0, 0, -2000), projection), Vec3(0, 0, 1)));
    // Half the height seen at distance 10; times the aspect it gives half the width, so the point
    // is the top right corner. Its depth is 2000 × 9 / (10 × 1999) = 0.90045.
    const float edge = std::tan(fov / 2) * 10;
    EXPECT_TRUE(Vec3Near(Vec3TransformCoord(Vec3(edge * aspect, edge, -10), projection), Vec3(1, 1, 0.9004502f)));

    const Mat4 ortho = Mat4().MakeOrthoRH(1280, 720, -100, 100);
    // Half of 1280 and of 720 reach the edges. The near distance of -100 lies at z = 100, behind
    // the eye.
    EXPECT_TRUE(Vec3Near(Vec3TransformCoord(Vec3(640, -360, 100), ortho), Vec3(1, -1, 0)));
    EXPECT_TRUE(Vec3Near(Vec3TransformCoord(Vec3(0, 0, -100), ortho), Vec3(0, 0, 1)));
}

TEST(Mat4, VectorTransforms)
{
    const Mat4 m = Mat4().MakeRotationZ(kPi / 2) * Translation(10, 0, 0);
    EXPECT_TRUE(Vec3Near(Vec3TransformCoord(Vec3(1, 0, 0), m), Vec3(10, 1, 0)));
    EXPECT_TRUE(Vec3Near(Vec3TransformNormal(Vec3(1, 0, 0), m), Vec3(0, 1, 0)));
    const Vec2 p = Vec2TransformCoord(Vec2(1, 0), m);
    EXPECT_NEAR(p.x, 10, 1e-5f);
    EXPECT_NEAR(p.y, 1, 1e-5f);
    // Vec3Transform takes w as 1 and does not divide: x is 1×1 + 2×5 + 3×9 + 13 = 51.
    const Vec4 h = Vec3Transform(Vec3(1, 2, 3), Counting(1));
    EXPECT_EQ(h, Vec4(51, 58, 65, 72));

    Vec3 points[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3TransformCoordArray(points, points, 3, m);
    EXPECT_TRUE(Vec3Near(points[1], Vec3(9, 0, 0)));
    EXPECT_TRUE(Vec3Near(points[2], Vec3(10, 0, 1)));

    // Any length, in place or not, point for point what Vec3TransformCoord gives, to the bit:
    // the array form may run wider vectors, never other arithmetic.
    Mat4 projective = Mat4().MakeRotationYawPitchRoll(0.3f, -0.2f, 1.1f) * Translation(10, -4, 2);
    // The fourth column makes w = 1 + 0.01x - 0.02z differ from point to point, so a skipped
    // division shows. For the points below it is never less than 0.44.
    projective.m[0][3] = 0.01f;
    projective.m[2][3] = -0.02f;
    // These lengths fall just below, on and just above a multiple of eight, so a leftover tail
    // after wide steps is covered too.
    for (const int count : {1, 7, 8, 9, 1001}) {
        std::vector<Vec3> in(count), out(count);
        for (int i = 0; i < count; ++i)
            in[i] = Vec3(float(i) * 0.37f - 50.0f, float(i % 13) * 1.9f, 3.0f - float(i % 5));
        std::vector<Vec3> inPlace = in;
        Vec3TransformCoordArray(out.data(), in.data(), count, projective);
        Vec3TransformCoordArray(inPlace.data(), inPlace.data(), count, projective);
        for (int i = 0; i < count; ++i) {
            const Vec3 expected = Vec3TransformCoord(in[i], projective);
            // Comparing bytes also tells 0 from -0, which == would accept.
            ASSERT_EQ(std::memcmp(&out[i], &expected, sizeof(Vec3)), 0) << count << " points, point " << i;
            ASSERT_EQ(std::memcmp(&inPlace[i], &expected, sizeof(Vec3)), 0) << count << " points in place, point " << i;
        }
    }

    XViewport viewport;
    viewport.width = 1280;
    viewport.height = 720;
    // The centre of the clip range lands mid-screen with its depth kept. Screen y runs downwards,
    // so y = 1 below becomes 0.
    EXPECT_TRUE(Vec3Near(Vec3Project(Vec3(0, 0, 0.5f), viewport, Mat4(), Mat4(), Mat4()), Vec3(640, 360, 0.5f)));
    EXPECT_TRUE(Vec3Near(Vec3Project(Vec3(1, 1, 0), viewport, Mat4(), Mat4(), Mat4()), Vec3(1280, 0, 0)));
}

} // namespace
