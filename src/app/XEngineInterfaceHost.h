#pragma once
// XEngineInterfaceHost, the engine's side of what the interface asks above itself
// (hud/XInterfaceHost.h): the engine's widescreen flag and string tables, the party's local
// player (its progress, replay flag, experience award, score, control, camera and cinema
// callback) and the effects volume of the engine's profile block, which is the player's.
// Game thread only.

#include "hud/XInterfaceHost.h"

class XEngineGame;

class XEngineInterfaceHost : public XInterfaceHost {
public:
    explicit XEngineInterfaceHost(XEngineGame& engine) : m_engine(engine) {}

    bool IsWideScreen() const override;
    const char16_t* GetLocalizedText(const char* key, bool hudTable) const override;
    uint32_t GetLocalizedTextColor(const char* key, bool hudTable) const override;
    XCamera* GetLocalPlayerCamera() const override;
    void RestoreLocalPlayerForPause() override;
    bool IsLocalPlayerReplaying() const override;
    int GetLocalPlayerXPAward() const override;
    const XProgressOwner* GetLocalPlayerProgress() const override;
    int GetLocalPlayerEffectsVolume() const override;
    void AddLocalPlayerScore(int points, int category) override;
    void EnableLocalPlayerControl(bool enable) override;
    bool HasLocalPlayerCinemaCallback() const override;
    void SkipLocalPlayerCinema() override;

private:
    XEngineGame& m_engine;
};
