/*
 * Checks wide formatting into char16_t buffers and the grouping of integers with commas. The cases
 * cover which conversions take narrow or wide text, how output is cut to fit, and the return
 * value: the length written, or -1 when the text did not fit. The buffer ends in a terminator in
 * either case.
 */
#include "core/XWideFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Widens a test string byte by byte. The step through unsigned char keeps bytes above 127 from
// being sign-extended.
std::u16string Wide(const char* ascii)
{
    std::u16string out;
    for (; *ascii; ++ascii)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*ascii)));
    return out;
}

TEST(FormatWide, ConversionsFollowWidePrintf)
{
    char16_t buffer[128];
    FormatWide(buffer, u"%s has %d points", u"Player", 1500);
    EXPECT_EQ(std::u16string(buffer), u"Player has 1500 points");
    // In a wide format, %S and %hs take narrow text and %ls takes wide text.
    FormatWide(buffer, u"%S|%hs|%ls", "narrow", "h", u"l");
    EXPECT_EQ(std::u16string(buffer), u"narrow|h|l");
    FormatWide(buffer, u"[%5s][%-4s][%.2s]", u"ab", u"c", u"xyz");
    EXPECT_EQ(std::u16string(buffer), u"[   ab][c   ][xy]");
    FormatWide(buffer, u"%c%hc%%", u'W', 'n');
    EXPECT_EQ(std::u16string(buffer), u"Wn%");
    FormatWide(buffer, u"%03d %x %X %u %ld %lld %I64d", 7, 255, 255, 4000000000u, -5L, -6LL, 7LL);
    EXPECT_EQ(std::u16string(buffer), u"007 ff FF 4000000000 -5 -6 7");
    // 2.25 lies exactly between 2.2 and 2.3 and is expected to round to the even digit. The *
    // takes its width, 4, from the arguments before the value 9.
    FormatWide(buffer, u"%.2f %5.1f %g %*d", 3.14159, 2.25, 0.5, 4, 9);
    EXPECT_EQ(std::u16string(buffer), u"3.14   2.2 0.5    9");
    FormatWide(buffer, u"%s", static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(std::u16string(buffer), u"(null)");
    // Byte 0x80 is the euro sign in Windows code page 1252, which is U+20AC.
    FormatWide(buffer, u"%S", "\x80");
    EXPECT_EQ(buffer[0], 0x20AC);
}

TEST(FormatWide, WritesAreBoundedAndTerminated)
{
    char16_t buffer[8];
    for (char16_t& c : buffer)
        c = u'#';
    // Seven characters and the terminator fill the eight places exactly; one character more gives
    // -1 and keeps the first seven.
    EXPECT_EQ(FormatWideN(buffer, 8, u"%s", u"1234567"), 7);
    EXPECT_EQ(std::u16string(buffer), u"1234567");
    EXPECT_EQ(FormatWideN(buffer, 8, u"%s", u"12345678"), -1);
    EXPECT_EQ(std::u16string(buffer), u"1234567");
    EXPECT_EQ(FormatWideN(buffer, 4, u"%d", 123456), -1);
    EXPECT_EQ(std::u16string(buffer), u"123");
    EXPECT_EQ(buffer[4], u'5');  // nothing past the count is written
    // A count of 1 leaves room for the terminator only.
    EXPECT_EQ(FormatWideN(buffer, 1, u"abc"), -1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(FormatWide(buffer, u"%999999d", 1), -1);  // a huge width is cut, never overruns
    EXPECT_EQ(buffer[7], 0);
}

TEST(FormatNumberWithCommas, GroupsOfThree)
{
    struct Case { int value; const char* text; };
    // Lengths on both sides of a group border, with and without a sign, make sure that a minus is
    // not counted as a digit. The smallest int is written as a subtraction because 2147483648 does
    // not fit in an int.
    const Case kCases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {1234, "1,234"}, {123456, "123,456"},
        {1234567, "1,234,567"}, {-1, "-1"}, {-999, "-999"}, {-1234, "-1,234"}, {-123456, "-123,456"},
        {2147483647, "2,147,483,647"}, {-2147483647 - 1, "-2,147,483,648"},
    };
    for (const Case& c : kCases) {
        char16_t out[32];
        FormatNumberWithCommas(out, c.value);
        EXPECT_EQ(std::u16string(out), Wide(c.text)) << c.value;
    }
    char16_t small[4];
    FormatNumberWithCommas(small, 1234567);
    // The full text 1,234,567 is cut to three characters and the terminator, with the comma
    // counted as one of them.
    EXPECT_EQ(std::u16string(small), u"1,2");
}

} // namespace
