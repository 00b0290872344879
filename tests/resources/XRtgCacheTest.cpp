/*
 * Tests a cache on disk that remembers, for each file, its last-write time, a checksum and one
 * extra word of the caller's. Check answers from the table, or computes a record and marks the
 * table changed; SaveFile writes only a changed table; LoadFile drops records whose file has since
 * got another time. Many tests therefore check, save and then load into a second table. The rest
 * cover the stored bytes and what becomes of damaged or foreign files.
 */
#include "resources/XRtgCache.h"

#include "core/XFileSystem.h"
#include "core/XResourcePaths.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

class RtgCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.WriteFile("rtg/tree.rtg", "a tree");
        folder.WriteFile("rtg/rock.rtg", "a rock, heavier");
        tree = folder.EnginePath("rtg/tree.rtg");
        rock = folder.EnginePath("rtg/rock.rtg");
        cache = folder.EnginePath("rtg_cache.dat");
    }
    // Moves the file's last-write time by 'seconds'.
    void Touch(const std::string& relative, int seconds)
    {
        const std::filesystem::path path = folder.Posix(relative);
        // The shift is taken from the file's own time, so the result differs from the recorded one
        // whatever the clock says; the contents stay the same.
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(seconds));
    }
    std::string CacheBytes() const { return folder.ReadFile("rtg_cache.dat"); }
    // A cache of the two files, saved.
    void SaveBoth()
    {
        XRtgCache table;
        XRtgCacheRecord record{};
        // A failed ASSERT in this helper ends the helper only: the calling test goes on.
        ASSERT_TRUE(table.Check(tree.c_str(), record));
        ASSERT_TRUE(table.Check(rock.c_str(), record));
        ASSERT_TRUE(table.SaveFile(cache.c_str()));
    }

    TempFolder folder;
    std::string tree;
    std::string rock;
    std::string cache;
};

TEST_F(RtgCache, RoundTripsItsRecords)
{
    XRtgCache table;
    table.LoadFile(cache.c_str());
    EXPECT_TRUE(table.IsChanged()) << "a missing cache is written at the next save";
    XRtgCacheRecord record{0, 0, 0x1234};
    ASSERT_TRUE(table.Check(tree.c_str(), record));
    EXPECT_EQ(record.lastWriteTime, GetFileLastWriteTime(tree.c_str()));
    uint32_t checksum = 0;
    ASSERT_TRUE(ComputeFileChecksum(tree.c_str(), checksum));
    EXPECT_EQ(record.checksum, checksum);
    EXPECT_EQ(record.extra, 0x1234u) << "kept as the caller gave it";
    XRtgCacheRecord other{0, 0, 7};
    ASSERT_TRUE(table.Check(rock.c_str(), other));
    XRtgCacheRecord none{};
    // A file that does not exist gives false and adds no record: the loaded count below is 2.
    EXPECT_FALSE(table.Check(folder.EnginePath("rtg/none.rtg").c_str(), none));
    ASSERT_TRUE(table.SaveFile(cache.c_str()));
    EXPECT_FALSE(table.IsChanged());

    XRtgCache loaded;
    loaded.LoadFile(cache.c_str());
    EXPECT_FALSE(loaded.IsChanged());
    ASSERT_EQ(loaded.GetCount(), 2);
    const XRtgCacheRecord* found = loaded.Find(tree.c_str());
    ASSERT_NE(found, nullptr) << "names are looked up without regard to case";
    EXPECT_EQ(found->checksum, checksum);
    EXPECT_EQ(found->extra, 0x1234u);
    // An unchanged file's record comes from the cache: the caller's extra word is replaced.
    XRtgCacheRecord again{0, 0, 99};
    ASSERT_TRUE(loaded.Check(tree.c_str(), again));
    EXPECT_EQ(again.extra, 0x1234u);
    EXPECT_FALSE(loaded.IsChanged());
}

TEST_F(RtgCache, DropsRecordsOfFilesChangedSince)
{
    SaveBoth();
    XRtgCacheRecord record{};
    // Only the time changes, after the save and before the load: that alone must make LoadFile
    // drop this record, while the one for tree stays.
    Touch("rtg/rock.rtg", 10);
    XRtgCache loaded;
    loaded.LoadFile(cache.c_str());
    EXPECT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.Find(rock.c_str()), nullptr);
    // Checked again, the changed file gets a fresh record and the table is changed.
    ASSERT_TRUE(loaded.Check(rock.c_str(), record));
    EXPECT_EQ(record.lastWriteTime, GetFileLastWriteTime(rock.c_str()));
    EXPECT_TRUE(loaded.IsChanged());
}

TEST_F(RtgCache, FindsANameInAnotherCaseAndStoresItLowered)
{
    XRtgCache table;
    XRtgCacheRecord record{};
    folder.WriteFile("Upper.RTG", "x");
    const std::string upper = folder.EnginePath("Upper.RTG");
    ASSERT_TRUE(table.Check(upper.c_str(), record));
    ASSERT_TRUE(table.SaveFile(cache.c_str()));
    std::string lowered = upper;
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(CacheBytes().find(lowered), std::string::npos);
    XRtgCache loaded;
    loaded.LoadFile(cache.c_str());
    EXPECT_NE(loaded.Find(upper.c_str()), nullptr);
}

TEST_F(RtgCache, AnEmptyTableIsTheHeaderAlone)
{
    XRtgCache table;
    // Loading the missing file is what marks the empty table changed; otherwise the save would
    // write nothing.
    table.LoadFile(cache.c_str());
    ASSERT_TRUE(table.SaveFile(cache.c_str()));
    const std::string bytes = CacheBytes();
    ASSERT_EQ(bytes.size(), 12u);
    // The length is given because the literal holds zero bytes: 4 bytes of magic, then version 1
    // with its low byte first.
    EXPECT_EQ(bytes.substr(0, 8), std::string("mCRC\x01\0\0\0", 8));
    // Unchanged, a save writes nothing.
    folder.WriteFile("rtg_cache.dat", "left alone");
    ASSERT_TRUE(table.SaveFile(cache.c_str()));
    EXPECT_EQ(CacheBytes(), "left alone");
}

TEST_F(RtgCache, ADamagedCacheIsRenamedAside)
{
    SaveBoth();
    const std::string whole = CacheBytes();
    // The cuts lose the last byte, the last 12 bytes, all but 30 (the 12-byte header and 18 more),
    // one byte of the header, and everything.
    for (size_t cut : {whole.size() - 1, whole.size() - 12, size_t{30}, size_t{11}, size_t{0}}) {
        folder.WriteFile("rtg_cache.dat", whole.substr(0, cut));
        XRtgCache loaded;
        loaded.LoadFile(cache.c_str());
        // A damaged file is refused as a whole: even with one byte lost at the end, the intact
        // first record is not kept.
        EXPECT_EQ(loaded.GetCount(), 0) << cut;
        EXPECT_FALSE(loaded.IsChanged()) << cut;
        EXPECT_FALSE(folder.Exists("rtg_cache.dat")) << cut;
        // Each turn finds its own bytes here, so an earlier .bad file is replaced.
        EXPECT_EQ(folder.ReadFile("rtg_cache.dat.bad"), whole.substr(0, cut)) << cut;
    }
}

TEST_F(RtgCache, IgnoresAnotherMagicOrVersion)
{
    // The first has two letters of the magic swapped, the second has version 2. Unlike a damaged
    // file, neither is renamed.
    for (const char* header : {"mCRX\x01\0\0\0\0\0\0\0", "mCRC\x02\0\0\0\0\0\0\0"}) {
        folder.WriteFile("rtg_cache.dat", std::string(header, 12));
        XRtgCache loaded;
        loaded.LoadFile(cache.c_str());
        EXPECT_EQ(loaded.GetCount(), 0);
        EXPECT_FALSE(loaded.IsChanged());
        EXPECT_TRUE(folder.Exists("rtg_cache.dat")) << "kept until the table changes";
    }
}

TEST_F(RtgCache, LivesInTheDesignFolderOfTheRoot)
{
    XResourcePathState paths;
    paths.m_strRootPath = folder.Path().c_str();
    XRtgCache table;
    table.Load(paths);
    XRtgCacheRecord record{};
    ASSERT_TRUE(table.Check(tree.c_str(), record));
    table.Save(paths);
    // The fixture writes nothing below design, so the file can only come from Save.
    EXPECT_TRUE(folder.Exists("design/rtg_cache.dat"));
    XRtgCache loaded;
    loaded.Load(paths);
    EXPECT_EQ(loaded.GetCount(), 1);
}

} // namespace
