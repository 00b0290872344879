/*
 * Drives two text elements from timers that are polled in DoUpdate. The clock goes from StartClock
 * through an optional delay to Start, and UpdateClock then tests for expiry before it redraws,
 * taking the time from its own timer, the movie player or an animated object's sequence. The
 * counter takes its first number from SetValue, runs once StartCounting is called and ends in
 * Arrive. Pausing a clock is a request carried out during an update, while resuming acts at once.
 * Both elements report their end through PostInterfaceEvent.
 */
#include "hud/XClockTextObjects.h"

#include "anim/XAnimController.h"
#include "anim/XAnimSequence.h"
#include "core/XGlobalManagers.h"
#include "hud/XInterfaceMgr.h"
#include "movie/XBinkMovieMgrWin32.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XScene.h"
#include "scene/XSceneHost.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Without an interface manager the event is dropped, and the caller's own state change still goes
// through.
void PostInterfaceEvent(int event, int argument)
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->PostHudEvent(event, argument);
}

void SetNarrowText(XTextObject& object, const char* text)
{
    std::u16string wide;
    // The step through unsigned char keeps bytes from 0x80 up positive: where char is signed, 0xE9
    // would otherwise widen to 0xFFE9 instead of 0x00E9.
    for (const char* c = text; *c; ++c)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    object.SetText(wide.c_str(), kTextColorUnset);
}

// Counts are worked out in double and brought back here, because converting a double outside int's
// range is undefined in C++. 3e9 gives INT_MAX and -3e9 gives INT_MIN.
int SaturateToInt(double value)
{
    // NaN is the one value unequal to itself. It has to be caught first, since it would fail both
    // range tests below and reach the cast.
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

// ---- the clock ---------------------------------------------------------------------------------

XTextObjectTimer::XTextObjectTimer()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XTextObjectTimer::ClassTraits()
{
    using C = XTextObjectTimer;
    // A function-local static, built at the first call, so the reference returned stays valid
    // afterwards.
    static const TTraitTable traits{XTextObject::ClassTraits(),
        XboolTraitAttribute{"Timer.Display as Time", &C::m_displayAsTime, false},
    };
    return traits.Link();
}

void XTextObjectTimer::SetAnimatedObject(XPlacedObject* object)
{
    m_animated = XObjectHandle::Of(object);
}

XPlacedObject* XTextObjectTimer::AnimatedObject() const
{
    return m_animated.ResolveAs<XPlacedObject>();
}

// Walks from the handle to mesh, controller and sequence and gives false at the first missing
// link. The three outputs are written only on success, so callers set them to 0 beforehand.
bool XTextObjectTimer::AnimationState(float& length, float& clock, float& left) const
{
    auto* mesh = m_animated.ResolveAs<XPlacedObjectMesh>();
    XAnimController* controller = mesh ? mesh->GetAnimController() : nullptr;
    XAnimSequence* sequence = controller ? controller->GetSequence() : nullptr;
    if (!sequence)
        return false;
    length = sequence->GetDuration();
    clock = controller->GetSequenceTime();
    left = controller->GetTimeLeft();
    return true;
}

// Clears the pause state and start position of an earlier run, then starts either the delay or the
// clock itself. Dependency and delay must be set before this call: Start reads the first and the
// choice at the end reads the second.
void XTextObjectTimer::StartClock(unsigned duration, bool hideDigits, bool silent)
{
    // A duration of 0 keeps the one the clock already has. Only if that is 0 as well does Start
    // take the movie's frame count.
    if (duration > 0)
        m_duration = duration;
    m_hideDigits = hideDigits;
    m_silent = silent;
    m_rate = 0.0f;
    m_paused = false;
    m_pauseRequested = false;
    m_startPosition = 0;
    if (m_delay > 0.0f)
        m_delayTimer.Start();
    else
        Start();
}

// Begins the count proper, straight from StartClock or from UpdateClock once the delay is over.
// For a movie the duration is an end frame rather than seconds, and m_rate lets GetRemaining turn
// frames into seconds.
void XTextObjectTimer::Start()
{
    m_clockTimer.Start();
    if (m_dependency == TIMER_DEPENDENCY_MOVIE && g_pMovieMgr) {
        m_rate = g_pMovieMgr->GetFrameRate();
        // No end frame given: the clock runs to the movie's last frame.
        if (m_duration == 0 && g_pMovieMgr->GetFrameCount() > 0)
            m_duration = static_cast<unsigned>(g_pMovieMgr->GetFrameCount());
    } else if (m_dependency == TIMER_DEPENDENCY_ANIMATION) {
        float length = 0.0f, clock = 0.0f, left = 0.0f;
        m_rate = AnimationState(length, clock, left) && length > 0.0f ? static_cast<float>(m_duration) / length : 0.0f;
    }
}

void XTextObjectTimer::Pause(bool pause)
{
    if (pause) {
        m_pauseRequested = true;
        return;
    }
    // If the clock timer is still not running after this, the pause fell within the start delay,
    // so the delay timer is the one to resume.
    m_clockTimer.Resume();
    if (!m_clockTimer.IsRunning())
        m_delayTimer.Resume();
    m_paused = false;
}

// Stops both the delay and the count and blanks the text without posting an event. Duration, mode
// and dependency stay for a later start.
void XTextObjectTimer::Reset()
{
    m_clockTimer.Reset();
    m_delayTimer.Reset();
    SetText(u"", kTextColorUnset);
}

float XTextObjectTimer::GetRemaining() const
{
    switch (m_dependency) {
    case TIMER_DEPENDENCY_MOVIE: {
        // A movie of no frame rate has no time to measure: nothing remains.
        if (m_duration == 0 || !(m_rate > 0.0f) || !g_pMovieMgr)
            return 0.0f;
        // With an end frame of 300, the movie at frame 120 and 30 frames a second, (300 - 120) /
        // 30 leaves 6 seconds.
        return (static_cast<float>(m_duration) - static_cast<float>(g_pMovieMgr->GetCurrentFrame())) / m_rate;
    }
    case TIMER_DEPENDENCY_ANIMATION: {
        float length = 0.0f, clock = 0.0f, left = 0.0f;
        return AnimationState(length, clock, left) ? left : 0.0f;
    }
    default:
        // Not clamped: the result falls below 0 once the elapsed time passes the duration.
        return static_cast<float>(m_duration) - m_clockTimer.GetElapsed();
    }
}

// Gives 1 for a full clock and 0 for one that has run out or has nothing to measure. A start
// delay, running or paused, counts as full. On its own timer, 15 seconds into 60 gives 0.75.
float XTextObjectTimer::GetFractionRemaining() const
{
    if (m_delayTimer.IsRunning() || m_delayTimer.IsPaused())
        return 1.0f;
    float fraction = 0.0f;
    switch (m_dependency) {
    case TIMER_DEPENDENCY_MOVIE: {
        // The span runs from the frame at which the delay ended, or from 0 without a delay. Start
        // frame 30, end frame 130 and current frame 80 give 1 - 50 / 100, or 0.5.
        const float span = static_cast<float>(m_duration) - static_cast<float>(m_startPosition);
        if (m_duration == 0 || !(span > 0.0f) || !g_pMovieMgr)
            return 0.0f;
        fraction = 1.0f - (static_cast<float>(g_pMovieMgr->GetCurrentFrame()) - m_startPosition) / span;
        break;
    }
    case TIMER_DEPENDENCY_ANIMATION: {
        float length = 0.0f, clock = 0.0f, left = 0.0f;
        // A sequence of no length has nothing left to measure.
        if (!AnimationState(length, clock, left) || m_duration == 0 || !(length > 0.0f))
            return 0.0f;
        fraction = left / length;
        break;
    }
    default:
        if (m_duration == 0)
            return 0.0f;
        fraction = 1.0f - m_clockTimer.GetElapsed() / static_cast<float>(m_duration);
        break;
    }
    return fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
}

// Shrinks m_value towards 0 as the clock runs: 1000 with a quarter of the time left gives 250. The
// bounds follow the sign, so -200 at one half gives -100 and stays between -200 and 0.
int XTextObjectTimer::GetScaledValue() const
{
    const long scaled = std::lround(static_cast<double>(m_value) * GetFractionRemaining());
    const long low = m_value < 0 ? m_value : 0;
    const long high = m_value < 0 ? 0 : m_value;
    return static_cast<int>(scaled < low ? low : (scaled > high ? high : scaled));
}

bool XTextObjectTimer::IsRunning() const
{
    switch (m_dependency) {
    case TIMER_DEPENDENCY_MOVIE:
        // A negative frame is raised to 0 before the cast; as unsigned it would become a huge
        // number and look as if it were past the end.
        return m_clockTimer.IsRunning() && g_pMovieMgr &&
               static_cast<unsigned>(std::max(0, g_pMovieMgr->GetCurrentFrame())) < m_duration;
    case TIMER_DEPENDENCY_ANIMATION: {
        XPlacedObject* object = AnimatedObject();
        return object && object->IsAnimating();
    }
    default:
        return m_clockTimer.IsRunning();
    }
}

// Value mode shows the scaled value whatever the dependency and takes no notice of m_hideDigits.
// In plain mode only a clock on its own timer prints digits.
void XTextObjectTimer::UpdateClockText()
{
    if (m_valueMode) {
        SetNumber(GetScaledValue(), kTextColorUnset);
        return;
    }
    if (m_dependency != TIMER_DEPENDENCY_NONE)
        return;
    if (m_hideDigits) {
        SetText(u"", kTextColorUnset);
        return;
    }
    // Dropping the fraction and adding 1 keeps the last second on display as 1 rather than 0. With
    // 64.2 seconds left n is 65, shown as "1:05" or "65".
    const int n = static_cast<int>(GetRemaining()) + 1;
    char text[32];
    if (m_displayAsTime.Get())
        std::snprintf(text, sizeof text, "%d:%2.2d", n / 60, n % 60);
    else
        std::snprintf(text, sizeof text, "%d", n);
    SetNarrowText(*this, text);
}

// Carries out a pause asked for by Pause, on whichever timer is at work: the delay timer if it is
// running, otherwise the clock timer.
void XTextObjectTimer::ApplyPauseRequest()
{
    if (!m_pauseRequested)
        return;
    m_pauseRequested = false;
    if (!m_delayTimer.IsRunning())
        m_clockTimer.Pause();
    else
        m_delayTimer.Pause();
    m_paused = true;
}

// The order matters: a paused clock returns before anything can expire, the delay is settled
// before the expiry test, and expiry is tested before the text is drawn.
void XTextObjectTimer::UpdateClock()
{
    ApplyPauseRequest();
    if (m_paused)
        return;
    if (m_delayTimer.IsRunning()) {
        if (m_delayTimer.GetElapsed() >= m_delay) {
            // The delay timer must be stopped here. While it runs, GetFractionRemaining answers 1
            // and ApplyPauseRequest would pause it instead of the clock timer.
            m_delayTimer.Reset();
            Start();
            if (m_dependency == TIMER_DEPENDENCY_MOVIE && g_pMovieMgr) {
                // The movie may have advanced during the delay, so its present frame becomes the
                // zero point for GetFractionRemaining.
                m_startPosition = g_pMovieMgr->GetCurrentFrame();
            } else if (m_dependency == TIMER_DEPENDENCY_ANIMATION) {
                float length = 0.0f, clock = 0.0f, left = 0.0f;
                if (AnimationState(length, clock, left))
                    m_startPosition = static_cast<int>(clock);
            }
        } else {
            // The full amount stands on display until the delay is over.
            SetNumber(m_valueMode ? m_value : static_cast<int>(m_duration), kTextColorUnset);
            ApplyPauseRequest();
            return;
        }
    }
    bool expired = false;
    switch (m_dependency) {
    case TIMER_DEPENDENCY_MOVIE:
        // A player that has stopped and stands at frame 0 counts as the end of the clip. The clock
        // timer works as a latch: it is reset at expiry, so the same standstill does not end the
        // clock twice.
        expired = m_clockTimer.IsRunning() && g_pMovieMgr && g_pMovieMgr->GetCurrentFrame() == 0 &&
                  !g_pMovieMgr->IsPlaying();
        break;
    case TIMER_DEPENDENCY_ANIMATION: {
        XPlacedObject* object = AnimatedObject();
        expired = object && m_clockTimer.IsRunning() && !object->IsAnimating();
        break;
    }
    default:
        expired = m_clockTimer.IsExpired(static_cast<float>(m_duration));
        break;
    }
    if (expired) {
        m_clockTimer.Reset();
        // Value mode leaves a 0 standing, while a plain clock goes blank through Reset. The event
        // is posted after the state is settled.
        if (m_valueMode) {
            SetText(u"0", kTextColorUnset);
            PostInterfaceEvent(HUD_EVENT_TISA_EXPIRATION, 0);
        } else {
            Reset();
            PostInterfaceEvent(HUD_EVENT_CLOCK_EXPIRATION, 0);
        }
        return;
    }
    if (!IsRunning())
        return;
    UpdateClockText();
    ApplyPauseRequest();
}

// The clock goes first, so the base class updates with the text just set.
void XTextObjectTimer::DoUpdate()
{
    UpdateClock();
    XTextObject::DoUpdate();
}

// ---- the counter -------------------------------------------------------------------------------

XCounterTextObject::XCounterTextObject()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XCounterTextObject::ClassTraits()
{
    using C = XCounterTextObject;
    static const TTraitTable traits{XTextObject::ClassTraits(),
        TDefaultTraitAttributes{"Counter.Rate", &C::m_rate, 1.0f},
        TDefaultTraitAttributes{"Counter.Value", &C::m_target, 0},
        TDefaultTraitAttributes{"Counter.ID", &C::m_counterId, 0},
        XboolTraitAttribute{"Counter.Is Percentage", &C::m_isPercentage, false},
        XboolTraitAttribute{"Counter.Use Commas", &C::m_useCommas, false},
        XboolTraitAttribute{"Counter.Display as Time", &C::m_displayAsTime, false},
        TDefaultTraitAttributes{"Counter.Sound.Tick Interval", &C::m_tickInterval, 0.0f},
        TDefaultTraitAttributes{"Counter.Sound.Tick Cue", &C::m_tickCue, ""},
        TDefaultTraitAttributes{"Counter.Sound.Completion Cue", &C::m_completionCue, ""},
        XboolTraitAttribute{"Counter.Variable Rate", &C::m_variableRate, false},
        TDefaultTraitAttributes{"Counter.Max Time Lag", &C::m_maxTimeLag, 0.0f},
    };
    return traits.Link();
}

// Stops a running count and makes the value both the number shown and the point from which the
// next StartCounting counts.
void XCounterTextObject::SetValue(int value)
{
    m_countTimer.Reset();
    m_shown = value;
    m_start = value;
    UpdateCounterText();
}

// Jumps to the target and stops the count, with no cue and no event. m_start is left as it was.
void XCounterTextObject::ResetValue()
{
    m_countTimer.Reset();
    m_shown = m_target.Get();
    UpdateCounterText();
}

// The elapsed time begins again at 0 and is added to m_start, so SetValue belongs before this
// call. With no positive tick interval the tick timer is not started here.
void XCounterTextObject::StartCounting()
{
    m_countTimer.Start();
    if (m_tickInterval.Get() > 0.0f)
        m_tickTimer.Start();
}

void XCounterTextObject::PlayCue(const XString& cue) const
{
    if (!cue.IsEmpty())
        XScene::Host().PlayCue(0, cue.GetText());
}

// Snaps to the exact target, since a step may have gone past it. Resetting m_countTimer makes the
// next UpdateCounter return at once, so one count completes once.
void XCounterTextObject::Arrive()
{
    m_shown = m_target.Get();
    m_countTimer.Reset();
    m_tickTimer.Reset();
    PlayCue(m_completionCue.Get());
    PostInterfaceEvent(HUD_EVENT_COUNTER_COMPLETE, m_counterId.Get());
}

// Steps the number by hand, without cues and without touching the timers. The sign of the rate
// says which side of the target is past it: with rate 1 and target 10, adding 3 to 9 gives 10 and
// the event. At rate 0 only an exact hit completes.
void XCounterTextObject::Increment(int delta)
{
    const float rate = m_rate.Get();
    const int target = m_target.Get();
    m_shown = SaturateToInt(static_cast<double>(m_shown) + delta);
    if ((rate > 0.0f && m_shown >= target) || (rate < 0.0f && m_shown <= target)) {
        m_shown = target;
        PostInterfaceEvent(HUD_EVENT_COUNTER_COMPLETE, m_counterId.Get());
    } else if (m_shown == target) {
        PostInterfaceEvent(HUD_EVENT_COUNTER_COMPLETE, m_counterId.Get());
    }
    UpdateCounterText();
}

// The flags rank in this order: commas, percentage, time, plain. As time, 125 is shown as "2:05".
void XCounterTextObject::UpdateCounterText()
{
    if (m_useCommas.Get()) {
        SetNumber(m_shown, kTextColorUnset);
        return;
    }
    char text[48];
    if (m_isPercentage.Get())
        std::snprintf(text, sizeof text, "%d%%", m_shown);
    else if (m_displayAsTime.Get())
        std::snprintf(text, sizeof text, "%d:%2.2d", m_shown / 60, m_shown % 60);
    else
        std::snprintf(text, sizeof text, "%d", m_shown);
    SetNarrowText(*this, text);
}

void XCounterTextObject::UpdateCounter()
{
    if (!m_countTimer.IsRunning())
        return;
    if (m_tickTimer.IsRunning() && m_tickTimer.HasElapsed(m_tickInterval.Get())) {
        PlayCue(m_tickCue.Get());
        m_tickTimer.Start();
    }
    float rate = m_rate.Get();
    const int target = m_target.Get();
    const double elapsed = m_countTimer.GetElapsed();
    if (m_variableRate.Get()) {
        // A rate or lag of 0 has no speed-up to compute: the count runs at the plain rate.
        const double diff = static_cast<double>(target) - m_shown;
        const float lag = m_maxTimeLag.Get();
        // diff / rate is the time still needed at the plain rate. With 100 to go at rate 10 that
        // is 10 seconds, so a lag of 4 raises the rate to 25. A rate pointing away from the target
        // gives a negative time and stays unchanged.
        if (rate != 0.0f && lag > 0.0f && lag < diff / rate)
            rate = static_cast<float>(diff / lag);
        m_shown = SaturateToInt(static_cast<double>(m_shown) + std::floor(elapsed * rate));
    } else {
        // Worked out afresh from m_start, so rounding does not add up over updates. Start 10 at
        // rate 2.5 after 3 seconds gives 10 + 7 = 17.
        m_shown = SaturateToInt(static_cast<double>(m_start) + std::floor(static_cast<double>(rate) * elapsed));
    }
    if ((rate > 0.0f && m_shown >= target) || (rate < 0.0f && m_shown <= target))
        Arrive();
    UpdateCounterText();
}

void XCounterTextObject::DoUpdate()
{
    XTextObject::DoUpdate();
    UpdateCounter();
}

// Breaks off the count without arriving: no completion cue or event, and m_shown keeps the number
// reached.
void XCounterTextObject::Deactivate()
{
    m_countTimer.Reset();
    XSceneObject::Deactivate();
}
