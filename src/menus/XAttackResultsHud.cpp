/*
 * Runs the end screen of a timed level. ResetHud gathers the outcome and hands it to Begin, which
 * builds the browse list, shows the finished area and, for a logged-on user, starts the
 * leaderboard flow. Update advances that flow through RunFlow, then handles saving, leaving and
 * input in that order. Accept starts the save, and a later Update leaves the level once it is
 * done. Update works only while m_begun is set, and m_flowBusy holds back browsing and retry until
 * the leaderboard requests end.
 */
#include "menus/XAttackResultsHud.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "core/XWideFormat.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XAward.h"
#include "game/flow/XAwardMgr.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XProfileData.h"
#include "game/flow/XSteamWorksMgr.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XScrollBoxObject.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XLeaderboardScreens.h"
#include "menus/XMainHud.h"
#include "menus/XMapScreens.h"
#include "menus/XMenuHost.h"
#include "menus/XMenuScreen.h"
#include "menus/XResultsHud.h"
#include "menus/XStatisticsHud.h"
#include "net/XNetworkManagerWin32.h"
#include "scene/XArea.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kModeNames[] = {"gm_normal", "gm_scab", "gm_essence", "gm_brain"};

XNetworkManagerWin32* Network()
{
    return dynamic_cast<XNetworkManagerWin32*>(g_pNetworkMgr);
}

XGameMgrWin32* GameMgr()
{
    return dynamic_cast<XGameMgrWin32*>(g_pGameMgr);
}

XProfileData* Profile()
{
    XMenuHost* host = XMenuScreen::GetHost();
    return host ? host->GetProfile() : nullptr;
}

// The clamp keeps the result usable as an index into the four kModeNames; without a game manager
// it is mode 0.
int PlayMode()
{
    return g_pGameMgr ? std::clamp(g_pGameMgr->GetPlayMode(), 0, 3) : 0;
}

// Widens char by char, which is right for plain ASCII such as a formatted time, but not for UTF-8
// text.
std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

}  // namespace

XAttackResultsHud::XAttackResultsHud()
{
    // Shown only when an attack level's end makes it current.
    SetDisplayed(false);
    SetActive(false);
}

XAttackResultsHud::~XAttackResultsHud() = default;

XArea* XAttackResultsHud::FinishedArea() const
{
    return g_pScene ? g_pScene->GetCurrentArea() : nullptr;
}

// Without a profile this gives 0, which Begin treats as no stored time, so the area stays out of
// the browse list.
float XAttackResultsHud::StoredBestTime(int area) const
{
    const XProfileData* profile = Profile();
    return profile ? const_cast<XProfileData*>(profile)->GetAttackModes().GetBestTime(area, PlayMode()) : 0.0f;
}

// The position can equal the list's size when Begin doesn't find the finished area, so the range
// test here guards the read and gives -1.
int XAttackResultsHud::GetShownArea() const
{
    return m_browsePosition >= 0 && m_browsePosition < int(m_browse.size()) ? m_browse[size_t(m_browsePosition)] : -1;
}

void XAttackResultsHud::ResetHud()
{
    XHudObjectMgr::ResetHud();
    if (g_pInterfaceMgr && g_pInterfaceMgr->IsPaused())
        g_pInterfaceMgr->SetPaused(false, false);
    if (XMenuHost* host = XMenuScreen::GetHost())
        host->CancelTimeEffect();
    if (XMainHud* main = MainHud())
        main->ClearFadeTexts();
    const bool success = g_pGameMgr && g_pGameMgr->IsLevelComplete();
    XArea* area = FinishedArea();
    m_success = success;
    // Without an area there is no index to store or browse by, so Begin is not called.
    if (!area)
        return;
    // Kept for a retry, which hands this value to RestartLevel.
    if (XPlayerUser* player = XPlayerUser::Local())
        m_experienceAtStart = player->GetSpawnExperience();
    // Being logged on here also requires a network manager, because the flow polls it for each
    // answer.
    m_loggedOn = g_pSteamWorksMgr && g_pSteamWorksMgr->IsLoggedOn() && Network();
    Begin(success, g_pScene->GetAreaIndex(area), g_pGameMgr ? g_pGameMgr->GetGameTime() : 0.0f);
}

void XAttackResultsHud::Begin(bool success, int areaIndex, float levelSeconds)
{
    m_begun = true;
    m_success = success;
    // The flags of an earlier result must go before the first Update; a leftover m_leavePending,
    // for one, would leave the level at once.
    m_newBest = m_friendsBeaten = m_waitingForSave = m_leavePending = false;
    m_showingFinished = true;
    m_flowStep = FLOW_IDLE;
    m_flowBusy = false;
    if (g_pGameSound)
        g_pGameSound->PlayCue(SOUND_BANK_UI, success ? XResultsHud::kSuccessCue : XResultsHud::kFailureCue, {});
    m_levelSeconds = levelSeconds;
    m_areaIndex = areaIndex;
    m_browse.clear();
    // The finished area is listed even without a stored time. With stored times for areas 3 and 9
    // and area 5 just finished, the list is 3, 5, 9 and the position is 1.
    for (int area = 0; area < kAreaIndices; ++area)
        if (area == m_areaIndex || StoredBestTime(area) > 0.0f)
            m_browse.push_back(area);
    m_browsePosition = int(std::find(m_browse.begin(), m_browse.end(), m_areaIndex) - m_browse.begin());
    ShowAreaResults(m_areaIndex);
    TraceMessage("attack results of area %d in %s: %s, time %s", m_areaIndex, kModeNames[PlayMode()],
                 success ? "completed" : "failed", mapscreen::FormatBestTime(levelSeconds).c_str());
    if (g_pGameMgr) {
        g_pGameMgr->SetLevelClockStarted(false);
        g_pGameMgr->StartCameraCycle(kCameraCycleTime);
    }
    // Each attack mode has its award for its own region.
    if (success && g_pScene) {
        XArea* area = g_pScene->GetAreaByIndex(m_areaIndex);
        // A missing area gives region -1, which matches none of the award cases below.
        const int region = area ? g_pScene->GetRegionIndex(area->GetRegion()) : -1;
        const int mode = PlayMode();
        int award = -1;
        if (mode == 1 && region == 4)
            award = 42;
        else if (mode == 2 && region == 5)
            award = 43;
        else if (mode == 3 && region == 6)
            award = 44;
        if (XProfileData* profile = Profile(); profile && award >= 0)
            if (XAward* earned = profile->GetAwards().FindAward(award))
                earned->AddProgress(1, true);
    }
    if (!m_loggedOn)
        return;
    m_flowBusy = true;
    XNetworkManagerWin32* network = Network();
    // A failed level has no time to upload, so it goes straight to the friends' rows, as does a
    // success whose entry request is refused.
    m_flowStep = success && network && network->RequestUserEntry(m_areaIndex) ? FLOW_USER_ENTRY : FLOW_FRIENDS;
}

// Shows one area's result. The finished area uses the time just played, even if a better one is
// stored; another area uses its stored time.
void XAttackResultsHud::ShowAreaResults(int area)
{
    const bool finished = area == m_areaIndex;
    m_showingFinished = finished;
    const float seconds = finished ? m_levelSeconds : StoredBestTime(area);
    if (XTextObject* time = Text("Time"))
        time->SetText(Ascii(mapscreen::FormatBestTime(seconds)).c_str(), kTextColorUnset);
    Show("TimeBonus", finished);
    // The bonus belongs to the level just played, so it is hidden and left unfilled for a browsed
    // area.
    if (XTextObject* bonus = Text("TimeBonus"); bonus && finished) {
        const long long collected = g_pGameMgr ? std::llround(g_pGameMgr->GetBonusTime()) : 0;
        const char16_t* format = XMenuScreen::GetHudText("ares_bonus");
        bonus->SetText(XStatisticsHud::FillNumber(format ? format : u"%d", collected).c_str(), kTextColorUnset);
    }
    if (XTextObject* mode = Text("ModeNameVal"))
        mode->SetStringId(kModeNames[PlayMode()], true);
    XArea* shown = g_pScene ? g_pScene->GetAreaByIndex(area) : nullptr;
    if (XTextObject* name = Text("AreaNameVal"); name && shown)
        name->SetStringId(shown->GetAreaNameKey(), true);
    if (!finished && shown)
        if (auto* preview = XCast<XImageObject>(Child("AreaPreview")))
            preview->SetImage(shown->GetPreviewImage().GetText());
    // Another area is in the list only because it has a stored time, so it counts as completed
    // even when the level just played failed.
    if (XTextObject* status = Text("AreaStatusVal"))
        status->SetStringId(m_success || !finished ? "res_status_completed" : "res_time_failed", true);
}

// Takes at most one step for each Update and never blocks: a step whose request is still running
// returns and is tried again at the next Update. Losing the network manager ends the flow, so the
// screen doesn't stay busy.
void XAttackResultsHud::RunFlow()
{
    XNetworkManagerWin32* network = Network();
    if (!network) {
        EndFlow();
        return;
    }
    const int status = network->GetStatus();
    if (m_flowStep == FLOW_USER_ENTRY) {
        if (status == XNetworkManagerWin32::STATUS_USER_ENTRY)
            return;
        // The old score must be read before the upload below, since it is both the time to beat
        // and the one named in the text.
        const int64_t previous = network->GetUserBoardScore(true);
        if (XPlayerUser* player = XPlayerUser::Local())
            player->SetOwnBoardValue(previous);
        // The board counts in milliseconds: 83.25 seconds becomes 83250.
        const long long t = std::llround(double(m_levelSeconds) * 1000.0);
        if (attackresults::IsNewPersonalBest(previous, t)) {
            m_newBest = true;
            if (XTextObject* text = Text("PersonalBest")) {
                const std::u16string best = Ascii(leaderboard::FormatMilliseconds(double(previous)));
                // The first time on the board has no previous one to name.
                const char16_t* format = XMenuScreen::GetHudText(previous > 0 ? "ares_personal_best" : "ares_personal_best_first");
                const char16_t* args[] = {best.c_str()};
                text->SetText(FormatStringArgs(format ? format : u"%s", args, 1, 128).GetText(), kTextColorUnset);
            }
            // Friends' best is beaten when another player leads with a longer time.
            m_friendsBeaten = leaderboard::IsFriendsBestBeaten(g_pSteamWorksMgr ? g_pSteamWorksMgr->GetSteamID() : 0,
                                                               [t](int64_t first) { return first > t; });
            XPlayerStats stats {};
            if (XPlayerUser* player = XPlayerUser::Local())
                stats = player->GetStats();
            // The clamp keeps the 64-bit time within int before the cast.
            network->UploadScore(m_areaIndex, int(std::clamp<long long>(t, 0, INT32_MAX)), 0, stats, 0);
        }
        // The friends step is entered with or without an upload. It waits while one runs, so the
        // rows are requested after the new time has been sent.
        m_flowStep = FLOW_FRIENDS;
        return;
    }
    if (m_flowStep == FLOW_FRIENDS) {
        if (status == XNetworkManagerWin32::STATUS_UPLOAD)
            return;
        XGameMgrWin32* game = GameMgr();
        // A refused request ends the flow here, as no answer would come to wait for.
        if (game && game->RequestLeaderboardScores(m_areaIndex))
            m_flowStep = FLOW_FRIENDS_ROWS;
        else
            EndFlow();
        return;
    }
    if (m_flowStep == FLOW_FRIENDS_ROWS) {
        XGameMgrWin32* game = GameMgr();
        if (game && !game->CheckLeaderboardScores())
            return;
        if (game && m_loggedOn && game->GetLeaderboardRowCount() > 0)
            if (auto* friends = XCast<XScrollBoxObject>(Child("Friends"))) {
                // The row count must be set before drawing, and the scroll starts again from the
                // top for the new rows.
                friends->SetRowCount(unsigned(game->GetLeaderboardRowCount()));
                friends->ResetScroll();
            }
        // EndFlow doesn't touch m_newBest or m_friendsBeaten, so the events below can still read
        // them.
        EndFlow();
        if (g_pInterfaceMgr) {
            if (m_newBest)
                g_pInterfaceMgr->PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, 36);
            if (m_friendsBeaten)
                g_pInterfaceMgr->PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, 37);
        }
        return;
    }
    // A step that matches none of the above ends the flow, so m_flowBusy can't stay set.
    EndFlow();
}

void XAttackResultsHud::EndFlow()
{
    m_flowBusy = false;
    m_flowStep = FLOW_IDLE;
    Show("menu_spinner", false);
    Show("UpdatingMessage", false);
}

// A positive step goes back through the list and any other goes forward, wrapping at both ends.
// Adding count keeps the left side from going negative: with 3 areas, a step of 1 from position 0
// gives (0 + 3 - 1) % 3 = 2.
void XAttackResultsHud::Browse(int step)
{
    if (m_browse.size() < 2 || m_flowBusy)
        return;
    const int count = int(m_browse.size());
    m_browsePosition = step > 0 ? (m_browsePosition + count - 1) % count : (m_browsePosition + 1) % count;
    ShowAreaResults(GetShownArea());
}

void XAttackResultsHud::Accept()
{
    XProfileData* profile = Profile();
    if (m_success && !m_flowBusy && profile) {
        XAttackModeDataMgr& times = profile->GetAttackModes();
        const float stored = times.GetBestTime(m_areaIndex, PlayMode());
        // The store is written only when the kept time differs from the stored one, so a slower
        // run leaves it alone.
        const float kept = attackresults::AcceptedBestTime(stored, m_levelSeconds);
        if (kept != stored)
            times.StoreBestTime(m_areaIndex, PlayMode(), kept);
    }
    if (XMenuHost* host = XMenuScreen::GetHost())
        host->BeginProgressSave();
    // From here Update handles no input until the save is done.
    m_waitingForSave = true;
}

void XAttackResultsHud::Update()
{
    XHudObjectMgr::Update();
    if (!m_begun)
        return;
    if (m_flowBusy)
        RunFlow();
    Show("AreaPreview", !m_showingFinished);
    if (m_waitingForSave) {
        XMenuHost* host = XMenuScreen::GetHost();
        // The notice is asked only after the save has finished, because the || and && stop early.
        // While it holds, the screen stays; without a host there is nothing to wait for.
        if ((!host || host->StepProgressSave()) && !m_saveNotice.Holds(host, this)) {
            m_waitingForSave = false;
            // Leaving is put off to the next Update.
            m_leavePending = true;
        }
        return;
    }
    if (m_leavePending) {
        // Both flags are cleared before LeaveLevel, so the level is left once even if Update runs
        // again.
        m_leavePending = false;
        m_begun = false;
        XResultsHud::LeaveLevel(FinishedArea(), m_success, m_loggedOn);
        return;
    }
    const bool browsable = m_browse.size() >= 2;
    Show("Left", browsable);
    Show("Right", browsable);
    Show("PersonalBest", m_showingFinished && m_newBest);
    Show("FriendsBest", m_showingFinished && m_friendsBeaten);
    XControlMgrWin32* controls = g_pControlMgr;
    if (!controls)
        return;
    XControllerState& state = controls->GetGlobalState();
    const int pressed = controls->GetPressedControl(state);
    // The DPad overrides the general menu direction. Left gives 1 and right gives -1, matching
    // Browse, where a positive step goes back.
    int step = controls->GetMenuDirection(true, true, true, state);
    if (pressed == XGAMEPAD_CONTROL_DPAD_LEFT)
        step = 1;
    else if (pressed == XGAMEPAD_CONTROL_DPAD_RIGHT)
        step = -1;
    if (browsable && !m_flowBusy && step != 0)
        Browse(step);
    if (pressed == XGAMEPAD_CONTROL_A)
        Accept();
    else if (pressed == XGAMEPAD_CONTROL_B && !m_flowBusy && g_pInterfaceMgr)
        g_pInterfaceMgr->ShowMessage(XResultsHud::kRetryMessage, this);
    // The event is cleared once handled, so the same press isn't read again from this state.
    state.controlEvent = 0;
}

void XAttackResultsHud::OnMessageBoxResult(int kind, int button)
{
    // Only button 1 of the retry question restarts; any other answer leaves the screen as it is.
    if (kind != XResultsHud::kRetryMessage || button != 1)
        return;
    // Stops Update from acting on the old result; the next Begin sets it again.
    m_begun = false;
    XResultsHud::RestartLevel(m_experienceAtStart);
    if (g_pGameSound)
        g_pGameSound->PlayMenuSelectSound();
}

void XAttackResultsHud::RenderHudObjs()
{
    XHudObjectMgr::RenderHudObjs();
    if (!m_loggedOn) {
        Show("Extras", false);
        return;
    }
    Show("Extras", true);
    Show("AreaPreview", !m_showingFinished);
    Show("Friends", m_showingFinished);
    Show("FriendTitle", m_showingFinished);
    Show("menu_spinner", m_flowBusy);
    Show("UpdatingMessage", m_flowBusy);
    const XGameMgrWin32* game = GameMgr();
    auto* friends = XCast<XScrollBoxObject>(Child("Friends"));
    // The rows belong to the finished area's board, so they are not drawn over a browsed area or
    // while a request is still filling them.
    if (m_showingFinished && game && !game->IsRequestPending() && !m_flowBusy && friends)
        leaderboard::DrawCachedRows(*friends, true);
}
