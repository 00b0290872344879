/*
 * Places, moves and hit-tests interface elements on a virtual screen that is scaled to the back
 * buffer for drawing. The placement trait is the shared state: the Start and Set calls record a
 * slide, size change or spline run, and DoUpdate steps them once a frame, writing the result into
 * the placement that drawing and mouse tests read. Fades yield only an alpha value, which derived
 * classes ask for through StepFadeAlpha. Groups pass visibility and drawing on to their children,
 * and a click on an element becomes a simulated control press.
 */
#include "hud/XMenuObject.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "input/XControlMgrWin32.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XObjectMgr.h"
#include "render/XGraphics.h"
#include "scene/XSplineCurve.h"

#include <cmath>

namespace {

float FrameStep()
{
    return g_pEngineClocks ? g_pEngineClocks->m_fFrameStep : 0.0f;
}

int32_t ClampBetween(int32_t value, int32_t a, int32_t b)
{
    // The bounds may come in either order, as a slide or size change may run down as well as up:
    // 12 between 10 and 2 gives 10.
    const int32_t low = a < b ? a : b;
    const int32_t high = a < b ? b : a;
    return value < low ? low : (value > high ? high : value);
}

} // namespace

XBackBufferScale XBackBufferScale::Current()
{
    XBackBufferScale scale;
    if (g_pGraphics) {
        scale.scaleX = g_pGraphics->GetScreenScaleX();
        scale.scaleY = g_pGraphics->GetScreenScaleY();
        scale.unscaled = g_pGraphics->IsNativeResolution();
    }
    if (g_pInterfaceMgr && g_pInterfaceMgr->GetHost())
        scale.wideScreen = g_pInterfaceMgr->GetHost()->IsWideScreen();
    return scale;
}

// ---- the menu object --------------------------------------------------------------------------

XMenuObject::XMenuObject()
{
    SetTraitDefaults();
}

XMenuObject::~XMenuObject() = default;

const XTraitAttributeLink& XMenuObject::ClassTraits()
{
    using C = XMenuObject;
    static const TTraitTable traits{XSceneObject::ClassTraits(),
        TStructTraitAttributes{"Placement", &C::m_placement},
        TStructTraitAttributes{"PlacementHorizontalSplit", &C::m_placementHorizontalSplit},
        TStructTraitAttributes{"PlacementStandardDefOffset", &C::m_placementStandardDefOffset},
        XEnumTraitAttribute{"PC.Mouse Click Event", &C::m_mouseClickEvent, XGAMEPAD_CONTROL_NONE},
        XEnumTraitAttribute{"Alignment.Vertical Reference", &C::m_verticalReference, VERT_ALIGN_TOP},
        XEnumTraitAttribute{"Alignment.Horizontal Reference", &C::m_horizontalReference, HORIZ_ALIGN_LEFT},
        TDefaultTraitAttributes{"Spline.Spline", &C::m_splineName, ""},
        TDefaultTraitAttributes{"Spline.Traversal Time (Seconds)", &C::m_splineTraversalTime, 5.0f},
        TDefaultTraitAttributes{"Spline.Start Delay Time (Seconds)", &C::m_splineStartDelay, 0.0f},
        XboolTraitAttribute{"Visibility.Visible At Start", &C::m_visible, true},
        XboolTraitAttribute{"Position.Proportional Y in Non-Std Apsect", &C::m_proportionalY, true},
        TListTraitAttributes{"HudLogics", &C::m_hudLogics},
    };
    return traits.Link();
}

void XMenuObject::Activate()
{
    // The placement at activation is what restoring the design values goes back to.
    m_placement.SaveDesignValue();
    // Looked up once here by name; an object that is not a spline curve leaves the handle empty,
    // and UpdateSpline then does nothing.
    m_splineObject = ResolveSpline() ? XObjectHandle::Of(FindSplineObject()) : XObjectHandle();
    m_splineTimer.Start();
}

void XMenuObject::DoUpdate()
{
    UpdateBehaviors();
    // Spline, slide and size change write the same placement, so the later one wins: a slide
    // overrides the spline's position, and a centred size change overrides both.
    UpdateSpline();
    UpdateFade();
    UpdateSlide();
    UpdateScale();
    XSceneObject::DoUpdate();
}

// ---- placement --------------------------------------------------------------------------------

XScreenRect XMenuObject::GetScreenRect() const
{
    const RECTEX& placement = m_placement.Get();
    XScreenRect rect{placement.left, placement.top, placement.width, placement.height};
    // With a bottom or right reference the trait holds the distance from that edge to the
    // element's top or left side, so a larger value moves it up or left.
    if (m_verticalReference.Get() == VERT_ALIGN_BOTTOM)
        rect.y = kVirtualScreenHeight - placement.top;
    if (m_horizontalReference.Get() == HORIZ_ALIGN_RIGHT)
        rect.x = kVirtualScreenWidth - placement.left;
    return rect;
}

XBackBufferRect XMenuObject::MapToBackBuffer(const XBackBufferScale& scale) const
{
    const XScreenRect rect = GetScreenRect();
    XBackBufferRect mapped{static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
                           static_cast<float>(rect.height)};
    if (scale.unscaled)
        return mapped;
    mapped.x *= scale.scaleX;
    mapped.width *= scale.scaleX;
    mapped.height *= scale.scaleY;
    // A rect at 100, 50 sized 200 by 80, with scaleX 1.5 and scaleY 1.2, gets x 150, width 300,
    // height 96 and y 60, or y 75 when y is not proportional. The offset below is added after
    // scaling.
    mapped.y *= m_proportionalY.Get() ? scale.scaleY : scale.scaleX;
    if (!scale.wideScreen) {
        const RECTEX& offset = m_placementStandardDefOffset.Get();
        mapped.x += static_cast<float>(offset.left);
        mapped.y += static_cast<float>(offset.top);
        mapped.width += static_cast<float>(offset.width);
        mapped.height += static_cast<float>(offset.height);
    }
    return mapped;
}

bool XMenuObject::IsMouseOver(bool onlyWhenMoved) const
{
    return IsMouseInside(GetScreenRect(), onlyWhenMoved);
}

bool XMenuObject::IsMouseInside(const XScreenRect& rect, bool onlyWhenMoved) const
{
    if (g_pControlMgr && g_pControlMgr->IsGamepadActive())
        return false;
    if (!g_pInterfaceMgr)
        return false;
    const XInterfaceMgr& ui = *g_pInterfaceMgr;
    if (onlyWhenMoved && ui.m_nMouseX == ui.m_nPrevMouseX && ui.m_nMouseY == ui.m_nPrevMouseY)
        return false;
    const int mx = ui.m_nMouseX;
    const int my = ui.m_nMouseY;
    return rect.x < mx && mx < rect.x + rect.width && rect.y < my && my < rect.y + rect.height;
}

bool XMenuObject::IsClicked() const
{
    // IsMouseOver is virtual, so a class with its own hit test is clicked by that test. The click
    // flag is only read here; ProcessScreenMouseClicks clears it.
    return IsMouseOver(false) && g_pControlMgr && g_pControlMgr->m_bMouseClick[MOUSE_BUTTON_LEFT];
}

// ---- fade -------------------------------------------------------------------------------------

void XMenuObject::Fade(bool fadeIn, float duration, bool /*immediate*/)
{
    // A new fade replaces a running one and starts from its own end of the range: a fade-out begun
    // halfway through a fade-in starts at 255, not at the current alpha.
    m_fadeDuration = duration;
    m_fadeIn = fadeIn;
    m_fading = true;
    m_fadeTimer.Start();
}

// Returns this frame's alpha, or the caller's own value when no fade runs. On the last step
// m_fading goes false, which tells the caller of the end. A fade-out of 2 seconds gives 191 after
// 0.5: 255 times 0.75, cut to a whole number.
int XMenuObject::StepFadeAlpha(int currentAlpha)
{
    if (!m_fading)
        return currentAlpha;
    const float elapsed = m_fadeTimer.GetElapsed();
    // A fade of no duration (or a negative one) ends at once instead of dividing by it.
    if (!(m_fadeDuration > 0.0f) || elapsed >= m_fadeDuration) {
        m_fading = false;
        m_fadeTimer.Reset();
        return m_fadeIn ? 255 : 0;
    }
    const float fraction = elapsed > 0.0f ? elapsed / m_fadeDuration : 0.0f;
    return static_cast<int>(255.0f * (m_fadeIn ? fraction : 1.0f - fraction));
}

// ---- slide ------------------------------------------------------------------------------------

void XMenuObject::StartSlide(bool active, float endX, float endY, int32_t maxSpeed, int32_t minSpeed,
                             float accelFraction, float decelFraction)
{
    m_slideActive = active;
    m_slideEndX = endX;
    m_slideEndY = endY;
    m_slideMaxSpeed = maxSpeed;
    m_slideMinSpeed = minSpeed;
    m_slideAccelFraction = accelFraction;
    m_slideDecelFraction = decelFraction;
    const RECTEX& placement = m_placement.Get();
    // The path starts at the current placement. The position is also kept in floats, since steps
    // shorter than one unit would be lost in the integer placement.
    m_slideStartX = m_slideX = static_cast<float>(placement.left);
    m_slideStartY = m_slideY = static_cast<float>(placement.top);
    const float dx = m_slideEndX - m_slideStartX;
    const float dy = m_slideEndY - m_slideStartY;
    // The angle is folded into the first quadrant and UpdateSlide adds the direction by sign: for
    // dx -300 and dy 400, a step of 10 moves x by -6 and y by 8. A vertical path gets a quarter
    // turn instead of a division by zero.
    m_slideAngle = std::fabs(dx) > 0.000001f ? std::fabs(std::atan(dy / dx)) : 1.5707964f;
    // Phase 0 speeds up, 1 runs at full speed, 2 slows down. Without an acceleration fraction
    // phase 0 must be skipped, as UpdateSlide divides by it there.
    m_slidePhase = accelFraction > 0.0f ? 0 : 1;
}

void XMenuObject::UpdateSlide()
{
    if (!m_slideActive)
        return;
    const float pathX = m_slideEndX - m_slideStartX;
    const float pathY = m_slideEndY - m_slideStartY;
    const float length = std::sqrt(pathX * pathX + pathY * pathY);
    if (!(length > 0.0f)) {
        m_slideActive = false;
        return;
    }
    const float doneX = m_slideX - m_slideStartX;
    const float doneY = m_slideY - m_slideStartY;
    // Share of the path covered so far. It drives the phases, which only move forward; a long
    // frame may lead from 0 to 2 in one go.
    const float t = std::sqrt(doneX * doneX + doneY * doneY) / length;
    if (m_slidePhase == 0 && t >= m_slideAccelFraction)
        m_slidePhase = 1;
    if (m_slidePhase == 1 && m_slideDecelFraction > 0.0f && t >= 1.0f - m_slideDecelFraction)
        m_slidePhase = 2;
    const float maxSpeed = static_cast<float>(m_slideMaxSpeed);
    const float minSpeed = static_cast<float>(m_slideMinSpeed);
    float speed = maxSpeed;
    if (m_slidePhase == 0) {
        // On a path of 400 with fraction 0.25, 50 units done give t 0.125 and u 0.5, so speeds of
        // 100 to 500 yield 300. The first frame moves at exactly minSpeed, which must be above 0
        // for the slide to get going.
        const float u = t / m_slideAccelFraction;
        speed = minSpeed * (1.0f - u) + maxSpeed * u;
    } else if (m_slidePhase == 2) {
        const float u = (1.0f - t) / m_slideDecelFraction;
        speed = minSpeed * (1.0f - u) + maxSpeed * u;
    }
    const float step = speed * FrameStep();
    const float signX = m_slideEndX > m_slideStartX ? 1.0f : -1.0f;
    const float signY = m_slideEndY > m_slideStartY ? 1.0f : -1.0f;
    m_slideX += std::cos(m_slideAngle) * step * signX;
    m_slideY += std::sin(m_slideAngle) * step * signY;
    RECTEX& placement = m_placement.Get();
    const auto endX = static_cast<int32_t>(m_slideEndX);
    const auto endY = static_cast<int32_t>(m_slideEndY);
    // The clamp stops a step past the end on it, and holds an axis whose ends are equal. The slide
    // finishes only when both axes have arrived.
    placement.left = ClampBetween(static_cast<int32_t>(m_slideX), static_cast<int32_t>(m_slideStartX), endX);
    placement.top = ClampBetween(static_cast<int32_t>(m_slideY), static_cast<int32_t>(m_slideStartY), endY);
    if (placement.left == endX && placement.top == endY)
        m_slideActive = false;
}

// ---- size change ------------------------------------------------------------------------------

void XMenuObject::StartScale(float duration, bool centred, int32_t targetWidth, int32_t targetHeight)
{
    m_scaleDuration = duration;
    m_scaleTargetWidth = static_cast<float>(targetWidth);
    m_scaleTargetHeight = static_cast<float>(targetHeight);
    const RECTEX& placement = m_placement.Get();
    m_scaleStartWidth = static_cast<float>(placement.width);
    m_scaleStartHeight = static_cast<float>(placement.height);
    m_scaleCentred = centred;
    if (centred) {
        // The centre is taken once; working it out again each frame from halved integers could let
        // the element creep. Left 100 and width 50 give 125, so a width of 80 puts left at 85.
        m_scaleCentreX = placement.left + placement.width / 2;
        m_scaleCentreY = placement.top + placement.height / 2;
    }
    m_scaleTimer.Start();
    m_scaleActive = true;
}

void XMenuObject::UpdateScale()
{
    if (!m_scaleActive)
        return;
    const float elapsed = m_scaleTimer.GetElapsed();
    // A size change of no duration takes its target size at once.
    const bool done = !(m_scaleDuration > 0.0f) || elapsed >= m_scaleDuration;
    // c passes 1 when the last frame comes late; the clamp in size then lands on the target. From
    // 64 to 128, a quarter of the time gives 80.
    const float c = m_scaleDuration > 0.0f ? elapsed / m_scaleDuration : 1.0f;
    auto size = [c](float start, float target) {
        const auto value = static_cast<int32_t>(std::round(c * target + (1.0f - c) * start));
        return ClampBetween(value, static_cast<int32_t>(start), static_cast<int32_t>(target));
    };
    RECTEX& placement = m_placement.Get();
    placement.width = size(m_scaleStartWidth, m_scaleTargetWidth);
    placement.height = size(m_scaleStartHeight, m_scaleTargetHeight);
    if (m_scaleCentred) {
        placement.left = m_scaleCentreX - placement.width / 2;
        placement.top = m_scaleCentreY - placement.height / 2;
    }
    if (done)
        m_scaleActive = false;
}

// ---- spline -----------------------------------------------------------------------------------

void XMenuObject::SetSplineTraits(const char* name, float traversalTime)
{
    m_splineName = name;
    // Saved as design values too, so restoring those keeps them. The name takes effect at the next
    // Activate, which looks the spline up; the time is read at each update.
    m_splineName.SaveDesignValue();
    m_splineTraversalTime = traversalTime;
    m_splineTraversalTime.SaveDesignValue();
}

void XMenuObject::SetSplineMoving(bool moving, bool restart)
{
    m_splineMoving = moving;
    // Without restart the motion goes on from where it stopped, as stopping leaves the progress
    // alone.
    if (moving && restart)
        m_splineProgress = 0.0f;
}

XSceneObject* XMenuObject::FindSplineObject() const
{
    const char* name = m_splineName.Get().GetText();
    XObjectMgr* parent = GetParentMgr();
    if (!parent || !name || !*name)
        return nullptr;
    return parent->FindObject(name, 0, TypeId::XSpline);
}

XSplineCurve* XMenuObject::ResolveSpline() const
{
    return dynamic_cast<XSplineCurve*>(FindSplineObject());
}

void XMenuObject::UpdateSpline()
{
    // The spline is held by handle: one destroyed with its screen is never evaluated.
    auto* spline = dynamic_cast<XSplineCurve*>(m_splineObject.Resolve());
    if (!spline)
        return;
    if (m_splineTimer.IsExpired(m_splineStartDelay.Get())) {
        // Resetting makes this start happen once per activation; left expired, the timer would
        // send the progress back to 0 on each frame.
        m_splineTimer.Reset();
        m_splineProgress = 0.0f;
        m_splineMoving = true;
    }
    if (!m_splineMoving)
        return;
    const float traversal = m_splineTraversalTime.Get();
    // A negative time leaves the placement as it is; zero jumps straight to the end of the curve.
    if (traversal < 0.0f)
        return;
    Vec3 point;
    if (traversal > 0.0f) {
        // Evaluated before advancing, so the first frame shows the curve's start. A time of 5
        // seconds and a frame of 0.02 add 0.004 each update. At 1 the motion stays on and keeps
        // writing the end point.
        point = spline->Evaluate(m_splineProgress);
        m_splineProgress += FrameStep() / traversal;
    } else {
        m_splineProgress = 1.0f;
        point = spline->Evaluate(1.0f);
    }
    m_splineProgress = m_splineProgress < 0.0f ? 0.0f : (m_splineProgress > 1.0f ? 1.0f : m_splineProgress);
    RECTEX& placement = m_placement.Get();
    // The spline's origin maps to 640, 360 with z pointing up, and y is ignored: x -140 and z 60
    // give left 500 and top 300.
    placement.left = static_cast<int32_t>(point.x + 640.0f);
    placement.top = static_cast<int32_t>(360.0f - point.z);
}

// ---- groups -----------------------------------------------------------------------------------

XMenuGroup::XMenuGroup()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XMenuGroup::ClassTraits()
{
    using C = XMenuGroup;
    static const TTraitTable traits{XFileObjectMgr::ClassTraits(),
        TStructTraitAttributes{"Group.Placement", &C::m_groupPlacement},
        XboolTraitAttribute{"Group.Mouse Moveable", &C::m_mouseMoveable, true},
        XboolTraitAttribute{"Group.Visible", &C::m_groupVisible, true},
    };
    return traits.Link();
}

bool XMenuGroup::SetVisible(bool visible)
{
    // Children take the group's flag whatever they had before, so showing a group also shows a
    // child hidden on its own.
    XFileObjectMgr::SetVisible(visible);
    for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
        if (child.Get())
            child->SetVisible(visible);
    }
    return true;
}

void XMenuGroup::DoRenderHudObj()
{
    // Only the group's own drawing depends on its visibility; the children are called either way,
    // and after it.
    if (IsVisible())
        RenderHudObj();
    for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
        if (child.Get())
            child->DoRenderHudObj();
    }
}

bool ProcessScreenMouseClicks(const XObjectMgr& screen)
{
    if (!g_pControlMgr)
        return false;
    bool pressed = false;
    ForEachScreenElement(screen, [&](XSceneObject* object) {
        auto* element = XCast<XMenuObject>(object);
        // At most one element takes the click: the first in the walk's order that is clicked and
        // has an event. The walk still visits the rest, without effect.
        if (pressed || !element || element->GetMouseClickEvent() == 0 || !element->IsClicked())
            return;
        g_pControlMgr->SimulateControlPress(element->GetMouseClickEvent());
        g_pControlMgr->m_bMouseClick[MOUSE_BUTTON_LEFT] = false;   // the click is this press now
        pressed = true;
    });
    return pressed;
}
