// The scene's sort of 1000 opaque draw records (near to far, terrain last, grouped by material)
// against a plain sort giving the same order: the records grouped by material, the groups in the
// order of their nearest record, near to far inside each. Shared: the order and the output list;
// only the engine's: its terrain test and its two-pass grouping. The records use 40 materials, as
// an area of a few dozen kinds of object would; none is terrain.

#include "objects/XSceneObject.h"
#include "scene/XSceneDrawQueues.h"
#include "support/BaselineRatio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>
#include <cstdint>

namespace {

constexpr int kRecords = 1000;
constexpr int kMaterials = 40;

TArray<XRenderItem>& Records()
{
    static XSceneObject owner;
    static TArray<XRenderItem> records = [] {
        TArray<XRenderItem> out;
        uint32_t state = 12345;
        for (int i = 0; i < kRecords; ++i) {
            state = state * 1664525u + 1013904223u;
            XRenderItem item;
            item.owner = &owner;
            item.material = reinterpret_cast<XMaterial*>(static_cast<uintptr_t>(16 * (1 + state % kMaterials)));
            item.depth = static_cast<float>(state >> 8) / 65536.0f;
            out.Add(item);
        }
        return out;
    }();
    return records;
}

void SortOpaque(benchmark::State& state)
{
    TArray<XRenderItem*> sorted;
    for (auto _ : state) {
        XSceneDrawQueues::SortOpaque(Records(), sorted);
        benchmark::DoNotOptimize(sorted.GetData());
    }
}
BENCHMARK(SortOpaque)->Name("opaque_sort/engine");

// The nearest depth of each material, then one sort by (that depth, material, depth).
struct GroupedDepthSort {
    struct Key {
        XRenderItem* record;
        float groupDepth;
    };
    std::vector<Key> keys;
    std::vector<std::pair<const XMaterial*, float>> nearest;

    float& NearestOf(const XMaterial* material, float depth)
    {
        for (auto& entry : nearest)
            if (entry.first == material)
                return entry.second;
        nearest.push_back({material, depth});
        return nearest.back().second;
    }
    void Sort(TArray<XRenderItem>& records, TArray<XRenderItem*>& out)
    {
        nearest.clear();
        keys.clear();
        for (XRenderItem& item : records) {
            float& depth = NearestOf(item.material, item.depth);
            depth = std::min(depth, item.depth);
        }
        for (XRenderItem& item : records)
            keys.push_back({&item, NearestOf(item.material, item.depth)});
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            if (a.groupDepth != b.groupDepth)
                return a.groupDepth < b.groupDepth;
            if (a.record->material != b.record->material)
                return a.record->material < b.record->material;
            return a.record->depth < b.record->depth;
        });
        out.Clear();
        out.Reserve(int(keys.size()));
        for (const Key& key : keys)
            out.Add(key.record);
    }
};

void SortBaseline(benchmark::State& state)
{
    GroupedDepthSort sorter;
    TArray<XRenderItem*> sorted;
    for (auto _ : state) {
        sorter.Sort(Records(), sorted);
        benchmark::DoNotOptimize(sorted.GetData());
    }
}
BENCHMARK(SortBaseline)->Name("opaque_sort/baseline");

// Both give the same order, or the ratio compares different work.
[[maybe_unused]] const bool kSameOrder = [] {
    TArray<XRenderItem*> engine;
    TArray<XRenderItem*> baseline;
    XSceneDrawQueues::SortOpaque(Records(), engine);
    GroupedDepthSort().Sort(Records(), baseline);
    for (int i = 0; i < engine.GetCount(); ++i)
        if (engine.GetCount() != baseline.GetCount() || engine[i] != baseline[i]) {
            std::fprintf(stderr, "opaque_sort: the baseline's order differs from the engine's at %d\n", i);
            std::exit(1);
        }
    return true;
}();

}  // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
