/*
 * Exercises a growable array template from outside, through its count, capacity, data pointer and
 * contents. Two tables pin the exact capacities that single additions and explicit reservations
 * lead to, and loops replay their rows. The other tests cover alignment, resizing, removal,
 * clearing, copying, moving and a refused allocation, each on arrays of its own, so they can run
 * in any order. Tests with string elements compare the number of live string blocks with a count
 * taken at their start, which shows whether elements are constructed and destroyed in step with
 * the array's size.
 */
#include "core/TArray.h"

#include "core/XString.h"
#include "support/ExceptionKind.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Capacity of an array grown one element at a time, after 'count' elements.
struct GrowthCase {
    int count;
    int capacity;
};

// The first element gets a block of exactly 1. After that the capacity is rounded up to a multiple
// of a step that grows with the size: 4 up to 32, 8 up to 64, 16 up to 128, then 32. So 33
// elements give 40, 65 give 80 and 129 give 160. Rows must be in ascending count, because one
// array grows through the whole table.
const GrowthCase kGrowth[] = {
    {1, 1},    {2, 4},    {4, 4},    {5, 8},    {9, 12},   {32, 32},  {33, 40},
    {40, 40},  {41, 48},  {64, 64},  {65, 80},  {81, 96},  {128, 128}, {129, 160},
};

TEST(TArray, GrowthSequenceOneElementAtATime)
{
    TArray<int> array;
    int next = 0;
    for (const GrowthCase& c : kGrowth) {
        while (array.GetCount() < c.count)
            array.Add(next++);
        EXPECT_EQ(array.GetCapacity(), c.capacity) << "count " << c.count;
    }
    for (int i = 0; i < array.GetCount(); ++i)
        ASSERT_EQ(array[i], i);
}

TEST(TArray, EachGrowthAddsAnEighthToAQuarter)
{
    TArray<uint16_t> array;
    int previous = 0;
    for (int i = 0; i < 200000; ++i) {
        *array.AddZeroed() = static_cast<uint16_t>(i);
        const int capacity = array.GetCapacity();
        // From 16 on, a growth must add between an eighth and a quarter of the old capacity: 64 to
        // 80 adds 16, exactly a quarter, while 56 to 64 adds 8, a seventh. The stored values wrap
        // at 65536, which does no harm because they are not read back.
        if (capacity != previous && previous >= 16) {  // below 16 the step of 4 is more
            const int added = capacity - previous;
            ASSERT_GE(added * 8, previous) << previous << " -> " << capacity;
            ASSERT_LE(added * 4, previous) << previous << " -> " << capacity;
        }
        previous = capacity;
    }
}

struct ReserveCase {
    int initialCount;  // elements added one by one before the call
    int n;
    // Zero selects the automatic step for the requested size; another value is used as the step
    // itself.
    int step;
    int capacity;
};

const ReserveCase kReserve[] = {
    {0, 1, 0, 1},      // an empty array allocates exactly what is asked
    {0, 10, 0, 10},
    {0, 3, 16, 16},    // or the step when that is larger, without rounding
    {0, 20, 16, 20},
    {1, 11, 5, 15},    // a given step rounds the size up to its multiple
    {1, 33, 0, 40},    // automatic steps: 8 for 33..64
    {1, 100, 0, 112},  // 16 for 65..128
    {4, 3, 0, 4},      // never shrinks
};

TEST(TArray, ReserveRule)
{
    for (const ReserveCase& c : kReserve) {
        TArray<int> array;
        for (int i = 0; i < c.initialCount; ++i)
            array.Add(i);
        array.Reserve(c.n, c.step);
        EXPECT_EQ(array.GetCapacity(), c.capacity) << c.initialCount << " " << c.n << " " << c.step;
        // Reserving changes room, not contents: the count and the elements must survive the move
        // to a new block.
        EXPECT_EQ(array.GetCount(), c.initialCount);
        for (int i = 0; i < c.initialCount; ++i)
            EXPECT_EQ(array[i], i);
    }
}

TEST(TArray, BlocksAreSixteenByteAligned)
{
    TArray<char> array;
    for (int i = 0; i < 100; ++i) {
        array.Add('x');
        ASSERT_EQ(reinterpret_cast<uintptr_t>(array.GetData()) % 16, 0u);
    }
}

TEST(TArray, SetSizeZeroFreesAndTheNextAddStartsAtOne)
{
    TArray<int> array;
    array.SetSize(50);
    array.SetSize(0);
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.GetCapacity(), 0);
    *array.AddZeroed() = 7;
    EXPECT_EQ(array.GetCapacity(), 1);
    EXPECT_EQ(array[0], 7);
}

TEST(TArray, SetSizeZeroFillsPlainElements)
{
    TArray<int> array;
    for (int i = 1; i <= 5; ++i)
        array.Add(i);
    array.SetSize(2);
    // Slots 2 to 4 held 3, 4 and 5 before the cut to two elements, so growing again must not bring
    // those old values back.
    array.SetSize(40);
    EXPECT_EQ(array[0], 1);
    EXPECT_EQ(array[1], 2);
    for (int i = 2; i < 40; ++i)
        ASSERT_EQ(array[i], 0) << i;
}

TEST(TArray, StringElementsAreConstructedAndDestroyed)
{
    const long before = StringHeapLiveBlocks();
    {
        TArray<XString> array;
        array.SetSize(3);
        for (const XString& s : array)
            EXPECT_TRUE(s.UsesSharedEmptyRecord());
        array[0] = "zero";
        array[2] = "two";
        // Writing at index 5 of a three-element array also constructs elements 3 and 4 as empty
        // strings. Empty strings own no heap block, so the live blocks are those of "zero", "two"
        // and "five".
        array.SetAtGrow(5, XString("five"));
        EXPECT_EQ(array.GetCount(), 6);
        EXPECT_TRUE(array[4].IsEmpty());
        EXPECT_EQ(StringHeapLiveBlocks() - before, 3);
        array.SetSize(2);  // destroys "two" and "five"
        EXPECT_EQ(StringHeapLiveBlocks() - before, 1);
        *array.AddNew() = "new";
        EXPECT_STREQ(array[2].GetText(), "new");
        array.Clear();  // gives the texts back and keeps the block
        EXPECT_EQ(StringHeapLiveBlocks() - before, 0);
        EXPECT_NE(array.GetData(), nullptr);
        array.Add(XString("again"));
        array.RemoveAt(0);
        EXPECT_EQ(StringHeapLiveBlocks() - before, 0);
        // Leaves one live text in the array at the end of the scope, so the final count also
        // checks the destructor.
        array.Add(XString("kept"));
    }
    EXPECT_EQ(StringHeapLiveBlocks(), before);
}

TEST(TArray, SetAtGrowWithAValueFromTheSameArray)
{
    TArray<XString> array;
    array.Add(XString("first"));
    // The value lives in the block that this growth replaces.
    array.SetAtGrow(20, array[0]);
    EXPECT_STREQ(array[20].GetText(), "first");
    EXPECT_STREQ(array[0].GetText(), "first");
}

TEST(TArray, FindAndAddUnique)
{
    TArray<int> array;
    for (int v : {5, 3, 5, 5, 9})
        array.Add(v);
    int index = -1;
    EXPECT_TRUE(array.Find(5, &index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(array.Find(4));
    // A value already present returns its existing index, here 4 for 9 and 1 for 3. The missing 4
    // is appended at index 5, so three calls add one element.
    EXPECT_EQ(array.AddUnique(9), 4);
    EXPECT_EQ(array.AddUnique(3), 1);
    EXPECT_EQ(array.AddUnique(4), 5);
    EXPECT_EQ(array.GetCount(), 6);
}

TEST(TArray, RemoveAtMovesTheTailDown)
{
    struct Case {
        int index;
        int n;
        bool removed;
        std::vector<int> left;
    };
    // A range must fit completely or nothing is removed: index 4 with two elements reaches past
    // the end and is refused, not shortened. Removing zero elements is accepted at index 5, the
    // end, but not at 6.
    const Case cases[] = {
        {0, 1, true, {1, 2, 3, 4}},
        {1, 2, true, {0, 3, 4}},
        {3, 2, true, {0, 1, 2}},
        {5, 0, true, {0, 1, 2, 3, 4}},
        {4, 2, false, {0, 1, 2, 3, 4}},
        {-1, 1, false, {0, 1, 2, 3, 4}},
        {6, 0, false, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        TArray<int> array;
        for (int i = 0; i < 5; ++i)
            array.Add(i);
        EXPECT_EQ(array.RemoveAt(c.index, c.n), c.removed) << c.index << "," << c.n;
        EXPECT_EQ(std::vector<int>(array.begin(), array.end()), c.left) << c.index << "," << c.n;
    }
}

TEST(TArray, ClearKeepsTheBlockAndZeroesTheSlots)
{
    TArray<int> array;
    for (int i = 1; i <= 3; ++i)
        array.Add(i);
    const int* block = array.GetData();
    array.Clear();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.GetCapacity(), 4);
    // Reading past the count of 0 is valid here because the block was kept with its capacity of 4.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(block[i], 0);
}

TEST(TArray, CopiesAreDeepAndMovesTakeTheBlock)
{
    TArray<XString> a;
    a.Add(XString("one"));
    a.Add(XString("two"));
    TArray<XString> b(a);
    b[0] = "changed";
    EXPECT_STREQ(a[0].GetText(), "one");
    // The copy allocates just its two elements, although the source had grown to a capacity of 4.
    EXPECT_EQ(b.GetCapacity(), 2);
    a = b;
    EXPECT_STREQ(a[0].GetText(), "changed");
    const XString* block = b.GetData();
    TArray<XString> c(std::move(b));
    EXPECT_EQ(c.GetData(), block);
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_EQ(b.GetData(), nullptr);
}

TEST(TArray, ImpossibleSizeThrowsOutOfMemory)
{
    TArray<double> array;
    array.Add(1.0);
    // The failed reservation must leave the array as it was, with its one element readable.
    EXPECT_EQ(ExceptionKindOf([&] { array.Reserve(INT32_MAX); }), QDV_EXCEPTION_OUT_OF_MEMORY);
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array[0], 1.0);
}

} // namespace
