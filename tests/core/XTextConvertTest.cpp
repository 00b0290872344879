#include "core/XTextConvert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextConvert, HighControlBytesRoundTripThroughWide)
{
    struct Case { unsigned char byte; char16_t wide; };
    const Case kCases[] = {
        {0x41, u'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x85, 0x2026}, {0x8D, 0x008D},
        {0x92, 0x2019}, {0x99, 0x2122}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const Case& c : kCases) {
        const char narrow[2] = {static_cast<char>(c.byte), 0};
        char16_t wide[4];
        ASSERT_EQ(MultiByteToWide(wide, narrow, 4), wide) << int(c.byte);
        EXPECT_EQ(wide[0], c.wide) << int(c.byte);
        EXPECT_EQ(wide[1], 0);
        char back[4];
        ASSERT_EQ(WideToMultiByte(back, wide, 4), back);
        EXPECT_EQ(static_cast<unsigned char>(back[0]), c.byte);
    }
}

TEST(TextConvert, UnmappableWideBecomesQuestionMark)
{
    const char16_t wide[] = {u'a', 0x4E2D, u'b', 0};
    char narrow[8];
    ASSERT_NE(WideToMultiByte(narrow, wide, 8), nullptr);
    EXPECT_STREQ(narrow, "a?b");
}

TEST(TextConvert, NullsAndShortBuffersFail)
{
    char narrow[4] = "xyz";
    char16_t wide[4] = {u'x', 0};
    EXPECT_EQ(WideToMultiByte(nullptr, u"a", 4), nullptr);
    EXPECT_EQ(WideToMultiByte(narrow, nullptr, 4), nullptr);
    EXPECT_EQ(MultiByteToWide(nullptr, "a", 4), nullptr);
    EXPECT_EQ(MultiByteToWide(wide, nullptr, 4), nullptr);
    // Four characters do not fit in four (the terminator needs room): the result is cut, terminated.
    EXPECT_EQ(WideToMultiByte(narrow, u"abcd", 4), nullptr);
    EXPECT_STREQ(narrow, "abc");
    EXPECT_EQ(MultiByteToWide(wide, "abcd", 4), nullptr);
    EXPECT_EQ(wide[3], 0);
    EXPECT_EQ(WideToMultiByte(narrow, u"abc", 4), narrow);
    EXPECT_STREQ(narrow, "abc");
    EXPECT_EQ(WideToMultiByte(narrow, u"", 1), narrow);
    EXPECT_STREQ(narrow, "");
}

TEST(TextConvert, UnknownCodePageFails)
{
    char narrow[8];
    EXPECT_EQ(WideToMultiByte(narrow, u"abc", 8, 65001), nullptr);
    EXPECT_STREQ(narrow, "");
}

} // namespace
