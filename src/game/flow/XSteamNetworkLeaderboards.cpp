/*
 * Connects the network manager's leaderboard interface to XSteamLeaderboards, turning a player's
 * statistics into the integers of an upload and shaping the rows it hands out.
 */
#include "game/flow/XSteamNetworkLeaderboards.h"

#include "core/XGlobalManagers.h"
#include "game/actors/XPlayerStats.h"
#include "game/flow/XGameMgrWin32.h"

#include <cmath>

namespace {

constexpr int kScabGroup = 18;  // scab plants destroyed over scab plants in the level

} // namespace

XLeaderboardUploadDetails XSteamNetworkLeaderboards::MakeUploadDetails(const XPlayerStats& statistics)
{
    XLeaderboardUploadDetails details;
    details.m_nTotalScore = statistics.totalScore;
    details.m_nTimeMs = int32_t(statistics.levelTimeMs);
    // The details are 32-bit integers, so the ratio travels in ten-thousandths: 0.3333 is sent as
    // 3333, and XSteamLeaderboards divides it again when it reads rows.
    details.m_nScabRatio = int32_t(std::lround(double(statistics.GetRatio(kScabGroup)) * 10000.0));
    details.m_nCombo = int32_t(statistics.longestCombo);
    details.m_nStars = statistics.CountStars();
    details.m_nDifficulty = statistics.difficulty;
    return details;
}

int XSteamNetworkLeaderboards::GetPlayMode() const
{
    // Without a game manager the mode falls back to campaign.
    return g_pGameMgr ? g_pGameMgr->GetPlayMode() : 0;
}

void XSteamNetworkLeaderboards::UploadScore(int board, int subBoard, int value, const XPlayerStats& statistics)
{
    m_leaderboards.UploadScore(board, subBoard, value, MakeUploadDetails(statistics));
}

bool XSteamNetworkLeaderboards::GetEntry(int index, XLeaderboardRow& out, bool summary) const
{
    XLeaderboardRow row;
    if (!m_leaderboards.GetEntry(index, row))
        return false;
    // A summary row keeps the attachment the caller already had in out and clears the campaign
    // details.
    if (summary) {
        row.m_nAttachment = out.m_nAttachment;
        row.m_fTime = 0.0;
        row.m_fScabRatio = 0.0;
        row.m_nCombo = 0;
        row.m_nStars = 0;
        row.m_nDifficulty = 0;
    }
    out = row;
    return true;
}
