#pragma once
// NetworkMessage, the unit that travels between two copies of the game: an 8-byte header
// (type, total length, flags, sequence; little-endian) and a bit-packed payload. A message
// class only declares its members and, in its constructor, binds one field codec to each in
// wire order; this base turns the members into bytes and back by running the codecs in that
// order. Messages are pooled and reference counted by XMessageManager; the codecs belong to
// the message and stay bound to the same members for its whole life, so a message is never
// copied or moved.
//
// Decoding never reads outside the bytes it is given: a header whose length is under 8 or runs
// past them, or a field that would read past the message's own length, makes Deserialize fail.

#include "core/TArray.h"
#include "net/CVarCodec.h"
#include "net/IRefCount.h"

#include <cstdint>

enum NETWORK_MSG_TYPE : uint8_t {
    NETWORK_MSG_TYPE_NONE = 0,
    NETWORK_MSG_TYPE_XBOXLIVE_JOIN_SESSION = 1,
    NETWORK_MSG_TYPE_XBOXLIVE_JOIN_RESPONSE = 2,
    NETWORK_MSG_TYPE_XBOXLIVE_PLAYER_INFO = 3,
    NETWORK_MSG_TYPE_XBOXLIVE_SWITCH_TEAMS = 4,
    NETWORK_MSG_TYPE_XBOXLIVE_START_GAME = 5,
    NETWORK_MSG_TYPE_XBOXLIVE_REGISTER = 6,
    NETWORK_MSG_TYPE_XBOXLIVE_REGISTERED = 7,
    // 8 has no message.
    NETWORK_MSG_TYPE_BROWSE = 9,
    NETWORK_MSG_TYPE_BROWSE_RESPONSE = 10,
    NETWORK_MSG_TYPE_JOIN = 11,
    NETWORK_MSG_TYPE_JOIN_RESPONSE = 12,
    NETWORK_MSG_TYPE_JOIN_RESPONSE_ACK = 13,
    NETWORK_MSG_TYPE_ACK = 14,
    NETWORK_MSG_TYPE_HEARTBEAT = 15,
    NETWORK_MSG_TYPE_GAME = 16,  // a name only; no message has this type
    NETWORK_MSG_TYPE_GAME_TIME = 17,
    NETWORK_MSG_TYPE_GAME_TIME_ACK = 18,
    NETWORK_MSG_TYPE_GAME_OBJECT_ID_ASSIGN = 19,
    NETWORK_MSG_TYPE_GAME_OBJECT_ADD = 20,
    NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE = 21,
    NETWORK_MSG_TYPE_GAME_OBJECT_STATE = 22,
    NETWORK_MSG_TYPE_GAME_CLIENT_LOADED = 23,
    NETWORK_MSG_TYPE_GAME_FIRE = 24,
    NETWORK_MSG_TYPE_GAME_SWITCHWEAPONS = 25,
    NETWORK_MSG_TYPE_GAME_SWITCHHANDS = 26,
    NETWORK_MSG_TYPE_GAME_ANIMDROP = 27,
    NETWORK_MSG_TYPE_GAME_ANIMRAISE = 28,
    NETWORK_MSG_TYPE_GAME_ANIMJUMP = 29,
    NETWORK_MSG_TYPE_GAME_ANIMJUMPLAND = 30,
    NETWORK_MSG_TYPE_GAME_RESPAWN = 31,
    NETWORK_MSG_TYPE_GAME_HIT = 32,
    NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM = 33,
    NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM_ACK = 34,
    NETWORK_MSG_TYPE_GAME_PLAYER_STATS = 35,
    NETWORK_MSG_TYPE_GAME_PLAYER_DEATH = 36,
    NETWORK_MSG_TYPE_GAME_ACTOR_HIT = 37,
    NETWORK_MSG_TYPE_GAME_SCORE = 38,
    NETWORK_MSG_TYPE_GAME_STATE = 39,
    NETWORK_MSG_TYPE_GAME_OPTIONS = 40,
};

constexpr int kNetworkMessageTypeCount = 41;  // types 0 to 40
constexpr int kMessageHeaderSize = 8;
constexpr int kMaxMessagePayload = 1379;
constexpr int kMaxMessageSize = kMessageHeaderSize + kMaxMessagePayload;  // 1387

constexpr uint8_t kMessageFlagReliable = 1;

// The printed name of a type, or null for 4, 8 and values outside 1 to 40.
const char* GetMessageTypeName(int type);
// The types a peer always sends reliably, whose effects change the session or the match: a
// connection takes them from its reliable stream only, so that a datagram forged with a peer's
// address must also hit the connection's expected sequence. A placement (GAME_OBJECT_STATE)
// travels unreliably as well.
bool IsTakenOnlyReliably(int type);
// Prints "<label> <name>\n"; prints nothing for a type without a name.
void PrintMessageType(const char* label, int type);

class NetworkMessage : public IRefCount {
public:
    ~NetworkMessage() override;
    NetworkMessage(const NetworkMessage&) = delete;
    NetworkMessage& operator=(const NetworkMessage&) = delete;

    // Sequence, length and flags back to 0; the type stays. The pool calls it when the message
    // returns to its free list.
    virtual void Reset();

    // Encodes header and payload into 'buffer' (at least kMaxMessageSize bytes) and stores the
    // total length. False when the fields do not fit the payload (none of the table's do not).
    virtual bool Serialize(uint8_t* buffer, int& outLength);
    // In: the payload capacity. Out: the payload length. False when a field does not fit.
    virtual bool EncodeFields(uint8_t* payload, int& inOutLength);
    // Takes the header from the first 8 of 'available' bytes and decodes the payload inside the
    // header's length. False, with the message's fields in an unspecified but valid state, when
    // the header or any field does not fit, or the header's type is not this message's.
    virtual bool Deserialize(const uint8_t* buffer, int available);
    // In: the payload bytes there are. Out: the payload bytes consumed.
    virtual bool DecodeFields(const uint8_t* payload, int& inOutLength);

    uint8_t GetType() const { return m_type; }
    uint16_t GetLength() const { return m_length; }
    uint8_t GetFlags() const { return m_flags; }
    void SetFlags(uint8_t flags) { m_flags = flags; }
    bool IsReliable() const { return (m_flags & kMessageFlagReliable) != 0; }
    int32_t GetSequence() const { return m_sequence; }
    void SetSequence(int32_t sequence) { m_sequence = sequence; }
    int GetCodecCount() const { return m_codecs.GetCount(); }

    // Reads the type byte of an encoded message header.
    static uint8_t PeekType(const uint8_t* buffer) { return buffer[0]; }
    // Reads the length field of an encoded message header.
    static uint16_t PeekLength(const uint8_t* buffer) { return static_cast<uint16_t>(buffer[1] | (buffer[2] << 8)); }

protected:
    explicit NetworkMessage(uint8_t type) : m_type(type) {}
    // Takes ownership of the codec; constructors call it once per field, in wire order.
    void AddCodec(CVarCodecBase* codec);

private:
    uint8_t m_type;
    uint16_t m_length = 0;
    uint8_t m_flags = 0;
    int32_t m_sequence = 0;
    TArray<CVarCodecBase*> m_codecs;
};
