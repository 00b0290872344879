#pragma once
// XEngineDistributedHost, the engine's side of the distributed object manager: the local
// player (the party's local player), the current area's start positions, the sound-effect
// bank's "ActorHit" and the game manager's match options. The networked player that stands
// for a peer (XPlayerNet) comes with the player's network copy; until then no networked
// player is made, so a peer gets no player here and nothing is removed. Game thread only.

#include "net/XDistributedObjectManager.h"

class XEngineDistributedHost final : public XDistributedObjectHost {
public:
    XDistributedObject* CreateNetworkPlayer(const char*) override { return nullptr; }
    void DestroyNetworkPlayer(XDistributedObject*) override {}
    XDistributedObject* GetLocalPlayer() override;
    int GetStartPositionCount() const override;
    // The local player is placed as the level start places it; others wait with the
    // networked player.
    void PlaceAtStartPosition(XDistributedObject& object, int index) override;
    void PlayActorHit() override;
    void SetMatchOptions(const NetworkMessage_GAME_OPTIONS& options) override;
};
