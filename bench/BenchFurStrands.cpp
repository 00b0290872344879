// The fur's strand texture made on the CPU at its largest size (4096 x 4096), against a plain
// loop filling the same texels from the same generator. The goal is within twice the loop.

#include "core/XRandom.h"
#include "render/XEffect_Fur.h"

#include "support/BaselineRatio.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

XFurStrandSettings Largest()
{
    XFurStrandSettings s;
    s.width = s.height = 4096;
    return s;
}

void BM_GenerateStrands(benchmark::State& state)
{
    const XFurStrandSettings s = Largest();
    std::vector<uint32_t> texels(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    for (auto _ : state) {
        FastRandom::s_state = kSharedRandomStartState;
        XEffect_Fur::GenerateStrands(s, nullptr, 0, 0, texels.data());
        benchmark::DoNotOptimize(texels.data());
    }
}
BENCHMARK(BM_GenerateStrands)->Name("fur_strands_4096/engine")->Unit(benchmark::kMillisecond);

void BM_PlainFill(benchmark::State& state)
{
    const XFurStrandSettings s = Largest();
    std::vector<uint32_t> texels(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    for (auto _ : state) {
        FastRandom::s_state = kSharedRandomStartState;
        for (uint32_t& t : texels)
            t = FastRandom::NextU32();
        benchmark::DoNotOptimize(texels.data());
    }
}
BENCHMARK(BM_PlainFill)->Name("fur_strands_4096/baseline")->Unit(benchmark::kMillisecond);

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
