#pragma once
// XEngineDistributedHost, the engine's side of the distributed object manager: the local
// player (the party's local player), the current area's start positions, the sound-effect
// bank's "ActorHit" and the game manager's match options. A peer's player is an XPlayerNet in
// the party. Game thread only.

#include "net/XDistributedObjectManager.h"

class XEngineDistributedHost final : public XDistributedObjectHost {
public:
    XDistributedObject* CreateNetworkPlayer(const char* name) override;
    void DestroyNetworkPlayer(XDistributedObject* player) override;
    XDistributedObject* GetLocalPlayer() override;
    int GetStartPositionCount() const override;
    // The local player is placed as the level start places it; a networked player is
    // teleported there.
    void PlaceAtStartPosition(XDistributedObject& object, int index) override;
    void PlayActorHit() override;
    void SetMatchOptions(const NetworkMessage_GAME_OPTIONS& options) override;
};
