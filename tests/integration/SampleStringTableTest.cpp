// The sample builder's string-table writer against the engine's reader: keys found without
// regard to case, UTF-8 text arriving as 16-bit text, refusals that name the line, and the
// built sample's "Hud" and "Dialogs" tables in their dialog folder.

#include "app/XStringTable.h"
#include "core/XFileBuffer.h"
#include "core/XResourcePaths.h"
#include "samplebuilder/StringTableWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks the string tables in two ways: source text is parsed, written to bytes and read back in
// memory, and finished tables are loaded from the built sample's loose tree. The in-memory tests
// need no files, since "Hud.txt" is only the name the parser puts in its messages. The last test
// needs the sample built first.
TEST(SampleStringTable, TheWritersTablesReadBackThroughTheEngine)
{
    std::vector<sample::StringTableEntry> entries;
    std::string error;
    // The comment and the blank line yield no entry, leaving four. A line splits at its first '=',
    // so "  Padded  = a = b " gives the key "Padded" and the value "a = b ", its trailing space
    // kept. The "\r" before a line end is dropped.
    ASSERT_TRUE(sample::ReadStringTableText("# a comment\n\nDockTitle = THE DOCK\r\n  Padded  = a = b \n"
                                            "Accented = caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x8A\nEmpty = \n",
                                            "Hud.txt", entries, error))
        << error;
    ASSERT_EQ(entries.size(), 4u);
    XStringTable table;
    const std::vector<uint8_t> bytes = sample::WriteStringTable(entries);
    XFileBuffer in;
    std::vector<uint8_t> copy = bytes;
    in.OpenMemory(copy.data(), copy.size());
    ASSERT_TRUE(table.ReadFrom(in));
    EXPECT_EQ(table.GetEntryCount(), 4);
    EXPECT_EQ(std::u16string(table.GetString("docktitle").GetText()), u"THE DOCK");
    EXPECT_EQ(std::u16string(table.GetString("Padded").GetText()), u"a = b ");
    // The last character lies above U+FFFF, so its four UTF-8 bytes must arrive as the surrogate
    // pair D83C DF0A.
    EXPECT_EQ(std::u16string(table.GetString("Accented").GetText()), u"caf\u00E9 \u20AC \U0001F30A");
    EXPECT_EQ(table.GetString("Empty").GetLength(), 0);
    EXPECT_EQ(table.FindIndex("Missing"), -1);
}

TEST(SampleStringTable, BadLinesAreRefusedWithTheirPlace)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case kCases[] = {
        {"NoEquals\n", "Hud.txt:1: expected"},
        {"A = x\n = y\n", "Hud.txt:2: a key is needed"},
        {"Title = x\ntitle = y\n", "Hud.txt:2: the key \"title\" is repeated"},
        {"Bad = \xC3\n", "not UTF-8"},
        {"Bad = \xC0\xAF\n", "not UTF-8"},          // an overlong '/'
        {"Bad = \xED\xA0\x80\n", "not UTF-8"},      // a surrogate
        {"Bad = \xE2\x82\n", "not UTF-8"},          // cut off
    };
    for (const Case& c : kCases) {
        // Fresh for each case, so an earlier message cannot satisfy a later check.
        std::vector<sample::StringTableEntry> entries;
        std::string error;
        EXPECT_FALSE(sample::ReadStringTableText(c.text, "Hud.txt", entries, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::vector<sample::StringTableEntry> entries;
    std::string error;
    // The 70000-character value must be refused with a message that names 65536; the exact
    // boundary is not tested.
    EXPECT_FALSE(sample::ReadStringTableText("Long = " + std::string(70000, 'x') + "\n", "Hud.txt", entries, error));
    EXPECT_NE(error.find("65536"), std::string::npos);
}

TEST(SampleStringTable, TheBuiltSampleHasBothTablesInItsDialogFolder)
{
    XResourcePathState paths;
    paths.m_strRootPath = QDV_SAMPLE_DIR "/loose";
    XStringTable hud;
    ASSERT_TRUE(hud.Load(paths, "Hud", "English"));
    EXPECT_EQ(std::u16string(hud.GetString("DockTitle").GetText()), u"THE DOCK");
    XStringTable dialogs;
    ASSERT_TRUE(dialogs.Load(paths, "Dialogs", "English"));
    EXPECT_GT(dialogs.GetEntryCount(), 0);
}
