#include "script/XScriptHeap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

void Fill(void* block, size_t size, unsigned char seed)
{
    auto* bytes = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i);
}

bool Holds(const void* block, size_t size, unsigned char seed)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != static_cast<unsigned char>(seed + i))
            return false;
    return true;
}

struct Move {
    size_t from;
    size_t to;
    bool sameBlock;   // whether the block stays where it was
};

// Within one 16-byte class a block stays put; across classes, and between the pools and the
// system, it moves and keeps the bytes both sizes share.
const Move kMoves[] = {
    {1, 16, true},    {17, 32, true},   {24, 17, true},  {16, 17, false}, {48, 20, false},
    {113, 128, true}, {128, 129, false}, {129, 128, false}, {8, 4000, false}, {4000, 8, false},
    {200, 3000, false}, {3000, 200, false},
};

TEST(XScriptHeap, AReallocatedBlockKeepsTheBytesBothSizesShare)
{
    XScriptHeap heap;
    for (const Move& move : kMoves) {
        void* block = heap.Reallocate(nullptr, 0, move.from);
        ASSERT_NE(block, nullptr);
        Fill(block, move.from, static_cast<unsigned char>(move.from));
        void* moved = heap.Reallocate(block, move.from, move.to);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved == block, move.sameBlock) << move.from << " -> " << move.to;
        EXPECT_TRUE(Holds(moved, std::min(move.from, move.to), static_cast<unsigned char>(move.from)))
            << move.from << " -> " << move.to;
        Fill(moved, move.to, 0);   // the whole new size is writable
        heap.Free(moved, move.to);
    }
}

TEST(XScriptHeap, BlocksOfEverySizeStayApartAndComeBackAfterRelease)
{
    XScriptHeap heap;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::pair<void*, size_t>> blocks;
        for (size_t size = 1; size <= 300; ++size) {
            void* block = heap.Reallocate(nullptr, 0, size);
            ASSERT_NE(block, nullptr);
            Fill(block, size, static_cast<unsigned char>(size));
            blocks.emplace_back(block, size);
        }
        for (const auto& [block, size] : blocks)
            EXPECT_TRUE(Holds(block, size, static_cast<unsigned char>(size))) << size;
        for (const auto& [block, size] : blocks)
            heap.Free(block, size);
        heap.Release();   // the next round starts on fresh pages
    }
}

}  // namespace
