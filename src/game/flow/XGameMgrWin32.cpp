/*
 * Brings a level's area in around the base start, and keeps a small cache of leaderboard rows. A
 * request clears the cache and marks itself pending; CheckLeaderboardScores, called repeatedly,
 * reads the rows once the network manager is idle again. The getters then see only the first
 * m_nRowCount rows.
 */
#include "game/flow/XGameMgrWin32.h"

#include "core/XGlobalManagers.h"
#include "core/XMemory.h"
#include "core/XTrace.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameFlowHost.h"
#include "game/flow/XSteamWorksMgr.h"
#include "net/XNetworkManagerWin32.h"
#include "scene/XArea.h"
#include "scene/XSceneWin32.h"

XGameMgrWin32::XGameMgrWin32(uint32_t seed) : XGameMgr(seed) {}

XGameMgrWin32::~XGameMgrWin32() = default;

void XGameMgrWin32::StartLevel(bool restart)
{
    // Worked out before anything is loaded and kept, because the start may change the current area
    // and the screen shown must still be hidden afterwards. Restarting the area already current
    // shows no screen.
    const bool loading = m_host && g_pScene
                         && (!g_pScene->GetCurrentArea()
                             || g_pScene->FindArea(m_host->GetPendingAreaName()) != g_pScene->GetCurrentArea());
    if (loading)
        m_host->ShowLoadingScreen(true);
    // An area of no loaded region comes with its region's file; a file that cannot be read
    // leaves the regions as they were, and the base reports the area missing.
    const char* pending = m_host ? m_host->GetPendingAreaName() : nullptr;
    if (pending && *pending && g_pScene && !g_pScene->FindArea(pending)) {
        try {
            g_pScene->LoadSingleRegion();
        } catch (QDV_EXCEPTION_TYPE kind) {
            TraceMessage("the region file of area %s could not be read (%d)", pending, static_cast<int>(kind));
        }
    }
    XGameMgr::StartLevel(restart);
    if (loading)
        m_host->ShowLoadingScreen(false);
}

namespace {

XNetworkManagerWin32* LeaderboardNetwork()
{
    if (!g_pSteamWorksMgr || !g_pSteamWorksMgr->IsLoggedOn())
        return nullptr;
    return dynamic_cast<XNetworkManagerWin32*>(g_pNetworkMgr);
}

}  // namespace

void XGameMgrWin32::ReadLeaderboardRows()
{
    const XNetworkManagerWin32* network = dynamic_cast<XNetworkManagerWin32*>(g_pNetworkMgr);
    int count = network ? network->GetEntryCount() : 0;
    // Clamped to the row array: 7 entries give 3, and -1 gives 0. With no network manager the
    // count is 0, so the loop never touches the null pointer.
    count = count < 0 ? 0 : (count > kMaxRows ? kMaxRows : count);
    // A row the network manager cannot give ends the cache there, so no stale row is counted.
    m_nRowCount = 0;
    while (m_nRowCount < count && network->GetEntry(m_nRowCount, m_rows[m_nRowCount]))
        ++m_nRowCount;
    if (XPlayerUser* player = XPlayerUser::Local())
        player->SetOwnBoardValue(network ? network->GetUserScore() : 0);
}

bool XGameMgrWin32::RequestLeaderboardScores(int board)
{
    // Cleared first, so a refused request leaves nothing pending from an earlier one.
    m_bRequestPending = false;
    XNetworkManagerWin32* network = LeaderboardNetwork();
    if (!network || board < 0)
        return false;
    // Dropped before the request is made, so the old rows are gone even when it fails.
    m_nRowCount = 0;
    if (!network->RequestEntries(board, 0))
        return false;
    m_bRequestPending = true;
    return true;
}

bool XGameMgrWin32::RequestAreaLeaderboardScores(const char* areaName)
{
    if (!areaName || !g_pScene)
        return false;
    return RequestLeaderboardScores(g_pScene->FindAreaIndex(areaName));
}

bool XGameMgrWin32::CheckLeaderboardScores()
{
    // If the user is logged off meanwhile this returns false and the request stays pending.
    const XNetworkManagerWin32* network = LeaderboardNetwork();
    if (!network || !m_bRequestPending || !network->IsLeaderboardIdle())
        return false;
    ReadLeaderboardRows();
    m_bRequestPending = false;
    return true;
}

bool XGameMgrWin32::GetLeaderboardRow(int index, XLeaderboardRow& out) const
{
    // Tested against the rows read, not the array size, since later slots may hold rows of an
    // earlier board. On false, out is untouched.
    if (index < 0 || index >= m_nRowCount)
        return false;
    out = m_rows[index];
    return true;
}
