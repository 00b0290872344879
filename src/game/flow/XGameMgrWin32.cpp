#include "game/flow/XGameMgrWin32.h"

#include "core/XGlobalManagers.h"
#include "game/flow/XGameFlowHost.h"
#include "scene/XArea.h"
#include "scene/XSceneWin32.h"

XGameMgrWin32::XGameMgrWin32(uint32_t seed) : XGameMgr(seed) {}

XGameMgrWin32::~XGameMgrWin32() = default;

void XGameMgrWin32::StartLevel(bool restart)
{
    const bool loading = m_host && g_pScene
                         && (!g_pScene->GetCurrentArea()
                             || g_pScene->FindArea(m_host->GetPendingAreaName()) != g_pScene->GetCurrentArea());
    if (loading)
        m_host->ShowLoadingScreen(true);
    // The areas of every region are known once the scene is loaded; an area that is not there
    // is reported by the base and the previous state stays.
    XGameMgr::StartLevel(restart);
    if (loading)
        m_host->ShowLoadingScreen(false);
}

void XGameMgrWin32::ReadLeaderboardRows()
{
    // The entries come from the network manager's leaderboard; there is none yet.
    m_nRowCount = 0;
}

bool XGameMgrWin32::RequestLeaderboardScores(int board)
{
    m_bRequestPending = false;
    if (board < 0)
        return false;
    m_nRowCount = 0;
    return false;
}

bool XGameMgrWin32::RequestAreaLeaderboardScores(const char* areaName)
{
    if (!areaName || !g_pScene)
        return false;
    return RequestLeaderboardScores(g_pScene->FindAreaIndex(areaName));
}

bool XGameMgrWin32::CheckLeaderboardScores()
{
    if (!m_bRequestPending)
        return false;
    ReadLeaderboardRows();
    m_bRequestPending = false;
    return true;
}

bool XGameMgrWin32::GetLeaderboardRow(int index, XLeaderboardRow& out) const
{
    if (index < 0 || index >= m_nRowCount)
        return false;
    out = m_rows[index];
    return true;
}
