#pragma once
// XDistributedObjectManager (g_pDistributedObjectMgr) holds every replicated object known to
// this copy of the game and, on the host, one view per peer that tracks what that peer has
// been told. It assigns network ids, sends creation, state and removal messages, and takes
// the game messages of types 19 to 38 and 40 that the network manager hands the game.
//
// The host is authoritative. Peers' messages are checked here, once, before anything acts on
// them: on the host only a known peer's messages count, only the types a client may send,
// and only about that peer's own player; a client takes them only from its host. Indices,
// lengths and numbers from the wire are checked against what they index; whatever fails is
// dropped whole. The objects belong to the scene; the manager never deletes one, but it asks
// its host to remove the networked players it had the host create. Game thread only.

#include "core/TArray.h"
#include "core/XMersenneTwister.h"
#include "net/XDistributedObject.h"

#include <cstdint>

class INetworkClock;
class NetworkMessage;
class NetworkMessage_GAME_OPTIONS;
class NetworkMessage_GAMEOBJECTSTATE;
class XFrameStateHash;
class XNetworkManager;

// A manager of one kind of replicated object (the hologram manager) that sees each game
// message from a sender the manager knows before the manager's own table does.
class XDistributedObjectAggregate {
public:
    virtual ~XDistributedObjectAggregate() = default;
    // True when it consumed the message.
    virtual bool HandleMessage(NetworkMessage& message, int sender) = 0;
};

// What the manager asks of the game above it: the networked players it creates, the local
// player, the area's start positions, one sound and the match options.
class XDistributedObjectHost {
public:
    virtual ~XDistributedObjectHost() = default;
    // A new networked player (type id 155, remote), set up for the network and activated,
    // named 'name'; not yet added to the manager. Null when none can be made.
    virtual XDistributedObject* CreateNetworkPlayer(const char* name) = 0;
    // Takes a player CreateNetworkPlayer made out of the game.
    virtual void DestroyNetworkPlayer(XDistributedObject* player) = 0;
    // The party's first member; null without one.
    virtual XDistributedObject* GetLocalPlayer() = 0;
    virtual int GetStartPositionCount() const = 0;
    // Places the object's actor at the current area's start position (index checked).
    virtual void PlaceAtStartPosition(XDistributedObject& object, int index) = 0;
    // The sound-effect bank's "ActorHit", when the bank has it.
    virtual void PlayActorHit() = 0;
    virtual void SetMatchOptions(const NetworkMessage_GAME_OPTIONS& options) = 0;
};

class XDistributedObjectManager;

// One peer, on the host: the peer's own player and a copy of every object the peer has been
// told about, holding the values last sent to it.
class XDistributedObjectView {
public:
    XDistributedObjectView(XDistributedObjectManager& manager, int handle, XDistributedObject* player);
    ~XDistributedObjectView();  // deletes the copies
    XDistributedObjectView(const XDistributedObjectView&) = delete;
    XDistributedObjectView& operator=(const XDistributedObjectView&) = delete;

    void AddObject(const XDistributedObject& object);
    void RemoveObject(const XDistributedObject& object);
    void Update(float dt);

    int GetHandle() const { return m_handle; }
    XDistributedObject* GetPlayer() const { return m_pPlayer; }
    // The peer's player went away with its object.
    void ForgetPlayer() { m_pPlayer = nullptr; }
    int GetCopyCount() const { return m_copies.GetCount(); }
    const XDistributedObject* FindCopy(int objectId) const;

private:
    int FindCopyIndex(int objectId) const;
    bool SendState(XDistributedObject& copy, bool reliable);

    XDistributedObjectManager& m_manager;
    int m_handle;
    XDistributedObject* m_pPlayer;
    TArray<XDistributedObject*> m_copies;  // owned
};

class XDistributedObjectManager {
public:
    static constexpr int kFirstHostId = 0x10000;
    static constexpr float kStateInterval = 0.05f;

    XDistributedObjectManager();
    virtual ~XDistributedObjectManager();
    XDistributedObjectManager(const XDistributedObjectManager&) = delete;
    XDistributedObjectManager& operator=(const XDistributedObjectManager&) = delete;

    // collaborators: the network manager (g_pNetworkMgr unless set), the game above (none
    // until set) and the game clock (the engine's unless set)
    void SetNetworkManager(XNetworkManager* manager) { m_pNetworkMgr = manager; }
    XNetworkManager* GetNetworkManager() const;
    void SetHost(XDistributedObjectHost* host) { m_pHost = host; }
    XDistributedObjectHost* GetHost() const { return m_pHost; }
    void SetClock(const INetworkClock* clock) { m_pClock = clock; }
    float GetGameTime() const;

    void SeedRandom(uint32_t seed);
    uint32_t GetRandomSeed() const { return m_random.GetSeed(); }

    // objects
    bool AddObject(XDistributedObject* object);
    bool AddObjectNoId(XDistributedObject* object);
    bool RemoveObject(XDistributedObject* object);
    bool RemoveObjectById(int id);
    XDistributedObject* FindObject(int id) const;
    // FindObject, or the local player when it has that id (a client's player is not listed).
    XDistributedObject* FindObjectOrLocal(int id) const;
    // The listed object that is part of that scene object; null for none.
    XDistributedObject* FindObjectOf(const XSceneObject* object) const;
    int GetObjectCount() const { return m_objects.GetCount(); }
    XDistributedObject* GetObject(int index) const { return m_objects[index]; }
    // Leaves the list and every view whatever the network's state (an object being destroyed).
    void ForgetObject(XDistributedObject* object);

    // peers, on the host
    // Gives the peer its view and networked player, and tells it its player's id.
    bool AddPeer(int handle);
    // A lost peer: its player and the objects it owned leave every other peer, the player
    // leaves the game, and its view goes.
    bool RemovePeer(int handle);
    // The host loaded an area: each peer's next GAME_CLIENT_LOADED places it at a start again.
    void ExpectPeersLoaded();
    int GetPeerHandle(const XDistributedObject* object) const;
    XDistributedObjectView* FindView(int handle) const;
    // The player of the peer's entry; null for a handle without one.
    XDistributedObject* GetPeerPlayer(int handle) const;
    // The peer's last placement went further than its player could go: it stays where it was,
    // and what it asks for beside itself is refused until a placement is taken again.
    bool IsPeerPlacementRefused(int handle) const;
    int GetViewCount() const { return m_peers.GetCount(); }

    void AddAggregate(XDistributedObjectAggregate* aggregate);
    void RemoveAggregate(XDistributedObjectAggregate* aggregate);

    void Update(float dt);
    // Types 19 to 38 and 40. True when the message was taken; false when it was dropped.
    bool HandleMessage(NetworkMessage& message, int sender);

    // sending, through the network manager; false when nothing was sent
    bool Send(int handle, NetworkMessage& message, bool reliable);
    bool SendToAllExcept(int handle, NetworkMessage& message);

private:
    struct PeerEntry {
        int handle;
        XDistributedObjectView* view;  // owned
        XDistributedObject* player;
        bool placed;   // placed at a start since the host's last area load
        float stateTime = -1.0f;   // game time of the last placement taken; -1 none yet
        bool jumped = false;       // its last placement went further than its player could
    };

    bool IsHost() const;
    // Whether a peer's placement is one its player could have reached since the last one
    // taken; a refusal marks the peer as having jumped until a placement is taken again.
    bool TakesPlacement(const XDistributedObject& player, const NetworkMessage_GAMEOBJECTSTATE& state, PeerEntry& peer);
    int FindPeerIndex(int handle) const;
    int FindObjectIndex(const XDistributedObject* object) const;
    void Append(XDistributedObject* object);
    void SendLocalPlayerState(float dt);
    // Host and client halves of the message table, after the sender passed.
    bool HandleOnHost(NetworkMessage& message, XDistributedObject& player, int sender);
    bool HandleOnClient(NetworkMessage& message);
    bool PlaceAtRandomStart(XDistributedObject& player, int sender);
    bool AddRemotePlayer(const NetworkMessage& message);

    TArray<XDistributedObjectAggregate*> m_aggregates;
    TArray<PeerEntry> m_peers;
    TArray<XDistributedObject*> m_objects;
    TArray<XDistributedObject*> m_createdPlayers;  // made through the host; handed back to it
    int m_nextId = kFirstHostId;
    int m_offlineCount = 0;
    XMersenneTwister m_random;
    XNetworkManager* m_pNetworkMgr = nullptr;
    XDistributedObjectHost* m_pHost = nullptr;
    const INetworkClock* m_pClock = nullptr;
    XFrameStateHash* m_pFrameStateHash;  // the one it added its state to
};
