#pragma once
// XSteamWorksMgr, the game's door to the Steam client (g_pSteamWorksMgr): created and
// initialised by the engine's start, deleted at teardown. It also knows the per-user folder
// where the video settings, the saved data and the crash reports live. Game thread only,
// except GetUserFolder, which any thread may call.

#include "core/XPath.h"

class XSteamWorksMgr {
public:
    XSteamWorksMgr();
    virtual ~XSteamWorksMgr();
    XSteamWorksMgr(const XSteamWorksMgr&) = delete;
    XSteamWorksMgr& operator=(const XSteamWorksMgr&) = delete;

    bool Init();
    // The client runs and a user is logged on.
    bool IsAvailable() const;
    // The engine language of the game language the client reports (English without it).
    int GetGameLanguage() const;
    // Handles the client's queued callbacks; once a frame.
    void RunCallbacks();

    // The user's documents folder plus "\Kelsu", created when missing. False (and an empty
    // path) when there is no documents folder or it does not fit.
    static bool GetUserFolder(XPath& out);
};
