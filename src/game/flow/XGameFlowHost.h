#pragma once
// XGameFlowHost, what the game manager and the rules ask of the engine: the local player, the
// sound, the movie, the loading screen, the cameras, the shots in flight, the AI and the
// distributed objects of a network session. The engine implements it and installs it in the
// game manager. Without a host the game manager runs with nothing above it (no player,
// nothing played). Game thread only.

#include "core/TArray.h"
#include "core/XString.h"

class NetworkMessage;
class XPlacedObjectMesh;
struct XPlayerStats;
class XSceneObject;

class XGameFlowHost {
public:
    virtual ~XGameFlowHost() = default;

    // the local player
    virtual bool HasPlayer() const = 0;
    virtual void SetPlayerControl(bool enabled) = 0;
    virtual bool IsPlayerControlEnabled() const = 0;
    virtual bool IsPlayerDead() const = 0;
    // Dead for at least its "Actor.Disappear After Death Time".
    virtual bool HasPlayerDeathTimerRun() const = 0;
    // The player's scene-object reset with 0.
    virtual void ResetPlayer() = 0;
    // Its idle animation at once (the level start).
    virtual void PlayPlayerIdle() = 0;
    virtual void HidePlayer() = 0;
    // Its timed effects end, its gun puts the secondary barrel away and resets its hand.
    virtual void EndPlayerEffects() = 0;
    virtual void RemovePlayerHologram() = 0;
    virtual void AwardExperience(float points) = 0;
    // The current area's experience reward ("Area.Experience Points") through the player's own
    // grant (XPlayerUser::AddAreaXP).
    virtual void AwardAreaExperience() = 0;
    virtual void SetPlayerChainCount(int count) = 0;
    // Null without a player.
    virtual XPlayerStats* GetPlayerStats() = 0;
    virtual int GetPlayerDifficulty() const = 0;
    // A float trait of the player ("Player.Delay After Round Loss"), 'fallback' without it.
    virtual float GetPlayerFloat(const char* name, float fallback) const = 0;

    // the engine
    virtual const char* GetPendingAreaName() const = 0;
    virtual void ShowLoadingScreen(bool shown) = 0;
    virtual void HideMouseCursor() = 0;
    virtual void PlayCue(int bank, int cue) = 0;
    virtual void StopCue(int bank, int cue) = 0;
    virtual void StopSoundCategory(int category) = 0;
    virtual void StopMovie() = 0;

    // cameras, shots and the AI
    virtual void FadeInCurrentCamera() = 0;
    virtual void ResetCameraZoom() = 0;
    // Switches to the camera object at once (blend 0).
    virtual void SwitchCamera(XSceneObject* camera) = 0;
    virtual void DeleteAmmunitionInFlight() = 0;
    virtual void ForgetCombatZone() = 0;
    // A level starts: the AI manager is told.
    virtual void ResetAI() = 0;
    // True when all of the object's destructibles are destroyed.
    virtual bool IsObjectDestroyed(const XPlacedObjectMesh& object) const = 0;
    // How many of the objects are not destroyed: one call for the whole list, which a host can
    // answer without a call an object.
    virtual int CountStandingObjects(const TArray<XPlacedObjectMesh*>& objects) const = 0;

    // the network session: none until a network manager answers
    virtual bool IsNetworkHost() const = 0;
    // The connection of the session's host (a client's only trusted sender); -1 without one.
    virtual int GetHostConnection() const = 0;
    // Sent reliably to every peer; false when nothing was sent.
    virtual bool SendToAll(NetworkMessage& message) = 0;
    // The distributed object manager's side of messages and peers.
    virtual void HandleObjectMessage(NetworkMessage& message, int sender) = 0;
    virtual void AddNetworkedPlayer(int connection) = 0;
    virtual void RemovePeerObjects(int connection) = 0;
};
