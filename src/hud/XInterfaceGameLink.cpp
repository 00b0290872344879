#include "hud/XInterfaceGameLink.h"

#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XMainHudCalls.h"
#include "objects/XHudScreen.h"

XInterfaceMgr* XInterfaceGameLink::Mgr() const
{
    return m_mgr ? m_mgr : g_pInterfaceMgr;
}

void XInterfaceGameLink::ShowOnlyMainHud()
{
    // Made current as well, so the frame leaves menu mode and runs the world; a level starts
    // on a freshly reset main HUD (its weapon display, bars and slots set for the level).
    if (XInterfaceMgr* mgr = Mgr()) {
        mgr->ShowMainHudOnly();
        mgr->SetCurrentScreen(nullptr, true);
    }
}

void XInterfaceGameLink::GotoScreen(const char* name)
{
    // Traced, so that a run's log shows the game flow's screens.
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

void XInterfaceGameLink::HidePuzzleHuds()
{
    if (XInterfaceMgr* mgr = Mgr())
        mgr->HidePuzzleHuds();
}

void XInterfaceGameLink::OpenPauseMenu()
{
    if (XInterfaceMgr* mgr = Mgr())
        mgr->OpenPauseMenu();
}

void XInterfaceGameLink::ClearFadeTexts()
{
    if (XMainHudCalls* hud = XMainHudCalls::Installed())
        hud->ClearFadeTexts();
}

void XInterfaceGameLink::SetResultsFlag(bool shown)
{
    if (XMainHudCalls* hud = XMainHudCalls::Installed())
        hud->SetResultsFlag(shown);
}

void XInterfaceGameLink::ShowWaitingForNextRound(bool shown)
{
    if (XMainHudCalls* hud = XMainHudCalls::Installed())
        hud->ShowWaitingForNextRound(shown);
}

void XInterfaceGameLink::StartStopwatch(float seconds)
{
    if (XMainHudCalls* hud = XMainHudCalls::Installed())
        hud->StartStopwatch(seconds);
}
