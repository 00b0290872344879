// Whole archives, built by the packer, streamed through the loader and decompression threads
// into the resource manager.

#include "core/HashNameNoCase.h"
#include "core/XTrace.h"
#include "resources/ArchiveBuilder.h"
#include "resources/RecordingHandler.h"
#include "resources/XResourceArchive.h"
#include "resources/XResourceHandlerRaw.h"
#include "resources/XResourceMgr.h"
#include "support/ExceptionKind.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

// The context is the fixture's ticks counter, registered in StartOn.
void CountTicks(void* context)
{
    ++*static_cast<int*>(context);
}

// A test adds entries to the builder, calls Start, requests groups or names, then looks at
// records, handler log and ticks. Entries must be added before Start, which writes the archive
// file once; later additions would not reach it.
class ResourceArchive : public ::testing::Test {
protected:
    // Starts a manager in archive mode on the archive built so far.
    XResourceMgr& Start(uint32_t inputArena = XResourceMgr::kInputArenaSize,
                        uint32_t outputArena = XResourceMgr::kOutputArenaSize)
    {
        return StartOn(builder.Write(), inputArena, outputArena);
    }
    // Replaces any earlier manager, so a reference returned before is dead after the next call.
    // The log and ticks are not reset here and keep counting across managers.
    XResourceMgr& StartOn(const std::string& path, uint32_t inputArena = XResourceMgr::kInputArenaSize,
                          uint32_t outputArena = XResourceMgr::kOutputArenaSize)
    {
        // Handlers and tick are set before Start because Start already loads the Startup group.
        // Raw entries need no handler from the fixture.
        manager = std::make_unique<XResourceMgr>(inputArena, outputArena);
        for (int kind : {RESOURCE_TEXTURE, RESOURCE_INTERFACE_TEXTURE})
            manager->SetHandler(kind, new RecordingHandler(kind, log));
        manager->SetLoadingTick(CountTicks, &ticks);
        EXPECT_TRUE(manager->Start(true, path.c_str()));
        return *manager;
    }
    // Some tests have shut the manager down already or reset the pointer, so Shutdown must bear a
    // second call and the pointer may be null. The trace log setting lives outside the fixture and
    // is put back for the next test.
    void TearDown() override
    {
        if (manager)
            manager->Shutdown();
        SetTraceLogFile(nullptr);
    }

    // The raw resource recorded under the name, as bytes.
    std::vector<uint8_t> Raw(const char* name) const
    {
        const XResourceRecord* record = manager->FindRecord(HashNameNoCase(name));
        // The kind check guards the cast below, since data points to a different type for each
        // kind. A missing record and one of another kind both give an empty vector; use Has to
        // tell whether a record exists.
        if (!record || record->kind != RESOURCE_RAW)
            return {};
        const auto* raw = static_cast<const XRawResource*>(record->data);
        // A copy, so the result stays valid after the resource is released.
        return std::vector<uint8_t>(raw->data, raw->data + raw->size);
    }
    bool Has(const char* name) const { return manager->FindRecord(HashNameNoCase(name)) != nullptr; }
    // Holds traces only from after LogTraces, so a test calls that before the request it wants to
    // examine.
    std::string TraceLog() const { return builder.folder.ReadFile("trace.log"); }
    void LogTraces() const { SetTraceLogFile(builder.folder.Posix("trace.log").c_str()); }

    ArchiveBuilder builder;
    // Both texture handlers write here, so calls shows the order of creation across the two kinds.
    // Raw resources leave no entry.
    HandlerLog log;
    int ticks = 0;
    // Declared last and so destroyed first, while the log and the tick counter it was given still
    // exist.
    std::unique_ptr<XResourceMgr> manager;
};

TEST_F(ResourceArchive, StartLoadsTheStartupGroup)
{
    const std::vector<uint8_t> bytes = TestBytes(5000, 1);
    builder.Add("Startup", "boot.lua", RESOURCE_RAW, bytes);
    builder.Add("Global", "later.lua", RESOURCE_RAW, TestBytes(10, 2));
    XResourceMgr& mgr = Start();
    EXPECT_TRUE(mgr.IsArchiveMode());
    // Looked up in capitals on purpose: the name hash ignores case.
    EXPECT_EQ(Raw("BOOT.LUA"), bytes);
    EXPECT_FALSE(Has("later.lua"));
    // One tick for the one entry that arrived; the Global entry is not part of the startup load.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(mgr.GetCurrentGroup(), 0u);
}

TEST_F(ResourceArchive, StreamsAnEntryLargerThanABatchAndManySmallOnes)
{
    const std::vector<uint8_t> large = TestBytes(10 << 20, 3);  // more than the 9 MiB batch alone
    builder.Add("Global", "large", RESOURCE_RAW, large);
    // Sizes run from 1 to 3000 and are never 0, as an empty entry would make no record: i = 0
    // gives 1, i = 81 gives 2998, i = 82 wraps to 35.
    for (int i = 0; i < 1200; ++i)
        builder.Add("Global", "small" + std::to_string(i), RESOURCE_RAW, TestBytes(1 + (i * 37) % 3000, i));
    builder.Add("Global", "last", RESOURCE_RAW, TestBytes(7 << 20, 4));
    XResourceMgr& mgr = Start();
    EXPECT_TRUE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN));
    EXPECT_EQ(Raw("large"), large);
    EXPECT_EQ(Raw("last"), TestBytes(7 << 20, 4));
    for (int i = 0; i < 1200; ++i)
        ASSERT_EQ(Raw(("small" + std::to_string(i)).c_str()), TestBytes(1 + (i * 37) % 3000, i)) << i;
    // The 1200 small entries plus large and last, each with one record and one tick.
    EXPECT_EQ(mgr.GetResourceCount(), 1202);
    EXPECT_EQ(ticks, 1202);
}

TEST_F(ResourceArchive, SmallArenasStillCarryEveryEntry)
{
    // Arenas that hold a few entries at a time: the threads wait for each other's space.
    for (int i = 0; i < 300; ++i)
        builder.Add("Global", "e" + std::to_string(i), RESOURCE_RAW, TestBytes(100 + (i * 523) % 20000, i));
    // No entry exceeds 20099 bytes, so each fits both arenas alone, but together they come to
    // about 3 MB and the space has to be reused many times.
    XResourceMgr& mgr = Start(48 * 1024, 64 * 1024);
    EXPECT_TRUE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(Raw(("e" + std::to_string(i)).c_str()), TestBytes(100 + (i * 523) % 20000, i)) << i;
}

TEST_F(ResourceArchive, AnEntryAsLargeAsTheInputArenaArrives)
{
    // With no room to spare the read goes where the arena has room; with a cache line to spare
    // it goes on a boundary.
    const std::vector<uint8_t> bytes = TestBytes(300000, 7);
    builder.Add("Global", "full", RESOURCE_RAW, bytes);
    const std::vector<uint8_t> archive = builder.Build();
    // The packed size stands 8 bytes into the entry record. It is known only after building, so
    // the archive is built first and the arena is then cut to fit it.
    const uint32_t packed = GetU32(archive, EntryRecord(archive, 0, 0) + 8);
    for (uint32_t inputArena : {packed, packed + 64}) {
        XResourceMgr& mgr = StartOn(builder.Write(archive), inputArena);
        EXPECT_TRUE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN)) << inputArena;
        EXPECT_EQ(Raw("full"), bytes) << inputArena;
        // The next round writes the archive before StartOn replaces this manager, so the manager
        // has to let go of the file here.
        mgr.Shutdown();
    }
}

TEST_F(ResourceArchive, LoadsASelectionInItsOwnOrder)
{
    // Names sort ignoring case; each selected entry is read with its own seek.
    for (const char* name : {"alpha", "bravo", "charlie", "delta", "echo"})
        builder.Add("puzzles", name, RESOURCE_INTERFACE_TEXTURE, NamedBytes(name, 3000));
    XResourceMgr& mgr = Start();
    // The request differs from the stored names in order and in case. The unknown name is skipped
    // and does not make the request fail.
    TArray<XString> names;
    for (const char* name : {"Echo", "bravo", "ALPHA", "zulu"})  // zulu is not in the group
        names.Add(XString(name));
    EXPECT_TRUE(mgr.LoadNamedFromArchive(names, RESOURCE_INTERFACE_TEXTURE, XResourceMgr::ARCHIVE_MAIN, nullptr, "puzzles"));
    EXPECT_TRUE(Has("alpha"));
    EXPECT_TRUE(Has("bravo"));
    EXPECT_TRUE(Has("echo"));
    EXPECT_FALSE(Has("charlie"));
    EXPECT_FALSE(Has("delta"));
    const auto* echo = static_cast<const TestResource*>(mgr.FindRecord(HashNameNoCase("echo"))->data);
    // Each entry's bytes are made from its own name, so a seek to the wrong entry would show here.
    EXPECT_EQ(echo->bytes, NamedBytes("echo", 3000));
    EXPECT_EQ(log.created, 3);

    // Only interface textures are loaded by name.
    EXPECT_TRUE(mgr.LoadNamedFromArchive(names, RESOURCE_TEXTURE, XResourceMgr::ARCHIVE_MAIN, nullptr, "puzzles"));
    EXPECT_EQ(log.created, 3);
    // A selection the group holds none of loads nothing and does not wait.
    TArray<XString> none;
    none.Add(XString("zulu"));
    EXPECT_TRUE(mgr.LoadNamedFromArchive(none, RESOURCE_INTERFACE_TEXTURE, XResourceMgr::ARCHIVE_MAIN, nullptr, "puzzles"));
}

TEST_F(ResourceArchive, UnknownGroupsAndReadersLoadNothing)
{
    builder.Add("Global", "a", RESOURCE_RAW, TestBytes(10, 1));
    XResourceMgr& mgr = Start();
    // A group that a reader does not hold is no error and gives true; only a content archive that
    // was never mounted gives false.
    EXPECT_TRUE(mgr.LoadGroupFromArchive("Nowhere", XResourceMgr::ARCHIVE_MAIN));
    EXPECT_TRUE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_SECOND)) << "the second reader holds nothing";
    EXPECT_FALSE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_CONTENT, "9")) << "not mounted";
    EXPECT_EQ(mgr.GetResourceCount(), 0);
}

TEST_F(ResourceArchive, RefusesAMissingArchiveOrAnotherVersion)
{
    builder.Add("Global", "a", RESOURCE_RAW, TestBytes(10, 1));
    std::vector<uint8_t> archive = builder.Build();
    // Overwrites the version at the start of the file with one the loader does not accept; the
    // rest stays valid.
    PutU32(archive, 0, 3);
    const std::string wrong = builder.Write(archive, "wrong.qdv");
    for (const std::string& path : {wrong, builder.folder.EnginePath("none.qdv")}) {
        // A local manager, because StartOn expects Start to succeed. Start throws here, and the
        // manager must then be destructible without a Shutdown call.
        XResourceMgr mgr;
        EXPECT_EQ(ExceptionKindOf([&] { mgr.Start(true, path.c_str()); }), QDV_EXCEPTION_FILE_ERROR) << path;
    }
}

TEST_F(ResourceArchive, FontEntriesArriveAndLeaveNoRecord)
{
    builder.Add("Global", "arial", RESOURCE_FONT, TestBytes(100, 1));
    builder.Add("Global", "after", RESOURCE_RAW, TestBytes(100, 2));
    XResourceMgr& mgr = Start();
    // True means that the font entry was counted as arrived. If it were not, the request could not
    // complete, since no record ever appears for it.
    EXPECT_TRUE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN));
    EXPECT_FALSE(Has("arial"));
    EXPECT_TRUE(Has("after"));
}

TEST_F(ResourceArchive, ADuplicateHashKeepsTheFirstEntry)
{
    // Three spellings share one hash. The sizes differ so that the surviving 100 bytes identify
    // the first entry, and the third entry has another kind to show that the first one wins there
    // too.
    builder.Add("Global", "Rock", RESOURCE_RAW, TestBytes(100, 1));
    builder.Add("Global", "ROCK", RESOURCE_RAW, TestBytes(200, 2));
    builder.Add("Global", "rock", RESOURCE_TEXTURE, TestBytes(300, 3));
    XResourceMgr& mgr = Start();
    EXPECT_TRUE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN));
    EXPECT_EQ(Raw("rock"), TestBytes(100, 1));
    EXPECT_EQ(mgr.GetResourceCount(), 1);
    EXPECT_EQ(log.created, 0) << "the texture entry of a recorded raw hash makes nothing";
}

TEST_F(ResourceArchive, PairedGroupsArriveInRequestOrder)
{
    for (int i = 0; i < 40; ++i) {
        // Both groups use the texture kind so that every creation is logged, and the sizes 20000
        // and 500 tell the groups apart.
        builder.Add("Global_Tex", "tex" + std::to_string(i), RESOURCE_TEXTURE, NamedBytes("tex" + std::to_string(i), 20000));
        builder.Add("Global", "bin" + std::to_string(i), RESOURCE_TEXTURE, NamedBytes("bin" + std::to_string(i), 500));
    }
    XResourceMgr& mgr = Start();
    const uint32_t global = mgr.CreateGroup("Global");
    // Records join the group that is current while they stream, not the one named in the archive,
    // so the Global_Tex entries land in this group as well.
    mgr.SetCurrentGroup(global);
    EXPECT_TRUE(mgr.LoadGroupFromArchive("Global_Tex", XResourceMgr::ARCHIVE_MAIN));
    EXPECT_TRUE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN));
    mgr.SetCurrentGroup(0);
    // Stops the test on a wrong count, since the loop below indexes all 80 calls. Calls 0 to 39
    // must be the 20000-byte textures, because the second request may not overtake the first.
    ASSERT_EQ(log.calls.size(), 80u);
    for (size_t i = 0; i < 80; ++i)
        EXPECT_EQ(log.calls[i], "memory " + std::to_string(i < 40 ? 20000 : 500)) << i;
    // Everything streamed while the group was current belongs to it.
    EXPECT_TRUE(mgr.ReleaseGroup(global, false));
    EXPECT_EQ(mgr.GetResourceCount(), 0);
}

TEST_F(ResourceArchive, AnEmptyEntryIsLoggedAndCountsAsArrived)
{
    builder.Add("Global", "empty", RESOURCE_RAW, {});
    builder.Add("Global", "full", RESOURCE_RAW, TestBytes(10, 1));
    XResourceMgr& mgr = Start();
    // Switched on after Start, so the log covers just this request.
    LogTraces();
    EXPECT_TRUE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN));
    EXPECT_FALSE(Has("empty"));
    EXPECT_TRUE(Has("full"));
    EXPECT_NE(TraceLog().find("size == 0\n"), std::string::npos);
    EXPECT_EQ(ticks, 1) << "no tick for an empty entry";
}

TEST_F(ResourceArchive, ContentArchivesMountOnce)
{
    builder.Add("Global", "main", RESOURCE_RAW, TestBytes(10, 1));
    XResourceMgr& mgr = Start();
    // A second builder with a folder of its own. It dies before the fixture does, so the test
    // shuts the manager down itself while the file is still there.
    ArchiveBuilder content;
    content.Add("Region_common", "extra", RESOURCE_RAW, TestBytes(64, 5));
    const std::string path = content.Write("data1.qdv");
    EXPECT_TRUE(mgr.MountContentArchive("1", path.c_str()));
    EXPECT_TRUE(mgr.MountContentArchive("1", "no such file")) << "mounted already: nothing happens";
    // A missing content archive is reported by the return value, unlike a missing main archive,
    // which makes Start throw.
    EXPECT_FALSE(mgr.MountContentArchive("2", builder.folder.EnginePath("data2.qdv").c_str()));
    EXPECT_TRUE(mgr.LoadGroupFromArchive("Region_common", XResourceMgr::ARCHIVE_CONTENT, "1"));
    EXPECT_EQ(Raw("extra"), TestBytes(64, 5));
    EXPECT_TRUE(mgr.LoadGroupFromArchive("Region_common", XResourceMgr::ARCHIVE_MAIN)) << "not in the main archive";
    mgr.Shutdown();
    EXPECT_EQ(mgr.GetArchive(XResourceMgr::ARCHIVE_CONTENT, "1"), nullptr) << "shutdown closes content archives";
}

TEST_F(ResourceArchive, LooseModeHasNoArchive)
{
    XResourceMgr mgr;
    ASSERT_TRUE(mgr.Start(false));
    EXPECT_FALSE(mgr.IsArchiveMode());
    // With no main archive the request has nothing to do and succeeds, so callers need not ask for
    // the mode first.
    EXPECT_TRUE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN));
    EXPECT_EQ(mgr.GetArchive(XResourceMgr::ARCHIVE_MAIN), nullptr);
    // Without arenas a content archive could never stream: it is not mounted.
    builder.Add("Global", "a", RESOURCE_RAW, TestBytes(10, 1));
    EXPECT_FALSE(mgr.MountContentArchive("1", builder.Write("data1.qdv").c_str()));
    EXPECT_FALSE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_CONTENT, "1"));
}

// --- damaged archives and limits: each request ends, with false, and creates only whole entries ---

struct Damage {
    const char* what;
    // A plain function pointer: the lambdas in the table capture nothing and edit the archive in
    // place.
    void (*apply)(std::vector<uint8_t>& archive);
    // False means that the neighbours are not checked, not that they must be absent.
    bool otherEntriesLoad;
};

// In an entry record the unpacked size is at 4, the packed size at 8 and the data offset at 12.
// The cases that spare the neighbours hit e1, the middle of three entries, so loading must carry
// on past a bad one. An unpacked size of 30001 for 30000 bytes leaves enough room to decompress
// and is caught only by comparing the exact size.
const Damage kDamages[] = {
    {"a flipped packed byte", [](std::vector<uint8_t>& a) { a[EntryData(a, 0, 1) + 20] ^= 0x55; }, true},
    {"an unpacked size one too large",
     [](std::vector<uint8_t>& a) { PutU32(a, EntryRecord(a, 0, 1) + 4, GetU32(a, EntryRecord(a, 0, 1) + 4) + 1); }, true},
    {"an unpacked size one too small",
     [](std::vector<uint8_t>& a) { PutU32(a, EntryRecord(a, 0, 1) + 4, GetU32(a, EntryRecord(a, 0, 1) + 4) - 1); }, true},
    {"a packed size cut short",
     [](std::vector<uint8_t>& a) { PutU32(a, EntryRecord(a, 0, 1) + 8, GetU32(a, EntryRecord(a, 0, 1) + 8) - 5); }, false},
    {"a group offset past the end", [](std::vector<uint8_t>& a) { PutU32(a, 9 + 4, static_cast<uint32_t>(a.size())); }, false},
    {"an entry count past the end", [](std::vector<uint8_t>& a) { PutU32(a, GroupOffset(a, 0), 1000000); }, false},
    {"a packed size past the end", [](std::vector<uint8_t>& a) { PutU32(a, EntryRecord(a, 0, 2) + 8, 0x7FFFFFFF); }, false},
    {"an entry offset past the end", [](std::vector<uint8_t>& a) { PutU32(a, EntryRecord(a, 0, 2) + 12, 0xFFFFFF00u); }, false},
    {"the file cut in the data", [](std::vector<uint8_t>& a) { a.resize(a.size() - 100); }, false},
};

TEST_F(ResourceArchive, DamagedArchivesEndTheRequestWithAnError)
{
    for (int i = 0; i < 3; ++i)
        builder.Add("Global", "e" + std::to_string(i), RESOURCE_RAW, TestBytes(30000, i));
    // Built once; each case damages a fresh copy, so the damages do not add up.
    const std::vector<uint8_t> whole = builder.Build();
    for (const Damage& damage : kDamages) {
        std::vector<uint8_t> archive = whole;
        damage.apply(archive);
        XResourceMgr& mgr = StartOn(builder.Write(archive, "damaged.qdv"));
        EXPECT_FALSE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN)) << damage.what;
        // This holds even where the damaged record is that of e2: a group whose table points
        // outside the file is refused before its earlier entries are created.
        EXPECT_FALSE(Has("e1")) << damage.what;
        if (damage.otherEntriesLoad) {
            EXPECT_EQ(Raw("e0"), TestBytes(30000, 0)) << damage.what;
            EXPECT_EQ(Raw("e2"), TestBytes(30000, 2)) << damage.what;
        }
        // Comes after the checks, which need the records, and before the next case writes
        // damaged.qdv again.
        mgr.Shutdown();
    }
}

TEST_F(ResourceArchive, EntriesLargerThanAnArenaAreRefused)
{
    builder.Add("Global", "before", RESOURCE_RAW, TestBytes(1000, 1));
    builder.Add("Global", "noise", RESOURCE_RAW, NoiseBytes(80 * 1024, 2));    // packs larger than the input arena
    builder.Add("Global", "wide", RESOURCE_RAW, std::vector<uint8_t>(200 * 1024, 3));  // unpacks larger than the output arena
    builder.Add("Global", "after", RESOURCE_RAW, TestBytes(1000, 4));
    // The input arena is 65536 bytes and the output arena 131072. Noise hardly compresses, so its
    // 81920 bytes overrun the first; the 204800 equal bytes of wide pack to very little but
    // overrun the second.
    XResourceMgr& mgr = Start(64 * 1024, 128 * 1024);
    LogTraces();
    // One refused entry makes the whole request false, yet the entries on either side of it are
    // still delivered.
    EXPECT_FALSE(mgr.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN));
    EXPECT_TRUE(Has("before"));
    EXPECT_FALSE(Has("noise"));
    EXPECT_FALSE(Has("wide"));
    EXPECT_EQ(Raw("after"), TestBytes(1000, 4));
    const std::string trace = TraceLog();
    EXPECT_NE(trace.find("more than the 65536-byte input arena"), std::string::npos) << trace;
    EXPECT_NE(trace.find("more than the 131072-byte output arena"), std::string::npos) << trace;
    // The same holds for a selection.
    TArray<XString> names;
    names.Add(XString("noise"));
    names.Add(XString("after"));
    // Released first, so that finding it again proves the selection loaded it.
    mgr.ReleaseResourceByName("after", true);
    // The entries are raw, yet "after" is loaded: the kind argument decides whether the request
    // runs and does not filter the entries.
    EXPECT_FALSE(mgr.LoadNamedFromArchive(names, RESOURCE_INTERFACE_TEXTURE, XResourceMgr::ARCHIVE_MAIN, nullptr, "Global"));
    EXPECT_TRUE(Has("after"));
}

TEST_F(ResourceArchive, TwoRequestsInARowOnOneArchive)
{
    builder.Add("A", "a", RESOURCE_RAW, TestBytes(4 << 20, 1));
    builder.Add("B", "b", RESOURCE_RAW, TestBytes(100, 2));
    XResourceMgr& mgr = Start();
    EXPECT_TRUE(mgr.LoadGroupFromArchive("A", XResourceMgr::ARCHIVE_MAIN));
    EXPECT_TRUE(mgr.LoadGroupFromArchive("B", XResourceMgr::ARCHIVE_MAIN));
    // The hash is recorded already, so the entry streams again and the first resource is kept.
    EXPECT_TRUE(mgr.LoadGroupFromArchive("A", XResourceMgr::ARCHIVE_MAIN)) << "loaded again: the records stay";
    EXPECT_EQ(Raw("a"), TestBytes(4 << 20, 1));
    EXPECT_EQ(Raw("b"), TestBytes(100, 2));
    XResourceArchive* archive = mgr.GetArchive(XResourceMgr::ARCHIVE_MAIN);
    ASSERT_NE(archive, nullptr);
    // A request returns once its entries have been dealt with, so no loader may still be at work
    // on the archive.
    EXPECT_FALSE(archive->IsLoading()) << "the last loader has ended";
}

TEST_F(ResourceArchive, ArchivesOfTheZlibPackerAndTheSmallestPackerReadTheSame)
{
    // Raw entries go into their own buffers, texture entries through the output arena; mixed
    // sizes on both sides of a round and of a batch.
    const size_t kSizes[] = {1, 4095, 16384, 100000, 3 << 20, 10 << 20};
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        builder.Add("Global", "raw" + std::to_string(i), RESOURCE_RAW, TestBytes(kSizes[i], static_cast<uint32_t>(i)));
        builder.Add("Global", "tex" + std::to_string(i), RESOURCE_TEXTURE, NamedBytes("tex" + std::to_string(i), kSizes[i]));
    }
    const std::vector<uint8_t> smallest = builder.Build();
    // The setting stays on the builder's packer, so the smallest archive has to be built before
    // it. Both builds use the same entries.
    builder.packer.SetZlibOnly(true);
    const std::vector<uint8_t> zlibOnly = builder.Build();
    ASSERT_NE(smallest, zlibOnly) << "libdeflate packs some entry smaller";
    EXPECT_LT(smallest.size(), zlibOnly.size());
    for (const std::vector<uint8_t>* archive : {&zlibOnly, &smallest}) {
        // Assigned in place, so that created counts the textures of this archive alone: six, one
        // for each size.
        log = HandlerLog();
        StartOn(builder.Write(*archive, "both.qdv"));
        ASSERT_TRUE(manager->LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN));
        for (size_t i = 0; i < std::size(kSizes); ++i)
            EXPECT_EQ(Raw(("raw" + std::to_string(i)).c_str()), TestBytes(kSizes[i], static_cast<uint32_t>(i))) << i;
        ASSERT_EQ(log.created, static_cast<int>(std::size(kSizes)));
        for (size_t i = 0; i < std::size(kSizes); ++i) {
            const XResourceRecord* record = manager->FindRecord(HashNameNoCase(("tex" + std::to_string(i)).c_str()));
            ASSERT_NE(record, nullptr) << i;
            EXPECT_EQ(static_cast<const TestResource*>(record->data)->bytes, NamedBytes("tex" + std::to_string(i), kSizes[i]));
        }
        manager->Shutdown();
        // Destroys this manager before StartOn constructs the next; a plain assignment would have
        // both alive for a moment. After the last round the pointer is null, which TearDown allows
        // for.
        manager.reset();
    }
}

TEST_F(ResourceArchive, AdoptedBytesGoToTheHandlerOrAreFreed)
{
    // The archive has no entries; the resources below come straight from memory.
    XResourceMgr& mgr = Start();
    // AddResourceFromBytes takes over the buffer whatever the outcome, so the bytes come from the
    // engine's allocator and each call gets a new copy. The test must not free or reuse one.
    auto Bytes = [](const std::vector<uint8_t>& from) {
        auto* bytes = static_cast<uint8_t*>(EngineAlloc(from.size()));
        std::copy(from.begin(), from.end(), bytes);
        return bytes;
    };
    const std::vector<uint8_t> first = TestBytes(5000, 1);
    // The raw handler adopts the buffer: the resource holds those very bytes.
    uint8_t* given = Bytes(first);
    uint32_t hash = 0;
    auto* raw = static_cast<XRawResource*>(mgr.AddResourceFromBytes(given, 5000, RESOURCE_RAW, 11, &hash));
    ASSERT_NE(raw, nullptr);
    // The same address, not just equal bytes, shows that the buffer was adopted and not copied.
    EXPECT_EQ(raw->data, given);
    EXPECT_EQ(hash, 11u);
    // A recorded hash keeps its resource and the buffer is freed (the leak checker sees it).
    EXPECT_EQ(mgr.AddResourceFromBytes(Bytes(TestBytes(10, 2)), 10, RESOURCE_RAW, 11), raw);
    // A handler that does not adopt reads the bytes as a stream.
    auto* texture = static_cast<TestResource*>(mgr.AddResourceFromBytes(Bytes(first), 5000, RESOURCE_TEXTURE, 12));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->bytes, first);
    EXPECT_EQ(log.calls.back(), "memory 5000");
    // A kind without a handler, another kind under a recorded hash, an empty buffer: nothing.
    EXPECT_EQ(mgr.AddResourceFromBytes(Bytes(first), 5000, RESOURCE_MESH, 13), nullptr);
    // Hash 11 holds a raw resource. Returning it here would let the caller cast it to the wrong
    // type, so the answer is null.
    EXPECT_EQ(mgr.AddResourceFromBytes(Bytes(first), 5000, RESOURCE_TEXTURE, 11), nullptr);
    // One real byte is allocated but a size of 0 is passed, so there is still a buffer to free.
    EXPECT_EQ(mgr.AddResourceFromBytes(Bytes({1}), 0, RESOURCE_RAW, 14), nullptr);
    EXPECT_EQ(mgr.FindRecord(14), nullptr);
    // Only hashes 11 and 12 made records; the refused calls left nothing behind.
    EXPECT_EQ(mgr.GetResourceCount(), 2);
}

} // namespace
