#pragma once
// XEngineActorHost, the engine's side of the actors' host: what actors ask of the game manager
// (modes, state, level flags, its clock and freeze, its draws, options, scores and tracked
// objects), the interface manager and the main HUD, the AI and hologram managers, the sound
// front end and the camera manager. Each operation does nothing when its target is absent in
// this state (no game manager, no main HUD on a menu screen, no local player). One per
// engine, published as g_pActorHost while the engine lives. Game thread only.

#include "game/actors/XActorHost.h"

class XEngineWin32;

class XEngineActorHost : public XActorHost {
public:
    explicit XEngineActorHost(XEngineWin32& engine) : m_engine(engine) {}

    int GetGameMode() const override;
    bool IsNetworkGame() const override;
    bool IsNetworkHost() const override;
    int GetGameState() const override;
    bool IsLevelOver() const override;
    float GetGameTime() const override;
    int RandomBelow(int count) override;
    int GetMatchOption(int index) const override;
    void SendScores() override;
    int GetOpenTrackedDestructibleCount() const override;
    char GetOpenTrackedDestructibleLetter(int index) const override;
    int GetCountedItemCount() const override;
    void PostHudEvent(int event, int argument) override;
    bool IsInterfacePaused() const override;
    void PlayInterfaceCue(int cue) override;
    void RefreshAliveIcons() override;
    XCombatZone* GetCurrentCombatZone() const override;
    int GetMaxHologramLevel() const override;
    XHologramMgr* GetHologramMgr() const override;
    bool IsCameraInCinemaMode() const override;
    bool IsLevelRunning() const override;
    bool IsGamePauseTimerRunning() const override;
    void PauseGameTimer(bool pause) override;
    bool IsHudScreenCurrent() const override;
    void OpenPauseMenu() override;
    void UpdateHudSnapDirection() override;
    void UpdateHudWeaponDisplay(bool primary) override;
    void SetHudAimTarget(XPlacedObject* target) override;
    void SetHudCrosshair(bool overSomething) override;
    void SetHudClockPaused(bool paused) override;
    bool IsHudClockRunning() const override;
    void ShowHudDamage(bool armor) override;
    void UpdateHudStance() override;
    void PlaySoundCue(int bank, int cue) override;
    XPlacedObjectMesh* CreateHologramPreview(XHumanoid& owner, int index) override;
    void DeployHologram(XPlacedObjectMesh& preview, int index) override;
    bool SendToPeers(NetworkMessage& message, bool reliable) override;
    int GetPlayMode() const override;
    void ProgressAward(int award, int value) override;
    void AddTimeBonus(float seconds) override;
    void HoldGameTimer(float seconds) override;
    void AddGameTotal(int amount) override;
    void StopInterfaceCue(int cue) override;
    void ShowHudBarkSkin(bool shown) override;
    void ShowHudPowerupSlot(int slot, bool shown) override;
    void ShowHudPowerup(int kind) override;
    void RemoveHudPowerup(int kind) override;
    void ShowHudCombo(bool shown) override;
    void AddHudTimeBonus(float seconds) override;

private:
    XEngineWin32& m_engine;
};
