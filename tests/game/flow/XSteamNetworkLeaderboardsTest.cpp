// The network manager's leaderboards over the Steam leaderboards: what a campaign upload
// carries beside its score.

#include "game/actors/XPlayerStats.h"
#include "game/flow/XSteamNetworkLeaderboards.h"

#include <gtest/gtest.h>

namespace {

TEST(SteamNetworkLeaderboards, ACampaignUploadCarriesTheRecordsFiveDetails)
{
    XPlayerStats stats;
    stats.Clear();
    stats.totalScore = 4200;
    stats.levelTimeMs = 61000;
    stats.trackedCount[18] = 2;
    stats.trackedTotal[18] = 3;  // two of three scab plants: 6667 after rounding
    stats.longestCombo = 9;
    stats.difficulty = 2;
    stats.stars[0] = 1;
    stats.stars[3] = 1;
    const XLeaderboardUploadDetails details = XSteamNetworkLeaderboards::MakeUploadDetails(stats);
    EXPECT_EQ(details.m_nTotalScore, 4200);
    EXPECT_EQ(details.m_nTimeMs, 61000);
    EXPECT_EQ(details.m_nScabRatio, 6667);
    EXPECT_EQ(details.m_nCombo, 9);
    EXPECT_EQ(details.m_nStars, stats.CountStars());
    EXPECT_EQ(details.m_nDifficulty, 2);

    stats.trackedTotal[18] = 0;  // no scab plants in the level
    EXPECT_EQ(XSteamNetworkLeaderboards::MakeUploadDetails(stats).m_nScabRatio, 0);
}

} // namespace
