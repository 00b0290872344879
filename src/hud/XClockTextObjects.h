#pragma once
// Two text elements that show numbers changing over time. XTextObjectTimer is the countdown
// clock of puzzle screens and HUDs: it counts its own seconds, or follows the movie player's
// frame or an animated object's sequence, after an optional delay, and posts "Clock Expiration"
// (or, in value mode, "TISA Expiration") when it runs out. XCounterTextObject counts from a start
// value towards its target at a rate, with tick and completion cues, and posts "Counter
// Complete" with its id when it arrives. Both show their number in the element's own colour.
//
// A clock following a movie ends at 'duration' frames, or at the movie's last frame when no
// duration was given. A clock or counter whose rate would divide by zero stands still at 0
// remaining, and shown counts saturate at the 32-bit range. Game thread only.

#include "hud/XInterfaceScreens.h"
#include "hud/XTextObject.h"
#include "objects/XObjectHandle.h"

class XPlacedObject;

class XTextObjectTimer : public XTextObject, public XInterfaceClockText {
    QDV_DECLARE_TYPE(XTextObjectTimer, TypeId::XTextObjectTimer)

public:
    XTextObjectTimer();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void StartClock(unsigned duration, bool hideDigits, bool silent);
    void Start();
    void Pause(bool pause);
    void Reset();
    void ResetClock() override { Reset(); }
    float GetRemaining() const;
    float GetFractionRemaining() const;
    int GetScaledValue() const;
    bool IsRunning() const;
    void DoUpdate() override;

    // what the StartClock HUD action and the owning HUDs set before StartClock
    void SetValueMode(bool valueMode) { m_valueMode = valueMode; }
    bool IsValueMode() const { return m_valueMode; }
    void SetValue(int value) { m_value = value; }
    void SetDependency(ETimerDependency dependency) { m_dependency = dependency; }
    void SetDelay(float seconds) { m_delay = seconds; }
    // Lengthens (or shortens) the count-down; never below 0.
    void AddSeconds(int seconds)
    {
        const long long duration = static_cast<long long>(m_duration) + seconds;
        m_duration = duration > 0 ? static_cast<unsigned>(duration) : 0u;
    }
    void SetAnimatedObject(XPlacedObject* object);

    unsigned GetDuration() const { return m_duration; }
    bool IsPaused() const { return m_paused; }
    bool IsDelaying() const { return m_delayTimer.IsRunning(); }

private:
    void UpdateClock();
    void UpdateClockText();
    void ApplyPauseRequest();
    XPlacedObject* AnimatedObject() const;
    // The current sequence's length and clock of the animated object; false without one.
    bool AnimationState(float& length, float& clock, float& left) const;

    XTraitbool m_displayAsTime;

    unsigned m_duration = 0;
    int m_value = 0;
    int m_startPosition = 0;
    float m_delay = 0.0f;
    float m_rate = 0.0f;
    bool m_paused = false;
    bool m_pauseRequested = false;
    bool m_valueMode = false;
    bool m_hideDigits = false;
    bool m_silent = false;
    ETimerDependency m_dependency = TIMER_DEPENDENCY_NONE;
    XObjectHandle m_animated;
    XTimer m_clockTimer;
    XTimer m_delayTimer;
};

class XCounterTextObject : public XTextObject {
    QDV_DECLARE_TYPE(XCounterTextObject, TypeId::XCounterTextObject)

public:
    XCounterTextObject();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void SetValue(int value);
    void SetCounterId(int id) { m_counterId = id; }
    void SetRate(float rate) { m_rate = rate; }
    // The value counted towards.
    void SetTarget(int target) { m_target = target; }
    void ResetValue();
    void StartCounting();
    void Increment(int delta);
    void DoUpdate() override;
    void Deactivate() override;

    int GetShownValue() const { return m_shown; }
    int GetTarget() const { return m_target.Get(); }
    bool IsCounting() const { return m_countTimer.IsRunning(); }

private:
    void UpdateCounter();
    void UpdateCounterText();
    void Arrive();
    void PlayCue(const XString& cue) const;

    XTraitFloat m_rate;
    XTraitInt m_target;
    XTraitInt m_counterId;
    XTraitbool m_isPercentage;
    XTraitbool m_useCommas;
    XTraitbool m_displayAsTime;
    XTraitFloat m_tickInterval;
    XTraitString m_tickCue;
    XTraitString m_completionCue;
    XTraitbool m_variableRate;
    XTraitFloat m_maxTimeLag;

    int m_shown = 0;
    int m_start = 0;
    XTimer m_countTimer;
    XTimer m_tickTimer;
};
