#pragma once
// XEngineWin32, the engine the program runs: its start with the render window, its load, the
// frame it ticks and its teardown, all on the game thread. The run flags are also written by
// the application thread (under the engine lock) and by the render window's close.

#include "app/XEngineGame.h"
#include "app/XEngineEffectView.h"
#include "app/XEngineActorHost.h"
#include "app/XEngineDestructibleHost.h"
#include "app/XEngineDistributedHost.h"
#include "app/XEngineLeaderboardAreas.h"
#include "app/XEngineOverlayPause.h"
#include "app/XEngineSceneHost.h"
#include "app/XLevelFrameCost.h"
#include "objects/XObjectHandle.h"
#include "app/XStringTable.h"
#include "core/TAutoPtr.h"
#include "fx/XPostProcessMgr.h"
#include "game/flow/XSteamNetworkLeaderboards.h"
#include "movie/XMovieRendererGraphics.h"
#include "net/XNetworkTransport.h"
#include "render/XGraphics.h"
#include "render/XTexture.h"
#include "resources/XResourceGroup.h"

#include <atomic>
#include <string>

class XArea;

class XEngineWin32 final : public XEngineGame {
public:
    XEngineWin32();
    // Tears the managers down in order (see the source).
    ~XEngineWin32() override;

    // Steam, the timing log, the resource manager, the graphics device, the mesh table and
    // the particle manager, in that order. False, with nothing after it made, when the
    // resource manager does not start (it traced why).
    // Starts the resource manager and the graphics device, then loads every effect (which
    // throws QDV_EXCEPTION_TYPE 1 when an effect file is missing or bad).
    bool InitWithWindow(const XGraphicsWindow& window);
    // Everything the game needs before its first frame. Failures throw the engine exception.
    bool Load();
    // One frame; nothing unless running. Called with the engine lock held.
    void Tick();
    // Draws the loading screen on every fifth call.
    void LoadingScreenTick();
    void LoadNextLoadingImage();
    void LoadProfiles() override;
    // The question database of the puzzles (g_pQuestionDatabase).
    void LoadQuestionDatabase();
    void SetAreaName(const char* name);
    // The next frame enters the area named by m_strAreaName (the first area of the scene when
    // no area has that name): the game manager's area change, until it has its own.
    void RequestAreaChange() { m_bAreaChangePending = true; }
    // With the flag, a load whose interface has an attract screen shows the front end instead
    // of entering the area; the menus start the level.
    void SetStartAtFrontEnd(bool frontEnd) { m_bStartAtFrontEnd = frontEnd; }
    bool EnterRequestedArea();
    // Before a level entered without the front end: the profile, so that its saves keep it.
    void ReadProfileBeforePlay();
    // Makes the loading screen current for the area about to load; false when none is shown.
    bool ShowAreaLoadingScreen();
    // Before the first world frame of an area newly current (however it was entered) is drawn:
    // that frame drawn unseen, in slices of about kPreparationSliceSeconds with a frame of the
    // loading screen between them, so the loading screen keeps moving however long the device
    // takes to make what the area needs.
    void PrepareAreaFrame();
    static constexpr int kAreaPreparationDraws = 2;
    static constexpr double kPreparationSliceSeconds = 0.15;
    // Activates or deactivates the images under a screen (nothing for null).
    static void SetScreenImagesActive(XSceneObject* screen, bool active);
    // One frame while content loads after the first load: the interface frame, the time step
    // and the frame counter.
    void RunLoadingFrame();
    void ShareLocalPlayerName(XNetworkManager& network);
    void TraceLocalPlayer() const;
    void TraceNetworkPlayers() const;
    void TraceCombatants() const;

    const char* GetLoadingImageName() const;

    std::atomic<bool> m_bWorldRunning{false};
    // The name the session this copy hosts or joined was last said to play under.
    std::string m_strTracedPlayerName;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bLoaded{false};
    bool m_bMinimized = false;
    bool m_bMusicHeldByMinimize = false;   // the music category was paused for a minimised window
    XString m_strLanguageName{"English"};
    XString m_strPreviousAreaName;
    XResourceGroup m_GlobalGroup;
    int m_nLoadingImage = 0;
    TAutoPtr<XTexture> m_pLoadingTexture;  // null when the image could not be made
    bool m_bStartAtFrontEnd = false;
    int m_nLoadingScreenTicks = 0;
    int m_nLoadingScreenDraws = 0;
    bool m_bAreaChangePending = false;
    bool m_bAreaLoadingShown = false;
    // The loading screen the last area change showed, drawn again while that area's first
    // frame is prepared; none when the area came without one.
    XObjectHandle m_hPreparationScreen;
    // An area whose files failed to load was not entered: the world has no area to run, so the
    // game thread ends the program as a failed load (set by the game thread, taken by it).
    std::atomic<bool> m_bAreaLoadFailed{false};
    // The scene's localized texts; they live here, above the scene, for the HUD, menus and
    // scripts that read them.
    XStringTable m_DialogsTable;
    XStringTable m_HudTable;
    XEngineSceneHost m_SceneHost{*this};
    XEngineActorHost m_ActorHost{*this};
    XEngineDestructibleHost m_DestructibleHost;
    // What the effects read of the frame, published while they are loaded.
    XEngineEffectView m_EffectView;
    // The shadow maps and post-processing passes, made and released with the device's effects.
    XPostProcessMgr m_PostProcess;
    // The leaderboards' names of the scene's areas.
    XEngineLeaderboardAreas m_LeaderboardAreas;
    // Pauses a running level when the Steam overlay opens.
    XEngineOverlayPause m_OverlayPause;
    TAutoPtr<XSteamNetworkLeaderboards> m_pNetworkLeaderboards;  // the network manager's
    TAutoPtr<XNetworkTransport> m_pNetworkTransport;             // on the run options' port
    XEngineDistributedHost m_DistributedHost;
    // The movie manager draws through it; it goes with the movie manager.
    XMovieRendererGraphics m_MovieRenderer;
    // What entering an area costs: its load and its first frames, traced.
    XLevelFrameCost m_LevelFrameCost;
    // The area whose first frame was prepared; its name too, as a later area may be made at the
    // same address.
    const XArea* m_pPreparedArea = nullptr;
    XString m_strPreparedArea;

private:
    void LoadEffects();
};

// The user-data system pumps it while a synchronous save or load waits.
void UserDataWaitCallback();
