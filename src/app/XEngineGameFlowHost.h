#pragma once
// XEngineGameFlowHost, the engine's side of the game manager's flow host: the local player (its
// control, idle animation, death, reset, timed effects, hologram preview, experience, pickup
// chains, statistics and traits), the sound front end, the movie, the loading screen, the
// cameras, the shots in flight, the AI, and the network session through the network manager
// and the distributed object manager. Without a local player the statistics live in this
// object and the control flag is kept here. Game thread only.

#include "game/actors/XPlayerStats.h"
#include "game/flow/XGameFlowHost.h"

class XEngine;

class XEngineGameFlowHost : public XGameFlowHost {
public:
    explicit XEngineGameFlowHost(XEngine& engine);

    bool HasPlayer() const override;
    void SetPlayerControl(bool enabled) override;
    bool IsPlayerControlEnabled() const override;
    bool IsPlayerDead() const override;
    bool HasPlayerDeathTimerRun() const override;
    void ResetPlayer() override;
    void PlayPlayerIdle() override;
    void HidePlayer() override;
    void EndPlayerEffects() override;
    void RemovePlayerHologram() override;
    void AwardExperience(float points) override;
    void AwardAreaExperience() override;
    // The local player's, when there is one; the host's own record otherwise.
    void SetPlayerChainCount(int count) override;
    XPlayerStats* GetPlayerStats() override;
    int GetPlayerDifficulty() const override;
    // The player's round delays; 'fallback' for any other name or without a local player.
    float GetPlayerFloat(const char* name, float fallback) const override;

    const char* GetPendingAreaName() const override;
    void ShowLoadingScreen(bool shown) override;
    void HideMouseCursor() override;
    void PlayCue(int bank, int cue) override;
    void StopCue(int bank, int cue) override;
    void StopSoundCategory(int category) override;
    void StopMovie() override;

    void FadeInCurrentCamera() override;
    void ResetCameraZoom() override;
    void SwitchCamera(XSceneObject* camera) override;
    void DeleteAmmunitionInFlight() override;
    void ForgetCombatZone() override;
    void ResetAI() override;
    bool IsObjectDestroyed(const XPlacedObjectMesh& object) const override;
    int CountStandingObjects(const TArray<XPlacedObjectMesh*>& objects) const override;

    bool IsNetworkHost() const override;
    int GetHostConnection() const override;
    bool SendToAll(NetworkMessage& message) override;
    void HandleObjectMessage(NetworkMessage& message, int sender) override;
    void AddNetworkedPlayer(int connection) override;
    void RemovePeerObjects(int connection) override;

private:
    XEngine& m_engine;
    XPlayerStats m_stats{};
    bool m_bControl = true;
};
