#pragma once
// XGameMgrWin32, the game manager (g_pGameMgr): created in the engine's first creation step,
// deleted at teardown. So far it holds what the frame tick, the input hook and the interface
// read: the game mode (1 and 2 change how focus changes are handled), the play mode (0 is the
// campaign), the game state (0 none, 1 playing, 2 level over, 3 results left) and whether the
// intro was skipped. Game thread only.

class XGameMgrWin32 {
public:
    XGameMgrWin32();
    virtual ~XGameMgrWin32();
    XGameMgrWin32(const XGameMgrWin32&) = delete;
    XGameMgrWin32& operator=(const XGameMgrWin32&) = delete;

    int GetGameMode() const { return m_nGameMode; }
    void SetGameMode(int mode) { m_nGameMode = mode; }
    int GetPlayMode() const { return m_nPlayMode; }
    void SetPlayMode(int mode) { m_nPlayMode = mode; }
    int GetGameState() const { return m_nGameState; }
    void SetGameState(int state) { m_nGameState = state; }
    // Game mode 1 or 4 and play mode 0.
    bool IsCampaignMode() const { return (m_nGameMode == 1 || m_nGameMode == 4) && m_nPlayMode == 0; }
    bool IsLevelOver() const { return m_bLevelOver; }
    // Leaves the level: no game state, the level-over flag set.
    void QuitLevel();

    int m_nGameMode = 1;
    int m_nPlayMode = 0;
    int m_nGameState = 0;
    bool m_bLevelOver = false;
    bool m_bIntroSkipped = false;
};
