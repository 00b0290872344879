// Many producers and one consumer on one arena, as the archive threads use it: producers
// allocate (waiting for space), sometimes split a block into pieces, fill and commit; the
// consumer fetches, checks every byte and frees. Run under ThreadSanitizer by the tsan preset.

#include "platform/os/Event.h"
#include "resources/XResourceBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Runs six producer threads against one consumer on a shared arena and checks that blocks keep
// their bytes and that no item arrives twice. A producer allocates a block, may split it, fills
// the pieces with bytes computed from its number and the item, then commits them. The test body is
// the consumer: it recomputes the same bytes, tallies the item and frees the space that producers
// wait for.
constexpr int kProducers = 6;
constexpr int kItemsEach = 1500;
constexpr uint32_t kArenaSize = 48 * 1024;

// The index >> 8 term breaks the 256-byte period of index * 7: for producer 0 and item 0, index 0
// gives 0 but index 256 gives 1, so data shifted by 256 bytes still shows.
uint8_t Pattern(uint32_t producer, int32_t item, uint32_t index)
{
    return static_cast<uint8_t>(producer * 131 + static_cast<uint32_t>(item) * 31 + index * 7 + (index >> 8));
}

void Fill(XResourceBlock* block, uint32_t producer, int32_t item)
{
    // These two fields carry the producer and item to the consumer, which needs them to recompute
    // the pattern.
    block->groupHash = producer;
    block->count = item;
    for (int32_t i = 0; i < block->size; ++i)
        block->address[i] = Pattern(producer, item, static_cast<uint32_t>(i));
}

void Produce(XResourceBuffer& arena, uint32_t producer)
{
    os::Event space;
    const std::atomic<bool> never{false};
    arena.AddSpaceWaiter(&space);
    uint32_t random = producer * 2654435761u + 1;
    auto next = [&random] {
        random = random * 1664525u + 1013904223u;
        // Multiplier and increment are odd, so the lowest bit merely alternates; dropping the low
        // eight bits keeps the % 4 draws from cycling.
        return random >> 8;
    };
    for (int32_t item = 0; item < kItemsEach;) {
        const int pieces = next() % 4 == 0 ? static_cast<int>(2 + next() % 4) : 1;
        uint32_t sizes[5];
        uint32_t total = 0;
        for (int k = 0; k < pieces; ++k) {
            sizes[k] = 1 + next() % 1500;
            total += sizes[k];
        }
        XResourceBlock* block = arena.AllocateWaiting(total, space, never);
        XResourceBlock* split[5];
        // A null result means too few free slots. The block is still whole and owned by this
        // thread, so it waits for space and tries again.
        while (!arena.SplitBlock(block, pieces, sizes, split))
            space.Wait();
        for (int k = 0; k < pieces; ++k)
            Fill(split[k], producer, item + k);
        // Once committed, a piece may be fetched and freed by the consumer at any moment, so all
        // filling has to be finished first.
        for (int k = 0; k < pieces; ++k)
            arena.Commit(split[k]);
        item += pieces;
    }
    // The event is a local, so the arena must drop its pointer before this function returns.
    arena.RemoveSpaceWaiter(&space);
}

TEST(ResourceBufferStress, ManyProducersOneConsumerDeliverEveryBlockWithoutOverlap)
{
    XResourceBuffer arena;
    ASSERT_TRUE(arena.Init(kArenaSize));
    std::vector<std::thread> producers;
    for (uint32_t p = 0; p < kProducers; ++p)
        producers.emplace_back(Produce, std::ref(arena), p);

    // Producers may end on a split: their last batch can overshoot kItemsEach by up to 4.
    std::vector<std::vector<int>> seen(kProducers, std::vector<int>(kItemsEach + 8, 0));
    os::Event ready;
    arena.AddReadyWaiter(&ready);
    int corrupt = 0;
    int broken = 0;
    std::atomic<int> producersDone{0};
    // Joining needs its own thread: producers may be blocked on space that only the consumer loop
    // frees.
    std::thread watcher([&] {
        for (std::thread& producer : producers)
            producer.join();
        producersDone = 1;
        ready.Set();
    });
    for (int received = 0;; ++received) {
        XResourceBlock* block;
        while (!(block = arena.FetchReady())) {
            if (producersDone && !(block = arena.FetchReady()))
                break;
            ready.Wait();
        }
        if (!block)
            break;
        const uint32_t producer = block->groupHash;
        const int32_t item = block->count;
        ASSERT_LT(producer, static_cast<uint32_t>(kProducers));
        ASSERT_LT(item, kItemsEach + 8);
        ++seen[producer][item];
        for (int32_t i = 0; i < block->size; ++i) {
            if (block->address[i] != Pattern(producer, item, static_cast<uint32_t>(i))) {
                ++corrupt;
                break;
            }
        }
        if (received % 64 == 0 && !arena.CheckInvariants())
            ++broken;
        arena.Free(block);
    }
    watcher.join();
    arena.RemoveReadyWaiter(&ready);

    EXPECT_EQ(corrupt, 0) << "blocks overlapped";
    EXPECT_EQ(broken, 0) << "the arena's links were out of order";
    for (int p = 0; p < kProducers; ++p) {
        int delivered = 0;
        for (int item = 0; item < kItemsEach + 8; ++item) {
            EXPECT_LE(seen[p][item], 1) << "producer " << p << " item " << item;
            delivered += seen[p][item];
            // Items from 1500 up exist only where a last batch overshot, so they may be absent but
            // not doubled.
            if (item < kItemsEach) {
                EXPECT_EQ(seen[p][item], 1) << "producer " << p << " item " << item << " never arrived";
            }
        }
        EXPECT_GE(delivered, kItemsEach);
    }
    EXPECT_EQ(arena.GetLinkedCount(), 0);
}

} // namespace
