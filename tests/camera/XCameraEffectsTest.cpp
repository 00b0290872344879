// The screen effects over time with fixed steps.

#include "CameraTestFixture.h"
#include "support/MathExpect.h"

#include <cmath>

namespace {

// Drives one placed camera through its fade, cinema, roll, zoom and shake effects and checks each
// against hand-worked values. A test starts an effect on the fixture's camera, steps it with
// Frame, and reads state, amount and view between steps. Starting an effect sets its state at
// once; the amounts then move with the clock. A frame is clock, update, view, in that order, so
// the getters show the result of the step just taken.
class XCameraEffects : public CameraTest {
protected:
    // The view is level along +Y, so an unrolled camera has world up as its up vector, which the
    // roll test compares against.
    XCameraEffects()
    {
        // As a placed camera is loaded: its stored look-at point is where it looks.
        camera.SetEyeAndLookAt(Vec3(0, 0, 1), Vec3(0, 10, 1));
        camera.SetLookAtPoint(Vec3(0, 10, 1));
    }

    // One frame of the camera: its update, then its view.
    void Frame(float seconds)
    {
        // The clock moves first so that the update works with this step's time; the view is built
        // last, from the updated effects.
        Advance(seconds);
        camera.UpdateFrame();
        camera.SetupView();
    }

    XCameraFixed camera;
};

} // namespace

TEST(AlphaToByte, ClampsAndRounds)
{
    // The fraction is scaled by 255, rounded and clamped: 0.001 gives 0.255 and so 0, 0.002 gives
    // 0.51 and so 1, 0.5 gives 127.5 and so 128, 0.998 gives 254.49 and so 254. Fractions outside
    // 0..1 stop at 0 and 255.
    const struct {
        float fraction;
        int byte;
    } cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.001f, 0}, {0.002f, 1}, {0.5f, 128}, {0.998f, 254}, {1.0f, 255}, {7.0f, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(AlphaToByte(c.fraction), c.byte) << c.fraction;
}

TEST_F(XCameraEffects, FadeOutRisesHoldsAndFadesBackIn)
{
    // The first argument chooses the direction (false covers the screen, true clears it), the
    // second skips the ramp.
    camera.StartFade(false, false);   // 0.5 s
    EXPECT_TRUE(camera.IsFadeActive());
    EXPECT_EQ(camera.GetFadeByte(), 0);
    // Each 0.1 s is a fifth of the 0.5 s ramp, and 255 / 5 = 51. The check allows 1 either way
    // because the summed steps are not exact.
    const int expected[] = {51, 102, 153, 204};
    for (int byte : expected) {
        Frame(0.1f);
        EXPECT_NEAR(camera.GetFadeByte(), byte, 1) << "rising";
    }
    // The fifth step fills the screen but leaves the state at FADE_OUT; it takes one more update
    // to become FADE_HELD.
    Frame(0.1f);
    EXPECT_EQ(camera.GetFadeByte(), 255);
    EXPECT_EQ(camera.GetFadeState(), FADE_OUT);
    Frame(0.1f);
    EXPECT_EQ(camera.GetFadeState(), FADE_HELD);
    // A further second changes nothing: a covered screen stays covered until a fade back in is
    // started.
    for (int i = 0; i < 10; ++i)
        Frame(0.1f);
    EXPECT_TRUE(camera.IsFadeActive());
    EXPECT_EQ(camera.GetFadeByte(), 255);

    // The fade back starts from full cover, so the picture does not jump. After 0.1 s it is at 0.8
    // * 255 = 204, after 0.25 s at half.
    camera.StartFade(true, false);
    EXPECT_EQ(camera.GetFadeByte(), 255);
    Frame(0.1f);
    EXPECT_NEAR(camera.GetFadeByte(), 204, 1) << "falling";
    Frame(0.15f);
    EXPECT_NEAR(camera.GetFadeByte(), 128, 1);
    Frame(0.25f);
    // Falling has no held state: the step that completes 0.5 s also makes the fade idle.
    EXPECT_FALSE(camera.IsFadeActive());
    EXPECT_EQ(camera.GetFadeState(), EFFECT_IDLE);
    EXPECT_EQ(camera.GetFadeByte(), 0);
}

TEST_F(XCameraEffects, ImmediateFadesCoverAndClearAtOnce)
{
    // The byte is full before any frame has run, while the state still passes through FADE_OUT and
    // needs one update to be held.
    camera.StartFade(false, true);
    EXPECT_EQ(camera.GetFadeByte(), 255);
    EXPECT_EQ(camera.GetFadeState(), FADE_OUT);
    Frame(0.01f);
    EXPECT_EQ(camera.GetFadeState(), FADE_HELD);
    // Clearing at once needs no update at all to become idle.
    camera.StartFade(true, true);
    EXPECT_FALSE(camera.IsFadeActive());
    EXPECT_EQ(camera.GetFadeByte(), 0);
}

TEST_F(XCameraEffects, FadeAndLetterboxAreDrawnInTheHudPass)
{
    auto& device = m_graphics.Device();
    // Counting starts anew here and again after the frame below, so only the draws of
    // RenderEffects are counted.
    device.ResetCounts();
    camera.RenderEffects();
    EXPECT_EQ(device.DrawCount(), 0u);
    camera.StartFade(false, true);
    camera.SetCinemaMode(true);
    // After 0.1 s of the 0.25 s ramp the bars are partly open, while the immediate fade already
    // covers everything.
    Frame(0.1f);
    device.ResetCounts();
    camera.RenderEffects();
    EXPECT_EQ(device.DrawCount(), 3u);   // the fade and two bars
}

TEST_F(XCameraEffects, CinemaModeWidensAndLetterboxesOverItsTime)
{
    // The trait text is in degrees and the field of view in radians, hence the conversion of 20 to
    // about 0.349 below.
    camera.SetTraitText("Cam.Wide Cinema.Fov Offset", "20");
    const float base = camera.GetDefaultFieldOfView();
    const float offset = 20.0f * kPi / 180.0f;
    camera.SetCinemaMode(true);
    EXPECT_TRUE(camera.IsCinemaOn());
    // The host hears of cinema mode from the call itself, before any frame.
    ASSERT_EQ(m_host.calls.size(), 1u);
    EXPECT_EQ(m_host.calls[0], "enter");
    // Half of the 0.25 s ramp: half of the 0.18 letterbox, 0.09, and half of the field-of-view
    // offset.
    Frame(0.125f);
    EXPECT_NEAR(camera.GetLetterboxFraction(), 0.09f, 1e-5f);
    EXPECT_NEAR(camera.GetFieldOfView(), base + offset * 0.5f, 1e-5f);
    Frame(0.125f);
    EXPECT_EQ(camera.GetCinemaState(), CINEMA_ON);
    EXPECT_FLOAT_EQ(camera.GetLetterboxFraction(), 0.18f);
    EXPECT_NEAR(camera.GetFieldOfView(), base + offset, 1e-5f);

    camera.SetCinemaMode(false);
    // A quarter of the ramp back leaves three quarters of the letterbox, 0.135.
    Frame(0.0625f);
    EXPECT_NEAR(camera.GetLetterboxFraction(), 0.18f * 0.75f, 1e-5f);
    // This step is longer than the 0.1875 s that remain; the excess must not carry the values
    // below their rest.
    Frame(0.25f);
    EXPECT_FALSE(camera.IsCinemaOn());
    EXPECT_EQ(camera.GetCinemaState(), EFFECT_IDLE);
    EXPECT_NEAR(camera.GetFieldOfView(), base, 1e-6f);
    // Compares the whole list, so a repeated or reordered call fails as well.
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"enter", "leave", "clear hud"}));
}

TEST_F(XCameraEffects, LeavingCinemaThatWasNeverOnEnds)
{
    camera.SetCinemaMode(false);
    // Twice the ramp time in one step: a leave that starts from nothing must still reach idle.
    Frame(0.5f);
    EXPECT_EQ(camera.GetCinemaState(), EFFECT_IDLE);
    EXPECT_FALSE(camera.IsCinemaOn());
}

TEST_F(XCameraEffects, RollReachesItsTargetOverItsTime)
{
    // One radian over 0.5 s at an even rate, so half the time gives half the roll.
    camera.StartRoll(1.0f, 0.5f);
    Frame(0.25f);
    EXPECT_NEAR(camera.GetRoll(), 0.5f, 1e-5f);
    EXPECT_TRUE(camera.IsRollActive());
    Frame(0.25f);
    // The last step lands on the target itself. A level view rolled by 1 radian has cos 1 = 0.54
    // as its up.z, which is why the limit below is 0.6.
    EXPECT_FLOAT_EQ(camera.GetRoll(), 1.0f);
    EXPECT_FALSE(camera.IsRollActive());
    // The roll turned the basis: up is no longer world up.
    EXPECT_LT(camera.GetView().up.z, 0.6f);

    camera.StartRoll(0.0f, 0.0f);   // time 0: at the target on the next update
    Frame(0.01f);
    EXPECT_EQ(camera.GetRoll(), 0.0f);
    EXPECT_TRUE(Vec3Near(camera.GetView().up, Vec3(0, 0, 1)));
}

TEST_F(XCameraEffects, ZoomGoesToItsTargetHoldsAndReturns)
{
    const float base = camera.GetDefaultFieldOfView();
    // A smaller field of view, so this zooms in and the value falls frame by frame.
    const float target = base - 0.5f;
    camera.StartZoom(target, 0.2f, 2.0f);
    float last = camera.GetFieldOfView();
    int frames = 0;
    // The frame limit turns a zoom that does not arrive into a failed assertion below instead of
    // an endless loop.
    while (camera.GetZoomState() == ZOOM_TO_TARGET && frames < 1000) {
        Frame(1.0f / 30.0f);
        EXPECT_LE(camera.GetFieldOfView(), last) << frames;
        last = camera.GetFieldOfView();
        ++frames;
    }
    ASSERT_EQ(camera.GetZoomState(), ZOOM_HOLDING);
    // The zoom may step past its target, so the value has to be at or beyond it, but by less than
    // 0.2.
    EXPECT_LE(camera.GetFieldOfView(), target + 1e-6f);
    EXPECT_GT(camera.GetFieldOfView(), target - 0.2f);
    // Eight frames are 0.267 s, longer than the hold of 0.2 given to StartZoom.
    for (int i = 0; i < 8; ++i)
        Frame(1.0f / 30.0f);
    EXPECT_EQ(camera.GetZoomState(), ZOOM_RETURNING);
    for (int i = 0; i < 1000 && camera.IsZoomActive(); ++i)
        Frame(1.0f / 30.0f);
    EXPECT_FALSE(camera.IsZoomActive());
    EXPECT_EQ(camera.GetZoomState(), EFFECT_IDLE);
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), base);
}

TEST_F(XCameraEffects, ZoomOutReturnsAtOnceAndAZoomToTheDefaultStaysFinite)
{
    const float base = camera.GetDefaultFieldOfView();
    // A wider target than the default, so this zoom and its return run in the opposite directions
    // to those of the test above.
    camera.StartZoom(base + 0.3f, 5.0f, 1.0f);
    for (int i = 0; i < 5; ++i)
        Frame(1.0f / 30.0f);
    EXPECT_GT(camera.GetFieldOfView(), base);
    // Called after five frames, 0.167 s, far short of the hold of 5.
    camera.ZoomOut();
    for (int i = 0; i < 500 && camera.IsZoomActive(); ++i)
        Frame(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), base);

    // Target and default are the same, so there is no distance to cover: a step worked out
    // relative to that distance would divide by zero. Each frame is checked, through the hold and
    // the return.
    camera.StartZoom(base, 0.1f, 1.0f);
    for (int i = 0; i < 20; ++i) {
        Frame(1.0f / 30.0f);
        ASSERT_TRUE(std::isfinite(camera.GetFieldOfView()));
    }
    EXPECT_FALSE(camera.IsZoomActive());
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), base);
}

TEST_F(XCameraEffects, ShakeStaysInItsBoundsShrinksAndEndsWithoutAnOffsetLeft)
{
    const Vec3 at = camera.GetView().at;
    // Range 4 shrinking by 1 at each turn, 0.25 per update every frame, no hold.
    camera.ShakeAxis('r', 4.0f, 1.0f, 0.25f, 0.0f, 0.0f);
    // The first shake makes the entries for all three axes: r at 0, u at 1 and f at 2.
    ASSERT_EQ(camera.GetShakes().GetCount(), 3);
    EXPECT_TRUE(camera.GetShakes()[0].active);
    float largest = 0.0f;
    int frames = 0;
    while (camera.GetShakes()[0].active && frames < 1000) {
        Frame(1.0f / 60.0f);
        const float offset = camera.GetShakes()[0].offset.x;
        // Half the range to either side is 2; a quarter more is allowed for a step past the
        // turning point, which makes 2.5.
        EXPECT_LE(std::fabs(offset), 4.0f * 0.5f * 1.25f) << frames;
        EXPECT_FLOAT_EQ(camera.GetShakes()[0].offset.y, 0.0f);
        largest = std::max(largest, std::fabs(offset));
        ++frames;
    }
    EXPECT_FALSE(camera.GetShakes()[0].active);
    // Guards against passing with a shake that hardly moved.
    EXPECT_GT(largest, 1.0f);
    EXPECT_LT(frames, 100);
    // The next frame takes the last offset off again: the view looks where it did.
    Frame(1.0f / 60.0f);
    EXPECT_TRUE(Vec3Near(camera.GetView().at, at));
}

TEST_F(XCameraEffects, ShakesThatWouldNeverEndDo)
{
    const Vec3 at = camera.GetView().at;
    // A shake ends when its range has shrunk away at the turns. The first two cases would not
    // shrink it, the third would not reach a turn.
    const struct {
        const char* what;
        float rangeStep;
        float step;
        float timeAtMax;
    } cases[] = {
        {"range step 0", 0.0f, 0.5f, 0.0f},
        {"negative range step", -1.0f, 0.5f, 0.0f},
        {"step 0 (never moves)", 1.0f, 0.0f, 0.1f},
    };
    for (const auto& c : cases) {
        // An upper-case letter works like a lower-case one; this axis is entry 1 and moves z.
        camera.ShakeAxis('U', 2.0f, c.rangeStep, c.step, 0.0f, c.timeAtMax);
        int frames = 0;
        while (camera.GetShakes()[1].active && frames < 600) {
            Frame(1.0f / 60.0f);
            if (c.step == 0.0f) {
                EXPECT_EQ(camera.GetShakes()[1].offset.z, 0.0f) << c.what;
            }
            ++frames;
        }
        EXPECT_FALSE(camera.GetShakes()[1].active) << c.what;
        // One more frame removes the last offset, so the next case starts on a still view.
        Frame(1.0f / 60.0f);
        EXPECT_TRUE(Vec3Near(camera.GetView().at, at)) << c.what;
    }
}

TEST_F(XCameraEffects, ShakeAxisLettersOtherThanRUFStartNothing)
{
    camera.ShakeAxis('x', 4.0f, 1.0f, 0.25f, 0.0f, 0.0f);
    // An unknown letter does not even make the three entries, whereas 'f' below makes them all and
    // activates only its own.
    EXPECT_TRUE(camera.GetShakes().IsEmpty());
    EXPECT_FALSE(camera.IsShakeActive());
    camera.ShakeAxis('f', 4.0f, 1.0f, 0.25f, 0.0f, 0.0f);
    EXPECT_TRUE(camera.GetShakes()[2].active);
    EXPECT_FALSE(camera.GetShakes()[0].active);
}

TEST_F(XCameraEffects, ResetMakesEveryEffectIdle)
{
    // No frame runs between the starts and the reset, so effects that have only just begun must be
    // cleared too.
    camera.StartFade(false, false);
    camera.SetCinemaMode(true);
    camera.StartZoom(0.5f, 1.0f, 1.0f);
    camera.StartRoll(1.0f, 1.0f);
    camera.Reset();
    EXPECT_FALSE(camera.IsFadeActive());
    EXPECT_FALSE(camera.IsCinemaOn());
    EXPECT_FALSE(camera.IsZoomActive());
    EXPECT_FALSE(camera.IsRollActive());
    EXPECT_EQ(camera.GetFadeState(), EFFECT_IDLE);
    EXPECT_EQ(camera.GetCinemaState(), EFFECT_IDLE);
    EXPECT_EQ(camera.GetZoomState(), EFFECT_IDLE);
    EXPECT_FLOAT_EQ(camera.GetNearClip(), 0.05f);
}
