/*
 * Runs a four-way mode choice that ends by opening a leaderboard or starting the level. Update
 * works in phases: while m_startTimer runs, input is ignored; while m_waitingForScores is set,
 * only B and the end of the score request count; otherwise input moves the selection or calls
 * Choose, which can begin either of the other phases. m_mode is the index they all share: it picks
 * the texts and, plus one, the names of the child objects. Once Activate has set it to 0, it
 * changes only through Select, which keeps animations and texts in step with it.
 */
#include "menus/XGameModeScreen.h"

#include "anim/XAnimId.h"
#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XSteamWorksMgr.h"
#include "hud/XHudObject.h"
#include "hud/XMenuObject.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XMapScreens.h"
#include "menus/XMenuHost.h"
#include "net/XNetworkManagerWin32.h"
#include "scene/XSceneWin32.h"

#include <cstdio>

namespace {

// This table and the two below are indexed by m_mode, so their entries must stay in the same order
// as each other and as the children "Mode1" to "Mode4".
constexpr const char* kNames[] = {"gm_normal", "gm_scab", "gm_essence", "gm_brain"};
constexpr const char* kHelp[] = {"gm_campaign_help", "gm_scab_help", "gm_essence_help", "gm_brain_help"};
// The atlas does not store its rows in mode order: mode 1 takes row 2 and mode 2 takes row 1.
constexpr int kAtlasRows[] = {0, 2, 1, 3};

}  // namespace

XGameModeScreen::XGameModeScreen() = default;
XGameModeScreen::~XGameModeScreen() = default;

// Child names count from 1, so mode 0 animates "Mode1". A child that is absent is skipped.
void XGameModeScreen::PlayMode(int mode, ANIM_SEQ seq)
{
    char name[16];
    std::snprintf(name, sizeof name, "Mode%d", mode + 1);
    if (auto* object = XCast<XHudObject>(FindChild(name, TypeId::XHudObject)))
        object->PlayAnimationId(XAnimId(ANIM_CLASS_MOVE, seq));
}

// Returns the screen to its selecting phase with mode 0 active, whatever state it was left in.
// m_purpose is kept, so the opener's choice survives. The hotspots are hidden because they serve
// only as mouse areas for UpdateMouse.
void XGameModeScreen::Activate()
{
    XMenuScreen::Activate();
    char name[16];
    if (m_firstActivation)
        for (int mode = 0; mode < 4; ++mode)
            if (XMenuObject* hotspot = Hotspot(mode))
                hotspot->SetVisible(false);
    if (XSceneObject* spinner = FindChild("menu_spinner", TypeId::XParticleEmitter))
        spinner->SetVisible(false);
    m_attackLocked = false;
    m_waitingForScores = false;
    m_startTimer.Reset();
    m_mode = 0;
    ShowModeTexts();
    for (int mode = 0; mode < 4; ++mode) {
        std::snprintf(name, sizeof name, "Mode%d", mode + 1);
        if (auto* object = XCast<XHudObject>(FindChild(name, TypeId::XHudObject)))
            object->SetSubmeshFrame(0, 0, kAtlasRows[mode]);
        PlayMode(mode, mode == m_mode ? ANIM_SEQ_ACTIVATE : ANIM_SEQ_IDLE);
    }
}

void XGameModeScreen::ShowModeTexts()
{
    const bool locked = m_attackLocked && m_mode > 0;
    const uint32_t colour = locked && m_purpose == PLAY ? 0xFFFF0000u : 0xFFFF00FFu;
    if (auto* text = XCast<XTextObject>(FindChild("ModeName", TypeId::XTextObject))) {
        text->SetStringId(kNames[m_mode], true);
        text->SetColor(colour, false);
    }
    if (auto* text = XCast<XTextObject>(FindChild("ModeDesc", TypeId::XTextObject))) {
        text->SetStringId(locked ? "gm_locked" : kHelp[m_mode], true);
        text->SetColor(colour, false);
    }
}

// Only the axis is passed on, not the direction: with two tiles along each axis, a step either way
// lands on the same tile.
void XGameModeScreen::Step(bool horizontal)
{
    Select(gamemode::StepGrid(m_mode, horizontal));
}

// The old mode must be deactivated before m_mode is overwritten, and ShowModeTexts must come
// after, because it reads the new value.
void XGameModeScreen::Select(int mode)
{
    PlayMode(m_mode, ANIM_SEQ_DEACTIVATE);
    m_mode = mode;
    PlayMode(m_mode, ANIM_SEQ_ACTIVATE);
    ShowModeTexts();
    if (g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
}

void XGameModeScreen::Choose()
{
    if (m_purpose == LEADERBOARDS || m_purpose == AREA_LEADERBOARDS) {
        if (g_pGameMgr)
            g_pGameMgr->SetPlayMode(m_mode);
        // Asked after SetPlayMode, so the board opened matches the mode just picked. Without a
        // game manager the campaign board is used.
        const bool campaign = !g_pGameMgr || g_pGameMgr->IsCampaignMode();
        OpenScreenByName(m_purpose == LEADERBOARDS ? "LeaderboardSelect" : campaign ? "LeaderboardSP" : "LeaderboardAttack",
                         true);
        return;
    }
    if (m_attackLocked && m_mode > 0) {
        PlayCue(11);
        return;
    }
    if (g_pGameMgr)
        g_pGameMgr->SetPlayMode(m_mode);
    if (g_pGameSound)
        g_pGameSound->PlayMenuSelectSound();
    if (XSceneObject* spinner = FindChild("menu_spinner", TypeId::XParticleEmitter))
        spinner->SetVisible(true);
    // Logged on, the friends' scores of the start area's board come first; without them the
    // level starts after the delay.
    auto* game = dynamic_cast<XGameMgrWin32*>(g_pGameMgr);
    XMenuHost* host = GetHost();
    // Without a scene or a host the area is -1, which rules out the score request below and leaves
    // the plain delayed start.
    const int area = g_pScene && host ? g_pScene->FindAreaIndex(host->GetStartArea()) : -1;
    m_waitingForScores = g_pSteamWorksMgr && g_pSteamWorksMgr->IsLoggedOn() && game && area >= 0 &&
                         game->RequestLeaderboardScores(area);
    if (!m_waitingForScores)
        m_startTimer.Start();
}

void XGameModeScreen::Update()
{
    XMenuScreen::Update();
    if (m_startTimer.IsRunning()) {
        if (m_startTimer.HasElapsed(kStartDelay)) {
            // Reset before StartLevel, so that the start fires once and not again on the next
            // frame.
            m_startTimer.Reset();
            if (XSceneObject* spinner = FindChild("menu_spinner", TypeId::XParticleEmitter))
                spinner->SetVisible(false);
            if (XMenuHost* host = GetHost())
                host->StartLevel();
        }
        return;
    }
    if (!g_pControlMgr)
        return;
    XControllerState& state = g_pControlMgr->GetGlobalState();
    if (m_waitingForScores) {
        if (g_pControlMgr->GetPressedControl(state) == XGAMEPAD_CONTROL_B) {
            if (auto* network = dynamic_cast<XNetworkManagerWin32*>(g_pNetworkMgr))
                network->CancelRequest();
            m_waitingForScores = false;
            OpenScreen(nullptr, true);
            return;
        }
        auto* game = dynamic_cast<XGameMgrWin32*>(g_pGameMgr);
        // The end of the wait only starts the timer, so kStartDelay still passes before the level
        // begins. A missing game manager also ends the wait, since nothing could ever report the
        // scores.
        if (!game || game->CheckLeaderboardScores()) {
            m_waitingForScores = false;
            m_startTimer.Start();
        }
        return;
    }
    const int h = g_pControlMgr->GetMenuDirection(true, true, true, state);
    // Horizontal input wins: the vertical axis is not even polled in a frame that has a sideways
    // step, so one frame never moves diagonally.
    const int v = h ? 0 : g_pControlMgr->GetMenuDirection(false, true, true, state);
    if (h != 0 || v != 0)
        Step(h != 0);
    UpdateMouse();
    const int pressed = g_pControlMgr->GetPressedControl(state);
    if (pressed == XGAMEPAD_CONTROL_B)
        OpenScreen(nullptr, true);
    else if (pressed == XGAMEPAD_CONTROL_A)
        Choose();
}

XMenuObject* XGameModeScreen::Hotspot(int mode) const
{
    char name[24];
    std::snprintf(name, sizeof name, "Hotspot%d", mode + 1);
    return XCast<XMenuObject>(FindChild(name, TypeId::XMenuObject));
}

// Needs g_pControlMgr, which Update has checked before calling. The click test looks up m_mode
// again after the loop, so moving onto a tile and clicking it in the same frame chooses that new
// tile.
void XGameModeScreen::UpdateMouse()
{
    for (int mode = 0; mode < 4; ++mode) {
        const XMenuObject* hotspot = Hotspot(mode);
        if (mode != m_mode && hotspot && hotspot->IsMouseOver(true)) {
            Select(mode);
            break;
        }
    }
    // A click on the selected mode is its A: taken below in this same frame.
    const XMenuObject* selected = Hotspot(m_mode);
    if (selected && selected->IsClicked()) {
        g_pControlMgr->SimulateControlPress(XGAMEPAD_CONTROL_A);
        // The click is used up here, so that later readers of the flag do not act on it a second
        // time.
        g_pControlMgr->m_bMouseClick[MOUSE_BUTTON_LEFT] = false;
    }
}
