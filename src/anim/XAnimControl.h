#pragma once
// XAnimControl, one animation sequence playing on a mesh object's model instance through one
// runtime control, with what the controllers keep beside it: the sequence, the owner that
// receives its messages, the finished and fading flags, the clock it follows (the real clock
// when made while the interface runs, else the game clock), its priority, its speed and the
// speed jitter.
//
// Completion: a control completes when its last loop ends (never when it loops for ever) or
// when its ease-out ends. The update that sees it complete posts MESSAGE_SEQUENCE_END (for a
// sequence with flag bit 0) once and marks it finished; later updates answer true.
//
// Jitter j > 0 re-draws the speed at intervals drawn in [0, 1) seconds, uniformly within
// speed x (1 +- j); the stored speed stays as set. Draws come from XAnimJitterRandom.
//
// A track mask is kept by pointer; the control frees it with itself only when it was handed
// over as owned (a mask made for this control's request). Game thread only.

#include "objects/XTraitEnums.h"

class AnimAnimation;
class AnimControl;
class AnimModelInstance;
class AnimTrackMask;
class XAnimOwner;
class XAnimSequence;

class XAnimControl {
public:
    XAnimControl() = default;
    ~XAnimControl() { Free(); }
    XAnimControl(const XAnimControl&) = delete;
    XAnimControl& operator=(const XAnimControl&) = delete;

    // Starts the animation at the current clock, restricted by the mask when there is one;
    // false (and nothing started) when the animation has no track group for the model.
    bool Begin(XAnimOwner* owner, XAnimSequence* sequence, AnimModelInstance* instance, const AnimAnimation& animation,
               AnimTrackMask* mask, bool ownsMask);
    // Ends the runtime control and frees an owned mask.
    void Free();
    // True when the control had finished before this update; see the contract above.
    bool Update();

    void SetSpeed(float speed);
    void SetLoopCount(int count);
    // Ignored when negative or past the duration; playback (and its messages) starts there.
    void SetClock(float seconds);
    void SetClockToEnd();
    void EaseIn(float seconds, bool fromCurrent);
    void EaseOut(float seconds);
    void SetJitter(float fraction);
    void SetWeight(float weight);
    void SetPriority(int priority) { m_priority = priority; }

    bool IsValid() const { return m_control != nullptr; }
    XAnimSequence* GetSequence() const { return m_sequence; }
    AnimControl* GetRuntimeControl() const { return m_control; }
    AnimTrackMask* GetTrackMask() const { return m_mask; }
    bool OwnsTrackMask() const { return m_ownsMask; }
    // The controller frees an owned mask itself when it removes the control.
    AnimTrackMask* TakeTrackMask();
    bool IsFinished() const { return m_finished; }
    bool IsFading() const { return m_fading; }
    bool UsesInterfaceClock() const { return m_interfaceClock; }
    int GetPriority() const { return m_priority; }
    float GetSpeed() const { return m_speed; }
    float GetCurrentSpeed() const;
    float GetJitter() const { return m_jitter; }
    float GetWeight() const;
    float GetEffectiveWeight() const;
    float GetDuration() const;
    float GetDurationLeft() const;
    float GetClock() const;
    float GetStartClock() const { return m_startClock; }
    int GetLoopCount() const;
    int GetLoopIndex() const;
    bool IsComplete() const;

private:
    float Now() const;
    void RecomputeCompletion();
    void DrawJitterInterval();

    AnimControl* m_control = nullptr;
    AnimModelInstance* m_instance = nullptr;
    AnimTrackMask* m_mask = nullptr;
    bool m_ownsMask = false;
    XAnimSequence* m_sequence = nullptr;
    XAnimOwner* m_owner = nullptr;
    bool m_finished = false;
    bool m_fading = false;
    bool m_interfaceClock = false;
    int m_priority = 0;
    float m_speed = 1.0f;
    float m_startClock = 0.0f;
    float m_jitter = 0.0f;
    float m_jitterInterval = 0.0f;
    float m_previousClock = 0.0f;
    float m_jitterStart = 0.0f;   // the clock at the last speed draw
};
