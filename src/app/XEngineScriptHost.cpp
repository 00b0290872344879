/*
 * Forwards script requests to the engine's global managers, looked up afresh on each call, so a
 * request whose manager is absent returns null or does nothing.
 */
#include "app/XEngineScriptHost.h"

#include "app/CPCApp.h"
#include "app/XEngineWin32.h"
#include "core/XGlobalManagers.h"
#include "hud/XHudObjectMgr.h"
#include "platform/app/ThreadMessages.h"
#include "scene/XSceneWin32.h"

XSceneObject* XEngineScriptHost::FindObject(const char* name, int typeId)
{
    return g_pScene ? g_pScene->FindObject(name, WALK_WHOLE_SCENE | WALK_SUB_MANAGERS, typeId) : nullptr;
}

XSceneObject* XEngineScriptHost::GetCurrentArea()
{
    return g_pScene ? g_pScene->GetCurrentArea() : nullptr;
}

void XEngineScriptHost::SetTimeScale(float scale)
{
    if (g_pEngine)
        g_pEngine->m_fTimeScale = scale;
    // The message carries no scale, only zeros, so the new value is stored in the engine before
    // this is posted.
    if (g_pApp)
        app::PostThreadMessage(g_pApp->GetThreadId(), kMessageTimeScaleChanged, 0, 0);
}

void XEngineScriptHost::AddWaitingScript(XScript* script)
{
    // The main HUD keeps it only while it has lines queued.
    if (auto* hud = dynamic_cast<XHudObjectMgr*>(g_pMainHud))
        hud->AddWaitingScript(script);
}

void XEngineScriptHost::RemoveWaitingScript(XScript* script)
{
    // The cast yields null for a null pointer too, so one test covers both no HUD and one of
    // another type.
    if (auto* hud = dynamic_cast<XHudObjectMgr*>(g_pMainHud))
        hud->RemoveWaitingScript(script);
}
