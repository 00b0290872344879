/*
 * Drives the engine's frame clock with made-up counter values, so the results do not depend on the
 * machine's speed. A counter difference becomes a real step, which is clamped and scaled into the
 * frame step, and game time adds that step unless the interface is paused. The time-scale effect
 * runs on the same clock and changes the scale that later steps use. The last test checks the
 * defaults of a fresh engine.
 */
#include "app/XEngineWin32.h"
#include "core/XGlobalManagers.h"
#include "hud/XInterfaceMgr.h"
#include "render/XGraphics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Counter values in microseconds, so steps read as seconds x 1e6.
struct Clock {
    XEngineWin32 engine;
    int64_t now = 1000000;

    Clock()
    {
        engine.m_fSecondsPerCount = 1e-6f;
        // Without this the first step would also count the distance from the engine's initial
        // counter to now.
        engine.m_nCounterLast = now;
    }
    bool Step(double seconds)
    {
        // Rounded, not truncated, so a product just below a whole number does not lose a
        // microsecond.
        now += static_cast<int64_t>(std::llround(seconds * 1e6));
        return engine.AdvanceFrameClock(now);
    }
    const XEngineClocks& Clocks() { return engine.GetClocks(); }
};

TEST(EngineClock, BackwardsCounterGivesAZeroStep)
{
    Clock clock;
    clock.Step(0.02);
    const float realTime = clock.Clocks().m_fRealTime;
    // The counter goes back by 5000. The frame still counts as a step, but one of zero length.
    EXPECT_TRUE(clock.engine.AdvanceFrameClock(clock.now - 5000));
    EXPECT_EQ(clock.Clocks().m_fFrameStep, 0.0f);
    EXPECT_EQ(clock.Clocks().m_fRealTime, realTime);
    EXPECT_EQ(clock.engine.m_nCounterLast, clock.now);  // the clock did not move back
    EXPECT_EQ(clock.engine.m_nCounterDelta, 0);
}

TEST(EngineClock, AStallIsClampedButRealTimeKeepsIt)
{
    Clock clock;
    clock.Step(2.0);
    EXPECT_FLOAT_EQ(clock.Clocks().m_fFrameStep, 0.1f);
    EXPECT_FLOAT_EQ(clock.Clocks().m_fRealTime, 2.0f);
    EXPECT_FLOAT_EQ(clock.Clocks().m_fGameTime, 0.1f);

    clock.engine.m_fTimeScale = 0.5f;
    clock.Step(2.0);
    // The clamp comes before the scale: 2 s becomes 0.1, then 0.1 x 0.5 = 0.05. Scaling first
    // would give 1.0, clamped to 0.1.
    EXPECT_FLOAT_EQ(clock.Clocks().m_fFrameStep, 0.05f);
}

TEST(EngineClock, PausedInterfaceStopsGameTimeOnly)
{
    Clock clock;
    XInterfaceMgr interface;
    interface.m_bPaused = true;
    g_pInterfaceMgr = &interface;
    EXPECT_FALSE(clock.Step(0.05));
    // The global must not outlive the local interface manager it points to.
    g_pInterfaceMgr = nullptr;
    EXPECT_FLOAT_EQ(clock.Clocks().m_fRealTime, 0.05f);
    EXPECT_FLOAT_EQ(clock.Clocks().m_fFrameStep, 0.05f);
    EXPECT_EQ(clock.Clocks().m_fGameTime, 0.0f);
    EXPECT_EQ(clock.Clocks().m_nFrame30, 0);
}

TEST(EngineClock, ThirtyHertzCount)
{
    struct Case { double step; int steps; int frame30; };
    // The count is game time x 30, rounded to the nearest: 0.0166 gives 0.498 and so 0, 0.0167
    // gives 0.501 and so 1.
    const Case kCases[] = {{0.0166, 1, 0}, {0.0167, 1, 1}, {0.05, 20, 30}};  // 1 s of game time in 20 frames
    for (const Case& c : kCases) {
        Clock clock;
        for (int i = 0; i < c.steps; ++i)
            clock.Step(c.step);
        EXPECT_EQ(clock.Clocks().m_nFrame30, c.frame30) << c.step;
    }
}

TEST(EngineClock, FixedStepsAreExact)
{
    XEngineWin32 engine;
    engine.SetFixedFrameStep(0.05f);
    engine.RestartFrameClock();
    for (int i = 0; i < 12; ++i)
        engine.StepTime();
    // Summed in twelve float additions like the clock itself, because 12 x 0.05f may round
    // differently and the comparison is exact.
    float expected = 0.0f;
    for (int i = 0; i < 12; ++i)
        expected += 0.05f;
    EXPECT_EQ(engine.GetClocks().m_fGameTime, expected);
}

TEST(TimeScaleEffect, RampsHoldsAndReturnsToOne)
{
    Clock clock;
    XEngineWin32& engine = clock.engine;
    clock.Step(0.01);  // the game clock must not read 0 when the effect starts
    engine.StartTimeScaleEffect(0.25f, 1.0f, 1.0f, 1.0f, "start", "end");
    // The durations are converted to game time, which runs slower during the effect. A ramp
    // between 1 and 0.25 averages 0.625, so one second of it is 0.625; the hold lasts 0.25 x 1.
    EXPECT_FLOAT_EQ(engine.m_fEffectRampIn, 0.625f);
    EXPECT_FLOAT_EQ(engine.m_fEffectHold, 0.25f);
    EXPECT_FLOAT_EQ(engine.m_fEffectRampOut, 0.625f);

    // Game time advances by the scaled step; run until the effect ends.
    float gameTimeAtStart = engine.GetClocks().m_fGameTime;
    bool sawHold = false;
    int frames = 0;
    // The frame limit ends the loop if the effect never finishes.
    while (engine.m_EffectTimer.IsRunning() && frames < 10000) {
        clock.Step(0.001);
        sawHold |= engine.m_nEffectState == TIME_SCALE_HOLD && engine.m_fTimeScale == 0.25f;
        ++frames;
    }
    EXPECT_TRUE(sawHold);
    EXPECT_EQ(engine.m_fTimeScale, 1.0f);
    EXPECT_NEAR(engine.GetClocks().m_fGameTime - gameTimeAtStart, 0.625f + 0.25f + 0.625f, 0.01f);
}

TEST(TimeScaleEffect, ZeroScaleOrHoldDoesNotStart)
{
    XEngineWin32 engine;
    engine.StartTimeScaleEffect(0.0f, 1.0f, 1.0f, 1.0f, nullptr, nullptr);
    engine.StartTimeScaleEffect(0.5f, 0.0f, 1.0f, 1.0f, nullptr, nullptr);
    EXPECT_FALSE(engine.m_EffectTimer.IsRunning());
    EXPECT_EQ(engine.m_fTimeScale, 1.0f);
}

TEST(FieldOfView, DefaultsAndDerivedVertical)
{
    XEngineWin32 engine;
    EXPECT_FLOAT_EQ(engine.m_FieldOfView.horizontal.angle, 1.3089969f);
    EXPECT_FLOAT_EQ(engine.m_FieldOfView.horizontal.half, 1.3089969f / 2);
    engine.m_FieldOfView.DeriveVertical(4.0f / 3.0f);
    // The default horizontal angle is 75 degrees. The aspect ratio applies to the tangent of the
    // half angle, not to the angle: tan 37.5 x 0.75 gives about 59.8 degrees vertically.
    const float expected = 2.0f * std::atan(std::tan(37.5f * 3.14159265f / 180.0f) * 0.75f);
    EXPECT_NEAR(engine.m_FieldOfView.vertical.angle, expected, 1e-5f);
    EXPECT_FLOAT_EQ(engine.m_fNearPlane, 0.05f);
    EXPECT_FLOAT_EQ(engine.m_fFarPlane, 3000.0f);
    // A fresh engine already has a usable step before any frame has been timed.
    EXPECT_FLOAT_EQ(engine.GetClocks().m_fFrameStep, 1.0f / 30.0f);
    EXPECT_STREQ(engine.m_strAreaName.GetText(), "Area");
}

} // namespace
