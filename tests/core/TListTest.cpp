/*
 * Checks the linked list TList from outside: how nodes are laid out and taken from blocks, how
 * links survive removals, and when values are destroyed. Two helpers copy a list into a vector,
 * one through its iterators and one back from the tail, so that both link directions can be
 * compared with plain vectors. Destruction is watched outside the list, through a counter or the
 * number of live string blocks.
 */
#include "core/TList.h"

#include "core/TAutoPtr.h"
#include "core/XString.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Values(const TList<int>& list)
{
    std::vector<int> values;
    for (int v : list)
        values.push_back(v);
    return values;
}

// Follows prev from the tail until null, which shows a wrong back link that a forward walk would
// miss.
std::vector<int> ValuesBackwards(const TList<int>& list)
{
    std::vector<int> values;
    for (auto* node = list.GetTail(); node; node = node->prev)
        values.push_back(node->value);
    return values;
}

TEST(TList, NodeIsTwoLinksAndTheValue)
{
    // Three 4-byte words with 4-byte pointers; three pointer words here.
    EXPECT_EQ(sizeof(TList<int>::Node), 3 * sizeof(void*));
    // A block's link to the previous block takes one pointer, more only for aligned nodes.
    EXPECT_EQ(XPlex::HeaderBytes(alignof(TList<int>::Node)), sizeof(void*));
    // The value's alignment passes on to the node, so the block header has to grow to 16 bytes or
    // the first node behind it would start off the boundary.
    struct alignas(16) Aligned {
        float v[4];
    };
    EXPECT_EQ(XPlex::HeaderBytes(alignof(TList<Aligned>::Node)), 16u);
    TList<Aligned> aligned;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&aligned.AddTail(Aligned{})->value) % 16, 0u);
}

TEST(TList, NodesComeFromBlocksOfTenAndAllGoBackTogether)
{
    struct Case {
        int added;
        int blocks;
    };
    // The counts sit on both sides of a full block: 10 nodes fill one, the 11th needs a second and
    // the 21st a third.
    const Case cases[] = {{1, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}};
    for (const Case& c : cases) {
        TList<int> list;
        for (int i = 0; i < c.added; ++i)
            list.AddTail(i);
        EXPECT_EQ(list.GetBlockCount(), c.blocks) << c.added;
        // Nodes go one at a time without RemoveAll, so taking out the last one must itself release
        // the blocks.
        while (list.GetHead())
            list.RemoveNode(list.GetHead());
        EXPECT_EQ(list.GetBlockCount(), 0) << c.added;
        EXPECT_EQ(list.GetCount(), 0);
    }
}

TEST(TList, NodesAreTakenInMemoryOrderAndReused)
{
    TList<int> list;
    auto* first = list.AddTail(1);
    auto* second = list.AddTail(2);
    EXPECT_EQ(second, first + 1);
    // The second node stays in the list on purpose: an empty list gives its blocks back, and then
    // no freed node would be left to reuse.
    list.RemoveNode(first);
    EXPECT_EQ(list.AddTail(3), first);  // the freed node comes back first
    EXPECT_EQ(list.GetBlockCount(), 1);
}

TEST(TList, RemoveNodeRepairsTheLinks)
{
    struct Case {
        int removeAt;
        std::vector<int> left;
    };
    // Covers head, inner node and tail. Values equal their indexes, so removing index 2 from 0, 1,
    // 2, 3 leaves 0, 1, 3.
    const Case cases[] = {{0, {1, 2, 3}}, {2, {0, 1, 3}}, {3, {0, 1, 2}}};
    for (const Case& c : cases) {
        TList<int> list;
        for (int i = 0; i < 4; ++i)
            list.AddTail(i);
        list.RemoveNode(list.FindIndex(c.removeAt));
        EXPECT_EQ(Values(list), c.left) << c.removeAt;
        std::vector<int> backwards(c.left.rbegin(), c.left.rend());
        EXPECT_EQ(ValuesBackwards(list), backwards) << c.removeAt;
        EXPECT_EQ(list.GetCount(), 3);
    }
    TList<int> single;
    single.RemoveNode(single.AddTail(5));
    EXPECT_EQ(single.GetHead(), nullptr);
    EXPECT_EQ(single.GetTail(), nullptr);
}

TEST(TList, FindIndex)
{
    TList<int> list;
    EXPECT_EQ(list.FindIndex(0), nullptr);
    // Twelve nodes need two blocks, so a lookup also has to cross from one block to the next.
    for (int i = 0; i < 12; ++i)
        list.AddTail(i * 10);
    EXPECT_EQ(list.FindIndex(0), list.GetHead());
    EXPECT_EQ(list.FindIndex(11), list.GetTail());
    EXPECT_EQ(list.FindIndex(7)->value, 70);
    EXPECT_EQ(list.FindIndex(12), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
}

// The destructor writes through the pointer, so the counter has to outlive each object.
struct Counted {
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    virtual ~Counted() { ++*destroyed; }
    int* destroyed;
};

TEST(TList, ListOfOwnedPointersDeletesItsObjects)
{
    int destroyed = 0;
    {
        TList<TAutoPtr<Counted>> list;
        TAutoPtr<Counted> source(new Counted(&destroyed));
        list.AddTail(std::move(source));
        EXPECT_EQ(source.Get(), nullptr);  // filling the node took the object
        for (int i = 0; i < 11; ++i)
            list.AddTail(TAutoPtr<Counted>(new Counted(&destroyed)));
        list.RemoveNode(list.FindIndex(3));
        EXPECT_EQ(destroyed, 1);
        list.RemoveAll();
        EXPECT_EQ(destroyed, 12);
        EXPECT_EQ(list.GetBlockCount(), 0);
        // This object is left to the list's destructor, which takes the count from 12 to 13.
        list.AddTail(TAutoPtr<Counted>(new Counted(&destroyed)));
    }
    EXPECT_EQ(destroyed, 13);
}

TEST(TList, StringValuesGiveTheirTextBack)
{
    // Counts are compared with this starting value, so strings alive elsewhere do not matter.
    const long before = StringHeapLiveBlocks();
    {
        TList<XString> list;
        for (const char* text : {"a", "bb", "ccc"})
            list.AddTail(XString(text));
        EXPECT_STREQ(list.FindIndex(1)->value.GetText(), "bb");
        list.RemoveNode(list.GetHead());
        EXPECT_EQ(StringHeapLiveBlocks() - before, 2);
    }
    EXPECT_EQ(StringHeapLiveBlocks(), before);
}

} // namespace
