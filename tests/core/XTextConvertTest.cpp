/*
 * Checks the conversion between UTF-16 and narrow text, both as Windows-1252 and as UTF-8. The
 * buffer functions return their target on success and nullptr on failure, and take a size that
 * includes the terminator. MultiByteToWideString returns a string instead and reports failure by
 * leaving it empty.
 */
#include "core/XTextConvert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextConvert, HighControlBytesRoundTripThroughWide)
{
    struct Case { unsigned char byte; char16_t wide; };
    // The bytes 0x80 to 0x9F are where Windows-1252 departs from Latin-1, as with 0x80 for the
    // euro sign. Bytes without a character there, such as 0x81, keep their own value so that they
    // survive the way back. From 0xA0 on byte and code are equal.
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
        // The cast matters where char is signed: 0xE9 would otherwise compare as a negative
        // number.
        EXPECT_EQ(static_cast<unsigned char>(back[0]), c.byte);
    }
}

TEST(TextConvert, UnmappableWideBecomesQuestionMark)
{
    const char16_t wide[] = {u'a', 0x4E2D, u'b', 0};
    char narrow[8];
    // A replaced character does not count as a failure, so success does not mean that nothing was
    // lost.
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
    // Empty text needs room for the terminator only, so a size of 1 is enough.
    EXPECT_EQ(WideToMultiByte(narrow, u"", 1), narrow);
    EXPECT_STREQ(narrow, "");
}

TEST(TextConvert, UnknownCodePageFails)
{
    char narrow[8];
    EXPECT_EQ(WideToMultiByte(narrow, u"abc", 8, 437), nullptr);
    // The buffer was not initialised, so the failing call itself must have written the terminator.
    EXPECT_STREQ(narrow, "");
}

TEST(TextConvert, Utf8DecodesToWideWithReplacementForMalformedSequences)
{
    struct Case { const char* utf8; std::u16string wide; };
    // A byte that cannot belong to a valid sequence gets a mark of its own, so the three bytes of
    // an encoded surrogate give three marks. A valid beginning that is cut short gets one mark for
    // all its bytes, and the character that follows is kept: E2 82 x gives one mark and x.
    const Case kCases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xF0\x9F\x8E\xAC", u"\U0001F3AC"},                   // a surrogate pair
        {"a\x80" "b", u"a\uFFFDb"},                             // stray continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                         // overlong lead
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},               // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},               // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},     // past U+10FFFF
        {"\xE2\x82" "x", u"\uFFFDx"},                          // cut sequence, one mark
        {"end\xE2\x82", u"end\uFFFD"},                         // cut by the terminator
        {"\xFF", u"\uFFFD"},
    };
    for (const Case& c : kCases) {
        const XWString wide = MultiByteToWideString(c.utf8, CP_UTF8);
        EXPECT_EQ(std::u16string(wide.GetText()), c.wide) << c.utf8;
    }
}

TEST(TextConvert, WideEncodesToUtf8WithPairsAndMarksLoneSurrogates)
{
    struct Case { std::u16string wide; const char* utf8; };
    const Case kCases[] = {
        {u"", ""},
        {u"a\u00E9b", "a\xC3\xA9" "b"},
        {u"\u20AC\u07FF\u0800", "\xE2\x82\xAC\xDF\xBF\xE0\xA0\x80"},
        {u"\U0001F3AC", "\xF0\x9F\x8E\xAC"},
        {std::u16string(1, char16_t(0xD83C)) + u"x", "\xEF\xBF\xBDx"},   // a lead without its trail
        {std::u16string(1, char16_t(0xDFAC)), "\xEF\xBF\xBD"},           // a trail alone
    };
    for (const Case& c : kCases) {
        char narrow[16];
        ASSERT_EQ(WideToMultiByte(narrow, c.wide.c_str(), sizeof(narrow), CP_UTF8), narrow) << c.utf8;
        EXPECT_STREQ(narrow, c.utf8);
    }
    char small[4];   // three bytes and the terminator: the euro sign fits, a second one does not
    EXPECT_EQ(WideToMultiByte(small, u"\u20AC", sizeof(small), CP_UTF8), small);
    // One letter, three bytes and the terminator need 5. The euro sign is dropped whole, so the
    // cut text is still valid UTF-8.
    EXPECT_EQ(WideToMultiByte(small, u"a\u20AC", sizeof(small), CP_UTF8), nullptr);
    EXPECT_STREQ(small, "a");
}

TEST(TextConvert, Utf8IntoABufferNeedsRoomForTheWholePair)
{
    char16_t wide[3];
    EXPECT_EQ(MultiByteToWide(wide, "\xF0\x9F\x8E\xAC", 3, CP_UTF8), wide);
    EXPECT_EQ(wide[0], 0xD83C);
    EXPECT_EQ(wide[1], 0xDFAC);
    // The letter, the pair and the terminator need 4 units. The lead is not written without its
    // trail, so the text ends after the letter.
    EXPECT_EQ(MultiByteToWide(wide, "a\xF0\x9F\x8E\xAC", 3, CP_UTF8), nullptr);
    EXPECT_EQ(wide[1], 0);
}

TEST(TextConvert, WideStringFromWindows1252AndUnknownCodePages)
{
    EXPECT_EQ(std::u16string(MultiByteToWideString("\x80x", CP_THREAD_ACP).GetText()), u"\u20ACx");
    // An unknown code page, null and empty input all give an empty string, so the result alone
    // cannot tell them apart.
    EXPECT_TRUE(MultiByteToWideString("abc", 437).IsEmpty());
    EXPECT_TRUE(MultiByteToWideString(nullptr, CP_UTF8).IsEmpty());
}

} // namespace
