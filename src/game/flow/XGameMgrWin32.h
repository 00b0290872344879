#pragma once
// XGameMgrWin32, the program's game manager (g_pGameMgr): created in the engine's first
// creation step, deleted at teardown. Over XGameMgr it keeps up to three leaderboard rows read
// from the network manager's friends' entries, and starts a level by first bringing its area
// in (the loading screen while another area is made current). The row requests go through the
// program's network manager (g_pNetworkMgr, an XNetworkManagerWin32) and need the Steam user
// logged on (g_pSteamWorksMgr); without either a request is refused. Game thread only.

#include "game/flow/XGameMgr.h"
#include "game/flow/XSteamLeaderboards.h"

#include <cstdint>

static_assert(sizeof(XLeaderboardRow) == 80, "a leaderboard row is 80 bytes");

class XGameMgrWin32 : public XGameMgr {
public:
    static constexpr int kMaxRows = 3;

    explicit XGameMgrWin32(uint32_t seed = 0);
    ~XGameMgrWin32() override;

    void StartLevel(bool restart) override;
    void ReadLeaderboardRows() override;
    int GetLeaderboardRowCount() const override { return m_nRowCount; }
    int64_t GetFirstRowValue() const override { return m_nRowCount > 0 ? m_rows[0].m_nScore : 0; }
    bool IsFirstRowEmpty() const override { return m_nRowCount == 0 || (m_nRowCount == 1 && m_rows[0].m_nScore == 0); }

    // Asks for the friends' entries of 'board' (the play mode is the sub-board); true when the
    // request is under way. The rows are cleared meanwhile.
    bool RequestLeaderboardScores(int board);
    // The board of the area: its running index over all regions.
    bool RequestAreaLeaderboardScores(const char* areaName);
    // True once, when the pending request has answered and its rows are read.
    bool CheckLeaderboardScores();
    bool IsRequestPending() const { return m_bRequestPending; }
    bool GetLeaderboardRow(int index, XLeaderboardRow& out) const;

    bool m_bIntroSkipped = false;

protected:
    XLeaderboardRow m_rows[kMaxRows];
    int m_nRowCount = 0;
    bool m_bRequestPending = false;
};
