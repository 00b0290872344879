/*
 * Turns the instance's model clock into a place in the animation and a blend level. SetClock feeds
 * the raw local clock, from which the loop index, clamped clock and time left are worked out on
 * demand. Ease ramps are measured on the model clock instead, so a change of speed does not
 * stretch them. The instance, animation and mask are held by reference or pointer and must outlive
 * the control.
 */
#include "platform/anim/AnimControl.h"

#include "platform/anim/AnimAnimation.h"
#include "platform/anim/AnimModel.h"
#include "platform/anim/AnimModelInstance.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr float kForever = std::numeric_limits<float>::infinity();

// The level of a ramp from 'from' to 'to' over [start, end] at 'clock', along the smooth step.
float RampLevel(float from, float to, float start, float end, float clock)
{
    // The end is tested first, so a ramp of no length answers 'to' at once and the division below
    // never sees a zero span.
    if (clock >= end)
        return to;
    if (clock <= start)
        return from;
    const float u = (clock - start) / (end - start);
    // A quarter of the way from 0 to 1, u = 0.25 gives 0.0625 x 2.5 = 0.15625.
    return from + (to - from) * (u * u * (3.0f - 2.0f * u));
}

// floor(x) as an int, saturated; 0 for NaN.
int FloorToInt(float x)
{
    if (!(x == x))
        return 0;
    const float f = std::floor(x);
    // INT_MAX rounds up to 2^31 as a float, so a value below it fits an int and the cast is
    // defined.
    if (f >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (f <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(f);
}

} // namespace

AnimControl::AnimControl(AnimModelInstance& instance, const AnimAnimation& animation, int group, float startClock,
                         const AnimTrackMask* mask, bool lod)
    : m_instance(instance), m_animation(animation), m_group(group), m_mask(mask), m_lod(lod),
      m_duration(animation.GetDuration()), m_clock(startClock), m_completionClock(kForever)
{
    const AnimSkeleton& skeleton = instance.GetSourceSkeleton();
    // Bones that no track names keep -1.
    m_trackForBone.assign(static_cast<size_t>(skeleton.GetBoneCount()), -1);
    const AnimTrackGroup& tracks = animation.GetTrackGroup(group);
    for (int t = 0; t < tracks.GetTrackCount(); ++t) {
        int bone = -1;
        // The first track that names a bone moves it.
        if (skeleton.FindBoneByName(tracks.GetTrack(t).boneName, bone) && m_trackForBone[bone] < 0)
            m_trackForBone[bone] = t;
    }
}

void AnimControl::SetClock(float clock)
{
    // The step needs the old model clock, so m_clock is stored afterwards. At speed 0.5, a move
    // from 10 to 12 adds 1 second.
    m_localClock += (clock - m_clock) * m_speed;
    m_clock = clock;
}

float AnimControl::GetClampedLocalClock() const
{
    if (!(m_duration > 0))
        return 0;
    if (m_loopCount == 0) {
        float t = std::fmod(m_localClock, m_duration);
        // fmod keeps the sign of the raw clock: -0.5 in a 2 second loop becomes 1.5. A tiny
        // negative can round up to the duration itself, which the return turns into 0.
        if (t < 0)
            t += m_duration;
        return t < m_duration ? t : 0.0f;
    }
    const float end = m_duration * static_cast<float>(m_loopCount);
    const float t = m_localClock < 0 ? 0.0f : (m_localClock > end ? end : m_localClock);
    const int index = GetLoopIndex();
    // The last loop ends at the duration, not at 0: with 3 loops of 2 seconds and a raw clock of
    // 7, t is 6, the index 2 and the answer 2.
    return t - m_duration * static_cast<float>(index);
}

int AnimControl::GetLoopIndex() const
{
    if (!(m_duration > 0))
        return 0;
    const int index = FloorToInt(m_localClock / m_duration);
    if (index < 0)
        return 0;
    if (m_loopCount > 0 && index >= m_loopCount)
        return m_loopCount - 1;
    return index;
}

void AnimControl::SetLoopIndex(int index)
{
    const float inLoop = GetClampedLocalClock();
    m_localClock = m_duration * static_cast<float>(index < 0 ? 0 : index) + inLoop;
}

float AnimControl::GetDurationLeft() const
{
    if (m_loopCount == 0 || m_speed == 0)
        return kForever;
    const float end = m_duration * static_cast<float>(m_loopCount);
    // Played backwards, the time left is what it takes to get down to 0: a raw clock of 1 at speed
    // -2 leaves 0.5 seconds.
    const float left = m_speed > 0 ? (end - m_localClock) / m_speed : m_localClock / -m_speed;
    return left > 0 ? left : 0.0f;
}

float AnimControl::GetEaseCurveMultiplier() const
{
    float level = 1;
    if (m_easeInOn)
        level = RampLevel(m_easeInFrom, 1, m_easeInStart, m_easeInEnd, m_clock);
    if (m_easeOutOn)
        level *= RampLevel(m_easeOutFrom, 0, m_easeOutStart, m_easeOutEnd, m_clock);
    return level;
}

float AnimControl::EaseIn(float duration, bool fromCurrent)
{
    // The current level is read before any ramp field changes, since it depends on both ramps.
    m_easeInFrom = fromCurrent ? GetEaseCurveMultiplier() : 0.0f;
    m_easeInStart = m_clock;
    m_easeInEnd = m_clock + (duration > 0 ? duration : 0.0f);
    m_easeInOn = true;
    m_easeOutOn = false;
    return m_easeInEnd;
}

float AnimControl::EaseOut(float duration)
{
    m_easeOutFrom = GetEaseCurveMultiplier();
    m_easeOutStart = m_clock;
    m_easeOutEnd = m_clock + (duration > 0 ? duration : 0.0f);
    m_easeOutOn = true;
    m_easeInOn = false;
    return m_easeOutEnd;
}
