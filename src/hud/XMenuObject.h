#pragma once
// XMenuObject, the base of every 2D element of a menu screen or a HUD manager: a placement on
// the 1280 x 720 virtual screen anchored to the top or bottom and the left or right edge, four
// timed motions (fade, slide, size change, spline following) that can run together, mouse hit
// testing, and the element's HUD logics. It draws nothing itself: each drawing kind maps its
// screen rectangle to the back buffer with MapToBackBuffer.
//
// The timers run on the real clock; slides and splines advance by the engine's frame step.
// A fade or size change of no duration ends at once with its final value. Game thread only.
//
// XMenuGroup groups elements inside a screen; HUD event routing, pausing and resetting look
// through a group to its children, one level deep.

#include "core/XTimer.h"
#include "hud/XHudLogic.h"
#include "objects/TTrait.h"
#include "objects/XFileObjectMgr.h"
#include "objects/XSceneObject.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"

class XSplineCurve;

constexpr int kVirtualScreenWidth = 1280;
constexpr int kVirtualScreenHeight = 720;

struct XScreenRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const XScreenRect&) const = default;
};

// How the back buffer relates to the virtual screen: the graphics device's scale factors and
// whether it draws unscaled, and the engine's widescreen flag.
struct XBackBufferScale {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    bool unscaled = true;
    bool wideScreen = true;

    // The published graphics device's factors and the interface host's widescreen flag.
    static XBackBufferScale Current();
};

// A screen rectangle in back-buffer units (unrounded; each drawing kind rounds its own way).
struct XBackBufferRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class XMenuObject : public XSceneObject, public XHudLogicMgr {
    QDV_DECLARE_TYPE(XMenuObject, TypeId::XMenuObject)

public:
    XMenuObject();
    ~XMenuObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // the scene-object protocol
    void Activate() override;
    void DoUpdate() override;
    void RenderHudObj() override {}
    XHudLogicMgr* GetHudLogicMgr() const override { return const_cast<XMenuObject*>(this); }
    // Called every frame on every element: with no delay waiting anywhere it is one test.
    void UpdateBehaviors() final
    {
        if (XHudBehavior::GetStartedDelayCount() != 0)
            XHudLogicMgr::UpdateBehaviors();
    }

    // the HUD logics
    XHudLogicList& GetLogics() override
    {
        XHudLogic::NoteBehaviorsChanged();
        return m_hudLogics.Get();
    }
    const XHudLogicList& GetLogics() const override { return m_hudLogics.Get(); }

    // operations of the element kinds
    virtual void Fade(bool fadeIn, float duration, bool immediate);
    virtual void UpdateFade() {}
    virtual void OnScreenActivate() {}
    virtual void StopMedia() {}
    virtual bool IsMouseOver(bool onlyWhenMoved) const;
    virtual bool IsClicked() const;

    // placement
    XScreenRect GetScreenRect() const;
    XBackBufferRect MapToBackBuffer(const XBackBufferScale& scale) const;
    RECTEX& GetPlacement() { return m_placement.Get(); }
    const RECTEX& GetPlacement() const { return m_placement.Get(); }
    const RECTEX& GetPlacementDesign() const { return m_placement.GetDesignValue(); }
    int GetMouseClickEvent() const { return m_mouseClickEvent.Get(); }

    // motions
    void StartSlide(bool active, float endX, float endY, int32_t maxSpeed, int32_t minSpeed, float accelFraction,
                    float decelFraction);
    void StartScale(float duration, bool centred, int32_t targetWidth, int32_t targetHeight);
    void SetSplineMoving(bool moving, bool restart);
    // "Spline.Spline" and "Spline.Traversal Time (Seconds)", current and design values.
    void SetSplineTraits(const char* name, float traversalTime);
    // The named spline among the objects of the element's parent manager; null when none.
    XSplineCurve* ResolveSpline() const;
    bool IsSliding() const { return m_slideActive; }
    int GetSlidePhase() const { return m_slidePhase; }
    bool IsScaling() const { return m_scaleActive; }
    bool IsSplineMoving() const { return m_splineMoving; }
    float GetSplineProgress() const { return m_splineProgress; }
    // The fade contract that the drawing kinds follow: the alpha for the fade now (0..255),
    // clearing the fading flag and stopping the timer once the duration is reached.
    int StepFadeAlpha(int currentAlpha);
    bool IsFading() const { return m_fading; }
    bool IsFadingIn() const { return m_fadeIn; }

protected:
    // The mouse strictly inside a virtual-screen rectangle; never while the gamepad is active,
    // nor, with the flag, when the mouse has not moved.
    bool IsMouseInside(const XScreenRect& rect, bool onlyWhenMoved) const;
    XSceneObject* FindSplineObject() const;
    void UpdateSpline();
    void UpdateSlide();
    void UpdateScale();

    XTraitStruct<RECTEX> m_placement;
    XTraitStruct<RECTEX> m_placementHorizontalSplit;
    XTraitStruct<RECTEX> m_placementStandardDefOffset;
    XTraitEnum<XGAMEPAD_CONTROL> m_mouseClickEvent;
    XTraitEnum<VERT_ALIGN> m_verticalReference;
    XTraitEnum<HORIZ_ALIGN> m_horizontalReference;
    XTraitString m_splineName;
    XTraitFloat m_splineTraversalTime;
    XTraitFloat m_splineStartDelay;
    XTraitbool m_proportionalY;
    XTraitList<XHudLogic> m_hudLogics;

    // spline motion
    XObjectHandle m_splineObject;   // by handle: a spline destroyed with its screen is never used
    XRealTimer m_splineTimer;
    float m_splineProgress = 0.0f;
    bool m_splineMoving = false;
    // fade
    bool m_fading = false;
    bool m_fadeIn = false;
    float m_fadeDuration = 0.0f;
    XRealTimer m_fadeTimer;
    // size change
    bool m_scaleActive = false;
    bool m_scaleCentred = false;
    float m_scaleDuration = 0.0f;
    float m_scaleTargetWidth = 0.0f;
    float m_scaleTargetHeight = 0.0f;
    float m_scaleStartWidth = 0.0f;
    float m_scaleStartHeight = 0.0f;
    int32_t m_scaleCentreX = 0;
    int32_t m_scaleCentreY = 0;
    XRealTimer m_scaleTimer;
    // slide
    bool m_slideActive = false;
    int32_t m_slideMaxSpeed = 0;
    int32_t m_slideMinSpeed = 0;
    float m_slideAccelFraction = 0.0f;
    float m_slideDecelFraction = 0.0f;
    float m_slideAngle = 0.0f;
    float m_slideX = 0.0f;
    float m_slideY = 0.0f;
    float m_slideStartX = 0.0f;
    float m_slideStartY = 0.0f;
    float m_slideEndX = 0.0f;
    float m_slideEndY = 0.0f;
    int32_t m_slidePhase = 0;
};

class XMenuGroup : public XFileObjectMgr {
    QDV_DECLARE_TYPE(XMenuGroup, TypeId::XMenuGroup)

public:
    XMenuGroup();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // Stored in the group and passed to every child.
    bool SetVisible(bool visible) override;
    // The group (when visible), then every child by its own visibility.
    void DoRenderHudObj() override;
    // The group runs its delayed events every frame, behaviour or not.
    bool RunsEventPass() const override { return true; }

private:
    XTraitStruct<RECTEX> m_groupPlacement;
    XTraitbool m_mouseMoveable;
    XTraitbool m_groupVisible;
};

// A screen's mouse clicks: the first menu element (directly or in a group) that is clicked
// and names a "PC.Mouse Click Event" control makes the control manager press that control.
// True when one did; one press at most.
bool ProcessScreenMouseClicks(const XObjectMgr& screen);

// Calls 'visit' for each child of a screen, a menu group's children standing in for the group.
template <class Visit>
void ForEachScreenElement(const XObjectMgr& screen, Visit&& visit)
{
    for (const TAutoPtr<XSceneObject>& child : screen.GetChildren()) {
        XSceneObject* object = child.Get();
        if (!object)
            continue;
        if (auto* group = XCast<XMenuGroup>(object)) {
            for (const TAutoPtr<XSceneObject>& member : group->GetChildren()) {
                if (member.Get())
                    visit(member.Get());
            }
        } else {
            visit(object);
        }
    }
}
