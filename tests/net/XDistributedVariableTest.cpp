// Replicated variables: the bytes each kind writes, reading them back, dirtiness at the
// thresholds, and the interpolated kinds stepping toward what they read, with their events.

#include "net/XDistributedObject.h"
#include "net/XDistributedVariable.h"
#include "net/PackedVariables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Collects event numbers in the order they arrive and drops the variable that raised them. When
// one log listens to several variables, the order is therefore the only clue to the source.
struct EventLog : XDistributedVariableListener {
    void OnVariableEvent(int event, XDistributedVariable&) override { events.push_back(event); }
    std::vector<int> events;
};

// Returns just the bytes that Write reports, so a refused write gives an empty vector. Writing has
// a side effect that tests rely on: the variable then remembers the member's current value and
// stops being dirty.
std::vector<uint8_t> WriteBytes(XDistributedVariable& variable)
{
    uint8_t buffer[64];
    // The filler is not zero, so a byte that Write counts but does not store shows up in a
    // comparison instead of passing for a real 0.
    std::memset(buffer, 0xCD, sizeof(buffer));
    const int length = variable.Write(buffer, sizeof(buffer));
    return std::vector<uint8_t>(buffer, buffer + length);
}

XPlacement MakePlacement(float x, float y, float z)
{
    XPlacement p;
    p.matrix.m[3][0] = x;
    p.matrix.m[3][1] = y;
    p.matrix.m[3][2] = z;
    return p;
}

TEST(DistributedVariable, EachKindWritesItsGoldenBytesAndReadsThemBack)
{
    bool flag = true;
    int32_t number = 0x12345678;
    float value = 1.5f;
    XPlacement placement = MakePlacement(10.0f, -2.5f, 0.25f);
    XDistributedVariable_Bool boolean(&flag);
    XDistributedVariable_Integer integer(&number);
    // A float travels as thousandths in 24 bits, with the magnitude shifted up by one and the sign
    // in the lowest bit. 1.5 becomes 1500, then 3000 = 0x000BB8, stored low byte first as B8 0B
    // 00.
    XDistributedVariable_Float real(&value);
    // Fields are packed without gaps: 9 * 11 + 3 * 23 + 5 = 173 bits, which take 22 bytes.
    // Positions count hundredths, with the sign in the lowest bit: 10 becomes 2000 and -2.5
    // becomes 250 * 2 + 1 = 501. The last field counts tenths, so 1 becomes 20 = 0x14, the final
    // byte.
    XDistributedVariable_Placement place(&placement);
    // The vector kind is built without a member and writes nothing, so its size is 0 and its
    // expected bytes are empty.
    XDistributedVariable_Vector vector;

    struct Case {
        XDistributedVariable* variable;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {&boolean, {0x01}},
        {&integer, {0x78, 0x56, 0x34, 0x12}},
        {&real, {0xB8, 0x0B, 0x00}},
        // Identity rotation (1000 sign-shifted in 11 bits each), then 10, -2.5 and 0.25 in
        // 23 bits each, then entry [3][3] = 1 in 5 bits.
        {&place, {0xD0, 0x07, 0x00, 0x00, 0x00, 0x00, 0x7D, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x87, 0x3E, 0x00, 0xD4,
                  0x07, 0x00, 0x64, 0x00, 0x00, 0x14}},
        {&vector, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.variable->GetKind());
        EXPECT_EQ(WriteBytes(*c.variable), c.bytes);
        EXPECT_EQ(int(c.bytes.size()), c.variable->GetSize());
    }

    bool flagIn = false;
    int32_t numberIn = 0;
    float valueIn = 0.0f;
    XPlacement placementIn;
    XDistributedVariable_Bool boolIn(&flagIn);
    XDistributedVariable_Integer integerIn(&numberIn);
    XDistributedVariable_Float realIn(&valueIn);
    XDistributedVariable_Placement placeIn(&placementIn);
    // Reading starts from the literal bytes above, not from what the writers produced, so a
    // mistake shared by Write and Read cannot cancel itself out.
    EXPECT_EQ(boolIn.Read(cases[0].bytes.data(), 1), 1);
    EXPECT_EQ(integerIn.Read(cases[1].bytes.data(), 4), 4);
    EXPECT_EQ(realIn.Read(cases[2].bytes.data(), 3), 3);
    EXPECT_EQ(placeIn.Read(cases[3].bytes.data(), 22), 22);
    EXPECT_TRUE(flagIn);
    EXPECT_EQ(numberIn, 0x12345678);
    EXPECT_FLOAT_EQ(valueIn, 1.5f);
    // Tolerances follow the field steps: positions are kept to hundredths and rotation entries to
    // thousandths.
    EXPECT_NEAR(placementIn.matrix.m[3][0], 10.0f, 0.01f);
    EXPECT_NEAR(placementIn.matrix.m[3][1], -2.5f, 0.01f);
    EXPECT_NEAR(placementIn.matrix.m[3][2], 0.25f, 0.01f);
    EXPECT_NEAR(placementIn.matrix.m[0][0], 1.0f, 0.001f);
}

TEST(DistributedVariable, ShortBytesAreRefusedAndLeaveTheMember)
{
    float value = 7.0f;
    XPlacement placement = MakePlacement(1.0f, 2.0f, 3.0f);
    XDistributedVariable_Float real(&value);
    XDistributedVariable_Placement place(&placement);
    // The array is longer than either kind needs, so it is the length argument alone that causes
    // the refusal: 2 is under the float's 3 bytes and 21 is under the placement's 22. Its contents
    // differ from the members' values, so even a partial read would show.
    const uint8_t bytes[32] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(real.Read(bytes, 2), 0);
    EXPECT_EQ(place.Read(bytes, 21), 0);
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(placement, MakePlacement(1.0f, 2.0f, 3.0f));
    uint8_t small[2];
    // Write follows the same rule as Read: with room for 2 of the 3 bytes it returns 0, not a
    // partial length.
    EXPECT_EQ(real.Write(small, sizeof(small)), 0);
}

TEST(DistributedVariable, DirtinessStartsPastTheKindsThreshold)
{
    float value = 100.0f;
    XDistributedVariable_Float real(&value);
    value += 0.0000005f;
    EXPECT_FALSE(real.IsDirty());
    // The comparison is with the 100 remembered when the variable was constructed, as nothing has
    // been written yet. Writing then makes 100.01 the remembered value, which clears the dirtiness
    // without touching the member.
    value = 100.01f;
    EXPECT_TRUE(real.IsDirty());
    WriteBytes(real);
    EXPECT_FALSE(real.IsDirty());

    XPlacement placement;  // entries of 0 and 1, where 0.01 is exact enough to sit on the threshold
    XDistributedVariable_Placement place(&placement);
    // All sixteen entries move by 0.01, and the placement still counts as clean: the difference
    // must exceed the threshold, and small differences in many entries are not added together.
    for (auto& row : placement.matrix.m)
        for (float& entry : row)
            entry += 0.01f;
    EXPECT_FALSE(place.IsDirty());
    // One entry is now 0.015 away from its remembered value, and a single entry past the threshold
    // is enough to make the whole placement dirty.
    placement.matrix.m[1][2] += 0.005f;
    EXPECT_TRUE(place.IsDirty());

    bool flag = false;
    int32_t number = 3;
    XDistributedVariable_Bool boolean(&flag);
    XDistributedVariable_Integer integer(&number);
    // Constructing a variable remembers the member's value at that moment, so a new variable
    // starts clean. Booleans and integers have no tolerance: going from 3 to 4 already counts.
    EXPECT_FALSE(boolean.IsDirty() || integer.IsDirty());
    flag = true;
    number = 4;
    EXPECT_TRUE(boolean.IsDirty() && integer.IsDirty());
}

TEST(DistributedVariable, CloneKeepsTheMemberAndTheLastValueApart)
{
    float value = 1.0f;
    XDistributedVariable_Float real(&value);
    // The clone watches the same member but has its own remembered value, and the caller owns it
    // and must delete it. Writing through the original brings only the original up to date with 2.
    XDistributedVariable* copy = real.Clone();
    value = 2.0f;
    WriteBytes(real);
    EXPECT_FALSE(real.IsDirty());
    EXPECT_TRUE(copy->IsDirty());  // the copy still remembers 1
    delete copy;
}

TEST(DistributedVariable, InterpolatedFloatGlidesToWhatItReadOnFixedSteps)
{
    float sent = 10.0f;
    XDistributedVariable_Float source(&sent);
    const std::vector<uint8_t> bytes = WriteBytes(source);

    float value = 0.0f;
    EventLog log;
    XDistributedVariable_Float_Interpolated real(&value);
    real.SetListener(&log);
    // Reading an interpolated float consumes its 3 bytes and raises events 6 and 3, but only sets
    // a target. The member stays at 0 until Update moves it.
    ASSERT_EQ(real.Read(bytes.data(), int(bytes.size())), 3);
    EXPECT_EQ(log.events, (std::vector<int>{6, 3}));
    EXPECT_EQ(value, 0.0f);

    // Each step covers a share of the distance still left, and that share is the total elapsed
    // time over 0.1 s. After 0.025 s it is 0.25, giving 2.5; after 0.05 s it is 0.5, giving 2.5 +
    // 7.5 * 0.5 = 6.25. The third step brings the total to 0.11 s, so the target is taken exactly.
    real.Update(0.025f);  // a quarter of the way
    EXPECT_FLOAT_EQ(value, 2.5f);
    real.Update(0.025f);  // half of what remains
    EXPECT_FLOAT_EQ(value, 6.25f);
    real.Update(0.06f);  // past 0.1 s: arrives
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_FALSE(real.IsInterpolating());
    // Event 4 marks a step that is still on its way and event 5 the arrival, so three updates give
    // 4, 4, 5.
    EXPECT_EQ(log.events, (std::vector<int>{6, 3, 4, 4, 5}));
    EXPECT_FALSE(real.IsDirty());
}

TEST(DistributedVariable, InterpolatedPlacementSlidesNearAndSnapsFar)
{
    // The two distances lie on either side of the snapping limit. A near target raises 4 while
    // gliding, whereas a far one raises 5 on the first Update because it has already arrived.
    struct Case {
        float x;
        std::vector<int> eventsAfterOneStep;
        float xAfterOneStep;
    } cases[] = {
        {20.0f, {3, 4}, 10.0f},  // 20 units: half way after 0.05 s
        {26.0f, {3, 5}, 26.0f},  // 26 units: snaps at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        XPlacement sent = MakePlacement(c.x, 0.0f, 0.0f);
        XDistributedVariable_Placement source(&sent);
        const std::vector<uint8_t> bytes = WriteBytes(source);

        XPlacement placement;
        EventLog log;
        XDistributedVariable_Placement_Interpolated place(&placement);
        place.SetListener(&log);
        ASSERT_EQ(place.Read(bytes.data(), int(bytes.size())), 22);
        // Even a far placement does not jump during Read; the snap waits for the first Update.
        EXPECT_EQ(placement.matrix.m[3][0], 0.0f);
        place.Update(0.05f);
        EXPECT_EQ(log.events, c.eventsAfterOneStep);
        EXPECT_NEAR(placement.matrix.m[3][0], c.xAfterOneStep, 0.01f);
        // The near case reaches 0.11 s in total and arrives here. The far case is already at its
        // target, so this update must leave it there and 5 must remain its last event.
        place.Update(0.06f);
        EXPECT_NEAR(placement.matrix.m[3][0], c.x, 0.01f);
        EXPECT_EQ(log.events.back(), 5);
        EXPECT_FALSE(place.IsInterpolating());
    }
}

TEST(DistributedVariable, PlainPlacementReportsEachPlacementReceived)
{
    XPlacement sent = MakePlacement(3.0f, 4.0f, 5.0f);
    XDistributedVariable_Placement source(&sent);
    const std::vector<uint8_t> bytes = WriteBytes(source);
    XPlacement placement;
    EventLog log;
    XDistributedVariable_Placement place(&placement);
    place.SetListener(&log);
    place.Read(bytes.data(), int(bytes.size()));
    // The second read brings identical bytes and still raises event 1: a plain placement reports
    // each arrival, not each change. Reading also refreshes the remembered value, so the variable
    // ends clean.
    place.Read(bytes.data(), int(bytes.size()));
    EXPECT_EQ(log.events, (std::vector<int>{1, 1}));
    EXPECT_FALSE(place.IsDirty());
}

// A player's replicated members, the writer's and the reader's, each with its object.
struct PlayerPair {
    // The defaults are the writer's values. The constructor overwrites the reader's set with
    // different ones, so a member that was not read cannot look as if it had been.
    struct Members {
        bool alive = true;
        int32_t frags = 7;
        float health = 55.5f;
        XPlacement placement = MakePlacement(1.0f, 2.0f, 3.0f);
    } out, in;
    XDistributedObject writer, reader;

    PlayerPair()
    {
        in.alive = false;
        in.frags = 0;
        in.health = 0.0f;
        in.placement = XPlacement();
        // Both objects register the same kinds in the same order, because a state carries its
        // values purely by position. The variables point into out and in, so a copied PlayerPair
        // would still refer to the original's members.
        for (auto* pair : {&out, &in}) {
            XDistributedObject& object = pair == &out ? writer : reader;
            object.AddBoolVariable(&pair->alive);
            object.AddIntegerVariable(&pair->frags);
            object.AddFloatVariable(&pair->health);
            object.AddPlacementVariable(&pair->placement);
        }
    }
};

TEST(DistributedObject, StateIsTheVariablesInOrderAndAShortStateChangesNothing)
{
    PlayerPair players;
    // The binding is by reference, which keeps the objects and the members they point to together.
    // Names are matched by declaration order: out, in, writer, reader.
    auto& [out, in, writer, reader] = players;
    EXPECT_EQ(writer.GetStateSize(), 1 + 4 + 3 + 22);
    uint8_t state[64];
    ASSERT_EQ(writer.WriteState(state, sizeof(state)), 30);
    // A state is read whole or not at all. The boolean, integer and float would all fit within 29
    // bytes, yet none of them is applied when the placement's last byte is absent.
    EXPECT_EQ(reader.ReadState(state, 29), 0);
    EXPECT_FALSE(in.alive);
    EXPECT_EQ(in.frags, 0);
    EXPECT_EQ(reader.ReadState(state, 30), 30);
    EXPECT_TRUE(in.alive);
    EXPECT_EQ(in.frags, 7);
    EXPECT_FLOAT_EQ(in.health, 55.5f);
    EXPECT_NEAR(in.placement.matrix.m[3][2], 3.0f, 0.01f);

    XDistributedObject interpolated;
    // The mode picks the class that later Add calls create for floats and placements, so it has to
    // be set before the variables are added.
    interpolated.SetReplicationMode(XDistributedObject::REPLICATION_INTERPOLATED);
    EXPECT_EQ(interpolated.AddFloatVariable(&in.health)->GetKind(), XDistributedVariable::KIND_FLOAT_INTERPOLATED);
    EXPECT_EQ(interpolated.AddPlacementVariable(&in.placement)->GetKind(),
              XDistributedVariable::KIND_PLACEMENT_INTERPOLATED);
}

TEST(DistributedObject, PlayerCreationDataIsTheNameAfterEightSkippedBytes)
{
    XPlayerNetNetworkInitMessage init;
    init.SetName("AVeryLongPlayerNameIndeed");
    EXPECT_STREQ(init.GetName(), "AVeryLongPlayer");
    uint8_t data[128];
    // The 24 bytes are 8 skipped bytes plus a 16-byte name field. That field holds at most 15
    // characters and a terminator, which is why SetName has already cut the longer name.
    ASSERT_EQ(init.Write(data, sizeof(data)), 24);
    char name[16];
    ASSERT_TRUE(XPlayerNetNetworkInitMessage::ReadName(data, 24, name));
    EXPECT_STREQ(name, "AVeryLongPlayer");

    // A name from the wire without its terminator is cut to 15 characters.
    std::memset(data + 8, 'x', 16);
    ASSERT_TRUE(XPlayerNetNetworkInitMessage::ReadName(data, 24, name));
    // All sixteen bytes of the field are now 'x', so a length of 15 proves that ReadName put the
    // terminator in itself.
    EXPECT_EQ(std::strlen(name), 15u);
    EXPECT_FALSE(XPlayerNetNetworkInitMessage::ReadName(data, 23, name));
}

// The variables write the carriers' bytes directly: for any value, ordinary or not, the bytes
// and what reads back must be those of the carriers' codecs.
TEST(DistributedVariable, DirectBytesAreTheCarriersForEveryValue)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Fixed cases cover both zeros, half a thousandth, the largest magnitude that 23 bits of
    // thousandths can hold (8388.607), values too large for a 64-bit integer, infinities and NaN.
    // They check that out-of-range conversions match the carrier's too.
    std::vector<float> values = {0.0f, -0.0f, 0.0005f, -0.0005f, 0.9999f, -1.0f, 1.0f, 1.5f, -31999.99f, 32000.0f,
                                 8000.0f, -8000.0f, 8388.607f, 1e9f, -3e12f, 1.9e19f, -2e19f, 1e30f, inf, -inf,
                                 std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()};
    // The seed is fixed, so a failure can be repeated. The unit range goes slightly past 1.023,
    // the largest magnitude an 11-bit field can hold, so rotation entries are tested beyond their
    // limit as well.
    std::mt19937 random(105);
    std::uniform_real_distribution<float> wide(-40000.0f, 40000.0f), unit(-1.2f, 1.2f);
    for (int i = 0; i < 2000; ++i)
        values.push_back(i % 2 ? wide(random) : unit(random));

    for (float value : values) {
        CFloatPacked carrier;
        carrier.m_value = value;
        uint8_t expected[8] = {}, actual[8] = {};
        int length = 3;
        ASSERT_TRUE(carrier.EncodeFields(expected, length));
        float member = value;
        XDistributedVariable_Float variable(&member);
        ASSERT_EQ(variable.Write(actual, 3), 3);
        ASSERT_EQ(std::memcmp(expected, actual, 3), 0) << value;
        length = 3;
        ASSERT_TRUE(carrier.DecodeFields(expected, length));
        // An unrelated value is put in first, so a Read that reports 3 bytes but stores nothing
        // cannot pass.
        member = 12345.0f;
        ASSERT_EQ(variable.Read(actual, 3), 3);
        // Bits are compared instead of values: NaN is never equal to itself, and 0.0 equals -0.0
        // although their bits differ.
        ASSERT_EQ(std::memcmp(&member, &carrier.m_value, sizeof member), 0) << value;
    }
    // Each placement takes 16 consecutive values and the next one starts 3 further on, so one
    // value can land in up to six different entries and meet fields of different widths.
    for (size_t i = 0; i + 16 <= values.size(); i += 3) {
        CPlacementPacked carrier;
        XPlacement placement;
        for (int e = 0; e < 16; ++e)
            placement.matrix.m[e / 4][e % 4] = values[i + size_t(e)];
        carrier.m_placement = placement;
        uint8_t expected[32] = {}, actual[32] = {};
        int length = 22;
        ASSERT_TRUE(carrier.EncodeFields(expected, length));
        XPlacement member = placement;
        XDistributedVariable_Placement variable(&member);
        ASSERT_EQ(variable.Write(actual, 22), 22);
        ASSERT_EQ(std::memcmp(expected, actual, 22), 0) << i;
        length = 22;
        ASSERT_TRUE(carrier.DecodeFields(expected, length));
        // The member still holds the original placement, as does the carrier before decoding, so
        // the entries that do not travel match on both sides.
        ASSERT_EQ(variable.Read(actual, 22), 22);
        ASSERT_EQ(std::memcmp(&member.matrix, &carrier.m_placement.matrix, sizeof member.matrix), 0) << i;
    }
    // 0x01020304 has four different bytes, so a swapped byte order would show. The other values
    // test the sign bit and both ends of the range, since the carrier is unsigned and the member
    // signed.
    for (uint32_t value : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 0x01020304u}) {
        CIntegerPacked carrier;
        carrier.m_value = value;
        uint8_t expected[4] = {}, actual[4] = {};
        int length = 4;
        ASSERT_TRUE(carrier.EncodeFields(expected, length));
        int32_t member = int32_t(value);
        XDistributedVariable_Integer variable(&member);
        ASSERT_EQ(variable.Write(actual, 4), 4);
        EXPECT_EQ(std::memcmp(expected, actual, 4), 0) << value;
    }
    for (bool value : {false, true}) {
        CBoolPacked carrier;
        carrier.m_value = value;
        // Starting from 0xFF keeps a missing write from passing as false, which a zeroed buffer
        // would allow.
        uint8_t expected[1] = {}, actual[1] = {0xFF};
        int length = 1;
        ASSERT_TRUE(carrier.EncodeFields(expected, length));
        bool member = value;
        XDistributedVariable_Bool variable(&member);
        ASSERT_EQ(variable.Write(actual, 1), 1);
        EXPECT_EQ(expected[0], actual[0]);
    }
}


// A placement from the wire may hold any bits: what the variable reads is what the carrier
// decodes, and the three entries no field carries stay the member's own.
TEST(DistributedVariable, AnyPlacementBytesReadAsTheCarrierDecodesThem)
{
    std::mt19937 random(57);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 3000; ++i) {
        uint8_t wire[22];
        for (uint8_t& b : wire)
            b = uint8_t(byte(random));
        if (i < 16)  // every field at its largest magnitude, with and without its sign
            std::memset(wire, i % 2 ? 0xFF : 0xFE, sizeof wire);
        XPlacement start;
        // Every entry starts with a different value, from -7.25 down to -22.25, so one left alone
        // or stored in the wrong place can be recognised.
        for (int e = 0; e < 16; ++e)
            start.matrix.m[e / 4][e % 4] = -7.25f - float(e);
        // This entry has no field. A NaN here must survive with its exact bits, which only a byte
        // comparison can confirm.
        start.matrix.m[1][3] = std::numeric_limits<float>::quiet_NaN();
        CPlacementPacked carrier;
        carrier.m_placement = start;
        int length = 22;
        ASSERT_TRUE(carrier.DecodeFields(wire, length));
        XPlacement member = start;
        XDistributedVariable_Placement variable(&member);
        ASSERT_EQ(variable.Read(wire, 22), 22);
        ASSERT_EQ(std::memcmp(&member.matrix, &carrier.m_placement.matrix, sizeof member.matrix), 0) << i;
        // And written again, the same bytes the carrier encodes.
        uint8_t expected[32] = {}, actual[32] = {};
        length = 22;
        ASSERT_TRUE(carrier.EncodeFields(expected, length));
        ASSERT_EQ(variable.Write(actual, 22), 22);
        // The comparison is with the carrier's encoding, not with the received bytes: the fields
        // fill 173 of the 176 bits, so random input also sets three bits that belong to no field.
        ASSERT_EQ(std::memcmp(expected, actual, 22), 0) << i;
    }
}


// The nine 11-bit fields read through a table of their values: every pattern, in every one of
// them, must read as the carrier decodes it.
TEST(DistributedVariable, EveryPatternOfTheUnitFieldsReadsAsTheCarrierDecodesIt)
{
    // 2048 is 2 to the power 11, so the loop covers every possible field content. Pattern 2000,
    // for example, is 1000 shifted up by one and reads as 1.0.
    for (uint32_t pattern = 0; pattern < 2048; ++pattern) {
        uint8_t wire[22] = {};
        for (int field = 0; field < 9; ++field)
            for (int bit = 0; bit < 11; ++bit)
                if ((pattern >> bit) & 1) {
                    // Fields are laid end to end with the lowest bit first. Bit 0 of field 1 is at
                    // position 11, which is bit 3 of byte 1. Positions from 99 on stay clear, so
                    // the translation fields are all zero.
                    const int at = 11 * field + bit;
                    wire[at / 8] = uint8_t(wire[at / 8] | (1 << (at % 8)));
                }
        CPlacementPacked carrier;
        int length = 22;
        ASSERT_TRUE(carrier.DecodeFields(wire, length));
        XPlacement member;
        XDistributedVariable_Placement variable(&member);
        ASSERT_EQ(variable.Read(wire, 22), 22);
        ASSERT_EQ(std::memcmp(&member.matrix, &carrier.m_placement.matrix, sizeof member.matrix), 0) << pattern;
    }
}

// An object's state read raises what each variable's own Read raises, and after a state is
// written or read every variable's last value is its member, the entries that do not travel
// included.
TEST(DistributedObject, AStateLeavesTheVariablesCleanAndRaisesTheirEvents)
{
    PlayerPair players;
    auto& [out, in, writer, reader] = players;
    in.placement.matrix.m[0][3] = 0.5f;  // no field carries it: it stays
    EventLog log;
    for (int i = 0; i < reader.GetVariableCount(); ++i)
        reader.GetVariable(i)->SetListener(&log);
    // This entry does not travel either, but it still counts for dirtiness. WriteState must
    // therefore remember the whole member and not just what it encoded, or the writer would stay
    // dirty for ever.
    out.placement.matrix.m[1][3] = 3.0f;
    EXPECT_TRUE(writer.IsDirty());
    uint8_t state[30];
    ASSERT_EQ(writer.WriteState(state, sizeof(state)), 30);
    EXPECT_FALSE(writer.IsDirty());

    ASSERT_EQ(reader.ReadState(state, 30), 30);
    // Four variables are read but only three events come, in variable order: two value changes and
    // then the placement.
    EXPECT_EQ(log.events, (std::vector<int>{XDistributedVariable::EVENT_VALUE_CHANGED,
                                            XDistributedVariable::EVENT_VALUE_CHANGED,
                                            XDistributedVariable::EVENT_PLACEMENT_RECEIVED}));
    EXPECT_FALSE(reader.IsDirty());
    EXPECT_EQ(in.placement.matrix.m[0][3], 0.5f);
    // Moving the entry from 0.5 to 0 makes the placement dirty, which shows that the reader
    // remembered its own local 0.5 for an entry the state never carried.
    in.placement.matrix.m[0][3] = 0.0f;
    EXPECT_TRUE(reader.GetVariable(3)->IsDirty());

    // The same values again change nothing but the placement, which reports every one.
    log.events.clear();
    in.placement.matrix.m[0][3] = 0.5f;
    ASSERT_EQ(reader.ReadState(state, 30), 30);
    EXPECT_EQ(log.events, (std::vector<int>{XDistributedVariable::EVENT_PLACEMENT_RECEIVED}));
}

// An object writes and reads its plain variables itself: the bytes and values are the
// variables' own, for plain and interpolated kinds mixed, and for a copy of the object.
TEST(DistributedObject, TheStateIsTheVariablesOwnBytesForEveryKindAndForACopy)
{
    bool alive = true;
    int32_t frags = -123456;
    float health = 42.125f, energy = -7.5f;
    XPlacement placement(Vec3{12.5f, -3.25f, 800.0f}), glide(Vec3{1.0f, 2.0f, 3.0f});
    XDistributedObject object;
    object.AddBoolVariable(&alive);
    object.AddIntegerVariable(&frags);
    object.AddFloatVariable(&health);
    object.AddPlacementVariable(&placement);
    // Switching the mode halfway affects only the variables added afterwards: the first four stay
    // plain, while energy and glide are interpolated.
    object.SetReplicationMode(XDistributedObject::REPLICATION_INTERPOLATED);
    object.AddFloatVariable(&energy);
    object.AddPlacementVariable(&glide);

    uint8_t expected[64] = {}, state[64] = {};
    int offset = 0;
    // Each variable writes directly after the one before and is told how much room remains. This
    // builds the expected state without using WriteState.
    for (int i = 0; i < object.GetVariableCount(); ++i)
        offset += object.GetVariable(i)->Write(expected + offset, int(sizeof(expected)) - offset);
    ASSERT_EQ(offset, 1 + 4 + 3 + 22 + 3 + 22);
    // The individual writes have just left every variable clean, yet the state still has its full
    // 55 bytes: WriteState does not leave out unchanged variables.
    ASSERT_EQ(object.WriteState(state, sizeof(state)), offset);
    EXPECT_EQ(std::memcmp(expected, state, size_t(offset)), 0);
    XDistributedObject copy(object);
    uint8_t copied[64] = {};
    ASSERT_EQ(copy.WriteState(copied, sizeof(copied)), offset);
    EXPECT_EQ(std::memcmp(expected, copied, size_t(offset)), 0);

    alive = false;
    frags = 0;
    health = energy = 0.0f;
    placement = glide = XPlacement();
    ASSERT_EQ(object.ReadState(state, offset), offset);
    EXPECT_TRUE(alive);
    EXPECT_EQ(frags, -123456);
    EXPECT_FLOAT_EQ(health, 42.125f);
    EXPECT_FLOAT_EQ(placement.matrix.m[3][2], 800.0f);
    // The interpolated ones take their values over time, starting from where they are.
    EXPECT_FLOAT_EQ(energy, 0.0f);
    // One second is well past the 0.1 s glide, so a single update takes both interpolated members
    // all the way to their targets.
    object.UpdateVariables(1.0f);
    EXPECT_FLOAT_EQ(energy, -7.5f);
    EXPECT_FLOAT_EQ(glide.matrix.m[3][2], 3.0f);
}

} // namespace
