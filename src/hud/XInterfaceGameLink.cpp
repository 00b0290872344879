#include "hud/XInterfaceGameLink.h"

#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "hud/XInterfaceMgr.h"

XInterfaceMgr* XInterfaceGameLink::Mgr() const
{
    return m_mgr ? m_mgr : g_pInterfaceMgr;
}

void XInterfaceGameLink::ShowOnlyMainHud()
{
    // Made current as well, so the frame leaves menu mode and runs the world.
    if (XInterfaceMgr* mgr = Mgr()) {
        mgr->ShowMainHudOnly();
        mgr->SetCurrentScreen(nullptr, false);
    }
}

void XInterfaceGameLink::GotoScreen(const char* name)
{
    // The screens after a level come with the menus: the request is traced until then.
    TraceMessage("screen %s requested", name ? name : "");
    if (XInterfaceMgr* mgr = Mgr())
        mgr->GotoScreen(name);
}

void XInterfaceGameLink::PostHudEvent(int event, int argument)
{
    if (XInterfaceMgr* mgr = Mgr())
        mgr->PostHudEvent(event, argument);
}

void XInterfaceGameLink::ResetHudObjects()
{
    if (XInterfaceMgr* mgr = Mgr())
        mgr->ResetHudObjects();
}

void XInterfaceGameLink::OpenPauseMenu()
{
    if (XInterfaceMgr* mgr = Mgr())
        mgr->OpenPauseMenu();
}
