// The screen effects of every camera: fade, wide cinema, roll, zoom and shake, small state
// machines on the game clock.

#include "camera/XCamera.h"
#include "camera/XCameraHost.h"
#include "camera/XCameraMgr.h"
#include "core/XGlobalManagers.h"
#include "render/XGraphics.h"

#include <cctype>
#include <cmath>

namespace {

XCameraHost& Host() { return XCameraMgr::PublishedHost(); }

// Whether v lies between a and b, ends included.
bool IsBetween(float v, float a, float b) { return a <= b ? (a <= v && v <= b) : (b <= v && v <= a); }

} // namespace

uint8_t AlphaToByte(float fraction)
{
    // Both limits are handled before the cast, because converting a float outside the byte's range
    // to uint8_t is undefined.
    if (fraction >= 1.0f)
        return 255;
    if (fraction <= 0.0f)
        return 0;
    // Adding a half turns the cast's truncation into rounding: 0.5 gives 127.5 + 0.5, so 128.
    return static_cast<uint8_t>(fraction * 255.0f + 0.5f);
}

// ---- fade -------------------------------------------------------------------------------------

void XCamera::StartFade(bool fadeIn, bool immediate)
{
    const float now = Now();
    m_fadeActive = true;
    m_fadeState = fadeIn ? FADE_IN : FADE_OUT;
    m_fadeStart = now;
    // An immediate fade ends at the moment it starts, so the UpdateFade call below takes its
    // finishing branch and the alpha is final before this returns.
    m_fadeEnd = now + (immediate ? 0.0f : m_fadeTime.Get());
    UpdateFade();
}

// The alpha is worked out afresh from the clock, not accumulated, so frame rate doesn't alter the
// ramp. Half a second into a 2 second fade-out e is 0.25 and the alpha 64; a fade-in at the same
// point has 191.
void XCamera::UpdateFade()
{
    if (m_fadeState != FADE_OUT && m_fadeState != FADE_IN)
        return;
    const float now = Now();
    // The division runs only while time remains, so a fade of zero length never divides by zero.
    if (m_fadeEnd - now > 0.0f) {
        const float e = (now - m_fadeStart) / (m_fadeEnd - m_fadeStart);
        m_fadeAlpha = AlphaToByte(m_fadeState == FADE_OUT ? e : 1.0f - e);
        return;
    }
    if (m_fadeState == FADE_IN) {
        m_fadeState = EFFECT_IDLE;
        m_fadeAlpha = 0;
        m_fadeActive = false;
    } else if (m_fadeAlpha != 255) {
        // Full alpha is set first; the state turns to FADE_HELD on a later update, which finds 255
        // already there.
        m_fadeAlpha = 255;
    } else {
        // Held dark, still drawn, until a fade-in.
        m_fadeState = FADE_HELD;
    }
}

// ---- cinema -----------------------------------------------------------------------------------

void XCamera::SetCinemaMode(bool on)
{
    if (on) {
        Host().EnterCinema();
        m_cinemaState = CINEMA_ENTERING;
        m_cinemaOn = true;
        m_letterbox = 0.0f;
    } else {
        Host().LeaveCinema();
        // m_cinemaOn stays set while leaving, because RenderEffects draws the shrinking bars only
        // while it is true. EndCinemaMode clears it when the ramp is over.
        m_cinemaState = CINEMA_LEAVING;
        m_letterbox = kLetterboxFraction;
    }
    m_cinemaStart = Now();
    m_cinemaEnd = m_cinemaStart + m_cinemaTime.Get();
}

// One fraction e drives both the bars and the field of view offset, so they move in step. A
// quarter of the way through leaving, e is 0.75: the bars are 0.135 of the height and three
// quarters of the offset still applies.
void XCamera::UpdateCinema()
{
    if (m_cinemaState != CINEMA_ENTERING && m_cinemaState != CINEMA_LEAVING)
        return;
    const float now = Now();
    if (m_cinemaEnd - now > 0.0f) {
        float e = (now - m_cinemaStart) / (m_cinemaEnd - m_cinemaStart);
        if (m_cinemaState == CINEMA_LEAVING)
            e = 1.0f - e;
        m_letterbox = e * kLetterboxFraction;
        SetFieldOfView(m_defaultFov + e * m_cinemaFovOffset, false);
        return;
    }
    if (m_cinemaState == CINEMA_ENTERING) {
        // The ramp stops short of e = 1, so the end values are set outright.
        m_letterbox = kLetterboxFraction;
        ApplyCinemaFieldOfView();
        m_cinemaState = CINEMA_ON;
    } else {
        EndCinemaMode();
        // Leaving a mode that was never on ends here too, instead of leaving for ever.
        m_cinemaState = EFFECT_IDLE;
    }
}

void XCamera::EndCinemaMode()
{
    if (!m_cinemaOn)
        return;
    m_cinemaState = EFFECT_IDLE;
    Host().ClearCinemaHud();
    m_cinemaOn = false;
    ResetFieldOfView();
}

// The start and end are absolute clock times, so a running ramp goes on from the same point in the
// new camera. Roll, zoom and shake are not carried over, nor is the fade colour.
void XCamera::TakeScreenEffectsFrom(const XCamera& old)
{
    m_cinemaStart = old.m_cinemaStart;
    m_cinemaEnd = old.m_cinemaEnd;
    m_fadeStart = old.m_fadeStart;
    m_fadeEnd = old.m_fadeEnd;
    m_fadeState = old.m_fadeState;
    m_fadeAlpha = old.m_fadeAlpha;
    m_cinemaState = old.m_cinemaState;
    m_letterbox = old.m_letterbox;
    m_cinemaOn = old.m_cinemaOn;
    m_fadeActive = old.m_fadeActive;
}

// ---- roll -------------------------------------------------------------------------------------

void XCamera::StartRoll(float angle, float time)
{
    // Starting from the present roll lets a new roll interrupt a running one without a jump.
    m_rollStartAngle = m_roll.Get();
    m_rollTarget = angle;
    m_rollStart = Now();
    m_rollEnd = m_rollStart + time;
    m_rollActive = true;
}

void XCamera::UpdateRoll()
{
    if (!m_rollActive)
        return;
    const float now = Now();
    if (m_rollEnd - now <= 0.0f) {
        m_roll = m_rollTarget;
        m_rollActive = false;
    } else {
        // Going from 0.2 to 1.0 over 2 seconds, the roll after half a second is 0.2 + 0.25 * 0.8 =
        // 0.4.
        m_roll = m_rollStartAngle + (now - m_rollStart) / (m_rollEnd - m_rollStart) * (m_rollTarget - m_rollStartAngle);
    }
    BuildBasis();
}

// ---- zoom -------------------------------------------------------------------------------------

void XCamera::StartZoom(float targetFov, float holdTime, float rate)
{
    m_zoomState = ZOOM_TO_TARGET;
    m_zoomActive = true;
    m_zoomTarget = targetFov;
    m_zoomHold = holdTime;
    m_zoomRate = rate;
}

void XCamera::ZoomOut()
{
    m_zoomState = ZOOM_RETURNING;
    m_zoomTimer.Reset();
}

// Progress is measured from the field of view itself, not from time: s is the share of the path
// already covered. With default 1.2, target 0.4 and current 1.0, s is 0.2 / 0.8 = 0.25.
void XCamera::UpdateZoom()
{
    const float fallback = m_defaultFov.Get(), current = m_currentFov, target = m_zoomTarget;
    float s = 0.0f;
    switch (m_zoomState) {
    case ZOOM_TO_TARGET:
        // A target equal to the default counts as reached here, so the ramp never divides by 0.
        if (IsBetween(target, fallback, current) || target == current) {
            m_zoomState = ZOOM_HOLDING;
            m_zoomTimer.Start();
            return;
        }
        s = std::fabs((current - fallback) / (fallback - target));
        break;
    case ZOOM_RETURNING:
        // A step rarely lands exactly on the default, so having passed it counts as arrival;
        // ResetZoom then sets the exact value.
        if (IsBetween(fallback, target, current) || fallback == current) {
            ResetZoom();
            return;
        }
        s = std::fabs((current - target) / (fallback - target));
        break;
    case ZOOM_HOLDING:
        if (m_zoomTimer.IsExpired(m_zoomHold)) {
            m_zoomState = ZOOM_RETURNING;
            m_zoomTimer.Reset();
        }
        return;
    default:
        return;
    }
    const float in = Host().GetZoomLerpIn(), out = Host().GetZoomLerpOut();
    float speed = m_zoomRate;
    // Eases in from a slow start. With in = 0.2, rate 1 and s = 0.1 the speed is 0.09 + 0.5 =
    // 0.59. The 0.1 term matters at s = 0, where the speed would otherwise be zero and the zoom
    // would never leave the default.
    if (in > 0.0f && s <= in)
        speed = (1.0f - s) * 0.1f + s * m_zoomRate / in;
    else if (out > 0.0f && s >= out)
        speed = s * 0.1f + (1.0f - s) * m_zoomRate / out;
    const float goal = m_zoomState == ZOOM_TO_TARGET ? target : fallback;
    const float move = FrameStep() * speed;
    SetFieldOfView(goal > current ? current + move : current - move, false);
}

void XCamera::ResetZoom()
{
    m_zoomTarget = 0.0f;
    m_zoomHold = 0.0f;
    m_zoomRate = 0.0f;
    m_zoomState = EFFECT_IDLE;
    m_zoomActive = false;
    m_zoomTimer.Reset();
    SetFieldOfView(m_defaultFov, false);
}

// ---- shake ------------------------------------------------------------------------------------

void XCamera::ShakeAxis(char axis, float rangeMax, float rangeStep, float step, float updateTime, float timeAtMax)
{
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(axis)));
    // These indices must match the order of the axes array in ApplyShake.
    const int index = letter == 'R' ? 0 : letter == 'U' ? 1 : letter == 'F' ? 2 : -1;
    if (index < 0)
        return;
    if (m_shakes.IsEmpty())
        m_shakes.SetSize(3);
    m_shakes[index].Start(rangeMax, rangeStep, step, updateTime, timeAtMax);
    m_shakeActive = true;
}

// The offsets move the look-at point, not the eye, so the view swings instead of sliding. Each
// stays stored in its shake for RemoveShake, which must run before the next ApplyShake or the old
// offset would remain in the view.
void XCamera::ApplyShake()
{
    CAMERA_VIEW& view = m_view.Get();
    // Copied up front, so all three offsets follow the basis as it was before this shake.
    const Vec3 axes[3] = {view.right, view.up, view.front};
    bool any = false;
    for (int i = 0; i < m_shakes.GetCount() && i < 3; ++i) {
        if (m_shakes[i].Update(axes[i])) {
            view.at += m_shakes[i].offset;
            any = true;
        }
    }
    if (any)
        BuildBasis();
}

void XCamera::RemoveShake()
{
    CAMERA_VIEW& view = m_view.Get();
    bool any = false;
    // Every offset added last frame comes off, also that of an axis whose last update ended it.
    for (XCameraShake& shake : m_shakes) {
        if (shake.offset.IsZero())
            continue;
        view.at -= shake.offset;
        // Clearing the offset keeps a second call from subtracting it again.
        shake.offset = Vec3();
        any = true;
    }
    if (any)
        BuildBasis();
}

// ---- drawing ----------------------------------------------------------------------------------

void XCamera::RenderEffects()
{
    if (!g_pGraphics)
        return;
    const float w = static_cast<float>(g_pGraphics->GetScreenWidth());
    const float h = static_cast<float>(g_pGraphics->GetScreenHeight());
    if (m_fadeActive) {
        // The fade alpha replaces the colour's top byte: alpha 64 over 0x00102030 gives
        // 0x40102030.
        const uint32_t colour = (m_fadeColour.Get().value & 0x00FFFFFFu) | static_cast<uint32_t>(m_fadeAlpha) << 24;
        g_pGraphics->DrawScreenQuad(0.0f, 0.0f, w, h, colour, true);
    }
    if (m_cinemaOn && m_letterbox != 0.0f) {
        // On a screen 1000 high, a fraction of 0.18 gives bars of 180, the lower one starting at
        // 820.
        const float bar = h * m_letterbox;
        g_pGraphics->DrawScreenQuad(0.0f, 0.0f, w, bar, 0xFF000000u, false);
        g_pGraphics->DrawScreenQuad(0.0f, h - bar, w, bar, 0xFF000000u, false);
    }
}
