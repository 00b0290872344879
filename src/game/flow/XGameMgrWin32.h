#pragma once
// XGameMgrWin32, the game manager (g_pGameMgr): created in the engine's first creation step,
// deleted at teardown. So far it holds what the frame tick and the input hook read: the game
// mode (1 and 2 change how focus changes are handled) and whether the intro was skipped.
// Game thread only.

class XGameMgrWin32 {
public:
    XGameMgrWin32();
    virtual ~XGameMgrWin32();
    XGameMgrWin32(const XGameMgrWin32&) = delete;
    XGameMgrWin32& operator=(const XGameMgrWin32&) = delete;

    int m_nGameMode = 0;
    bool m_bIntroSkipped = false;
};
