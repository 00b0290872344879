/*
 * Checks a chained hash map against fixed tables, the standard ordered map and a small model of
 * its walk order. The tables fix how an entry count becomes a bucket count and at which counts the
 * map grows or shrinks; later tests reach those limits through insertions and removals. A busy
 * counter holds back rehashing, and several tests raise it to crowd entries into 17 buckets, where
 * they spill from a bucket's slots into overflow chains. Random runs use fixed seeds, so a failure
 * repeats.
 */
#include "core/THashMap.h"

#include "core/XString.h"
#include "support/ExceptionKind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <random>
#include <vector>

namespace {

using UIntMap = THashMap<uint32_t, int>;

struct BucketCase {
    int count;
    uint32_t buckets;
};

// The count is divided by the optimal load of 0.75, truncated, and raised to the next prime in the
// map's own table, with 17 as the least. For 1000 entries that is 1333, then 1627, so the table
// does not hold each prime in between.
const BucketCase kBucketCounts[] = {
    {0, 17},
    {12, 17},
    {13, 17},          // 13 / 0.75 = 17.3 truncates to 17
    {14, 23},          // 18.7 truncates to 18; the first prime not below 18 is 23
    {39, 53},
    {1000, 1627},
    {9987066, 13316089},  // the last prime of the table
    {15000000, 20000000}, // past the table the wanted count itself
};

TEST(THashMap, NodeHoldsKeyValueLinkAndHash)
{
    // 16 bytes with 4-byte pointers; the link is a native pointer here.
    constexpr size_t kWord = sizeof(void*);
    // The sum is rounded up to a whole pointer word: with 8-byte pointers 4 + 4 + 8 + 4 = 20
    // becomes 24, and with 4-byte pointers it is 16 with no padding.
    EXPECT_EQ(sizeof(UIntMap::Node), (4 + 4 + kWord + 4 + kWord - 1) / kWord * kWord);
}

TEST(THashMap, ComputeBucketCount)
{
    UIntMap map;
    for (const BucketCase& c : kBucketCounts)
        EXPECT_EQ(map.ComputeBucketCount(c.count), c.buckets) << c.count;
}

struct ThresholdCase {
    uint32_t buckets;
    int high;
    int low;
};

// High is the bucket count times 2.25 and low is the count times 0.25, both truncated: 83 buckets
// give 186.75 and 20.75, so 186 and 20. A low of 0 turns shrinking off.
const ThresholdCase kThresholds[] = {
    {17, 38, 0},    // 17 x 0.25 = 4 is under 17: no shrinking
    {53, 119, 0},
    {67, 150, 0},   // 16.75
    {83, 186, 20},  // from 68 buckets on, the table shrinks
    {1627, 3660, 406},
};

TEST(THashMap, Thresholds)
{
    for (const ThresholdCase& c : kThresholds) {
        UIntMap map(c.buckets);
        EXPECT_EQ(map.GetHighThreshold(), c.high) << c.buckets;
        EXPECT_EQ(map.GetLowThreshold(), c.low) << c.buckets;
    }
}

TEST(THashMap, GrowsOnThe39thEntry)
{
    UIntMap map;
    EXPECT_FALSE(map.HasBuckets());
    for (uint32_t key = 1; key <= 38; ++key)
        map.SetAt(key, static_cast<int>(key));
    EXPECT_EQ(map.GetBucketCount(), 17u);
    // 38 entries are exactly the high threshold of 17 buckets and still fit. The 39th passes it,
    // and 39 / 0.75 = 52 leads to 53 buckets.
    map.SetAt(39, 39);
    EXPECT_EQ(map.GetBucketCount(), 53u);
    for (uint32_t key = 1; key <= 39; ++key) {
        int value = 0;
        ASSERT_TRUE(map.Lookup(key, value)) << key;
        EXPECT_EQ(value, static_cast<int>(key));
    }
}

TEST(THashMap, ShrinksOnlyFrom68BucketsOn)
{
    UIntMap map;
    for (uint32_t key = 0; key < 119; ++key)
        map.SetAt(key, 0);
    EXPECT_EQ(map.GetBucketCount(), 53u);  // 119 entries fit under 53 x 2.25
    for (uint32_t key = 0; key < 118; ++key)
        map.RemoveKey(key);
    EXPECT_EQ(map.GetBucketCount(), 53u);  // never shrinks below 68 buckets
    // Key 118 is still present, so this fill ends at 201 entries. Growth comes at the 120th, which
    // asks for 120 / 0.75 = 160 buckets, enough to have a low threshold above 0.
    for (uint32_t key = 200; key < 400; ++key)
        map.SetAt(key, 0);
    const uint32_t grown = map.GetBucketCount();
    ASSERT_GE(grown, 68u);
    const int low = map.GetLowThreshold();
    ASSERT_GT(low, 0);
    // Remove down to the low threshold: still no shrink; one more and it shrinks.
    uint32_t key = 200;
    while (map.GetCount() > low)
        map.RemoveKey(key++);
    EXPECT_EQ(map.GetBucketCount(), grown);
    map.RemoveKey(key++);
    // The new size is computed from the count after the removal, one below the low threshold.
    EXPECT_EQ(map.GetBucketCount(), map.ComputeBucketCount(low - 1));
    EXPECT_LT(map.GetBucketCount(), grown);
}

TEST(THashMap, BusyCounterStopsRehashing)
{
    UIntMap map;
    map.RaiseBusy();
    for (uint32_t key = 0; key < 500; ++key)
        map.SetAt(key, 1);
    EXPECT_EQ(map.GetBucketCount(), 17u);
    map.LowerBusy();
    // The insertion after the counter is lowered makes up for the growth held back: it sizes the
    // table for all 501 entries at once.
    map.SetAt(1000, 1);
    EXPECT_EQ(map.GetBucketCount(), map.ComputeBucketCount(501));
}

TEST(THashMap, StringKeysIgnoreCase)
{
    THashMap<XString, int> map;
    map.SetAt("Global_Tex", 1);
    // Equal to the first key apart from case, so it replaces the value and adds no entry.
    map.SetAt("GLOBAL_TEX", 2);
    map.SetAt("Interface_Bins", 3);
    EXPECT_EQ(map.GetCount(), 2);
    int value = 0;
    ASSERT_TRUE(map.Lookup("global_tex", value));
    EXPECT_EQ(value, 2);
    auto* node = map.Find("INTERFACE_bins");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->key.GetText(), "Interface_Bins");  // the first spelling is kept
    EXPECT_EQ(node->hash, HashNameNoCase("interface_bins"));
    EXPECT_FALSE(map.Lookup("Global", value));
    EXPECT_TRUE(map.RemoveKey("global_TEX"));
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(THashMap, NodesComeFromBlocksOfTen)
{
    UIntMap map;
    for (uint32_t key = 0; key < 10; ++key)
        map.SetAt(key, 0);
    EXPECT_EQ(map.GetBlockCount(), 1);
    // The eleventh node needs a second block. Once the last node is gone both blocks are freed,
    // while the bucket array stays.
    map.SetAt(10, 0);
    EXPECT_EQ(map.GetBlockCount(), 2);
    for (uint32_t key = 0; key <= 10; ++key)
        map.RemoveKey(key);
    EXPECT_EQ(map.GetBlockCount(), 0);
    EXPECT_TRUE(map.HasBuckets());
}

TEST(THashMap, RemoveAllFreesEverythingAndKeepsTheBucketCount)
{
    const long before = StringHeapLiveBlocks();
    THashMap<XString, XString> map;
    for (int i = 0; i < 100; ++i) {
        XString name;
        name.Format("name%d", i);
        map.SetAt(name.GetText(), name);
    }
    const uint32_t buckets = map.GetBucketCount();
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_FALSE(map.HasBuckets());
    EXPECT_EQ(map.GetBlockCount(), 0);
    // The bucket array is freed but its size is remembered, so the next insertion allocates the
    // same number of buckets instead of starting again at 17.
    EXPECT_EQ(map.GetBucketCount(), buckets);
    EXPECT_EQ(StringHeapLiveBlocks(), before);  // keys and values both gave their text back
    map.SetAt("again", XString("x"));
    EXPECT_TRUE(map.HasBuckets());
    EXPECT_EQ(map.GetBucketCount(), buckets);
}

TEST(THashMap, ForEachMayRemoveTheNodeItIsGiven)
{
    UIntMap map;
    for (uint32_t key = 0; key < 300; ++key)
        map.SetAt(key, static_cast<int>(key));
    const uint32_t buckets = map.GetBucketCount();
    int seen = 0;
    map.ForEach([&](UIntMap::Node& node) {
        ++seen;
        if (node.key % 3 != 0)
            map.RemoveKey(node.key);
    });
    EXPECT_EQ(seen, 300);
    EXPECT_EQ(map.GetCount(), 100);
    EXPECT_EQ(map.GetBucketCount(), buckets);  // busy while walking
    int sum = 0;
    // Goes through the const overload. Each value equals its key and the survivors are multiples
    // of 3, so any wrongly kept entry would make the sum positive.
    static_cast<const UIntMap&>(map).ForEach([&](const UIntMap::Node& node) { sum += node.value % 3; });
    EXPECT_EQ(sum, 0);
}

TEST(THashMap, AgreesWithAnOrderedMapUnderRandomChanges)
{
    std::mt19937 random(7);
    UIntMap map;
    std::map<uint32_t, int> oracle;
    for (int step = 0; step < 20000; ++step) {
        const uint32_t key = random() % 2000;
        if (random() % 3 == 0) {
            // The return value must tell whether the key was present, just as the erase count of
            // the ordered map does.
            EXPECT_EQ(map.RemoveKey(key), oracle.erase(key) == 1);
        } else {
            map.SetAt(key, step);
            oracle[key] = step;
        }
    }
    ASSERT_EQ(map.GetCount(), static_cast<int>(oracle.size()));
    for (const auto& [key, value] : oracle) {
        int found = -1;
        ASSERT_TRUE(map.Lookup(key, found)) << key;
        EXPECT_EQ(found, value);
    }
}

// A table of plain chains, each pushed at the front and rehashed chain by chain: the order in
// which the table must walk its entries, however it lays them out.
class FrontPushedChains {
public:
    explicit FrontPushedChains(uint32_t buckets) : m_chains(buckets) {}
    // Does not look for duplicates, so the caller must add a key just once; the random test checks
    // the map first.
    void Add(uint32_t key) { m_chains[key % m_chains.size()].push_front(key); }
    void Remove(uint32_t key) { m_chains[key % m_chains.size()].remove(key); }
    // Walks the old chains from front to back and pushes each key at the front, so keys that stay
    // together change places. Keys 0 and 901 share bucket 0 under both 17 and 53 buckets: the
    // chain 901, 0 becomes 0, 901. The map has to show the same reversal after a rehash.
    void Rehash(uint32_t buckets)
    {
        std::vector<std::list<uint32_t>> chains(buckets);
        for (const auto& chain : m_chains)
            for (uint32_t key : chain)
                chains[key % buckets].push_front(key);
        m_chains.swap(chains);
    }
    uint32_t GetBucketCount() const { return static_cast<uint32_t>(m_chains.size()); }
    std::vector<uint32_t> Order() const
    {
        std::vector<uint32_t> keys;
        for (const auto& chain : m_chains)
            keys.insert(keys.end(), chain.begin(), chain.end());
        return keys;
    }

private:
    std::vector<std::list<uint32_t>> m_chains;
};

std::vector<uint32_t> WalkOrder(const UIntMap& map)
{
    std::vector<uint32_t> keys;
    map.ForEach([&](const UIntMap::Node& node) { keys.push_back(node.key); });
    return keys;
}

// Many keys a bucket, so that buckets run past their slots into overflow chains, then removals
// from slots and from chains while the table grows, shrinks and is held busy.
TEST(THashMap, WalksInTheOrderOfFrontPushedChainsThroughGrowthShrinkAndBusy)
{
    std::mt19937 random(11);
    UIntMap map;
    FrontPushedChains model(map.GetBucketCount());
    std::vector<uint32_t> present;
    // Runs after the key has been added to or removed from the model, so a rehash reorders the
    // chains with that change already in them. Calling it before the change would put a new key at
    // a different place in the order.
    auto follow = [&] {
        if (map.GetBucketCount() != model.GetBucketCount())
            model.Rehash(map.GetBucketCount());
    };
    int overflowSeen = 0;
    map.RaiseBusy();  // 17 buckets for the first 1500 steps: long overflow chains
    for (int step = 0; step < 6000; ++step) {
        if (step == 1500)
            map.LowerBusy();
        // Three steps in five try to add until step 3000, then one in four, so the table first
        // fills and later drains far enough to shrink.
        const bool add = step < 3000 ? random() % 5 < 3 : random() % 4 == 0;
        if (add || present.empty()) {
            const uint32_t key = random() % 1500;
            // A key already present is skipped, because setting it again would replace a value in
            // the map but push a second copy into the model.
            if (map.Find(key))
                continue;
            map.SetAt(key, step);
            model.Add(key);
            present.push_back(key);
        } else {
            const size_t at = random() % present.size();
            ASSERT_TRUE(map.RemoveKey(present[at]));
            model.Remove(present[at]);
            present.erase(present.begin() + static_cast<long>(at));
        }
        follow();
        for (uint32_t b = 0; b < map.GetBucketCount(); ++b)
            overflowSeen = std::max(overflowSeen, map.GetOverflowCount(b));
        // Comparing the complete order is costly, so it is done on multiples of 25 and once more
        // after the loop.
        if (step % 25 == 0) {
            ASSERT_EQ(WalkOrder(map), model.Order()) << "step " << step;
        }
    }
    EXPECT_EQ(WalkOrder(map), model.Order());
    EXPECT_GT(overflowSeen, 10);
    EXPECT_EQ(map.GetCount(), static_cast<int>(present.size()));
    for (uint32_t key : present)
        EXPECT_NE(map.Find(key), nullptr) << key;
}

// Removing every node of crowded buckets while walking them: slots refill from the overflow
// chains behind the walk, and every node is still seen once.
TEST(THashMap, ForEachRemovesFromCrowdedBuckets)
{
    UIntMap map;
    map.RaiseBusy();
    for (uint32_t key = 0; key < 17 * 12; ++key)
        map.SetAt(key, static_cast<int>(key));
    // Lowering the counter does not rehash by itself: 204 entries stay in 17 buckets, far above
    // the threshold of 38, so the walk below starts on crowded buckets.
    map.LowerBusy();
    ASSERT_EQ(map.GetBucketCount(), 17u);
    // Bucket 5 holds the twelve keys 5, 22, 39 and so on up to 192. Four fit in its slots and
    // eight overflow.
    ASSERT_EQ(map.GetOverflowCount(5), 8);
    std::vector<uint32_t> seen;
    map.ForEach([&](UIntMap::Node& node) {
        seen.push_back(node.key);
        if (node.key % 2 == 0)
            map.RemoveKey(node.key);
    });
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 17u * 12);
    for (uint32_t key = 0; key < seen.size(); ++key)
        EXPECT_EQ(seen[key], key);
    EXPECT_EQ(map.GetCount(), 17 * 6);
    for (uint32_t key = 0; key < 17 * 12; ++key)
        EXPECT_EQ(map.Find(key) != nullptr, key % 2 == 1) << key;
    // Six of the twelve keys in bucket 5 are odd and remain. Four of them fill the slots again,
    // which leaves two in the overflow chain.
    EXPECT_EQ(map.GetOverflowCount(5), 2);
}

// Keys that share a hash bucket and a slot hash only by their text: the slots compare keys too.
TEST(THashMap, EqualHashesDifferentKeys)
{
    struct SameHash {
        using ArgType = uint32_t;
        static uint32_t Hash(uint32_t) { return 0; }  // also the hash an unused slot holds
        static bool Equal(uint32_t a, uint32_t b) { return a == b; }
    };
    THashMap<uint32_t, int, SameHash> map;
    // Nine keys in one bucket are more than its four slots, so both the slots and the overflow
    // chain must tell equal hashes apart by key.
    for (uint32_t key = 1; key <= 9; ++key) {
        EXPECT_EQ(map.Find(key), nullptr);
        map.SetAt(key, static_cast<int>(key) * 10);
    }
    for (uint32_t key = 1; key <= 9; ++key) {
        int value = 0;
        ASSERT_TRUE(map.Lookup(key, value)) << key;
        EXPECT_EQ(value, static_cast<int>(key) * 10);
    }
    // Key 10 was not inserted but has the same hash as the others, so a removal that trusted the
    // hash alone would take a wrong entry.
    EXPECT_FALSE(map.RemoveKey(10));
    for (uint32_t key = 1; key <= 9; ++key)
        EXPECT_TRUE(map.RemoveKey(key)) << key;
    EXPECT_EQ(map.Find(3), nullptr);
}

TEST(THashMap, SetLoadFactorsRehashesWhenAsked)
{
    UIntMap map;
    for (uint32_t key = 0; key < 30; ++key)
        map.SetAt(key, 0);
    // The arguments are the optimal, low and high loads. Without the rehash flag just the
    // thresholds change: the high one becomes 17 x 1.0 = 17, and the 30 entries stay in 17 buckets
    // although they exceed it.
    map.SetLoadFactors(0.5f, 0.1f, 1.0f, false);
    EXPECT_EQ(map.GetBucketCount(), 17u);
    EXPECT_EQ(map.GetHighThreshold(), 17);
    map.SetLoadFactors(0.5f, 0.1f, 1.0f, true);
    EXPECT_EQ(map.GetBucketCount(), 67u);  // 30 / 0.5 = 60 -> 67
}

TEST(THashMap, TooManyBucketsThrowOutOfMemory)
{
    UIntMap map;
    map.SetAt(1, 1);
    for (uint32_t count : {1u << 30, 0xFFFFFFFFu}) {
        EXPECT_EQ(ExceptionKindOf([&] { map.Rehash(count); }), QDV_EXCEPTION_OUT_OF_MEMORY) << count;
        int value = 0;
        EXPECT_TRUE(map.Lookup(1, value));  // the table is untouched
        EXPECT_EQ(map.GetBucketCount(), 17u);
    }
    // An optimal load so small that the wanted count passes every limit.
    UIntMap tiny;
    tiny.SetLoadFactors(1e-9f, 0.0f, 2.25f, false);
    for (uint32_t key = 0; key < 38; ++key)
        tiny.SetAt(key, 0);
    // The 39th entry passes the high threshold of 38, and 39 / 1e-9 asks for about 39 billion
    // buckets, more than 32 bits can count. The request must end in the exception, not in a
    // wrapped small size, and the bucket count stays 17.
    EXPECT_EQ(ExceptionKindOf([&] { tiny.SetAt(38, 0); }), QDV_EXCEPTION_OUT_OF_MEMORY);
    EXPECT_EQ(tiny.GetBucketCount(), 17u);
}

} // namespace
