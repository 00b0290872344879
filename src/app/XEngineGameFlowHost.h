#pragma once
// XEngineGameFlowHost, the engine's side of the game manager's flow host. The party's first
// player stands for the local player (control, idle animation, death, reset); what only the
// local player of the player issue has (its statistics record, its traits, timed effects, the
// deployed hologram, experience and pickup chains) waits here: the statistics live in this
// object, the traits answer their defaults and the rest does nothing. The network
// session goes through the network manager and the distributed object manager. Game thread only.

#include "game/actors/XPlayerStats.h"
#include "game/flow/XGameFlowHost.h"

class XEngine;

class XEngineGameFlowHost : public XGameFlowHost {
public:
    explicit XEngineGameFlowHost(XEngine& engine);

    bool HasPlayer() const override;
    void SetPlayerControl(bool enabled) override { m_bControl = enabled; }
    bool IsPlayerControlEnabled() const override { return m_bControl; }
    bool IsPlayerDead() const override;
    bool HasPlayerDeathTimerRun() const override;
    void ResetPlayer() override;
    void PlayPlayerIdle() override;
    void HidePlayer() override;
    void EndPlayerEffects() override {}
    void RemovePlayerHologram() override {}
    void AwardExperience(float) override {}
    // The local player's, when there is one; the host's own record otherwise.
    void SetPlayerChainCount(int count) override;
    XPlayerStats* GetPlayerStats() override;
    int GetPlayerDifficulty() const override;
    float GetPlayerFloat(const char*, float fallback) const override { return fallback; }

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
    void DeleteAmmunitionInFlight() override {}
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
