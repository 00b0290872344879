// Field codecs: widths from their bounds, the bit layout at every cursor position, the blob
// cursor moves, fixed-point floats, and the capacity checks that keep decoding inside a message.

#include "net/CVarCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The width is the number of bits the larger bound needs, plus one for the sign when a bound is
// negative: 2048 needs 12 bits, so -2048..2048 takes 13. A larger bound of 0 stands for the full
// 32 bits. Floats scale the bound by their decimals first: 2500 * 100 = 250000 needs 18 bits, 19
// with the sign.
TEST(CVarCodec, WidthsFollowTheBounds)
{
    uint32_t u = 0;
    int32_t s = 0;
    float f = 0;
    struct Case {
        std::unique_ptr<CVarCodecBase> codec;
        unsigned width;
        bool isSigned;
        const char* what;
    };
    Case cases[] = {
        {std::make_unique<CVarCodecUnsignedLong>(&u, 0, 4), 3, false, "u3 (0..4)"},
        {std::make_unique<CVarCodecUnsignedLong>(&u, 0, 7), 3, false, "u3 (0..7)"},
        {std::make_unique<CVarCodecUnsignedLong>(&u, 0, 16), 5, false, "u5 (0..16)"},
        {std::make_unique<CVarCodecUnsignedLong>(&u, 0, 0), 32, false, "both bounds 0"},
        {std::make_unique<CVarCodecUnsignedLong>(&u, 0, 0xFFFFFFFFu), 32, false, "(0, -1)"},
        {std::make_unique<CVarCodecUnsignedLong>(&u, 9, 2), 4, false, "larger bound first"},
        {std::make_unique<CVarCodecLong>(&s, -2048, 2048), 13, true, "s13"},
        {std::make_unique<CVarCodecLong>(&s, 0, 256), 9, false, "non-negative long is unsigned"},
        {std::make_unique<CVarCodecLong>(&s, -1, 0), 33, true, "larger bound 0 gives 32, plus sign"},
        {std::make_unique<CVarCodecFloat>(&f, -2500.0f, 2500.0f, 2), 19, true, "s19 float"},
        {std::make_unique<CVarCodecFloat>(&f, -8000.0f, 8000.0f, 3), 24, true, "packed float default"},
        {std::make_unique<CVarCodecFloat>(&f, -1.0f, 1.0f, 3), 11, true, "axis entry"},
        {std::make_unique<CVarCodecFloat>(&f, -32000.0f, 32000.0f, 2), 23, true, "position entry"},
        {std::make_unique<CVarCodecFloat>(&f, -1.0f, 1.0f, 1), 5, true, "last entry"},
        {std::make_unique<CVarCodecFloat>(&f, 0.0f, 100.0f, 0), 10, false, "0 decimals scale by 10"},
        {std::make_unique<CVarCodecFloat>(&f, 0.0f, 1.9f, 1), 4, false, "bounds are truncated before scaling"},
        {std::make_unique<CVarCodecBool>(reinterpret_cast<bool*>(&u)), 1, false, "bool"},
        {std::make_unique<CVarCodecBlob>(&u, 12), 96, false, "blob 12"},
        {std::make_unique<CVarCodecVariableBlob>(&u, &u, 4), 0, false, "variable blob"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.codec->GetBitWidth(), c.width) << c.what;
        EXPECT_EQ(c.codec->IsSigned(), c.isSigned) << c.what;
    }
}

TEST(CVarCodec, BitFieldsRunLeastSignificantBitFirstAcrossBytes)
{
    uint32_t value = 0x5A3;  // 11 bits: 101 1010 0011
    CVarCodecUnsignedLong codec(&value, 0, 0x7FF);
    // Sixteen offsets put the field at each bit position of a byte, twice. From offset 6 on within
    // a byte, the 11 bits spread over three bytes.
    for (uint32_t offset = 0; offset < 16; ++offset) {
        uint8_t buffer[8] = {};
        ASSERT_EQ(codec.Encode(buffer, offset, sizeof(buffer)), 11);
        uint64_t stream = 0;
        // Loading the bytes as one integer matches the stream's bit order on a little-endian
        // machine, so the field must appear as the value shifted by the offset.
        std::memcpy(&stream, buffer, sizeof(stream));
        EXPECT_EQ(stream, uint64_t(0x5A3) << offset) << "offset " << offset;
        // Cleared so that the value checked below can only come from Decode.
        value = 0;
        ASSERT_EQ(codec.Decode(buffer, offset, sizeof(buffer)), 11);
        EXPECT_EQ(value, 0x5A3u);
        value = 0x5A3;
    }
}

TEST(CVarCodec, SignedFieldsCarrySignBitThenMagnitude)
{
    int32_t value = -5;
    CVarCodecLong codec(&value, -2048, 2048);
    uint8_t buffer[4] = {};
    ASSERT_EQ(codec.Encode(buffer, 0, sizeof(buffer)), 13);
    // The sign takes bit 0 and the magnitude starts at bit 1: 1 | (5 << 1) = 11 = 0x0B.
    EXPECT_EQ(buffer[0], 0x0B);  // sign 1, magnitude 5 above it
    EXPECT_EQ(buffer[1], 0x00);
    value = 0;
    codec.Decode(buffer, 0, sizeof(buffer));
    EXPECT_EQ(value, -5);

    // Out of range: only the low 12 bits of the magnitude travel.
    value = 4096 + 7;
    std::memset(buffer, 0, sizeof(buffer));
    codec.Encode(buffer, 0, sizeof(buffer));
    codec.Decode(buffer, 0, sizeof(buffer));
    // 4103 is 0x1007; its low 12 bits are 7.
    EXPECT_EQ(value, 7);

    // The magnitude, 2^31, does not fit in an int32_t, so it cannot be found by plain negation.
    // Only the call itself is exercised; no result is checked.
    value = INT32_MIN;  // no overflow on the magnitude
    codec.Encode(buffer, 0, sizeof(buffer));
}

TEST(CVarCodec, FloatsTravelAsTruncatedFixedPoint)
{
    struct Case {
        float minimum, maximum;
        int decimals;
        float value;
        uint32_t bits;  // the raw stream bits
        float decoded;
    };
    // The value is scaled, cut toward zero and masked to the width. -12.345 becomes 1234 with the
    // sign bit set; 3000 becomes 300000, whose low 18 bits are 37856, read back as 378.56. The
    // unsigned case has no sign bit, so its bits are not shifted.
    const Case cases[] = {
        {-2500, 2500, 2, -12.345f, 1 | (1234u << 1), -12.34f},
        {-2500, 2500, 2, 3000.0f, (300000u & 0x3FFFF) << 1, 378.56f},
        {-2500, 2500, 2, 0.0f, 0, 0.0f},
        {0, 100, 0, 12.34f, 123, 12.3f},  // 0 decimals scale by 10, not 1
        {-1, 1, 3, 0.7071f, 707u << 1, 0.707f},
    };
    for (const Case& c : cases) {
        float member = c.value;
        CVarCodecFloat codec(&member, c.minimum, c.maximum, c.decimals);
        uint8_t buffer[8] = {};
        ASSERT_EQ(codec.Encode(buffer, 0, sizeof(buffer)), static_cast<int>(codec.GetBitWidth()));
        uint32_t stream;
        std::memcpy(&stream, buffer, sizeof(stream));
        EXPECT_EQ(stream, c.bits) << c.value;
        // A value none of the cases decode to, so a Decode that leaves the member alone is
        // noticed.
        member = 99.0f;
        codec.Decode(buffer, 0, sizeof(buffer));
        EXPECT_FLOAT_EQ(member, c.decoded) << c.value;
    }
}

TEST(CVarCodec, NonFiniteFloatsEncodeAsZeroMagnitude)
{
    for (float value : {__builtin_inff(), -__builtin_inff(), __builtin_nanf("")}) {
        float member = value;
        CVarCodecFloat codec(&member, -2500, 2500, 2);
        uint8_t buffer[4] = {};
        ASSERT_EQ(codec.Encode(buffer, 0, sizeof(buffer)), 19);
        // The mask drops bit 0, the sign, which may be either value here; the seven magnitude bits
        // above it must be zero.
        EXPECT_EQ(buffer[0] & 0xFE, 0);
    }
}

// The data starts at the next whole byte, but the cursor does not simply stop at its end. It
// advances by 32 plus twice the bit position within the byte: from offset 3 the data ends at bit
// 40 while the cursor goes to 3 + 38 = 41. Encode and Decode must agree on this, or the fields
// that follow are read from the wrong place.
TEST(CVarCodec, BlobsStartOnTheNextByteAndMoveTheCursorByTheFormat)
{
    uint8_t bytes[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    CVarCodecBlob codec(bytes, 4);
    struct Case {
        uint32_t bitOffset;
        uint32_t startByte;
        int advance;
    };
    const Case cases[] = {
        {0, 0, 32}, {8, 1, 32}, {3, 1, 32 + 6}, {5, 1, 32 + 10}, {7, 1, 32 + 14}, {13, 2, 32 + 10},
    };
    for (const Case& c : cases) {
        uint8_t buffer[8] = {};
        EXPECT_EQ(codec.Encode(buffer, c.bitOffset, sizeof(buffer)), c.advance) << c.bitOffset;
        EXPECT_EQ(std::memcmp(buffer + c.startByte, bytes, 4), 0) << c.bitOffset;
        uint8_t back[4] = {};
        CVarCodecBlob reader(back, 4);
        EXPECT_EQ(reader.Decode(buffer, c.bitOffset, sizeof(buffer)), c.advance);
        EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
    }
}

TEST(CVarCodec, VariableBlobsCarryTheirLength)
{
    uint8_t data[8] = {1, 2, 3, 4, 5};
    uint32_t length = 5;
    CVarCodecVariableBlob codec(data, &length, sizeof(data));
    uint8_t buffer[16] = {};
    // A 16-bit length, low byte first, comes before the data: 16 + 5 * 8 = 56 bits. Only the used
    // 5 bytes travel, not the 8 the member can hold.
    ASSERT_EQ(codec.Encode(buffer, 0, sizeof(buffer)), 16 + 40);
    const uint8_t expected[] = {5, 0, 1, 2, 3, 4, 5};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof(expected)), 0);

    std::memset(data, 0, sizeof(data));
    length = 0;
    ASSERT_EQ(codec.Decode(buffer, 0, sizeof(buffer)), 56);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(data[4], 5);

    length = 9;  // more than the member holds
    EXPECT_EQ(codec.Encode(buffer, 0, sizeof(buffer)), kCodecFailed);
}

TEST(CVarCodec, DecodingRefusesLengthsPastTheMemberOrTheCapacity)
{
    uint8_t data[4] = {};
    uint32_t length = 0;
    CVarCodecVariableBlob codec(data, &length, sizeof(data));
    const uint8_t tooLong[] = {5, 0, 1, 2, 3, 4, 5};
    // All five bytes are present, but the member holds four. The length must stay untouched on
    // refusal, as the next check shows.
    EXPECT_EQ(codec.Decode(tooLong, 0, sizeof(tooLong)), kCodecFailed);
    EXPECT_EQ(length, 0u);
    const uint8_t cut[] = {3, 0, 1, 2};
    // A length of 3 would fit the member, but only two bytes follow it. In the call after this,
    // one byte of capacity is too short even for the length.
    EXPECT_EQ(codec.Decode(cut, 0, sizeof(cut)), kCodecFailed);
    EXPECT_EQ(codec.Decode(cut, 0, 1), kCodecFailed);

    uint32_t value = 0;
    CVarCodecUnsignedLong bits(&value, 0, 0xFFFFFFFFu);
    const uint8_t three[3] = {1, 2, 3};
    EXPECT_EQ(bits.Decode(three, 0, sizeof(three)), kCodecFailed);
    // 32 bits from bit 1 end at bit 33, past the 32 that four bytes offer. The refusal has to come
    // before any write, since the array is const and only three bytes long.
    EXPECT_EQ(bits.Encode(const_cast<uint8_t*>(three), 1, 4), kCodecFailed);
    uint8_t blobMember[4];
    CVarCodecBlob blob(blobMember, 4);
    EXPECT_EQ(blob.Decode(three, 0, sizeof(three)), kCodecFailed);
}

} // namespace
