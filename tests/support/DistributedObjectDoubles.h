#pragma once
// Doubles for the distributed object manager: a network manager that records what is sent
// instead of sending it, players that record what peers made them do, and a host that makes
// and removes those players.

#include "net/NetworkMessages.h"
#include "net/XDistributedObjectManager.h"
#include "net/XMessageManager.h"
#include "net/XNetworkManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class RecordingNetworkManager final : public XNetworkManager {
public:
    // One recorded send. At most one of handle and except is set by the senders below: handle 0
    // with except 3 means everyone but peer 3.
    struct Sent {
        int handle;  // 0: to all
        int except;  // the peer left out; 0 for none
        int type;
        uint8_t flags;
        std::vector<uint8_t> bytes;  // the encoded message
    };

    // Only the session state is changed; no connection is made, so a test can take either role at
    // once.
    void BeHost() { m_sessionState = SESSION_HOST; }
    void BeClient(int hostConnection)
    {
        m_sessionState = SESSION_CLIENT;
        m_hostConnection = hostConnection;
    }
    bool IsSessionActive() const override { return m_sessionState != SESSION_NONE; }
    void GetPeerName(int handle, char (&out)[kPlayerNameSize]) const override
    {
        // As a connection keeps it: at most 15 characters.
        const char* name = handle == 7 ? "AnExtremelyLongPeerName" : "Peer";
        // The copy below takes at most one byte less than the buffer, so the zeros written here
        // always end the string. With 15 characters kept, handle 7 gives "AnExtremelyLong".
        std::memset(out, 0, sizeof(out));
        std::memcpy(out, name, std::min(std::strlen(name), sizeof(out) - 1));
    }

    bool SendToAll(NetworkMessage* message, uint8_t flags) override { return Record(0, 0, message, flags); }
    bool SendTo(int handle, NetworkMessage* message, uint8_t flags) override
    {
        return Record(handle, 0, message, flags);
    }
    bool SendToAllExcept(int handle, NetworkMessage* message, uint8_t flags) override
    {
        return Record(0, handle, message, flags);
    }

    // Returns copies in the order of sending, so the result stays valid when more messages are
    // recorded.
    std::vector<Sent> OfType(int type) const
    {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.type == type)
                out.push_back(s);
        return out;
    }
    // Decodes a recorded message into a fresh one of its type.
    template <class T>
    std::unique_ptr<T> Decode(const Sent& s) const
    {
        // The object is created from the recorded type and cast without a check, so T must be the
        // class of that type. The caller owns the result, which is null if the bytes cannot be
        // read.
        std::unique_ptr<T> message(static_cast<T*>(CreateNetworkMessage(s.type)));
        if (!message->Deserialize(s.bytes.data(), int(s.bytes.size())))
            return nullptr;
        return message;
    }

    std::vector<Sent> sent;

private:
    bool Record(int handle, int except, NetworkMessage* message, uint8_t flags)
    {
        // Serialize gets room for the largest message and reports the length it used; the rest is
        // cut off. Keeping bytes instead of the pointer means that later changes to the message,
        // or its release, do not alter the record.
        std::vector<uint8_t> bytes(kMaxMessageSize);
        int length = 0;
        message->Serialize(bytes.data(), length);
        bytes.resize(size_t(length));
        sent.push_back({handle, except, message->GetType(), flags, std::move(bytes)});
        return true;
    }
};

// A player whose state a test can set and read directly. The bool parameters are ignored, so both
// values share the same barrel and weapon data.
struct TestPlayer final : XDistributedPlayer {
    explicit TestPlayer(std::string playerName = {}, int mode = XDistributedObject::REPLICATION_DEFAULT)
        : name(std::move(playerName))
    {
        object.SetTypeId(kTypeIdPlayer);
        object.SetReplicationMode(mode);
        // The object is given the addresses of these members, so a TestPlayer must stay where it
        // was built; the host below therefore holds its players by unique_ptr.
        object.AddPlacementVariable(&placement);
        object.AddFloatVariable(&health);
        object.SetPlayer(this);
    }

    int GetBarrelCount(bool) const override { return barrels; }
    int GetSelectedBarrel(bool) const override { return selected; }
    void SelectBarrel(bool, int barrel) override { selected = barrel; }
    // Notes the barrel selected at this moment, so SelectBarrel must come first: barrel 1 gives
    // "fire 1".
    void Fire(bool, const Vec3&) override { actions.push_back("fire " + std::to_string(selected)); }
    bool CanFireNow(bool) const override { return canFire; }
    // As far as 'reach' a second from where it stands, plus the snap distance.
    bool CanReach(const Vec3& to, float seconds) const override
    {
        // With the default reach, half a second allows 500 units plus the snap distance; a point
        // exactly at the limit still counts.
        return (to - placement.GetPosition()).Length() <= reach * seconds + XDistributedVariable::kSnapDistance;
    }
    int GetWeaponCount(bool) const override { return 2; }
    void SwitchWeapons(bool, bool, int weapon) override { actions.push_back("switch " + std::to_string(weapon)); }
    void SwitchHands() override { actions.push_back("hands"); }
    void PlayDropAnimation() override { actions.push_back("drop"); }
    void PlayRaiseAnimation() override { actions.push_back("raise"); }
    void Jump(int kind) override { actions.push_back("jump " + std::to_string(kind)); }
    void Land() override { actions.push_back("land"); }
    // The value is cut to a whole number: 2.9 is noted as "stat 2".
    void SetStatistic(float value) override { actions.push_back("stat " + std::to_string(int(value))); }
    void Die() override { actions.push_back("die"); }
    void SetScores(int first, int second) override
    {
        actions.push_back("scores " + std::to_string(first) + " " + std::to_string(second));
    }

    std::string name;
    XPlacement placement;
    float health = 100.0f;
    int barrels = 2;
    int selected = 0;
    bool canFire = true;   // the gun's refire time and energy, as the host judges them
    float reach = 1000.0f;
    std::vector<std::string> actions;
    XDistributedObject object;  // last: leaves the manager before the members it reads go
};

class TestObjectHost final : public XDistributedObjectHost {
public:
    XDistributedObject* CreateNetworkPlayer(const char* name) override
    {
        // The name becomes a std::string, so it must not be null. The host keeps the player; the
        // caller gets only a pointer to the object inside it.
        created.push_back(std::make_unique<TestPlayer>(name, XDistributedObject::REPLICATION_INTERPOLATED));
        created.back()->object.SetRemote(true);
        return &created.back()->object;
    }
    void DestroyNetworkPlayer(XDistributedObject* player) override
    {
        // Counts calls, even when no player matches. Erasing destroys the player together with its
        // object, so the pointer passed in is dead afterwards.
        ++destroyed;
        created.erase(std::remove_if(created.begin(), created.end(),
                                     [player](const std::unique_ptr<TestPlayer>& p) { return &p->object == player; }),
                      created.end());
    }
    XDistributedObject* GetLocalPlayer() override { return local ? &local->object : nullptr; }
    int GetStartPositionCount() const override { return startPositions; }
    void PlaceAtStartPosition(XDistributedObject& object, int index) override
    {
        // The position is only noted, the object is not moved.
        placed.push_back({object.GetObjectId(), index});
    }
    void PlayActorHit() override { ++actorHits; }
    void SetMatchOptions(const NetworkMessage_GAME_OPTIONS& options) override { optionsTime = options.m_options[0]; }

    // Finds the player around an object by address. Null for the local player and for players
    // already destroyed, since only "created" is searched.
    TestPlayer* Created(const XDistributedObject* object) const
    {
        for (const auto& p : created)
            if (&p->object == object)
                return p.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<TestPlayer>> created;
    // Set by the test and not owned; while it is null there is no local player.
    TestPlayer* local = nullptr;
    int startPositions = 4;
    std::vector<std::pair<int, int>> placed;  // object id, start index
    int destroyed = 0;
    int actorHits = 0;
    int optionsTime = -1;
};

// A message from the pool, handed back at the end of the scope.
template <class T>
struct PoolMessage {
    // The type number must belong to T. Copying is deleted below because two holders would release
    // the same message twice.
    explicit PoolMessage(int type) : message(XMessageManager::GetInstance().Acquire<T>(type)) {}
    ~PoolMessage() { XMessageManager::GetInstance().ReleaseMessage(message); }
    PoolMessage(const PoolMessage&) = delete;
    PoolMessage& operator=(const PoolMessage&) = delete;
    T* operator->() { return message; }
    T& operator*() { return *message; }
    T* message;
};
