/*
 * Implements the actions that HUD elements run. The settings are traits: the constructor puts in
 * the defaults, Load reads the stored ones, and Execute reads them without changing them, so an
 * action can run again. Execute usually casts the context to the element type it serves, or finds
 * a scene object or global manager, and quietly does nothing when that target is missing. Puzzle
 * actions reach their HUD through PuzzleHudOf, and clock and counter actions drive
 * XTextObjectTimer and XCounterTextObject. RegisterHudActionTypes makes the classes known to
 * XRuntimeType.
 */
#include "hud/XHudActions.h"

#include "anim/XAnimArgs.h"
#include "anim/XAnimControl.h"
#include "anim/XAnimController.h"
#include "anim/XAnimSequence.h"
#include "audio/XGameSound.h"
#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XGlobalManagers.h"
#include "fx/XParticleEmitter.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XClockTextObjects.h"
#include "hud/XHudObject.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XInterfaceScreens.h"
#include "hud/XMenuObject.h"
#include "hud/XPuzzleHudBase.h"
#include "hud/XSoundObjectUI.h"
#include "hud/XTextObject.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectScript.h"
#include "objects/XRuntimeType.h"
#include "scene/XArea.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XScene.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Null both when no scene is current and when the scene has no current area, so callers have one
// test to make.
XArea* CurrentArea()
{
    XScene* scene = XScene::Current();
    return scene ? scene->GetCurrentArea() : nullptr;
}

// The puzzle HUD the element stands in, through one menu group; null outside one.
XPuzzleHudBase* PuzzleHudOf(XSceneObject* context)
{
    XObjectMgr* parent = context ? context->GetParentMgr() : nullptr;
    // Just one group is stepped over. An element in a group on the puzzle HUD finds the HUD; with
    // a second group in between, the parent reached is that outer group.
    if (parent && DynamicCast(parent, TypeId::XMenuGroup))
        parent = parent->GetParentMgr();
    return XCast<XPuzzleHudBase>(parent);
}

bool Empty(const XTraitString& text)
{
    return text.Get().IsEmpty();
}

}  // namespace

// Decides by the text's form how a Lua handler gets its argument. Only the exact lower-case words
// are booleans and only plain digits make a number, so "007" gives 7, while "-5" and "1.5" leave
// the kind as constructed. Null is taken as empty text, which passes the digit loop and comes out
// as NUMBER 0.
XLuaArgument ClassifyLuaArgument(const char* text)
{
    XLuaArgument argument;
    if (!text)
        text = "";
    if (std::strcmp(text, "true") == 0 || std::strcmp(text, "false") == 0) {
        argument.kind = XLuaArgument::BOOLEAN;
        // Just two words get this far, so the first letter tells them apart.
        argument.boolean = text[0] == 't';
        return argument;
    }
    // Wider than the result so that a step cannot wrap before the range test: the largest value
    // reached is 2147483647 * 10 + 9.
    long long value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return argument;
        value = value * 10 + (*c - '0');
        // Digits beyond the 32-bit range go as text rather than wrapping.
        if (value > INT32_MAX)
            return argument;
    }
    argument.kind = XLuaArgument::NUMBER;
    argument.number = static_cast<int32_t>(value);
    return argument;
}

// ---- the shared record body -------------------------------------------------------------------

void XHudActionBase::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_label);
    LoadTraits(stream);
}

void XHudActionBase::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_label);
    SaveTraits(buffer);
}

// ---- Visibility -------------------------------------------------------------------------------

XHudActionVisibility::XHudActionVisibility() { SetTraitDefaults(); }

// The table is a static local built at the first call and linked to the parent class's table, so
// the reference returned stays valid. The other ClassTraits methods that have traits of their own
// follow the same pattern. The default here is false, so an action left as it is hides the
// element.
const XTraitAttributeLink& XHudActionVisibility::ClassTraits()
{
    using C = XHudActionVisibility;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XboolTraitAttribute{"Visibility", &C::m_visibility, false},
    };
    return traits.Link();
}

// Works on whatever kind of scene object runs it, with no cast to a narrower type.
void XHudActionVisibility::Execute(XSceneObject* context)
{
    if (context)
        context->SetVisible(m_visibility.Get());
}

// ---- FollowSpline -----------------------------------------------------------------------------

XHudActionFollowSpline::XHudActionFollowSpline() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionFollowSpline::ClassTraits()
{
    using C = XHudActionFollowSpline;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Spline", &C::m_spline, ""},
        TDefaultTraitAttributes{"Traversal Time (Seconds)", &C::m_traversalTime, 5.0f},
    };
    return traits.Link();
}

// The order is needed: the new spline name and time are stored, then the spline is resolved from
// them, and only then is the object set moving.
void XHudActionFollowSpline::Execute(XSceneObject* context)
{
    auto* object = XCast<XMenuObject>(context);
    if (!object)
        return;
    object->SetSplineTraits(m_spline.Get().GetText(), m_traversalTime.Get());
    object->ResolveSpline();
    object->SetSplineMoving(true, true);
}

// ---- PlayClip ---------------------------------------------------------------------------------

XHudActionPlayClip::XHudActionPlayClip() { SetTraitDefaults(); }

// There are no settings of its own, so the base table is passed on as it is.
const XTraitAttributeLink& XHudActionPlayClip::ClassTraits()
{
    return XFileObjectTyped::ClassTraits();
}

// Serves two kinds of element. A movie object gets a request to play its clip and leaves through
// the return whether or not it offers the clip interface, so it is not tried as a sound. A sound
// object is played directly.
void XHudActionPlayClip::Execute(XSceneObject* context)
{
    if (DynamicCast(context, TypeId::XMovieObject)) {
        // XInterfaceMovieClip is an interface beside the scene object hierarchy, so the language's
        // own dynamic_cast is used to cross over to it.
        if (auto* clip = dynamic_cast<XInterfaceMovieClip*>(context))
            clip->RequestClipPlay();
        return;
    }
    if (auto* sound = XCast<XSoundObjectUI>(context))
        sound->Play();
}

// ---- SetTextColorBasic ------------------------------------------------------------------------

XHudActionSetTextColorBasic::XHudActionSetTextColorBasic() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionSetTextColorBasic::ClassTraits()
{
    using C = XHudActionSetTextColorBasic;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TColorTraitAttributes{"Color", &C::m_color, XColorDWord{kTextColorUnset}},
    };
    return traits.Link();
}

// Sets the fixed colour at once. It passes true as the second argument of SetColor, where
// XHudActionSetTextColor passes false.
void XHudActionSetTextColorBasic::Execute(XSceneObject* context)
{
    if (auto* text = XCast<XTextObject>(context))
        text->SetColor(m_color.Get().value, true);
}

// ---- StartClock -------------------------------------------------------------------------------

XHudActionStartClock::XHudActionStartClock() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionStartClock::ClassTraits()
{
    using C = XHudActionStartClock;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Time Limit", &C::m_timeLimit, 10u},
        TDefaultTraitAttributes{"Start Delay", &C::m_startDelay, 0.0f},
        XboolTraitAttribute{"Is TISA Based", &C::m_isTisaBased, false},
        XboolTraitAttribute{"Invisible", &C::m_invisible, false},
        XboolTraitAttribute{"Silent", &C::m_silent, false},
        XEnumTraitAttribute{"Dependency", &C::m_dependency, TIMER_DEPENDENCY_NONE},
        TDefaultTraitAttributes{"Placed Object Name", &C::m_placedObjectName, ""},
        TDefaultTraitAttributes{"Animation Name", &C::m_animationName, ""},
    };
    return traits.Link();
}

// Prepares the clock and then starts it in the way its dependency asks for. Mode, dependency and
// delay come first because StartClock and Start act on the last two straight away. If the object,
// its animation or its sequence cannot be had, the method leaves without calling StartClock.
void XHudActionStartClock::Execute(XSceneObject* context)
{
    auto* clock = XCast<XTextObjectTimer>(context);
    if (!clock)
        return;
    clock->SetValueMode(m_isTisaBased.Get());
    clock->SetDependency(m_dependency.Get());
    clock->SetDelay(m_startDelay.Get());
    switch (m_dependency.Get()) {
    case TIMER_DEPENDENCY_ANIMATION: {
        XArea* area = CurrentArea();
        auto* object = area ? XCast<XPlacedObject>(area->FindObject(m_placedObjectName.Get().GetText(), 0,
                                                                    TypeId::XPlacedObject))
                            : nullptr;
        // The animation has to be playing before the controller is asked for its sequence below,
        // since the length wanted is that of the animation named here.
        if (!object || !object->PlayAnimationArgs(XAnimArgs(m_animationName.Get().GetText())))
            return;
        auto* mesh = XCast<XPlacedObjectMesh>(object);
        XAnimController* controller = mesh ? mesh->GetAnimController() : nullptr;
        XAnimSequence* sequence = controller ? controller->GetSequence() : nullptr;
        if (!sequence)
            return;
        clock->SetAnimatedObject(object);
        // The cast drops the fraction, so a length of 4.8 is passed as 4. The end of the clock
        // does not depend on it: UpdateClock expires the clock when the object stops animating.
        clock->StartClock(static_cast<unsigned>(sequence->GetDuration()), m_invisible.Get(), m_silent.Get());
        return;
    }
    case TIMER_DEPENDENCY_MOVIE:
        // The movie's last frame ends the clock when no duration is given; the action has none
        // to give, so the clock follows the clip to its end.
        clock->StartClock(0, m_invisible.Get(), m_silent.Get());
        return;
    default:
        // A time limit of 0 does not empty the clock, as StartClock then keeps the duration it
        // already has.
        clock->StartClock(m_timeLimit.Get(), m_invisible.Get(), m_silent.Get());
        return;
    }
}

// ---- ExitScreen -------------------------------------------------------------------------------

XHudActionExitScreen::XHudActionExitScreen() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionExitScreen::ClassTraits()
{
    return XFileObjectTyped::ClassTraits();
}

// Works only for an element on a puzzle HUD, directly or within one menu group. The question timer
// is restarted before the exit event is posted, and it is restarted even when there is no
// interface manager to post to.
void XHudActionExitScreen::Execute(XSceneObject* context)
{
    XPuzzleHudBase* puzzle = PuzzleHudOf(context);
    if (!puzzle)
        return;
    puzzle->RestartQuestionTimer();
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->PostHudEvent(HUD_EVENT_EXIT, 0);
}

// ---- PauseClock -------------------------------------------------------------------------------

XHudActionPauseClock::XHudActionPauseClock() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionPauseClock::ClassTraits()
{
    using C = XHudActionPauseClock;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XboolTraitAttribute{"Pause", &C::m_pause, true},
    };
    return traits.Link();
}

// Pausing takes hold at the clock's next update, while resuming acts at once. A clock in value
// mode also passes the state on to its puzzle HUD.
void XHudActionPauseClock::Execute(XSceneObject* context)
{
    auto* clock = XCast<XTextObjectTimer>(context);
    if (!clock)
        return;
    clock->Pause(m_pause.Get());
    if (!clock->IsValueMode())
        return;
    // Only the direct parent is tried here, without the step over a menu group that PuzzleHudOf
    // makes. The flag is turned round: Pause true means running false.
    if (XPuzzleHudBase* puzzle = XCast<XPuzzleHudBase>(clock->GetParentMgr()))
        puzzle->SetTisaRunning(!m_pause.Get());
}

// ---- PauseBehaviors ---------------------------------------------------------------------------

XHudActionPauseBehaviors::XHudActionPauseBehaviors() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionPauseBehaviors::ClassTraits()
{
    using C = XHudActionPauseBehaviors;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XboolTraitAttribute{"Pause Behaviors", &C::m_pauseBehaviors, true},
    };
    return traits.Link();
}

// Limited to menu and HUD objects, and of those only the ones that have a logic manager are
// affected.
void XHudActionPauseBehaviors::Execute(XSceneObject* context)
{
    if (!XCast<XMenuObject>(context) && !XCast<XHudObject>(context))
        return;
    if (XHudLogicMgr* logics = context->GetHudLogicMgr())
        logics->PauseBehaviors(m_pauseBehaviors.Get());
}

// ---- SetFrame ---------------------------------------------------------------------------------

XHudActionSetFrame::XHudActionSetFrame() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionSetFrame::ClassTraits()
{
    using C = XHudActionSetFrame;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Placed Object Name", &C::m_placedObjectName, ""},
    };
    return traits.Link();
}

// Freezes a named mesh of the current area at the end of its sequence; the element running the
// action plays no part. Nothing happens if the area, mesh, controller or sequence is missing.
void XHudActionSetFrame::Execute(XSceneObject*)
{
    XArea* area = CurrentArea();
    if (!area)
        return;
    auto* mesh = XCast<XPlacedObjectMesh>(
        area->FindObject(m_placedObjectName.Get().GetText(), 0, TypeId::XPlacedObjectMesh));
    XAnimController* controller = mesh ? mesh->GetAnimController() : nullptr;
    XAnimSequence* sequence = controller ? controller->GetSequence() : nullptr;
    if (!sequence)
        return;
    // The speeds go to 0 before the jump so that the controls do not carry the animation on from
    // there. Slots without a control are skipped.
    for (int i = 0; i < controller->GetControlCount(); ++i) {
        if (XAnimControl* control = controller->GetControl(i))
            control->SetSpeed(0.0f);
    }
    controller->SetSequenceTime(sequence->GetDuration());
}

// ---- PlaySoundCue -----------------------------------------------------------------------------

XHudActionPlaySoundCue::XHudActionPlaySoundCue() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionPlaySoundCue::ClassTraits()
{
    using C = XHudActionPlaySoundCue;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Sound Cue", &C::m_soundCue, ""},
    };
    return traits.Link();
}

// Looks the cue up by name in the UI bank. A negative index means the name was not found, and then
// nothing is played.
void XHudActionPlaySoundCue::Execute(XSceneObject*)
{
    if (Empty(m_soundCue) || !g_pGameSound)
        return;
    const int cue = g_pGameSound->GetCueIndex(SOUND_BANK_UI, m_soundCue.Get().GetText());
    if (cue >= 0)
        g_pGameSound->PlayCue(SOUND_BANK_UI, cue, {});
}

// ---- EnableMainHud ----------------------------------------------------------------------------

XHudActionEnableMainHud::XHudActionEnableMainHud() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionEnableMainHud::ClassTraits()
{
    using C = XHudActionEnableMainHud;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XboolTraitAttribute{"Enable", &C::m_enable, true},
    };
    return traits.Link();
}

// Shows or hides the main HUD as a whole, whichever element runs the action. It shows it by
// default.
void XHudActionEnableMainHud::Execute(XSceneObject*)
{
    if (g_pMainHud)
        g_pMainHud->SetDisplayed(m_enable.Get());
}

// ---- PlayFadeText -----------------------------------------------------------------------------

XHudActionPlayFadeText::XHudActionPlayFadeText() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionPlayFadeText::ClassTraits()
{
    using C = XHudActionPlayFadeText;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Text String ID", &C::m_stringId, ""},
        TDefaultTraitAttributes{"Text Duraition", &C::m_duration, 2.0f},
        TDefaultTraitAttributes{"Text Fade Time", &C::m_fadeTime, 0.5f},
    };
    return traits.Link();
}

// The text is shown by the main HUD rather than by the element, and only if that HUD is an
// XHudObjectMgrBase. Otherwise the action has no effect.
void XHudActionPlayFadeText::Execute(XSceneObject*)
{
    if (auto* hud = XCast<XHudObjectMgrBase>(g_pMainHud))
        hud->PlayFadeText(m_stringId.Get().GetText(), m_duration.Get(), m_fadeTime.Get(), nullptr, false);
}

// ---- RunLuaScript -----------------------------------------------------------------------------

XHudActionRunLuaScript::XHudActionRunLuaScript() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionRunLuaScript::ClassTraits()
{
    using C = XHudActionRunLuaScript;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Lua Function Name", &C::m_functionName, ""},
        TDefaultTraitAttributes{"Lua Function Argument", &C::m_argument, ""},
        XEnumTraitAttribute{"Lua Context", &C::m_context, LUA_CONTEXT_AREA},
    };
    return traits.Link();
}

// Picks the script of the current area or of the element's owner, then calls the named handler
// with an argument typed by ClassifyLuaArgument. "12" arrives as a number, "true" as a bool and
// "door" as a string. Without a function name or a script nothing is called.
void XHudActionRunLuaScript::Execute(XSceneObject* context)
{
    if (Empty(m_functionName))
        return;
    XSceneObject* target = nullptr;
    if (m_context.Get() == LUA_CONTEXT_AREA) {
        target = CurrentArea();
    } else if (context) {
        // Takes the same one step over a menu group as PuzzleHudOf, but accepts an owner of any
        // kind, not just a puzzle HUD.
        XObjectMgr* parent = context->GetParentMgr();
        if (parent && DynamicCast(parent, TypeId::XMenuGroup))
            parent = parent->GetParentMgr();
        target = parent;
    }
    XObjectScript* script = target ? target->GetScript() : nullptr;
    if (!script)
        return;
    const char* name = m_functionName.Get().GetText();
    const XLuaArgument argument = ClassifyLuaArgument(m_argument.Get().GetText());
    switch (argument.kind) {
    case XLuaArgument::NUMBER:
        script->CallHandlerWithNumber(name, argument.number);
        break;
    case XLuaArgument::BOOLEAN:
        script->CallHandlerWithBool(name, argument.boolean);
        break;
    case XLuaArgument::STRING:
        // The text is read from the trait again, because the classified argument is used only for
        // its number or boolean.
        script->CallHandlerWithString(name, m_argument.Get().GetText());
        break;
    }
}

// ---- Scale ------------------------------------------------------------------------------------

XHudActionScale::XHudActionScale() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionScale::ClassTraits()
{
    using C = XHudActionScale;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Text Font Height", &C::m_fontHeight, 24u},
        TDefaultTraitAttributes{"Growth Time (Seconds)", &C::m_growthTime, 0.0f},
        TDefaultTraitAttributes{"Image.Width", &C::m_imageWidth, 0u},
        TDefaultTraitAttributes{"Image.Height", &C::m_imageHeight, 0u},
        XboolTraitAttribute{"Image.Keep Centered", &C::m_keepCentered, true},
    };
    return traits.Link();
}

// Handles text and images with separate settings: text uses the font height, images the width and
// height. For both, a positive growth time starts an animation and leaves the method, and any
// other time applies the new size at once.
void XHudActionScale::Execute(XSceneObject* context)
{
    const float time = m_growthTime.Get();
    if (auto* text = XCast<XTextObject>(context)) {
        const unsigned height = m_fontHeight.Get();
        if (time > 0.0f) {
            text->StartFontSizeAnimation(height, time);
            return;
        }
        text->SetFontSizeTrait(height);
        if (text->IsIntelliwrap() && text->GetText()) {
            // Wrapped text is not set larger than the size at which it fits on one line: a height
            // of 40 with a single-line size of 30 gives 30. The font size trait still holds the
            // full 40.
            const unsigned single = text->GetSingleLineFontSize();
            text->SetCurrentFontSize(height < single ? height : single);
        }
        return;
    }
    auto* image = XCast<XImageObject>(context);
    if (!image)
        return;
    // Made signed because the centring below subtracts them, and a growing image needs a negative
    // shift.
    const auto width = static_cast<int32_t>(m_imageWidth.Get());
    const auto height = static_cast<int32_t>(m_imageHeight.Get());
    if (time > 0.0f) {
        image->StartScale(time, m_keepCentered.Get(), width, height);
        return;
    }
    // A reference, so the changes below move the image itself.
    RECTEX& placement = image->GetPlacement();
    if (m_keepCentered.Get()) {
        // Half the difference goes to each side. Shrinking from 200 to 100 wide moves left by +50,
        // and growing from 100 to 200 moves it by -50. This must come before the new size is
        // stored, as it needs the old one.
        placement.left += (placement.width - width) / 2;
        placement.top += (placement.height - height) / 2;
    }
    placement.width = width;
    placement.height = height;
}

// ---- AddToScore -------------------------------------------------------------------------------

XHudActionAddToScore::XHudActionAddToScore() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionAddToScore::ClassTraits()
{
    using C = XHudActionAddToScore;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Points To Add", &C::m_points, 0},
        XEnumTraitAttribute{"Score Category", &C::m_category, SCORE_CATEGORY_NONE},
    };
    return traits.Link();
}

// Points count only in campaign mode and go to the local player through the interface's host. The
// pointers are tested from left to right, so the host is not asked for without a manager.
void XHudActionAddToScore::Execute(XSceneObject*)
{
    if (!g_pGameMgr || !g_pGameMgr->IsCampaignMode() || !g_pInterfaceMgr || !g_pInterfaceMgr->GetHost())
        return;
    g_pInterfaceMgr->GetHost()->AddLocalPlayerScore(m_points.Get(), m_category.Get());
}

// ---- PauseSpline ------------------------------------------------------------------------------

XHudActionPauseSpline::XHudActionPauseSpline() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionPauseSpline::ClassTraits()
{
    using C = XHudActionPauseSpline;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XboolTraitAttribute{"Pause", &C::m_pause, true},
    };
    return traits.Link();
}

// The trait says pause and the object wants moving, hence the negation. The second argument is
// false here, while XHudActionFollowSpline passes true when it starts a new path.
void XHudActionPauseSpline::Execute(XSceneObject* context)
{
    if (auto* object = XCast<XMenuObject>(context))
        object->SetSplineMoving(!m_pause.Get(), false);
}

// ---- SpawnParticles ---------------------------------------------------------------------------

XHudActionSpawnParticles::XHudActionSpawnParticles() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionSpawnParticles::ClassTraits()
{
    using C = XHudActionSpawnParticles;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Particle Name", &C::m_particleName, ""},
        XPlacementTraitAttribute{"Particle Placement", &C::m_placement},
        XboolTraitAttribute{"Particle.Proportional Y in Non-Std Apsect", &C::m_proportionalY, true},
    };
    return traits.Link();
}

// Places the emitter in the interface manager's run-time container rather than under the element
// that runs the action, so the element is not consulted at all.
void XHudActionSpawnParticles::Execute(XSceneObject*)
{
    if (Empty(m_particleName) || !g_pInterfaceMgr)
        return;
    // An unknown definition makes no emitter. The run-time container is no screen, so the
    // emitter is told it belongs to the interface.
    XSceneObject* spawned =
        g_pInterfaceMgr->GetRuntimeContainer().SpawnEmitterDefault(m_particleName.Get().GetText(), m_placement.Get(), 0);
    if (auto* emitter = XCast<XParticleEmitter>(spawned)) {
        emitter->SetInInterface(true);
        emitter->SetProportionalY(m_proportionalY.Get());
    }
}

// ---- SetTextColor -----------------------------------------------------------------------------

XHudActionSetTextColor::XHudActionSetTextColor() { SetTraitDefaults(); }

// Linked to the table of XHudActionSetTextColorBasic instead of the common base, which is how the
// "Color" trait read in Execute comes to be part of this action.
const XTraitAttributeLink& XHudActionSetTextColor::ClassTraits()
{
    using C = XHudActionSetTextColor;
    static const TTraitTable traits{XHudActionSetTextColorBasic::ClassTraits(),
        XEnumTraitAttribute{"UI Color", &C::m_uiColor, UI_COLORS_NONE},
        TDefaultTraitAttributes{"Color Lerp Time (Seconds)", &C::m_lerpTime, 0.0f},
    };
    return traits.Link();
}

// Settles on one colour first, then either blends towards it or sets it at once.
void XHudActionSetTextColor::Execute(XSceneObject* context)
{
    auto* text = XCast<XTextObject>(context);
    if (!text)
        return;
    uint32_t colour = m_color.Get().value;
    XScene* scene = XScene::Current();
    // A named UI colour takes precedence over the fixed one, but it is looked up in the scene.
    // With no current scene the fixed colour is used.
    if (m_uiColor.Get() != UI_COLORS_NONE && scene)
        colour = scene->GetUIColor(m_uiColor.Get());
    if (m_lerpTime.Get() != 0.0f)
        text->StartColorLerp(colour, m_lerpTime.Get());
    else
        text->SetColor(colour, false);
}

// ---- PauseClip --------------------------------------------------------------------------------

XHudActionPauseClip::XHudActionPauseClip() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionPauseClip::ClassTraits()
{
    using C = XHudActionPauseClip;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XboolTraitAttribute{"Pause", &C::m_pause, true},
    };
    return traits.Link();
}

// Uses the same two steps as XHudActionPlayClip: the type id shows it to be a movie object, then
// dynamic_cast reaches the clip interface. A pause of false is passed on as well, so one action
// serves both ways.
void XHudActionPauseClip::Execute(XSceneObject* context)
{
    if (!DynamicCast(context, TypeId::XMovieObject))
        return;
    if (auto* clip = dynamic_cast<XInterfaceMovieClip*>(context))
        clip->PauseClip(m_pause.Get());
}

// ---- Fade -------------------------------------------------------------------------------------

XHudActionFade::XHudActionFade() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionFade::ClassTraits()
{
    using C = XHudActionFade;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XboolTraitAttribute{"Fade In", &C::m_fadeIn, true},
        TDefaultTraitAttributes{"Fade Time (Seconds)", &C::m_fadeTime, 0.0f},
    };
    return traits.Link();
}

// Menu objects and HUD objects have different fade calls, so the two types are tried in turn. For
// a menu object a time of exactly 0, the default, also sets the third argument to true; a HUD
// object just receives the time.
void XHudActionFade::Execute(XSceneObject* context)
{
    const float time = m_fadeTime.Get();
    if (auto* object = XCast<XMenuObject>(context))
        object->Fade(m_fadeIn.Get(), time, time == 0.0f);
    else if (auto* hudObject = XCast<XHudObject>(context))
        hudObject->StartFade(m_fadeIn.Get(), time);
}

// ---- ShakeText --------------------------------------------------------------------------------

XHudActionShakeText::XHudActionShakeText() { SetTraitDefaults(); }

// The entries are grouped by quantity, with delays, deltas and then maxima, whereas StartShake
// takes them grouped by direction. Keep this in mind when adding a value to either list.
const XTraitAttributeLink& XHudActionShakeText::ClassTraits()
{
    using C = XHudActionShakeText;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Shake Time (Seconds)", &C::m_shakeTime, 0.0f},
        TDefaultTraitAttributes{"Delay Horizontal (Seconds)", &C::m_delayHorizontal, 0.0f},
        TDefaultTraitAttributes{"Delay Vertical (Seconds)", &C::m_delayVertical, 0.0f},
        TDefaultTraitAttributes{"Delta Horizontal", &C::m_deltaHorizontal, 0.0f},
        TDefaultTraitAttributes{"Delta Vertical", &C::m_deltaVertical, 0.0f},
        TDefaultTraitAttributes{"Max Shake Horizontal", &C::m_maxHorizontal, 0u},
        TDefaultTraitAttributes{"Max Shake Vertical", &C::m_maxVertical, 0u},
    };
    return traits.Link();
}

// The default shake time is 0, so the action does nothing until a time is set. The arguments go as
// delay, maximum and delta, first horizontal and then vertical.
void XHudActionShakeText::Execute(XSceneObject* context)
{
    auto* text = XCast<XTextObject>(context);
    if (!text || m_shakeTime.Get() <= 0.0f)
        return;
    text->StartShake(m_shakeTime.Get(), m_delayHorizontal.Get(), m_maxHorizontal.Get(), m_deltaHorizontal.Get(),
                     m_delayVertical.Get(), m_maxVertical.Get(), m_deltaVertical.Get());
}

// ---- AllowInput, PlayFeedback -----------------------------------------------------------------

XHudActionAllowInput::XHudActionAllowInput() { SetTraitDefaults(); }

// Defaults to false, so an action left as it is turns input off. Giving it back takes a second
// action with the trait set to true.
const XTraitAttributeLink& XHudActionAllowInput::ClassTraits()
{
    using C = XHudActionAllowInput;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XboolTraitAttribute{"Allow", &C::m_allow, false},
    };
    return traits.Link();
}

// The setting belongs to the puzzle HUD, not to the element, so it reaches beyond the element that
// runs the action. Outside a puzzle HUD nothing changes.
void XHudActionAllowInput::Execute(XSceneObject* context)
{
    if (XPuzzleHudBase* puzzle = PuzzleHudOf(context))
        puzzle->SetAllowInput(m_allow.Get());
}

XHudActionPlayFeedback::XHudActionPlayFeedback() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionPlayFeedback::ClassTraits()
{
    return XFileObjectTyped::ClassTraits();
}

// Leaves a request with the puzzle HUD found through PuzzleHudOf and plays nothing itself.
void XHudActionPlayFeedback::Execute(XSceneObject* context)
{
    if (XPuzzleHudBase* puzzle = PuzzleHudOf(context))
        puzzle->RequestFeedback();
}

// ---- Kerning ----------------------------------------------------------------------------------

XHudActionKerning::XHudActionKerning() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionKerning::ClassTraits()
{
    using C = XHudActionKerning;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Kerning Factor", &C::m_factor, 0.0f},
        TDefaultTraitAttributes{"Kerning Time (Seconds)", &C::m_time, 0.0f},
        TDefaultTraitAttributes{"Kerning Increase Direction", &C::m_direction, 0},
    };
    return traits.Link();
}

// A positive time animates the kerning towards the factor. With 0, the default, or less, the
// factor is applied at once. The direction is passed on in both cases.
void XHudActionKerning::Execute(XSceneObject* context)
{
    auto* text = XCast<XTextObject>(context);
    if (!text)
        return;
    if (m_time.Get() > 0.0f)
        text->StartKerningAnimation(m_factor.Get(), m_time.Get(), m_direction.Get());
    else
        text->SetKerning(m_factor.Get(), m_direction.Get());
}

// ---- music ------------------------------------------------------------------------------------

XHudActionPauseMusic::XHudActionPauseMusic() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionPauseMusic::ClassTraits()
{
    using C = XHudActionPauseMusic;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XboolTraitAttribute{"Pause Music", &C::m_pauseMusic, true},
    };
    return traits.Link();
}

// Pauses or resumes the whole music category rather than a single cue, so whatever music is
// playing is affected. One action with the trait true and another with it false make a pair.
void XHudActionPauseMusic::Execute(XSceneObject*)
{
    if (!g_pGameSound)
        return;
    if (m_pauseMusic.Get())
        g_pGameSound->PauseCategory(SOUND_CATEGORY_MUSIC);
    else
        g_pGameSound->ResumeCategory(SOUND_CATEGORY_MUSIC);
}

XHudActionStopMusic::XHudActionStopMusic() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionStopMusic::ClassTraits()
{
    return XFileObjectTyped::ClassTraits();
}

// Acts on the music category as a whole, as XHudActionPauseMusic does, and needs no cue name.
void XHudActionStopMusic::Execute(XSceneObject*)
{
    if (g_pGameSound)
        g_pGameSound->StopCategory(SOUND_CATEGORY_MUSIC, false);
}

XHudActionPlayMusic::XHudActionPlayMusic() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionPlayMusic::ClassTraits()
{
    using C = XHudActionPlayMusic;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Music Cue", &C::m_musicCue, ""},
    };
    return traits.Link();
}

// Looks the name up in the music bank, not the UI bank that XHudActionPlaySoundCue uses. An
// unknown name gives a negative index and leaves the current music alone.
void XHudActionPlayMusic::Execute(XSceneObject*)
{
    if (Empty(m_musicCue) || !g_pGameSound)
        return;
    const int cue = g_pGameSound->GetCueIndex(SOUND_BANK_MUSIC, m_musicCue.Get().GetText());
    if (cue >= 0)
        g_pGameSound->PlayMusic(cue);
}

// ---- counters ---------------------------------------------------------------------------------

XHudActionStartCounter::XHudActionStartCounter() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionStartCounter::ClassTraits()
{
    using C = XHudActionStartCounter;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Counter ID", &C::m_counterId, 0},
        TDefaultTraitAttributes{"Counter Initial Value", &C::m_initialValue, 0},
        TDefaultTraitAttributes{"Counter Rate", &C::m_rate, 1.0f},
    };
    return traits.Link();
}

// Sets up a counter and starts it. The number counted towards is not set here: it stays the
// counter's own target. SetValue must come before StartCounting, because it resets the count timer
// and fixes the starting number.
void XHudActionStartCounter::Execute(XSceneObject* context)
{
    auto* counter = XCast<XCounterTextObject>(context);
    if (!counter)
        return;
    counter->SetCounterId(m_counterId.Get());
    counter->SetValue(m_initialValue.Get());
    counter->SetRate(m_rate.Get());
    // With a rate of 0 or below the counter just shows its initial value. The rate is stored all
    // the same, and its sign decides how a later Increment tests for the target.
    if (m_rate.Get() > 0.0f)
        counter->StartCounting();
}

XHudActionIncrCounter::XHudActionIncrCounter() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionIncrCounter::ClassTraits()
{
    using C = XHudActionIncrCounter;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Counter Amount", &C::m_amount, 1},
    };
    return traits.Link();
}

// The step goes through Increment, so it stops at the target when the counter's rate points that
// way and posts the completion event there.
void XHudActionIncrCounter::Execute(XSceneObject* context)
{
    if (auto* counter = XCast<XCounterTextObject>(context))
        counter->Increment(m_amount.Get());
}

// ---- PlayAnimation ----------------------------------------------------------------------------

XHudActionPlayAnimation::XHudActionPlayAnimation() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionPlayAnimation::ClassTraits()
{
    using C = XHudActionPlayAnimation;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Animation Name", &C::m_animationName, ""},
        XboolTraitAttribute{"Interrupt", &C::m_interrupt, true},
    };
    return traits.Link();
}

// With Interrupt off, an animation already running is left to go on and the request is dropped,
// not kept for later.
void XHudActionPlayAnimation::Execute(XSceneObject* context)
{
    auto* object = XCast<XHudObject>(context);
    if (!object || (!m_interrupt.Get() && object->IsAnimating()))
        return;
    XAnimArgs args;
    // The name is parsed as full animation arguments, but only the id is handed to the object.
    // Other parts of the text have no effect here.
    args.Parse(m_animationName.Get().GetText());
    object->PlayAnimationId(args.m_id);
}

// ---- Slide ------------------------------------------------------------------------------------

XHudActionSlide::XHudActionSlide() { SetTraitDefaults(); }

const XTraitAttributeLink& XHudActionSlide::ClassTraits()
{
    using C = XHudActionSlide;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XVec2TraitAttribute{"Start Position", &C::m_start, Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), Vec2(1500.0f, 1500.0f)},
        XVec2TraitAttribute{"End Position", &C::m_end, Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), Vec2(1500.0f, 1500.0f)},
        TDefaultTraitAttributes{"Slide Speed", &C::m_speed, 100},
        TDefaultTraitAttributes{"Min Slide Speed", &C::m_minSpeed, 10},
        TDefaultTraitAttributes{"Slide Ease In Pct", &C::m_easeIn, 0.0f},
        TDefaultTraitAttributes{"Slide Ease Out Pct", &C::m_easeOut, 0.0f},
        XEnumTraitAttribute{"Slide Option", &C::m_option, SLIDE_OPTION_ABSOLUTE},
    };
    return traits.Link();
}

// Works out where the slide begins and ends from the option, moves the object to the beginning and
// starts the motion. The placement is a reference, so writing to it moves the object at once.
void XHudActionSlide::Execute(XSceneObject* context)
{
    auto* object = XCast<XMenuObject>(context);
    if (!object)
        return;
    RECTEX& placement = object->GetPlacement();
    const Vec2& start = m_start.Get();
    // A copy, unlike start, because two of the options replace it and the trait must keep its
    // value for the next run.
    Vec2 end = m_end.Get();
    switch (m_option.Get()) {
    case SLIDE_OPTION_ABSOLUTE:
        placement.left = static_cast<int32_t>(start.x);
        placement.top = static_cast<int32_t>(start.y);
        break;
    case SLIDE_OPTION_FROM_CURRENT_END_RELATIVE:
        // The object starts where it stands and the end trait is an offset: from (100, 50), an end
        // of (20, 0) slides to (120, 50).
        end = Vec2(static_cast<float>(placement.left) + end.x, static_cast<float>(placement.top) + end.y);
        break;
    case SLIDE_OPTION_TO_CURRENT_START_RELATIVE:
        // Here the present place is the goal and the start trait an offset from it. At (100, 50)
        // with a start of (30, 0), the object jumps to (130, 50) and slides back to (100, 50). The
        // goal must be taken before the placement is moved.
        end = Vec2(static_cast<float>(placement.left), static_cast<float>(placement.top));
        placement.left += static_cast<int32_t>(start.x);
        placement.top += static_cast<int32_t>(start.y);
        break;
    default:
        break;
    }
    object->StartSlide(true, end.x, end.y, m_speed.Get(), m_minSpeed.Get(), m_easeIn.Get(), m_easeOut.Get());
}

// Every action class defined above has its line here. A new one must be added as well, or
// XRuntimeType will not know it.
void RegisterHudActionTypes()
{
    XRuntimeType::Register<XHudActionVisibility>();
    XRuntimeType::Register<XHudActionFollowSpline>();
    XRuntimeType::Register<XHudActionPlayClip>();
    XRuntimeType::Register<XHudActionSetTextColorBasic>();
    XRuntimeType::Register<XHudActionStartClock>();
    XRuntimeType::Register<XHudActionExitScreen>();
    XRuntimeType::Register<XHudActionPauseClock>();
    XRuntimeType::Register<XHudActionPauseBehaviors>();
    XRuntimeType::Register<XHudActionSetFrame>();
    XRuntimeType::Register<XHudActionPlaySoundCue>();
    XRuntimeType::Register<XHudActionEnableMainHud>();
    XRuntimeType::Register<XHudActionPlayFadeText>();
    XRuntimeType::Register<XHudActionRunLuaScript>();
    XRuntimeType::Register<XHudActionScale>();
    XRuntimeType::Register<XHudActionAddToScore>();
    XRuntimeType::Register<XHudActionPauseSpline>();
    XRuntimeType::Register<XHudActionSpawnParticles>();
    XRuntimeType::Register<XHudActionSetTextColor>();
    XRuntimeType::Register<XHudActionPauseClip>();
    XRuntimeType::Register<XHudActionFade>();
    XRuntimeType::Register<XHudActionShakeText>();
    XRuntimeType::Register<XHudActionAllowInput>();
    XRuntimeType::Register<XHudActionPlayFeedback>();
    XRuntimeType::Register<XHudActionKerning>();
    XRuntimeType::Register<XHudActionPauseMusic>();
    XRuntimeType::Register<XHudActionStopMusic>();
    XRuntimeType::Register<XHudActionPlayMusic>();
    XRuntimeType::Register<XHudActionStartCounter>();
    XRuntimeType::Register<XHudActionPlayAnimation>();
    XRuntimeType::Register<XHudActionIncrCounter>();
    XRuntimeType::Register<XHudActionSlide>();
}
