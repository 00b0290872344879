/*
 * Connects the game to the steam layer. Init turns its arguments and the user folder into the
 * options for steam::Init, then builds the achievements and leaderboards on top, so neither may be
 * used before it. RunCallbacks pumps the layer's events, and the overlay event registered in the
 * constructor keeps m_bOverlayActive, which gates both ways of opening the overlay.
 */
#include "game/flow/XSteamWorksMgr.h"

#include "core/XResourcePaths.h"
#include "game/flow/XAwardMgr.h"
#include "game/flow/XGameMgr.h"
#include "platform/os/UserFolders.h"
#include "platform/steam/SteamServices.h"

#include <iterator>

namespace {

const char* const kOverlayDialogs[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup",
                                       "Achievements"};

} // namespace

XSteamWorksMgr::XSteamWorksMgr()
{
    // The lambda captures 'this', so the id is kept for the destructor to unregister it.
    m_OverlayCallback = steam::Listen<steam::GameOverlayActivated>(
        [this](const steam::GameOverlayActivated& overlay) { OnOverlayActivated(overlay.active != 0); });
}

XSteamWorksMgr::~XSteamWorksMgr()
{
    // Both objects go before steam::Shutdown, so neither outlives the services it was made over.
    m_pAchievements.Reset();
    m_pLeaderboards.Reset();
    steam::Shutdown();
    steam::Unlisten(m_OverlayCallback);
}

bool XSteamWorksMgr::Init(bool enabled, const char* language, const XLeaderboardAreas* areas)
{
    steam::Options options;
    options.enabled = enabled;
    options.language = language ? language : "english";
    XPath folder;
    // Without a user folder there is nowhere to keep the store: the services stay off.
    if (enabled && GetUserFolder(folder))
        options.userFolder = folder.GetText();
    else
        options.enabled = false;
    const bool started = steam::Init(options);
    // The table must be filled before it is handed to XSteamAchievements below.
    XSteamAchievements::FillGameTable(m_AchievementTable);
    m_pAchievements.Reset(new XSteamAchievements(m_AchievementTable, XSteamAchievements::kAchievementCount));
    m_pLeaderboards.Reset(new XSteamLeaderboards(areas));
    return started;
}

bool XSteamWorksMgr::IsLoggedOn() const
{
    return steam::IsUserLoggedOn();
}

uint64_t XSteamWorksMgr::GetSteamID() const
{
    return steam::GetSteamID();
}

XString XSteamWorksMgr::GetPersonaName() const
{
    return XString(steam::GetPersonaName().c_str());
}

bool XSteamWorksMgr::IsHolidaySaleActive(const XGameMgr* game, const XAwardMgr* awards) const
{
    if (!IsLoggedOn() || !game || !game->IsCampaignMode() || !awards)
        return false;
    const XAward* award = awards->FindAward(AWARD_ACHV_BRAIN_FREEZE);
    return award && !award->IsEarned();
}

int XSteamWorksMgr::GetGameLanguage() const
{
    return IsLoggedOn() ? LanguageFromSteamName(steam::GetCurrentGameLanguage()) : 0;
}

void XSteamWorksMgr::ActivateOverlay(int dialog)
{
    // With six names, dialog 6 or -1 opens nothing.
    if (m_bOverlayActive || dialog < 0 || dialog >= static_cast<int>(std::size(kOverlayDialogs)))
        return;
    steam::ActivateGameOverlay(kOverlayDialogs[dialog]);
}

void XSteamWorksMgr::ActivateOverlayToUser(uint64_t user)
{
    if (!m_bOverlayActive)
        steam::ActivateGameOverlayToUser("steamid", user);
}

void XSteamWorksMgr::OnOverlayActivated(bool active)
{
    // Worked out before the flag is overwritten: a second "active" in a row does not tell the
    // listener again.
    const bool opened = active && !m_bOverlayActive;
    m_bOverlayActive = active;
    if (opened && m_pOverlayListener)
        m_pOverlayListener->OnSteamOverlayOpened();
}

void XSteamWorksMgr::RunCallbacks()
{
    steam::RunCallbacks();
}

bool XSteamWorksMgr::GetUserFolder(XPath& out)
{
    out.Set("");
    const std::string documents = os::GetDocumentsFolder();
    if (documents.empty() || !os::CreateFolderTree(documents + "/Kelsu"))
        return false;
    // A path that fits only in part is cleared, so the bare documents folder is not returned.
    if (!out.Set(documents.c_str()) || !out.Append("\\Kelsu")) {
        out.Set("");
        return false;
    }
    return true;
}
