// The wire protocol: golden bytes of every message type, round trips, the header, the pool's
// factory, and decoding that stays inside the message's bytes.

#include "MessageBytes.h"
#include "net/NetworkMessages.h"
#include "net/PackedVariables.h"
#include "support/RecordingNetworkLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Spaces only group the digits for the reader. The rest is taken two digits at a time, so digits
// between spaces must come in pairs: "0300 AABBCC" gives 03 00 AA BB CC. A lone last digit would
// carry p past the terminator.
Bytes Hex(const char* text)
{
    Bytes bytes;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return bytes;
}

// The cast is unchecked, so T must be the class CreateNetworkMessage builds for the type number in
// the same table entry.
template <class T>
T& As(NetworkMessage& message)
{
    return static_cast<T&>(message);
}

struct GoldenCase {
    int type;
    // Null leaves the message as the factory built it, which the test checks for before calling.
    std::function<void(NetworkMessage&)> fill;
    // Payload bytes only, since the test builds the eight header bytes itself. The table holds a
    // bare pointer, so the text must outlive it. The score entry points into kScorePayload, which
    // is defined above the table and therefore initialised first.
    const char* payload;
};

// Entry 0 set, the other nine entries zero: 73 bytes in all.
const std::string kScorePayload = "11000000 C86001" + std::string(66 * 2, '0');

// Numbers 8 and 16 are absent because the factory builds nothing for them. A change to any payload
// here is a change to the wire format.
const GoldenCase kGolden[] = {
    {1, nullptr, ""},
    {2, nullptr, ""},
    {3, nullptr, ""},
    {4, nullptr, ""},
    {5, nullptr, ""},
    {6, nullptr, ""},
    {7, nullptr, ""},
    {9, [](NetworkMessage& m) { std::memcpy(As<NetworkMessage_BROWSE>(m).m_data, "ABCDEFGH", 8); },
     "4142434445464748"},
    {10,
     [](NetworkMessage& m) {
         auto& r = As<NetworkMessage_BROWSE_RESPONSE>(m);
         std::memcpy(r.m_data, "ABCDEFGH", 8);
         // Integers travel low byte first, so 0x01020304 is expected as 04 03 02 01.
         r.m_value = 0x01020304;
     },
     "4142434445464748 04030201"},
    {11,
     [](NetworkMessage& m) {
         auto& j = As<NetworkMessage_JOIN>(m);
         j.m_request = 1;
         // The name field has a fixed 16 bytes: eight letters here, then eight zeros. With the
         // four request bytes that makes the 20 in the length table.
         j.SetPlayerName("NotNamed");
     },
     "01000000 4E6F744E616D6564 0000000000000000"},
    {12,
     [](NetworkMessage& m) {
         As<NetworkMessage_JOIN_RESPONSE>(m).m_value = 1;
         As<NetworkMessage_JOIN_RESPONSE>(m).m_status = 4;
     },
     "01000000 04"},
    {13, nullptr, ""},
    {14,
     [](NetworkMessage& m) {
         As<NetworkMessage_ACK>(m).m_ackFlags = 1;
         As<NetworkMessage_ACK>(m).m_ackSequence = 0x11223344;
     },
     "01 44332211"},
    {15, nullptr, ""},
    {17, [](NetworkMessage& m) { As<NetworkMessage_TIME>(m).m_time = 1.5f; }, "0000C03F"},
    {18,
     [](NetworkMessage& m) {
         As<NetworkMessage_TIME_ACK>(m).m_probeTime = 1.5f;
         As<NetworkMessage_TIME_ACK>(m).m_peerTime = 2.0f;
     },
     "0000C03F 00000040"},
    {19, [](NetworkMessage& m) { As<NetworkMessage_GAMEOBJECTIDASSIGN>(m).m_objectId = 7; }, "07000000"},
    {20,
     [](NetworkMessage& m) {
         auto& a = As<NetworkMessage_GAMEOBJECTADD>(m);
         a.m_typeId = 155;
         a.m_objectId = 5;
         a.m_ownerId = -1;
         // The length travels as 16 bits, and only that many data bytes follow it, so the payload
         // is 14 fixed bytes plus 3.
         a.m_dataLength = 3;
         a.m_data[0] = 0xAA, a.m_data[1] = 0xBB, a.m_data[2] = 0xCC;
     },
     "9B000000 05000000 FFFFFFFF 0300 AABBCC"},
    {21, [](NetworkMessage& m) { As<NetworkMessage_GAMEOBJECTREMOVE>(m).m_objectId = 0x0102; }, "02010000"},
    {22,
     [](NetworkMessage& m) {
         auto& s = As<NetworkMessage_GAMEOBJECTSTATE>(m);
         s.m_typeId = 155;
         s.m_stateLength = 2;
         s.m_state[0] = 1, s.m_state[1] = 2;
         // The object id comes after the variable state bytes, so its offset depends on
         // m_stateLength: payload offset 6 + 2 = 8 here. The pattern filler and the malformed
         // cases below rely on this order.
         s.m_objectId = 9;
     },
     "9B000000 0200 0102 09000000"},
    {23, nullptr, ""},
    {24,
     [](NetworkMessage& m) {
         auto& f = As<NetworkMessage_GAME_FIRE>(m);
         f.m_aim = Vec3(1.0f, 2.0f, -3.0f);
         f.m_hand = true;
         // The hand and the barrel share one byte. The hand is bit 0 and the barrel sits above it:
         // 9 shifted up by one is 0x12, plus 1 gives 0x13.
         f.m_barrel = 9;
         f.m_typeId = 155;
         f.m_objectId = 5;
     },
     "0000803F 00000040 000040C0 13 9B000000 00 05000000 0000"},
    {25,
     [](NetworkMessage& m) {
         auto& w = As<NetworkMessage_GAME_SWITCHWEAPONS>(m);
         w.m_hand = true;
         w.m_weapon = 16;
         w.m_typeId = 155;
         w.m_objectId = 5;
     },
     "41 9B000000 0000 05000000 00"},
    {26, [](NetworkMessage& m) { As<NetworkMessage_GAME_SWITCHHANDS>(m).m_objectId = 3; }, "00000000 03000000"},
    {27, [](NetworkMessage& m) { As<NetworkMessage_GAME_ANIMDROP>(m).m_typeId = 155; }, "9B000000 00000000"},
    {28, [](NetworkMessage& m) { As<NetworkMessage_GAME_ANIMRAISE>(m).m_typeId = 1; }, "01000000 00000000"},
    {29,
     [](NetworkMessage& m) {
         As<NetworkMessage_GAME_ANIMJUMP>(m).m_typeId = 155;
         As<NetworkMessage_GAME_ANIMJUMP>(m).m_jumpKind = 5;
     },
     "9B000000 00000000 05"},
    {30, [](NetworkMessage& m) { As<NetworkMessage_GAME_ANIMJUMPLAND>(m).m_objectId = -2; }, "00000000 FEFFFFFF"},
    {31,
     [](NetworkMessage& m) {
         As<NetworkMessage_GAME_RESPAWN>(m).m_objectId = 2;
         As<NetworkMessage_GAME_RESPAWN>(m).m_waypoint = 4;
     },
     "00000000 02000000 04000000"},
    {32, nullptr, ""},
    {33,
     [](NetworkMessage& m) {
         auto& d = As<NetworkMessage_GAME_DEPLOY_HOLOGRAM>(m);
         d.m_requestHandle = 0xCAFE;
         d.m_kind = 2;
         // One matrix element and one rotation component are set. The rest of the expected bytes
         // pin the defaults: an identity matrix, a scale of one and zero rotation elsewhere.
         d.m_placement.placement.matrix.m[0][0] = 2.0f;
         d.m_placement.placement.rotation.z = -1.0f;
     },
     "FECA0000 02000000"
     "00000040 00000000 00000000 00000000 00000000 0000803F 00000000 00000000"  // matrix rows 0, 1
     "00000000 00000000 0000803F 00000000 00000000 00000000 00000000 0000803F"  // rows 2, 3
     "0000803F 0000803F 0000803F 00000000 00000000 000080BF"                    // scale, rotation
     "00000000 00000000"},
    {34,
     [](NetworkMessage& m) {
         As<NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK>(m).m_requestHandle = 0xCAFE;
         As<NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK>(m).m_objectId = 8;
         As<NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK>(m).m_success = true;
     },
     "FECA0000 08000000 01"},
    {35,
     [](NetworkMessage& m) {
         As<NetworkMessage_GAME_PLAYER_STATS>(m).m_objectId = 6;
         // The value travels as hundredths, with the sign in bit 0 and the magnitude above it.
         // -12.345 becomes magnitude 1234, and 1234 * 2 + 1 = 2469 = 0x09A5, sent low byte first.
         As<NetworkMessage_GAME_PLAYER_STATS>(m).m_value = -12.345f;
     },
     "00000000 06000000 A50900"},
    {36, [](NetworkMessage& m) { As<NetworkMessage_GAME_PLAYER_DEATH>(m).m_objectId = 1; }, "00000000 01000000"},
    {37,
     [](NetworkMessage& m) {
         As<NetworkMessage_GAME_ACTOR_HIT>(m).m_first = 1;
         As<NetworkMessage_GAME_ACTOR_HIT>(m).m_second = 2;
     },
     "01000000 02000000"},
    {38,
     [](NetworkMessage& m) {
         auto& s = As<NetworkMessage_GAME_SCORE>(m);
         s.m_objectIds[0] = 0x11;
         // Each score takes 13 bits, a sign bit below a 12-bit magnitude. 100 gives 200 = 0xC8,
         // and -5 gives 11, placed 13 bits up as 0x16000. Together they are 0x0160C8, sent as C8
         // 60 01. An entry is 32 + 26 = 58 bits, so ten entries are 580 bits, rounded up to 73
         // bytes.
         s.m_firstScores[0] = 100;
         s.m_secondScores[0] = -5;
     },
     kScorePayload.c_str()},
    {39, [](NetworkMessage& m) { As<NetworkMessage_GAME_STATE>(m).m_state = 2; }, "02"},
    {40,
     [](NetworkMessage& m) {
         auto& o = As<NetworkMessage_GAME_OPTIONS>(m);
         // The options are packed into 4, 5, 6, 7 and 9 bits, and each value sets just the top bit
         // of its field, so a changed width moves a bit in the expected bytes. They land on bits
         // 3, 8, 14, 21 and 30. The flags follow from bit 31, so flags 0 and 2 set bits 31 and 33.
         const int32_t options[5] = {8, 16, 32, 64, 256};
         std::memcpy(o.m_options, options, sizeof(options));
         o.m_flags[0] = true;
         o.m_flags[2] = true;
     },
     "0841 20C002"},
};

TEST(NetworkMessage, GoldenBytesOfEveryType)
{
    for (const GoldenCase& c : kGolden) {
        std::unique_ptr<NetworkMessage> message(CreateNetworkMessage(c.type));
        ASSERT_NE(message, nullptr) << c.type;
        if (c.fill)
            c.fill(*message);
        message->SetFlags(1);
        // Four different bytes show the order of the sequence on the wire: 01 02 03 04.
        message->SetSequence(0x04030201);
        const Bytes payload = Hex(c.payload);
        const int length = 8 + static_cast<int>(payload.size());
        // The header is the type, a 16-bit length low byte first, the flags and a 32-bit sequence.
        // The length counts these eight bytes too, so a message without payload has length 8.
        Bytes expected = {static_cast<uint8_t>(c.type), static_cast<uint8_t>(length),
                          static_cast<uint8_t>(length >> 8), 1, 1, 2, 3, 4};
        expected.insert(expected.end(), payload.begin(), payload.end());
        EXPECT_EQ(Encoded(*message), expected) << "type " << c.type;
        EXPECT_EQ(message->GetLength(), length) << "type " << c.type;
    }
}

TEST(NetworkMessage, FixedPayloadLengthsOfTheTable)
{
    // These are messages as the factory builds them, so the two types with a variable blob carry
    // an empty one: 4 + 4 + 4 + 2 = 14 for type 20 and 4 + 2 + 4 = 10 for type 22.
    const std::pair<int, int> lengths[] = {
        {9, 8},   {10, 12}, {11, 20}, {12, 5},  {14, 5},  {17, 4},  {18, 8},  {19, 4},  {20, 14}, {21, 4},
        {22, 10}, {24, 24}, {25, 12}, {26, 8},  {29, 9},  {31, 12}, {33, 104}, {34, 9}, {35, 11}, {38, 73},
        {39, 1},  {40, 5},  {15, 0},
    };
    for (auto [type, payload] : lengths) {
        std::unique_ptr<NetworkMessage> message(CreateNetworkMessage(type));
        EXPECT_EQ(Encoded(*message).size(), size_t(8 + payload)) << type;
    }
}

TEST(NetworkMessage, OnlyTypesWithAClassAreBuilt)
{
    // The loop runs two numbers past each end of the valid range, so the factory must also return
    // null for negative, zero and too large types.
    for (int type = -1; type <= 42; ++type) {
        std::unique_ptr<NetworkMessage> message(CreateNetworkMessage(type));
        const bool hasClass = type >= 1 && type <= 40 && type != 8 && type != 16;
        EXPECT_EQ(message != nullptr, hasClass) << type;
        if (message) {
            EXPECT_EQ(message->GetType(), type);
        }
    }
}

// Fills every codec-bound member with distinct in-range values by round-tripping a pattern
// through the message's own payload: each byte of a pattern payload decodes into some member.
void FillWithPattern(NetworkMessage& message, uint8_t seed)
{
    uint8_t buffer[kMaxMessageSize] = {};
    uint8_t scratch[kMaxMessageSize];
    int length = 0;
    // Encoding the untouched message gives its payload length and a valid header for its type,
    // which the pattern buffer then takes over.
    ASSERT_TRUE(message.Serialize(scratch, length));
    std::memcpy(buffer, scratch, 8);
    // 37 is odd, so the products differ modulo 256 and no two payload bytes repeat within 256
    // positions. For seed 1 the first byte is 1 + 8 * 37 = 297, which is stored as 41.
    for (int i = 8; i < length; ++i)
        buffer[i] = static_cast<uint8_t>(seed + i * 37);
    // Variable blobs keep a length that fits their member.
    if (message.GetType() == NETWORK_MSG_TYPE_GAME_OBJECT_ADD)
        buffer[8 + 12] = 3, buffer[8 + 13] = 0;
    // The blob length follows three 32-bit fields in an add message, hence offset 12, but only the
    // type id in a state message, hence offset 4. Left as pattern bytes, it could claim more than
    // the member or the message holds.
    if (message.GetType() == NETWORK_MSG_TYPE_GAME_OBJECT_STATE)
        buffer[8 + 4] = 2, buffer[8 + 5] = 0;
    // The trial encoding had an empty blob, so the real message is longer by the blob length just
    // written. The header has to say so, or decoding would run out of bytes.
    const int encodedLength = message.GetType() == NETWORK_MSG_TYPE_GAME_OBJECT_ADD   ? length + 3
                              : message.GetType() == NETWORK_MSG_TYPE_GAME_OBJECT_STATE ? length + 2
                                                                                        : length;
    buffer[1] = static_cast<uint8_t>(encodedLength);
    buffer[2] = static_cast<uint8_t>(encodedLength >> 8);
    if (message.GetType() == NETWORK_MSG_TYPE_GAME_OBJECT_STATE) {  // the object id follows the state
        // The id starts at 4 + 2 + 2 = 8 in the payload. Its last two bytes lie past the trial
        // length, where the pattern loop did not reach.
        for (int i = 0; i < 4; ++i)
            buffer[8 + 8 + i] = static_cast<uint8_t>(seed + i);
    }
    // The whole buffer is offered as available, so the length in the header decides where the
    // message ends.
    ASSERT_TRUE(message.Deserialize(buffer, kMaxMessageSize)) << int(message.GetType());
}

TEST(NetworkMessage, EveryTypeRoundTripsAndDecodesWhatItEncoded)
{
    for (int type = 1; type <= 40; ++type) {
        std::unique_ptr<NetworkMessage> original(CreateNetworkMessage(type));
        if (!original)
            continue;
        FillWithPattern(*original, static_cast<uint8_t>(type));
        original->SetFlags(1);
        original->SetSequence(-7);
        // The reference is the encoding of the decoded message, not the raw pattern, because
        // pattern bits that no field reads need not come back.
        const Bytes first = Encoded(*original);

        std::unique_ptr<NetworkMessage> copy(CreateNetworkMessage(type));
        ASSERT_TRUE(copy->Deserialize(first.data(), static_cast<int>(first.size()))) << type;
        EXPECT_EQ(copy->GetSequence(), -7);
        EXPECT_EQ(copy->GetFlags(), 1);
        // On entry this is the number of payload bytes available, and on return the number
        // DecodeFields used. Equality proves that the decoder reads exactly what the encoder
        // wrote.
        int consumed = static_cast<int>(first.size()) - 8;
        ASSERT_TRUE(copy->DecodeFields(first.data() + 8, consumed));
        EXPECT_EQ(consumed, static_cast<int>(first.size()) - 8) << "type " << type;
        EXPECT_EQ(Encoded(*copy), first) << "type " << type;
    }
}

TEST(NetworkMessage, FieldsInsideTheirRangesComeBackExactly)
{
    NetworkMessage_GAME_SCORE score;
    for (int i = 0; i < kScoreEntryCount; ++i) {
        // Ids near the top of the 32-bit range would show a lost high bit or a sign mix-up.
        score.m_objectIds[i] = 0xFFFFFFF0u + i;
        // The first scores climb from -2048 to 1552 and the second fall from 2048 to -949, so both
        // signs are covered and each magnitude fits in 12 bits.
        score.m_firstScores[i] = -2048 + i * 400;
        score.m_secondScores[i] = 2048 - i * 333;
    }
    const Bytes bytes = Encoded(score);
    NetworkMessage_GAME_SCORE back;
    ASSERT_TRUE(back.Deserialize(bytes.data(), static_cast<int>(bytes.size())));
    for (int i = 0; i < kScoreEntryCount; ++i) {
        EXPECT_EQ(back.m_objectIds[i], score.m_objectIds[i]);
        EXPECT_EQ(back.m_firstScores[i], score.m_firstScores[i]);
        EXPECT_EQ(back.m_secondScores[i], score.m_secondScores[i]);
    }

    NetworkMessage_GAME_PLAYER_STATS stats;
    stats.m_value = 3000.0f;  // out of range: only the low bits of the magnitude survive
    const Bytes statBytes = Encoded(stats);
    NetworkMessage_GAME_PLAYER_STATS statsBack;
    ASSERT_TRUE(statsBack.Deserialize(statBytes.data(), static_cast<int>(statBytes.size())));
    // 3000 is 300000 hundredths, and the magnitude keeps 18 bits: 300000 - 262144 = 37856, which
    // decodes as 378.56.
    EXPECT_FLOAT_EQ(statsBack.m_value, 378.56f);
}

TEST(NetworkMessage, ResetClearsHeaderFieldsAndScoreArrays)
{
    NetworkMessage_GAME_SCORE score;
    score.SetFlags(1);
    score.SetSequence(9);
    score.m_firstScores[3] = 5;
    // Encoding first gives the message a length, so the zero expected after Reset means something.
    Encoded(score);
    score.Reset();
    EXPECT_EQ(score.GetFlags(), 0);
    EXPECT_EQ(score.GetSequence(), 0);
    EXPECT_EQ(score.GetLength(), 0);
    EXPECT_EQ(score.GetType(), NETWORK_MSG_TYPE_GAME_SCORE);
    EXPECT_EQ(score.m_firstScores[3], 0);
}

TEST(NetworkMessage, JoinNameIsCutToFifteenCharacters)
{
    NetworkMessage_JOIN join;
    join.SetPlayerName("A name that is far too long");
    // The field has 16 bytes and the last is kept for the terminator.
    EXPECT_EQ(std::strlen(join.m_playerName), 15u);
    EXPECT_EQ(join.m_playerName[15], 0);
}

TEST(NetworkMessage, MalformedInputIsRefusedInsideItsBytes)
{
    NetworkMessage_GAMEOBJECTSTATE state;
    state.m_stateLength = 4;
    // 22 bytes: the header, type id at 8, state length at 12, four state bytes at 14 and the
    // object id at 18. The edits below use these offsets.
    const Bytes good = Encoded(state);
    struct Case {
        const char* what;
        // Changes the bytes and the count offered to Deserialize separately, so the header's
        // length and the real one can disagree.
        std::function<void(Bytes&, int&)> spoil;
    };
    // The two bytes 01 04 read as 1025, one more than the limit. A state length of 20 is within
    // the limit but needs 8 + 6 + 20 = 34 bytes of a 22-byte message. The last case shortens
    // header and count together to 21, so they agree and only reading the id can fail.
    const Case cases[] = {
        {"length under 8", [](Bytes& b, int&) { b[1] = 7, b[2] = 0; }},
        {"length past the bytes", [](Bytes& b, int&) { b[1] = static_cast<uint8_t>(b.size() + 1); }},
        {"fewer bytes than a header", [](Bytes&, int& n) { n = 7; }},
        {"wrong type", [](Bytes& b, int&) { b[0] = NETWORK_MSG_TYPE_GAME_OBJECT_ADD; }},
        {"state longer than 1024", [](Bytes& b, int&) { b[12] = 0x01, b[13] = 0x04; }},
        {"state past the message", [](Bytes& b, int&) { b[12] = 20; }},
        {"object id cut off", [](Bytes& b, int& n) { b[1] = static_cast<uint8_t>(b.size() - 1), n = int(b.size()) - 1; }},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        int available = static_cast<int>(bytes.size());
        c.spoil(bytes, available);
        NetworkMessage_GAMEOBJECTSTATE back;
        EXPECT_FALSE(back.Deserialize(bytes.data(), available)) << c.what;
    }
    NetworkMessage_GAMEOBJECTSTATE back;
    // The unspoiled bytes must decode, which shows that each refusal above came from its own
    // change.
    EXPECT_TRUE(back.Deserialize(good.data(), static_cast<int>(good.size())));
}

TEST(NetworkMessage, TypeNamesForTheLog)
{
    RecordingNetworkLog log;
    PrintMessageType("Message ID", NETWORK_MSG_TYPE_JOIN);
    PrintMessageType("Failed Message ID", NETWORK_MSG_TYPE_GAME_TIME_ACK);
    // Numbers without a printed line. Type 4 is among them although the factory builds a message
    // for it.
    for (int silent : {0, 4, 8, 41, -1})
        PrintMessageType("Message ID", silent);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Message ID NETWORK_MSG_TYPE_JOIN\n",
                                                     "Failed Message ID NETWORK_MSG_TYPE_GAME_TIME_ACK\n"}));
    // A name does not imply a class: the factory returns null for 16.
    EXPECT_STREQ(GetMessageTypeName(16), "NETWORK_MSG_TYPE_GAME");
    EXPECT_STREQ(GetMessageTypeName(34), "NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM_ACK");
}

TEST(PackedVariables, WidthsAndRoundTrips)
{
    CPlacementPacked placement;
    placement.m_placement.matrix.m[0][0] = 0.5f;
    placement.m_placement.matrix.m[1][2] = -0.25f;
    placement.m_placement.matrix.m[3][0] = -31999.5f;
    placement.m_placement.matrix.m[3][2] = 123.25f;
    uint8_t payload[32] = {};
    // The length goes in as the room in the buffer and comes back as the bytes written, with the
    // last partial byte rounded up: 173 bits need 22 bytes.
    int length = sizeof(payload);
    ASSERT_TRUE(placement.EncodeFields(payload, length));
    EXPECT_EQ(length, 22);  // 173 bits
    CPlacementPacked back;
    // Starting from all zeros shows that the 1 expected in m[3][3] is set by decoding and is not
    // left over from a default matrix.
    back.m_placement.matrix = Mat4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    int consumed = length;
    ASSERT_TRUE(back.DecodeFields(payload, consumed));
    EXPECT_EQ(consumed, 22);
    EXPECT_FLOAT_EQ(back.m_placement.matrix.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(back.m_placement.matrix.m[1][2], -0.25f);
    EXPECT_FLOAT_EQ(back.m_placement.matrix.m[3][0], -31999.5f);
    EXPECT_FLOAT_EQ(back.m_placement.matrix.m[3][2], 123.25f);
    EXPECT_FLOAT_EQ(back.m_placement.matrix.m[3][3], 1.0f);
    EXPECT_EQ(back.m_placement.matrix.m[0][3], 0.0f);  // the fourth column does not travel

    struct Case {
        std::unique_ptr<NetworkMessage> carrier;
        int bytes;
    };
    // Widths are rounded up to whole bytes. The range 0 to 100 needs 7 bits and so takes one byte,
    // while an integer without a range takes four.
    Case cases[] = {{std::make_unique<CBoolPacked>(), 1},
                    {std::make_unique<CIntegerPacked>(), 4},
                    {std::make_unique<CIntegerPacked>(0, 100), 1},
                    {std::make_unique<CFloatPacked>(), 3}};
    for (Case& c : cases) {
        uint8_t out[8] = {};
        int n = sizeof(out);
        ASSERT_TRUE(c.carrier->EncodeFields(out, n));
        EXPECT_EQ(n, c.bytes);
        // Packed variables use the message interface only for its field coding. They report type
        // 0, for which the factory builds nothing.
        EXPECT_EQ(c.carrier->GetType(), 0);
    }
}

} // namespace
