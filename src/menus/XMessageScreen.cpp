/*
 * Runs the message box that lies over the other screens, from a fixed table that gives each
 * message kind a text key and two button labels. Push and Remove edit a stack of kinds, and
 * ShowTop puts the last one into the box's text objects. Update uses the visibility of the label
 * objects to decide which button may answer, so the labels must be set before a press can count.
 * An answer pops the kind, tells the calling screen and, for some kinds, leaves for the front end.
 * The save-failure notice uses the same box to make a screen wait.
 */
#include "menus/XMessageScreen.h"

#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "game/flow/XProfileData.h"
#include "menus/XMenuHost.h"
#include "menus/XMenuList.h"
#include "scene/XScene.h"
#include "scene/XSceneHost.h"

namespace {

struct MessageKind {
    const char* text;
    const char* a;
    const char* b;
};

// A row's position is its kind number, so moving a row means changing the class constants and the
// ranges tested in the code: kStorageError, 21, must stay the row of message_storage_error.
constexpr MessageKind kKinds[XMessageScreen::kKindCount] = {
    {"warning_quit", "warning_quit_a", "warning_quit_b"},
    {"warning_quit_host", "warning_quit_a", "warning_quit_b"},
    {"warning_lost_controller_1", "", ""},
    {"warning_lost_controller_2", "", ""},
    {"warning_lost_controller_3", "", ""},
    {"warning_lost_controller_4", "", ""},
    {"warning_no_space", "Message_continue_nosave", "Message_freeblocks"},
    {"warning_name_not_unique", "Message_continue", ""},
    {"warning_bad_disc", "", ""},
    {"ReservedProfileName", "Message_continue", ""},
    {"warning_prof_not_intact_1", "Message_continue", ""},
    {"warning_prof_not_intact_2", "Message_continue", ""},
    {"warning_prof_not_intact_3", "Message_continue", ""},
    {"warning_prof_not_intact_4", "Message_continue", ""},
    {"warning_changedevice_notsignedin", "Message_continue", ""},
    {"QueryAcceptNewSettings", "Message_Yes", "Message_No"},
    {"message_upgrade_goal", "Message_Yes", "Message_No"},
    {"message_upgrade_exit", "Message_Yes", "Message_No"},
    {"message_upgrade_no_purchase", "Message_Yes", "Message_No"},
    {"message_upgrade_buy", "Message_Yes", "Message_No"},
    {"message_singleplayer_new", "Message_Yes", "Message_No"},
    {"message_storage_error", "Message_continue", ""},
    {"message_leader_error", "Message_continue", ""},
    {"message_no_leaderboard", "Message_continue", ""},
    {"message_retry_level_confirm", "Message_Yes", "Message_No"},
    {"message_return_arcade", "Message_Yes", "Message_No"},
    {"vo_resolution_msg", "Message_continue", ""},
    {"message_leaderboard_error", "Message_continue", ""},
    {"warning_null", "", ""},
    {"", "Message_OK", ""},
    {"", "", "Message_back"},
    {"", "Message_Yes", "Message_No"},
    {"", "Message_Yes", "Message_No"},
    {"", "Message_continue", "Message_retry"},
};

bool ValidKind(int kind)
{
    return kind >= 0 && kind < XMessageScreen::kKindCount;
}

// These kinds show the text given to SetCallerText. While that is empty, ShowTop falls back to the
// key in the table.
bool HasCallerText(int kind)
{
    return kind >= 28 && kind <= 33;
}

} // namespace

const char* XMessageScreen::GetTextKey(int kind)
{
    return ValidKind(kind) ? kKinds[kind].text : nullptr;
}

const char* XMessageScreen::GetALabel(int kind)
{
    return ValidKind(kind) ? kKinds[kind].a : nullptr;
}

const char* XMessageScreen::GetBLabel(int kind)
{
    return ValidKind(kind) ? kKinds[kind].b : nullptr;
}

XTextObject* XMessageScreen::Text(const char* name) const
{
    return XCast<XTextObject>(FindChild(name, TypeId::XTextObject));
}

bool XMessageScreen::Push(int kind)
{
    // A kind beyond the table would index past it.
    if (!ValidKind(kind))
        return false;
    // A kind that already waits counts as pushed and keeps its place: asking again neither doubles
    // it nor brings it to the top.
    if (m_stack.Find(kind))
        return true;
    const int top = GetTopKind();
    if (IsLostController(top) && !IsLostController(kind)) {
        // The new kind goes just under the lost-controller message. With the stack [0, 2] and kind
        // 7, adding the top again gives [0, 2, 2], and writing 7 to the last place but one gives
        // [0, 7, 2]. The top has not changed, so the box needs no refresh.
        m_stack.Add(top);
        m_stack[m_stack.GetCount() - 2] = kind;
        return true;
    }
    m_stack.Add(kind);
    ShowTop(true);
    return true;
}

void XMessageScreen::Remove(int kind)
{
    int index = -1;
    if (!m_stack.Find(kind, &index))
        return;
    // Only the top kind is on display, so taking it out goes through ShowTop, which pops it and
    // shows the next. A kind further down can go without touching the box.
    if (index == m_stack.GetCount() - 1) {
        ShowTop(false);
        return;
    }
    m_stack.RemoveAt(index);
}

void XMessageScreen::RemoveQuitWarnings()
{
    Remove(0);
    Remove(1);
}

void XMessageScreen::ShowLabel(XTextObject* text, const char* key)
{
    if (!text)
        return;
    // A null or empty key hides the label, and this also turns its button off, because Update
    // accepts a press only while the matching label is visible.
    const bool shown = key && *key;
    if (shown)
        text->SetStringId(key, true);
    text->SetVisible(shown);
}

void XMessageScreen::ShowTop(bool keep)
{
    if (!keep && !m_stack.IsEmpty())
        m_stack.RemoveAt(m_stack.GetCount() - 1);
    const int kind = GetTopKind();
    // With an empty stack the old texts stay in the box, but IsDrawn then stops the drawing and
    // Update takes no answer.
    if (kind < 0)
        return;
    if (XTextObject* message = Text("Message")) {
        if (HasCallerText(kind) && !m_callerText.IsEmpty())
            message->SetText(m_callerText.GetText(), kTextColorUnset);
        else
            message->SetStringId(kKinds[kind].text, true);
    }
    ShowLabel(Text("A_Text"), kKinds[kind].a);
    ShowLabel(Text("B_Text"), kKinds[kind].b);
    ShowLabel(Text("X_Text"), nullptr);
}

void XMessageScreen::Deactivate()
{
    // Messages still waiting are dropped unanswered, so they do not come back when the box is next
    // activated.
    m_stack.RemoveAll();
    XMenuScreen::Deactivate();
}

void XMessageScreen::Update()
{
    ProcessMouseClicks();
    int pressed = MENU_CONTROL_NONE;
    if (g_pControlMgr) {
        pressed = GetMenuPressedControl();
        // The box takes the press: the screens under it do not see it this frame.
        g_pControlMgr->GetGlobalState().controlEvent = 0;
    }
    const int kind = GetTopKind();
    auto shown = [this](const char* name) {
        const XTextObject* text = Text(name);
        return text && text->IsVisible();
    };
    int answer = MENU_CONTROL_NONE;
    if (kind >= 0) {
        if (pressed == MENU_CONTROL_A && shown("A_Text")) {
            answer = MENU_CONTROL_A;
        } else if (pressed == MENU_CONTROL_B && shown("B_Text")) {
            answer = MENU_CONTROL_B;
            PlayCue(kCueBack);
        } else if (pressed == MENU_CONTROL_X && shown("X_Text")) {
            answer = MENU_CONTROL_X;
            PlayCue(kCueSelect);
        }
    }
    if (answer != MENU_CONTROL_NONE) {
        // The key that answered is held off for a moment, so no screen takes it again.
        if (g_pControlMgr)
            g_pControlMgr->StartInputLockout();
        // The pop comes before the caller is told. A message pushed from inside OnMessageBoxResult
        // then lands on a stack without the answered kind, and is not popped in its place.
        ShowTop(false);
        if (auto* caller = static_cast<XObjectMgr*>(DynamicCast(m_caller.Resolve(), TypeId::XObjectMgr)))
            caller->OnMessageBoxResult(kind, answer);
        if (kind == 0 || kind == 1) {
            PlayCue(kCueSelect);
            // For the quit warnings only A leaves the match; B just closes the box. Without a game
            // manager the start menu is the target, as for any mode but single player.
            if (answer == MENU_CONTROL_A && g_pInterfaceMgr) {
                const bool singlePlayer = g_pGameMgr && g_pGameMgr->GetGameMode() == XGameMgr::MODE_SINGLE;
                g_pInterfaceMgr->ReturnToFrontEnd(singlePlayer ? FRONT_END_REGION_MAP : FRONT_END_START_MENU);
            }
        } else if (kind >= 10 && kind <= 13 && answer == MENU_CONTROL_A) {
            PlayCue(kCueSelect);
            if (g_pInterfaceMgr)
                g_pInterfaceMgr->ReturnToFrontEnd(FRONT_END_START_MENU);
        }
    }
    // Clicks are cleared on every update of the box, whether or not one of them answered it.
    if (g_pControlMgr) {
        for (bool& click : g_pControlMgr->m_bMouseClick)
            click = false;
    }
    XFileObjectMgr::Update();
    XFileObjectMgr::PostUpdate();
}

bool XMessageScreen::IsDrawn() const
{
    const int kind = GetTopKind();
    if (kind < 0)
        return false;
    const XScene* scene = XScene::Current();
    const bool loading = scene && scene->GetHost().IsLoadingScreenActive();
    return !loading || kind == kBadDisc;
}

void XMessageScreen::RenderHudObjs()
{
    if (IsDrawn())
        XMenuScreen::RenderHudObjs();
}

bool XSaveFailureNotice::Holds(XMenuHost* host, XObjectMgr* caller)
{
    // While the notice is up, no new failure is asked for. The call that finds the box closed
    // resets the flag and lets the screen go on.
    if (m_shown) {
        if (g_pInterfaceMgr && g_pInterfaceMgr->IsMessageBoxShown())
            return true;
        m_shown = false;
        return false;
    }
    XProfileData* profile = host ? host->GetProfile() : nullptr;
    if (!profile || !profile->TakeSaveFailure() || !g_pInterfaceMgr)
        return false;
    g_pInterfaceMgr->ShowMessage(XMessageScreen::kStorageError, caller);
    // If the box did not come up, the flag stays false and the screen goes on, since it would
    // otherwise wait for an answer nobody can give.
    m_shown = g_pInterfaceMgr->IsMessageBoxShown();
    TraceMessage("the save failed: the storage error is %s", m_shown ? "shown" : "not shown (no message box)");
    return m_shown;
}
