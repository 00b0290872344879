// 10,000 particles of one emitter (the arena's scale) with velocity, drag and gravity on,
// updated per frame, against a plain loop applying the same velocity, drag and gravity to an
// array of positions; and the quads of those particles written into the shared array against
// a plain loop writing the same number of vertices.

#include "core/XUnits.h"
#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"
#include "fx/XParticleMgr.h"
#include "support/BaselineRatio.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kParticles = 10000;
constexpr float kStep = 1.0f / 30.0f;

struct Running {
    Running()
    {
        definition.spawnCount = kParticles;
        definition.timeScale = 1.0f;
        definition.lifespan = 1000.0f;  // no particle dies while measured
        definition.spaceEvenly = false;
        definition.velocity = Vec3(0.0f, 0.0f, 5.0f);
        definition.velocitySpread = Vec3(2.0f, 2.0f, 2.0f);
        definition.drag = Vec3(0.2f, 0.2f, 0.2f);
        definition.weight = 0.5f;
        definition.texture = "";
        definition.refractionMap = "";
        definition.SetupEffect();
        emitter.SetDefinition(&definition);
        emitter.ResetParticles();
        emitter.RunFrame(kStep, nullptr);  // every slot born
    }
    ~Running() { emitter.Deactivate(); }
    XParticle definition;
    XParticleEmitter emitter;
};

Running& Emitter()
{
    static Running running;
    return running;
}

void UpdateEngine(benchmark::State& state)
{
    Running& r = Emitter();
    for (auto _ : state) {
        r.emitter.RunFrame(kStep, nullptr);
        benchmark::DoNotOptimize(r.emitter.GetSlots().px);
    }
}
BENCHMARK(UpdateEngine)->Name("particle_update/engine");

void UpdateBaseline(benchmark::State& state)
{
    std::vector<Vec3> positions(kParticles), velocities(kParticles, Vec3(1.0f, 1.0f, 5.0f));
    const float drag = std::pow(1.0f - 0.2f, kStep);
    const Vec3 gravity = GetGravity() * (0.5f * kStep);
    for (auto _ : state) {
        for (int i = 0; i < kParticles; ++i) {
            positions[i] += velocities[i] * (0.5f * kStep);
            velocities[i] = velocities[i] * drag + gravity;
            positions[i] += velocities[i] * (0.5f * kStep);
        }
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(UpdateBaseline)->Name("particle_update/baseline");

void QuadsEngine(benchmark::State& state)
{
    Running& r = Emitter();
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.emitter.WriteQuads(nullptr));
    }
}
BENCHMARK(QuadsEngine)->Name("particle_quads/engine");

void QuadsBaseline(benchmark::State& state)
{
    std::vector<XParticleVertex> vertices(XParticleMgr::kVertexCount);
    for (auto _ : state) {
        for (int q = 0; q < XParticleMgr::kMaxQuads; ++q)
            for (int k = 0; k < 4; ++k)
                vertices[4 * q + k] = {static_cast<float>(q), static_cast<float>(k), 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(QuadsBaseline)->Name("particle_quads/baseline");

}  // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
