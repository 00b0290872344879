/*
 * Drives XTimer and XRealTimer from a clock record owned by the test, so time moves only when a
 * test steps or sets it. The fixture puts the record into the global g_pEngineClocks, Frame
 * advances real time and then game time, and the timers read the result through that pointer. The
 * earlier pointer is put back afterwards because the global outlives the test.
 */
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XTimer.h"

#include <gtest/gtest.h>

namespace {

// Installs a clock record of its own, as the engine does for its lifetime.
class TimerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = g_pEngineClocks;
        g_pEngineClocks = &m_clocks;
    }
    void TearDown() override { g_pEngineClocks = m_previous; }

    // One frame of 'step' seconds through both halves of the engine's clock step.
    void Frame(float step, float timeScale = 1.0f, bool paused = false)
    {
        m_clocks.AdvanceRealTime(step);
        m_clocks.AdvanceGameTime(step, timeScale, paused);
    }

    XEngineClocks m_clocks;
    XEngineClocks* m_previous = nullptr;
};

TEST_F(TimerTest, AStartedTimerCountsGameTime)
{
    // Moves the clock off zero first: a timer started at time zero counts as not started.
    Frame(1.0f / 30);
    XTimer t;
    EXPECT_FALSE(t.IsRunning());
    t.Start();
    EXPECT_TRUE(t.IsRunning());
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_NEAR(t.GetElapsed(), 0.1f, 1e-6f);
    t.Reset();
    EXPECT_FALSE(t.IsRunning());
    EXPECT_FALSE(t.IsPaused());
}

TEST_F(TimerTest, StartedWhileTheClockReadsZeroCountsAsNotStarted)
{
    XTimer t;
    t.Start();
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_FALSE(t.IsExpired(0.1f));
    EXPECT_TRUE(t.HasElapsed(0.1f));  // elapsed is the clock itself
    EXPECT_NEAR(t.GetElapsed(), 0.2f, 1e-6f);
}

TEST_F(TimerTest, ExpiryAtTheLimit)
{
    // 0.5, 2.5 and their difference have exact float values, so the limit itself can be tested: at
    // exactly 2 seconds the timer is expired and no longer within the limit.
    m_clocks.m_fGameTime = 0.5f;
    XTimer t;
    t.Start();
    m_clocks.m_fGameTime = 2.5f;  // exactly 2 seconds after the start
    EXPECT_TRUE(t.IsExpired(2.0f));
    EXPECT_FALSE(t.IsRunningWithin(2.0f));
    EXPECT_TRUE(t.IsRunningWithin(2.01f));
    EXPECT_FALSE(t.IsExpired(2.01f));
}

TEST_F(TimerTest, PauseHoldsTheElapsedTimeAndResumeContinues)
{
    Frame(0.1f);
    XTimer t;
    t.Start();
    Frame(0.1f);
    t.Pause();
    EXPECT_TRUE(t.IsPaused());
    EXPECT_FALSE(t.IsRunning());
    Frame(0.1f);
    Frame(0.1f);
    // The clock now reads about 0.4 and the timer started at 0.1, yet the elapsed time stays at
    // the 0.1 reached when it was paused.
    EXPECT_NEAR(t.GetElapsed(), 0.1f, 1e-6f);
    t.Resume();
    EXPECT_FALSE(t.IsPaused());
    EXPECT_NEAR(t.GetElapsed(), 0.1f, 1e-6f);
    Frame(0.05f);
    EXPECT_NEAR(t.GetElapsed(), 0.15f, 1e-6f);

    const XTimer before = t;
    t.Resume();  // not paused: nothing changes
    EXPECT_EQ(t.GetElapsed(), before.GetElapsed());
    EXPECT_TRUE(t.IsRunning());
}

TEST_F(TimerTest, StartWithOffsetBeginsNegative)
{
    Frame(0.1f);
    XTimer t;
    // Started at 0.1 with an offset of 0.5, the timer behaves as if started at 0.6, hence an
    // elapsed time of -0.5.
    t.StartWithOffset(0.5f);
    EXPECT_NEAR(t.GetElapsed(), -0.5f, 1e-6f);
    EXPECT_FALSE(t.HasElapsed(0.0f));
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    // Five steps of 0.1 bring the elapsed time back to about zero; the small allowance covers
    // rounding in the sum.
    EXPECT_TRUE(t.HasElapsed(0.0f - 1e-6f));
}

TEST_F(TimerTest, GameTimersStopWhilePausedAndFollowTheTimeScaleRealTimersDoNot)
{
    Frame(0.1f);
    XTimer game;
    XRealTimer real;
    game.Start();
    real.Start();
    for (int i = 0; i < 3; ++i)
        Frame(0.1f, 1.0f, true);  // the interface is paused
    EXPECT_EQ(game.GetElapsed(), 0.0f);
    EXPECT_NEAR(real.GetElapsed(), 0.3f, 1e-6f);
    for (int i = 0; i < 4; ++i)
        Frame(0.1f, 0.25f);  // slow motion
    // Four frames of 0.1 at a quarter of the speed add 0.1 of game time, while the real timer goes
    // from 0.3 to 0.7.
    EXPECT_NEAR(game.GetElapsed(), 0.1f, 1e-6f);
    EXPECT_NEAR(real.GetElapsed(), 0.7f, 1e-6f);
    Frame(2.0f);  // a stall: the game clock moves at most 0.1 s
    EXPECT_NEAR(game.GetElapsed(), 0.2f, 1e-6f);
    EXPECT_NEAR(real.GetElapsed(), 2.7f, 1e-5f);
}

TEST_F(TimerTest, ClockStepsAndTheThirtyHertzCount)
{
    EXPECT_EQ(m_clocks.m_fFrameStep, 1.0f / 30);
    m_clocks.AdvanceRealTime(0.25f);
    EXPECT_EQ(m_clocks.m_fFrameStep, 0.25f);
    // The game half cuts the frame step from 0.25 to 0.1 even while paused, but leaves the game
    // time alone and returns false.
    EXPECT_FALSE(m_clocks.AdvanceGameTime(0.25f, 1.0f, true));
    EXPECT_EQ(m_clocks.m_fFrameStep, 0.1f);
    EXPECT_EQ(m_clocks.m_fGameTime, 0.0f);
    // The count is game time times 30, rounded to the nearest: 0.0166 gives 0.498 and so 0, while
    // 0.0167 gives 0.501 and so 1. The clock is set back to zero in between so that each step is
    // measured alone.
    EXPECT_TRUE(m_clocks.AdvanceGameTime(0.0166f, 1.0f, false));
    EXPECT_EQ(m_clocks.m_nFrame30, 0);
    m_clocks.m_fGameTime = 0.0f;
    m_clocks.AdvanceGameTime(0.0167f, 1.0f, false);
    EXPECT_EQ(m_clocks.m_nFrame30, 1);
    m_clocks.m_fGameTime = 0.0f;
    for (int i = 0; i < 30; ++i)
        m_clocks.AdvanceGameTime(1.0f / 30, 1.0f, false);
    EXPECT_EQ(m_clocks.m_nFrame30, 30);
}

// Uses no fixture, because the fixture would install a clock record and this case needs the global
// pointer to be null.
TEST(Timer, WithoutClocksReadsZero)
{
    XEngineClocks* previous = g_pEngineClocks;
    g_pEngineClocks = nullptr;
    XRealTimer t;
    t.Start();
    EXPECT_EQ(t.GetTime(), 0.0f);
    EXPECT_FALSE(t.IsRunning());
    g_pEngineClocks = previous;
}

} // namespace
