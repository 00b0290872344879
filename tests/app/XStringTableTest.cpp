/*
 * Checks that string tables load from binary files and answer by key, and that bad files are
 * turned away. A small builder chains the raw fields of a table, and the fixture writes the result
 * under a temporary root that the resource paths point to. Load then finds the file from a table
 * name and a language, while LoadFile takes a full path. A recording sink collects message boxes,
 * which tells the silent failures from the reported ones.
 */
#include "app/XStringTable.h"

#include "core/XResourcePaths.h"
#include "support/RecordingMessageSink.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Builds table files byte by byte, as the format is written down, independent of the reader.
class TableBytes {
public:
    TableBytes& U16(uint16_t v) { return Raw(&v, 2); }
    TableBytes& U32(uint32_t v) { return Raw(&v, 4); }
    // A 16-bit length, the characters without a terminator, then the 32-bit entry index; -1 goes
    // out as 0xFFFFFFFF.
    TableBytes& Key(const std::string& key, int32_t index)
    {
        U16(static_cast<uint16_t>(key.size()));
        m_bytes += key;
        return U32(static_cast<uint32_t>(index));
    }
    // The length counts UTF-16 units, so twice as many bytes follow. The field for the extra block
    // is left to the caller, who must add at least U32(0) after each entry.
    TableBytes& Entry(const std::u16string& text, uint32_t color, uint32_t value)
    {
        U16(static_cast<uint16_t>(text.size()));
        Raw(text.data(), text.size() * 2);
        return U32(color).U32(value);
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    TableBytes& Raw(const void* p, size_t n)
    {
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string m_bytes;
};

// Two keys, three entries; the second entry has two extra records, the third an empty block.
TableBytes SampleTable()
{
    TableBytes t;
    // Version 3, then four keys for three entries: "Broken" points past the end and "Negative"
    // before the start.
    t.U32(3).U32(4)
        .Key("Greeting", 0).Key("Caf\xE9  ", 1).Key("Broken", 7).Key("Negative", -1)
        .U32(3);
    t.Entry(u"Hello", 0xFF112233, 5).U32(0);
    // After the entry, 1 announces an extra block, 2 is its record count, and the records are the
    // pairs 10, 11 and 20, 21.
    t.Entry(u"Caf\u00E9 \u20AC\u4E2D", 0x80FFFFFF, 9).U32(1).U32(2).U32(10).U32(11).U32(20).U32(21);
    t.Entry(u"", 0, 0).U32(1).U32(0);
    return t;
}

class XStringTableTest : public ::testing::Test {
protected:
    void SetUp() override { paths.m_strRootPath = folder.Path().c_str(); }

    void WriteTable(const std::string& name, const TableBytes& bytes)
    {
        folder.WriteFile("media/PC/dialog/" + name, bytes.Bytes());
    }

    TempFolder folder;
    XResourcePathState paths;
    RecordingMessageSink sink;
    XStringTable table;
};

TEST_F(XStringTableTest, LoadsKeysEntriesColoursValuesAndExtraBlocks)
{
    WriteTable("Hud_English.bin", SampleTable());
    ASSERT_TRUE(table.Load(paths, "Hud", "English"));
    EXPECT_EQ(table.GetEntryCount(), 3);
    EXPECT_EQ(table.FindIndex("greeting"), 0);  // any letter case
    EXPECT_EQ(std::u16string(table.GetString("GREETING").GetText()), u"Hello");
    const XStringTableEntry* hello = table.GetEntry("Greeting");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->color.value, 0xFF112233u);
    EXPECT_EQ(hello->value, 5u);
    EXPECT_EQ(hello->extra, nullptr);

    // The key's trailing blanks were dropped; wide text keeps non-ASCII characters.
    const XStringTableEntry* cafe = table.GetEntry("Caf\xE9");
    ASSERT_NE(cafe, nullptr);
    EXPECT_EQ(std::u16string(cafe->text.GetText()), u"Caf\u00E9 \u20AC\u4E2D");
    ASSERT_EQ(cafe->GetExtraCount(), 2u);
    EXPECT_EQ(cafe->GetExtraRecord(0)[0], 10u);
    EXPECT_EQ(cafe->GetExtraRecord(1)[1], 21u);
    EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(XStringTableTest, MissingKeysAndIndicesOutsideTheEntriesReadEmpty)
{
    WriteTable("Hud_English.bin", SampleTable());
    ASSERT_TRUE(table.Load(paths, "Hud", "English"));
    for (const char* key : {"Missing", "Broken", "Negative", ""}) {
        EXPECT_EQ(table.FindIndex(key), -1) << key;
        EXPECT_EQ(table.GetEntry(key), nullptr) << key;
        // An empty wide text starts with a zero byte, so it compares equal to "" as chars; a null
        // pointer would fail.
        EXPECT_STREQ(reinterpret_cast<const char*>(table.GetString(key).GetText()), "") << key;
    }
    EXPECT_EQ(table.GetEntry(nullptr), nullptr);
}

TEST_F(XStringTableTest, WrongVersionOrMissingFileLeavesTheTableAsItWas)
{
    WriteTable("Hud_English.bin", SampleTable());
    ASSERT_TRUE(table.Load(paths, "Hud", "English"));
    for (uint32_t version : {2u, 4u}) {
        TableBytes other;
        // Well formed apart from its version, with no keys and no entries, so nothing else can be
        // the reason for the refusal.
        other.U32(version).U32(0).U32(0);
        WriteTable("Hud_German.bin", other);
        EXPECT_FALSE(table.Load(paths, "Hud", "German")) << version;
        EXPECT_EQ(table.FindIndex("Greeting"), 0);
    }
    EXPECT_FALSE(table.Load(paths, "Hud", "French"));
    EXPECT_EQ(table.GetEntryCount(), 3);
    EXPECT_TRUE(sink.Boxes().empty());  // silent failures
}

TEST_F(XStringTableTest, AnotherLanguageReplacesEntriesAndKeepsOtherKeys)
{
    WriteTable("Hud_English.bin", SampleTable());
    TableBytes german;
    // Differs from the English key only in letter case, and must be found as the same key.
    german.U32(3).U32(1).Key("greeting", 0).U32(1).Entry(u"Hallo", 1, 2).U32(0);
    WriteTable("Hud_German.bin", german);
    ASSERT_TRUE(table.Load(paths, "Hud", "English"));
    ASSERT_TRUE(table.Load(paths, "Hud", "German"));
    EXPECT_EQ(table.GetEntryCount(), 1);
    EXPECT_EQ(std::u16string(table.GetString("Greeting").GetText()), u"Hallo");
    EXPECT_EQ(table.GetEntry("Caf\xE9"), nullptr);  // its index 1 is past the new entries
}

TEST_F(XStringTableTest, DamagedFilesAreReportedAndNeverOverAllocate)
{
    const std::string whole = SampleTable().Bytes();
    struct Case { const char* what; std::string bytes; };
    // Byte 20 falls inside the first key's index: 8 bytes of header, 2 of length and 8 of
    // "Greeting" put it at 18 to 21. The extra count of 0x40000000 times 8 bytes a record is
    // 0x200000000, which would wrap to 0 in 32 bits.
    const Case kCases[] = {
        {"cut in the keys", whole.substr(0, 20)},
        {"cut in the extra records", whole.substr(0, whole.size() - 6)},
        {"huge key count", TableBytes().U32(3).U32(0x7FFFFFFF).Bytes()},
        {"huge entry count", TableBytes().U32(3).U32(0).U32(0xFFFFFFFF).Bytes()},
        {"huge extra count", TableBytes().U32(3).U32(0).U32(1).Entry(u"x", 0, 0).U32(1).U32(0x40000000).Bytes()},
    };
    for (const Case& c : kCases) {
        // A new sink for each case, so the single box counted below belongs to this file alone.
        RecordingMessageSink local;
        folder.WriteFile("bad.bin", c.bytes);
        XStringTable fresh;
        EXPECT_FALSE(fresh.LoadFile(folder.EnginePath("bad.bin").c_str())) << c.what;
        ASSERT_EQ(local.Boxes().size(), 1u) << c.what;
        EXPECT_EQ(local.Boxes()[0].text, "Exception File - Error loading file \"" + folder.EnginePath("bad.bin") + "\"!");
    }
}

} // namespace
