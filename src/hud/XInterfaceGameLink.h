#pragma once
// XInterfaceGameLink, the interface manager's side of the game manager's HUD link: the screens
// and HUD events go to the interface manager (g_pInterfaceMgr when none is given); the fade
// texts, the results flag, "WaitingForNextRound" and the bonus count-down go to the main HUD
// installed (XMainHudCalls::Installed), and do nothing while there is none. Game thread only.

#include "game/flow/XGameHudLink.h"

class XInterfaceMgr;

class XInterfaceGameLink : public XGameHudLink {
public:
    explicit XInterfaceGameLink(XInterfaceMgr* mgr = nullptr) : m_mgr(mgr) {}

    void ShowOnlyMainHud() override;
    void GotoScreen(const char* name) override;
    void PostHudEvent(int event, int argument) override;
    void ResetHudObjects() override;
    void HidePuzzleHuds() override;
    void OpenPauseMenu() override;
    void ClearFadeTexts() override;
    void SetResultsFlag(bool shown) override;
    void ShowWaitingForNextRound(bool shown) override;
    void StartStopwatch(float seconds) override;

private:
    XInterfaceMgr* Mgr() const;

    XInterfaceMgr* m_mgr;
};
