#pragma once
// Every global manager pointer of the program, in one place. Each is set when its object is
// created (in the order the engine creates them) and cleared when it is deleted; code on the
// game thread reaches the managers through them. g_pApp and g_pMainFrame belong to the
// application thread. The classes are only declared here, so any subsystem may include this.

class CPCApp;
class CMainFrame;
class XGraphics;
class GfxDevice;
class XEngineWin32;
class XSteamWorksMgr;
class XMeshLookup;
class XParticleMgr;
class XCameraMgr;
class XFontSystem;
class XInterfaceMgr;
class XPhysXSystem;
class XSceneWin32;
class XControlMgrWin32;
class XGameMgrWin32;
class QuestionDatabase;
class XParty;
class XSceneLightList;
class XAI;
class XCombatAI;
class XAmmunitionMgr;
class XDecalMgr;
class XGameSound;
class XSceneSound;
class XInventory;
class XVarStore;
class XDistributedObjectManager;
class XBinkMovieMgrWin32;
class Win32UserDataSystem;
class XNetworkManager;
class XHudScreen;
class XObjectRegistry;
class XFrameStateHash;
class XResourceMgr;
class XThreadTimingLog;
class XMessageManager;
class XNetworkTransport;
class XNetworkSystemClock;
struct XEngineClocks;
class XActorHost;
struct lua_State;
class XScriptFactory;
class XScriptSystem;

extern CPCApp* g_pApp;
extern CMainFrame* g_pMainFrame;
extern XGraphics* g_pGraphics;
extern GfxDevice* g_pGfxDevice;  // the device every renderer uses, made by the graphics object
extern XEngineWin32* g_pEngine;
extern XSteamWorksMgr* g_pSteamWorksMgr;
extern XMeshLookup* g_pMeshTable;  // the renderer's XMeshTable
extern XParticleMgr* g_pParticleMgr;
extern XCameraMgr* g_pCameraMgr;
extern XFontSystem* g_pTextBatch;
extern XInterfaceMgr* g_pInterfaceMgr;
extern XPhysXSystem* g_pPhysics;
extern XSceneWin32* g_pScene;
extern XControlMgrWin32* g_pControlMgr;
extern XGameMgrWin32* g_pGameMgr;
extern XParty* g_pParty;
extern XActorHost* g_pActorHost;  // what the actors ask of the game above them, set by the engine
extern XSceneLightList* g_pSceneLightList;
extern XAI* g_pAI;
extern XCombatAI* g_pCombatAI;  // the AI manager as the combat zones and waypoint graphs see it, set by it
extern XAmmunitionMgr* g_pAmmunitionMgr;
extern XDecalMgr* g_pDecalMgr;
extern XGameSound* g_pGameSound;
extern XSceneSound* g_pSceneSound;  // the game sound as the world's objects see it, set by it
extern XInventory* g_pInventory;
extern XVarStore* g_pVarStore;
extern XDistributedObjectManager* g_pDistributedObjectMgr;
extern XBinkMovieMgrWin32* g_pMovieMgr;
extern Win32UserDataSystem* g_pUserDataSystem;
extern XNetworkManager* g_pNetworkMgr;
extern XHudScreen* g_pMainHud;
extern QuestionDatabase* g_pQuestionDatabase;  // the puzzles' questions, made by the engine's load
extern XObjectRegistry* g_pObjectRegistry;  // the scene objects' handles and queued events
extern XFrameStateHash* g_pFrameStateHash;  // where subsystems add their state to the frame hash

// The engine's clocks; null until an engine (or a test) installs its own, and the timers then
// read 0.
extern XEngineClocks* g_pEngineClocks;
// The engine's global Lua state, opened and closed with the script system (script/XScriptSystem.h).
extern lua_State* g_pGlobalLuaState;
extern XScriptFactory* g_pScriptFactory;  // makes objects' scripts; set by the script system
extern XScriptSystem* g_pScriptSystem;
// The client size of the main window, as the shell and the video settings file choose it.
extern int g_nClientWidth;
extern int g_nClientHeight;

// The process-wide services. Each class's GetInstance answers the object published here and,
// while none is, the process's own (made on first use); a test publishes a fresh one.
extern XResourceMgr* g_pResourceMgr;
extern XThreadTimingLog* g_pThreadTimingLog;
extern XMessageManager* g_pMessageMgr;
extern XNetworkTransport* g_pNetworkTransport;
extern XNetworkSystemClock* g_pNetworkSystemClock;
