#pragma once
// XHologramMgr, the hologram manager: one, owned by the game manager (GetHologramMgr). It holds
// the five hologram definitions (the inventory's hard holograms, one a stage; the kind is the
// position in that list), creates holograms from their templates, deploys them, lets them
// expire and removes them. Its list holds every hologram this peer has, oldest first; the
// list, with each hologram's flags and timers, joins the frame-state hash while it lives.
//
// What it asks of the game manager above it (the game mode and whether this peer hosts) goes
// through XHologramHost. The list remembers each hologram's handle too: a hologram that its
// manager destroyed without this one (the scene's teardown) is dropped unread.
//
// In a network game it is an aggregate of the distributed object manager and sees the hologram
// messages first. The host registers each hologram it deploys (its views announce it); a
// client deploys locally at once and asks the host, which deploys its own copy and answers
// with the object id. It checks the sender of its own types itself: additions, removals and
// answers count only from the host's connection, requests only on the host from a peer with a
// player; creation data shorter than its 112 bytes, a kind outside the definitions and a
// placement that is not finite are refused. Game thread only.

#include "core/TArray.h"
#include "core/TList.h"
#include "net/XDistributedObjectManager.h"
#include "objects/XObjectHandle.h"

class XFrameHasher;
class XHologram;
class XInventory;
class XItemHardHologram;
class XSceneObject;

// What the hologram manager asks of the game manager.
class XHologramHost {
public:
    virtual int GetGameMode() const = 0;
    virtual bool IsNetworkGame() const = 0;
    // In a network game, whether this peer is the host.
    virtual bool IsNetworkHost() const = 0;
    // The hologram level of a humanoid (the batteries it took); 0 for anything else.
    virtual int GetHologramLevel(const XSceneObject* humanoid) const = 0;

protected:
    ~XHologramHost() = default;
};

class XHologramMgr : public XDistributedObjectAggregate {
public:
    static constexpr int kMaxDefinitions = 5;
    // How far from its player a peer's hologram may stand: the emitter places it beside the
    // player, and the player's copy here trails the peer by a state or two.
    static constexpr float kPeerDeployReach = 12.0f;
    static constexpr int kListBlockSize = 10;
    // A hologram's last seconds are spent in STATE_DEATH.
    static constexpr float kDeathTime = 2.0f;
    // The collision group of a transparent hologram.
    static constexpr uint32_t kTransparentGroup = 9;

    explicit XHologramMgr(const XHologramHost* host = nullptr);
    ~XHologramMgr() override;
    XHologramMgr(const XHologramMgr&) = delete;
    XHologramMgr& operator=(const XHologramMgr&) = delete;

    // The distributed object manager it joins and registers with; g_pDistributedObjectMgr
    // unless set.
    void SetObjectManager(XDistributedObjectManager* objects) { m_pObjects = objects; }
    XDistributedObjectManager* GetObjectManager() const;

    // For each stage 0 to 4, the first hard hologram of the inventory with that stage; a stage
    // without one moves the later ones down; then it joins the distributed object manager as an
    // aggregate. True.
    bool Setup(const XInventory& inventory);
    // The definition of a kind; null for a kind outside 0 to count - 1.
    XItemHardHologram* GetDefinition(int kind) const;
    int GetDefinitionCount() const { return m_definitions.GetCount(); }
    // Whether the hologram is in the list (deployed and not yet removed).
    bool HasHologram(const XSceneObject* hologram) const;
    int GetHologramCount() const { return m_holograms.GetCount(); }
    // The listed holograms, oldest first; destroyed ones left out.
    TArray<XHologram*> GetHolograms() const;

    // A new hologram of the kind, not deployed, in no scene and not listed; null without the
    // definition, when 'nearObject' stands more than the maximum height above (or below) the
    // ground, or when the template names no object of the scene. With 'placement' the new
    // hologram is reset to it before the template's traits are copied (placing restores every
    // default, so it cannot come after).
    XHologram* CreateHologram(int kind, const XSceneObject* nearObject, const XPlacement* placement = nullptr);
    // Into the scene's world spawn manager, which owns it from then on.
    void AddToScene(XHologram* hologram);
    // Nothing without an owner or a definition, or for a hologram deployed already. Expires one
    // of the owner's holograms when the max count is reached, then lifespan, the network (the
    // host registers it, a client asks the host), lifetime timer (single player and host),
    // "Activate", collidable, and the hologram joins the list as the newest.
    void Deploy(XHologram* hologram, int kind);
    // Out of the list and destroyed by the manager that holds it.
    void RemoveHologram(XHologram* hologram);
    void RemoveAll();
    // Once a frame, oldest first: expired holograms go; a lifetime over or every destructible
    // destroyed broadcasts MESSAGE_HOLOGRAM_EXPIRED and marks the hologram expired; the last
    // 2 s are STATE_DEATH.
    void Update();

    // Types 20, 21, 22, 33 and 34; true when it consumed the message.
    bool HandleMessage(NetworkMessage& message, int sender) override;
    // The listed hologram with that distributed object; null for none.
    XHologram* FindHologram(const XDistributedObject* object) const;

    // The list: its count, then each hologram's state, oldest first.
    static void AddFrameState(XFrameHasher& hasher, const void* context);

private:
    struct Entry {
        XHologram* hologram;
        XObjectHandle handle;   // null for a hologram built without a registry
    };
    using Node = TList<Entry>::Node;

    bool IsTimedHere() const;
    bool IsNetworkHost() const;
    // Deploy's last steps, which a peer's copy shares: "Activate", the collidable, the list.
    void Activate(XHologram* hologram, const XItemHardHologram& definition);
    // In a network game: the host registers the hologram, a client asks the host.
    void PublishDeploy(XHologram* hologram, int kind);
    // Whether the message came over the host's connection to this client.
    bool IsFromHost(int sender) const;
    bool HandleAdd(NetworkMessage& message, int sender);
    bool HandleRemove(NetworkMessage& message, int sender);
    bool HandleDeployRequest(NetworkMessage& message, int sender);
    bool HandleDeployAnswer(NetworkMessage& message, int sender);
    // A peer's hologram: made from the kind, placed, owned, in the scene; null when it
    // cannot be made.
    XHologram* CreatePeerHologram(int kind, const XPlacement& placement, XSceneObject* owner);
    // The entry's hologram, or null once it was destroyed elsewhere.
    static XHologram* Live(const Entry& entry);
    Node* FindNode(const XHologram* hologram) const;
    // Removes the node's hologram: out of the list, then destroyed.
    void RemoveNode(Node* node);

    const XHologramHost* m_host;
    XDistributedObjectManager* m_pObjects = nullptr;
    XDistributedObjectManager* m_pJoined = nullptr;  // the one it is an aggregate of
    uint32_t m_nextRequest = 0;
    TArray<XItemHardHologram*> m_definitions;   // the inventory's; not owned
    TList<Entry> m_holograms;
};
