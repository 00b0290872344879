/*
 * Connects the hosts held as members of an XEngineWin32 to the managers, globals and statics that
 * call through them, and later disconnects them. Both directions walk one table, so a host added
 * as a single row gets its install and its undo together. The row functions keep no state and take
 * the engine as an argument, so the same table serves whichever engine is passed. A manager whose
 * global is null is skipped and not tried again, so a manager made after Install stays without its
 * host.
 */
#include "app/XEngineHosts.h"

#include "app/XEngineWin32.h"
#include "camera/XCameraMgr.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/actors/XActorHost.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/items/XDestructibleActionHost.h"
#include "hud/XInterfaceMgr.h"
#include "input/XControlMgrWin32.h"
#include "menus/XMenuHost.h"
#include "menus/XMenuScreen.h"
#include "net/XDistributedObjectManager.h"
#include "scene/XSceneWin32.h"
#include "script/XScriptSystem.h"

#include <iterator>

using E = XEngineWin32;

// Built on the first call and kept for the life of the process, so the returned pointer stays
// valid. Each undo compares addresses before it clears: if engine B installed after engine A,
// uninstalling A finds B's host in the slot and leaves it alone.
const XEngineHosts::Row* XEngineHosts::Rows(int& count)
{
    // Each layer's manager may be gone by the time the engine uninstalls (its host went with it);
    // a host that is not this engine's is left where it is.
    static const Row kRows[] = {
        {"scene",
         [](E& e) { if (g_pScene) g_pScene->SetHost(&e.m_SceneHost); },
         [](E& e) { if (g_pScene && &g_pScene->GetHost() == &e.m_SceneHost) g_pScene->SetHost(nullptr); }},
        {"cameras",
         [](E& e) { if (g_pCameraMgr) g_pCameraMgr->SetHost(&e.m_CameraHost); },
         [](E& e) { if (g_pCameraMgr && &g_pCameraMgr->GetHost() == &e.m_CameraHost) g_pCameraMgr->SetHost(nullptr); }},
        {"scripts",
         [](E& e) { if (g_pScriptSystem) g_pScriptSystem->SetHost(&e.m_ScriptHost); },
         [](E& e) { if (g_pScriptSystem && &g_pScriptSystem->Host() == &e.m_ScriptHost) g_pScriptSystem->SetHost(nullptr); }},
        {"input",
         [](E& e) { if (g_pControlMgr) g_pControlMgr->SetHost(&e.m_InputHost); },
         [](E& e) { if (g_pControlMgr && &g_pControlMgr->GetHost() == &e.m_InputHost) g_pControlMgr->SetHost(nullptr); }},
        {"distributed objects",
         [](E& e) { if (g_pDistributedObjectMgr) g_pDistributedObjectMgr->SetHost(&e.m_DistributedHost); },
         [](E& e) {
             // GetHost gives a pointer here, while the scene, camera, script and input managers
             // give a reference, hence no address-of on the left side.
             if (g_pDistributedObjectMgr && g_pDistributedObjectMgr->GetHost() == &e.m_DistributedHost)
                 g_pDistributedObjectMgr->SetHost(nullptr);
         }},
        {"destructible actions",
         [](E& e) { XDestructibleActionHost::Publish(&e.m_DestructibleHost); },
         [](E& e) { if (XDestructibleActionHost::Get() == &e.m_DestructibleHost) XDestructibleActionHost::Publish(nullptr); }},
        {"actors",
         [](E& e) { g_pActorHost = &e.m_ActorHost; },
         [](E& e) { if (g_pActorHost == &e.m_ActorHost) g_pActorHost = nullptr; }},
        {"game flow",
         [](E& e) { if (g_pGameMgr) g_pGameMgr->SetFlowHost(&e.m_GameFlowHost); },
         [](E& e) { if (g_pGameMgr && g_pGameMgr->GetFlowHost() == &e.m_GameFlowHost) g_pGameMgr->SetFlowHost(nullptr); }},
        {"game HUD link",
         [](E& e) { if (g_pGameMgr) g_pGameMgr->SetHudLink(&e.m_GameHudLink); },
         [](E& e) { if (g_pGameMgr && g_pGameMgr->GetHudLink() == &e.m_GameHudLink) g_pGameMgr->SetHudLink(nullptr); }},
        {"interface",
         [](E& e) { if (g_pInterfaceMgr) g_pInterfaceMgr->SetHost(&e.m_InterfaceHost); },
         [](E& e) { if (g_pInterfaceMgr && g_pInterfaceMgr->GetHost() == &e.m_InterfaceHost) g_pInterfaceMgr->SetHost(nullptr); }},
        {"menus",
         [](E& e) { XMenuScreen::SetHost(&e.m_MenuHost); },
         [](E& e) { if (XMenuScreen::GetHost() == &e.m_MenuHost) XMenuScreen::SetHost(nullptr); }},
    };
    // Taken from the array, so a new row needs no second edit; the eleven rows here give 11.
    count = int(std::size(kRows));
    return kRows;
}

void XEngineHosts::Install(XEngineWin32& engine)
{
    int count = 0;
    const Row* rows = Rows(count);
    for (int i = 0; i < count; ++i)
        rows[i].install(engine);
    // Counts table rows, not hosts in place: a row skipped for a null manager is still included.
    TraceMessage("install %d hosts", count);
}

void XEngineHosts::Uninstall(XEngineWin32& engine)
{
    int count = 0;
    const Row* rows = Rows(count);
    // The test reads i before lowering it, so 11 rows run from index 10 (menus) down to 0 (scene).
    for (int i = count; i-- > 0;)
        rows[i].uninstall(engine);
    TraceMessage("uninstall %d hosts", count);
}
