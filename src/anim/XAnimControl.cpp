/*
 * Runs one sequence on a model instance from start to release. Begin creates the runtime control
 * and fixes which clock it follows; Update then has to be called regularly to advance the
 * instance's clock, vary the speed and post the sequence's messages. Changes to speed, loop count
 * or position also move the moment of completion, so those setters recompute it. Calls made while
 * no control exists leave playback alone, and Free hands the control back to its instance.
 */
#include "anim/XAnimControl.h"

#include "anim/XAnimOwner.h"
#include "anim/XAnimSequence.h"
#include "anim/XAnimWorld.h"
#include "platform/anim/AnimAnimation.h"
#include "platform/anim/AnimControl.h"
#include "platform/anim/AnimModel.h"
#include "platform/anim/AnimModelInstance.h"
#include "platform/anim/AnimTrackMask.h"

float XAnimControl::Now() const
{
    return m_interfaceClock ? XAnimWorld::RealTime() : XAnimWorld::GameTime();
}

bool XAnimControl::Begin(XAnimOwner* owner, XAnimSequence* sequence, AnimModelInstance* instance,
                         const AnimAnimation& animation, AnimTrackMask* mask, bool ownsMask)
{
    // Has to come before the fields are overwritten: it needs the old instance to free the old
    // control, and the old ownership flag to decide about the mask.
    Free();
    m_owner = owner;
    m_instance = instance;
    m_mask = mask;
    // Ownership is recorded before anything can fail, so an owned mask is still freed by Free when
    // the start returns false.
    m_ownsMask = ownsMask;
    m_sequence = sequence;
    m_finished = false;
    m_fading = false;
    m_startClock = 0.0f;
    m_previousClock = 0.0f;
    // Chosen once per start. Times taken from Now are subtracted from each other later, which only
    // works while they come from the same clock.
    m_interfaceClock = XAnimWorld::Get().interfaceRunning;
    if (!instance)
        return false;
    const float clock = Now();
    instance->SetModelClock(clock);
    if (mask) {
        int group = -1;
        if (!animation.FindTrackGroupForModel(instance->GetSourceModel().name.c_str(), group))
            return false;
        AnimControlBuilder builder(clock, animation);
        builder.SetTrackGroupTarget(group, *instance);
        // Without an owner to ask, level of detail stays off.
        const bool lod = XAnimWorld::Get().lodEnabled && owner && owner->AllowsAnimLOD();
        if (lod)
            builder.SetTrackGroupLOD(group, true, 1.0f);
        builder.SetTrackGroupModelMask(group, mask);
        m_control = builder.End();
    } else {
        m_control = instance->PlayControlledAnimation(clock, animation);
    }
    if (!m_control)
        return false;
    // The animation's own speed becomes the base that jitter varies around, until SetSpeed
    // replaces it.
    m_speed = m_control->GetSpeed();
    RecomputeCompletion();
    return true;
}

// Can be called repeatedly, since the pointers and the ownership flag are cleared. The instance
// must still exist while a control is held, including when the destructor runs.
void XAnimControl::Free()
{
    if (m_control && m_instance)
        m_instance->FreeControl(m_control);
    m_control = nullptr;
    if (m_ownsMask)
        delete m_mask;
    m_mask = nullptr;
    m_ownsMask = false;
}

// Gives up ownership but keeps the pointer, so the mask can still be read here while Free no
// longer deletes it. Returns null for a mask that was not owned.
AnimTrackMask* XAnimControl::TakeTrackMask()
{
    AnimTrackMask* mask = m_ownsMask ? m_mask : nullptr;
    m_ownsMask = false;
    return mask;
}

// Completion is an absolute time, the control's clock plus what is left to play, so it goes stale
// whenever the time left changes by anything but normal playback.
void XAnimControl::RecomputeCompletion()
{
    if (m_control)
        m_control->CompleteAt(m_control->GetClock() + m_control->GetDurationLeft());
}

void XAnimControl::DrawJitterInterval()
{
    m_jitterInterval = XAnimJitterRandom::Random01();
    m_jitterStart = Now();
}

// The update that first sees completion still returns false, which lets its messages go out before
// a later call reports the end.
bool XAnimControl::Update()
{
    if (m_finished)
        return true;
    if (!m_control || !m_sequence)
        return false;
    m_instance->SetModelClock(Now());
    if (m_jitter > 0.0f && Now() - m_jitterStart >= m_jitterInterval) {
        const float r = XAnimJitterRandom::Random01();
        // With speed 2 and jitter 0.25 the result starts at 1.5 and a draw of 0.5 adds 0.5, giving
        // 2; draws from 0 to 1 span 1.5 to 2.5. The base is m_speed, not the last drawn speed, so
        // the variation does not drift.
        m_control->SetSpeed(m_speed * (1.0f - m_jitter) + 2.0f * m_speed * m_jitter * r);
        RecomputeCompletion();
        DrawJitterInterval();
    }
    const float clock = m_control->GetClampedLocalClock();
    if (m_owner) {
        MESSAGE_ENUM end = MESSAGE_STATE_NONE;
        if (m_control->IsComplete()) {
            if (!m_finished && (m_sequence->GetFlags() & XAnimSequence::kFlagEndMessage) != 0)
                end = MESSAGE_SEQUENCE_END;
            // Set whether or not the sequence asks for an end message; the flag only decides what
            // is posted.
            m_finished = true;
        }
        m_sequence->PostMessages(clock, m_previousClock, m_startClock, m_owner->GetAnimEventTarget(), end,
                                 MESSAGE_STATE_NONE);
    }
    // Stored after posting, so the next update passes this clock as its previous one.
    m_previousClock = clock;
    return false;
}

void XAnimControl::SetSpeed(float speed)
{
    m_speed = speed;
    if (!m_control)
        return;
    m_control->SetSpeed(speed);
    RecomputeCompletion();
}

void XAnimControl::SetLoopCount(int count)
{
    if (!m_control)
        return;
    m_control->SetLoopCount(count);
    RecomputeCompletion();
}

void XAnimControl::SetClock(float seconds)
{
    if (!m_control || seconds < 0.0f || seconds > m_control->GetLocalDuration())
        return;
    m_startClock = seconds;
    m_control->SetRawLocalClock(seconds);
    // The time left shrank with the jump: without this the control would complete late.
    RecomputeCompletion();
}

void XAnimControl::SetClockToEnd()
{
    if (!m_control)
        return;
    m_startClock = m_control->GetLocalDuration();
    m_control->SetRawLocalClock(m_startClock);
    RecomputeCompletion();
}

void XAnimControl::EaseIn(float seconds, bool fromCurrent)
{
    if (!m_control)
        return;
    m_control->EaseIn(seconds, fromCurrent);
    m_control->SetEaseIn(true);
}

// Marked as fading even without a control. The runtime's ease-out returns the time at which the
// fade ends, and that becomes the completion time in place of the end of the last loop.
void XAnimControl::EaseOut(float seconds)
{
    m_fading = true;
    if (!m_control)
        return;
    m_control->CompleteAt(m_control->EaseOut(seconds));
    m_control->SetEaseOut(true);
}

// Only the waiting interval is drawn here; the playing speed first changes in an Update after it
// has passed.
void XAnimControl::SetJitter(float fraction)
{
    m_jitter = fraction;
    DrawJitterInterval();
}

void XAnimControl::SetWeight(float weight)
{
    if (m_control)
        m_control->SetWeight(weight);
}

// Without a control these answer zero or false, so a zero duration or weight can also mean that
// nothing is playing.
float XAnimControl::GetCurrentSpeed() const { return m_control ? m_control->GetSpeed() : 0.0f; }
float XAnimControl::GetWeight() const { return m_control ? m_control->GetWeight() : 0.0f; }
float XAnimControl::GetEffectiveWeight() const { return m_control ? m_control->GetEffectiveWeight() : 0.0f; }
float XAnimControl::GetDuration() const { return m_control ? m_control->GetLocalDuration() : 0.0f; }
float XAnimControl::GetDurationLeft() const { return m_control ? m_control->GetDurationLeft() : 0.0f; }
float XAnimControl::GetClock() const { return m_control ? m_control->GetClampedLocalClock() : 0.0f; }
int XAnimControl::GetLoopCount() const { return m_control ? m_control->GetLoopCount() : 0; }
int XAnimControl::GetLoopIndex() const { return m_control ? m_control->GetLoopIndex() : 0; }
bool XAnimControl::IsComplete() const { return m_control && m_control->IsComplete(); }
