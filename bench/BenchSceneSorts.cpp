// The scene's sort of 1000 opaque draw records (near to far, terrain last, grouped by material)
// against a plain depth sort of the same pointers, the least any order of the list costs. The
// records use 40 materials, as an area of a few dozen kinds of object would.

#include "objects/XSceneObject.h"
#include "scene/XSceneDrawQueues.h"
#include "support/BaselineRatio.h"

#include <algorithm>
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

void DepthSortOnly(benchmark::State& state)
{
    TArray<XRenderItem*> sorted;
    for (auto _ : state) {
        sorted.Clear();
        for (XRenderItem& item : Records())
            sorted.Add(&item);
        std::sort(sorted.begin(), sorted.end(), [](const XRenderItem* a, const XRenderItem* b) { return a->depth < b->depth; });
        benchmark::DoNotOptimize(sorted.GetData());
    }
}
BENCHMARK(DepthSortOnly)->Name("opaque_sort/baseline");

}  // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
