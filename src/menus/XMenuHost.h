#pragma once
// XMenuHost, what the menu screens ask of the engine above them: the interface sounds, the
// application window, the engine's start area, and the local player's profile and progress,
// which the local-player subsystem brings. The engine implements it and installs it with
// XMenuScreen::SetHost; without one the screens play nothing and find no player. Game thread
// only.

#include <cstdint>

class XProfileData;
struct XPlayerStats;

class XMenuHost {
public:
    virtual ~XMenuHost() = default;

    // the engine
    // A cue of the "UI" bank.
    virtual void PlayInterfaceCue(int cue) = 0;
    virtual void ShowCursor(bool shown) = 0;
    // The main window is asked to close (the cursor clip released).
    virtual void RequestApplicationClose() = 0;
    // The area the next level starts in.
    virtual void SetStartArea(const char* name) = 0;
    virtual const char* GetStartArea() const = 0;
    // The level of the start area starts (the game manager enters it).
    virtual void StartLevel() = 0;
    // The application runs full screen now.
    virtual bool IsFullScreen() const = 0;
    // The engine holds the options back (the pause menu's "Option_Options").
    virtual bool AreOptionsDisabled() const = 0;
    // A running slow-motion effect ends at once.
    virtual void CancelTimeEffect() = 0;

    // the local player
    // The profile read and load: Begin starts it, Step runs it and answers true once it is over.
    virtual bool IsProfileLoaded() const = 0;
    virtual void BeginProfileLoad() = 0;
    virtual bool StepProfileLoad() = 0;
    // The number of levels with progress.
    virtual int CountLevelsWithProgress() const = 0;
    // Statistics, experience and single-player records back to a new game's.
    virtual void ResetProgress() = 0;
    virtual void SetReplaying(bool replaying) = 0;
    // A new profile of that name made the player's current one.
    enum ProfileResult { PROFILE_CREATED = 0, PROFILE_NAME_TAKEN = 1, PROFILE_REFUSED = 2 };
    virtual ProfileResult CreateProfile(const char16_t* name) = 0;
    // Whether the player has any profile yet (found at the start or made since).
    virtual bool HasProfiles() const = 0;
    // The player's profile block (its settings record and slots); null without one.
    virtual XProfileData* GetProfile() = 0;
    // The two video choices of the player that only the video screen and its file use: the
    // selected display mode's index and full screen (0 or 1).
    virtual uint8_t* GetDisplayModeChoice() = 0;
    virtual uint8_t* GetFullScreenChoice() = 0;
    // 0 easy, 1 medium, 2 hard.
    virtual int GetDifficulty() const = 0;
    virtual void SetDifficulty(int difficulty) = 0;
    // The settings save of the player's profile: Request starts it and answers false when it
    // could not start; Flush serves it a step a frame and answers true once it is over.
    virtual bool RequestSettingsSave() = 0;
    virtual bool FlushSettingsSave() = 0;
    // The progress save: Begin starts it, Step runs it and answers true once it is over.
    virtual void BeginProgressSave() = 0;
    virtual bool StepProgressSave() = 0;
    // A retried level: the player reset with the experience it had at the level start, its
    // deployed and picked-up holograms gone, the camera back in first person.
    virtual void ResetPlayerForRetry() = 0;
    // The tutorial skipped: the player reset, its hologram level raised to 1 when it is 0.
    virtual void ResetPlayerForTutorialSkip() = 0;
    // The statistics of the level the player is in; null without a player.
    virtual const XPlayerStats* GetLevelStatistics() const = 0;
};
