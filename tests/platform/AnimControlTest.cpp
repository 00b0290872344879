// Controls: curve sampling at known times, loop counts and completion, clamped and wrapped
// clocks, speed changes, ease weights over time.
#include "platform/anim/AnimModelInstance.h"
#include "platform/anim/AnimTrackMask.h"

#include "AnimTestModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace anim_test;

// Both tests in this suite call AnimSampleKeys directly on plain arrays, so a failure here lies in
// the sampling and not in a control's clock.
TEST(AnimCurve, ATwoKeyTrackInterpolatesAndHoldsItsEnds)
{
    // The first key stands at 1 and not 0, which leaves a stretch before it to sample.
    const float times[2] = {1.0f, 3.0f};
    const float values[6] = {0, 10, -4, 2, 20, 4};
    struct Case {
        float time;
        float expected[3];
    };
    // At 1.5 the clock is a quarter of the way from 1 to 3, so x is 0 + 0.25 * 2 = 0.5, y is 10 +
    // 0.25 * 10 = 12.5 and z is -4 + 0.25 * 8 = -2.
    const Case cases[] = {
        {0.0f, {0, 10, -4}},  // before the first key: the first key
        {1.0f, {0, 10, -4}},  {1.5f, {0.5f, 12.5f, -2}}, {2.0f, {1, 15, 0}},
        {3.0f, {2, 20, 4}},   {9.0f, {2, 20, 4}},  // after the last: the last
    };
    for (const Case& c : cases) {
        float out[3];
        AnimSampleKeys(times, values, 2, ANIM_CURVE_POSITION, c.time, out);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << "t " << c.time << " component " << i;
    }
}

TEST(AnimCurve, OrientationsBlendOnTheShorterSideAndStayUnit)
{
    const float h = std::sqrt(0.5f);
    const float times[2] = {0, 1};
    // Identity, then a quarter turn about Z written with its sign turned: the same rotation.
    const float values[8] = {0, 0, 0, 1, 0, 0, -h, -h};
    float out[4];
    AnimSampleKeys(times, values, 2, ANIM_CURVE_ORIENTATION, 0.5f, out);
    // Half way: an eighth of a turn, on the identity's side (w > 0).
    EXPECT_NEAR(out[2], std::sin(0.3926991f), 1e-6f);
    // A quarter turn has a half angle of pi/4, so half of it has pi/8 = 0.3926991. Averaging the
    // keys without turning the second one's sign would give z -0.354 and w 0.146, another
    // rotation.
    EXPECT_NEAR(out[3], std::cos(0.3926991f), 1e-6f);
    // Averaging alone shortens the quaternion: z 0.354 and w 0.854 have a squared length of about
    // 0.854, so the result must be normalised.
    EXPECT_NEAR(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3], 1.0f, 1e-6f);
}

class AnimControlTest : public testing::Test {
protected:
    // m_instance is built from m_file.model, so m_file has to stay declared before it: members are
    // constructed in the order of declaration.
    AnimControlTest() : m_instance(m_file.model) {}

    AnimControl* Play(float startClock = 0.0f)
    {
        return m_instance.PlayControlledAnimation(startClock, m_animation);
    }

    AnimFile m_file = ChainFile();
    // The walk moves Mid 4 along X in 2 s. The loop counts and durations below all rest on that 2
    // s length.
    AnimAnimation m_animation = PositionAnimation("walk", "Chain", "Mid", 2.0f, {0, 0, 0}, {4, 0, 0});
    AnimModelInstance m_instance;
};

TEST_F(AnimControlTest, FiniteLoopsClampAtTheEndOfTheLastLoop)
{
    AnimControl* c = Play(10.0f);
    ASSERT_NE(c, nullptr);
    c->SetLoopCount(3);
    struct Case {
        float modelClock;
        float clamped;
        int loopIndex;
        float durationLeft;
    };
    // Local time is the model clock less the start at 10. At 15 that is 5 s: two loops of 2 s are
    // done, 1 s of the third has run, and 6 - 5 = 1 s is left. A loop's end counts as the start of
    // the next (12 gives loop 1 at 0), except after the last loop.
    const Case cases[] = {
        {10.0f, 0.0f, 0, 6.0f}, {11.5f, 1.5f, 0, 4.5f}, {12.0f, 0.0f, 1, 4.0f}, {15.0f, 1.0f, 2, 1.0f},
        {16.0f, 2.0f, 2, 0.0f},  // the end of the last loop holds the last frame
        {20.0f, 2.0f, 2, 0.0f},
    };
    for (const Case& k : cases) {
        m_instance.SetModelClock(k.modelClock);
        EXPECT_FLOAT_EQ(c->GetClampedLocalClock(), k.clamped) << k.modelClock;
        EXPECT_EQ(c->GetLoopIndex(), k.loopIndex) << k.modelClock;
        EXPECT_FLOAT_EQ(c->GetDurationLeft(), k.durationLeft) << k.modelClock;
    }
    EXPECT_FLOAT_EQ(c->GetLocalDuration(), 2.0f);
}

TEST_F(AnimControlTest, LoopingForEverWrapsAndNeverEnds)
{
    AnimControl* c = Play();
    // A loop count of 0 means no end, so the duration left is infinite.
    c->SetLoopCount(0);
    const float clocks[][2] = {{0.5f, 0.5f}, {2.0f, 0.0f}, {5.25f, 1.25f}, {41.0f, 1.0f}};
    for (const auto& k : clocks) {
        m_instance.SetModelClock(k[0]);
        EXPECT_FLOAT_EQ(c->GetClampedLocalClock(), k[1]) << k[0];
    }
    // The clock is still 41 from the last row: 20 whole loops of 2 s and 1 s over.
    EXPECT_EQ(c->GetLoopIndex(), 20);
    EXPECT_EQ(c->GetDurationLeft(), std::numeric_limits<float>::infinity());
    EXPECT_FALSE(c->IsComplete());
}

TEST_F(AnimControlTest, CompletionFallsAtTheClockGiven)
{
    AnimControl* c = Play(1.0f);
    c->SetLoopCount(2);
    c->SetSpeed(2.0f);
    EXPECT_FALSE(c->IsComplete());   // never, until a completion clock is set
    EXPECT_FLOAT_EQ(c->GetDurationLeft(), 2.0f);   // two loops of 2 s at double speed
    // The control's own clock is still its start, 1, so the completion clock is 1 + 2 = 3.
    c->CompleteAt(c->GetClock() + c->GetDurationLeft());
    m_instance.SetModelClock(2.999f);
    EXPECT_FALSE(c->IsComplete());
    m_instance.SetModelClock(3.0f);
    EXPECT_TRUE(c->IsComplete());
    // Local time is (3 - 1) * 2 = 4 s, the end of the second and last loop, so the clock holds at
    // 2 and does not wrap to 0.
    EXPECT_FLOAT_EQ(c->GetClampedLocalClock(), 2.0f);
}

TEST_F(AnimControlTest, ASpeedChangeKeepsThePlaceReached)
{
    AnimControl* c = Play();
    c->SetLoopCount(0);
    m_instance.SetModelClock(0.5f);
    // The new speed counts from here on only: 0.5 s stay as reached, then 0.25 s at speed 3 add
    // 0.75, which makes 1.25.
    c->SetSpeed(3.0f);
    EXPECT_FLOAT_EQ(c->GetRawLocalClock(), 0.5f);
    m_instance.SetModelClock(0.75f);
    EXPECT_FLOAT_EQ(c->GetRawLocalClock(), 1.25f);
    c->SetRawLocalClock(0.25f);
    EXPECT_FLOAT_EQ(c->GetClampedLocalClock(), 0.25f);
    // The loop index moves the raw clock by whole loops and keeps the place within the loop: 3 * 2
    // + 0.25 = 6.25.
    c->SetLoopIndex(3);
    EXPECT_FLOAT_EQ(c->GetRawLocalClock(), 6.25f);
}

TEST_F(AnimControlTest, EaseWeightsFollowTheSmoothStep)
{
    AnimControl* c = Play();
    c->SetLoopCount(0);
    // A weight other than 1 lets the checks tell the ease multiplier from the effective weight,
    // which is the product of the two.
    c->SetWeight(0.5f);
    // The value returned is the clock at which the ease ends, here 0 + 2.
    EXPECT_FLOAT_EQ(c->EaseIn(2.0f, false), 2.0f);
    EXPECT_TRUE(c->IsEaseInOn());
    // With t as the part of the ease done, the level is 3t² - 2t³. At clock 0.5, t is 0.25 and the
    // level 0.1875 - 0.03125 = 0.15625.
    const float in[][2] = {{0.0f, 0.0f}, {0.5f, 0.15625f}, {1.0f, 0.5f}, {1.5f, 0.84375f}, {2.0f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& k : in) {
        m_instance.SetModelClock(k[0]);
        EXPECT_FLOAT_EQ(c->GetEaseCurveMultiplier(), k[1]) << k[0];
        EXPECT_FLOAT_EQ(c->GetEffectiveWeight(), 0.5f * k[1]) << k[0];
    }
    // Out from full weight over 1 s, from clock 3.
    EXPECT_FLOAT_EQ(c->EaseOut(1.0f), 4.0f);
    // The two switches exclude each other: starting one ease turns the other off.
    EXPECT_TRUE(c->IsEaseOutOn());
    EXPECT_FALSE(c->IsEaseInOn());
    m_instance.SetModelClock(3.5f);
    EXPECT_FLOAT_EQ(c->GetEaseCurveMultiplier(), 0.5f);
    // Back in from where it is now, over 1 s: starts at the current level, not at 0.
    EXPECT_FLOAT_EQ(c->EaseIn(1.0f, true), 4.5f);
    EXPECT_FLOAT_EQ(c->GetEaseCurveMultiplier(), 0.5f);
    // Half of the second has passed, so the level is half way from 0.5 to 1.
    m_instance.SetModelClock(4.0f);
    EXPECT_FLOAT_EQ(c->GetEaseCurveMultiplier(), 0.75f);
    // The switch turns the ramp off: full weight at once.
    c->SetEaseIn(false);
    EXPECT_FLOAT_EQ(c->GetEaseCurveMultiplier(), 1.0f);
    // An ease of no time jumps to its end level.
    c->EaseOut(0.0f);
    EXPECT_FLOAT_EQ(c->GetEffectiveWeight(), 0.0f);
}

TEST_F(AnimControlTest, ControlsNeedAGroupForTheModelAndEndWithTheirInstance)
{
    AnimAnimation other = PositionAnimation("other", "Someone Else", "Mid", 1.0f, {0, 0, 0}, {1, 0, 0});
    // A refused start adds no control, which the count of 2 below relies on.
    EXPECT_EQ(m_instance.PlayControlledAnimation(0, other), nullptr);
    AnimAnimation caseless = PositionAnimation("caseless", "CHAIN", "Mid", 1.0f, {0, 0, 0}, {1, 0, 0});
    // Track groups match the model's name without regard to case, so "CHAIN" serves the model
    // "Chain".
    AnimControl* a = m_instance.PlayControlledAnimation(0, caseless);
    AnimControl* b = Play();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(m_instance.GetControlCount(), 2);
    m_instance.FreeControl(a);
    ASSERT_EQ(m_instance.GetControlCount(), 1);
    EXPECT_EQ(m_instance.GetControl(0), b);
    // The map is indexed by bone and holds track numbers. Bone 0 has no track, hence -1; bone 1,
    // Mid, has the only one, track 0.
    EXPECT_EQ(b->TrackForBone()[0], -1);
    EXPECT_EQ(b->TrackForBone()[1], 0);
}

TEST_F(AnimControlTest, TheMaskedStartTargetsOneGroup)
{
    AnimTrackMask mask(0.0f, 3);
    AnimControlBuilder empty(0.0f, m_animation);
    EXPECT_EQ(empty.End(), nullptr);   // no target

    AnimControlBuilder builder(5.0f, m_animation);
    int group = -1;
    ASSERT_TRUE(m_animation.FindTrackGroupForModel(m_instance.GetSourceModel().name.c_str(), group));
    builder.SetTrackGroupTarget(group, m_instance);
    builder.SetTrackGroupLOD(group, true, 1.0f);
    builder.SetTrackGroupModelMask(group, &mask);
    AnimControl* c = builder.End();
    ASSERT_NE(c, nullptr);
    // The control holds the mask by address and not as a copy, so the caller's mask has to live as
    // long as the control samples with it.
    EXPECT_EQ(c->GetTrackMask(), &mask);
    EXPECT_TRUE(c->GetTrackGroupLOD());
    EXPECT_FLOAT_EQ(c->GetClock(), 5.0f);
    EXPECT_EQ(m_instance.GetControlCount(), 1);
}

} // namespace
