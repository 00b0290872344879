/*
 * Fixes the payload layout of the message classes and builds a message object from a type number.
 * Each constructor gives its codecs the addresses of the object's own members, and NetworkMessage
 * later runs that single list both to encode and to decode. Two copies of the game therefore
 * understand each other only while order, sizes and ranges match on both sides; nothing in the
 * payload names a field, so a swap of two equal-sized fields would decode without an error.
 */
#include "net/NetworkMessages.h"

#include <cstring>

NetworkMessage_BROWSE::NetworkMessage_BROWSE() : NetworkMessage(NETWORK_MSG_TYPE_BROWSE)
{
    AddCodec(new CVarCodecBlob(m_data, sizeof(m_data)));
}

NetworkMessage_BROWSE_RESPONSE::NetworkMessage_BROWSE_RESPONSE() : NetworkMessage(NETWORK_MSG_TYPE_BROWSE_RESPONSE)
{
    AddCodec(new CVarCodecBlob(m_data, sizeof(m_data)));
    // The range spans the whole of uint32_t, so no value of the member falls outside it.
    AddCodec(new CVarCodecUnsignedLong(&m_value, 0, 0xFFFFFFFFu));
}

NetworkMessage_JOIN::NetworkMessage_JOIN() : NetworkMessage(NETWORK_MSG_TYPE_JOIN)
{
    AddCodec(new CVarCodecUnsignedLong(&m_request, 0, 0xFFFFFFFFu));
    AddCodec(new CVarCodecBlob(m_playerName, sizeof(m_playerName)));
}

void NetworkMessage_JOIN::SetPlayerName(const char* name)
{
    // The whole 16-byte array travels, so the rest of a longer earlier name has to go. This also
    // supplies the terminator: strncpy adds none when it copies a full 15 characters, so a
    // 20-character name leaves 15 and the zero at index 15. A null name gives an empty one.
    std::memset(m_playerName, 0, sizeof(m_playerName));
    if (name)
        std::strncpy(m_playerName, name, kPlayerNameSize - 1);
}

NetworkMessage_JOIN_RESPONSE::NetworkMessage_JOIN_RESPONSE() : NetworkMessage(NETWORK_MSG_TYPE_JOIN_RESPONSE)
{
    AddCodec(new CVarCodecUnsignedLong(&m_value, 0, 0xFFFFFFFFu));
    // The range is inclusive, so 0 to 4 are the five values the field can carry.
    AddCodec(new CVarCodecUnsignedLong(&m_status, 0, 4));
}

NetworkMessage_ACK::NetworkMessage_ACK() : NetworkMessage(NETWORK_MSG_TYPE_ACK)
{
    AddCodec(new CVarCodecBlob(&m_ackFlags, 1));
    // This sequence is payload and separate from the message's own sequence in the header, which
    // SetSequence sets.
    AddCodec(new CVarCodecBlob(&m_ackSequence, 4));
}

NetworkMessage_TIME::NetworkMessage_TIME() : NetworkMessage(NETWORK_MSG_TYPE_GAME_TIME)
{
    // The float's four bytes are copied raw, so the time arrives bit for bit, without the range
    // and rounding of a CVarCodecFloat field.
    AddCodec(new CVarCodecBlob(&m_time, 4));
}

NetworkMessage_TIME_ACK::NetworkMessage_TIME_ACK() : NetworkMessage(NETWORK_MSG_TYPE_GAME_TIME_ACK)
{
    // Both times are raw floats of the same size, so only this order tells the receiver which is
    // which.
    AddCodec(new CVarCodecBlob(&m_probeTime, 4));
    AddCodec(new CVarCodecBlob(&m_peerTime, 4));
}

NetworkMessage_GAMEOBJECTADD::NetworkMessage_GAMEOBJECTADD() : NetworkMessage(NETWORK_MSG_TYPE_GAME_OBJECT_ADD)
{
    AddCodec(new CVarCodecBlob(&m_typeId, 4));
    AddCodec(new CVarCodecBlob(&m_objectId, 4));
    AddCodec(new CVarCodecBlob(&m_ownerId, 4));
    // The codec is bound to the length member as well as the array: a sender sets m_dataLength to
    // the bytes in use, at most 128, before the message is serialized.
    AddCodec(new CVarCodecVariableBlob(m_data, &m_dataLength, sizeof(m_data)));
}

NetworkMessage_GAMEOBJECTSTATE::NetworkMessage_GAMEOBJECTSTATE() : NetworkMessage(NETWORK_MSG_TYPE_GAME_OBJECT_STATE)
{
    AddCodec(new CVarCodecBlob(&m_typeId, 4));
    // The object id follows the variable-length state here, unlike in GAMEOBJECTADD, so its
    // position in the payload depends on m_stateLength. At full size the fields hold 4 + 1024 + 4
    // = 1032 bytes, which leaves room under the 1379-byte payload limit.
    AddCodec(new CVarCodecVariableBlob(m_state, &m_stateLength, sizeof(m_state)));
    AddCodec(new CVarCodecBlob(&m_objectId, 4));
}

NetworkMessage_GAME_FIRE::NetworkMessage_GAME_FIRE() : NetworkMessage(NETWORK_MSG_TYPE_GAME_FIRE)
{
    // The aim is sent as the raw memory of Vec3, so padding or an added member would change the
    // wire format; this stops the build instead.
    static_assert(sizeof(Vec3) == 12, "the aim point is three floats");
    AddCodec(new CVarCodecBlob(&m_aim, sizeof(m_aim)));
    AddCodec(new CVarCodecBool(&m_hand));
    AddCodec(new CVarCodecUnsignedLong(&m_barrel, 0, 15));
    AddCodec(new CVarCodecBlob(&m_typeId, 4));
    AddCodec(new CVarCodecBlob(&m_objectId, 4));
}

NetworkMessage_GAME_SWITCHWEAPONS::NetworkMessage_GAME_SWITCHWEAPONS()
    : NetworkMessage(NETWORK_MSG_TYPE_GAME_SWITCHWEAPONS)
{
    AddCodec(new CVarCodecBool(&m_hand));
    AddCodec(new CVarCodecBool(&m_second));
    // Both ends are included, so 16 is a valid value and the field has 17 of them.
    AddCodec(new CVarCodecUnsignedLong(&m_weapon, 0, 16));
    AddCodec(new CVarCodecBlob(&m_typeId, 4));
    AddCodec(new CVarCodecBlob(&m_objectId, 4));
}

NetworkMessage_GAME_ANIMJUMP::NetworkMessage_GAME_ANIMJUMP()
{
    // The base constructor has already bound the type id and object id, so the jump kind comes
    // third on the wire.
    AddCodec(new CVarCodecUnsignedLong(&m_jumpKind, 0, 7));
}

NetworkMessage_GAME_RESPAWN::NetworkMessage_GAME_RESPAWN()
{
    // Follows the two ids bound by the base constructor, which makes a payload of 4 + 4 + 4 = 12
    // bytes.
    AddCodec(new CVarCodecBlob(&m_waypoint, 4));
}

NetworkMessage_GAME_DEPLOY_HOLOGRAM::NetworkMessage_GAME_DEPLOY_HOLOGRAM()
    : NetworkMessage(NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM)
{
    AddCodec(new CVarCodecBlob(&m_requestHandle, 4));
    AddCodec(new CVarCodecBlob(&m_kind, 4));
    // The size is that of XPlacementWire, 96 bytes, and not of the placement alone; with the two
    // fields before it the payload is 104 bytes, 112 with the header.
    AddCodec(new CVarCodecBlob(&m_placement, sizeof(m_placement)));
}

NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK::NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK()
    : NetworkMessage(NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM_ACK)
{
    AddCodec(new CVarCodecBlob(&m_requestHandle, 4));
    AddCodec(new CVarCodecBlob(&m_objectId, 4));
    AddCodec(new CVarCodecBool(&m_success));
}

NetworkMessage_GAME_PLAYER_STATS::NetworkMessage_GAME_PLAYER_STATS()
    : NetworkMessage(NETWORK_MSG_TYPE_GAME_PLAYER_STATS)
{
    // Holds the first four bytes of the payload; without it the object id and value would move
    // forward and no longer match the peer's layout.
    AddCodec(new CVarCodecBlob(&m_unused, 4));
    AddCodec(new CVarCodecBlob(&m_objectId, 4));
    AddCodec(new CVarCodecFloat(&m_value, -2500.0f, 2500.0f, 2));
}

NetworkMessage_GAME_ACTOR_HIT::NetworkMessage_GAME_ACTOR_HIT() : NetworkMessage(NETWORK_MSG_TYPE_GAME_ACTOR_HIT)
{
    AddCodec(new CVarCodecBlob(&m_first, 4));
    AddCodec(new CVarCodecBlob(&m_second, 4));
}

NetworkMessage_GAME_SCORE::NetworkMessage_GAME_SCORE() : NetworkMessage(NETWORK_MSG_TYPE_GAME_SCORE)
{
    // The members are three parallel arrays, but the wire interleaves them: id, first score,
    // second score, then the next entry. All ten entries are bound and no count is sent, so
    // changing kScoreEntryCount changes the format.
    for (int i = 0; i < kScoreEntryCount; ++i) {
        AddCodec(new CVarCodecUnsignedLong(&m_objectIds[i], 0, 0xFFFFFFFFu));
        AddCodec(new CVarCodecLong(&m_firstScores[i], -2048, 2048));
        AddCodec(new CVarCodecLong(&m_secondScores[i], -2048, 2048));
    }
}

void NetworkMessage_GAME_SCORE::Reset()
{
    // The base call clears the header fields. The arrays are cleared as well because all ten
    // entries are encoded each time, and a reused message filled with fewer would otherwise send
    // old scores in the rest.
    NetworkMessage::Reset();
    std::memset(m_objectIds, 0, sizeof(m_objectIds));
    std::memset(m_firstScores, 0, sizeof(m_firstScores));
    std::memset(m_secondScores, 0, sizeof(m_secondScores));
}

NetworkMessage_GAME_STATE::NetworkMessage_GAME_STATE() : NetworkMessage(NETWORK_MSG_TYPE_GAME_STATE)
{
    AddCodec(new CVarCodecUnsignedLong(&m_state, 0, 7));
}

NetworkMessage_GAME_OPTIONS::NetworkMessage_GAME_OPTIONS() : NetworkMessage(NETWORK_MSG_TYPE_GAME_OPTIONS)
{
    // Inclusive upper limits, matched to m_options by index: m_options[2], for example, runs from
    // 0 to 32.
    static const int32_t kMaxima[5] = {8, 16, 32, 64, 256};
    for (int i = 0; i < 5; ++i)
        AddCodec(new CVarCodecLong(&m_options[i], 0, kMaxima[i]));
    // The loop variable must be a reference: the codec keeps the address it is given, and that of
    // a by-value copy would dangle after the iteration. These three flags are payload and distinct
    // from the header's flags byte, which SetFlags sets.
    for (bool& flag : m_flags)
        AddCodec(new CVarCodecBool(&flag));
}

// The caller receives a plain new object with a reference count of 0 and its header fields at 0. A
// type number read from a buffer can be anything from 0 to 255, so the result needs a null check.
// A new type needs a case here, and a type above 40 also needs a larger kNetworkMessageTypeCount
// and an entry in the name table.
NetworkMessage* CreateNetworkMessage(int type)
{
    switch (type) {
    case NETWORK_MSG_TYPE_XBOXLIVE_JOIN_SESSION: return new NetworkMessage_XBOXLIVE_JOIN_SESSION;
    case NETWORK_MSG_TYPE_XBOXLIVE_JOIN_RESPONSE: return new NetworkMessage_XBOXLIVE_JOIN_RESPONSE;
    case NETWORK_MSG_TYPE_XBOXLIVE_PLAYER_INFO: return new NetworkMessage_XBOXLIVE_PLAYER_INFO;
    case NETWORK_MSG_TYPE_XBOXLIVE_SWITCH_TEAMS: return new NetworkMessage_XBOXLIVE_SWITCH_TEAMS;
    case NETWORK_MSG_TYPE_XBOXLIVE_START_GAME: return new NetworkMessage_XBOXLIVE_START_GAME;
    case NETWORK_MSG_TYPE_XBOXLIVE_REGISTER: return new NetworkMessage_XBOXLIVE_REGISTER;
    case NETWORK_MSG_TYPE_XBOXLIVE_REGISTERED: return new NetworkMessage_XBOXLIVE_REGISTERED;
    case NETWORK_MSG_TYPE_BROWSE: return new NetworkMessage_BROWSE;
    case NETWORK_MSG_TYPE_BROWSE_RESPONSE: return new NetworkMessage_BROWSE_RESPONSE;
    case NETWORK_MSG_TYPE_JOIN: return new NetworkMessage_JOIN;
    case NETWORK_MSG_TYPE_JOIN_RESPONSE: return new NetworkMessage_JOIN_RESPONSE;
    case NETWORK_MSG_TYPE_JOIN_RESPONSE_ACK: return new NetworkMessage_JOIN_RESPONSE_ACK;
    case NETWORK_MSG_TYPE_ACK: return new NetworkMessage_ACK;
    case NETWORK_MSG_TYPE_HEARTBEAT: return new NetworkMessage_HEARTBEAT;
    case NETWORK_MSG_TYPE_GAME_TIME: return new NetworkMessage_TIME;
    case NETWORK_MSG_TYPE_GAME_TIME_ACK: return new NetworkMessage_TIME_ACK;
    case NETWORK_MSG_TYPE_GAME_OBJECT_ID_ASSIGN: return new NetworkMessage_GAMEOBJECTIDASSIGN;
    case NETWORK_MSG_TYPE_GAME_OBJECT_ADD: return new NetworkMessage_GAMEOBJECTADD;
    case NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE: return new NetworkMessage_GAMEOBJECTREMOVE;
    case NETWORK_MSG_TYPE_GAME_OBJECT_STATE: return new NetworkMessage_GAMEOBJECTSTATE;
    case NETWORK_MSG_TYPE_GAME_CLIENT_LOADED: return new NetworkMessage_GAME_CLIENT_LOADED;
    case NETWORK_MSG_TYPE_GAME_FIRE: return new NetworkMessage_GAME_FIRE;
    case NETWORK_MSG_TYPE_GAME_SWITCHWEAPONS: return new NetworkMessage_GAME_SWITCHWEAPONS;
    case NETWORK_MSG_TYPE_GAME_SWITCHHANDS: return new NetworkMessage_GAME_SWITCHHANDS;
    case NETWORK_MSG_TYPE_GAME_ANIMDROP: return new NetworkMessage_GAME_ANIMDROP;
    case NETWORK_MSG_TYPE_GAME_ANIMRAISE: return new NetworkMessage_GAME_ANIMRAISE;
    case NETWORK_MSG_TYPE_GAME_ANIMJUMP: return new NetworkMessage_GAME_ANIMJUMP;
    case NETWORK_MSG_TYPE_GAME_ANIMJUMPLAND: return new NetworkMessage_GAME_ANIMJUMPLAND;
    case NETWORK_MSG_TYPE_GAME_RESPAWN: return new NetworkMessage_GAME_RESPAWN;
    case NETWORK_MSG_TYPE_GAME_HIT: return new NetworkMessage_GAME_HIT;
    case NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM: return new NetworkMessage_GAME_DEPLOY_HOLOGRAM;
    case NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM_ACK: return new NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK;
    case NETWORK_MSG_TYPE_GAME_PLAYER_STATS: return new NetworkMessage_GAME_PLAYER_STATS;
    case NETWORK_MSG_TYPE_GAME_PLAYER_DEATH: return new NetworkMessage_GAME_PLAYER_DEATH;
    case NETWORK_MSG_TYPE_GAME_ACTOR_HIT: return new NetworkMessage_GAME_ACTOR_HIT;
    case NETWORK_MSG_TYPE_GAME_SCORE: return new NetworkMessage_GAME_SCORE;
    case NETWORK_MSG_TYPE_GAME_STATE: return new NetworkMessage_GAME_STATE;
    case NETWORK_MSG_TYPE_GAME_OPTIONS: return new NetworkMessage_GAME_OPTIONS;
    default: return nullptr;
    }
}
