/*
 * Drives the start menu, the single-player menu and the pause menu. Each frame a menu first deals
 * with whatever holds it up, such as a profile load or an answered message box, then updates its
 * list and passes an accepted entry's name to its Accept. Entries open other screens, start a
 * level or show a message box, whose answer comes back through OnMessageBoxResult. The host, found
 * through GetHost, carries the profile, progress and start area between these steps, so the start
 * area is set before a level is started.
 */
#include "menus/XFrontEndMenus.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameHudLink.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XSteamWorksMgr.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XGameModeScreen.h"
#include "menus/XLeaderboardScreens.h"
#include "menus/XMenuHost.h"
#include "menus/XMessageScreen.h"
#include "scene/XArea.h"
#include "scene/XScene.h"
#include "scene/XSceneWin32.h"

#include <cstring>

namespace {

constexpr int kOverlayAchievements = 5;

bool IsLoggedOn()
{
    return g_pSteamWorksMgr && g_pSteamWorksMgr->IsLoggedOn();
}

// Null without an interface manager, or when its message screen is of another type.
XMessageScreen* MessageBox()
{
    return g_pInterfaceMgr ? XCast<XMessageScreen>(g_pInterfaceMgr->GetMessageScreen()) : nullptr;
}

void SetGameMode(int mode)
{
    if (g_pGameMgr)
        g_pGameMgr->SetGameMode(mode);
}

// The item of that name enabled or not; missing items are skipped.
void EnableItem(XMenuListEx& list, const char* name, bool enabled)
{
    // FindItem gives a negative index for a name the list lacks, so it is checked before the
    // conversion to unsigned.
    const int index = list.FindItem(name);
    if (XTextObject* item = index >= 0 ? list.GetItem(static_cast<unsigned>(index)) : nullptr)
        item->SetDisabled(!enabled);
}

// The entry accepted this frame: "A" on an enabled item while this list is still current.
// 'pressed' is read after the list's update, which turns a click on an entry into a press.
const char* AcceptedEntry(const XMenuListEx& list, int pressed)
{
    // If the list's update has already moved on to another screen, the press belongs to that
    // change and no entry is accepted.
    if (pressed != MENU_CONTROL_A || !g_pInterfaceMgr || g_pInterfaceMgr->GetCurrentScreen() != &list)
        return nullptr;
    const XTextObject* item = list.GetSelectedItem();
    return item && !item->IsDisabled() ? item->GetName() : nullptr;
}

} // namespace

// ---- start menu -------------------------------------------------------------------------------

void XStartMenu::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        // "Main_Multiplayer" only where the screen has it.
        static const char* const kEntries[] = {"Main_Single", "Main_Leaderboards", "Main_Achievements",
                                               "Main_Options", "Main_Arcade", "Main_Multiplayer"};
        SetItems(kEntries, 6, false);
    }
    if (XSceneObject* disclaimer = FindChild("Disclaimer", TypeId::XTextObject))
        disclaimer->SetVisible(false);
    SetGameMode(XGameMgr::MODE_MENU);
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->SetReturnToScreenKind(FRONT_END_START_MENU);
    // The profile is read before any screen behind this one shows or saves it: the options
    // screens save the settings from it.
    XMenuHost* host = GetHost();
    // The m_profileLoading test keeps a second activation from starting another load while one is
    // still being stepped.
    if (host && !host->IsProfileLoaded() && !m_profileLoading) {
        host->BeginProfileLoad();
        m_profileLoading = true;
        m_singlePlayerAfterLoad = false;
    }
    XMenuListEx::Activate();
}

void XStartMenu::Update()
{
    // For kAchievementsLock after the overlay was asked for, the whole update is skipped, so
    // neither the list nor a profile load moves on. Resetting the timer afterwards lets Accept
    // open the overlay again.
    if (m_achievementsLock.IsRunning()) {
        if (m_achievementsLock.GetElapsed() < kAchievementsLock)
            return;
        m_achievementsLock.Reset();
    }
    // Checked every frame, so the two entries follow a logon or logoff that happens while the menu
    // is open.
    const bool loggedOn = IsLoggedOn();
    EnableItem(*this, "Main_Leaderboards", loggedOn);
    EnableItem(*this, "Main_Achievements", loggedOn);
    // The load advances one step per frame, and the list is not updated until it ends, so no entry
    // can be accepted meanwhile. Without a host the load counts as finished at once.
    if (m_profileLoading) {
        XMenuHost* host = GetHost();
        if (host && !host->StepProfileLoad())
            return;
        m_profileLoading = false;
        if (XPlayerUser* player = XPlayerUser::Local())
            player->GetProfileState().hasProfile = true;
        // Carries out the "Main_Single" choice that had to wait for the load. A load begun by
        // Activate clears this flag and so ends with the menu still showing.
        if (m_singlePlayerAfterLoad)
            OpenScreenByName("SinglePlayer_Screen", true);
        return;
    }
    XMenuListEx::Update();
    if (const char* entry = AcceptedEntry(*this, GetMenuPressedControl()))
        Accept(entry);
}

void XStartMenu::Accept(const char* entry)
{
    XMenuHost* host = GetHost();
    if (std::strcmp(entry, "Main_Single") == 0) {
        // Without a host there is nothing to load from, so the screen opens directly.
        if (!host || host->IsProfileLoaded()) {
            OpenScreenByName("SinglePlayer_Screen", true);
        } else {
            // Gets here when no load is running but the host still has no profile, for example
            // after a load that ended without one. Update steps the new load and then opens the
            // screen.
            host->BeginProfileLoad();
            m_profileLoading = true;
            m_singlePlayerAfterLoad = true;
        }
    } else if (std::strcmp(entry, "Main_Leaderboards") == 0) {
        // The game mode screen in its leaderboard mode.
        auto* modes = g_pInterfaceMgr ? XCast<XGameModeScreen>(g_pInterfaceMgr->FindInterfaceScreen(
                                            "GameModeScreen", TypeId::XGameModeScreen))
                                      : nullptr;
        // The logon is tested again at the moment of use. The purpose is set before the screen
        // opens, so it opens as the leaderboard choice.
        if (IsLoggedOn() && modes) {
            modes->SetPurpose(XGameModeScreen::LEADERBOARDS);
            OpenScreen(modes, true);
        }
    } else if (std::strcmp(entry, "Main_Achievements") == 0) {
        // The lock starts together with the request, so further presses are ignored while the
        // overlay comes up. An overlay that is already active is not asked for twice.
        if (!m_achievementsLock.IsRunning() && g_pSteamWorksMgr && !g_pSteamWorksMgr->IsOverlayActive()) {
            m_achievementsLock.Start();
            g_pSteamWorksMgr->ActivateOverlay(kOverlayAchievements);
        }
    } else if (std::strcmp(entry, "Main_Multiplayer") == 0) {
        OpenScreenByName("Multiplayer_Menu", true);
    } else if (std::strcmp(entry, "Main_Options") == 0) {
        OpenScreenByName("Options_screen", true);
    } else if (std::strcmp(entry, "Main_Arcade") == 0) {
        PlayCue(kCueSelect);
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->ShowMessage(XMessageScreen::kReturnArcade, this);
    }
}

void XStartMenu::OnMessageBoxResult(int kind, int button)
{
    // Any other box, or any answer but "A", leaves the menu as it is.
    if (kind != XMessageScreen::kReturnArcade || button != MENU_CONTROL_A)
        return;
    PlayCue(kCueSelect);
    if (g_pGameSound)
        g_pGameSound->StopCategory(SOUND_CATEGORY_MUSIC, true);
    if (XMenuHost* host = GetHost())
        host->RequestApplicationClose();
}

// ---- single-player menu -----------------------------------------------------------------------

void XSinglePlayerMenu::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        static const char* const kEntries[] = {"Option_New", "Option_WorldMap", "Option_Upgrade", "Option_Tutorial"};
        SetItems(kEntries, 4, false);
    }
    XMenuHost* host = GetHost();
    // A level count of 0 disables the world map, upgrade and tutorial entries and also hides the
    // tutorial one. A count of 1 is enough to enable all three.
    const int levels = host ? host->CountLevelsWithProgress() : 0;
    for (const char* entry : {"Option_WorldMap", "Option_Upgrade", "Option_Tutorial"})
        EnableItem(*this, entry, levels > 0);
    if (XSceneObject* tutorial = FindChild("Option_Tutorial", TypeId::XTextObject))
        tutorial->SetVisible(levels > 0);
    SelectItem(1);
    SetGameMode(XGameMgr::MODE_SINGLE);
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->SetReturnToScreenKind(FRONT_END_START_MENU);
    // Clears a wait left over from an earlier visit, which would otherwise swallow the first
    // presses.
    m_messagePending = false;
    XMenuListEx::Activate();
}

void XSinglePlayerMenu::Update()
{
    const int pressed = GetMenuPressedControl();
    // Set when the new-game box is shown. The menu stays idle until a frame without any press, and
    // that frame too is skipped, so input is taken again from the one after it.
    if (m_messagePending) {
        // The press that answered the box is not taken as a press of the menu.
        if (pressed == MENU_CONTROL_NONE)
            m_messagePending = false;
        return;
    }
    XMenuListEx::Update();
    if (const char* entry = AcceptedEntry(*this, GetMenuPressedControl()))
        Accept(entry);
}

void XSinglePlayerMenu::Accept(const char* entry)
{
    if (std::strcmp(entry, "Option_WorldMap") == 0) {
        if (g_pGameMgr)
            g_pGameMgr->SetPlayMode(0);
        OpenScreenByName("Region_Map_Screen", true);
    } else if (std::strcmp(entry, "Option_Upgrade") == 0) {
        OpenScreenByName("Upgrade_screen", true);
    } else if (std::strcmp(entry, "Option_Tutorial") == 0) {
        if (g_pGameMgr)
            g_pGameMgr->SetPlayMode(0);
        if (XMenuHost* host = GetHost())
            host->SetReplaying(true);
        // Remembered for ContinueNewGame, which then starts the level directly, without resetting
        // progress or asking for a difficulty.
        m_tutorialReplay = true;
        StartNewGame();
    } else if (std::strcmp(entry, "Option_New") == 0) {
        m_tutorialReplay = false;
        XMenuHost* host = GetHost();
        if (host)
            host->SetReplaying(false);
        // Existing progress would be reset by a new game, so the player is asked first. With 0
        // levels there is nothing to lose and the game starts without a question.
        if (host && host->CountLevelsWithProgress() > 0) {
            if (g_pGameMgr && g_pGameMgr->GetHudLink())
                g_pGameMgr->GetHudLink()->ClearFadeTexts();
            PlayCue(kCueSelect);
            if (g_pInterfaceMgr)
                g_pInterfaceMgr->ShowMessage(XMessageScreen::kNewGame, this);
            m_messagePending = true;
        } else {
            StartNewGame();
        }
    }
}

void XSinglePlayerMenu::StartNewGame()
{
    // The tutorial's first area; a scene without one starts in its first area, as the engine
    // does for an area name it does not find.
    const char* area = "TU1";
    const XScene* scene = XScene::Current();
    // A scene without "TU1" gives the name of its area 0. Without a scene, or in one with no
    // areas, "TU1" itself is passed on.
    if (scene && !scene->FindArea(area)) {
        if (const XArea* first = scene->GetAreaByIndex(0))
            area = first->GetName();
    }
    if (XMenuHost* host = GetHost())
        host->SetStartArea(area);
    ContinueNewGame();
}

// Second half of StartNewGame, run once the start area is set. A tutorial replay starts the level
// and returns, while a real new game resets the progress and leaves the start to the difficulty
// screen.
void XSinglePlayerMenu::ContinueNewGame()
{
    if (m_tutorialReplay) {
        if (g_pGameMgr)
            g_pGameMgr->SetPlayMode(0);
        if (XMenuHost* host = GetHost())
            host->StartLevel();
        return;
    }
    if (XMenuHost* host = GetHost())
        host->ResetProgress();
    XSceneObject* difficulty =
        g_pInterfaceMgr ? g_pInterfaceMgr->FindInterfaceScreen("DifficultyScreen", TypeId::XMenuScreen) : nullptr;
    // XNewGameScreen is a separate base class beside the menu classes, so a dynamic_cast crosses
    // over to it; a null screen simply gives null. The flag goes in before the opening because the
    // screen's Activate reads it.
    if (auto* screen = dynamic_cast<XNewGameScreen*>(difficulty))
        screen->SetNewGame(true);
    OpenScreen(difficulty, true);
}

void XSinglePlayerMenu::OnMessageBoxResult(int kind, int button)
{
    // Only "A" on the new-game box starts the game. The replay flag was already cleared when the
    // entry was accepted, so this follows the new-game path.
    if (kind == XMessageScreen::kNewGame && button == MENU_CONTROL_A)
        StartNewGame();
}

// ---- pause menu -------------------------------------------------------------------------------

namespace {

// The order sets the row numbers: Activate selects row 0, which is "Option_Resume".
const char* const kPauseEntries[] = {"Option_Resume", "Option_Retry", "Option_Progress", "Option_Options",
                                     "Option_Leaderboards", "Option_Achievements", "Option_SkipTutorial",
                                     "Option_Quit"};

} // namespace

// Disabling is recorded in m_disabledEntries so that Deactivate knows it has entries to restore.
// Enabling leaves the record alone, since another entry may still be disabled.
void XPauseMenu::SetEntryEnabled(const char* entry, bool enabled)
{
    EnableItem(*this, entry, enabled);
    if (!enabled)
        m_disabledEntries = true;
}

void XPauseMenu::Activate()
{
    XMenuHost* host = GetHost();
    if (host)
        host->CancelTimeEffect();
    auto* skip = XCast<XTextObject>(FindChild("Option_SkipTutorial", TypeId::XTextObject));
    auto* quit = XCast<XTextObject>(FindChild("Option_Quit", TypeId::XTextObject));
    // The two placements are read only once, before the code below moves the quit entry. Read
    // again on a later opening, the quit entry could already stand in the skip entry's place and
    // its own position would be lost.
    if (m_firstActivation) {
        m_firstActivation = false;
        SetItems(kPauseEntries, 8, false);
        if (skip)
            m_skipPlacement = skip->GetPlacement();
        if (quit)
            m_quitPlacement = quit->GetPlacement();
    }
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->SetReturnToScreenKind(FRONT_END_MULTIPLAYER);
    XMenuListEx::Activate();

    // These limits hold for one opening of the menu: Deactivate lifts them and the next Activate
    // judges them afresh.
    if (g_pGameMgr && g_pGameMgr->IsNetworkGame())
        SetEntryEnabled("Option_Retry", false);
    if (host && host->AreOptionsDisabled())
        SetEntryEnabled("Option_Options", false);

    const bool tutorial = g_pGameMgr && g_pGameMgr->IsInTutorialRegion();
    if (skip) {
        skip->SetTraitText("Text.String ID", "SkipTutorial");
        skip->SetTraitText("Text.Help String ID", "SkipTutorial_help");
        skip->SetVisible(tutorial);
        skip->SetDisabled(!tutorial);
    }
    // Outside the tutorial the quit entry stands where the skip entry would.
    if (quit)
        quit->GetPlacement() = tutorial ? m_quitPlacement : m_skipPlacement;
    if (host)
        host->ShowCursor(true);
    SelectItem(0);
}

void XPauseMenu::Deactivate()
{
    // Covers only entries that stay as set during a visit. The leaderboard and achievement entries
    // are left out because Update sets them each frame, and the skip entry because Activate sets
    // it each time.
    if (m_disabledEntries) {
        for (const char* entry : {"Option_Resume", "Option_Retry", "Option_Options", "Option_Quit"})
            EnableItem(*this, entry, true);
        m_disabledEntries = false;
    }
    XMenuListEx::Deactivate();
    if (XMessageScreen* box = MessageBox())
        box->RemoveQuitWarnings();
}

void XPauseMenu::Update()
{
    const bool loggedOn = IsLoggedOn();
    // Needs both a logon and at least one leaderboard row, so 0 rows keeps the entry disabled even
    // when logged on.
    EnableItem(*this, "Option_Leaderboards", loggedOn && g_pGameMgr && g_pGameMgr->GetLeaderboardRowCount() > 0);
    EnableItem(*this, "Option_Achievements", loggedOn);
    const int pressed = GetMenuPressedControl();
    // Handled before the list's update, so the list does not see the same press. While a message
    // box is up, "B" is left to the box and does not resume the game.
    if (pressed == MENU_CONTROL_B && !(g_pInterfaceMgr && g_pInterfaceMgr->IsMessageBoxShown())) {
        Resume();
        return;
    }
    XMenuListEx::Update();
    if (const char* entry = AcceptedEntry(*this, GetMenuPressedControl()))
        Accept(entry);
}

void XPauseMenu::Accept(const char* entry)
{
    if (std::strcmp(entry, "Option_Resume") == 0) {
        Resume();
    } else if (std::strcmp(entry, "Option_Retry") == 0) {
        PlayCue(kCueSelect);
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->ShowMessage(XMessageScreen::kRetryLevel, this);
    } else if (std::strcmp(entry, "Option_Progress") == 0) {
        OpenScreenByName("ProgressScreen", true);
    } else if (std::strcmp(entry, "Option_Options") == 0) {
        OpenScreenByName("Options_screen", true);
    } else if (std::strcmp(entry, "Option_Leaderboards") == 0) {
        // Without a game manager the campaign board is used.
        const bool campaign = !g_pGameMgr || g_pGameMgr->IsCampaignMode();
        auto* board = g_pInterfaceMgr ? XCast<XSingleLeaderboardScreen>(g_pInterfaceMgr->FindInterfaceScreen(
                                            campaign ? "LeaderboardSP" : "LeaderboardAttack",
                                            TypeId::XSingleLeaderboardScreen))
                                      : nullptr;
        if (IsLoggedOn() && board) {
            // Prepared before it is opened, with the current area or null when there is no scene.
            board->Prepare(g_pScene ? g_pScene->GetCurrentArea() : nullptr, XSingleLeaderboardScreen::FROM_LIST, false,
                           false);
            OpenScreen(board, true);
        }
    } else if (std::strcmp(entry, "Option_Achievements") == 0) {
        if (g_pSteamWorksMgr)
            g_pSteamWorksMgr->ActivateOverlay(kOverlayAchievements);
    } else if (std::strcmp(entry, "Option_SkipTutorial") == 0) {
        // The start area and the player reset come first, then the level clock and the pause are
        // cleared, and StartLevel comes last so that it finds all of this in place.
        if (XMenuHost* host = GetHost()) {
            host->SetStartArea("UH3");
            host->ResetPlayerForTutorialSkip();
        }
        if (g_pGameMgr)
            g_pGameMgr->SetLevelClockStarted(false);
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->SetPaused(false, false);
        if (XMenuHost* host = GetHost())
            host->StartLevel();
    } else if (std::strcmp(entry, "Option_Quit") == 0) {
        PlayCue(kCueSelect);
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->ShowMessage(0, this);
    }
}

// Unpauses, then takes one of two ways out. A menu opened from another screen that still exists
// goes back to it and leaves the input, game mode and music alone. Otherwise the cursor is hidden,
// old input is dropped, the area's music is started and play goes on with no current screen.
void XPauseMenu::Resume()
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->SetPaused(false, false);
    PlayCue(kCueBack);
    XSceneObject* back = m_openedFromMenu ? m_returnScreen.Resolve() : nullptr;
    if (back) {
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->SetCurrentScreen(back, true);
        return;
    }
    if (XMenuHost* host = GetHost())
        host->ShowCursor(false);
    // Restarts the click timers and clears the global control state, so what was pressed in the
    // menu does not carry over into play.
    if (g_pControlMgr) {
        for (XRealTimer& timer : g_pControlMgr->m_MouseClickTimer)
            timer.Start();
        g_pControlMgr->GetGlobalState().Clear();
        // The press that resumed is still this frame's, and the world runs in this frame too: the
        // player's pause control must not take it and open the menu again.
        g_pControlMgr->StartInputLockout();
    }
    // Back to single-player play, unless this is a network match: that goes on as one, or this
    // copy would stop playing its part in it.
    if (!g_pGameMgr || !g_pGameMgr->IsNetworkGame())
        SetGameMode(XGameMgr::MODE_SINGLE);
    const XScene* scene = XScene::Current();
    const XArea* area = scene ? scene->GetCurrentArea() : nullptr;
    if (area && g_pGameSound) {
        // A negative index means the bank has no such cue, and the music is then left as it is.
        const int cue = g_pGameSound->GetCueIndex(SOUND_BANK_MUSIC, area->GetMusicCueName());
        if (cue >= 0)
            g_pGameSound->PlayMusic(cue);
    }
    if (g_pInterfaceMgr) {
        g_pInterfaceMgr->ShowMainHudOnly();
        g_pInterfaceMgr->SetCurrentScreen(nullptr, true);
    }
}

// Resume runs first to close the menu and release the pause. HUD, scene timers and player are then
// put back before StartLevel, so the level does not begin with leftovers of the failed try.
void XPauseMenu::Retry()
{
    PlayCue(kCueSelect);
    Resume();
    if (g_pMainHud)
        g_pMainHud->ResetHud();
    if (XScene* scene = XScene::Current())
        scene->RemoveAllIGCTimers();
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->SetPaused(false, false);
    if (XMenuHost* host = GetHost())
        host->ResetPlayerForRetry();
    if (g_pGameMgr) {
        g_pGameMgr->StopCameraCycle();
        g_pGameMgr->StartLevel(true);
    }
    // Restarted once more after the level start, so the timers count from here and not from the
    // earlier Resume.
    if (g_pControlMgr) {
        for (XRealTimer& timer : g_pControlMgr->m_MouseClickTimer)
            timer.Start();
    }
}

void XPauseMenu::OnMessageBoxResult(int kind, int button)
{
    // Acts only on "A" in the retry box; any other answer leaves the pause menu open.
    if (kind == XMessageScreen::kRetryLevel && button == MENU_CONTROL_A)
        Retry();
}
