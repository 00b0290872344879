#pragma once
// XEngineMenuHost, the engine's side of what the menu screens ask above themselves
// (menus/XMenuHost.h): the interface sounds, the cursor, the application's close, the start
// area and the slow-motion effect, the profile and progress of the local player (the engine's
// profile block is its profile), its replay flag and its resets for a retry, a new game and a
// skipped tutorial. Game thread only.

#include "game/flow/XProfileData.h"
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
    bool IsFullScreen() const override;
    bool AreOptionsDisabled() const override;
    void CancelTimeEffect() override;

    // The engine's profile block: its settings slot, then the local player's progress, are read
    // once, the first time the start menu asks for the profile.
    bool IsProfileLoaded() const override { return m_bProfileLoaded; }
    void BeginProfileLoad() override;
    bool StepProfileLoad() override;
    // The completed areas of the engine's block, as its last progress save or load left them.
    int CountLevelsWithProgress() const override { return m_profile.GetSinglePlayer().CountLevelFlags(); }
    void ResetProgress() override;
    void SetReplaying(bool replaying) override;
    // The engine's block and choices stand for the player's until the player holds its own.
    XProfileData* GetProfile() override { return &m_profile; }
    // A profile file in the profiles folder, added to the engine's list and made current.
    ProfileResult CreateProfile(const char16_t* name) override;
    bool HasProfiles() const override;
    uint8_t* GetDisplayModeChoice() override { return &m_displayMode; }
    uint8_t* GetFullScreenChoice() override { return &m_fullScreen; }
    // The block at its defaults with the user-data slots' names.
    void InitProfile(const XWString* slotNames);
    // The party's local player holds the engine's block as its profile, and the block copies
    // progress to and from that player; with no local player (or 'unlink') neither holds the
    // other. The scene start links, the engine's teardown unlinks.
    void LinkLocalPlayer(bool unlink = false);
    // The engine's difficulty, which the game rules and the par times read.
    int GetDifficulty() const override;
    void SetDifficulty(int difficulty) override;
    // The local player's progress steps through its profile, the engine's block; without a
    // local player it is done at once.
    bool RequestSettingsSave() override;
    bool FlushSettingsSave() override;
    void BeginProgressSave() override;
    bool StepProgressSave() override;
    void ResetPlayerForRetry() override;
    void ResetPlayerForTutorialSkip() override;
    // The party's first player's.
    const XPlayerStats* GetLevelStatistics() const override;

private:
    XEngineGame& m_engine;
    XProfileData m_profile;
    uint8_t m_displayMode = 0;
    uint8_t m_fullScreen = 0;
    bool m_bProfileLoaded = false;
    bool m_bProgressLoading = false;
};
