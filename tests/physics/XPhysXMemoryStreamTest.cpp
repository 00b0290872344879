/*
 * Checks that a byte stream gives back what was stored in it. Values go in through chained stores
 * and come out through typed reads that advance a separate read position. A read that asks for
 * more bytes than remain must fail and change neither its output nor that position. One test fills
 * a grown stream through its raw data pointer, as a plain copy would.
 */
#include "physics/XPhysXMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(XPhysXMemoryStream, StoredValuesReadBackInOrderLittleEndian)
{
    XPhysXMemoryStream stream;
    stream.StoreByte(0xab).StoreWord(0x1234).StoreDword(0xdeadbeef).StoreFloat(-2.5f).StoreDouble(1.0 / 3.0);
    const char tail[] = "tail";
    stream.StoreBuffer(tail, 4);
    ASSERT_EQ(stream.GetSize(), 1u + 2 + 4 + 4 + 8 + 4);
    // Low byte first, so 0x1234 is stored as 34 12. These 7 bytes (1 + 2 + 4) are compared raw;
    // the float and double are checked only by reading them back.
    const uint8_t expectedStart[] = {0xab, 0x34, 0x12, 0xef, 0xbe, 0xad, 0xde};
    EXPECT_EQ(std::memcmp(stream.GetData(), expectedStart, sizeof expectedStart), 0);
    EXPECT_EQ(stream.GetReadPosition(), 0u);  // stores leave the read position alone

    uint8_t b;
    uint16_t w;
    uint32_t d;
    float f;
    double x;
    char back[4];
    ASSERT_TRUE(stream.ReadByte(b));
    ASSERT_TRUE(stream.ReadWord(w));
    ASSERT_TRUE(stream.ReadDword(d));
    ASSERT_TRUE(stream.ReadFloat(f));
    ASSERT_TRUE(stream.ReadDouble(x));
    ASSERT_TRUE(stream.ReadBuffer(back, 4));
    EXPECT_EQ(b, 0xab);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 0xdeadbeefu);
    EXPECT_EQ(f, -2.5f);
    EXPECT_EQ(x, 1.0 / 3.0);
    EXPECT_EQ(std::memcmp(back, tail, 4), 0);
}

TEST(XPhysXMemoryStream, AStreamGrownAndFilledReadsBackValueByValue)
{
    XPhysXMemoryStream source;
    for (uint32_t i = 0; i < 5; ++i)
        source.StoreDword(i * 1000u + 7u).StoreFloat(float(i) * 0.5f);
    XPhysXMemoryStream stream;
    stream.Grow(source.GetSize());
    EXPECT_EQ(stream.GetData()[3], 0u);  // grown bytes are zero
    std::memcpy(stream.GetData(), source.GetData(), source.GetSize());
    for (uint32_t i = 0; i < 5; ++i) {
        uint32_t d = 0;
        float f = 0;
        ASSERT_TRUE(stream.ReadDword(d));
        ASSERT_TRUE(stream.ReadFloat(f));
        EXPECT_EQ(d, i * 1000u + 7u);
        EXPECT_EQ(f, float(i) * 0.5f);
    }
}

TEST(XPhysXMemoryStream, AReadPastTheEndFailsAndMovesNothing)
{
    XPhysXMemoryStream stream;
    // Three bytes are too few for the dword. Once the word is read one byte is left, too few for
    // the double or the two-byte buffer.
    stream.StoreWord(7).StoreByte(1);
    uint32_t d = 99;
    EXPECT_FALSE(stream.ReadDword(d));
    EXPECT_EQ(d, 99u);
    EXPECT_EQ(stream.GetReadPosition(), 0u);
    uint16_t w;
    ASSERT_TRUE(stream.ReadWord(w));
    double x = 5;
    EXPECT_FALSE(stream.ReadDouble(x));
    EXPECT_EQ(x, 5.0);
    uint8_t buffer[2] = {9, 9};
    EXPECT_FALSE(stream.ReadBuffer(buffer, 2));
    EXPECT_EQ(buffer[0], 9);
    uint8_t b;
    EXPECT_TRUE(stream.ReadByte(b));
    EXPECT_FALSE(stream.ReadByte(b));
    stream.SetReadPosition(0);
    EXPECT_TRUE(stream.ReadWord(w));
    EXPECT_EQ(w, 7);
}
