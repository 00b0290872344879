// The archive pipeline without the manager: a request's loader thread fills an input arena
// large enough to take the whole group, and the test then looks at the blocks it handed
// over, or drives the decompression job over them one block at a time.

#include "core/HashNameNoCase.h"
#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "platform/os/Thread.h"
#include "resources/ArchiveBuilder.h"
#include "resources/XAdoptionBudget.h"
#include "resources/XArchiveEntry.h"
#include "resources/XDecompressJob.h"
#include "resources/XResourceArchive.h"
#include "resources/XResourceBuffer.h"
#include "resources/XResourceKind.h"
#include "support/ExceptionKind.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

namespace {

constexpr size_t kMiB = size_t{1} << 20;

// A memory stream whose reads fail from a given position on, like a disk that goes away.
class FailingStream : public XFileBuffer {
public:
    FailingStream(const std::vector<uint8_t>& bytes, size_t failFrom) : m_bytes(bytes), m_failFrom(failFrom)
    {
        // The stream is opened over the member copy, so a test can go on patching its own vector
        // without changing what the archive reads.
        OpenMemory(m_bytes.data(), m_bytes.size());
    }
    void Read(void* destination, size_t count) override
    {
        // Checked before a byte is copied, so a read that crosses the limit fails whole. With a
        // limit of 1000, reading 100 bytes at 900 works and reading them at 901 throws. SIZE_MAX
        // as the limit lets the reads through.
        if (GetPosition() + count > m_failFrom)
            ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
        XFileBuffer::Read(destination, count);
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_failFrom;
};

// Holds one archive that loads into the input arena, and an output arena for the decompression
// job. Members are destroyed in reverse order, so the archive goes before the arenas it points to.
class ArchiveLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests wait for the loader before they free a block, so what a request delivers has
        // to fit in the arena at one time.
        ASSERT_TRUE(input.Init(24 * kMiB));
        ASSERT_TRUE(output.Init(24 * kMiB));
    }
    void Open(const std::vector<uint8_t>& bytes, size_t failFrom = SIZE_MAX)
    {
        ASSERT_TRUE(archive.OpenStream(TAutoPtr<XFile>(new FailingStream(bytes, failFrom)), &input));
    }
    void WaitForLoader()
    {
        // Once this ends the request has handed over its blocks, so a Drain that follows sees them
        // all and can stop at the first null.
        while (archive.IsLoading())
            os::Sleep(1);
    }
    // The ready blocks of an arena, lowest offset first, each freed once looked at.
    struct Seen {
        uint32_t size;
        uint32_t hash;  // the entry's, 0 for a notice without one
        int32_t count;
        int32_t missing;
        std::vector<uint8_t> bytes;
    };
    static std::vector<Seen> Drain(XResourceBuffer& arena)
    {
        std::vector<Seen> seen;
        while (XResourceBlock* block = arena.FetchReady()) {
            // The bytes are copied out before Free, because the block's memory goes back to the
            // arena there.
            seen.push_back({static_cast<uint32_t>(block->size), block->entry ? block->entry->nameHash : 0, block->count,
                            block->missing, std::vector<uint8_t>(block->address, block->address + block->size)});
            arena.Free(block);
        }
        return seen;
    }

    XResourceBuffer input;
    XResourceBuffer output;
    XResourceArchive archive;
    ArchiveBuilder builder;
};

TEST_F(ArchiveLoader, CutsTheGroupIntoBatchesAndOneBlockAnEntry)
{
    // Noise packs to about its own size: one batch of 4 + 4 + 2 MiB (the entry that passes
    // 9 MiB ends it), then one of 1 MiB and the small entry.
    const size_t kSizes[] = {4 * kMiB, 4 * kMiB, 2 * kMiB, 1 * kMiB, 100};
    for (size_t size : kSizes)
        builder.Add("G", "e" + std::to_string(size), RESOURCE_RAW, NoiseBytes(size, static_cast<uint32_t>(size)));
    const std::vector<uint8_t> bytes = builder.Build();
    Open(bytes);
    ASSERT_EQ(archive.LoadGroup("g"), 5);
    WaitForLoader();
    const std::vector<Seen> blocks = Drain(input);
    ASSERT_EQ(blocks.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        const XArchiveEntry& entry = archive.GetEntries()[k];
        EXPECT_EQ(blocks[k].hash, entry.nameHash) << k;
        EXPECT_EQ(blocks[k].size, entry.packedSize) << k;
        EXPECT_EQ(blocks[k].count, 1) << k;
        // Blocks from the loader are still packed, so they are compared with the archive's own
        // bytes at the entry's offset and not with the source data.
        const uint8_t* stored = bytes.data() + entry.fileOffset;
        EXPECT_TRUE(std::equal(blocks[k].bytes.begin(), blocks[k].bytes.end(), stored)) << k;
    }
    EXPECT_EQ(input.GetLinkedCount(), 0);
}

TEST_F(ArchiveLoader, ReadsASelectionFromSectorBoundaries)
{
    for (int i = 0; i < 6; ++i)
        builder.Add("G", "s" + std::to_string(i), RESOURCE_RAW, TestBytes(3000 + 700 * i, i));
    const std::vector<uint8_t> bytes = builder.Build();
    Open(bytes);
    // Unsorted, with one unknown hash and s4 named twice. The repeat is delivered again as a block
    // of its own, so 4 hashes less the unknown one make 3 blocks.
    const uint32_t selection[] = {HashNameNoCase("s4"), HashNameNoCase("nothing"), HashNameNoCase("s1"), HashNameNoCase("s4")};
    ASSERT_EQ(archive.LoadGroup("G", selection, 4), 3) << "the hash the group lacks is not waited for";
    WaitForLoader();
    const std::vector<Seen> blocks = Drain(input);
    ASSERT_EQ(blocks.size(), 3u);
    // Blocks are matched to entries by hash, so the test does not depend on the order they arrive
    // in. Each must hold exactly packedSize bytes from the entry's offset.
    for (const Seen& block : blocks) {
        const XArchiveEntry* entry = nullptr;
        for (int k = 0; k < archive.GetEntryCount(); ++k) {
            if (archive.GetEntries()[k].nameHash == block.hash)
                entry = &archive.GetEntries()[k];
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(block.size, entry->packedSize);
        EXPECT_TRUE(std::equal(block.bytes.begin(), block.bytes.end(), bytes.data() + entry->fileOffset));
    }
}

TEST_F(ArchiveLoader, AReadErrorEndsTheRequestWithANotice)
{
    for (int i = 0; i < 8; ++i)
        builder.Add("G", "r" + std::to_string(i), RESOURCE_RAW, NoiseBytes(3 * kMiB, i));
    const std::vector<uint8_t> bytes = builder.Build();
    // The disk goes away in the middle of entry 4, which lies in the second batch.
    Open(bytes, EntryData(bytes, 0, 4) + 1000);
    // Three noise entries of 3 MiB pack to slightly more than 9 MiB and close the first batch, so
    // r0 to r2 arrive. Entry r3 lies before the failure but shares the batch with r4 and is lost
    // with it; r6 and r7 belong to a later batch that is not read. That leaves 8 - 3 = 5 missing.
    ASSERT_EQ(archive.LoadGroup("G"), 8);
    WaitForLoader();
    const std::vector<Seen> blocks = Drain(input);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].hash, HashNameNoCase("r0"));
    EXPECT_EQ(blocks[2].missing, 0);
    EXPECT_EQ(blocks[3].hash, 0u) << "a notice names no entry";
    EXPECT_EQ(blocks[3].missing, 5) << "the three delivered entries and the five lost add up to the request";
    EXPECT_EQ(input.GetLinkedCount(), 0) << "the block of the failed batch was given back";
}

TEST_F(ArchiveLoader, DecompressionInflatesEntriesAndPassesNoticesOn)
{
    builder.Add("G", "good", RESOURCE_RAW, TestBytes(100000, 1));
    builder.Add("G", "bad", RESOURCE_RAW, TestBytes(50000, 2));
    builder.Add("G", "cut", RESOURCE_RAW, TestBytes(50000, 3));
    std::vector<uint8_t> bytes = builder.Build();
    // Flips one bit inside the packed data and leaves the directory alone, so the loader delivers
    // the entry as usual and the damage shows up when it is inflated.
    bytes[EntryData(bytes, 0, 1) + 10] ^= 0x40;
    // The third entry is cut off by the end of the disk.
    Open(bytes, EntryData(bytes, 0, 2) + 10);
    ASSERT_EQ(archive.LoadGroup("G"), 3);
    WaitForLoader();

    XDecompressJob job(output, input);
    int handled = 0;
    while (job.RunOnce(0))
        ++handled;
    EXPECT_EQ(handled, 1) << "the loader failed inside the only batch: one notice for all three";
    std::vector<Seen> out = Drain(output);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].missing, 3);

    // Again without the cut: one good entry, one that does not inflate.
    XResourceArchive whole;
    // Reads the same bytes, flipped bit included, and feeds the same input arena, which the first
    // request has finished with.
    ASSERT_TRUE(whole.OpenStream(TAutoPtr<XFile>(new FailingStream(bytes, SIZE_MAX)), &input));
    ASSERT_EQ(whole.LoadGroup("G"), 3);
    while (whole.IsLoading())
        os::Sleep(1);
    while (job.RunOnce(0)) {
    }
    out = Drain(output);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].hash, HashNameNoCase("good"));
    EXPECT_EQ(out[0].count, 100000);
    EXPECT_EQ(out[0].bytes, TestBytes(100000, 1));
    EXPECT_EQ(out[1].hash, HashNameNoCase("bad"));
    // Unlike the loader's notice, which has no entry, a failed inflate still names its entry and
    // reports one missing with a count of 0. The entries on either side are not affected.
    EXPECT_EQ(out[1].missing, 1);
    EXPECT_EQ(out[1].count, 0);
    EXPECT_EQ(out[2].count, 50000);
    EXPECT_EQ(input.GetLinkedCount(), 0);
}

TEST_F(ArchiveLoader, PreparesBuffersForAdoptedKindsWithinTheBudget)
{
    builder.Add("G", "raw", RESOURCE_RAW, TestBytes(300000, 1));
    builder.Add("G", "texture", RESOURCE_TEXTURE, TestBytes(1000, 2));
    builder.Add("G", "empty", RESOURCE_RAW, {});
    builder.Add("G", "huge", RESOURCE_RAW, TestBytes(2 * kMiB, 3));  // more than the whole budget
    builder.Add("G", "bad", RESOURCE_RAW, TestBytes(50000, 4));
    builder.Add("G", "sel", RESOURCE_RAW, TestBytes(7000, 5));
    std::vector<uint8_t> bytes = builder.Build();
    bytes[EntryData(bytes, 0, 4) + 10] ^= 0x40;
    Open(bytes);
    XAdoptionBudget budget(kMiB);
    budget.SetKinds(1u << RESOURCE_RAW);
    // Set before LoadGroup, because the buffers are taken from the budget while the loader runs,
    // ahead of decompression.
    archive.SetAdoptionBudget(&budget);
    ASSERT_EQ(archive.LoadGroup("G"), 6);
    WaitForLoader();
    // The sum is 357000 of 1048576 bytes. The texture is not an adopted kind, the empty entry
    // needs no buffer, and the 2 MiB entry could never fit the limit. The damaged entry is
    // counted, since nothing has tried to inflate it yet.
    EXPECT_EQ(budget.GetTaken(), 300000u + 50000u + 7000u);

    XDecompressJob job(output, input);
    // The job needs the same budget object as the archive, so that what the loader took is given
    // back to it.
    job.SetAdoptionBudget(&budget);
    while (job.RunOnce(0)) {
    }
    EXPECT_EQ(budget.GetTaken(), 0u) << "every prepared buffer is given back once its entry is taken";
    struct Expected {
        const char* name;
        bool adopted;
        int32_t count;
        int32_t missing;
    };
    // Entries without a prepared buffer are still inflated in full, into the output arena. The
    // damaged one had a buffer, but its block must come out without it.
    const Expected kExpected[] = {
        {"raw", true, 300000, 0}, {"texture", false, 1000, 0}, {"empty", false, 0, 0},
        {"huge", false, 2 << 20, 0}, {"bad", false, 0, 1}, {"sel", true, 7000, 0},
    };
    int k = 0;
    while (XResourceBlock* block = output.FetchReady()) {
        ASSERT_LT(k, 6);
        const Expected& want = kExpected[k];
        EXPECT_EQ(block->entry->nameHash, HashNameNoCase(want.name)) << want.name;
        EXPECT_EQ(block->adopted != nullptr, want.adopted) << want.name;
        EXPECT_EQ(block->count, want.count) << want.name;
        EXPECT_EQ(block->missing, want.missing) << want.name;
        if (block->adopted) {
            EXPECT_EQ(block->size, 0) << "an adopted entry takes no room in the output arena";
            // Two rows are adopted, and the count of 7000 tells "sel" from "raw".
            const std::vector<uint8_t> expected = want.count == 7000 ? TestBytes(7000, 5) : TestBytes(300000, 1);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block->adopted)) << want.name;
            // Whoever takes the adopted buffer has to free it. Clearing the pointer in the same
            // step keeps Free and the arena from releasing it a second time.
            EngineFree(std::exchange(block->adopted, nullptr));
        }
        output.Free(block);
        ++k;
    }
    EXPECT_EQ(k, 6);

    // A selection prepares its entries the same way; a block left in an arena at its end has
    // its buffer freed with the arena (the leak checker would see it otherwise).
    const uint32_t selection[] = {HashNameNoCase("sel")};
    ASSERT_EQ(archive.LoadGroup("G", selection, 1), 1);
    WaitForLoader();
    // No job runs after this request, so the 7000 bytes stay taken.
    EXPECT_EQ(budget.GetTaken(), 7000u);
    XResourceBlock* left = input.FetchReady();
    ASSERT_NE(left, nullptr);
    EXPECT_NE(left->adopted, nullptr);
    // Puts the fetched block back as ready, so it is still in the arena, buffer and all, when the
    // fixture is destroyed.
    input.Commit(left);
}

TEST(AdoptionBudget, TakesWhatFitsAndNothingElse)
{
    XAdoptionBudget budget(1000);
    EXPECT_FALSE(budget.Adopts(RESOURCE_RAW));
    // Bit 31 is set to catch a missing range check: shifting by -1 is undefined in C++, and on x86
    // the count is masked to 31, so kind -1 would seem to be adopted.
    budget.SetKinds((1u << RESOURCE_RAW) | (1u << 31));
    EXPECT_TRUE(budget.Adopts(RESOURCE_RAW));
    EXPECT_FALSE(budget.Adopts(RESOURCE_TEXTURE));
    EXPECT_FALSE(budget.Adopts(-1));
    EXPECT_FALSE(budget.Adopts(32));
    EXPECT_TRUE(budget.CanEverTake(1000));
    EXPECT_FALSE(budget.CanEverTake(1001));
    EXPECT_TRUE(budget.TryTake(600));
    // 600 + 401 is one over the limit. A refused take must leave the total unchanged, or the 400
    // that follows would not fit exactly.
    EXPECT_FALSE(budget.TryTake(401));
    EXPECT_TRUE(budget.TryTake(400));
    EXPECT_FALSE(budget.TryTake(1));
    // With 1000 taken, adding UINT64_MAX wraps round to 999, which a plain sum check would accept.
    EXPECT_FALSE(budget.TryTake(UINT64_MAX)) << "no overflow past the limit";
    budget.Give(600);
    EXPECT_EQ(budget.GetTaken(), 400u);
    EXPECT_TRUE(budget.TryTake(600));
}

TEST(AdoptionBudget, AWaitingTakeGoesOnOnceHalfIsBack)
{
    XAdoptionBudget budget(1000);
    os::Event wake;
    std::atomic<bool> stop{false};
    ASSERT_TRUE(budget.TakeWaiting(900, wake, stop)) << "what fits is taken at once";
    // Each waiter is still waiting after the first give and goes on after the second.
    struct Case {
        uint64_t want;
        uint64_t first;
        uint64_t then;
        uint64_t takenAfter;
        const char* why;
    };
    // Each case starts from the total the one before left, so the order matters. First 900 - 300 =
    // 600, then 500, which is half, and taking 200 makes 700. Then 700 - 400 = 300, then 200, and
    // taking 800 fills the limit of 1000.
    const Case cases[] = {
        {200, 300, 100, 700, "600 taken: 200 more fit, but a waiter goes on only at half the limit"},
        {800, 400, 100, 1000, "300 taken: no room for 800"},
    };
    for (const Case& c : cases) {
        std::atomic<bool> done{false};
        std::thread waiter([&] {
            EXPECT_TRUE(budget.TakeWaiting(c.want, wake, stop));
            done = true;
        });
        // Without this the first Give could come before the thread waits, and the wait would never
        // be put to the test.
        while (budget.GetWaiterCount() == 0)
            os::Sleep(1);
        budget.Give(c.first);
        // Gives a waiter that goes on too early the time to show it. A slow machine can make the
        // check miss that, but cannot make a correct wait fail.
        os::Sleep(20);
        EXPECT_FALSE(done) << c.why;
        budget.Give(c.then);
        // The join makes sure the take is complete before the total is read.
        waiter.join();
        EXPECT_EQ(budget.GetTaken(), c.takenAfter) << c.want;
    }

    std::thread stopped([&] { EXPECT_FALSE(budget.TakeWaiting(1, wake, stop)); });
    while (budget.GetWaiterCount() == 0)
        os::Sleep(1);
    // The flag is set before the event, so a waiter that wakes finds it; the other way round it
    // could wake, see no stop and wait again.
    stop = true;
    wake.Set();
    stopped.join();
    EXPECT_EQ(budget.GetTaken(), 1000u) << "a stopped wait takes nothing";
    EXPECT_FALSE(budget.TakeWaiting(1001, wake, stop)) << "more than the limit is never taken";
}

TEST_F(ArchiveLoader, OpenReadsTheDirectory)
{
    builder.Add("Startup", "a", RESOURCE_RAW, TestBytes(10, 1));
    builder.Add("Global", "b", RESOURCE_RAW, TestBytes(10, 2));
    builder.packer.SetFlags(7);
    std::vector<uint8_t> bytes = builder.Build();
    Open(bytes);
    EXPECT_EQ(archive.GetVersion(), 2u);
    EXPECT_EQ(archive.GetFlags(), 7);
    ASSERT_EQ(archive.GetGroupCount(), 2);
    EXPECT_EQ(archive.GetGroup(1).nameHash, HashNameNoCase("GLOBAL"));
    // The result is the group's offset in the file. Zero can stand for "not found" because the
    // archive's header lies there.
    EXPECT_EQ(archive.FindGroupByName("global"), GroupOffset(bytes, 1));
    EXPECT_EQ(archive.FindGroupByName("other"), 0u);
    // Zero means there is nothing to wait for, while the -1 below means the request could not be
    // started.
    EXPECT_EQ(archive.LoadGroup("other"), 0);
    XResourceBuffer never;
    XResourceArchive unarmed;
    ASSERT_TRUE(unarmed.OpenStream(TAutoPtr<XFile>(new FailingStream(bytes, SIZE_MAX)), &never));
    EXPECT_EQ(unarmed.LoadGroup("Global"), -1) << "an arena never initialised could not take a byte";

    // A directory longer than the file is refused.
    PutU32(bytes, 4, 1000);
    XResourceArchive damaged;
    EXPECT_EQ(ExceptionKindOf([&] { damaged.OpenStream(TAutoPtr<XFile>(new FailingStream(bytes, SIZE_MAX)), &input); }),
              QDV_EXCEPTION_FILE_ERROR);
    // A failed open leaves the object closed, so the same one can be used for the next attempt.
    EXPECT_FALSE(damaged.IsOpen());
    // Six bytes end inside the header, before the first group record at offset 9.
    const std::vector<uint8_t> tooShort(bytes.begin(), bytes.begin() + 6);
    EXPECT_EQ(ExceptionKindOf([&] { damaged.OpenStream(TAutoPtr<XFile>(new FailingStream(tooShort, SIZE_MAX)), &input); }),
              QDV_EXCEPTION_FILE_ERROR);
}

} // namespace
