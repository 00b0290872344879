#pragma once
// XHologramMgr, the hologram manager: one, owned by the game manager (GetHologramMgr). It holds
// the five hologram definitions (the inventory's hard holograms, one a stage; the kind is the
// position in that list), creates holograms from their templates, deploys them, lets them
// expire and removes them. Its list holds every hologram this peer has, oldest first; the
// list, with each hologram's flags and timers, joins the frame-state hash while it lives.
//
// What it asks of the game manager above it (the game mode and whether this peer hosts) goes
// through XHologramHost. The list remembers each hologram's handle too: a hologram that its
// manager destroyed without this one (the scene's teardown) is dropped unread. The network side of holograms (registration, the host's creation
// data, the requests and answers of a client) comes with the distributed objects; until then a
// hologram stays on the peer that made it. Game thread only.

#include "core/TArray.h"
#include "core/TList.h"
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

protected:
    ~XHologramHost() = default;
};

class XHologramMgr {
public:
    static constexpr int kMaxDefinitions = 5;
    static constexpr int kListBlockSize = 10;
    // A hologram's last seconds are spent in STATE_DEATH.
    static constexpr float kDeathTime = 2.0f;
    // The collision group of a transparent hologram.
    static constexpr uint32_t kTransparentGroup = 9;

    explicit XHologramMgr(const XHologramHost* host = nullptr);
    ~XHologramMgr();
    XHologramMgr(const XHologramMgr&) = delete;
    XHologramMgr& operator=(const XHologramMgr&) = delete;

    // For each stage 0 to 4, the first hard hologram of the inventory with that stage; a stage
    // without one moves the later ones down. True.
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
    // ground, or when the template names no object of the scene.
    XHologram* CreateHologram(int kind, const XSceneObject* nearObject);
    // Into the scene's world spawn manager, which owns it from then on.
    void AddToScene(XHologram* hologram);
    // Nothing without an owner or a definition, or for a hologram deployed already. Expires one of the owner's holograms when the
    // max count is reached, then lifespan, lifetime timer (single player and host), "Activate",
    // collidable, and the hologram joins the list as the newest.
    void Deploy(XHologram* hologram, int kind);
    // Out of the list and destroyed by the manager that holds it.
    void RemoveHologram(XHologram* hologram);
    void RemoveAll();
    // Once a frame, oldest first: expired holograms go; a lifetime over or every destructible
    // destroyed broadcasts MESSAGE_HOLOGRAM_EXPIRED and marks the hologram expired; the last
    // 2 s are STATE_DEATH.
    void Update();

    // The list: its count, then each hologram's state, oldest first.
    static void AddFrameState(XFrameHasher& hasher, const void* context);

private:
    struct Entry {
        XHologram* hologram;
        XObjectHandle handle;   // null for a hologram built without a registry
    };
    using Node = TList<Entry>::Node;

    bool IsTimedHere() const;
    // The entry's hologram, or null once it was destroyed elsewhere.
    static XHologram* Live(const Entry& entry);
    Node* FindNode(const XHologram* hologram) const;
    // Removes the node's hologram: out of the list, then destroyed.
    void RemoveNode(Node* node);

    const XHologramHost* m_host;
    TArray<XItemHardHologram*> m_definitions;   // the inventory's; not owned
    TList<Entry> m_holograms;
};
