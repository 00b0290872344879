#pragma once
// XInterfaceHost, what the interface asks of the systems above it: the engine's widescreen
// flag and the local player, whom the pause hands the view back to and whose progress the
// screens after a level read. The engine implements it; tests install a double.
// Game thread only.

#include <cstdint>

class XCamera;
class XProgressOwner;

class XInterfaceHost {
public:
    virtual ~XInterfaceHost() = default;

    // the engine
    virtual bool IsWideScreen() const = 0;
    // The text of 'key' in the "Hud" table (hudTable) or the "Dialogs" table; null when the
    // key is missing.
    virtual const char16_t* GetLocalizedText(const char* key, bool hudTable) const = 0;
    // The colour (ARGB) of the entry of 'key' in the same tables; 0 when the key is missing.
    virtual uint32_t GetLocalizedTextColor(const char* key, bool hudTable) const = 0;

    // the local player
    // The player's own camera; null without a local player.
    virtual XCamera* GetLocalPlayerCamera() const = 0;
    // The pause gives the player the view back: visible, its gun shown as its state says and
    // its control enabled.
    virtual void RestoreLocalPlayerForPause() = 0;
    // The chosen area had been completed before.
    virtual bool IsLocalPlayerReplaying() const = 0;
    // The experience award the results screen stored on the player.
    virtual int GetLocalPlayerXPAward() const = 0;
    // The player's campaign progress (area completion flags); null without a local player.
    virtual const XProgressOwner* GetLocalPlayerProgress() const = 0;
    // The player's sound-effect volume setting, 0..100; -1 without a local player.
    virtual int GetLocalPlayerEffectsVolume() const = 0;
    // Adds points to a score category of the local player, with its notification.
    virtual void AddLocalPlayerScore(int points, int category) = 0;
    // The dialog takes the player's control and gives it back.
    virtual void EnableLocalPlayerControl(bool enable) = 0;
    // A cinema callback (the script handler a cinema ends with) is stored on the player.
    virtual bool HasLocalPlayerCinemaCallback() const = 0;
    // The player's cinema skip: the scene's in-game-cinematic timers go and the stored callback
    // is cleared and then called.
    virtual void SkipLocalPlayerCinema() = 0;
};
