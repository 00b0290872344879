/*
 * Checks number scanning, which returns how many values it stored, and text writing, which cuts to
 * the buffer and still terminates.
 */
#include "core/XNumberText.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberText, SeveralNumbersStopAtTheFirstThatDoesNotParse)
{
    float v[3] = {7, 8, 9};
    EXPECT_EQ(ScanFloats("1 2", v, 3), 2);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(v[2], 9.0f);
    EXPECT_EQ(ScanFloats("", v, 3), 0);
    // The comma ends the scan after 4, so v[1] keeps the 2 from the first call.
    EXPECT_EQ(ScanFloats("4,5 6", v, 3), 1);
    EXPECT_EQ(v[0], 4.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(ScanFloats("\t1e1\n-2   .5 trailing", v, 3), 3);
    EXPECT_EQ(v[0], 10.0f);
    EXPECT_EQ(v[1], -2.0f);
    EXPECT_EQ(v[2], 0.5f);

    uint32_t u[4] = {1, 1, 1, 1};
    EXPECT_EQ(ScanUInts("255 0 x 3", u, 4), 2);
    EXPECT_EQ(u[0], 255u);
    EXPECT_EQ(u[1], 0u);
    EXPECT_EQ(u[2], 1u);
    // A minus sign is accepted and wraps round; only the low byte is checked.
    EXPECT_EQ(ScanUInts("-1", u, 1), 1);
    EXPECT_EQ(u[0] & 0xFFu, 0xFFu);
}

TEST(NumberText, TextsAreCutToTheBuffer)
{
    char buffer[4];
    XTextWriter out(buffer, sizeof(buffer));
    out.Append("abcdef");
    EXPECT_STREQ(buffer, "abc");
    char one[1] = {'x'};
    XTextWriter tiny(one, sizeof(one));
    // One byte has room for the terminator alone.
    tiny.AppendG(12.5);
    EXPECT_EQ(one[0], '\0');
    XTextWriter none(nullptr, 0);
    none.Append("ignored");
    EXPECT_STREQ(IntToText(-123456, buffer, sizeof(buffer)), "-12");
}

}  // namespace
