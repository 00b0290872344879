// The fur's strand texture made on the CPU (the default colour, not tiled) at the size the
// sample's fur uses (256 x 256, the default), at 512 x 512 and at its largest (4096 x 4096),
// against a plain loop that makes the same texture: the texels cleared, then each strand drawn
// from the same generator in the same order (centre, brightness, length) and drawn whole at
// once, texel by texel over its square, with the same coverage and blend. The two textures are
// compared texel for texel before the runs. Only the engine's, on a texture larger than its
// band of rows: placing every strand first, then drawing them a band at a time (which at the
// largest size is what keeps it ahead of the loop's misses).

#include "core/XRandom.h"
#include "render/XEffect_Fur.h"

#include "support/BaselineRatio.h"
#include "support/PlainStrandTexel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

XFurStrandSettings OfSize(int size)
{
    XFurStrandSettings s;
    s.width = s.height = size;
    return s;
}

void BM_GenerateStrands(benchmark::State& state, int size)
{
    const XFurStrandSettings s = OfSize(size);
    std::vector<uint32_t> texels(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    for (auto _ : state) {
        FastRandom::s_state = kSharedRandomStartState;
        XEffect_Fur::GenerateStrands(s, nullptr, 0, 0, texels.data());
        benchmark::DoNotOptimize(texels.data());
    }
}

void PlainStrands(const XFurStrandSettings& s, uint32_t* out)
{
    const int w = s.width, h = s.height;
    std::fill(out, out + size_t(w) * size_t(h), 0u);
    const long long count = (long long)w * h / s.spacing;
    const float r = s.radius, v = s.brightnessVariation;
    for (long long i = 0; i < count; ++i) {
        const float x = r + FastRandom::Random01() * (float(w) - 2.0f * r);
        const float y = r + FastRandom::Random01() * (float(h) - 2.0f * r);
        const float brightness = (1.0f - v) + FastRandom::Random01() * v;
        uint32_t rgb = 0;
        for (int shift : {16, 8, 0})
            rgb |= uint32_t(std::clamp(float((s.defaultColour >> shift) & 0xFFu) * brightness, 0.0f, 255.0f)) << shift;
        const float length = 1.0f - FastRandom::Random01() * s.lengthVariation;
        for (int Y = int(std::floor(y - r)); Y <= int(std::ceil(y + r)); ++Y) {
            for (int X = int(std::floor(x - r)); X <= int(std::ceil(x + r)); ++X) {
                const float dx = float(X) - x, dy = float(Y) - y;
                const float q = dx * dx + dy * dy;
                if (q > r * r)
                    continue;
                const uint32_t na = uint32_t(std::clamp((1.0f - std::sqrt(q) / r) * length * 255.0f, 0.0f, 255.0f));
                uint32_t& texel = out[size_t(std::clamp(Y, 0, h - 1)) * size_t(w) + size_t(std::clamp(X, 0, w - 1))];
                LayPlainStrandTexel(texel, na, rgb);
            }
        }
    }
}

void BM_PlainStrands(benchmark::State& state, int size)
{
    const XFurStrandSettings s = OfSize(size);
    std::vector<uint32_t> texels(size_t(s.width) * size_t(s.height)), engine(texels.size());
    FastRandom::s_state = kSharedRandomStartState;
    PlainStrands(s, texels.data());
    FastRandom::s_state = kSharedRandomStartState;
    XEffect_Fur::GenerateStrands(s, nullptr, 0, 0, engine.data());
    if (texels != engine) {
        state.SkipWithError("the plain loop's texture differs from the engine's");
        return;
    }
    for (auto _ : state) {
        FastRandom::s_state = kSharedRandomStartState;
        PlainStrands(s, texels.data());
        benchmark::DoNotOptimize(texels.data());
    }
}
const bool kRegistered = [] {
    for (int size : {256, 512, 4096}) {
        const std::string name = "fur_strands_" + std::to_string(size);
        const benchmark::TimeUnit unit = size > 512 ? benchmark::kMillisecond : benchmark::kMicrosecond;
        benchmark::RegisterBenchmark((name + "/engine").c_str(), BM_GenerateStrands, size)->Unit(unit);
        benchmark::RegisterBenchmark((name + "/baseline").c_str(), BM_PlainStrands, size)->Unit(unit);
    }
    return true;
}();

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
