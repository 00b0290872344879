// The camera's view, projection and frustum against hand-computed values.

#include "CameraTestFixture.h"
#include "support/MathExpect.h"

#include <cmath>

namespace {

// Checks the camera's view vectors, matrices, culling, velocity and damping against values worked
// out by hand. SetEyeAndLookAt gives the view vectors at once, but the view matrix and the frustum
// planes follow in SetupView, so tests call that before they read a matrix or cull; velocity also
// needs UpdateFrame. The world has Z up and the camera looks along its own negative Z. Angles are
// set in degrees through traits and read back in radians. MatrixNear, used for whole matrices,
// compares with an absolute tolerance and names the first element that differs.
testing::AssertionResult MatrixNear(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f)
{
    // The check is written as "not within the tolerance" because each comparison with a NaN is
    // false: a NaN element fails here, while a plain "greater than" would let it pass.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(actual.m[r][c] - expected.m[r][c]) <= tolerance))
                return testing::AssertionFailure()
                       << "element [" << r << "][" << c << "] is " << actual.m[r][c] << ", expected " << expected.m[r][c];
    return testing::AssertionSuccess();
}

class XCameraView : public CameraTest {
protected:
    XCameraFixed camera;
};

} // namespace

TEST_F(XCameraView, ViewMatrixOfAnEyeLookingAlongY)
{
    camera.SetEyeAndLookAt(Vec3(0, -10, 1), Vec3(0, 0, 1));
    EXPECT_TRUE(Vec3Near(camera.GetView().front, Vec3(0, 1, 0)));
    EXPECT_TRUE(Vec3Near(camera.GetView().right, Vec3(1, 0, 0)));
    EXPECT_TRUE(Vec3Near(camera.GetView().up, Vec3(0, 0, 1)));
    camera.SetupView();
    // Camera X is world X, camera Y world Z, camera Z world -Y; the eye moves to the origin.
    const Mat4 expected(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -1, -10, 1);
    // The bottom row is minus the eye's dot product with each camera axis: the eye (0, -10, 1)
    // gives 0 with right, -1 with up and -10 with back (0, -1, 0).
    EXPECT_TRUE(MatrixNear(camera.GetViewMatrix(), expected));
    // The device got the same view and the camera's projection.
    EXPECT_TRUE(MatrixNear(m_graphics.Graphics().GetTransform(GFX_TS_VIEW), expected));
    EXPECT_TRUE(MatrixNear(m_graphics.Graphics().GetTransform(GFX_TS_PROJECTION), camera.GetProjectionMatrix()));
    GfxMatrix device;
    ASSERT_EQ(m_graphics.Device().GetTransform(GFX_TS_VIEW, device), GFX_OK);
    // Read from the device itself, to show that the matrix got that far.
    EXPECT_FLOAT_EQ(device.m[3][2], -10.0f);
    // The placed object's world matrix: right, up, back, eye.
    const Mat4& world = camera.GetPlacement().matrix;
    EXPECT_TRUE(Vec3Near(world.GetRow(2), Vec3(0, -1, 0)));
    EXPECT_TRUE(Vec3Near(world.GetRow(3), Vec3(0, -10, 1)));
}

TEST_F(XCameraView, ProjectionFromTheHorizontalAngleAndTheDeviceAspect)
{
    camera.SetTraitText("Cam.Settings.Fov", "90");
    // vertical = 2 atan(tan(45 degrees) / (16 / 9)); the x scale is then exactly 1.
    const float vertical = 2.0f * std::atan(9.0f / 16.0f);
    // tan(45 degrees) is 1, divided by 16 / 9 it is 0.5625, and twice its arc tangent is about
    // 1.0248 radians or 58.7 degrees.
    EXPECT_NEAR(camera.GetFieldOfViewAngles().vertical.angle, vertical, 1e-6f);
    const Mat4& p = camera.GetProjectionMatrix();
    const float zn = 0.05f, zf = 3000.0f;
    EXPECT_NEAR(p.m[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(p.m[1][1], 16.0f / 9.0f, 1e-5f);
    // With row vectors, this element and m[3][2] map a depth of -zn to 0 and of -zf to 1 after the
    // division by w, and w is -z because m[2][3] is -1.
    EXPECT_NEAR(p.m[2][2], zf / (zn - zf), 1e-5f);
    // A tolerance of 0 asks for exactly -1.
    EXPECT_NEAR(p.m[2][3], -1.0f, 0.0f);
    EXPECT_NEAR(p.m[3][2], zn * zf / (zn - zf), 1e-5f);
    EXPECT_EQ(p.m[3][3], 0.0f);
}

TEST_F(XCameraView, ClipChangesRebuildTheProjectionAtOnce)
{
    // A copy, since the camera's own matrix changes with the trait below.
    const Mat4 before = camera.GetProjectionMatrix();
    camera.SetTraitText("Cam.Settings.Far Clip", "100");
    EXPECT_NE(camera.GetProjectionMatrix().m[2][2], before.m[2][2]);
    // No SetupView comes between the trait and this check, so setting the trait must rebuild the
    // matrix itself: 100 / (0.05 - 100) is about -1.0005.
    EXPECT_NEAR(camera.GetProjectionMatrix().m[2][2], 100.0f / (0.05f - 100.0f), 1e-5f);
}

TEST_F(XCameraView, DefaultFieldOfViewChangedDuringCinemaAppliesTheCinemaAngle)
{
    camera.SetTraitText("Cam.Wide Cinema.Fov Offset", "10");
    camera.SetCinemaMode(true);
    // Set while cinema mode is on, so the new angle must take the offset with it: 60 + 10 = 70
    // degrees, about 1.2217 radians.
    camera.SetTraitText("Cam.Settings.Fov", "60");
    EXPECT_NEAR(camera.GetFieldOfView(), 70.0f * kPi / 180.0f, 1e-5f);
}

TEST_F(XCameraView, DegenerateViewsKeepLastFramesMatrices)
{
    camera.SetEyeAndLookAt(Vec3(0, -10, 1), Vec3(0, 0, 1));
    camera.SetupView();
    // The matrix and the plane are copied, so that later frames are compared with the values of
    // the good frame.
    const Mat4 view = camera.GetViewMatrix();
    const Plane nearPlane = camera.GetFrustumPlanes()[FRUSTUM_NEAR];
    struct Case {
        const char* what;
        Vec3 eye;
        Vec3 at;
    };
    // Each row spoils the view in another way: a look-at point within a small tolerance of the
    // origin, a view direction of zero length, and a NaN.
    const Case cases[] = {
        {"look-at point at the origin", Vec3(5, 5, 5), Vec3(0.00005f, 0, -0.00005f)},
        {"eye on the look-at point (zero up)", Vec3(3, 3, 3), Vec3(3, 3, 3)},
        {"non-finite look-at point", Vec3(1, 1, 1), Vec3(NAN, 0, 0)},
    };
    for (const Case& c : cases) {
        // No good view is set between the rows, so the matrices of the first frame must last
        // through three bad frames in a row.
        camera.SetEyeAndLookAt(c.eye, c.at);
        camera.SetupView();
        // Compared exactly, because the old matrix must be kept and not computed anew.
        EXPECT_EQ(camera.GetViewMatrix(), view) << c.what;
        EXPECT_EQ(camera.GetFrustumPlanes()[FRUSTUM_NEAR].d, nearPlane.d) << c.what;
    }
}

// A camera whose smoothing moves the look-at point for the frame.
class SmoothedCamera : public XCameraFixed {
public:
    // Where the next smoothing puts the look-at point; a test sets it before it calls SetupView.
    Vec3 smoothedAt;
    void ApplySmoothing() override
    {
        // SetupView runs this override. It changes a copy of the view and must hand it back
        // through SetView for the change to count.
        CAMERA_VIEW view = GetView();
        view.at = smoothedAt;
        SetView(view);
    }
};

TEST_F(XCameraView, ADegenerateSmoothedViewKeepsTheSmoothingButNeverANonNumber)
{
    SmoothedCamera smoothed;
    smoothed.SetEyeAndLookAt(Vec3(0, -10, 1), Vec3(0, 0, 1));
    smoothed.smoothedAt = Vec3(0, 0, 2);
    smoothed.SetupView();
    // A good frame's smoothing lasts for its matrices only.
    EXPECT_TRUE(Vec3Near(smoothed.GetView().at, Vec3(0, 0, 1)));
    const Mat4 view = smoothed.GetViewMatrix();

    // Close enough to the origin to count as unusable, although the eye and the look-at point the
    // camera was given are good.
    smoothed.smoothedAt = Vec3(0.00005f, 0, 0);
    smoothed.SetupView();
    EXPECT_EQ(smoothed.GetViewMatrix(), view);
    // Unlike after a good frame, the smoothed point stays in the view, while the matrix is still
    // the old one.
    EXPECT_TRUE(Vec3Near(smoothed.GetView().at, Vec3(0.00005f, 0, 0)));

    // The smoothed point of the frame before is still in the view, so a good one has to be set
    // again.
    smoothed.SetEyeAndLookAt(Vec3(0, -10, 1), Vec3(0, 0, 1));
    smoothed.smoothedAt = Vec3(NAN, 0, 0);
    smoothed.SetupView();
    EXPECT_EQ(smoothed.GetViewMatrix(), view);
    // The NaN must not stay in the view, or later frames would start from it; the point set before
    // the smoothing is back.
    EXPECT_TRUE(Vec3Near(smoothed.GetView().at, Vec3(0, 0, 1)));
}

TEST_F(XCameraView, TheCameraMeasuresItsVelocityFromFrameToFrame)
{
    camera.SetEyeAndLookAt(Vec3(0, -10, 1), Vec3(0, 0, 1));
    // The first frame gives the second a position to be measured from.
    camera.SetupView();
    camera.SetEyeAndLookAt(Vec3(3, -10, 1), Vec3(3, 0, 1));
    camera.SetupView();
    camera.UpdateFrame();
    // 3 units in one frame of a thirtieth of a second.
    EXPECT_TRUE(Vec3Near(camera.GetVelocity(), Vec3(90, 0, 0), 1e-3f));
    // A further frame without a move: the velocity must fall to zero, which shows that the
    // position compared with has moved on as well.
    camera.SetupView();
    camera.UpdateFrame();
    EXPECT_TRUE(Vec3Near(camera.GetVelocity(), Vec3(0, 0, 0)));
}

TEST_F(XCameraView, StraightDownStillGetsAUsableView)
{
    // Looking straight down from the start: no horizontal right exists, world X stands in.
    camera.SetEyeAndLookAt(Vec3(0, 0, 20), Vec3(0, 0, 1));
    EXPECT_TRUE(Vec3Near(camera.GetView().right, Vec3(1, 0, 0)));
    // Up is right cross front: (1, 0, 0) x (0, 0, -1) = (0, 1, 0).
    EXPECT_TRUE(Vec3Near(camera.GetView().up, Vec3(0, 1, 0)));
    camera.SetupView();
    // The point looked at lies straight ahead, 19 units down the view axis.
    const Vec3 ahead = Vec3TransformCoord(Vec3(0, 0, 1), camera.GetViewMatrix());
    EXPECT_TRUE(Vec3Near(ahead, Vec3(0, 0, -19), 1e-4f));

    // Tilting over from a view with a right vector keeps that right vector.
    camera.SetEyeAndLookAt(Vec3(0, 0, 1), Vec3(10, 10, 1));
    // The view before looked along (1, 1, 0), whose right is (1, -1, 0) normalized. Straight down
    // gives no right of its own, so that one is kept and the picture does not turn suddenly.
    camera.SetEyeAndLookAt(Vec3(0, 0, 1), Vec3(0, 0, -10));
    const Vec3 right = camera.GetView().right;
    EXPECT_TRUE(Vec3Near(right, Vec3(1, -1, 0).Normalized()));
    EXPECT_FALSE(camera.GetView().up.IsZero());
}

TEST_F(XCameraView, RollTurnsRightAndUpAboutTheViewDirection)
{
    // Without roll, right would be (1, 0, 0) and up (0, 0, 1). A quarter turn takes right to
    // straight down and up to the old right, and leaves the front alone.
    camera.SetTraitText("Cam.Settings.Roll", "90");
    camera.SetEyeAndLookAt(Vec3(0, -10, 1), Vec3(0, 0, 1));
    EXPECT_TRUE(Vec3Near(camera.GetView().front, Vec3(0, 1, 0)));
    EXPECT_TRUE(Vec3Near(camera.GetView().right, Vec3(0, 0, -1)));
    EXPECT_TRUE(Vec3Near(camera.GetView().up, Vec3(1, 0, 0)));
}

TEST_F(XCameraView, HeadingAndLookAtPointFromTheView)
{
    // The heading counts from world X towards world Y and does not go negative: looking along -Y
    // gives 1.5 pi, not -pi / 2.
    const struct {
        Vec3 at;
        float heading;
    } cases[] = {{Vec3(1, 0, 1), 0.0f}, {Vec3(0, 1, 1), kPi / 2}, {Vec3(-1, 0, 1), kPi}, {Vec3(0, -1, 1), 1.5f * kPi}};
    for (const auto& c : cases) {
        camera.SetEyeAndLookAt(Vec3(0, 0, 1), c.at);
        EXPECT_NEAR(camera.GetHeading(), c.heading, 1e-5f);
    }
    // Loading the view takes the look-at point from View.At.
    camera.SetTraitText("View.At", "4 5 6");
    Vec3 point;
    camera.GetLookAtPoint(point);
    EXPECT_EQ(point, Vec3(4, 5, 6));
}

TEST_F(XCameraView, FrustumCullsSpheresAndBoxes)
{
    camera.SetTraitText("Cam.Settings.Far Clip", "100");
    camera.SetTraitText("Cam.Settings.Fov", "90");
    camera.SetEyeAndLookAt(Vec3(0, 0, 1), Vec3(0, 10, 1));
    camera.SetupView();
    // The half angle is 45 degrees, so the view is as wide to each side as it is far ahead: at y =
    // 50 its edges are at x = -50 and 50. The far plane is at y = 100. A sphere at y = 104 with
    // radius 4 just touches it and counts as visible, while one at y = 110 with radius 5 falls
    // short.
    const struct {
        const char* what;
        Vec3 centre;
        float radius;
        bool visible;
    } spheres[] = {
        {"ahead", Vec3(0, 50, 1), 1.0f, true},
        {"behind the eye", Vec3(0, -5, 1), 1.0f, false},
        {"beyond the far plane", Vec3(0, 110, 1), 5.0f, false},
        {"touching the far plane from outside", Vec3(0, 104, 1), 4.0f, true},
        {"straddling the far plane", Vec3(0, 102, 1), 4.0f, true},
        {"far to the left", Vec3(-60, 50, 1), 1.0f, false},
        {"inside the left edge", Vec3(-49, 50, 1), 0.5f, true},
    };
    for (const auto& s : spheres)
        EXPECT_EQ(camera.IsSphereInFrustum(s.radius, s.centre), s.visible) << s.what;
    EXPECT_TRUE(camera.IsBoxInFrustum(Vec3(-1, 20, 0), Vec3(1, 22, 2)));
    EXPECT_FALSE(camera.IsBoxInFrustum(Vec3(-1, -22, 0), Vec3(1, -20, 2)));
    EXPECT_TRUE(camera.IsBoxInFrustum(Vec3(-1, 99, 0), Vec3(1, 101, 2)));   // through the far plane
    // The box reaches out to y = 11, where the view ends at x = 11, but it starts at x = 30.
    EXPECT_FALSE(camera.IsBoxInFrustum(Vec3(30, 10, 0), Vec3(31, 11, 2)));   // right of the view
}

TEST_F(XCameraView, OrthographicPlanesAreTheBoxAroundTheView)
{
    camera.SetEyeAndLookAt(Vec3(0, 0, 1), Vec3(0, 10, 1));
    // A width of 20 and a height of 10 about the eye give x from -10 to 10 and z from -4 to 6, at
    // any distance. The sphere at x = 11 starts at 10.5 and the one at z = 7 starts at 6.5, so
    // both are outside.
    camera.SetOrthographic(true, 20.0f, 10.0f);
    camera.SetupView();
    EXPECT_TRUE(camera.IsSphereInFrustum(0.5f, Vec3(9, 50, 1)));
    EXPECT_FALSE(camera.IsSphereInFrustum(0.5f, Vec3(11, 50, 1)));
    EXPECT_FALSE(camera.IsSphereInFrustum(0.5f, Vec3(0, 50, 7)));
    // Without perspective the corner ray runs along the view direction instead of spreading
    // outwards.
    EXPECT_TRUE(Vec3Near(camera.GetWorldCornerRays()[0], Vec3(0, 1, 0)));
}

TEST_F(XCameraView, DampedLookAtApproachesItsTargetAndStops)
{
    camera.SetTraitText("Cam.Look At.Damp.Speed", "60");
    Vec3 at(0, 0, 0);
    bool moving = false;
    const Vec3 target(0, 100, 0);
    // Speed rises by at most 25 x dt each step: 0.8333 after one 1/30 s step.
    Advance(1.0f / 30.0f);
    camera.DampLookAt(at, target, moving);
    EXPECT_TRUE(moving);
    // The speed of 0.8333 acts for 1/30 s, so the first step covers about 0.0278 units.
    EXPECT_NEAR(at.y, 25.0f / 30.0f / 30.0f, 1e-5f);
    // The limit of 3000 steps ends the loop even if the movement never settles; the check after it
    // then fails.
    for (int i = 0; i < 3000 && moving; ++i)
        camera.DampLookAt(at, target, moving);
    EXPECT_FALSE(moving);
    EXPECT_LE(DistanceSquared(at, target), 0.05f * 0.05f + 1e-6f);
    // At rest inside the no-movement range nothing moves.
    const Vec3 rest = at;
    // 0.09 is more than the 0.05 at which a movement ends, yet too little to begin one. The gap
    // keeps a point at rest from starting again over small changes.
    camera.DampLookAt(at, at + Vec3(0.09f, 0, 0), moving);
    EXPECT_EQ(at, rest);
}

TEST_F(XCameraView, SetPositionAndTranslateMoveTheEye)
{
    camera.SetEyeAndLookAt(Vec3(0, 0, 1), Vec3(0, 10, 1));
    // Moves the eye alone. The look-at point stays at (0, 10, 1), which shows below, where
    // Translate shifts both by (1, 1, 1) and the point becomes (1, 11, 2).
    camera.SetPosition(Vec3(3, 4, 5), false);
    EXPECT_EQ(camera.GetView().center, Vec3(3, 4, 5));
    EXPECT_EQ(camera.GetPlacement().GetPosition(), Vec3(3, 4, 5));
    camera.Translate(Vec3(1, 1, 1));
    EXPECT_EQ(camera.GetView().center, Vec3(4, 5, 6));
    EXPECT_EQ(camera.GetView().at, Vec3(1, 11, 2));
    Vec3 point;
    camera.GetLookAtPoint(point);
    EXPECT_EQ(point, Vec3(1, 11, 2));
}
