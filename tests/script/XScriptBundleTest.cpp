/*
 * Checks how a script bundle is parsed, searched and loaded from disk. The in-memory tests build
 * their bytes with BundleBytes, which writes a 4-byte count, then one fixed-size record per entry
 * (chunk size, then name), then the chunks in the same order. The damage cases patch fixed offsets
 * in that layout, so a change to it means changing them too. The file test covers the state a
 * bundle keeps between Load calls until Free.
 */
#include "script/XScriptBundle.h"

#include "ScriptTestWorld.h"

#include <gtest/gtest.h>

using scripttest::BundleBytes;

TEST(ScriptBundle, ChunksAreFoundByKeyWithoutRegardToCaseFirstMatchWinning)
{
    // The first two names differ only in case, yet both count as entries; a lookup returns the
    // earlier one, "x = 1".
    std::vector<uint8_t> bytes =
        BundleBytes({{"Harbor\\Dock\\Scripts\\Crane.lua", "x = 1"}, {"harbor\\dock\\scripts\\crane.lua", "x = 2"},
                     {"Other.lua", "y = 3"}});
    XScriptBundle bundle;
    ASSERT_TRUE(bundle.LoadFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(bundle.GetChunkCount(), 3);
    const char* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(bundle.FindChunk("HARBOR\\DOCK\\SCRIPTS\\CRANE.LUA", data, size));
    EXPECT_EQ(std::string(data, size), "x = 1");
    ASSERT_TRUE(bundle.FindChunk("other.lua", data, size));
    EXPECT_EQ(std::string(data, size), "y = 3");
    EXPECT_FALSE(bundle.HasEntry("Missing.lua"));
    EXPECT_FALSE(bundle.HasEntry(nullptr));
}

TEST(ScriptBundle, DamagedBundlesAreRefusedWithTheirReason)
{
    const std::vector<uint8_t> good = BundleBytes({{"A.lua", "a = 1"}, {"B.lua", "b = 2"}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "shorter than its count"});
    std::vector<uint8_t> oversized = good;
    // The low two bytes of the count become 0xFFFF, so 65535 entries are promised where two exist.
    oversized[0] = 0xFF;
    oversized[1] = 0xFF;
    cases.push_back({"count past the file", oversized, "promises more entries"});
    std::vector<uint8_t> unterminated = good;
    // The first name starts at offset 8, after the count and that entry's chunk size.
    std::fill(unterminated.begin() + 8, unterminated.begin() + 8 + 260, 'n');
    cases.push_back({"name without a terminator", unterminated, "no terminator"});
    std::vector<uint8_t> longChunk = good;
    // Raises the first chunk's size from 5 to 200, though only 10 chunk bytes follow the records.
    longChunk[4] = 200;
    cases.push_back({"chunk past the end", longChunk, "runs past the end"});
    cases.push_back({"precompiled chunk", BundleBytes({{"A.lua", "\x1bLuaT\x00\x19\x93"}}), "precompiled"});
    for (const Case& c : cases) {
        XScriptBundle bundle;
        XString error;
        EXPECT_FALSE(bundle.LoadFromMemory(c.bytes.data(), c.bytes.size(), &error)) << c.what;
        EXPECT_NE(std::string(error.GetText()).find(c.reason), std::string::npos) << c.what << ": " << error.GetText();
        // A refused bundle must expose no entries, even where A.lua's own record is intact.
        EXPECT_FALSE(bundle.HasEntry("A.lua")) << c.what;
    }
    // Every truncation of a good bundle either fails or keeps only whole entries.
    for (size_t n = 0; n < good.size(); ++n) {
        XScriptBundle bundle;
        if (bundle.LoadFromMemory(good.data(), n))
            ADD_FAILURE() << "a bundle cut to " << n << " bytes loaded";
    }
}

TEST(ScriptBundle, AFailedFileIsNotOpenedAgainUntilFreed)
{
    TempFolder folder;
    XScriptBundle bundle;
    const std::string path = folder.EnginePath("lua.bin");
    EXPECT_FALSE(bundle.Load(path.c_str()));
    EXPECT_TRUE(bundle.WasAttempted());
    std::vector<uint8_t> bytes = BundleBytes({{"A.lua", "a = 1"}});
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the next Load.
    std::ofstream(folder.Posix("lua.bin"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  std::streamsize(bytes.size()));
    EXPECT_FALSE(bundle.Load(path.c_str()));
    bundle.Free();
    EXPECT_TRUE(bundle.Load(path.c_str()));
    EXPECT_TRUE(bundle.HasEntry("a.lua"));
}
