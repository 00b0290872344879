#pragma once
// XActorHost, what the actors ask of the subsystems above them: the game manager (mode, state,
// level flags, game time, its random draw, scores and awards), the interface manager, the main
// HUD, the AI manager's current zone, the hologram manager and the camera. The engine
// implements it once and publishes it as g_pActorHost; without one (a tool, a bare test) the
// actors run as in single player with nothing above them. Game thread only.

class NetworkMessage;
class XCombatZone;
class XHologramMgr;
class XHumanoid;
class XPlacedObject;
class XPlacedObjectMesh;

class XActorHost {
public:
    // GAME_MODE: 1 is single player.
    static constexpr int kSinglePlayer = 1;

    virtual ~XActorHost() = default;

    // the game manager
    virtual int GetGameMode() const = 0;
    virtual bool IsNetworkGame() const = 0;
    // In a network game, whether this peer is the host.
    virtual bool IsNetworkHost() const = 0;
    virtual int GetGameState() const = 0;
    virtual bool IsLevelOver() const = 0;
    virtual float GetGameTime() const = 0;
    // Uniform in [0, count) from the game manager's generator; 0 for a count below 1.
    virtual int RandomBelow(int count) = 0;
    // A byte of the match options (XGameOptions), 0 for an index it does not hold.
    virtual int GetMatchOption(int index) const = 0;
    virtual void SendScores() = 0;
    // The destructibles the game manager tracks that still stand, and the letter of each.
    virtual int GetOpenTrackedDestructibleCount() const = 0;
    virtual char GetOpenTrackedDestructibleLetter(int index) const = 0;
    // The items the game manager still counts.
    virtual int GetCountedItemCount() const = 0;

    // the interface manager and the main HUD
    virtual void PostHudEvent(int event, int argument) = 0;
    virtual bool IsInterfacePaused() const = 0;
    // A cue of the interface's sound bank, by number.
    virtual void PlayInterfaceCue(int cue) = 0;
    virtual void RefreshAliveIcons() = 0;

    // the AI manager, the hologram manager and the camera
    virtual XCombatZone* GetCurrentCombatZone() const = 0;
    // The hologram definitions there are, which caps a humanoid's hologram level.
    virtual int GetMaxHologramLevel() const = 0;
    // The game manager's hologram manager (the emitter's previews and deployments, what
    // monsters read of holograms); null without a game manager.
    virtual XHologramMgr* GetHologramMgr() const = 0;
    virtual bool IsCameraInCinemaMode() const = 0;

    // the game manager's level flow: the level runs (its intro is over)
    virtual bool IsLevelRunning() const = 0;
    // Whether the game manager's own pause timer runs; pausing and resuming its game timer.
    virtual bool IsGamePauseTimerRunning() const = 0;
    virtual void PauseGameTimer(bool pause) = 0;

    // the interface and the main HUD, for the local player
    // Whether the interface's current screen is a HUD manager (no menu blocks play).
    virtual bool IsHudScreenCurrent() const = 0;
    virtual void OpenPauseMenu() = 0;
    virtual void UpdateHudSnapDirection() = 0;
    // The main HUD's gauge and ammunition-cost marker of a hand (true = primary).
    virtual void UpdateHudWeaponDisplay(bool primary) = 0;
    virtual void SetHudAimTarget(XPlacedObject* target) = 0;
    virtual void SetHudCrosshair(bool overSomething) = 0;
    virtual void SetHudClockPaused(bool paused) = 0;
    // Whether the main HUD's count-down runs (a bonus level's, in the campaign).
    virtual bool IsHudClockRunning() const = 0;
    // The damage flash; 'armor' when the hit took armour.
    virtual void ShowHudDamage(bool armor) = 0;
    virtual void UpdateHudStance() = 0;
    // A cue of a sound bank by number, unpositioned.
    virtual void PlaySoundCue(int bank, int cue) = 0;

    // the hologram manager: a preview of the definition 'index' for the owner (null when it
    // refuses), and the deploy of a preview
    virtual XPlacedObjectMesh* CreateHologramPreview(XHumanoid& owner, int index) = 0;
    virtual void DeployHologram(XPlacedObjectMesh& preview, int index) = 0;

    // the network manager: the message to every peer; false when nothing was sent
    virtual bool SendToPeers(NetworkMessage& message, bool reliable) = 0;

    // the local player's score, awards and timed pickups
    // PLAY_MODE: 0 the campaign's own play, others the attack kinds.
    virtual int GetPlayMode() const = 0;
    // Progress of the award 'award' (its id) in the profile's awards.
    virtual void ProgressAward(int award, int value) = 0;
    // The game manager's time bonus grows and its countdown warnings are armed again.
    virtual void AddTimeBonus(float seconds) = 0;
    // The game timer is held (paused) for that long.
    virtual void HoldGameTimer(float seconds) = 0;
    // The game manager's total outside the campaign.
    virtual void AddGameTotal(int amount) = 0;
    virtual void StopInterfaceCue(int cue) = 0;
    // the main HUD: bark skin, the six power-up slots, a power-up collected or run out, the
    // combo, the time-bonus display
    virtual void ShowHudBarkSkin(bool shown) = 0;
    virtual void ShowHudPowerupSlot(int slot, bool shown) = 0;
    virtual void ShowHudPowerup(int kind) = 0;
    virtual void RemoveHudPowerup(int kind) = 0;
    virtual void ShowHudCombo(bool shown) = 0;
    virtual void AddHudTimeBonus(float seconds) = 0;
};
