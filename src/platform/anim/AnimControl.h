#pragma once
// AnimControl: one animation playing on one model instance, through the track group of the
// animation that is named after the instance's model.
//
// Clocks: the control follows its instance's model clock (global seconds). Each time the
// model clock moves, the raw local clock moves by the change times the speed, so a change of
// speed never makes the pose jump. The control starts with the raw local clock at 0 at its
// start clock. With a loop count n > 0 the animation plays n times and the clamped local clock
// stays in [0, duration] (at the duration once the last loop is over); with 0 it loops for
// ever and the clamped clock wraps into [0, duration); a negative count is taken as 0. Duration left is in global seconds at
// the current speed (infinite when looping for ever or at speed 0).
//
// Completion: a control is complete once the model clock reaches its completion clock, which
// is infinite until CompleteAt sets it. The runtime never frees a control by itself.
//
// Weight: the effective weight is the weight times the ease multiplier. An ease-in ramps the
// multiplier from 0 (or, asked to start from the current level, from where it is now) to 1;
// an ease-out from where it is now to 0. Ramps follow the smooth step 3u^2 - 2u^3 of the
// fraction u of the ease time gone; each answers the clock where it ends. An ease-in switches
// ease-out off and the other way round; the switches turn either ramp off or on again.
//
// Game thread only, as its instance.

#include <cstdint>
#include <vector>

class AnimAnimation;
class AnimModelInstance;
class AnimTrackMask;

class AnimControl {
public:
    // clocks
    float GetClock() const { return m_clock; }
    float GetRawLocalClock() const { return m_localClock; }
    void SetRawLocalClock(float seconds) { m_localClock = seconds; }
    float GetClampedLocalClock() const;
    float GetLocalDuration() const { return m_duration; }
    float GetDurationLeft() const;

    // loops
    int GetLoopCount() const { return m_loopCount; }
    void SetLoopCount(int count) { m_loopCount = count < 0 ? 0 : count; }
    int GetLoopIndex() const;
    // Moves the raw clock into loop 'index', keeping its place inside the loop.
    void SetLoopIndex(int index);

    // speed and weight
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    float GetWeight() const { return m_weight; }
    void SetWeight(float weight) { m_weight = weight; }
    float GetEffectiveWeight() const { return m_weight * GetEaseCurveMultiplier(); }
    float GetEaseCurveMultiplier() const;

    // completion
    bool IsComplete() const { return m_clock >= m_completionClock; }
    void CompleteAt(float clock) { m_completionClock = clock; }
    float GetCompletionClock() const { return m_completionClock; }

    // easing
    float EaseIn(float duration, bool fromCurrent);
    float EaseOut(float duration);
    void SetEaseIn(bool on) { m_easeInOn = on; }
    void SetEaseOut(bool on) { m_easeOutOn = on; }
    bool IsEaseInOn() const { return m_easeInOn; }
    bool IsEaseOutOn() const { return m_easeOutOn; }

    // what it plays
    const AnimAnimation& GetAnimation() const { return m_animation; }
    int GetTrackGroup() const { return m_group; }
    const AnimTrackMask* GetTrackMask() const { return m_mask; }
    bool GetTrackGroupLOD() const { return m_lod; }
    AnimModelInstance& GetInstance() const { return m_instance; }
    // The track of the group that moves each bone of the instance's skeleton, -1 for none.
    const int32_t* TrackForBone() const { return m_trackForBone.data(); }

private:
    friend class AnimModelInstance;

    AnimControl(AnimModelInstance& instance, const AnimAnimation& animation, int group, float startClock,
                const AnimTrackMask* mask, bool lod);
    void SetClock(float clock);

    AnimModelInstance& m_instance;
    const AnimAnimation& m_animation;
    int m_group;
    const AnimTrackMask* m_mask;
    bool m_lod;
    std::vector<int32_t> m_trackForBone;
    float m_duration;

    float m_clock;
    float m_localClock = 0;
    float m_speed = 1;
    float m_weight = 1;
    int m_loopCount = 1;
    float m_completionClock;

    bool m_easeInOn = false;
    bool m_easeOutOn = false;
    float m_easeInFrom = 0, m_easeInStart = 0, m_easeInEnd = 0;
    float m_easeOutFrom = 1, m_easeOutStart = 0, m_easeOutEnd = 0;
};
