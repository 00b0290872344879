#pragma once
// XHologram, a decoy a humanoid deploys: a placed mesh copied from a template object of the
// scene, alive for a limited time and destroyed through its destructibles. The hologram
// manager (XHologramMgr) creates, deploys, expires and removes it. It has no traits of its own:
// a template carries the placed mesh's model, physics, collision and destructibles.
//
// Its owner is held by handle: an owner that goes first (a player reset, a peer leaving) leaves
// a hologram that belongs to nobody. A humanoid touching it plays the collision cue at most
// once per 1.25 s; the end of its "Activate" sequence sets its activated flag, which monsters
// read before they attack it; in STATE_DEATH (its last 2 s) it ignores every other message.
//
// In a network game the host's copy is authoritative: registered with the distributed object
// manager (its placement and one bool per sub-mesh's drawn flag, sent reliably), it tells every
// peer; a peer replays each sub-mesh the host's destructibles hid through its own rules.
//
// XHologramNetworkInitMessage is the 112 bytes of creation data a host sends with a hologram:
// the kind at offset 8 and the placement at offset 16. Game thread only.

#include "core/TArray.h"
#include "core/XPlacement.h"
#include "core/XTimer.h"
#include "net/XDistributedObject.h"
#include "net/XDistributedVariable.h"
#include "objects/XObjectHandle.h"
#include "scene/XPlacedObjectMesh.h"

#include <cstddef>
#include <cstdint>

class XDistributedObjectManager;
class XMesh;

class XHologram : public XPlacedObjectMesh, public XDistributedVariableListener {
    QDV_DECLARE_TYPE(XHologram, TypeId::XHologram)
    QDV_DECLARE_EVENT_TABLE()

public:
    // The collision cue: cue 14 of the "SFX" bank, at most once per 1.25 s.
    static constexpr int kCollisionCue = 14;
    static constexpr float kCollisionCueInterval = 1.25f;

    XHologram();
    ~XHologram() override;

    // Null for none, and once the owner is destroyed.
    virtual void SetOwner(XSceneObject* owner);
    virtual XSceneObject* GetOwner() const;
    virtual void SetLifespan(float seconds) { m_lifespan = seconds; }
    virtual float GetLifespan() const { return m_lifespan; }
    virtual void SetMaxCount(int count) { m_maxCount = count; }
    virtual int GetMaxCount() const { return m_maxCount; }

    // Posts MESSAGE_HOLOGRAM_COLLISION to itself with the other object; the event table plays
    // the cue.
    void OnCollision(XPlacedObject* other) override;

    bool IsExpired() const { return m_expired; }
    void SetExpired(bool expired) { m_expired = expired; }
    bool IsActivated() const { return m_activated; }
    // Set by the manager's Deploy (and a peer's copy); monsters read it.
    bool IsDeployed() const { return m_deployed; }
    void SetDeployed(bool deployed) { m_deployed = deployed; }
    XTimer& GetLifetimeTimer() { return m_lifetimeTimer; }
    const XTimer& GetLifetimeTimer() const { return m_lifetimeTimer; }

    // The placed mesh's state, then the hologram's flags, timers and lifespan.
    void AddFrameState(XFrameHasher& hasher) const override;

    // ---- the network
    XDistributedObject& GetDistributed() { return m_distributed; }
    const XDistributedObject& GetDistributed() const { return m_distributed; }
    // Type 172, state sent reliably, the placement and one bool per sub-mesh's drawn flag
    // (made once), then into the manager (on the host with the next object id; a client keeps
    // the id it was given). Registering twice does nothing more. False without a manager.
    bool RegisterWithNetwork(XDistributedObjectManager* manager);
    // Out of the manager (on the host every peer is told); the variables stay.
    void UnregisterFromNetwork();
    bool IsRegistered() const { return m_distributed.IsRegistered(); }
    // The host copies its placement and each sub-mesh's drawn flag into the variables that
    // send them.
    void CaptureNetworkState();
    // A received placement moves the hologram there; a drawn flag the host changed triggers
    // every rule of every destructible with that sub-mesh.
    void OnVariableEvent(int event, XDistributedVariable& variable) override;
    int GetSubMeshVariableCount() const { return m_subMeshVariables.GetCount(); }
    // The sub-mesh whose drawn flag the variable carries; null for another variable.
    XMesh* FindSubMeshOf(const XDistributedVariable& variable) const;

    // What a client's deployment request named it by, until the host answers; 0 for none.
    uint32_t GetRequestHandle() const { return m_requestHandle; }
    void SetRequestHandle(uint32_t handle) { m_requestHandle = handle; }

protected:
    // Cue 14 of the "SFX" bank through the game sound; nothing without one.
    virtual void PlayCollisionCue();

private:
    bool OnHologramCollision(XSceneEvent& event);
    bool OnSequenceEnd(XSceneEvent& event);
    bool OnDeathState(XSceneEvent& event);

    XObjectHandle m_owner;
    bool m_expired = false;
    XTimer m_lifetimeTimer;
    XTimer m_collisionSoundTimer;
    float m_lifespan = 0.0f;
    int m_maxCount = 0;
    bool m_activated = false;
    bool m_deployed = false;
    uint32_t m_requestHandle = 0;
    XPlacement m_networkPlacement;      // what the placement variable sends and receives
    TArray<XMesh*> m_subMeshes;         // the mesh object's, in the order of the flags
    TArray<bool> m_drawnFlags;          // one per sub-mesh; sized once, so the variables' pointers hold
    TArray<XDistributedVariable*> m_subMeshVariables;  // the distributed object's
    XDistributedObjectManager* m_pObjectMgr = nullptr; // the one it registered with
    XDistributedObject m_distributed;   // last: leaves the manager before the members it reads go
};

// The creation data of a hologram in GAME_OBJECT_ADD. Decoding refuses data shorter than the
// message, a kind outside 0 to 'definitionCount' - 1 and a placement that is not finite, so a
// peer's bytes never read past what came or put NaN into physics.
struct XHologramNetworkInitMessage final : XDistributedObjectInitMessage {
    static constexpr size_t kSize = 112;
    static constexpr size_t kKindOffset = 8;
    static constexpr size_t kPlacementOffset = 16;

    int32_t kind = 0;
    XPlacement placement;

    // Bytes 0 to 7 take the sender's header and reference count (any value; the receiver
    // ignores them), bytes 12 to 15 are left as they are.
    void Encode(uint8_t (&bytes)[kSize]) const;
    bool Decode(const uint8_t* bytes, size_t length, int definitionCount);
    int GetSize() const override { return int(kSize); }

private:
    void WriteFields(uint8_t* out) const override;
};

// Whether every figure of the placement is finite.
bool IsFinitePlacement(const XPlacement& placement);
