#include "app/XEngineFocus.h"

#include "core/XGlobalManagers.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XInterfaceMgr.h"
#include "movie/XBinkMovieMgrWin32.h"
#include "scene/XScene.h"
#include "objects/XObjectScript.h"

namespace {

void SkipIntro()
{
    XHumanoid* first = g_pParty ? g_pParty->GetLocalPlayer() : nullptr;
    if (XObjectScript* script = first ? first->GetScript() : nullptr)
        script->CallHandler("handleSkipIntro");
    if (XScene* scene = XScene::Current())
        scene->RemoveAllIGCTimers();
}

}  // namespace

void ApplyWindowFocus(bool minimised, bool wasMinimised)
{
    const int gameMode = g_pGameMgr ? g_pGameMgr->GetGameMode() : 0;
    if (gameMode == 1) {
        // Once per time the window goes down: the handler is the script's, and a second call
        // every frame while the window stays down would skip whatever follows the intro too.
        if (minimised && !wasMinimised && !(g_pGameMgr && g_pGameMgr->m_bIntroSkipped))
            SkipIntro();
        if (minimised && g_pInterfaceMgr && !g_pInterfaceMgr->IsPaused())
            g_pInterfaceMgr->OpenPauseMenu();
    } else if (gameMode == 2) {
        if (g_pInterfaceMgr && minimised != g_pInterfaceMgr->IsPaused())
            g_pInterfaceMgr->SetPaused(minimised, false);
    } else if (g_pMovieMgr) {
        if (minimised && g_pMovieMgr->IsOpen() && !g_pMovieMgr->IsPaused())
            g_pMovieMgr->SetPaused(true);
        else if (!minimised && g_pMovieMgr->IsPaused())
            g_pMovieMgr->SetPaused(false);
    }
}
