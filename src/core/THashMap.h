#pragma once
// THashMap, the engine's chained hash table. Nodes {key, value, next, hash} come from XPlex
// blocks of 'blockSize' nodes and keep the key's full 32-bit hash, so rehashing never hashes a
// key again and lookups compare hashes before keys; a node's bucket is hash % bucketCount.
// A bucket is one cache line: the hashes of its first four nodes beside pointers to them, then a
// chain of any further nodes. At 2 entries a bucket most lookups then read that line and the one
// node they want, with no branch on where the key sits, instead of walking a chain through nodes
// that wait on each other (a chain's length changes from lookup to lookup and stalls the
// processor each time). A bucket's nodes in order (overflow chain first, then the slots from the
// last to the first) are, newest first, what a chain pushed at the front would hold, so walks
// see the entries in the order they always had.
// The bucket array is allocated on the first SetAt at the remembered bucket count. The table
// grows when the count passes bucketCount x maximum load and shrinks when it falls below
// bucketCount x minimum load (only once that product reaches 17), each time to the prime
// count that ComputeBucketCount gives; while the busy counter is raised it never rehashes. Every
// table of the program uses 17 buckets and the factors 0.75, 0.25 and 2.25 with blocks of 10.
// A failed allocation, or a bucket array of 2^30 buckets or more, throws QDV_EXCEPTION_TYPE 0.
// Not synchronised.

#include "core/THashKeyTraits.h"
#include "core/XMemory.h"
#include "core/XPlex.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The non-template parts every table shares.
namespace hashmap {

constexpr uint32_t kDefaultBucketCount = 17;
constexpr float kDefaultOptimalLoad = 0.75f;
constexpr float kDefaultMinimumLoad = 0.25f;
constexpr float kDefaultMaximumLoad = 2.25f;
constexpr int kDefaultBlockSize = 10;
constexpr uint32_t kMaxBucketCount = (1u << 30) - 1;

// The bucket count for 'count' entries at the given optimal load.
uint32_t ComputeBucketCount(int count, float optimalLoad);
// The integer part of buckets x factor, saturated.
int Threshold(uint32_t buckets, float factor);
// Buckets are cache lines.
constexpr size_t kBucketBytes = 64;
// A zeroed, line-aligned array of 'count' buckets; throws kind 0 past kMaxBucketCount.
void* AllocateBucketArray(uint32_t count);
void FreeBucketArray(void* buckets);

} // namespace hashmap

template <class K, class V, class KeyTraits = THashKeyTraits<K>>
class THashMap {
public:
    struct Node {
        K key;
        V value;
        Node* next;
        uint32_t hash;
    };
    using KeyArg = typename KeyTraits::ArgType;

    explicit THashMap(uint32_t bucketCount = hashmap::kDefaultBucketCount,
                      float optimalLoad = hashmap::kDefaultOptimalLoad,
                      float minimumLoad = hashmap::kDefaultMinimumLoad,
                      float maximumLoad = hashmap::kDefaultMaximumLoad,
                      int blockSize = hashmap::kDefaultBlockSize)
        : m_bucketCount(bucketCount ? bucketCount : hashmap::kDefaultBucketCount),
          m_optimalLoad(optimalLoad), m_minimumLoad(minimumLoad), m_maximumLoad(maximumLoad),
          m_blockSize(blockSize > 0 ? blockSize : 1)
    {
        UpdateThresholds();
    }
    THashMap(const THashMap&) = delete;
    THashMap& operator=(const THashMap&) = delete;
    ~THashMap()
    {
        RemoveAll();
    }

    // state
    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    uint32_t GetBucketCount() const { return m_bucketCount; }
    bool HasBuckets() const { return m_buckets != nullptr; }
    int GetHighThreshold() const { return m_highThreshold; }
    int GetLowThreshold() const { return m_lowThreshold; }
    int GetBlockCount() const { return CountPlexBlocks(m_blocks); }
    // Nodes of bucket 'index' held past its slots (0 without a bucket array).
    int GetOverflowCount(uint32_t index) const
    {
        int count = 0;
        if (m_buckets && index < m_bucketCount)
            for (const Node* node = m_buckets[index].overflow; node; node = node->next)
                ++count;
        return count;
    }

    // lookup
    // Finds the node of 'key'; the optional outputs get its bucket and the key's hash.
    Node* Find(KeyArg key, uint32_t* bucketOut = nullptr, uint32_t* hashOut = nullptr) const
    {
        const uint32_t hash = KeyTraits::Hash(key);
        const uint32_t index = hash % m_bucketCount;
        if (bucketOut)
            *bucketOut = index;
        if (hashOut)
            *hashOut = hash;
        if (!m_buckets)
            return nullptr;
        const Bucket& bucket = m_buckets[index];
        for (unsigned matches = SlotsWithHash(bucket, hash); matches; matches &= matches - 1) {
            Node* node = bucket.nodes[std::countr_zero(matches)];
            if (node && KeyTraits::Equal(node->key, key))
                return node;
        }
        for (Node* node = bucket.overflow; node; node = node->next)
            if (node->hash == hash && KeyTraits::Equal(node->key, key))
                return node;
        return nullptr;
    }
    bool Lookup(KeyArg key, V& value) const
    {
        const Node* node = Find(key);
        if (!node)
            return false;
        value = node->value;
        return true;
    }
    V* LookupPointer(KeyArg key) const
    {
        Node* node = Find(key);
        return node ? &node->value : nullptr;
    }

    // changes
    // The value of 'key', added (value-initialised) when absent.
    V& operator[](KeyArg key)
    {
        uint32_t index;
        uint32_t hash;
        if (Node* node = Find(key, &index, &hash))
            return node->value;
        if (!m_buckets)
            AllocateBuckets(m_bucketCount, true);
        if (!m_freeList)
            m_freeList = XPlex::CreateFreeNodes<Node>(m_blocks, m_blockSize);
        Node* node = m_freeList;
        new (&node->key) K(key);
        try {
            new (&node->value) V();
        } catch (...) {
            node->key.~K();
            throw;
        }
        m_freeList = node->next;
        node->hash = hash;
        PushFront(m_buckets[index], node);
        ++m_count;
        if (m_count > m_highThreshold && m_busy == 0)
            Rehash(ComputeBucketCount(m_count));
        return node->value;
    }
    template <class Value>
    void SetAt(KeyArg key, Value&& value)
    {
        (*this)[key] = std::forward<Value>(value);
    }

    bool RemoveKey(KeyArg key)
    {
        uint32_t index;
        Node* node = Find(key, &index);
        if (!node)
            return false;
        Unlink(m_buckets[index], node);
        FreeNode(node);
        return true;
    }

    void RemoveAll()
    {
        ++m_busy;
        if (m_buckets) {
            for (uint32_t b = 0; b < m_bucketCount; ++b)
                WalkBucket(m_buckets[b], [this](Node* node) { FreeNode(node); });
            hashmap::FreeBucketArray(m_buckets);
            m_buckets = nullptr;
        }
        m_count = 0;
        FreeNodes();
        --m_busy;
    }

    // Calls f(node) for every node; the table stays busy meanwhile, so f may remove the node it
    // is given (and only that one) without a rehash moving the others.
    template <class F>
    void ForEach(F&& f)
    {
        BusyScope busy(*this);
        if (!m_buckets)
            return;
        for (uint32_t b = 0; b < m_bucketCount; ++b)
            WalkBucket(m_buckets[b], [&f](Node* node) { f(*node); });
    }
    template <class F>
    void ForEach(F&& f) const
    {
        const_cast<THashMap*>(this)->ForEach([&f](const Node& node) { f(node); });
    }

    // sizing
    uint32_t ComputeBucketCount(int count) const { return hashmap::ComputeBucketCount(count, m_optimalLoad); }
    void UpdateThresholds()
    {
        m_highThreshold = hashmap::Threshold(m_bucketCount, m_maximumLoad);
        m_lowThreshold = hashmap::Threshold(m_bucketCount, m_minimumLoad);
        if (m_lowThreshold < static_cast<int>(hashmap::kDefaultBucketCount))
            m_lowThreshold = 0;
    }
    // Replaces the bucket array by 'count' empty buckets (or by none) and remembers the count.
    // Only for a table whose buckets hold no node.
    void AllocateBuckets(uint32_t count, bool allocate)
    {
        if (count == 0)
            count = hashmap::kDefaultBucketCount;
        Bucket* buckets = allocate ? static_cast<Bucket*>(hashmap::AllocateBucketArray(count)) : nullptr;
        hashmap::FreeBucketArray(m_buckets);
        m_buckets = buckets;
        m_bucketCount = count;
        UpdateThresholds();
    }
    // 0 means the count ComputeBucketCount gives for the current entries.
    void Rehash(uint32_t count)
    {
        if (count == 0)
            count = ComputeBucketCount(m_count);
        if (count == m_bucketCount)
            return;
        if (!m_buckets) {
            AllocateBuckets(count, false);
            return;
        }
        Bucket* buckets = static_cast<Bucket*>(hashmap::AllocateBucketArray(count));
        for (uint32_t b = 0; b < m_bucketCount; ++b)
            WalkBucket(m_buckets[b], [buckets, count](Node* node) { PushFront(buckets[node->hash % count], node); });
        hashmap::FreeBucketArray(m_buckets);
        m_buckets = buckets;
        m_bucketCount = count;
        UpdateThresholds();
    }
    void SetLoadFactors(float optimalLoad, float minimumLoad, float maximumLoad, bool rehashNow)
    {
        m_optimalLoad = optimalLoad;
        m_minimumLoad = minimumLoad;
        m_maximumLoad = maximumLoad;
        UpdateThresholds();
        if (rehashNow && (m_count > m_highThreshold || m_count < m_lowThreshold))
            Rehash(ComputeBucketCount(m_count));
    }

    // The busy counter: while raised, adding and removing never rehash.
    void RaiseBusy() { ++m_busy; }
    void LowerBusy() { --m_busy; }

private:
    static constexpr int kSlots = 4;
    // The oldest nodes sit in the slots, filled from the first (an unused slot holds hash 0 and a
    // null node); the overflow chain (newest first, linked through 'next') is empty until all
    // four are used. The links of nodes in slots are unused.
    struct alignas(hashmap::kBucketBytes) Bucket {
        uint32_t hashes[kSlots];
        uint32_t used;
        Node* nodes[kSlots];
        Node* overflow;
    };
    static_assert(sizeof(Bucket) == hashmap::kBucketBytes, "a bucket is one line");

    // Bit i set when slot i holds 'hash' (unused slots hold 0 and a null node). The four
    // compared at once, so the branch taken does not depend on where the key sits.
    static unsigned SlotsWithHash(const Bucket& bucket, uint32_t hash)
    {
#if defined(__SSE2__)
        const __m128i hashes = _mm_load_si128(reinterpret_cast<const __m128i*>(bucket.hashes));
        const __m128i equal = _mm_cmpeq_epi32(hashes, _mm_set1_epi32(static_cast<int>(hash)));
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(equal)));
#else
        unsigned matches = 0;
        for (int slot = 0; slot < kSlots; ++slot)
            matches |= static_cast<unsigned>(bucket.hashes[slot] == hash) << slot;
        return matches;
#endif
    }

    struct BusyScope {
        explicit BusyScope(THashMap& map) : m_map(map) { m_map.RaiseBusy(); }
        ~BusyScope() { m_map.LowerBusy(); }
        THashMap& m_map;
    };

    static void PushFront(Bucket& bucket, Node* node)
    {
        if (bucket.used < kSlots) {
            bucket.hashes[bucket.used] = node->hash;
            bucket.nodes[bucket.used] = node;
            ++bucket.used;
            return;
        }
        node->next = bucket.overflow;
        bucket.overflow = node;
    }
    // Takes 'node' out of its bucket, keeping the order of the others.
    static void Unlink(Bucket& bucket, Node* node)
    {
        for (Node** link = &bucket.overflow; *link; link = &(*link)->next) {
            if (*link == node) {
                *link = node->next;
                return;
            }
        }
        uint32_t slot = 0;
        while (bucket.nodes[slot] != node)
            ++slot;
        for (; slot + 1 < bucket.used; ++slot) {
            bucket.hashes[slot] = bucket.hashes[slot + 1];
            bucket.nodes[slot] = bucket.nodes[slot + 1];
        }
        if (!bucket.overflow) {
            --bucket.used;
            bucket.hashes[bucket.used] = 0;
            bucket.nodes[bucket.used] = nullptr;
            return;
        }
        // The oldest overflow node takes the last slot.
        Node** link = &bucket.overflow;
        while ((*link)->next)
            link = &(*link)->next;
        Node* oldest = *link;
        *link = nullptr;
        bucket.hashes[slot] = oldest->hash;
        bucket.nodes[slot] = oldest;
    }
    // Calls f(node) for the bucket's nodes, newest first; f may unlink or free the node it is
    // given.
    template <class F>
    static void WalkBucket(Bucket& bucket, F&& f)
    {
        for (Node* node = bucket.overflow; node;) {
            Node* next = node->next;
            f(node);
            node = next;
        }
        // Unlinking a slot moves only the slots above it, which were already walked.
        for (uint32_t slot = bucket.used; slot-- > 0;)
            f(bucket.nodes[slot]);
    }

    void FreeNode(Node* node)
    {
        node->value.~V();
        node->key.~K();
        node->next = m_freeList;
        m_freeList = node;
        --m_count;
        if (m_count < m_lowThreshold && m_busy == 0)
            Rehash(ComputeBucketCount(m_count));
        if (m_count == 0)
            FreeNodes();
    }
    void FreeNodes()
    {
        XPlex::FreeDataChain(m_blocks);
        m_freeList = nullptr;
    }

    Bucket* m_buckets = nullptr;
    uint32_t m_bucketCount;
    int m_count = 0;
    float m_optimalLoad;
    float m_minimumLoad;
    float m_maximumLoad;
    int m_highThreshold = 0;
    int m_lowThreshold = 0;
    int m_busy = 0;
    int m_blockSize;
    Node* m_freeList = nullptr;
    XPlex* m_blocks = nullptr;
};
