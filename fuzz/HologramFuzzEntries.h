#pragma once
// The entry step of the hologram message fuzz target, shared with the test that feeds the
// stored inputs through it in the normal build: one message of the hologram types, decoded
// from bytes by the message codecs, into the hologram manager of a host with two peers or of
// a client of one host. The managers hold two definitions whose template stands in a scene.

#include "game/actors/XHumanoid.h"
#include "game/items/ItemTestSupport.h"
#include "game/items/XHologram.h"
#include "game/items/XHologramMgr.h"
#include "game/items/XItemBarrel.h"
#include "net/NetworkMessages.h"
#include "net/XMessageManager.h"
#include "objects/XObjectRegistry.h"
#include "scene/SceneTestSupport.h"
#include "support/DistributedObjectDoubles.h"
#include "support/ManualNetworkClock.h"
#include "support/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

struct HologramSide : XHologramHost {
    RecordingNetworkManager network;
    TestObjectHost objectHost;
    ManualNetworkClock clock;
    TestPlayer local{"Local"};
    XDistributedObjectManager objects;
    XHologramMgr holograms{this};
    bool host;

    HologramSide(bool isHost, XInventory& inventory, XSceneObject* peerHumanoid, XSceneObject* localHumanoid)
        : host(isHost)
    {
        objects.SetNetworkManager(&network);
        objects.SetHost(&objectHost);
        objects.SetClock(&clock);
        objectHost.local = &local;
        local.object.SetSceneObject(localHumanoid);
        holograms.SetObjectManager(&objects);
        if (host) {
            network.BeHost();
            objects.AddObject(&local.object);
            objects.AddPeer(3);
            objects.AddPeer(7);
            objects.GetPeerPlayer(3)->SetSceneObject(peerHumanoid);
        } else {
            network.BeClient(1);
            local.object.SetObjectId(0x10002);
            XDistributedObject* hostPlayer = objectHost.CreateNetworkPlayer("Host");
            hostPlayer->SetObjectId(0x10000);
            hostPlayer->SetSceneObject(peerHumanoid);
            objects.AddObjectNoId(hostPlayer);
        }
        holograms.Setup(inventory);
    }
    int GetGameMode() const override { return 2; }
    bool IsNetworkGame() const override { return true; }
    bool IsNetworkHost() const override { return host; }
    // The peer took one battery: its requests of the first kind beside it go through.
    int GetHologramLevel(const XSceneObject* humanoid) const override { return humanoid ? 1 : 0; }
};

struct HologramWorld {
    XObjectRegistry::Scope registry;
    SceneFixture fixture;
    XInventory inventory;
    HologramSide* sides[2] = {};

    HologramWorld()
    {
        itemtest::RegisterItemClasses();
        auto* templ = new XHologram();
        templ->SetName("Decoy Template");
        fixture.scene.GetWorldSpawnMgr().AddChild(templ);
        auto* peer = new XHumanoid();
        peer->SetName("Peer");
        fixture.scene.GetParty().AddChild(peer);
        auto* mine = new XHumanoid();
        mine->SetName("Mine");
        fixture.scene.GetParty().AddChild(mine);
        itemtest::InventoryBytes bytes;
        bytes.Int32(XInventory::kVersion).Int32(0).Int32(0).Int32(0).Int32(2);
        for (int stage = 0; stage < 2; ++stage) {
            XItemHardHologram item;
            item.SetTraitText("Hologram.Template", "Decoy Template");
            item.SetTraitText("Hologram.Stage", std::to_string(stage).c_str());
            item.SetTraitText("Hologram.Max Count", "3");
            item.SetTraitText("Hologram.Lifespan", "30");
            bytes.Record(TypeId::XItemHardHologram, stage ? "Wall" : "Decoy", item);
        }
        bytes.Int32(0).Int32(0).Int32(0).Int32(0).Int32(0);
        itemtest::LoadBytes(inventory, bytes.Get());
        sides[0] = new HologramSide(true, inventory, peer, mine);
        sides[1] = new HologramSide(false, inventory, peer, mine);
    }
};

// The first byte picks the side (bit 0: client) and the sender (bits 1 and 2: the first peer
// or the host, the second peer, a handle nobody has, handle 0); the rest is one encoded
// message of type 20, 21, 22, 33 or 34. What it made is taken away again, so inputs do not
// pile up. Gives the number of holograms the message left standing.
inline int RunHologramMessage(const uint8_t* data, size_t size)
{
    // The world lives to the end, past the message pool it hands messages back to; only its
    // scene folder goes at exit, so a run leaves nothing in the temporary folder.
    static HologramWorld* world = new HologramWorld();
    static const struct FolderRemoval {
        std::string path;
        ~FolderRemoval() { TempFolder::RemoveTree(path); }
    } removal{world->fixture.root.Path()};
    if (size < 2)
        return 0;
    const int type = data[1];
    if (type != NETWORK_MSG_TYPE_GAME_OBJECT_ADD && type != NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE &&
        type != NETWORK_MSG_TYPE_GAME_OBJECT_STATE && type != NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM &&
        type != NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM_ACK)
        return 0;
    HologramSide& side = *world->sides[data[0] & 1];
    static const int kSenders[4] = {0, 7, 9, 0};
    int sender = kSenders[(data[0] >> 1) & 3];
    if (((data[0] >> 1) & 3) == 0)
        sender = side.host ? 3 : 1;
    XMessageManager& pool = XMessageManager::GetInstance();
    NetworkMessage* message = pool.AcquireMessage(type);
    if (!message)
        return 0;
    int made = 0;
    const size_t length = size - 1 > size_t(kMaxMessageSize) ? size_t(kMaxMessageSize) : size - 1;
    if (message->Deserialize(data + 1, int(length))) {
        side.holograms.HandleMessage(*message, sender);
        made = side.holograms.GetHologramCount();
        // Whatever it made runs a frame, then goes.
        side.holograms.Update();
        side.objects.Update(0.1f);
        side.clock.Advance(0.1f);
        side.holograms.RemoveAll();
    }
    pool.ReleaseMessage(message);
    side.network.sent.clear();
    return made;
}

}  // namespace fuzzing
