// THashMap against std::unordered_map with the same keys: name hashes of 10^3 to 10^6
// resource-like names, inserted into an empty table and looked up in random order.

#include "core/HashNameNoCase.h"
#include "core/THashMap.h"
#include "support/BaselineRatio.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Times filling a hash table and reading it back, for THashMap and for std::unordered_map. Static
// initialization builds one key list for each of four sizes and hands it to four benchmarks, so
// both tables get the same keys in the same order. Two thin wrappers give the tables a common
// Insert and Find, which the benchmark templates call. Names with equal hashes leave one key, so a
// list can be shorter than the size in the benchmark's name; the item counts use the list's real
// length.
std::vector<uint32_t> NameHashes(int count)
{
    std::vector<uint32_t> keys;
    keys.reserve(count);
    char name[64];
    for (int i = 0; keys.size() < static_cast<size_t>(count); ++i) {
        std::snprintf(name, sizeof(name), "media\\PC\\textures\\texture_%d.dds", i);
        keys.push_back(HashNameNoCase(name));
    }
    // std::unique drops only neighbouring duplicates, hence the sort. The shuffle then breaks up
    // the ascending order, with a fixed seed so that runs are repeatable.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
    return keys;
}

struct EngineTable {
    THashMap<uint32_t, int> map;
    void Insert(uint32_t key, int value) { map.SetAt(key, value); }
    int Find(uint32_t key) const
    {
        const auto* node = map.Find(key);
        // A missing key reads as 0, which is also the value stored for the first key inserted.
        return node ? node->value : 0;
    }
};

struct BaselineTable {
    std::unordered_map<uint32_t, int> map;
    void Insert(uint32_t key, int value) { map[key] = value; }
    int Find(uint32_t key) const
    {
        auto found = map.find(key);
        return found != map.end() ? found->second : 0;
    }
};

template <class Table>
void Insert(benchmark::State& state, const std::vector<uint32_t>* keys)
{
    for (auto _ : state) {
        // Built inside the loop, so the table's construction, growth and destruction are timed
        // with the inserts.
        Table table;
        for (size_t i = 0; i < keys->size(); ++i)
            table.Insert((*keys)[i], static_cast<int>(i));
        benchmark::DoNotOptimize(table);
    }
    state.SetItemsProcessed(state.iterations() * keys->size());
}

template <class Table>
void Lookup(benchmark::State& state, const std::vector<uint32_t>* keys)
{
    Table table;
    for (size_t i = 0; i < keys->size(); ++i)
        table.Insert((*keys)[i], static_cast<int>(i));
    // Look up in an order other than the insertion order.
    std::vector<uint32_t> order(*keys);
    std::shuffle(order.begin(), order.end(), std::mt19937(2));
    for (auto _ : state) {
        int sum = 0;
        for (uint32_t key : order)
            sum += table.Find(key);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys->size());
}

const bool kRegistered = [] {
    for (int count : {1000, 10000, 100000, 1000000}) {
        // Not deleted here: the benchmarks run after this initializer has returned and still read
        // the list through the pointer.
        auto* keys = new std::vector<uint32_t>(NameHashes(count));
        const std::string size = std::to_string(count);
        benchmark::RegisterBenchmark(("hash_insert_" + size + "/engine").c_str(), Insert<EngineTable>, keys);
        benchmark::RegisterBenchmark(("hash_insert_" + size + "/baseline").c_str(), Insert<BaselineTable>, keys);
        benchmark::RegisterBenchmark(("hash_lookup_" + size + "/engine").c_str(), Lookup<EngineTable>, keys);
        benchmark::RegisterBenchmark(("hash_lookup_" + size + "/baseline").c_str(), Lookup<BaselineTable>, keys);
    }
    return true;
}();

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
