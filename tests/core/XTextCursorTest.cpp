/*
 * Checks two helpers that move the caller's cursor forward inside a range closed by an explicit
 * end pointer, and report whether text is left there.
 */
#include "core/XTextCursor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TextCursor, SkipBlanksStopsOnTextOrAtTheEnd)
{
    const char text[] = " \t x";
    const char* cursor = text;
    EXPECT_TRUE(SkipBlanks(cursor, text + 4));
    EXPECT_EQ(*cursor, 'x');
    cursor = text;
    EXPECT_FALSE(SkipBlanks(cursor, text + 3));  // the range ends before 'x'
    EXPECT_EQ(cursor, text + 3);
}

TEST(TextCursor, SkipToNextLinePassesTheLineFeed)
{
    const char text[] = "key=1\r\nnext";  // no terminator is read
    const char* end = text + std::strlen(text);
    const char* cursor = text;
    EXPECT_TRUE(SkipToNextLine(cursor, end));
    EXPECT_EQ(*cursor, 'n');
    // The last line has no line feed, so the cursor runs to the end and the result is false.
    EXPECT_FALSE(SkipToNextLine(cursor, end));
    EXPECT_EQ(cursor, end);
}

} // namespace
