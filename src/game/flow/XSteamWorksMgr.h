#pragma once
// XSteamWorksMgr, the game's door to the Steam services (g_pSteamWorksMgr): created and
// initialised by the engine's start, deleted at teardown. It answers for the Steam user
// (logged on, id, name, game language), opens the overlay, knows the per-user folder where
// the video settings, the saved data and the crash reports live, and owns the achievements and
// the leaderboards, which exist whether or not a user is logged on. Game thread only, except
// GetUserFolder, which any thread may call.

#include "core/TAutoPtr.h"
#include "core/XPath.h"
#include "core/XString.h"
#include "game/flow/XSteamAchievements.h"
#include "game/flow/XSteamLeaderboards.h"

#include <cstdint>

class XAwardMgr;
class XGameMgr;

// Told when the Steam overlay opens; the engine pauses a running level there.
class XSteamOverlayListener {
public:
    virtual ~XSteamOverlayListener() = default;
    virtual void OnSteamOverlayOpened() = 0;
};

class XSteamWorksMgr {
public:
    XSteamWorksMgr();
    virtual ~XSteamWorksMgr();
    XSteamWorksMgr(const XSteamWorksMgr&) = delete;
    XSteamWorksMgr& operator=(const XSteamWorksMgr&) = delete;

    // Opens the Steam services on the store in the user folder, unless 'enabled' is false;
    // 'language' is the game language they report. Then makes the achievements and the
    // leaderboards, which read the areas' names from 'areas' (may be null). False when the
    // services stay off.
    bool Init(bool enabled = true, const char* language = "english", const XLeaderboardAreas* areas = nullptr);

    // the user
    bool IsLoggedOn() const;
    uint64_t GetSteamID() const;
    XString GetPersonaName() const;
    // The promotion test of the script function "IsSteamHolidaySaleActive": logged on, a
    // campaign being played or chosen ('game'), and the player's award "Brain Freeze" among
    // 'awards' and not yet earned. False when either is null.
    bool IsHolidaySaleActive(const XGameMgr* game, const XAwardMgr* awards) const;
    // The engine language of the game language the services report (English without them).
    int GetGameLanguage() const;

    // the overlay, by dialog: 0 "Friends", 1 "Community", 2 "Players", 3 "Settings",
    // 4 "OfficialGameGroup", 5 "Achievements"; nothing while it is open already
    void ActivateOverlay(int dialog);
    void ActivateOverlayToUser(uint64_t user);
    bool IsOverlayActive() const { return m_bOverlayActive; }
    void SetOverlayListener(XSteamOverlayListener* listener) { m_pOverlayListener = listener; }

    XSteamAchievements* GetAchievements() const { return m_pAchievements.Get(); }
    XSteamLeaderboards* GetLeaderboards() const { return m_pLeaderboards.Get(); }

    // Handles the services' queued callbacks; once a frame.
    void RunCallbacks();

    // The user's documents folder plus "\Kelsu", created when missing. False (and an empty
    // path) when there is no documents folder or it does not fit.
    static bool GetUserFolder(XPath& out);

private:
    void OnOverlayActivated(bool active);

    steam::CallbackId m_OverlayCallback = 0;
    XAchievementRecord m_AchievementTable[XSteamAchievements::kAchievementCount];
    TAutoPtr<XSteamAchievements> m_pAchievements;
    TAutoPtr<XSteamLeaderboards> m_pLeaderboards;
    XSteamOverlayListener* m_pOverlayListener = nullptr;
    bool m_bOverlayActive = false;
};
