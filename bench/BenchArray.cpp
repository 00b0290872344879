// TArray against std::vector: appending 10^3 to 10^6 integers one at a time to an empty array.

#include "core/TArray.h"
#include "support/BaselineRatio.h"

#include <string>
#include <vector>

namespace {

// Each iteration starts with a new array and reserves nothing, so growth, copying and the final
// release are timed along with the appends. Handing the data pointer to DoNotOptimize keeps the
// work from being dropped.
void AppendEngine(benchmark::State& state, int count)
{
    for (auto _ : state) {
        TArray<int> array;
        for (int i = 0; i < count; ++i)
            array.Add(i);
        benchmark::DoNotOptimize(array.GetData());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void AppendBaseline(benchmark::State& state, int count)
{
    for (auto _ : state) {
        std::vector<int> array;
        for (int i = 0; i < count; ++i)
            array.push_back(i);
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Initialising this constant registers the benchmarks before main starts, which allows their names
// and sizes to come from a loop.
const bool kRegistered = [] {
    for (int count : {1000, 10000, 100000, 1000000}) {
        const std::string size = std::to_string(count);
        benchmark::RegisterBenchmark(("array_append_" + size + "/engine").c_str(), AppendEngine, count);
        benchmark::RegisterBenchmark(("array_append_" + size + "/baseline").c_str(), AppendBaseline, count);
    }
    return true;
}();

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
