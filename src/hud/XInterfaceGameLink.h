#pragma once
// XInterfaceGameLink, the interface manager's side of the game manager's HUD link: the screens
// and HUD events go to the interface manager (g_pInterfaceMgr when none is given). The main
// HUD's fade texts, "WaitingForNextRound" object and stopwatch come with the main HUD; until then
// they are recorded here, so the game flow can be followed; the results flag also takes the main
// HUD down. Game thread only.

#include "game/flow/XGameHudLink.h"

class XInterfaceMgr;

class XInterfaceGameLink : public XGameHudLink {
public:
    explicit XInterfaceGameLink(XInterfaceMgr* mgr = nullptr) : m_mgr(mgr) {}

    void ShowOnlyMainHud() override;
    void GotoScreen(const char* name) override;
    void PostHudEvent(int event, int argument) override;
    void ResetHudObjects() override;
    void OpenPauseMenu() override;
    void ClearFadeTexts() override {}
    // The main HUD is not drawn over the results: it goes down with them and comes back when
    // the next level start clears the flag.
    void SetResultsFlag(bool shown) override;
    void ShowWaitingForNextRound(bool shown) override { m_bWaitingShown = shown; }
    void StartStopwatch(float seconds) override { m_fStopwatchStart = seconds; }

    bool IsResultsFlagSet() const { return m_bResultsShown; }
    bool IsWaitingForNextRoundShown() const { return m_bWaitingShown; }
    float GetStopwatchStart() const { return m_fStopwatchStart; }

private:
    XInterfaceMgr* Mgr() const;

    XInterfaceMgr* m_mgr;
    bool m_bResultsShown = false;
    bool m_bWaitingShown = false;
    float m_fStopwatchStart = 0.0f;
};
