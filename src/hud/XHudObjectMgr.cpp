/*
 * Runs the in-game HUD's dialog box, its two fade texts and the projections of its 3D objects.
 * Dialog lines wait in a queue whose head is the line on screen while m_lineShowing is set.
 * UpdateDialogQueue opens the dialog and shows a head; a press read by UpdateDialogInput makes
 * AdvanceDialog remove it, ask the waiting scripts to resume and show the next line or close.
 * Activate must have bound the boxes by name before a text can appear.
 */
#include "hud/XHudObjectMgr.h"

#include "core/XTrace.h"

#include "audio/XGameSound.h"
#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "core/XGlobalManagers.h"
#include "input/XControlMgrWin32.h"
#include "script/XScript.h"
#include "hud/XHudObject.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XMenuObject.h"
#include "hud/XTextObject.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XObjectScript.h"
#include "render/XGraphics.h"

#include <cmath>
#include <string>

XWString FormatStringArgs(const char16_t* format, const char16_t* const* args, int count, int maxChars)
{
    std::u16string out;
    int used = 0;
    // A null format counts as an empty one. Arguments are appended without being scanned, so a
    // "%s" inside an argument stays as text: "%s of %s" with the single argument "3" gives "3 of
    // %s".
    for (const char16_t* c = format ? format : u""; *c; ++c) {
        if (c[0] == u'%' && c[1] == u'%') {
            out.push_back(u'%');
            ++c;
        } else if (c[0] == u'%' && c[1] == u's' && used < count) {
            // A null argument prints nothing but still uses up its "%s", so the later arguments
            // keep their places.
            if (const char16_t* arg = args[used])
                out.append(arg);
            ++used;
            ++c;
        } else {
            out.push_back(*c);
        }
        if (static_cast<int>(out.size()) >= maxChars)
            break;
    }
    // The loop tests the length only after a whole argument is appended, so the text can
    // overshoot: with a limit of 5, "ab%s" and "wxyz" reach 6 characters and are cut to "abwxy".
    if (maxChars >= 0 && static_cast<int>(out.size()) > maxChars)
        out.resize(static_cast<size_t>(maxChars));
    return XWString(out.c_str(), static_cast<int>(out.size()));
}

XHudObjectMgr::XHudObjectMgr()
{
    SetTraitDefaults();
    // Without a graphics object, or at native resolution, the layer is 1280 by 720 units;
    // otherwise one unit is one screen pixel.
    const float width = g_pGraphics && !g_pGraphics->IsNativeResolution()
                            ? static_cast<float>(g_pGraphics->GetScreenWidth())
                            : 1280.0f;
    const float height = g_pGraphics && !g_pGraphics->IsNativeResolution()
                             ? static_cast<float>(g_pGraphics->GetScreenHeight())
                             : 720.0f;
    m_orthographic.MakeOrthoRH(width, height, -100.0f, 100.0f);
    m_view.MakeLookAtRH(Vec3(0.0f, 0.0f, 10.0f), Vec3(0.0f, 10.0f, 10.0f), Vec3(0.0f, 0.0f, 1.0f));
    SetFieldOfView(kDefaultFieldOfView);
}

XHudObjectMgr::~XHudObjectMgr() = default;

const XTraitAttributeLink& XHudObjectMgr::ClassTraits()
{
    using C = XHudObjectMgr;
    // Built once, on the first call, on top of the base class's table.
    static const TTraitTable traits{XHudObjectMgrBase::ClassTraits(),
        XEnumTraitAttribute{"Puzzle.Type", &C::m_puzzleType, PUZZLE_TYPE_NONE},
    };
    return traits.Link();
}

float XHudObjectMgr::VerticalFieldOfView(float horizontal, float aspect)
{
    // Half the angle is taken to its tangent, scaled by the aspect and taken back. For 80 degrees
    // at 16:9: tan 40 is 0.839, divided by 1.778 is 0.472, whose arctangent is 25.3 degrees, so
    // the result is about 50.5 degrees.
    return 2.0f * std::atan(std::tan(horizontal / 2.0f) / aspect);
}

void XHudObjectMgr::SetFieldOfView(float horizontal)
{
    // The aspect is read at the time of the call, so the projection follows a later change of it
    // only when this is called again.
    const float aspect = g_pGraphics ? g_pGraphics->GetAspectRatio() : 16.0f / 9.0f;
    m_verticalFov = VerticalFieldOfView(horizontal, aspect);
    m_perspective.MakePerspectiveFovRH(m_verticalFov, aspect, 1.0f, 2000.0f);
}

void XHudObjectMgr::Activate()
{
    XHudObjectMgrBase::Activate();
    // Only the flags are reset. Lines still in the queue stay there and open the dialog again on a
    // later Update.
    m_lineShowing = false;
    m_dialogMode = false;
    BindBoxes();
    // Runs after BindBoxes, so the script starts with the boxes already bound and hidden.
    InitScript(false);
}

void XHudObjectMgr::Update()
{
    // Input comes before the dialog queue, so a line that UpdateDialogQueue puts up in this frame
    // can be answered in the next one at the earliest.
    UpdateDialogInput();
    // Calls past XHudObjectMgrBase::Update on purpose of order: that one would also run the
    // behaviour queue, which here must run once, after the dialog.
    XFileObjectMgr::Update();
    if (!g_pInterfaceMgr || !g_pInterfaceMgr->IsMessageBoxShown())
        ProcessScreenMouseClicks(*this);
    UpdateDialogQueue();
    UpdateBehaviorQueue();
}

XSceneObject* XHudObjectMgr::Child(const char* name) const
{
    return const_cast<XHudObjectMgr*>(this)->FindObject(name, 0, TypeId::XSceneObject);
}

XTextObject* XHudObjectMgr::Text(const char* name) const
{
    return XCast<XTextObject>(Child(name));
}

void XHudObjectMgr::Show(const char* name, bool visible) const
{
    if (XSceneObject* object = Child(name))
        object->SetVisible(visible);
}

void XHudObjectMgr::BindBoxes()
{
    auto bind = [this](XObjectHandle& slot, const char* name, int typeId) {
        XSceneObject* found = FindObject(name, 0, typeId);
        // Written even when nothing was found, so a second activation does not keep a box from the
        // first.
        slot = XObjectHandle::Of(found);
        if (found)
            found->SetVisible(false);
    };
    bind(m_dialogText, "Dialog_Text", TypeId::XTextObject);
    bind(m_continueText, "Continue", TypeId::XTextObject);
    bind(m_skipText, "Skip", TypeId::XTextObject);
    bind(m_fadeText, "Fade_Text", TypeId::XFadeTextObject);
    bind(m_tutText, "Tut_Text", TypeId::XFadeTextObject);
}

// The getters resolve their handle on each call, so a box destroyed after activation gives null
// here; callers must test the result and not keep it.
XTextObject* XHudObjectMgr::GetDialogText() const
{
    return m_dialogText.ResolveAs<XTextObject>();
}

XTextObject* XHudObjectMgr::GetContinueText() const
{
    return m_continueText.ResolveAs<XTextObject>();
}

XTextObject* XHudObjectMgr::GetSkipText() const
{
    return m_skipText.ResolveAs<XTextObject>();
}

XFadeTextObject* XHudObjectMgr::GetFadeText(bool alternative) const
{
    return (alternative ? m_tutText : m_fadeText).ResolveAs<XFadeTextObject>();
}

void XHudObjectMgr::PlayFadeText(const char* id, float displayTime, float fadeTime, const char* argumentId,
                                 bool alternative)
{
    XFadeTextObject* box = GetFadeText(alternative);
    if (!box)
        return;
    box->Start(displayTime, fadeTime);
    if (!argumentId) {
        box->SetStringId(id, true);
        return;
    }
    // The 'true' lookups read the "Hud" strings, where LineText's 'false' reads "Dialogs".
    XInterfaceHost* host = g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
    const char16_t* format = host ? host->GetLocalizedText(id, true) : nullptr;
    const char16_t* argument = host ? host->GetLocalizedText(argumentId, true) : nullptr;
    if (!format || !argument)
        return;
    const XWString text = FormatStringArgs(format, &argument, 1, 200);
    // The host cannot be null here, since a format was obtained from it. The colour is that of the
    // format's id, not the argument's.
    box->SetText(text.GetText(), host->GetLocalizedTextColor(id, true));
}

void XHudObjectMgr::PlayFadeTextString(const char16_t* text, float displayTime, float fadeTime, bool alternative)
{
    XFadeTextObject* box = GetFadeText(alternative);
    if (!box)
        return;
    box->Start(displayTime, fadeTime);
    box->SetText(text, kTextColorUnset);
}

void XHudObjectMgr::RenderFadeTexts()
{
    for (bool alternative : {false, true}) {
        XFadeTextObject* box = GetFadeText(alternative);
        if (box && box->IsShowing())
            box->RenderHudObj();
    }
}

// Calls must alternate. Storing a visible object whose fly-mode visibility is false saves true and
// hides it; storing again before giving back would save false, and the object would stay hidden.
void XHudObjectMgr::SyncHudObjectVisibility(bool store)
{
    for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
        auto* object = XCast<XHudObject>(child.Get());
        if (!object)
            continue;
        if (store) {
            object->SetSavedVisibility(object->IsVisible());
            object->SetVisible(object->GetFlymodeVisibility());
        } else {
            object->SetVisible(object->GetSavedVisibility());
        }
    }
}

// ---- the dialog box ----------------------------------------------------------------------------

namespace {

XInterfaceHost* Host()
{
    return g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
}

XCamera* CurrentCamera()
{
    return g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
}

int PressedControl()
{
    // Without a control manager the result is 0, which equals neither kControlA nor kControlB and
    // so reads as no press.
    return g_pControlMgr ? g_pControlMgr->GetPressedControl(g_pControlMgr->GetGlobalState()) : 0;
}

// The frame's mouse clicks and the local controller's pressed control are spent.
void ClearDialogPress()
{
    if (!g_pControlMgr)
        return;
    for (bool& click : g_pControlMgr->m_bMouseClick)
        click = false;
    // Both sources are cleared because UpdateDialogInput turns a left click into control A: either
    // one left behind could count as a second press.
    g_pControlMgr->GetGlobalState().Clear();
}

XScript* WaitingScript(const XObjectHandle& owner)
{
    // The list holds owners, not scripts, so this gives the script the owner has now, or null when
    // the owner is gone or its script is of another kind.
    XSceneObject* object = owner.Resolve();
    return object ? dynamic_cast<XScript*>(object->GetScript()) : nullptr;
}

constexpr int kControlA = 1;
constexpr int kControlB = 2;

}  // namespace

bool XHudObjectMgr::InCinemaTransition()
{
    const XCamera* camera = CurrentCamera();
    return camera && camera->IsCinemaOn() && camera->GetCinemaState() != CINEMA_ON;
}

const char16_t* XHudObjectMgr::LineText(const XDialogEntry& line)
{
    // A text of its own wins over the id, which lines made from strings carry as well. The pointer
    // belongs to the line and is valid only while the line lives.
    if (line.ownText)
        return line.ownText->GetText();
    XInterfaceHost* host = Host();
    return host ? host->GetLocalizedText(line.stringId.GetText(), false) : nullptr;
}

// The line stays owned by the queue; the pointer is dead once AdvanceDialog or a clearing of the
// queue removes the entry.
const XDialogEntry* XHudObjectMgr::GetHeadLine() const
{
    const auto* head = m_dialogQueue.GetHead();
    return head ? head->value.Get() : nullptr;
}

void XHudObjectMgr::QueueDialogLine(XDialogEntry* line)
{
    if (line)
        m_dialogQueue.AddTail(TAutoPtr<XDialogEntry>(line));
}

void XHudObjectMgr::ShowNextDialogLine()
{
    const XDialogEntry* head = GetHeadLine();
    if (!head)
        return;
    // Copied out of the entry because AdvanceDialog destroys it before deciding whether the dialog
    // closes.
    m_lineEndsDialog = head->endsDialog;
    // Set even when there is no text box, so the line can still be answered and its scripts are
    // not left waiting.
    m_lineShowing = true;
    TraceMessage("dialog line %s", head->ownText ? "(text)" : head->stringId.GetText());
    if (XTextObject* box = GetDialogText())
        box->SetText(LineText(*head), kTextColorUnset);
}

void XHudObjectMgr::UpdateDialogQueue()
{
    if (!m_dialogMode) {
        // A dialog does not open during the camera's transition; its lines stay queued until that
        // is over.
        if (m_dialogQueue.IsEmpty() || InCinemaTransition())
            return;
        if (XInterfaceHost* host = Host())
            host->EnableLocalPlayerControl(false);
        SetDialogMode(true);
        // SetDialogMode does not touch this flag, so whoever opens or closes the dialog must set
        // it as well.
        m_dialogMode = true;
        ShowNextDialogLine();
        return;
    }
    // Reached when the last line left the dialog open and another was queued since, or after
    // ClearDialogQueue; the dialog is not opened a second time.
    if (!m_dialogQueue.IsEmpty() && !m_lineShowing)
        ShowNextDialogLine();
}

void XHudObjectMgr::SetDialogMode(bool on)
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->PostHudEvent(on ? HUD_EVENT_DIALOG_ENABLE : HUD_EVENT_DIALOG_DISABLE, 0);
    if (g_pGraphics)
        g_pGraphics->ShowCursor(on);
    if (on)
        m_dialogOpenTimer.Start();
}

// Leaves the queue and m_lineShowing to the caller. Any line still queued would open the dialog
// again at the next UpdateDialogQueue, which is why CancelDialog empties the queue right after.
void XHudObjectMgr::EndDialog()
{
    SetDialogMode(false);
    if (XInterfaceHost* host = Host())
        host->EnableLocalPlayerControl(true);
    m_dialogMode = false;
    // The click guard belongs to an open dialog; stopped here, a later click is a click again.
    m_dialogOpenTimer.Reset();
    ClearDialogPress();
    if (g_pControlMgr)
        g_pControlMgr->StartInputLockout();
}

void XHudObjectMgr::UpdateDialogInput()
{
    // A left click stands for control A only once the dialog has been open for half a second: a
    // click at 0.3 seconds does nothing, one at 0.6 does. A real press of A does not wait for this
    // timer.
    if (g_pControlMgr && GetContinueText() && m_dialogMode && m_dialogOpenTimer.IsExpired(0.5f)) {
        if (g_pControlMgr->m_bMouseClick[MOUSE_BUTTON_LEFT] || PressedControl() == kControlA)
            g_pControlMgr->SimulateControlPress(kControlA);
    }
    if (InCinemaTransition())
        return;
    const XDialogEntry* head = GetHeadLine();
    XInterfaceHost* host = Host();
    // While a cinema can be skipped, A drops the whole dialog instead of one line. A question at
    // the head prevents this and has to be answered.
    if ((!head || !head->question) && host && host->HasLocalPlayerCinemaCallback() && PressedControl() == kControlA) {
        CancelDialog();
        if (g_pControlMgr)
            g_pControlMgr->ClearState();
        ClearDialogPress();
        return;
    }
    head = GetHeadLine();
    // A line queued but not up yet is not answered: the press was made before it was shown.
    if (!head || !m_dialogMode || !m_lineShowing)
        return;
    const int pressed = PressedControl();
    // B answers questions only; on a plain line it is discarded below.
    if (pressed == kControlA || (pressed == kControlB && head->question)) {
        // A is stored as 1 and B as 2. This must come before AdvanceDialog, which destroys the
        // head and asks the script that will read the answer to resume.
        if (head->question && !head->script.IsNull())
            m_lastAnswer = pressed == kControlA ? 1 : 2;
        AdvanceDialog();
    }
    ClearDialogPress();
}

void XHudObjectMgr::AdvanceDialog()
{
    if (g_pGameSound)
        g_pGameSound->PlayMenuSelectSound();
    // All waiting scripts are asked to resume, whichever line they queued. They stay in the list
    // until RemoveWaitingScript or CancelDialog takes them out.
    for (const XObjectHandle& owner : m_waitingScripts) {
        if (XScript* script = WaitingScript(owner))
            script->RequestResume();
    }
    if (auto* head = m_dialogQueue.GetHead())
        m_dialogQueue.RemoveNode(head);
    // Lines still queued outrank the end flag. With A and B queued and only B ending the dialog,
    // the first press shows B and the second closes.
    if (!m_dialogQueue.IsEmpty()) {
        ShowNextDialogLine();
    } else if (m_lineEndsDialog) {
        m_lineShowing = false;
        EndDialog();
    } else {
        // The dialog stays open without a line, and the player without control, until another line
        // is queued or the dialog is ended.
        m_lineShowing = false;
    }
}

void XHudObjectMgr::CancelDialog()
{
    for (const XObjectHandle& owner : m_waitingScripts) {
        if (XScript* script = WaitingScript(owner))
            script->RestartThread();
    }
    m_waitingScripts.RemoveAll();
    EndDialog();
    m_dialogQueue.RemoveAll();
    m_lineShowing = false;
    // Comes last, so that a line queued as a result of the skip is not wiped with the old ones.
    if (XInterfaceHost* host = Host())
        host->SkipLocalPlayerCinema();
}

bool XHudObjectMgr::AddWaitingScript(XScript* script)
{
    // With no line queued there would be no press to resume the script, so it is refused.
    if (!script || m_dialogQueue.IsEmpty() || !script->GetOwner())
        return false;
    m_waitingScripts.AddTail(XObjectHandle::Of(script->GetOwner()));
    return true;
}

int XHudObjectMgr::GetWaitingCount() const
{
    int count = 0;
    for (const XObjectHandle& owner : m_waitingScripts)
        count += owner.Resolve() != nullptr;
    return count;
}

void XHudObjectMgr::RemoveWaitingScript(XScript* script)
{
    XSceneObject* owner = script ? script->GetOwner() : nullptr;
    for (auto* node = m_waitingScripts.GetHead(); node;) {
        // Read before the node may be removed. Entries whose owner is gone are dropped too,
        // whichever script is passed, even null.
        auto* next = node->next;
        XSceneObject* object = node->value.Resolve();
        if (!object || object == owner)
            m_waitingScripts.RemoveNode(node);
        node = next;
    }
}

bool XHudObjectMgr::IsDialogShown() const
{
    // True already for a line that is queued but not up yet; RenderDialog therefore tests
    // m_lineShowing as well.
    return !m_dialogQueue.IsEmpty() && !InCinemaTransition();
}

bool XHudObjectMgr::RenderDialog()
{
    if (!IsDialogShown() || !m_lineShowing)
        return false;
    // Drawn before the boxes, so the dialog's text lies over the camera's effects.
    if (XCamera* camera = CurrentCamera())
        camera->RenderEffects();
    if (XTextObject* box = GetDialogText())
        box->RenderHudObj();
    const XDialogEntry* head = GetHeadLine();
    // A question shows neither prompt, as it takes A or B. The skip prompt depends on the same
    // cinema callback that UpdateDialogInput requires for the skip.
    if (head && !head->question) {
        if (XTextObject* prompt = GetContinueText())
            prompt->RenderHudObj();
        XInterfaceHost* host = Host();
        if (XTextObject* skip = GetSkipText(); skip && host && host->HasLocalPlayerCinemaCallback())
            skip->RenderHudObj();
    }
    return true;
}
