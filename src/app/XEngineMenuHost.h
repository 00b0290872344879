#pragma once
// XEngineMenuHost, the engine's side of what the menu screens ask above themselves
// (menus/XMenuHost.h): the interface sounds, the cursor, the application's close, the start
// area and the slow-motion effect. The local player, which the local-player subsystem brings,
// is not there yet: its profile counts as loaded at once, it has no progress, and the resets
// have nobody to reset. Game thread only.

#include "menus/XMenuHost.h"

class XEngineGame;

class XEngineMenuHost : public XMenuHost {
public:
    explicit XEngineMenuHost(XEngineGame& engine) : m_engine(engine) {}

    void PlayInterfaceCue(int cue) override;
    void ShowCursor(bool shown) override;
    void RequestApplicationClose() override;
    void SetStartArea(const char* name) override;
    const char* GetStartArea() const override;
    // The engine enters the start area on its next frame, through the game manager.
    void StartLevel() override;
    bool AreOptionsDisabled() const override { return false; }
    void CancelTimeEffect() override;

    // No local player yet.
    bool IsProfileLoaded() const override { return true; }
    void BeginProfileLoad() override {}
    bool StepProfileLoad() override { return true; }
    int CountLevelsWithProgress() const override { return 0; }
    void ResetProgress() override {}
    void SetReplaying(bool) override {}
    // Kept by the engine for the player to come; the game rules read it from there.
    int GetDifficulty() const override;
    void SetDifficulty(int difficulty) override;
    // Without a player's profile there is nothing to write.
    void BeginProgressSave() override {}
    bool StepProgressSave() override { return true; }
    void ResetPlayerForRetry() override {}
    void ResetPlayerForTutorialSkip() override {}

private:
    XEngineGame& m_engine;
};
