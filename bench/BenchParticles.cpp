// 10,000 particles of one emitter (the arena's scale) with velocity, drag and gravity on,
// updated per frame, against a plain loop over arrays of the same fields (position, velocity,
// age, life and a living mask a particle, written so that the compiler vectorises it) that ages
// each living particle by the step, lets it die when its age reaches its life, and moves the
// others as the engine does: half the step's velocity, then drag and gravity, then the other
// half. Only the engine's: its other forces (off here, each then a factor of 1 or an addend of
// -0), the birth and death handling of the slots that need it and the test whether any particle
// shows; and the quads of those particles written into the shared array against a plain loop
// writing the same number of vertices.

#include "core/XUnits.h"
#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"
#include "fx/XParticleMgr.h"
#include "support/BaselineRatio.h"

#include <bit>
#include <cmath>
#include <cstdint>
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

// The new value where the mask is all ones, the old one where it is zero: a select the compiler
// keeps in vector registers, where a conditional expression of floats stops it vectorising.
inline float Select(uint32_t mask, float fresh, float old)
{
    return std::bit_cast<float>((std::bit_cast<uint32_t>(fresh) & mask) | (std::bit_cast<uint32_t>(old) & ~mask));
}

void UpdateBaseline(benchmark::State& state)
{
    std::vector<float> px(kParticles), py(kParticles), pz(kParticles), age(kParticles, 0.0f), life(kParticles, 1000.0f);
    std::vector<float> vx(kParticles, 1.0f), vy(kParticles, 1.0f), vz(kParticles, 5.0f);
    std::vector<uint32_t> living(kParticles, 1);
    const float drag = std::pow(1.0f - 0.2f, kStep);
    const Vec3 gravity = GetGravity() * (0.5f * kStep);
    const float half = 0.5f * kStep;
    for (auto _ : state) {
        // Without a branch, the living flag as a mask of the fields' width, so that the loop runs
        // on whole vectors: a particle that dies keeps its fields.
        float* __restrict x0 = px.data();
        float* __restrict y0 = py.data();
        float* __restrict z0 = pz.data();
        float* __restrict u0 = vx.data();
        float* __restrict v0 = vy.data();
        float* __restrict w0 = vz.data();
        float* __restrict ages = age.data();
        const float* __restrict lives = life.data();
        uint32_t* __restrict alive = living.data();
        for (int i = 0; i < kParticles; ++i) {
            const float a = ages[i] + kStep;
            const uint32_t on = alive[i] & static_cast<uint32_t>(a < lives[i]);
            alive[i] = on;
            const uint32_t mask = 0u - on;
            float x = u0[i], y = v0[i], z = w0[i];
            const float qx = x0[i] + x * half, qy = y0[i] + y * half, qz = z0[i] + z * half;
            x = x * drag + gravity.x;
            y = y * drag + gravity.y;
            z = z * drag + gravity.z;
            ages[i] = Select(mask, a, ages[i]);
            x0[i] = Select(mask, qx + x * half, x0[i]);
            y0[i] = Select(mask, qy + y * half, y0[i]);
            z0[i] = Select(mask, qz + z * half, z0[i]);
            u0[i] = Select(mask, x, u0[i]);
            v0[i] = Select(mask, y, v0[i]);
            w0[i] = Select(mask, z, w0[i]);
        }
        benchmark::DoNotOptimize(px.data());
        benchmark::ClobberMemory();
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
