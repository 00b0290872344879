#pragma once
// Every message class of the wire protocol, types 1 to 40 (8 and 16 have none). A class only
// holds its members and binds their codecs in wire order; the fields' widths and ranges are
// the protocol and must not change. Byte fields are copied as they stand in memory
// (little-endian numbers). Members are public: senders fill them, receivers read them.

#include "core/XPlacement.h"
#include "core/XVector.h"
#include "net/NetworkMessage.h"

#include <cstdint>

// Types that carry no fields.
template <uint8_t Type>
class NetworkMessageNoFields : public NetworkMessage {
public:
    NetworkMessageNoFields() : NetworkMessage(Type) {}
};

using NetworkMessage_XBOXLIVE_JOIN_SESSION = NetworkMessageNoFields<NETWORK_MSG_TYPE_XBOXLIVE_JOIN_SESSION>;
using NetworkMessage_XBOXLIVE_JOIN_RESPONSE = NetworkMessageNoFields<NETWORK_MSG_TYPE_XBOXLIVE_JOIN_RESPONSE>;
using NetworkMessage_XBOXLIVE_PLAYER_INFO = NetworkMessageNoFields<NETWORK_MSG_TYPE_XBOXLIVE_PLAYER_INFO>;
using NetworkMessage_XBOXLIVE_SWITCH_TEAMS = NetworkMessageNoFields<NETWORK_MSG_TYPE_XBOXLIVE_SWITCH_TEAMS>;
using NetworkMessage_XBOXLIVE_START_GAME = NetworkMessageNoFields<NETWORK_MSG_TYPE_XBOXLIVE_START_GAME>;
using NetworkMessage_XBOXLIVE_REGISTER = NetworkMessageNoFields<NETWORK_MSG_TYPE_XBOXLIVE_REGISTER>;
using NetworkMessage_XBOXLIVE_REGISTERED = NetworkMessageNoFields<NETWORK_MSG_TYPE_XBOXLIVE_REGISTERED>;
using NetworkMessage_JOIN_RESPONSE_ACK = NetworkMessageNoFields<NETWORK_MSG_TYPE_JOIN_RESPONSE_ACK>;
using NetworkMessage_HEARTBEAT = NetworkMessageNoFields<NETWORK_MSG_TYPE_HEARTBEAT>;
using NetworkMessage_GAME_CLIENT_LOADED = NetworkMessageNoFields<NETWORK_MSG_TYPE_GAME_CLIENT_LOADED>;
using NetworkMessage_GAME_HIT = NetworkMessageNoFields<NETWORK_MSG_TYPE_GAME_HIT>;

// Types that name one replicated object by its persistent type id and object id.
template <uint8_t Type>
class NetworkMessageObjectRef : public NetworkMessage {
public:
    NetworkMessageObjectRef() : NetworkMessage(Type)
    {
        AddCodec(new CVarCodecBlob(&m_typeId, 4));
        AddCodec(new CVarCodecBlob(&m_objectId, 4));
    }
    int32_t m_typeId = 0;
    int32_t m_objectId = 0;
};

using NetworkMessage_GAME_SWITCHHANDS = NetworkMessageObjectRef<NETWORK_MSG_TYPE_GAME_SWITCHHANDS>;
using NetworkMessage_GAME_ANIMDROP = NetworkMessageObjectRef<NETWORK_MSG_TYPE_GAME_ANIMDROP>;
using NetworkMessage_GAME_ANIMRAISE = NetworkMessageObjectRef<NETWORK_MSG_TYPE_GAME_ANIMRAISE>;
using NetworkMessage_GAME_ANIMJUMPLAND = NetworkMessageObjectRef<NETWORK_MSG_TYPE_GAME_ANIMJUMPLAND>;
using NetworkMessage_GAME_PLAYER_DEATH = NetworkMessageObjectRef<NETWORK_MSG_TYPE_GAME_PLAYER_DEATH>;

// Types that carry one object id.
template <uint8_t Type>
class NetworkMessageObjectId : public NetworkMessage {
public:
    NetworkMessageObjectId() : NetworkMessage(Type) { AddCodec(new CVarCodecBlob(&m_objectId, 4)); }
    int32_t m_objectId = 0;
};

using NetworkMessage_GAMEOBJECTIDASSIGN = NetworkMessageObjectId<NETWORK_MSG_TYPE_GAME_OBJECT_ID_ASSIGN>;
using NetworkMessage_GAMEOBJECTREMOVE = NetworkMessageObjectId<NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE>;

class NetworkMessage_BROWSE : public NetworkMessage {
public:
    NetworkMessage_BROWSE();
    uint8_t m_data[8] = {};
};

class NetworkMessage_BROWSE_RESPONSE : public NetworkMessage {
public:
    NetworkMessage_BROWSE_RESPONSE();
    uint8_t m_data[8] = {};
    uint32_t m_value = 0;
};

constexpr int kPlayerNameSize = 16;  // NUL-terminated, at most 15 characters

class NetworkMessage_JOIN : public NetworkMessage {
public:
    NetworkMessage_JOIN();
    // Copies at most 15 characters and NUL-fills the rest of the field.
    void SetPlayerName(const char* name);
    uint32_t m_request = 0;
    char m_playerName[kPlayerNameSize] = {};
};

class NetworkMessage_JOIN_RESPONSE : public NetworkMessage {
public:
    NetworkMessage_JOIN_RESPONSE();
    uint32_t m_value = 0;
    uint32_t m_status = 0;  // 1 = accepted
};

class NetworkMessage_ACK : public NetworkMessage {
public:
    NetworkMessage_ACK();
    uint8_t m_ackFlags = 0;
    int32_t m_ackSequence = 0;
};

class NetworkMessage_TIME : public NetworkMessage {
public:
    NetworkMessage_TIME();
    float m_time = 0.0f;
};

class NetworkMessage_TIME_ACK : public NetworkMessage {
public:
    NetworkMessage_TIME_ACK();
    float m_probeTime = 0.0f;
    float m_peerTime = 0.0f;
};

constexpr uint32_t kObjectCreationDataCapacity = 128;
constexpr uint32_t kObjectStateCapacity = 1024;

class NetworkMessage_GAMEOBJECTADD : public NetworkMessage {
public:
    NetworkMessage_GAMEOBJECTADD();
    int32_t m_typeId = 0;
    int32_t m_objectId = 0;
    int32_t m_ownerId = -1;  // -1: belongs to no object
    uint32_t m_dataLength = 0;
    uint8_t m_data[kObjectCreationDataCapacity] = {};
};

class NetworkMessage_GAMEOBJECTSTATE : public NetworkMessage {
public:
    NetworkMessage_GAMEOBJECTSTATE();
    int32_t m_typeId = 0;
    uint32_t m_stateLength = 0;
    uint8_t m_state[kObjectStateCapacity] = {};
    int32_t m_objectId = 0;
};

class NetworkMessage_GAME_FIRE : public NetworkMessage {
public:
    NetworkMessage_GAME_FIRE();
    Vec3 m_aim;
    bool m_hand = false;
    uint32_t m_barrel = 0;
    int32_t m_typeId = 0;
    int32_t m_objectId = 0;
};

class NetworkMessage_GAME_SWITCHWEAPONS : public NetworkMessage {
public:
    NetworkMessage_GAME_SWITCHWEAPONS();
    bool m_hand = false;
    bool m_second = false;
    uint32_t m_weapon = 0;
    int32_t m_typeId = 0;
    int32_t m_objectId = 0;
};

class NetworkMessage_GAME_ANIMJUMP : public NetworkMessageObjectRef<NETWORK_MSG_TYPE_GAME_ANIMJUMP> {
public:
    NetworkMessage_GAME_ANIMJUMP();
    uint32_t m_jumpKind = 0;
};

class NetworkMessage_GAME_RESPAWN : public NetworkMessageObjectRef<NETWORK_MSG_TYPE_GAME_RESPAWN> {
public:
    NetworkMessage_GAME_RESPAWN();
    int32_t m_waypoint = 0;
};

// The placement travels in a 96-byte field: the 88 bytes of the placement value (matrix,
// scale, rotation), then 8 bytes that are sent as zero and not read.
struct XPlacementWire {
    XPlacement placement;
    uint8_t unused[8] = {};
};
static_assert(sizeof(XPlacementWire) == 96, "the placement field is 96 bytes on the wire");

class NetworkMessage_GAME_DEPLOY_HOLOGRAM : public NetworkMessage {
public:
    NetworkMessage_GAME_DEPLOY_HOLOGRAM();
    uint32_t m_requestHandle = 0;
    int32_t m_kind = 0;
    XPlacementWire m_placement;
};

class NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK : public NetworkMessage {
public:
    NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK();
    uint32_t m_requestHandle = 0;
    int32_t m_objectId = 0;
    bool m_success = false;
};

class NetworkMessage_GAME_PLAYER_STATS : public NetworkMessage {
public:
    NetworkMessage_GAME_PLAYER_STATS();
    int32_t m_unused = 0;
    int32_t m_objectId = 0;
    float m_value = 0.0f;  // -2500 to 2500, two decimals
};

class NetworkMessage_GAME_ACTOR_HIT : public NetworkMessage {
public:
    NetworkMessage_GAME_ACTOR_HIT();
    int32_t m_first = 0;
    int32_t m_second = 0;
};

constexpr int kScoreEntryCount = 10;

class NetworkMessage_GAME_SCORE : public NetworkMessage {
public:
    NetworkMessage_GAME_SCORE();
    void Reset() override;  // also zeroes the three arrays
    uint32_t m_objectIds[kScoreEntryCount] = {};
    int32_t m_firstScores[kScoreEntryCount] = {};
    int32_t m_secondScores[kScoreEntryCount] = {};
};

class NetworkMessage_GAME_STATE : public NetworkMessage {
public:
    NetworkMessage_GAME_STATE();
    uint32_t m_state = 0;
};

class NetworkMessage_GAME_OPTIONS : public NetworkMessage {
public:
    NetworkMessage_GAME_OPTIONS();
    int32_t m_options[5] = {};  // ranges 0..8, 0..16, 0..32, 0..64, 0..256
    bool m_flags[3] = {};
};

// The message class of a type, newly built; null for types without a class (0, 8, 16, > 40).
NetworkMessage* CreateNetworkMessage(int type);
