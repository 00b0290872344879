#pragma once
// XDistributedObject, the replicated part of an object that appears on every peer (the local
// player, the networked players, holograms): its replicated variables in state order, its
// persistent type id (155 a player, 172 a hologram), its network id, the id of the object it
// belongs to, and its creation data. The distributed object manager holds it while it is
// registered; the object it is part of (the scene's) owns it, and the actions peers ask of a
// player reach that object through XDistributedPlayer. Game thread only.

#include "core/TArray.h"
#include "core/XPlacement.h"
#include "core/XVector.h"
#include "net/IRefCount.h"
#include "net/XDistributedVariable.h"

#include <cstdint>

class XDistributedObjectManager;
class XSceneObject;

constexpr int kTypeIdPlayer = 155;
constexpr int kTypeIdHologram = 172;

// Creation data that a GAME_OBJECT_ADD carries: GetSize bytes, 8 the receiver does not read,
// then the object's own fields. Reference counted; whoever drops the last reference deletes it.
class XDistributedObjectInitMessage : public IRefCount {
public:
    static constexpr int kSkippedBytes = 8;

    ~XDistributedObjectInitMessage() override = default;
    virtual int GetSize() const { return 0; }
    // Writes GetSize bytes; 0 when they do not fit.
    int Write(uint8_t* buffer, int capacity) const;

    static void Release(XDistributedObjectInitMessage* message);

protected:
    // The fields after the skipped bytes, GetSize() - 8 of them.
    virtual void WriteFields(uint8_t*) const {}
};

// A player's creation data: its name, at most 15 characters.
class XPlayerNetNetworkInitMessage final : public XDistributedObjectInitMessage {
public:
    static constexpr int kNameSize = 16;

    int GetSize() const override { return kSkippedBytes + kNameSize; }
    void SetName(const char* name);
    const char* GetName() const { return m_name; }
    // The name out of received creation data, cut to 15 characters and terminated; false
    // when the data is too short to hold the field.
    static bool ReadName(const uint8_t* data, uint32_t length, char (&out)[kNameSize]);

private:
    void WriteFields(uint8_t* out) const override;
    char m_name[kNameSize] = {};
};

// What a peer's messages make a replicated player do. The player's actor implements it; the
// manager calls it only with values it has checked (barrel and weapon indices in range,
// finite aim points).
class XDistributedPlayer {
public:
    virtual ~XDistributedPlayer() = default;
    virtual int GetBarrelCount(bool hand) const = 0;
    virtual int GetSelectedBarrel(bool hand) const = 0;
    virtual void SelectBarrel(bool hand, int barrel) = 0;
    virtual void Fire(bool hand, const Vec3& aim) = 0;
    // Whether the gun on that hand could fire now, as its own player's could: its refire time
    // has passed and the energy for a shot is there. The host asks before a peer's shot.
    virtual bool CanFireNow(bool hand) const = 0;
    // Whether the player could have gone from where it stands to 'to' in 'seconds': its fastest
    // speed times them, plus the distance at which a copy snaps rather than glides. The host
    // asks before it takes a peer's placement.
    virtual bool CanReach(const Vec3& to, float seconds) const = 0;
    virtual int GetWeaponCount(bool hand) const = 0;
    virtual void SwitchWeapons(bool hand, bool second, int weapon) = 0;
    virtual void SwitchHands() = 0;
    virtual void PlayDropAnimation() = 0;
    virtual void PlayRaiseAnimation() = 0;
    // Animations stop, the jump kind is set, the jumping flag is set and it jumps.
    virtual void Jump(int kind) = 0;
    virtual void Land() = 0;
    virtual void SetStatistic(float value) = 0;
    virtual void Die() = 0;
    virtual void SetScores(int first, int second) = 0;
};

class XDistributedObject {
public:
    enum ReplicationMode : int {
        REPLICATION_DEFAULT = 0,
        REPLICATION_INTERPOLATED = 1,  // floats and placements added after are interpolated
        REPLICATION_RELIABLE = 6,      // state messages go reliably
    };

    XDistributedObject() = default;
    // A view's copy: ids, flags, mode and creation data (one more reference), and a clone of
    // every variable, bound to the same members.
    explicit XDistributedObject(const XDistributedObject& other);
    XDistributedObject& operator=(const XDistributedObject&) = delete;
    // Deletes the variables and drops its reference to the creation data; leaves the manager
    // when it is still registered there.
    virtual ~XDistributedObject();

    // variables, in state order; what is read into a member keeps to its range
    XDistributedVariable* AddBoolVariable(bool* member);
    XDistributedVariable* AddIntegerVariable(int32_t* member, const XIntegerRange& range = {});
    XDistributedVariable* AddFloatVariable(float* member, const XFloatRange& range = {});
    XDistributedVariable* AddPlacementVariable(XPlacement* member);
    int GetVariableCount() const { return m_variables.GetCount(); }
    XDistributedVariable* GetVariable(int index) const { return m_variables[index]; }

    virtual void UpdateVariables(float dt);
    virtual bool RegisterWithNetwork() { return false; }
    virtual void UnregisterFromNetwork() {}
    virtual bool IsDirty() const;
    // Every variable's bytes one after another; 0 when they do not all fit.
    virtual int WriteState(uint8_t* buffer, int capacity);
    // Every variable reads in turn; a state shorter than GetStateSize is refused whole (0) and
    // nothing changes. Gives the bytes consumed.
    virtual int ReadState(const uint8_t* buffer, int length);
    int GetStateSize() const;

    // identity
    int GetTypeId() const { return m_typeId; }
    void SetTypeId(int typeId) { m_typeId = typeId; }
    int GetObjectId() const { return m_objectId; }
    void SetObjectId(int id) { m_objectId = id; }
    int GetOwnerId() const { return m_ownerId; }
    void SetOwnerId(int id) { m_ownerId = id; }
    bool IsRemote() const { return m_bRemote; }
    void SetRemote(bool remote) { m_bRemote = remote; }
    int GetReplicationMode() const { return m_replicationMode; }
    void SetReplicationMode(int mode) { m_replicationMode = mode; }
    float GetNextStateTime() const { return m_nextStateTime; }
    void SetNextStateTime(float time) { m_nextStateTime = time; }

    // Takes one reference; drops the one it held.
    void SetInitMessage(XDistributedObjectInitMessage* message);
    XDistributedObjectInitMessage* GetInitMessage() const { return m_pInitMessage; }

    // The actor that acts on peers' messages; null for none (a hologram). Not owned.
    void SetPlayer(XDistributedPlayer* player) { m_pPlayer = player; }
    XDistributedPlayer* GetPlayer() const { return m_pPlayer; }
    // The scene object this is part of (it holds this object, so it outlives it); null for
    // none. A view's copy has none.
    void SetSceneObject(XSceneObject* object) { m_pSceneObject = object; }
    XSceneObject* GetSceneObject() const { return m_pSceneObject; }
    // Whether a manager's list holds it.
    bool IsRegistered() const { return m_pManager != nullptr; }

private:
    XDistributedVariable* Append(XDistributedVariable* variable);
    // 'use' (variable, offset of its bytes) for each variable in state order, applied to it as
    // the class its kind names, or as a variable of any kind; gives the sum of what it gave.
    template <class Use>
    int ForEachVariable(Use&& use);

    // Owned. Each is of the class its kind names, as only this object makes them (a copy's
    // are clones, which keep the class): the plain kinds' bytes are written and read without a
    // call, the rest through their own Write and Read.
    TArray<XDistributedVariable*> m_variables;
    int m_stateSize = 0;                        // the variables' sizes together
    int m_typeId = -1;
    int m_objectId = 0;
    int m_ownerId = -1;
    bool m_bRemote = false;
    int m_replicationMode = REPLICATION_DEFAULT;
    float m_nextStateTime = 0.0f;
    XDistributedObjectInitMessage* m_pInitMessage = nullptr;
    XDistributedPlayer* m_pPlayer = nullptr;
    XSceneObject* m_pSceneObject = nullptr;
    XDistributedObjectManager* m_pManager = nullptr;  // the one whose list holds it

    friend class XDistributedObjectManager;
};
