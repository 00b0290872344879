/*
 * Turns a message's bound members into header plus payload and back, and holds the tables that
 * name and classify message types. Serialize encodes the fields first and writes the header last,
 * because the total length is known only then; Deserialize checks the header before any field is
 * decoded. Both directions go through RunCodecs, which walks the codec list with one running bit
 * position, so the order in which constructors called AddCodec is the wire format.
 */
#include "net/NetworkMessage.h"

#include "net/NetworkLog.h"

#include <cstring>

namespace {

// Indexed by type value, so each entry must stay at its enum number; the null entries at 0, 4 and
// 8 hold the places of types without a printed name.
const char* const kTypeNames[kNetworkMessageTypeCount] = {
    nullptr,
    "NETWORK_MSG_TYPE_XBOXLIVE_JOIN_SESSION",
    "NETWORK_MSG_TYPE_XBOXLIVE_JOIN_RESPONSE",
    "NETWORK_MSG_TYPE_XBOXLIVE_PLAYER_INFO",
    nullptr,
    "NETWORK_MSG_TYPE_XBOXLIVE_START_GAME",
    "NETWORK_MSG_TYPE_XBOXLIVE_REGISTER",
    "NETWORK_MSG_TYPE_XBOXLIVE_REGISTERED",
    nullptr,
    "NETWORK_MSG_TYPE_BROWSE",
    "NETWORK_MSG_TYPE_BROWSE_RESPONSE",
    "NETWORK_MSG_TYPE_JOIN",
    "NETWORK_MSG_TYPE_JOIN_RESPONSE",
    "NETWORK_MSG_TYPE_JOIN_RESPONSE_ACK",
    "NETWORK_MSG_TYPE_ACK",
    "NETWORK_MSG_TYPE_HEARTBEAT",
    "NETWORK_MSG_TYPE_GAME",
    "NETWORK_MSG_TYPE_GAME_TIME",
    "NETWORK_MSG_TYPE_GAME_TIME_ACK",
    "NETWORK_MSG_TYPE_GAME_OBJECT_ID_ASSIGN",
    "NETWORK_MSG_TYPE_GAME_OBJECT_ADD",
    "NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE",
    "NETWORK_MSG_TYPE_GAME_OBJECT_STATE",
    "NETWORK_MSG_TYPE_GAME_CLIENT_LOADED",
    "NETWORK_MSG_TYPE_GAME_FIRE",
    "NETWORK_MSG_TYPE_GAME_SWITCHWEAPONS",
    "NETWORK_MSG_TYPE_GAME_SWITCHHANDS",
    "NETWORK_MSG_TYPE_GAME_ANIMDROP",
    "NETWORK_MSG_TYPE_GAME_ANIMRAISE",
    "NETWORK_MSG_TYPE_GAME_ANIMJUMP",
    "NETWORK_MSG_TYPE_GAME_ANIMJUMPLAND",
    "NETWORK_MSG_TYPE_GAME_RESPAWN",
    "NETWORK_MSG_TYPE_GAME_HIT",
    "NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM",
    "NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM_ACK",
    "NETWORK_MSG_TYPE_GAME_PLAYER_STATS",
    "NETWORK_MSG_TYPE_GAME_PLAYER_DEATH",
    "NETWORK_MSG_TYPE_GAME_ACTOR_HIT",
    "NETWORK_MSG_TYPE_GAME_SCORE",
    "NETWORK_MSG_TYPE_GAME_STATE",
    "NETWORK_MSG_TYPE_GAME_OPTIONS",
};

} // namespace

const char* GetMessageTypeName(int type)
{
    return type >= 0 && type < kNetworkMessageTypeCount ? kTypeNames[type] : nullptr;
}

bool IsTakenOnlyReliably(int type)
{
    switch (type) {
    case NETWORK_MSG_TYPE_XBOXLIVE_START_GAME:
    case NETWORK_MSG_TYPE_BROWSE_RESPONSE:   // between connected peers: the lobby's list
    case NETWORK_MSG_TYPE_GAME_OBJECT_ID_ASSIGN:
    case NETWORK_MSG_TYPE_GAME_OBJECT_ADD:
    case NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE:
        return true;
    // GAME_HIT (32) needs its own case because the default's range would otherwise claim it.
    case NETWORK_MSG_TYPE_GAME_OBJECT_STATE:
    case NETWORK_MSG_TYPE_GAME_HIT:
        return false;
    default:
        // Covers 23 to 40 without the types handled above. JOIN (11), ACK (14) and GAME_TIME (17)
        // fall below the range and give false, as does 41.
        return type >= NETWORK_MSG_TYPE_GAME_CLIENT_LOADED && type < kNetworkMessageTypeCount;
    }
}

void PrintMessageType(const char* label, int type)
{
    if (const char* name = GetMessageTypeName(type))
        NetworkPrint("%s %s\n", label, name);
}

NetworkMessage::~NetworkMessage()
{
    // The derived part is already destroyed here, so a codec's destructor must not touch the
    // member it was bound to.
    for (CVarCodecBase* codec : m_codecs)
        delete codec;
}

void NetworkMessage::Reset()
{
    // Payload members keep their old values, so a class that needs them cleared overrides this and
    // calls it too, as GAME_SCORE does.
    m_sequence = 0;
    m_length = 0;
    m_flags = 0;
}

void NetworkMessage::AddCodec(CVarCodecBase* codec)
{
    m_codecs.Add(codec);
}

namespace {

// The cursor over the codecs shared by both directions: byte index plus bit offset in one
// number, and the payload length as the format counts it (a started byte counts whole).
template <class Step>
bool RunCodecs(const TArray<CVarCodecBase*>& codecs, int capacity, int& outLength, Step step)
{
    uint32_t bitPos = 0;
    for (CVarCodecBase* codec : codecs) {
        const int advance = step(codec, bitPos, static_cast<uint32_t>(capacity));
        // Stops at the first codec that fails; when decoding, the fields before it have already
        // been overwritten.
        if (advance == kCodecFailed)
            return false;
        bitPos += static_cast<uint32_t>(advance);
    }
    // Rounds bits up to bytes: 37 bits give 4 whole bytes plus 1 for the 5 left over, so 5.
    const uint32_t length = (bitPos >> 3) + ((bitPos & 7) ? 1 : 0);
    if (length > static_cast<uint32_t>(capacity))
        return false;
    outLength = static_cast<int>(length);
    return true;
}

void WriteHeader(uint8_t* buffer, uint8_t type, uint16_t length, uint8_t flags, int32_t sequence)
{
    // Shifting an unsigned copy keeps negative sequences well defined: -1 goes out as four FF
    // bytes. The length is low byte first too, so 1387 (0x056B) becomes 6B 05.
    const uint32_t seq = static_cast<uint32_t>(sequence);
    buffer[0] = type;
    buffer[1] = static_cast<uint8_t>(length);
    buffer[2] = static_cast<uint8_t>(length >> 8);
    buffer[3] = flags;
    for (int i = 0; i < 4; ++i)
        buffer[4 + i] = static_cast<uint8_t>(seq >> (8 * i));
}

} // namespace

bool NetworkMessage::EncodeFields(uint8_t* payload, int& inOutLength)
{
    return RunCodecs(m_codecs, inOutLength, inOutLength,
                     [payload](CVarCodecBase* codec, uint32_t bitPos, uint32_t capacity) {
                         return codec->Encode(payload, bitPos, capacity);
                     });
}

bool NetworkMessage::DecodeFields(const uint8_t* payload, int& inOutLength)
{
    return RunCodecs(m_codecs, inOutLength, inOutLength,
                     [payload](CVarCodecBase* codec, uint32_t bitPos, uint32_t capacity) {
                         return codec->Decode(payload, bitPos, capacity);
                     });
}

bool NetworkMessage::Serialize(uint8_t* buffer, int& outLength)
{
    uint8_t* payload = buffer + kMessageHeaderSize;
    // Clears the full capacity however short the message is, which is why the buffer must hold
    // kMaxMessageSize bytes. It keeps earlier contents out of the unused bits of the last byte.
    std::memset(payload, 0, kMaxMessagePayload);
    int payloadLength = kMaxMessagePayload;
    if (!EncodeFields(payload, payloadLength))
        return false;
    m_length = static_cast<uint16_t>(payloadLength + kMessageHeaderSize);
    WriteHeader(buffer, m_type, m_length, m_flags, m_sequence);
    outLength = m_length;
    return true;
}

bool NetworkMessage::Deserialize(const uint8_t* buffer, int available)
{
    // The size test comes first so that the type byte and the length are read only when a whole
    // header is there.
    if (available < kMessageHeaderSize || buffer[0] != m_type)
        return false;
    const int length = PeekLength(buffer);
    // Bytes after the stated length are ignored, so 'available' may be larger than the message.
    if (length < kMessageHeaderSize || length > available || length > kMaxMessageSize)
        return false;
    m_length = static_cast<uint16_t>(length);
    m_flags = buffer[3];
    m_sequence = static_cast<int32_t>(buffer[4] | (uint32_t(buffer[5]) << 8) | (uint32_t(buffer[6]) << 16) |
                                      (uint32_t(buffer[7]) << 24));
    // DecodeFields replaces this with the bytes consumed, and the value is then dropped: a payload
    // longer than its fields need still succeeds.
    int payloadLength = length - kMessageHeaderSize;
    return DecodeFields(buffer + kMessageHeaderSize, payloadLength);
}
