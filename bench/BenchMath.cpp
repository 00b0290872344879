// Mat4 products and Vec3 point transforms against plain scalar loops over float arrays doing
// the same arithmetic.

#include "core/XMatrix.h"
#include "support/BaselineRatio.h"

#include <vector>

namespace {

// Times matrix products and point transforms through the engine's math types and through scalar
// loops over floats. Both sides of a pair start from the same generated numbers, and the copying
// into each side's layout happens before the timed loop. The matrices are flattened row by row,
// and the baselines' index arithmetic depends on that order. Each iteration overwrites the same
// output buffer, which is then made visible to the compiler so that the work is not removed.
constexpr int kMatrixCount = 1024;
constexpr int kPointCount = 1000000;

// Repeatable values from -0.5 to 0.499 for an index of zero or more; index 1 gives 919 * 0.001 -
// 0.5 = 0.419. The product is taken in long long because the point data reaches index 2,999,999,
// where it would overflow a 32-bit int.
float Element(int i) { return static_cast<float>((static_cast<long long>(i) * 7919) % 1000) * 0.001f - 0.5f; }

// Matrix k takes the 16 values from index seed + 16 * k, so seeds 1 and 2 give the same sequence
// shifted by one element.
std::vector<Mat4> Matrices(int seed)
{
    std::vector<Mat4> out(kMatrixCount);
    for (int k = 0; k < kMatrixCount; ++k) {
        for (int i = 0; i < 16; ++i)
            out[k].m[i / 4][i % 4] = Element(seed + k * 16 + i);
    }
    return out;
}

struct PlainMatrix {
    float e[16];
};

std::vector<PlainMatrix> PlainCopies(const std::vector<Mat4>& matrices)
{
    std::vector<PlainMatrix> out(matrices.size());
    for (size_t k = 0; k < matrices.size(); ++k) {
        // Element 6, for example, comes from row 1, column 2.
        for (int i = 0; i < 16; ++i)
            out[k].e[i] = matrices[k].m[i / 4][i % 4];
    }
    return out;
}

void MultiplyEngine(benchmark::State& state)
{
    const std::vector<Mat4> a = Matrices(1), b = Matrices(2);
    std::vector<Mat4> out(kMatrixCount);
    for (auto _ : state) {
        for (int k = 0; k < kMatrixCount; ++k)
            Mat4::Multiply(out[k], a[k], b[k]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void MultiplyBaseline(benchmark::State& state)
{
    const std::vector<PlainMatrix> a = PlainCopies(Matrices(1)), b = PlainCopies(Matrices(2));
    std::vector<PlainMatrix> out(kMatrixCount);
    for (auto _ : state) {
        for (int k = 0; k < kMatrixCount; ++k) {
            const float* x = a[k].e;
            const float* y = b[k].e;
            float* r = out[k].e;
            for (int i = 0; i < 4; ++i) {
                // Row i of x times column j of y: for i = 1 and j = 2, x[4] to x[7] meet y[2],
                // y[6], y[10] and y[14].
                for (int j = 0; j < 4; ++j)
                    r[i * 4 + j] = x[i * 4] * y[j] + x[i * 4 + 1] * y[4 + j] + x[i * 4 + 2] * y[8 + j] + x[i * 4 + 3] * y[12 + j];
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

Mat4 PointTransform()
{
    Mat4 m;
    m.MakeRotationYawPitchRoll(0.3f, -0.2f, 1.1f);
    m.SetTranslation(Vec3(10, -4, 2));
    return m;
}

// Three floats a point, each from -50 to 49.9; the first point is about (-50, 41.9, 33.8).
std::vector<float> PointCoordinates()
{
    std::vector<float> out(3 * kPointCount);
    for (int i = 0; i < 3 * kPointCount; ++i)
        out[i] = Element(i) * 100.0f;
    return out;
}

void TransformEngine(benchmark::State& state)
{
    const std::vector<float> coordinates = PointCoordinates();
    std::vector<Vec3> in(kPointCount), out(kPointCount);
    for (int i = 0; i < kPointCount; ++i)
        in[i] = Vec3(coordinates[3 * i], coordinates[3 * i + 1], coordinates[3 * i + 2]);
    const Mat4 m = PointTransform();
    for (auto _ : state) {
        Vec3TransformCoordArray(out.data(), in.data(), kPointCount, m);
        // Exposes the buffer's address; ClobberMemory then makes the compiler treat the writes to
        // it as observed.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}

void TransformBaseline(benchmark::State& state)
{
    const std::vector<float> in = PointCoordinates();
    std::vector<float> out(3 * kPointCount);
    float m[16];
    const Mat4 matrix = PointTransform();
    for (int i = 0; i < 16; ++i)
        m[i] = matrix.m[i / 4][i % 4];
    for (auto _ : state) {
        for (int i = 0; i < kPointCount; ++i) {
            const float x = in[3 * i], y = in[3 * i + 1], z = in[3 * i + 2];
            // The point is a row vector (x, y, z, 1), so w comes from the matrix's fourth column
            // and m[12] to m[14] are added as the offset. The division is done for each point,
            // even where w is 1.
            const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
            out[3 * i] = (x * m[0] + y * m[4] + z * m[8] + m[12]) / w;
            out[3 * i + 1] = (x * m[1] + y * m[5] + z * m[9] + m[13]) / w;
            out[3 * i + 2] = (x * m[2] + y * m[6] + z * m[10] + m[14]) / w;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}

BENCHMARK(MultiplyEngine)->Name("mat4_multiply/engine");
BENCHMARK(MultiplyBaseline)->Name("mat4_multiply/baseline");
BENCHMARK(TransformEngine)->Name("vec3_transform_coord/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(TransformBaseline)->Name("vec3_transform_coord/baseline")->Unit(benchmark::kMillisecond);

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
