#include "resources/XResourceBuffer.h"

#include "platform/os/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

class ResourceBuffer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(arena.Init(1000)); }

    XResourceBuffer arena;
};

TEST_F(ResourceBuffer, AllocatesFirstFitByOffset)
{
    XResourceBlock* a = arena.Allocate(100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->offset, 0u);
    EXPECT_EQ(a->state, XResourceBlock::kBusy);
    XResourceBlock* b = arena.Allocate(300);
    XResourceBlock* c = arena.Allocate(200);
    ASSERT_TRUE(b && c);
    EXPECT_EQ(b->offset, 100u);
    EXPECT_EQ(c->offset, 400u);
    EXPECT_EQ(c->address, a->address + 400);

    // Freeing the first leaves a gap at 0 that a fitting request fills before the tail.
    ASSERT_TRUE(arena.Free(a));
    XResourceBlock* d = arena.Allocate(80);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->offset, 0u);
    // Too large for the 20 bytes left at the front: goes to the tail.
    XResourceBlock* e = arena.Allocate(50);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->offset, 600u);
    // Exactly the remaining tail fits; one byte more does not.
    EXPECT_EQ(arena.Allocate(351), nullptr);
    XResourceBlock* f = arena.Allocate(350);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->offset, 650u);
    EXPECT_EQ(arena.Allocate(21), nullptr);
    EXPECT_NE(arena.Allocate(20), nullptr);
    EXPECT_EQ(arena.GetLinkedCount(), 6);
    EXPECT_TRUE(arena.CheckInvariants());
}

TEST_F(ResourceBuffer, RunsOutOfSlotsAtFiveHundredAndTwelve)
{
    std::vector<XResourceBlock*> blocks;
    for (int i = 0; i < XResourceBuffer::kPoolSize; ++i) {
        XResourceBlock* block = arena.Allocate(1);
        ASSERT_NE(block, nullptr) << i;
        blocks.push_back(block);
    }
    EXPECT_EQ(arena.Allocate(0), nullptr) << "room left, but no slot";
    ASSERT_TRUE(arena.Free(blocks[7]));
    XResourceBlock* again = arena.Allocate(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->offset, 7u);
    EXPECT_TRUE(arena.CheckInvariants());
}

TEST_F(ResourceBuffer, SplitsIntoPiecesEndToEnd)
{
    XResourceBlock* block = arena.Allocate(600);
    ASSERT_NE(block, nullptr);
    const uint32_t one[] = {600};
    EXPECT_EQ(arena.SplitBlock(block, 1, one), block);
    EXPECT_EQ(arena.GetLinkedCount(), 1) << "a split into one piece does nothing";

    const uint32_t sizes[] = {100, 0, 250, 200};
    XResourceBlock* pieces[4] = {};
    ASSERT_EQ(arena.SplitBlock(block, 4, sizes, pieces), block);
    EXPECT_EQ(pieces[0], block);
    const uint32_t offsets[] = {0, 100, 100, 350};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(pieces[k]->offset, offsets[k]) << k;
        EXPECT_EQ(pieces[k]->size, static_cast<int32_t>(sizes[k])) << k;
        EXPECT_EQ(pieces[k]->state, XResourceBlock::kBusy) << k;
        if (k > 0) {
            EXPECT_EQ(pieces[k - 1]->next, pieces[k]) << k;
        }
    }
    EXPECT_EQ(arena.GetLinkedCount(), 4);
    EXPECT_TRUE(arena.CheckInvariants());
    // The 50 bytes the pieces left over are free again at once.
    XResourceBlock* after = arena.Allocate(450);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->offset, 550u);

    // Pieces are freed one by one, in any order.
    ASSERT_TRUE(arena.Free(pieces[2]));
    ASSERT_TRUE(arena.Free(pieces[0]));
    EXPECT_TRUE(arena.CheckInvariants());
    EXPECT_EQ(arena.GetLinkedCount(), 3);

    const uint32_t tooMuch[] = {300, 200};
    EXPECT_EQ(arena.SplitBlock(after, 2, tooMuch), nullptr) << "pieces larger than the block";
}

TEST_F(ResourceBuffer, RefusesASplitWithTooFewSlots)
{
    XResourceBlock* block = arena.Allocate(900);
    for (int i = 1; i < XResourceBuffer::kPoolSize - 3; ++i)
        ASSERT_NE(arena.Allocate(0), nullptr);
    // 3 slots are free: a split into n pieces needs n free slots although it takes n - 1.
    const uint32_t sizes[] = {1, 1, 1, 1};
    EXPECT_EQ(arena.SplitBlock(block, 4, sizes), nullptr);
    EXPECT_EQ(arena.GetLinkedCount(), XResourceBuffer::kPoolSize - 3);
    EXPECT_EQ(arena.SplitBlock(block, 3, sizes), block);
    EXPECT_TRUE(arena.CheckInvariants());
}

TEST_F(ResourceBuffer, PlacesABlockOnABoundaryWhenAsked)
{
    // The first offset whose address is on a 64-byte boundary (the memory is 16-byte aligned).
    XResourceBlock* probe = arena.Allocate(1);
    ASSERT_NE(probe, nullptr);
    const uint32_t first = static_cast<uint32_t>((64 - reinterpret_cast<uintptr_t>(probe->address) % 64) % 64);
    ASSERT_TRUE(arena.Free(probe));
    // A gap of 60 bytes from first + 1, then a block up to first + 71.
    ASSERT_NE(arena.Allocate(first + 1), nullptr);
    XResourceBlock* gap = arena.Allocate(60);
    ASSERT_NE(arena.Allocate(10), nullptr);
    ASSERT_TRUE(arena.Free(gap));

    struct Case {
        uint32_t size;
        uint32_t alignment;
        uint32_t skew;
        uint32_t offset;  // from 'first'
    };
    const Case cases[] = {
        {50, 1, 0, 1},     // first fit, as without a boundary
        {50, 64, 0, 128},  // the gap holds 50 bytes, not 50 bytes on a boundary; first + 64 is taken
        {20, 64, 24, 40},  // the address plus 24 on the boundary: inside the gap
        {10, 4, 3, 1},     // first + 1 plus 3 is a multiple of 4
    };
    for (const Case& c : cases) {
        XResourceBlock* block = arena.Allocate(c.size, c.alignment, c.skew);
        ASSERT_NE(block, nullptr) << c.size << " on " << c.alignment;
        EXPECT_EQ(block->offset, first + c.offset) << c.size << " on " << c.alignment;
        EXPECT_EQ((reinterpret_cast<uintptr_t>(block->address) + c.skew) % c.alignment, 0u);
        EXPECT_TRUE(arena.CheckInvariants());
        ASSERT_TRUE(arena.Free(block));
    }
    EXPECT_EQ(arena.Allocate(10, 3), nullptr) << "a boundary that is not a power of two";
    EXPECT_EQ(arena.Allocate(10, 0), nullptr);
}

TEST_F(ResourceBuffer, WaitsForAsManySlotsAsItNeeds)
{
    std::vector<XResourceBlock*> blocks;
    for (int i = 0; i < XResourceBuffer::kPoolSize; ++i)
        blocks.push_back(arena.Allocate(1));
    os::Event wake;
    std::atomic<bool> stop{false};
    EXPECT_TRUE(arena.WaitForSlots(0, wake, stop));
    EXPECT_FALSE(arena.WaitForSlots(XResourceBuffer::kPoolSize + 1, wake, stop)) << "more than the pool never comes";

    std::atomic<bool> done{false};
    std::thread waiter([&] {
        EXPECT_TRUE(arena.WaitForSlots(3, wake, stop));
        done = true;
    });
    ASSERT_TRUE(arena.Free(blocks[0]));
    ASSERT_TRUE(arena.Free(blocks[1]));
    os::Sleep(20);
    EXPECT_FALSE(done) << "two slots free of the three it needs";
    ASSERT_TRUE(arena.Free(blocks[2]));
    waiter.join();

    // A stop ends the wait with nothing gained.
    std::thread stopped([&] { EXPECT_FALSE(arena.WaitForSlots(XResourceBuffer::kPoolSize, wake, stop)); });
    os::Sleep(5);
    stop = true;
    wake.Set();
    stopped.join();
    EXPECT_TRUE(arena.CheckInvariants());
}

TEST_F(ResourceBuffer, FetchesReadyBlocksInOffsetOrder)
{
    XResourceBlock* a = arena.Allocate(10);
    XResourceBlock* b = arena.Allocate(10);
    XResourceBlock* c = arena.Allocate(10);
    EXPECT_EQ(arena.FetchReady(), nullptr);
    arena.Commit(c);
    arena.Commit(b);
    // 'a' is still being filled: the lowest ready block is 'b'.
    EXPECT_EQ(arena.FetchReady(), b);
    EXPECT_EQ(b->state, XResourceBlock::kBusy);
    EXPECT_EQ(arena.FetchReady(), c);
    EXPECT_EQ(arena.FetchReady(), nullptr);
    arena.Commit(a);
    EXPECT_EQ(arena.FetchReady(), a);
}

TEST_F(ResourceBuffer, DropFrontMovesTheStart)
{
    XResourceBlock* block = arena.Allocate(100);
    arena.DropFront(block, 30);
    EXPECT_EQ(block->offset, 30u);
    EXPECT_EQ(block->size, 70);
    XResourceBlock* front = arena.Allocate(30);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->offset, 0u);
    EXPECT_TRUE(arena.CheckInvariants());
}

TEST_F(ResourceBuffer, SignalsItsWaiters)
{
    os::Event ready;
    os::Event space;
    arena.AddReadyWaiter(&ready);
    arena.AddSpaceWaiter(&space);
    // Registration signals once, so the first wait looks at the arena again.
    EXPECT_TRUE(ready.Wait(0));
    EXPECT_TRUE(space.Wait(0));
    // A second registration changes nothing: no extra signal, one list entry.
    arena.AddReadyWaiter(&ready);
    EXPECT_FALSE(ready.Wait(0));

    XResourceBlock* block = arena.Allocate(10);
    EXPECT_FALSE(ready.Wait(0));
    EXPECT_FALSE(space.Wait(0));
    arena.Commit(block);
    EXPECT_TRUE(ready.Wait(0));
    EXPECT_FALSE(space.Wait(0));
    arena.Free(arena.FetchReady());
    EXPECT_TRUE(space.Wait(0));
    EXPECT_FALSE(ready.Wait(0));

    // Removed once, it hears nothing more.
    arena.RemoveReadyWaiter(&ready);
    arena.RemoveSpaceWaiter(&space);
    block = arena.Allocate(10);
    arena.Commit(block);
    arena.Free(arena.FetchReady());
    EXPECT_FALSE(ready.Wait(0));
    EXPECT_FALSE(space.Wait(0));
}

TEST_F(ResourceBuffer, DumpsEverySlot)
{
    XResourceBlock* block = arena.Allocate(10);
    char* text = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    arena.LockedDump(out);
    std::fclose(out);
    const std::string dump(text, length);
    free(text);
    char first[128];
    std::snprintf(first, sizeof(first), "[000] [%p] IN_USE %p<-P N->%p\n", static_cast<void*>(block), nullptr, nullptr);
    EXPECT_EQ(dump.compare(0, std::strlen(first), first), 0) << dump.substr(0, 80);
    EXPECT_NE(dump.find("\n[511] ["), std::string::npos);
    EXPECT_NE(dump.find("] 0 "), std::string::npos) << "a free slot shows 0";
    char last[128];
    std::snprintf(last, sizeof(last), "Head: 0x%08" PRIxPTR " Tail: 0x%08" PRIxPTR " Count: 1\n",
                  reinterpret_cast<uintptr_t>(block), reinterpret_cast<uintptr_t>(block));
    EXPECT_EQ(dump.substr(dump.size() - std::strlen(last)), last);
}

TEST(ResourceBufferInit, OnlyOnceAndNothingBefore)
{
    XResourceBuffer arena;
    EXPECT_EQ(arena.Allocate(0), nullptr) << "an arena never initialised gives nothing";
    EXPECT_EQ(arena.FetchReady(), nullptr);
    ASSERT_TRUE(arena.Init(64));
    EXPECT_FALSE(arena.Init(64));
    EXPECT_EQ(arena.GetCapacity(), 64u);
    EXPECT_EQ(arena.Allocate(65), nullptr);
}

} // namespace
