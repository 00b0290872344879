// Placed cameras: the eased blend, riding a spline by time, tracking the nearest spline point
// with damping, the user-offset filter, and the super camera's record.

#include "CameraTestFixture.h"
#include "camera/XSpline.h"
#include "camera/XSuperCamera.h"
#include "core/XFileBuffer.h"
#include "objects/XObjectMgr.h"
#include "scene/XPosition.h"
#include "scene/XWaypointsSimple.h"
#include "support/MathExpect.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// Tests placed cameras at 30 steps a second, from the bare easing formula up to a saved and
// reloaded super camera. The fixture puts one spline and one camera in an area, so traits can link
// them by name. Setting such traits starts spline motion at once; later frames advance the clock,
// update the camera and rebuild its view. Blends start through the camera manager instead, which
// hands over the picture shown before the switch.
constexpr float kStep = 1.0f / 30.0f;

class XCameraFixedTest : public CameraTest {
protected:
    XCameraFixedTest()
    {
        spline = new XSpline();
        spline->SetName("Dock Intro");
        TArray<Vec3> points;
        // Seven points 10 apart on a straight line from (0, 0, 5) to (60, 0, 5), so expected
        // places along the curve can be read off x.
        for (int i = 0; i < 7; ++i)
            points.Add(Vec3(10.0f * static_cast<float>(i), 0.0f, 5.0f));
        spline->SetControlPoints(points);
        area.AddChild(spline);
        camera = new XCameraFixed();
        camera->SetName("cam");
        area.AddChild(camera);
        // Look-at damping would blur the steps these tests measure.
        camera->SetTraitText("Cam.Look At.Damp.Enable", "false");
    }

    // Takes the camera to step, and moves the shared clock by one fixed step before updating it.
    void Frame(XCamera& which)
    {
        Advance(kStep);
        which.UpdateFrame();
        which.SetupView();
    }

    XObjectMgr area;
    XSpline* spline = nullptr;
    XCameraFixed* camera = nullptr;
};

} // namespace

TEST(XCameraFixedEase, FractionsOfTheEasedBlend)
{
    // With a ramp of length a at both ends of a blend of length D, the top speed is 1 / (D - a)
    // and the first ramp covers e * e / (2a(D - a)). For D = 1, a = 0.5, e = 0.3 that is 0.09 /
    // 0.5 = 0.18; the end mirrors it, so 0.8 gives 1 - 0.04 / 0.5 = 0.92.
    const struct {
        float elapsed, duration, accel, expected;
    } cases[] = {
        {0.25f, 1.0f, 0.5f, 0.125f},
        {0.5f, 1.0f, 0.5f, 0.5f},
        {0.75f, 1.0f, 0.5f, 0.875f},
        {0.3f, 1.0f, 0.5f, 0.18f},
        {0.8f, 1.0f, 0.5f, 0.92f},
        {0.5f, 2.0f, 0.5f, 1.0f / 6.0f},    // the middle, constant-speed part
        {0.4f, 1.0f, 0.0f, 0.4f},           // no ramps: linear
        {0.0f, 1.0f, 0.5f, 0.0f},
        {1.0f, 1.0f, 0.5f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(XCameraFixed::EaseFraction(c.elapsed, c.duration, c.accel), c.expected, 1e-5f)
            << c.elapsed << " of " << c.duration << " with " << c.accel;
}

TEST(XCameraFixedEase, RampsAsLongAsTheBlendStayInRangeAndFinite)
{
    // Durations of a and 2a, ramps of 0 and longer than the blend, a zero duration.
    const float durations[] = {0.5f, 1.0f, 0.0f, 0.25f};
    // The ramp of 2 is longer than every duration above, and the negative one is not a usable
    // length; both must still give a curve from 0 to 1.
    const float accels[] = {0.0f, 0.5f, 2.0f, -1.0f};
    for (float duration : durations) {
        for (float accel : accels) {
            float last = 0.0f;
            // Samples from the start to the very end of the blend; with a duration of 0 all the
            // samples fall at time 0.
            for (int k = 0; k <= 20; ++k) {
                const float e = duration * static_cast<float>(k) / 20.0f;
                const float g = XCameraFixed::EaseFraction(e, duration, accel);
                ASSERT_TRUE(std::isfinite(g)) << duration << " " << accel << " " << e;
                EXPECT_GE(g, 0.0f);
                EXPECT_LE(g, 1.0f);
                // The small allowance is for rounding between neighbouring samples.
                EXPECT_GE(g + 1e-6f, last) << "never goes back";
                last = g;
            }
            // Exactly 1 at the end, also for a duration of 0: such a blend is complete at once
            // instead of dividing by zero.
            EXPECT_EQ(XCameraFixed::EaseFraction(duration, duration, accel), 1.0f);
        }
    }
}

TEST_F(XCameraFixedTest, ASwitchWithABlendEasesTheEyeAndEndsAtTheTarget)
{
    m_mgr.Initialize();
    XCameraGlobal* global = m_mgr.GetGlobalCamera();
    // Read before the switch, because the blend must start from this eye.
    const Vec3 startEye = global->GetView().center;
    camera->SetEyeAndLookAt(Vec3(40, -20, 8), Vec3(40, 0, 2));
    camera->SetLookAtPoint(Vec3(40, 0, 2));
    const Vec3 targetEye = camera->GetView().center;
    m_mgr.SetCamera(camera, 1.0f, true, false);
    EXPECT_EQ(camera->GetMode(), XCameraFixed::MODE_BLEND);
    EXPECT_TRUE(Vec3Near(camera->GetView().center, startEye)) << "starts from the old picture";

    // The eye moves on a straight line, so the distance covered over the whole distance is the
    // eased fraction.
    const float span = (targetEye - startEye).Length();
    const struct {
        int frame;
        // Frames 9, 15 and 24 are 0.3, 0.5 and 0.8 of the one-second blend, the same points as in
        // the ease table with ramps of 0.5.
        float fraction;
    } checks[] = {{9, 0.18f}, {15, 0.5f}, {24, 0.92f}};
    int frame = 0;
    for (const auto& check : checks) {
        while (frame < check.frame) {
            Frame(*camera);
            ++frame;
        }
        EXPECT_NEAR((camera->GetView().center - startEye).Length() / span, check.fraction, 2e-3f) << check.frame;
        EXPECT_EQ(camera->GetMode(), XCameraFixed::MODE_BLEND);
    }
    // One frame more than the 30 that make a second, so rounding in the summed steps cannot leave
    // the blend just short of its end.
    while (frame < 31) {
        Frame(*camera);
        ++frame;
    }
    EXPECT_EQ(camera->GetMode(), XCameraFixed::MODE_FIXED);
    EXPECT_TRUE(Vec3Near(camera->GetView().center, targetEye));
    EXPECT_TRUE(Vec3Near(camera->GetView().at, Vec3(40, 0, 2)));
}

TEST_F(XCameraFixedTest, SwitchingToABlendingCameraFinishesItsBlendFirst)
{
    m_mgr.Initialize();
    camera->SetEyeAndLookAt(Vec3(40, -20, 8), Vec3(40, 0, 2));
    camera->SetLookAtPoint(Vec3(40, 0, 2));
    m_mgr.SetCamera(camera, 1.0f, true, false);
    // One frame in, the eye is still close to the old picture and far from its target.
    Frame(*camera);
    m_mgr.UseGlobalCamera();
    // Leaving the camera does not end its blend, so the unfinished state is still there when it is
    // chosen again.
    EXPECT_EQ(camera->GetMode(), XCameraFixed::MODE_BLEND);
    // The old blend has to be completed first: otherwise the camera would stay at the half-way eye
    // instead of the place it was given.
    m_mgr.SetCamera(camera, 0.0f, true, false);   // no blend this time
    EXPECT_EQ(camera->GetMode(), XCameraFixed::MODE_FIXED);
    EXPECT_TRUE(Vec3Near(camera->GetView().center, Vec3(40, -20, 8)));
}

TEST_F(XCameraFixedTest, FollowRidesTheSplineOnceAtItsSpeed)
{
    camera->SetTraitText("CamF.Spline.Follow.Mode", "Follow");
    camera->SetTraitText("CamF.Spline.Spline", "Dock Intro");
    ASSERT_EQ(camera->GetSpline(), spline);
    EXPECT_EQ(camera->GetMode(), XCameraFixed::MODE_SPLINE);
    // The reset runs one step at once.
    EXPECT_NEAR(camera->GetProgress(), 0.25f * kStep, 1e-6f);
    // Counts from 1 because the reset has already taken the first step: 30 steps are one second,
    // and the speed is 0.25 of the curve a second.
    for (int i = 1; i < 30; ++i)
        Frame(*camera);
    EXPECT_NEAR(camera->GetProgress(), 0.25f, 1e-4f);
    EXPECT_TRUE(Vec3Near(camera->GetView().center, spline->Evaluate(camera->GetProgress()), 1e-4f));
    // Without a look-at object the view runs along the curve.
    EXPECT_GT(camera->GetView().front.x, 0.99f);
    // The rest of the curve needs 3 s and this runs 3.33 s, so progress must stop at exactly 1.
    for (int i = 0; i < 100; ++i)
        Frame(*camera);
    EXPECT_EQ(camera->GetProgress(), 1.0f);
    EXPECT_EQ(camera->GetSplineParameter(), 1.0f);
    const Vec3 end = camera->GetView().center;
    EXPECT_TRUE(Vec3Near(end, Vec3(60, 0, 5), 1e-3f));
    // Compared without tolerance below: a finished move must not wrap round or drift.
    Frame(*camera);
    EXPECT_EQ(camera->GetView().center, end) << "the move runs once";
}

TEST_F(XCameraFixedTest, ATangentOffsetTurnsTheViewOffTheCurve)
{
    // Set before the spline is linked, so it already applies when the ride starts. The text is in
    // degrees.
    camera->SetTraitText("CamF.Spline.Tangent Offset.Yaw", "90");
    camera->SetTraitText("CamF.Spline.Follow.Mode", "Follow");
    camera->SetTraitText("CamF.Spline.Spline", "Dock Intro");
    Frame(*camera);
    // The curve runs along +X; a quarter turn about Up looks along +Y.
    EXPECT_TRUE(Vec3Near(camera->GetView().front, Vec3(0, 1, 0), 1e-3f));
}

TEST_F(XCameraFixedTest, ClosestPointTracksItsSubjectWithDamping)
{
    auto* subject = new XPosition();
    subject->SetName("Subject");
    // Twenty units to the side of the curve, so the nearest point on it is (30, 0, 5), half-way
    // along.
    subject->SetPosition(Vec3(30, 20, 5), false);
    area.AddChild(subject);
    camera->SetTraitText("CamF.Look At.Object", "Subject");
    // No follow mode is set here: with a look-at object the camera keeps to the nearest point, and
    // linking the spline puts it there without a ride from the start.
    camera->SetTraitText("CamF.Spline.Spline", "Dock Intro");
    ASSERT_EQ(camera->GetMode(), XCameraFixed::MODE_SPLINE);
    const float rest = camera->GetSplineParameter();
    EXPECT_NEAR(camera->GetView().center.x, 30.0f, 0.5f);

    // A change below the no-movement range leaves a resting camera where it is.
    subject->SetPosition(Vec3(30.5f, 20, 5), false);
    // The nearest point has moved by 0.5 of 60 units, under a hundredth of the curve, and the
    // parameter must not change by even a rounding error.
    for (int i = 0; i < 10; ++i)
        Frame(*camera);
    EXPECT_EQ(camera->GetSplineParameter(), rest);

    // A far one moves it at the parameter speed, slower within the threshold, and it settles.
    subject->SetPosition(Vec3(45, 20, 5), false);
    float last = camera->GetSplineParameter();
    float fastest = 0.0f;
    // From about half-way to about three quarters takes at least a second at 0.25 a second; 20 s
    // leave ample time for the slow approach.
    for (int i = 0; i < 600; ++i) {
        Frame(*camera);
        const float moved = camera->GetSplineParameter() - last;
        // One step may cover no more than 0.25 / 30 = 0.0083 of the curve, however far away the
        // subject is.
        EXPECT_LE(moved, 0.25f * kStep + 1e-5f);
        fastest = std::fmax(fastest, moved);
        last = camera->GetSplineParameter();
    }
    // Full speed must really have been reached, so the slowing applies only near the goal.
    EXPECT_NEAR(fastest, 0.25f * kStep, 1e-5f);
    // The camera may come to rest a little short, inside the range in which it ignores movement.
    EXPECT_NEAR(camera->GetView().center.x, 45.0f, 1.0f);
    EXPECT_NEAR(camera->GetView().center.y, 0.0f, 1e-4f);
}

TEST_F(XCameraFixedTest, TheUserOffsetFilterStepsTowardTheInput)
{
    // Damp 2 at 1/30 s: at most 0.0667 a frame, less within 0.3 of the input, exact within 0.001.
    Advance(kStep);
    // The clock is not advanced again in this test; each later call filters with the same 1/30 s
    // step.
    camera->FilterUserOffsets(1.0f, -1.0f);
    EXPECT_NEAR(camera->GetUserOffsetX(), 2.0f * kStep, 1e-6f);
    EXPECT_NEAR(camera->GetUserOffsetY(), -2.0f * kStep, 1e-6f);
    // The last 0.3 is approached by ever smaller steps, each taking about 22% of what is left, so
    // many more calls are needed than the 15 of an even pace.
    for (int i = 0; i < 200; ++i)
        camera->FilterUserOffsets(1.0f, -1.0f);
    EXPECT_NEAR(camera->GetUserOffsetX(), 1.0f, 1e-3f);
    const float before = camera->GetUserOffsetX();
    // At 0.15 from the input the step is halved: 0.0667 * 0.5 = 0.0333.
    camera->FilterUserOffsets(before - 0.15f, 0.0f);
    EXPECT_NEAR(camera->GetUserOffsetX(), before - 2.0f * kStep * 0.5f, 1e-5f) << "scaled by 0.15 / 0.3";
    // Only 0.0005 away, so the offset takes the input's value, and a repeat of that input leaves
    // it unchanged.
    camera->FilterUserOffsets(camera->GetUserOffsetX() + 0.0005f, 0.0f);
    const float snapped = camera->GetUserOffsetX();
    camera->FilterUserOffsets(snapped, 0.0f);
    EXPECT_EQ(camera->GetUserOffsetX(), snapped);
    // Inputs beyond the stick's range keep the offset within -1..1.
    for (int i = 0; i < 200; ++i)
        camera->FilterUserOffsets(5.0f, -5.0f);
    // An input of 5 stays at least 4 away from the offset, so no step is slowed and the limit is
    // met exactly.
    EXPECT_EQ(camera->GetUserOffsetX(), 1.0f);
    EXPECT_EQ(camera->GetUserOffsetY(), -1.0f);
}

TEST_F(XCameraFixedTest, ASuperCameraIsWrittenAndReadBackByteForByte)
{
    XSuperCamera written;
    written.SetName("Pier Super");
    TArray<Vec3> points;
    for (int i = 0; i < 5; ++i)
        points.Add(Vec3(static_cast<float>(i) * 4.0f, 1.0f, 3.0f));
    written.GetOwnSpline().SetControlPoints(points);
    written.GetOwnSpline().SetName("Spline");
    written.GetTargetMarker().SetPosition(Vec3(3, 4, 5), false);
    // One waypoint, so the path has content that the reloaded camera can be checked for.
    written.GetPath().GetWaypoints().AddZeroed()->position = XPlacement(Vec3(1, 2, 3));
    written.SetTraitText("CamF.Spline.Follow.Mode", "Follow");

    XFileBuffer first;
    written.Save(first);
    // Built with an explicit length, because the record may hold zero bytes. The string stays in
    // scope while the reader uses its memory.
    std::string bytes(reinterpret_cast<const char*>(first.GetBuffer()), first.GetPosition());
    XFileBuffer reading;
    reading.OpenMemory(bytes.data(), bytes.size());
    // The caller owns the camera it gets back.
    std::unique_ptr<XSuperCamera> loaded(XSuperCamera::CreateFromStream(reading));
    ASSERT_NE(loaded, nullptr);
    // Nothing may be left over: loading has to consume exactly what saving wrote.
    EXPECT_EQ(reading.GetRemaining(), 0u);
    EXPECT_EQ(loaded->GetOwnSpline().GetControlPoints().GetCount(), 5);
    EXPECT_EQ(loaded->GetPath().GetCount(), 1);
    XFileBuffer second;
    loaded->Save(second);
    // Saving the loaded camera again exposes a value that was written but not restored, even one
    // without a check of its own here.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.GetBuffer()), second.GetPosition()), bytes);

    // It rides its own spline and looks at its own target.
    loaded->ResolveLinks();
    // No spline or look-at trait was set, so the links come from its own parts. Comparing
    // addresses shows that they belong to the loaded camera and not to the written one.
    EXPECT_EQ(loaded->GetSpline(), &loaded->GetOwnSpline());
    EXPECT_EQ(loaded->GetLookAtPlacedObject(), &loaded->GetTargetMarker());
    EXPECT_EQ(loaded->GetMode(), XCameraFixed::MODE_SPLINE);
    // Parts are found by exact name, including case, and the camera does not list itself as a
    // part.
    EXPECT_EQ(loaded->GetSubObject("Path"), &loaded->GetPath());
    EXPECT_EQ(loaded->GetSubObject("Camera"), nullptr);
    EXPECT_EQ(loaded->GetSubObject("path"), nullptr);
}
