#include "app/XEngineSceneHost.h"

#include "app/XEngineWin32.h"
#include "core/XGlobalManagers.h"
#include "hud/XInterfaceMgr.h"
#include "render/XGraphics.h"

bool XEngineSceneHost::IsArchiveMode() const
{
    return m_engine.IsArchiveMode();
}

bool XEngineSceneHost::IsEngineLoaded() const
{
    return m_engine.m_bLoaded;
}

bool XEngineSceneHost::IsMediaError() const
{
    return m_engine.m_bMediaError;
}

bool XEngineSceneHost::IsLoadingScreenActive() const
{
    return g_pGraphics && g_pGraphics->IsLoadingScreenActive();
}

void XEngineSceneHost::SetWorldRunning(bool running)
{
    m_engine.m_bWorldRunning = running;
}

const char* XEngineSceneHost::GetAreaName() const
{
    return m_engine.m_strAreaName.GetText();
}

void XEngineSceneHost::SetAreaName(const char* name)
{
    m_engine.m_strAreaName = name ? name : "";
}

void XEngineSceneHost::RestartAreaChangeTimer()
{
    m_engine.RequestAreaChange();
}

void XEngineSceneHost::ReportException(int kind, const char* fileName)
{
    XEngine::ReportException(kind, fileName);
}

float XEngineSceneHost::GetGameTime() const
{
    return m_engine.m_Clocks.m_fGameTime;
}

bool XEngineSceneHost::IsInterfaceMenuMode() const
{
    return g_pInterfaceMgr && g_pInterfaceMgr->m_bInterfaceMode;
}

bool XEngineSceneHost::IsInterfacePaused() const
{
    return g_pInterfaceMgr && g_pInterfaceMgr->m_bPaused;
}

XSceneObject* XEngineSceneHost::GetMessageScreen() const
{
    return g_pInterfaceMgr ? g_pInterfaceMgr->m_pMessageScreen : nullptr;
}
