#pragma once
// XInterfaceMgr, the game's one screen manager (g_pInterfaceMgr): created in the engine's first
// creation step, deleted with the engine. It decides which screen shows: a menu screen of the
// scene's interface container (menu mode) or a HUD manager of its HUD container (HUD mode); it
// keeps the current screen, the background (underlay) of the current menu and the message box
// that overlays everything; routes HUD events to the logics of the elements on screen; pauses
// and resumes the game; and runs the front end's screen changes.
//
// Screens belong to the scene: the manager holds them by handle and looks them up by name and
// type id when it needs them, so a screen destroyed with its container is never used and a
// missing one makes only the operation that wanted it do nothing (answering null). Without a
// message box ("Messages") the interface runs with no overlay. Only the run-time container is
// owned. Game thread only; the window's message handling writes the mouse position.

#include "core/XTimer.h"
#include "hud/XHudLogic.h"
#include "objects/XContainer.h"
#include "objects/XObjectHandle.h"

#include <cstdint>
#include <memory>
#include <vector>

class XHudObjectMgrBase;
class XInterfaceHost;
class XObjectMgr;
class XScene;
class XSceneObject;

// The front-end screen kinds that GotoFrontEnd goes to.
enum XFrontEndScreenKind : int {
    FRONT_END_START_MENU = 0,
    FRONT_END_SINGLE_PLAYER = 1,
    FRONT_END_MULTIPLAYER = 2,
    FRONT_END_ONLINE = 3,
    FRONT_END_REGION_MAP = 4,
    FRONT_END_KIND_COUNT = 5,
};

class XInterfaceMgr {
public:
    XInterfaceMgr();
    virtual ~XInterfaceMgr();
    XInterfaceMgr(const XInterfaceMgr&) = delete;
    XInterfaceMgr& operator=(const XInterfaceMgr&) = delete;

    // What the manager works on: the scene with its two containers (g_pScene when none is set)
    // and the engine's side; both outlive it.
    void SetScene(XScene* scene) { m_pScene = scene; }
    void SetHost(XInterfaceHost* host) { m_pHost = host; }
    XInterfaceHost* GetHost() const { return m_pHost; }

    // screens
    void SetCurrentScreen(XSceneObject* screen, bool reset);
    XSceneObject* GotoScreen(const char* name);
    XSceneObject* GetCurrentScreen() const { return m_currentScreen.Resolve(); }
    XSceneObject* GetPendingScreen() const { return m_pendingScreen.Resolve(); }
    XSceneObject* GetUnderlayScreen() const { return m_underlayScreen.Resolve(); }
    XSceneObject* GetMessageScreen() const { return m_messageScreen.Resolve(); }
    void InitMessageScreen();
    // True while the message box holds a message.
    bool IsMessageBoxShown() const;
    void ShowMessage(int kind, XObjectMgr* caller);
    void ShowKeyboard(const char16_t* text, int32_t value0, int32_t value1, int32_t value2);
    void NotifyMediaComplete();
    XHudObjectMgrBase* ShowMainHudOnly();
    XHudObjectMgrBase* ShowHudByName(const char* name, bool shown);
    void ActivatePuzzleHud(int puzzleType);
    // Every active puzzle HUD made inactive, the rest as they are (a level's end: its results
    // stand alone, not under a trivia still showing its answer).
    void HidePuzzleHuds();
    // Every active HUD manager shown or hidden (ShowHud, and cinema mode hiding them).
    void ShowActiveHuds(bool shown);
    XSceneObject* ShowMovieScreen(int kind, XSceneObject* context);
    XSceneObject* PlaySplashMovie(const char* fileName, bool flag);
    // The screen of a name and type id in the interface container, else null.
    XSceneObject* FindInterfaceScreen(const char* name, int typeId) const;

    // HUD events
    void PostHudEvent(int event, int argument);
    void PostHudEventToScreen(XSceneObject* screen, int event, int argument);
    bool PostHudEventToObject(XSceneObject* object, int event, int argument);

    // the frame
    void Update();
    // The run-time container's second pass; then an exit request left by ReturnToFrontEnd
    // ends the level, once the frame's updates are over.
    void PostUpdate();
    void DoDraw();
    // The run-time container drawn on its own (the world render's HUD pass).
    void DrawRuntimeContainer();

    // pausing
    void SetPaused(bool pause, bool openPauseMenu);
    void OpenPauseMenu();
    void PauseHudBehaviors(bool pause);
    void ResetHudObjects();

    // the front end
    void GotoFrontEnd(bool playLogo, bool attract);
    void ExitToFrontEnd(int kind);
    void ReturnToFrontEnd(int kind);
    void ShowPostLevelScreen(XSceneObject* area, bool showRewards);

    // state the screens read and write
    bool IsMenuMode() const { return m_bMenuMode; }
    bool IsPaused() const { return m_bPaused; }
    bool IsPausedByFocusLoss() const { return m_bPausedByFocusLoss; }
    int GetFrontEndEntryState() const { return m_nFrontEndEntryState; }
    void SetFrontEndEntryState(int state) { m_nFrontEndEntryState = state; }
    int GetExitRequest() const { return m_nExitRequest; }
    int GetReturnToScreenKind() const { return m_nReturnToScreenKind; }
    void SetReturnToScreenKind(int kind) { m_nReturnToScreenKind = kind; }
    bool WasCategoryPlaying(int slot) const { return m_bSoundPauseRecord[slot]; }
    XContainer& GetRuntimeContainer() { return m_runtimeContainer; }

    // The scene's two containers; null without a scene.
    XObjectMgr* GetInterfaceContainer() const;
    XObjectMgr* GetHudContainer() const;

    XContainer m_runtimeContainer;
    int m_nPrevMouseX = 0;
    int m_nPrevMouseY = 0;
    int m_nMouseX = 0;   // virtual-screen units, written by the window's message handling
    int m_nMouseY = 0;
    bool m_bMenuMode = false;
    bool m_bPaused = false;
    bool m_bPausedByFocusLoss = false;
    int m_nFrontEndEntryState = 0;
    int m_nExitRequest = 0;
    int m_nReturnToScreenKind = 0;
    int m_nMenuMusicIndex = 0;
    bool m_bMenuMusicOn = false;
    // Whether Music, SFX and VO were playing when the game paused.
    bool m_bSoundPauseRecord[3] = {};

private:
    // The current screen's frame; with a message box up it sees none of the frame's presses.
    void UpdateUnderMessageBox(XSceneObject& screen, bool boxShown);
    XScene* Scene() const;
    // Event 0 with argument 0 to the current screen (menu mode) or every active HUD manager.
    void PostScreenLoad();
    // Visits every element of every active HUD manager (groups expanded).
    template <class Visit>
    void ForEachActiveHudElement(Visit&& visit);
    template <class Visit>
    void ForEachActiveHud(Visit&& visit);

    // What routing an event to a screen needs, kept per screen and gathered again once an
    // object joined or left a manager, a logic or behaviour changed (an element's logic list
    // handed out for changing counts) or the game mode did: the elements (groups expanded)
    // whose running logic has behaviours, and those behaviours grouped by the event they wait
    // for, each group in screen and list order, so that a post reads only its event's group.
    struct RouteElement {
        XSceneObject* object;
        XHudLogicMgr* logics;
        XHudLogic* logic;
    };
    struct RouteSlot {
        XHudBehavior* behavior;
        uint32_t element;  // in the screen's elements
        uint32_t index;    // in its logic's slots
        uint32_t exclusiveOrder;
        int argument;  // what the event must carry when it uses its argument
    };
    struct EventRoute {
        int event;
        bool usesArgument;
        uint32_t first;  // its group in the screen's run of slots
        uint32_t count;
    };
    struct ScreenRoutes {
        XObjectHandle screen;
        uint64_t treeRevision = 0;
        uint64_t logicRevision = 0;
        int gameMode = 0;
        std::vector<RouteElement> elements;
        std::vector<RouteSlot> slots;
        std::vector<EventRoute> events;
    };
    // The screen's routes, gathered again when they no longer hold.
    ScreenRoutes& RoutesOf(XObjectMgr& screen, int gameMode);
    // Whether a behaviour waiting for the posted event takes it on the element, and the
    // argument it is handed.
    static bool Takes(uint32_t exclusiveOrder, bool usesArgument, int wanted, const XHudLogicMgr& logics,
                      int& argument);
    // The behaviours of the element's running logic that match the event, from slot 'first' on,
    // triggered.
    void RouteToLogic(XSceneObject* object, XHudLogicMgr& logics, XHudLogic& logic, int event, int argument,
                      size_t first = 0);
    std::vector<std::unique_ptr<ScreenRoutes>> m_routes;  // each stays where it is while routed

    XObjectHandle m_currentScreen;
    XObjectHandle m_pendingScreen;
    XObjectHandle m_underlayScreen;
    XObjectHandle m_messageScreen;

    XScene* m_pScene = nullptr;
    XInterfaceHost* m_pHost = nullptr;
};
