#pragma once
// The engine clocks, a scene, a game manager and an interface manager over that scene,
// published as the globals for one test and put back after it.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XInterfaceMgr.h"
#include "objects/XObjectRegistry.h"
#include "scene/XSceneWin32.h"

#include <utility>

struct PublishedGameManagers {
    XObjectRegistry::Scope registry;
    XEngineClocks clocks;
    XEngineClocks* const previousClocks = std::exchange(g_pEngineClocks, &clocks);
    XSceneWin32 scene;
    XGameMgrWin32 gameMgr;
    XInterfaceMgr ui;
    XInterfaceMgr* const previousUi = std::exchange(g_pInterfaceMgr, &ui);
    XGameMgrWin32* const previousGame = std::exchange(g_pGameMgr, &gameMgr);

    PublishedGameManagers() { ui.SetScene(&scene); }
    ~PublishedGameManagers()
    {
        g_pGameMgr = previousGame;
        g_pInterfaceMgr = previousUi;
        g_pEngineClocks = previousClocks;
    }
    PublishedGameManagers(const PublishedGameManagers&) = delete;
    PublishedGameManagers& operator=(const PublishedGameManagers&) = delete;
};
