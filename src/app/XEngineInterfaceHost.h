#pragma once
// XEngineInterfaceHost, the engine's side of what the interface asks above itself
// (hud/XInterfaceHost.h): the engine's widescreen flag, and the local player, which the
// local-player subsystem brings; until then there is no player camera to hand the view back
// to and no replay flag or experience award to read. Game thread only.

#include "hud/XInterfaceHost.h"

class XEngine;

class XEngineInterfaceHost : public XInterfaceHost {
public:
    explicit XEngineInterfaceHost(XEngine& engine) : m_engine(engine) {}

    bool IsWideScreen() const override;
    const char16_t* GetLocalizedText(const char* key, bool hudTable) const override;
    // No local player yet: none of these has anyone to ask.
    XCamera* GetLocalPlayerCamera() const override { return nullptr; }
    void RestoreLocalPlayerForPause() override {}
    bool IsLocalPlayerReplaying() const override { return false; }
    int GetLocalPlayerXPAward() const override { return 0; }
    // Waits for the local player's score.
    void AddLocalPlayerScore(int, int) override {}
    // Wait for the local player's control and cinema callback.
    void EnableLocalPlayerControl(bool) override {}
    bool HasLocalPlayerCinemaCallback() const override { return false; }
    void SkipLocalPlayerCinema() override {}

private:
    XEngine& m_engine;
};
