/*
 * Checks how lightmap bundles are read, first through ReadLightmapBundle on bytes in memory, then
 * through XLightmapLoader on a real file in a temporary folder. Bundle writes the binary form, and
 * ReadFromMemory feeds it to the reader and notes each record the callback gets. The tests
 * separate two failures of the reader: an oversized record makes it return false, while a bundle
 * that ends early throws a file error, which Load turns into false.
 */
#include "render/XLightmapLoader.h"

#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "support/ExceptionKind.h"
#include "support/ImageFileBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

struct Record {
    uint32_t hash;
    std::string bytes;
};

// The layout is a 32-bit record count, then for each record its hash, its byte size and its bytes.
// A negative count stands for the true number of records; other values are written as given, so a
// test can claim records that are not there.
std::string Bundle(const std::vector<Record>& records, int64_t count = -1)
{
    std::string out;
    imagefile::Put32(out, count < 0 ? static_cast<uint32_t>(records.size()) : static_cast<uint32_t>(count));
    for (const Record& r : records) {
        imagefile::Put32(out, r.hash);
        imagefile::Put32(out, static_cast<uint32_t>(r.bytes.size()));
        out += r.bytes;
    }
    return out;
}

struct Received {
    uint32_t hash;
    size_t size;
};

// The list is filled while the reader runs, so records handed on before a throw stay visible to
// the caller.
bool ReadFromMemory(std::string bytes, std::vector<Received>& received)
{
    XFileBuffer stream;
    stream.OpenMemory(bytes.data(), bytes.size());
    return ReadLightmapBundle(stream, [&](uint32_t hash, XFileBuffer& record) {
        received.push_back({hash, static_cast<size_t>(record.GetSize())});
    });
}

} // namespace

TEST(XLightmapLoader, HandsOnEveryRecordInOrder)
{
    const std::string texture = imagefile::Dds(GFX_FMT_DXT1, 4, 4);
    struct Case {
        const char* name;
        std::vector<Record> records;
        bool result;
        std::vector<uint32_t> hashes;
    };
    // "junk" passes because the reader does not look into the payload. In the oversized case 0x33
    // has already been handed on when 0x44 fails, and 0x55 is never reached.
    const Case cases[] = {
        {"empty", {}, true, {}},
        {"one", {{0x11, texture}}, true, {0x11}},
        {"duplicate hashes are both handed on", {{0x22, texture}, {0x22, "junk"}}, true, {0x22, 0x22}},
        {"oversized stops", {{0x33, texture}, {0x44, std::string(kLightmapRecordLimit + 1, 'x')}, {0x55, texture}},
         false, {0x33}},
        {"empty record", {{0x66, ""}}, true, {0x66}},
    };
    for (const Case& c : cases) {
        std::vector<Received> received;
        EXPECT_EQ(ReadFromMemory(Bundle(c.records), received), c.result) << c.name;
        ASSERT_EQ(received.size(), c.hashes.size()) << c.name;
        for (size_t i = 0; i < received.size(); ++i)
            EXPECT_EQ(received[i].hash, c.hashes[i]) << c.name;
    }
}

TEST(XLightmapLoader, RecordOfExactlyTheLimitIsAccepted)
{
    std::vector<Received> received;
    EXPECT_TRUE(ReadFromMemory(Bundle({{7, std::string(kLightmapRecordLimit, 'x')}}), received));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].size, kLightmapRecordLimit);
}

TEST(XLightmapLoader, ShortBundlesThrowFileErrors)
{
    const std::string whole = Bundle({{1, "abcdef"}, {2, "ghij"}});
    // The whole bundle is 4 + (8 + 6) + (8 + 4) = 30 bytes. The cuts fall before the count, inside
    // it, inside the first record's size, inside its bytes, and one byte before the end.
    for (size_t size : {size_t(0), size_t(3), size_t(9), size_t(14), whole.size() - 1}) {
        std::vector<Received> received;
        EXPECT_EQ(ExceptionKindOf([&] { ReadFromMemory(whole.substr(0, size), received); }), QDV_EXCEPTION_FILE_ERROR)
            << size;
    }
    // A count far above the records is a short file too, found at the first missing record.
    std::vector<Received> received;
    EXPECT_EQ(ExceptionKindOf([&] { ReadFromMemory(Bundle({{1, "ab"}}, 1000000), received); }),
              QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(received.size(), 1u);
}

TEST(XLightmapLoader, LoadFindsTheAreaBundle)
{
    TempFolder folder;
    XResourcePathState paths;
    paths.m_strRootPath = folder.Path().c_str();
    XPath path;
    ASSERT_TRUE(GetResourcePath(paths, path, RESOURCE_PATH_LIGHTMAPS, "Cellar", RESOURCE_SUBFOLDER_MEDIA_PC));
    std::string posix = std::string(path.GetText()) + ".dat";
    for (char& c : posix)
        if (c == '\\')
            c = '/';
    std::filesystem::create_directories(std::filesystem::path(posix).parent_path());
    std::ofstream(posix, std::ios::binary) << Bundle({{5, "abc"}, {6, "de"}});

    std::vector<uint32_t> hashes;
    // The sink leaves the record unread, and the loader must still find the next one.
    auto sink = [&](uint32_t hash, XFileBuffer&) { hashes.push_back(hash); };
    XLightmapLoader loader;
    EXPECT_TRUE(loader.Load("Cellar", paths, sink));
    EXPECT_EQ(hashes, (std::vector<uint32_t>{5, 6}));
    EXPECT_FALSE(loader.Load("Attic", paths, sink));
    EXPECT_FALSE(loader.Load("..\\Cellar", paths, sink));

    // A truncated bundle is reported and fails.
    std::ofstream(posix, std::ios::binary) << Bundle({{5, "abc"}}).substr(0, 10);
    hashes.clear();
    // Ten bytes hold the count, the hash and half of the size field, so the sink is not called
    // even once.
    EXPECT_FALSE(loader.Load("Cellar", paths, sink));
    EXPECT_TRUE(hashes.empty());
}
