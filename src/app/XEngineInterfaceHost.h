#pragma once
// XEngineInterfaceHost, the engine's side of what the interface asks above itself
// (hud/XInterfaceHost.h): the engine's widescreen flag, and the party's local player (its
// progress, control, camera and cinema callback). The replay flag, the experience award, the
// score and the effects volume wait for the player's scoring and profile settings.
// Game thread only.

#include "hud/XInterfaceHost.h"

class XEngine;

class XEngineInterfaceHost : public XInterfaceHost {
public:
    explicit XEngineInterfaceHost(XEngine& engine) : m_engine(engine) {}

    bool IsWideScreen() const override;
    const char16_t* GetLocalizedText(const char* key, bool hudTable) const override;
    XCamera* GetLocalPlayerCamera() const override;
    void RestoreLocalPlayerForPause() override;
    bool IsLocalPlayerReplaying() const override { return false; }
    int GetLocalPlayerXPAward() const override { return 0; }
    const XProgressOwner* GetLocalPlayerProgress() const override;
    int GetLocalPlayerEffectsVolume() const override { return -1; }
    void AddLocalPlayerScore(int, int) override {}
    void EnableLocalPlayerControl(bool enable) override;
    bool HasLocalPlayerCinemaCallback() const override;
    void SkipLocalPlayerCinema() override;

private:
    XEngine& m_engine;
};
