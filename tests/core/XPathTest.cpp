/*
 * Checks a path held in a fixed buffer of MAX_PATH characters. Paths grow by folder, file name or
 * extension, and each change reports whether the result fits; one that does not must leave the old
 * path whole, never a shortened one. The last test covers replacing extensions, in a path object
 * and in a plain character buffer.
 */
#include "core/XPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XPath, BuildsFolderPaths)
{
    XPath path(".");
    EXPECT_TRUE(path.AppendFolder("media"));
    EXPECT_TRUE(path.AppendFolder("PC"));
    EXPECT_TRUE(path.AppendFolder("rtgbin"));
    EXPECT_TRUE(path.AppendFolder("door", ".bin"));
    EXPECT_STREQ(path, ".\\media\\PC\\rtgbin\\door.bin");
    EXPECT_TRUE(path.ReplaceFileName("gate.bin"));
    EXPECT_STREQ(path, ".\\media\\PC\\rtgbin\\gate.bin");
    XPath folder("root");
    // Without a name, only the separator is added.
    EXPECT_TRUE(folder.AppendFolder());
    EXPECT_TRUE(folder.AppendWithExtension("logo", ".tga"));
    EXPECT_TRUE(folder.AppendWithExtension("_x"));
    EXPECT_STREQ(folder, "root\\logo.tga_x");
    XPath bare("name");
    // With no separator in the path, the whole text counts as the file name.
    EXPECT_TRUE(bare.ReplaceFileName("other"));
    EXPECT_STREQ(bare, "other");
}

TEST(XPath, ChangesThatWouldNotFitChangeNothing)
{
    // MAX_PATH includes the terminator, so one less is the longest path.
    const std::string longest(MAX_PATH - 1, 'a');
    XPath path;
    EXPECT_TRUE(path.Set(longest.c_str()));
    EXPECT_EQ(path.GetLength(), MAX_PATH - 1);
    EXPECT_FALSE(path.Set((longest + "b").c_str()));
    EXPECT_EQ(std::string(path), longest);

    // Leaves room for exactly five more characters.
    const std::string start(MAX_PATH - 6, 'r');
    struct Case {
        const char* what;
        bool (*change)(XPath&);
        bool fits;
        const char* added;
    };
    // The separator counts too: \ab.c fills the five places exactly. In the last case abc alone
    // would fit, but name and extension go in together or not at all.
    const Case cases[] = {
        {"append 5", [](XPath& p) { return p.Append("12345"); }, true, "12345"},
        {"append 6", [](XPath& p) { return p.Append("123456"); }, false, ""},
        {"folder 4", [](XPath& p) { return p.AppendFolder("ab", ".c"); }, true, "\\ab.c"},
        {"folder 6", [](XPath& p) { return p.AppendFolder("abc", ".de"); }, false, ""},
        {"with extension", [](XPath& p) { return p.AppendWithExtension("abc", ".de"); }, false, ""},
    };
    for (const Case& c : cases) {
        XPath p(start.c_str());
        EXPECT_EQ(c.change(p), c.fits) << c.what;
        EXPECT_EQ(std::string(p), start + c.added) << c.what;
    }
    // Up to the separator 201 characters stay, so 58 more reach 259, the limit when MAX_PATH is
    // 260, and 59 are one too many. The refused call must keep the path intact for the next one.
    XPath folder((std::string(200, 'f') + "\\x").c_str());
    EXPECT_FALSE(folder.ReplaceFileName(std::string(59, 'n').c_str()));
    EXPECT_TRUE(folder.ReplaceFileName(std::string(58, 'n').c_str()));
    EXPECT_EQ(folder.GetLength(), MAX_PATH - 1);
}

TEST(SetFileExtension, ReplacesFromTheLastDot)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* result;
    };
    const Case cases[] = {
        {"font", ".abc", "font.abc"},
        {"a.tga", ".abc", "a.abc"},
        {"dir.v2\\font", ".abc", "dir.abc"},  // the last dot of the whole path
        {"x.tar.gz", ".bin", "x.tar.bin"},
        {"name.", ".dds", "name.dds"},
        {"", ".bin", ".bin"},
    };
    for (const Case& c : cases) {
        XPath path(c.path);
        EXPECT_TRUE(SetFileExtension(path, c.extension)) << c.path;
        EXPECT_STREQ(path, c.result) << c.path;
    }
    char small[8] = "a.tga";
    // a.longer has 8 characters and needs a ninth byte for its terminator.
    EXPECT_FALSE(SetFileExtension(small, sizeof(small), ".longer"));
    EXPECT_STREQ(small, "a.tga");
    EXPECT_TRUE(SetFileExtension(small, sizeof(small), ".dds1"));
    EXPECT_STREQ(small, "a.dds1");
}

} // namespace
