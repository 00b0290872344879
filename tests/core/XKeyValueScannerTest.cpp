/*
 * Checks a scanner for "Key = value;" text with sections and braces, and then a few unit
 * constants. The readers take a cursor by reference together with the end of the text, and a match
 * moves the cursor past what it used, so that calls made in the order of the text follow one
 * another. Several tests reuse one cursor for this reason, and a wrong stopping point in one call
 * shows up as a failure of the next.
 */
#include "core/XKeyValueScanner.h"
#include "core/XUnits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The text is copied into a buffer with no terminator after it, so a read past the end shows.
struct Text {
    // At least one byte is allocated, and an empty string gives begin equal to end. Both pointers
    // refer to memory owned by this object, so they must not be used after it is gone.
    explicit Text(const std::string& s) : bytes(new char[s.size() ? s.size() : 1])
    {
        s.copy(bytes.get(), s.size());
        begin = bytes.get();
        end = begin + s.size();
    }
    std::unique_ptr<char[]> bytes;
    const char* begin;
    const char* end;
};

TEST(KeyValueScanner, IntValues)
{
    struct Case { const char* text; const char* key; bool matches; int value; };
    // Keys match without regard to case. A value stops at the first ';', so "12;34" gives 12, a
    // number too large for an int is held at 2147483647, and an empty value still matches and
    // reads as 0.
    const Case kCases[] = {
        {"DVD = 1 ; archive\n", "DVD", true, 1},
        {"dvd=1;", "DVD", true, 1},
        {"\tVSync=12;34\n", "vsync", true, 12},
        {"Width = -640;", "Width", true, -640},
        {"Width = 99999999999;", "Width", true, 2147483647},
        {"DVDX = 1;", "DVD", false, 0},     // a longer word is not the key
        {"DV = 1;", "DVD", false, 0},
        {"DVD 1;", "DVD", false, 0},
        {"Depth = ;", "Depth", true, 0},
        {"Last = 7", "Last", true, 7},      // no ';' at the end of the text
    };
    for (const Case& c : kCases) {
        Text t(c.text);
        const char* cursor = t.begin;
        // The start value appears nowhere in the table, so a failed match can be seen to leave the
        // caller's variable alone.
        int value = -12345;
        EXPECT_EQ(ReadIntValue(cursor, t.end, c.key, value), c.matches) << c.text;
        EXPECT_EQ(value, c.matches ? c.value : -12345) << c.text;
    }
}

TEST(KeyValueScanner, StringAndFloatValues)
{
    Text t("Build=abc");
    const char* cursor = t.begin;
    XString build;
    ASSERT_TRUE(ReadStringValue(cursor, t.end, "Build", build));
    EXPECT_STREQ(build.GetText(), "abc");
    EXPECT_EQ(cursor, t.end);

    Text f("TimeScale = 0.25 ; slow\r\nNext = 1;\n");
    cursor = f.begin;
    float scale = 0;
    ASSERT_TRUE(ReadFloatValue(cursor, f.end, "TimeScale", scale));
    EXPECT_EQ(scale, 0.25f);
    int next = 0;
    ASSERT_TRUE(ReadIntValue(cursor, f.end, "Next", next));  // "\r\n" lines
    EXPECT_EQ(next, 1);
    EXPECT_FALSE(ReadIntValue(cursor, f.end, "Next", next));

    // A value without ';' runs on over the next lines.
    Text run("Path = a\nb;\nX = 2;");
    cursor = run.begin;
    XString path;
    // The value ends at the ';' on the second line and keeps the line break. The cursor then has
    // to be on the line after it for X to be found.
    ASSERT_TRUE(ReadStringValue(cursor, run.end, "Path", path));
    EXPECT_STREQ(path.GetText(), "a\nb");
    int x = 0;
    EXPECT_TRUE(ReadIntValue(cursor, run.end, "X", x));
    EXPECT_EQ(x, 2);
}

TEST(KeyValueScanner, LongValuesAreCutAt255)
{
    const std::string longValue(300, 'v');
    Text t("Key = " + longValue + ";\nAfter = 3;\n");
    const char* cursor = t.begin;
    XString value;
    ASSERT_TRUE(ReadStringValue(cursor, t.end, "Key", value));
    EXPECT_EQ(value.GetLength(), kMaxKeyValueLength);
    int after = 0;
    EXPECT_TRUE(ReadIntValue(cursor, t.end, "After", after));  // the rest was skipped with the line
    EXPECT_EQ(after, 3);
}

TEST(KeyValueScanner, SectionsAndBraces)
{
    struct Case { const char* text; bool opens; };
    // The brace may stand on the same line as the name or on the next one, with blanks before it,
    // but an empty line in between breaks the match. A miss leaves the cursor at the start, and a
    // match leaves it on the brace itself.
    const Case kCases[] = {
        {"QDV\n{\n", true}, {"  qdv {\n", true}, {"QDV\r\n  {", true},
        {"QDVX\n{\n", false}, {"QDV\n\n{", false}, {"QD", false}, {"QDV", false},
    };
    for (const Case& c : kCases) {
        Text t(c.text);
        const char* cursor = t.begin;
        EXPECT_EQ(MatchSection(cursor, t.end, "QDV"), c.opens) << c.text;
        if (c.opens)
            EXPECT_EQ(*cursor, '{') << c.text;
        else
            EXPECT_EQ(cursor, t.begin) << c.text;
    }

    Text block("{ rest of line\n  Key = 1;\n}\n");
    const char* cursor = block.begin;
    ASSERT_TRUE(MatchOpenBrace(cursor, block.end));
    // This miss must not use up the Key line, because the read below starts from the same cursor.
    EXPECT_FALSE(MatchCloseBrace(cursor, block.end));
    int key = 0;
    ASSERT_TRUE(ReadIntValue(cursor, block.end, "Key", key));
    ASSERT_TRUE(MatchCloseBrace(cursor, block.end));
    EXPECT_EQ(cursor, block.end);
    EXPECT_TRUE(MatchOpenBrace(cursor, block.end));  // the end of the text answers true
    EXPECT_TRUE(MatchCloseBrace(cursor, block.end));
}

TEST(Units, Conversions)
{
    EXPECT_EQ(MetresToFeet(1.0f), 3.28084f);
    EXPECT_EQ(kFeetToMetres, 0.3048f);
    // Gravity is in feet: 9.8 metres per second squared times 3.28084 is about 32.1522.
    EXPECT_EQ(kGravityMagnitude, 32.152233f);
    const Vec3 g = GetGravity();
    EXPECT_EQ(g.x, 0.0f);
    EXPECT_EQ(g.y, 0.0f);
    EXPECT_EQ(g.z, -32.152233f);
}

} // namespace
