/*
 * Lets a behaviour keep a mixed list of actions and run, copy and store them through one
 * interface. XHudActionBase carries the label and a single Load and Save, while the concrete kinds
 * add their trait members, a trait table, Clone and Execute. QDV_HUD_ACTION declares that common
 * set for a kind; XHudActionSetTextColor spells it out by hand because it extends another action.
 * The trait members and the label are all the state declared here, so copying those two copies the
 * action.
 */
#pragma once
// The HUD actions: the steps a HUD behaviour runs on its context element when its event fires.
// Each kind finds its target from the context with a type test and does nothing on any other
// kind; names that find nothing (cues, handlers, particles, objects) do nothing. Actions hold
// no run-time state, so one action can run any number of times on any element.
//
// Record body: the typed record, the label, then the class's traits. Game thread only.

#include "core/XString.h"
#include "core/XVector.h"
#include "hud/XHudLogic.h"
#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitVector.h"

// How RunLuaScript passes its argument text to the handler.
struct XLuaArgument {
    // The kind follows from the characters alone: "25" gives NUMBER and "true" gives BOOLEAN,
    // while "-5" holds a non-digit, "True" has the wrong case and "99999999999" is too large, so
    // all three stay STRING. The text itself is not kept here, so the caller must still hold it
    // for the STRING case.
    enum Kind { NUMBER, BOOLEAN, STRING } kind = STRING;
    // Meaningful only when kind is NUMBER; likewise boolean below only when kind is BOOLEAN.
    // Otherwise they keep these defaults.
    int32_t number = 0;
    bool boolean = false;
};
// Digits only (the empty text too) as a number, unless they leave the 32-bit range, which
// passes the text as a string; exactly "true" or "false" as a boolean; anything else as text.
XLuaArgument ClassifyLuaArgument(const char* text);

// What every action kind shares: the label, the record body and Clone.
class XHudActionBase : public XHudAction {
public:
    const char* GetName() const override { return m_label.GetText(); }
    void SetName(const char* name) override { m_label.Assign(name); }
    void SetLabel(const char* label) { SetName(label); }
    const char* GetLabel() const { return GetName(); }
    // Must read in the order Save writes, label before traits, or the bytes of one are taken for
    // the other.
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

protected:
    // Derived must be the object's own class: naming a base would build that base and lose the
    // added traits. The label is a plain string and not a trait, so it takes a separate step after
    // CopyTraitsFrom. The caller owns the result; XHudBehavior::Clone hands it straight to
    // AddAction.
    template <class Derived>
    XHudAction* CloneAs() const
    {
        auto* copy = new Derived();
        copy->CopyTraitsFrom(*this);
        copy->SetName(GetName());
        return copy;
    }

private:
    XString m_label;
};

// Leaves access at private, so members after it are private unless the class says otherwise. The
// virtual GetTraitAttributes forwards to the static ClassTraits, which lets code holding only a
// base pointer reach the concrete table. The class name is also used as the TypeId enumerator, so
// a new kind needs an entry of the same name, plus definitions for its constructor, ClassTraits
// and Execute.
#define QDV_HUD_ACTION(Class)                                                           \
    QDV_DECLARE_TYPE(Class, TypeId::Class)                                              \
                                                                                        \
public:                                                                                 \
    Class();                                                                            \
    static const XTraitAttributeLink& ClassTraits();                                    \
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); } \
    XHudAction* Clone() const override { return CloneAs<Class>(); }                     \
    void Execute(XSceneObject* context) override;                                      \
                                                                                        \
private:

class XHudActionVisibility : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionVisibility)
    XTraitbool m_visibility;
};

class XHudActionFollowSpline : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionFollowSpline)
    XTraitString m_spline;
    XTraitFloat m_traversalTime;
};

// Adds no traits, so two instances differ only by label. The same goes for XHudActionExitScreen,
// XHudActionPlayFeedback and XHudActionStopMusic.
class XHudActionPlayClip : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionPlayClip)
};

class XHudActionSetTextColorBasic : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionSetTextColorBasic)
protected:
    // Protected, where the other kinds keep their traits private, so that XHudActionSetTextColor
    // can reach it.
    XTraitColorDWord m_color;
};

class XHudActionStartClock : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionStartClock)
    XTraitUInt m_timeLimit;
    XTraitFloat m_startDelay;
    XTraitbool m_isTisaBased;
    XTraitbool m_invisible;
    XTraitbool m_silent;
    XTraitEnum<ETimerDependency> m_dependency;
    // Objects and animations are held by name and not by pointer, so a copied or reloaded action
    // has no references to repair.
    XTraitString m_placedObjectName;
    XTraitString m_animationName;
};

class XHudActionExitScreen : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionExitScreen)
};

// The direction is data: the pause kinds carry a flag, so pausing and resuming are two instances
// of one class with different flag values.
class XHudActionPauseClock : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionPauseClock)
    XTraitbool m_pause;
};

class XHudActionPauseBehaviors : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionPauseBehaviors)
    XTraitbool m_pauseBehaviors;
};

class XHudActionSetFrame : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionSetFrame)
    XTraitString m_placedObjectName;
};

class XHudActionPlaySoundCue : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionPlaySoundCue)
    XTraitString m_soundCue;
};

class XHudActionEnableMainHud : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionEnableMainHud)
    XTraitbool m_enable;
};

class XHudActionPlayFadeText : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionPlayFadeText)
    XTraitString m_stringId;
    XTraitFloat m_duration;
    XTraitFloat m_fadeTime;
};

class XHudActionRunLuaScript : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionRunLuaScript)
    XTraitString m_functionName;
    // Only text is stored, never its type, so an argument of "25" cannot be passed to the handler
    // as a string.
    XTraitString m_argument;
    XTraitEnum<LUA_CONTEXT> m_context;
};

class XHudActionScale : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionScale)
    XTraitUInt m_fontHeight;
    XTraitFloat m_growthTime;
    XTraitUInt m_imageWidth;
    XTraitUInt m_imageHeight;
    XTraitbool m_keepCentered;
};

class XHudActionAddToScore : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionAddToScore)
    XTraitInt m_points;
    XTraitEnum<SCORE_CATEGORY> m_category;
};

class XHudActionPauseSpline : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionPauseSpline)
    XTraitbool m_pause;
};

class XHudActionSpawnParticles : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionSpawnParticles)
    XTraitString m_particleName;
    XTraitPlacement m_placement;
    XTraitbool m_proportionalY;
};

// Inherits m_color and adds its own two traits, so the object holds both a direct colour and a
// UI_COLORS value.
class XHudActionSetTextColor : public XHudActionSetTextColorBasic {
    QDV_DECLARE_TYPE(XHudActionSetTextColor, TypeId::XHudActionSetTextColor)

public:
    XHudActionSetTextColor();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // Needed although the base class already has a Clone: the inherited one would build an
    // XHudActionSetTextColorBasic, without m_uiColor and m_lerpTime.
    XHudAction* Clone() const override { return CloneAs<XHudActionSetTextColor>(); }
    void Execute(XSceneObject* context) override;

private:
    XTraitEnum<UI_COLORS> m_uiColor;
    XTraitFloat m_lerpTime;
};

class XHudActionPauseClip : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionPauseClip)
    XTraitbool m_pause;
};

class XHudActionFade : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionFade)
    XTraitbool m_fadeIn;
    XTraitFloat m_fadeTime;
};

class XHudActionShakeText : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionShakeText)
    XTraitFloat m_shakeTime;
    XTraitFloat m_delayHorizontal;
    XTraitFloat m_delayVertical;
    XTraitFloat m_deltaHorizontal;
    XTraitFloat m_deltaVertical;
    XTraitUInt m_maxHorizontal;
    XTraitUInt m_maxVertical;
};

class XHudActionAllowInput : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionAllowInput)
    XTraitbool m_allow;
};

class XHudActionPlayFeedback : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionPlayFeedback)
};

class XHudActionKerning : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionKerning)
    XTraitFloat m_factor;
    XTraitFloat m_time;
    XTraitInt m_direction;
};

class XHudActionPauseMusic : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionPauseMusic)
    XTraitbool m_pauseMusic;
};

class XHudActionStopMusic : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionStopMusic)
};

class XHudActionPlayMusic : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionPlayMusic)
    XTraitString m_musicCue;
};

class XHudActionStartCounter : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionStartCounter)
    XTraitInt m_counterId;
    XTraitInt m_initialValue;
    XTraitFloat m_rate;
};

class XHudActionPlayAnimation : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionPlayAnimation)
    XTraitString m_animationName;
    XTraitbool m_interrupt;
};

// Carries an amount but no counter id, unlike XHudActionStartCounter, so the counter has to come
// from the context. The amount is signed and can be negative.
class XHudActionIncrCounter : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionIncrCounter)
    XTraitInt m_amount;
};

class XHudActionSlide : public XHudActionBase {
    QDV_HUD_ACTION(XHudActionSlide)
    XTraitVec2 m_start;
    XTraitVec2 m_end;
    XTraitInt m_speed;
    XTraitInt m_minSpeed;
    XTraitFloat m_easeIn;
    XTraitFloat m_easeOut;
    XTraitEnum<SLIDE_OPTION> m_option;
};

#undef QDV_HUD_ACTION

// Registers the 31 action kinds with the type registry.
void RegisterHudActionTypes();
