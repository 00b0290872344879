// BuildTriangleStrips on a 100,000-triangle grid, in each of its output forms, against one
// MeasureIndexOrder pass over the same list (the cost of looking at the order once). After the
// table it prints the vertex-cache misses per triangle of each output against the input order:
// that figure is what the tool exists to lower.

#include "render/BuildTriangleStrips.h"
#include "render/MeasureIndexOrder.h"
#include "support/BaselineRatio.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Builds one indexed grid, times the strip builder on it in three flag combinations, and times a
// single measuring pass over the unchanged list as the baseline for each. Every index order goes
// through Measure and MissesPerTriangle, so the figures compare directly. The benchmarks run
// first; PrintMisses then rebuilds the outputs in four forms, untimed, and prints their miss
// figures next to the input's.
constexpr int kGridWidth = 250;
constexpr int kGridHeight = 200;  // 250 x 200 quads: 100,000 triangles

// Built on the first call and shared afterwards; the benchmarks call it before their loops, so
// building the grid is not timed.
const std::vector<uint16_t>& GridList()
{
    static const std::vector<uint16_t> list = [] {
        std::vector<uint16_t> out;
        for (int y = 0; y < kGridHeight; ++y)
            for (int x = 0; x < kGridWidth; ++x) {
                // Vertices are numbered row by row, 251 to a row. The last is 251 * 201 - 1 =
                // 50450, which still fits uint16_t; a grid of more than 65,536 vertices would
                // wrap.
                const uint16_t a = uint16_t(y * (kGridWidth + 1) + x), b = uint16_t(a + 1);
                const uint16_t c = uint16_t(a + kGridWidth + 1), d = uint16_t(c + 1);
                // The first quad gives 0, 1, 251 and 251, 1, 252: two triangles of the same
                // winding that share the edge 1-251.
                out.insert(out.end(), {a, b, c, c, b, d});
            }
        return out;
    }();
    return list;
}

int TriangleCount() { return int(GridList().size() / 3); }

struct Measures {
    int indexCount;
    int cacheHits;
};

Measures Measure(int primitiveType, const uint16_t* indices, int count)
{
    int degenerates = 0, hits = 0, pages = 0;
    MeasureIndexOrder(primitiveType, 32, indices, count, degenerates, hits, pages);
    return {count, hits};
}

// Divides by the input's triangle count, not the output's, so indices added to join strips count
// against a form. A list of 300,000 indices with no hits would score 3.0.
double MissesPerTriangle(const Measures& m) { return double(m.indexCount - m.cacheHits) / TriangleCount(); }

void Strips(benchmark::State& state, int flags)
{
    const std::vector<uint16_t>& list = GridList();
    std::unique_ptr<uint16_t[]> out;
    int count = 0;
    for (auto _ : state) {
        count = BuildTriangleStrips(TriangleCount(), list.data(), nullptr, out, flags);
        benchmark::DoNotOptimize(out.get());
    }
    // The output must be measured as the primitive type the flags asked for, since a list and a
    // strip read the same indices as different triangles.
    const int type = (flags & kStripConvertToList) ? kPrimitiveTriangleList : kPrimitiveTriangleStrip;
    state.counters["misses_per_triangle"] = MissesPerTriangle(Measure(type, out.get(), count));
}

void MeasureInput(benchmark::State& state)
{
    const std::vector<uint16_t>& list = GridList();
    Measures m{};
    for (auto _ : state) {
        m = Measure(kPrimitiveTriangleList, list.data(), int(list.size()));
        benchmark::DoNotOptimize(m);
    }
    state.counters["misses_per_triangle"] = MissesPerTriangle(m);
}

void PrintMisses()
{
    const std::vector<uint16_t>& list = GridList();
    const double input = MissesPerTriangle(Measure(kPrimitiveTriangleList, list.data(), int(list.size())));
    std::printf("cache misses per triangle, input order: %.3f\n", input);
    const struct {
        const char* name;
        int flags;
    } forms[] = {
        {"pieces, strip", 0},
        {"pieces, list", kStripConvertToList},
        {"whole strips, strip", kStripJoinWholeStrips},
        {"whole strips, list", kStripJoinWholeStrips | kStripConvertToList},
    };
    for (const auto& form : forms) {
        std::unique_ptr<uint16_t[]> out;
        const int count = BuildTriangleStrips(TriangleCount(), list.data(), nullptr, out, form.flags);
        const int type = (form.flags & kStripConvertToList) ? kPrimitiveTriangleList : kPrimitiveTriangleStrip;
        const Measures m = Measure(type, out.get(), count);
        std::printf("cache misses per triangle, %-20s %.3f (ratio to input %.2f), %d indices\n", form.name,
                    MissesPerTriangle(m), MissesPerTriangle(m) / input, count);
    }
}

BENCHMARK_CAPTURE(Strips, pieces, 0)->Name("strips/engine")->Unit(benchmark::kMillisecond);
// Registered again under each form's name, so each engine entry has a baseline with the same
// prefix.
BENCHMARK(MeasureInput)->Name("strips/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Strips, list, kStripConvertToList)->Name("strips_list/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(MeasureInput)->Name("strips_list/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Strips, whole, kStripJoinWholeStrips)->Name("strips_whole/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(MeasureInput)->Name("strips_whole/baseline")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Written out in place of the usual macro so that the miss figures can follow the table; the
    // exit code is still the benchmark run's.
    const int result = bench::RunWithBaselineRatios(argc, argv);
    PrintMisses();
    return result;
}
