#pragma once
// THashMap, the engine's chained hash table. Nodes {key, value, next, hash} come from XPlex
// blocks of 'blockSize' nodes and keep the key's full 32-bit hash, so rehashing never hashes a
// key again and chains compare hashes before keys; a node's bucket is hash % bucketCount.
// The bucket array is allocated on the first SetAt at the remembered bucket count. The table
// grows when the count passes bucketCount x maximum load and shrinks when it falls below
// bucketCount x minimum load (only once that product reaches 17), each time to the prime
// count that ComputeBucketCount gives; while the busy counter is raised it never rehashes. Every table of the program uses 17 buckets and the factors 0.75, 0.25 and 2.25
// with blocks of 10. A failed allocation, or a bucket array of 2^30 buckets or more, throws
// QDV_EXCEPTION_TYPE 0. Not synchronised.

#include "core/THashKeyTraits.h"
#include "core/XMemory.h"
#include "core/XPlex.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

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
// A zeroed array of 'count' bucket pointers; throws kind 0 past kMaxBucketCount.
void** AllocateBucketArray(uint32_t count);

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

    // lookup
    // Finds the node of 'key'; the optional outputs get its bucket, the key's hash and the node
    // before it in the chain (null at the front).
    Node* Find(KeyArg key, uint32_t* bucketOut = nullptr, uint32_t* hashOut = nullptr,
               Node** previousOut = nullptr) const
    {
        const uint32_t hash = KeyTraits::Hash(key);
        const uint32_t bucket = hash % m_bucketCount;
        if (bucketOut)
            *bucketOut = bucket;
        if (hashOut)
            *hashOut = hash;
        if (previousOut)
            *previousOut = nullptr;
        if (!m_buckets)
            return nullptr;
        Node* previous = nullptr;
        for (Node* node = m_buckets[bucket]; node; previous = node, node = node->next) {
            if (node->hash == hash && KeyTraits::Equal(node->key, key)) {
                if (previousOut)
                    *previousOut = previous;
                return node;
            }
        }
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
        uint32_t bucket;
        uint32_t hash;
        if (Node* node = Find(key, &bucket, &hash))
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
        node->next = m_buckets[bucket];
        m_buckets[bucket] = node;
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
        uint32_t bucket;
        Node* previous;
        Node* node = Find(key, &bucket, nullptr, &previous);
        if (!node)
            return false;
        (previous ? previous->next : m_buckets[bucket]) = node->next;
        FreeNode(node);
        return true;
    }

    void RemoveAll()
    {
        ++m_busy;
        if (m_buckets) {
            for (uint32_t b = 0; b < m_bucketCount; ++b) {
                for (Node* node = m_buckets[b]; node;) {
                    Node* next = node->next;
                    FreeNode(node);
                    node = next;
                }
            }
            ::operator delete[](m_buckets);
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
        for (uint32_t b = 0; b < m_bucketCount; ++b) {
            for (Node* node = m_buckets[b]; node;) {
                Node* next = node->next;
                f(*node);
                node = next;
            }
        }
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
        void** buckets = allocate ? hashmap::AllocateBucketArray(count) : nullptr;
        ::operator delete[](m_buckets);
        m_buckets = reinterpret_cast<Node**>(buckets);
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
        Node** buckets = reinterpret_cast<Node**>(hashmap::AllocateBucketArray(count));
        for (uint32_t b = 0; b < m_bucketCount; ++b) {
            for (Node* node = m_buckets[b]; node;) {
                Node* next = node->next;
                Node*& chain = buckets[node->hash % count];
                node->next = chain;
                chain = node;
                node = next;
            }
        }
        ::operator delete[](m_buckets);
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
    struct BusyScope {
        explicit BusyScope(THashMap& map) : m_map(map) { m_map.RaiseBusy(); }
        ~BusyScope() { m_map.LowerBusy(); }
        THashMap& m_map;
    };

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

    Node** m_buckets = nullptr;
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
