/*
 * Drives a menu of area icons on a map, one of them highlighted at a time. Activate collects the
 * icons that pass the region filter and picks the first highlight; after that, clicks and stick
 * moves read in Update end in SelectArea, which refreshes the area's texts and may start a request
 * for friends' scores. Update polls that request, and RenderHudObjs draws the rows once they have
 * arrived. A click or stick move to another icon first cancels a request still pending. The region
 * filter has to be set before Activate, because the icons are filtered only there.
 */
#include "menus/XMapScreen.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "game/flow/XAwardMgr.h"
#include "game/flow/XProfileData.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "game/actors/XProgressOwner.h"
#include "hud/XMapImageObject.h"
#include "hud/XScrollBoxObject.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XSteamWorksMgr.h"
#include "menus/XGameModeScreen.h"
#include "menus/XLeaderboardScreens.h"
#include "menus/XMapScreens.h"
#include "menus/XMenuHost.h"
#include "menus/XRegionMapScreen.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"
#include "net/XNetworkManagerWin32.h"
#include "scene/XSceneWin32.h"

namespace {

bool LoggedOn()
{
    return g_pSteamWorksMgr && g_pSteamWorksMgr->IsLoggedOn();
}

XGameMgrWin32* GameMgr()
{
    // The cast gives null both for a missing manager and for one of another type, so callers test
    // the result once.
    return dynamic_cast<XGameMgrWin32*>(g_pGameMgr);
}

}  // namespace

XMapScreen::XMapScreen()
{
    SetTraitDefaults();
}

XMapScreen::~XMapScreen() = default;

const XTraitAttributeLink& XMapScreen::ClassTraits()
{
    using C = XMapScreen;
    // Built on the first call and chained to the parent's traits. The maximum distance is in the
    // units of the icons' placement, since PickIcon compares it with differences of left and top.
    static const TTraitTable traits{XMenuScreen::ClassTraits(),
        TDefaultTraitAttributes{"Map.Select.Maximum Distance", &C::m_maxDistance, 300},
        XboolTraitAttribute{"Map.Select.Active Only", &C::m_activeOnly, false},
        TDefaultTraitAttributes{"Map.Force Region (Sped Only)", &C::m_forceRegion, -1},
    };
    return traits.Link();
}

void XMapScreen::ShowText(const char* name, const char* key)
{
    if (auto* text = XCast<XTextObject>(FindChild(name, TypeId::XTextObject)))
        text->SetStringId(key, true);
}

// Looks the area up by name on each call instead of keeping a pointer. An icon may be highlighted
// and still give null here, when its area name is empty or there is no scene, so callers check the
// area as well as the icon.
XArea* XMapScreen::HighlightedArea() const
{
    if (!m_highlighted || !g_pScene || !*m_highlighted->GetMapAreaName())
        return nullptr;
    return g_pScene->FindArea(m_highlighted->GetMapAreaName());
}

void XMapScreen::Activate()
{
    XMenuScreen::Activate();
    if (auto* friends = XCast<XScrollBoxObject>(FindChild("Friends", TypeId::XScrollBoxObject)))
        friends->Init(false, false, -1);
    if (g_pScene)
        g_pScene->SetCurrentArea(nullptr, 0);
    // The old highlight must go before SelectArea runs below: selecting the icon that is already
    // highlighted simulates a press of A, so returning to the same icon would otherwise choose its
    // area.
    m_highlighted = nullptr;
    m_friendsPending = m_friendsReceived = false;
    for (const char* name : {"Area_Desc", "InfoBkgd", "PreviewImage"})
        if (XSceneObject* child = FindChild(name, TypeId::XSceneObject))
            child->SetVisible(false);
    m_bookOpen = false;
    ShowText("Info", "book_moreinfo");

    m_icons.clear();
    // A negative filter takes every icon; with filter 2 only icons of region index 2 are taken.
    // The others are hidden and left out of m_icons, so neither a click nor the stick can reach
    // them. The list holds plain pointers to children and has to be rebuilt if the children
    // change.
    auto take = [this](XSceneObject* object) {
        auto* icon = XCast<XMapImageObject>(object);
        if (!icon)
            return;
        const bool shown = m_regionFilter < 0 || icon->GetRegionIndex() == m_regionFilter;
        icon->SetVisible(shown);
        if (shown)
            m_icons.push_back(icon);
    };
    // Icons are looked for among the direct children and one level down inside menu groups, no
    // deeper.
    for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
        take(child.Get());
        if (DynamicCast(child.Get(), TypeId::XMenuGroup))
            if (auto* group = XCast<XObjectMgr>(child.Get()))
                for (const TAutoPtr<XSceneObject>& inner : group->GetChildren())
                    take(inner.Get());
    }
    // The highlight is chosen in three steps: the remembered area if its icon passed the filter,
    // else the first unlocked area not yet completed, else the first icon in the list. With no
    // icons at all the highlight stays null, which the other methods allow for.
    XMapImageObject* first = nullptr;
    if (m_restore && m_rememberedArea >= 0)
        for (XMapImageObject* icon : m_icons)
            if (icon->GetAreaIndex(0) == m_rememberedArea)
                first = icon;
    if (!first)
        for (XMapImageObject* icon : m_icons)
            if (!first && icon->IsAreaUnlocked() && !icon->IsAreaComplete(icon->GetAreaIndex(0)))
                first = icon;
    if (!first && !m_icons.empty())
        first = m_icons.front();
    if (first)
        SelectArea(first);
    CheckAwards();
}

// Needs both the profile and the local player's progress, and does nothing if either is absent.
// The champion award is credited area by area, while the completionist award is credited once,
// when the whole set is there.
void XMapScreen::CheckAwards() const
{
    XMenuHost* host = GetHost();
    XProfileData* profile = host ? host->GetProfile() : nullptr;
    XInterfaceHost* ui = g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
    const XProgressOwner* progress = ui ? ui->GetLocalPlayerProgress() : nullptr;
    if (!profile || !progress)
        return;
    // Every campaign area won on hard with five stars, and a best time in every attack mode of
    // every area.
    if (XAward* champion = profile->GetAwards().FindAward(AWARD_ACHV_EPIC_CHAMPION))
        for (int area = 0; area < kCampaignAreas; ++area) {
            const XPlayerStats& record = profile->GetSinglePlayer().GetLevelRecord(area);
            if (progress->IsAreaCompleted(area) && record.CountStars() == XPlayerStats::kStars && record.difficulty == 2)
                champion->AddProgress(area, true);
        }
    // A best time of 0 counts as not set. With 23 areas and attack modes 1 to 3 there are 69 times
    // to check, and the first missing one ends both loops.
    bool everyTime = true;
    for (int area = 0; area < kCampaignAreas && everyTime; ++area)
        for (int mode = 1; mode <= 3 && everyTime; ++mode)
            everyTime = profile->GetAttackModes().GetBestTime(area, mode) > 0.0f;
    if (everyTime)
        if (XAward* completionist = profile->GetAwards().FindAward(AWARD_ACHV_COMPLETIONIST))
            completionist->AddProgress(1, true);
}

void XMapScreen::RememberSelection(bool on)
{
    m_restore = on;
    // Without a highlight, or when switched off, the area becomes -1, which Activate treats as
    // nothing to restore.
    m_rememberedArea = on && m_highlighted ? m_highlighted->GetAreaIndex(0) : -1;
}

// The key is applied only when the text is shown, so callers may pass an empty key together with
// false for a missing area or region.
void XMapScreen::ShowKey(const char* name, const char* key, bool shown)
{
    auto* text = XCast<XTextObject>(FindChild(name, TypeId::XTextObject));
    if (!text)
        return;
    text->SetVisible(shown);
    if (shown)
        text->SetStringId(key, true);
}

// Every change to a new highlight goes through here, so the icons' selected state, the texts and
// the score request stay in step. A null icon is ignored and keeps the current selection.
void XMapScreen::SelectArea(XMapImageObject* icon)
{
    if (!icon)
        return;
    // Selecting the highlighted icon again stands for choosing it. It is passed on as a simulated
    // A press rather than a direct call to ChooseArea, and the refresh below still runs.
    if (icon == m_highlighted && g_pControlMgr)
        g_pControlMgr->SimulateControlPress(XGAMEPAD_CONTROL_A);
    for (XMapImageObject* other : m_icons)
        other->SetSelected(other == icon);
    // Set before the lookup, because HighlightedArea reads this member.
    m_highlighted = icon;
    XArea* area = HighlightedArea();
    const XRegion* region = area ? XCast<XRegion>(area->GetOwnerObject()) : nullptr;
    const bool unlocked = icon->IsAreaUnlocked();
    // The name and region are shown for locked areas too; only the book title requires the area to
    // be unlocked.
    ShowKey("Area_selected", area ? area->GetAreaNameKey() : "", area && *area->GetAreaNameKey());
    ShowKey("Region_selected", region ? region->GetRegionText() : "", region && *region->GetRegionText());
    ShowKey("Area_book", area ? area->GetBookTextKey() : "", unlocked && area && *area->GetBookTextKey());
    // The book's description and picture are filled in even while the book is closed, because
    // ToggleBook changes only their visibility.
    if (auto* description = XCast<XTextObject>(FindChild("Area_Desc", TypeId::XTextObject));
        description && area && *area->GetBookDescriptionKey())
        description->SetStringId(area->GetBookDescriptionKey(), true);
    if (auto* preview = XCast<XImageObject>(FindChild("PreviewImage", TypeId::XImageObject));
        preview && area && !area->GetPreviewImage().IsEmpty())
        preview->SetImage(area->GetPreviewImageName());

    // The index is -1 when the icon has no area in the scene, and the rank and attack times are
    // then left alone.
    const int index = area && g_pScene ? g_pScene->GetAreaIndex(area) : -1;
    if (index >= 0) {
        const bool completed = icon->IsAreaComplete(index);
        if (auto* rank = XCast<XTextObject>(FindChild("Rank", TypeId::XTextObject))) {
            if (unlocked)
                rank->SetText(ShowAreaInfo(*area, index, completed).c_str(), kTextColorUnset);
            else
                rank->SetStringId("map_area_locked", true);
        }
        if (XSceneObject* modes = FindChild("AttackModes", TypeId::XMenuGroup))
            modes->SetVisible(completed);
        XMenuHost* host = GetHost();
        XProfileData* profile = host ? host->GetProfile() : nullptr;
        if (completed && profile) {
            const char* kTimes[] = {"AttackScabTime", "AttackEssenceTime", "AttackBrainTime"};
            // Attack modes count from 1 and the widget names from 0, so mode 2 writes to
            // AttackEssenceTime. A mode without a time shows as 0:00.000.
            for (int mode = 1; mode <= 3; ++mode)
                if (auto* time = XCast<XTextObject>(FindChild(kTimes[mode - 1], TypeId::XTextObject))) {
                    const std::string text = mapscreen::FormatBestTime(profile->GetAttackModes().GetBestTime(index, mode));
                    time->SetText(std::u16string(text.begin(), text.end()).c_str(), kTextColorUnset);
                }
        }
    }
    // These flags are cleared without telling the network manager, so StepSelection, and Update
    // for a click on another icon, call CancelFriendsRequest first. The pending flag then takes
    // the result of the new request, so a request that did not start is not polled.
    m_friendsPending = m_friendsReceived = false;
    const int iconIndex = icon->GetAreaIndex(0);
    if (iconIndex >= 0 && icon->IsAreaComplete(iconIndex) && LoggedOn())
        if (XGameMgrWin32* game = GameMgr())
            m_friendsPending = game->RequestAreaLeaderboardScores(icon->GetMapAreaName());
}

std::u16string XMapScreen::ShowAreaInfo(const XArea& area, int index, bool completed) const
{
    mapscreen::AreaInfo info;
    info.completed = completed;
    info.bonusLevel = area.IsBonusLevel();
    XInterfaceHost* ui = g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
    const XProgressOwner* progress = ui ? ui->GetLocalPlayerProgress() : nullptr;
    // Par time follows the local player's current difficulty, or 0 without a player, whereas the
    // difficulty shown for a completed area comes from its saved record.
    info.parSeconds = area.GetParTime(progress ? progress->GetDifficulty() : 0);
    info.experience = area.GetExperiencePoints();
    XMenuHost* host = GetHost();
    XProfileData* profile = host ? host->GetProfile() : nullptr;
    if (completed && profile) {
        const XPlayerStats& record = profile->GetSinglePlayer().GetLevelRecord(index);
        info.stars = record.CountStars();
        info.difficulty = record.difficulty;
        const XAward* chain = profile->GetAwards().FindAward(AWARD_ACHV_GREEN_THUMB);
        info.perfectChain = chain && chain->IsPartEarned(index);
    }
    return mapscreen::AreaInfoText(info, [](const char* key) { return GetHudText(key); });
}

// True means the caller may go on, also when nothing is pending or the player is logged off. On
// false the request is still running and the caller must keep the current selection.
bool XMapScreen::CancelFriendsRequest()
{
    if (!m_friendsPending || !LoggedOn())
        return true;
    auto* network = dynamic_cast<XNetworkManagerWin32*>(g_pNetworkMgr);
    if (!network || !network->CancelRequest())
        return false;
    m_friendsPending = false;
    return true;
}

void XMapScreen::OpenLeaderboards()
{
    if (!m_highlighted || !HighlightedArea() || !LoggedOn() || !m_highlighted->IsAreaUnlocked())
        return;
    if (!CancelFriendsRequest() || !g_pInterfaceMgr)
        return;
    auto* campaign = XCast<XSingleLeaderboardScreen>(
        g_pInterfaceMgr->FindInterfaceScreen("LeaderboardSP", TypeId::XSingleLeaderboardScreen));
    auto* attack = XCast<XSingleLeaderboardScreen>(
        g_pInterfaceMgr->FindInterfaceScreen("LeaderboardAttack", TypeId::XSingleLeaderboardScreen));
    // Both boards must exist before the selection is remembered or either board is prepared, so a
    // missing screen leaves both untouched.
    if (!campaign || !attack)
        return;
    // Lets Activate highlight the same area again when the player comes back from the
    // leaderboards.
    RememberSelection(true);
    campaign->Prepare(HighlightedArea(), XSingleLeaderboardScreen::FROM_MAP, false, false);
    attack->Prepare(HighlightedArea(), XSingleLeaderboardScreen::FROM_MAP, false, false);
    if (auto* modes = XCast<XGameModeScreen>(g_pInterfaceMgr->FindInterfaceScreen("GameModeScreen", TypeId::XGameModeScreen))) {
        modes->SetPurpose(XGameModeScreen::AREA_LEADERBOARDS);
        OpenScreen(modes, true);
    }
}

// Prompt visibility is worked out again on each render, so logging on or off shows without a new
// selection.
void XMapScreen::RenderHudObjs()
{
    XMenuScreen::RenderHudObjs();
    const bool loggedOn = LoggedOn();
    const bool unlocked = m_highlighted && m_highlighted->IsAreaUnlocked();
    if (m_highlighted && HighlightedArea()) {
        // The filter limit of 4 is tested again in Update for the Y button; change both together,
        // or the prompt and the button will disagree.
        if (XSceneObject* info = FindChild("Info", TypeId::XTextObject))
            info->SetVisible(unlocked && m_regionFilter < 4);
        if (XSceneObject* boards = FindChild("Leaderboard", TypeId::XTextObject))
            boards->SetVisible(loggedOn && unlocked);
    }
    if (m_highlighted)
        if (XSceneObject* next = FindChild("Continue", TypeId::XTextObject))
            next->SetVisible(unlocked);
    const XGameMgrWin32* game = GameMgr();
    const int index = m_highlighted ? m_highlighted->GetAreaIndex(0) : -1;
    // An index of 0 or more implies a highlight, so the pointer is used only after that test.
    const bool rows = index >= 0 && m_highlighted->IsAreaComplete(index) && loggedOn && m_friendsReceived && game &&
                      game->GetFirstRowValue() > 0;
    if (XSceneObject* extras = FindChild("Extras", TypeId::XMenuGroup))
        extras->SetVisible(rows);
    if (!rows)
        return;
    if (auto* friends = XCast<XScrollBoxObject>(FindChild("Friends", TypeId::XScrollBoxObject)))
        leaderboard::DrawCachedRows(*friends, false);
}

void XMapScreen::StepSelection(int sector)
{
    if (!m_highlighted || !CancelFriendsRequest())
        return;
    // One entry is added per icon in the order of m_icons, so the index returned by PickIcon can
    // be used directly on m_icons.
    std::vector<mapscreen::Icon> icons;
    int highlighted = -1;
    for (XMapImageObject* icon : m_icons) {
        if (icon == m_highlighted)
            highlighted = int(icons.size());
        icons.push_back({icon->GetPlacement().left, icon->GetPlacement().top, !icon->IsAreaUnlocked()});
    }
    const int found = mapscreen::PickIcon(icons, highlighted, sector, m_maxDistance.Get(), m_activeOnly.Get());
    if (found < 0)
        return;
    if (XPlayerUser* player = XPlayerUser::Local())
        player->SetOwnBoardValue(0);
    SelectArea(m_icons[size_t(found)]);
    if (g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
    // Set only after a real move. Update then ignores the stick until it is back in the centre, so
    // one push moves the highlight by one icon.
    m_stickHeld = true;
}

bool XMapScreen::ChooseArea()
{
    // A locked area, or an icon without an area name, is refused here and the menu host is left
    // unchanged.
    if (!m_highlighted || !*m_highlighted->GetMapAreaName() || !m_highlighted->IsAreaUnlocked()) {
        PlayCue(11);
        return false;
    }
    XMenuHost* host = GetHost();
    if (host) {
        // The host learns the start area, and whether it is a replay, before the game mode screen
        // opens.
        host->SetReplaying(m_highlighted->IsAreaComplete(m_highlighted->GetAreaIndex(0)));
        host->SetStartArea(m_highlighted->GetMapAreaName());
    }
    if (g_pGameSound)
        g_pGameSound->PlayMenuSelectSound();
    auto* modes = g_pInterfaceMgr ? XCast<XGameModeScreen>(g_pInterfaceMgr->FindInterfaceScreen("GameModeScreen", TypeId::XGameModeScreen))
                                  : nullptr;
    if (modes) {
        modes->SetPurpose(XGameModeScreen::PLAY);
        OpenScreen(modes, true);
    }
    return true;
}

void XMapScreen::ToggleBook()
{
    m_bookOpen = !m_bookOpen;
    for (const char* name : {"Area_Desc", "PreviewImage", "InfoBkgd"})
        if (XSceneObject* child = FindChild(name, TypeId::XSceneObject))
            child->SetVisible(m_bookOpen);
    ShowText("Info", m_bookOpen ? "book_lessinfo" : "book_moreinfo");
}

// The order matters: clicks first, then the score request, then the two waits for release, then
// stick and buttons. Since the waits return early, placing them above the request would stop
// scores from arriving while a control is held.
void XMapScreen::Update()
{
    XMenuScreen::Update();
    if (!g_pControlMgr)
        return;
    // A click on an icon highlights it (a click on the highlighted one chooses it).
    if (!m_bookOpen)
        for (XMapImageObject* icon : m_icons) {
            if (!icon->IsClicked())
                continue;
            // If the pending request can't be cancelled the click is dropped, and the highlight
            // stays with the area the scores belong to.
            if (icon != m_highlighted && !CancelFriendsRequest())
                break;
            SelectArea(icon);
            if (g_pGameSound)
                g_pGameSound->PlayMenuScrollSound();
            break;
        }
    XControllerState& state = g_pControlMgr->GetGlobalState();
    const int pressed = g_pControlMgr->GetPressedControl(state);
    // The six sectors must match the division by 6 in PickIcon; -1 means no direction.
    const int sector = g_pControlMgr->GetStickSector(6, 0.9f, 0.0f, state);
    if (LoggedOn()) {
        // There is no return after the cancel, so the same press of B can still leave the screen
        // further down.
        if (pressed == XGAMEPAD_CONTROL_B && m_friendsPending && !m_bookOpen)
            CancelFriendsRequest();
        XGameMgrWin32* game = GameMgr();
        if (m_friendsPending && game && game->CheckLeaderboardScores()) {
            // Moving from pending to received makes this run once per request, so the list is
            // sized and scrolled back to its start only when new scores arrive.
            m_friendsPending = false;
            m_friendsReceived = true;
            if (game->GetFirstRowValue() > 0)
                if (auto* friends = XCast<XScrollBoxObject>(FindChild("Friends", TypeId::XScrollBoxObject))) {
                    friends->SetRowCount(unsigned(game->GetLeaderboardRowCount()));
                    friends->ResetScroll();
                }
        }
    }
    if (m_waitForRelease) {
        if (pressed == XGAMEPAD_CONTROL_NONE)
            m_waitForRelease = false;
        return;
    }
    if (m_stickHeld) {
        if (sector == -1)
            m_stickHeld = false;
        return;
    }
    // An open book blocks the stick but not the buttons. A frame that moves the highlight handles
    // no button.
    if (!m_bookOpen && sector != -1) {
        StepSelection(sector);
        return;
    }
    if (pressed == XGAMEPAD_CONTROL_A) {
        ChooseArea();
    } else if (pressed == XGAMEPAD_CONTROL_B) {
        // B closes an open book first and leaves the screen only when the book is closed.
        if (m_bookOpen) {
            ToggleBook();
            if (g_pGameSound)
                g_pGameSound->PlayMenuBackSound();
        } else {
            if (auto* regions = XCast<XRegionMapScreen>(GetBackScreen()))
                regions->SetKeepSelection(true);
            OpenScreen(nullptr, true);
        }
    } else if (pressed == XGAMEPAD_CONTROL_X) {
        OpenLeaderboards();
    } else if (pressed == XGAMEPAD_CONTROL_Y) {
        if (m_highlighted && m_highlighted->IsAreaUnlocked() && HighlightedArea() && m_regionFilter < 4) {
            ToggleBook();
            if (g_pGameSound) {
                // Read after the toggle, so this is the new state: the select sound for opening,
                // the back sound for closing.
                if (m_bookOpen)
                    g_pGameSound->PlayMenuSelectSound();
                else
                    g_pGameSound->PlayMenuBackSound();
            }
        }
        // Set even when the book could not be toggled. Stick and buttons are then ignored until a
        // frame with no control pressed.
        m_waitForRelease = true;
    }
}
