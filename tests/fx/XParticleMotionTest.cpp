// One particle moved over fixed steps by one force at a time, against positions and
// velocities worked out by hand from the half-step rule: P += V dt/2, forces, P += V dt/2.
#include "FxTestSupport.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XUnits.h"
#include "support/MathExpect.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

struct MotionCase {
    const char* name;
    ParticleSetup setup;
    Vec3 position;
    Vec3 velocity;
    float age;
    float dt;
    Vec3 expectedPosition;
    Vec3 expectedVelocity;
};

constexpr float kG = 32.152233f;

} // namespace

class ParticleMotion : public ParticleTest {
protected:
    // A moved copy of a particle of the definition (one slot, at the origin, dropped).
    XParticleSnapshot Move(const MotionCase& c)
    {
        Define(c.name, [&](XParticle& d) {
            d.timeScale = 1.0f;
            d.spawnCount = 1;
            d.lifespan = 1.0f;
            c.setup(d);
        });
        XParticleEmitter* emitter = Spawn(c.name);
        EXPECT_NE(emitter, nullptr) << c.name;
        XParticleSnapshot p;
        p.position = c.position;
        p.velocity = c.velocity;
        p.life = 1.0f;
        p.age = c.age;
        p.born = p.active = true;
        if (!emitter)
            return p;
        emitter->SetParticle(0, p);
        emitter->MoveParticle(0, 0, c.dt);
        return emitter->GetParticle(0);
    }
};

TEST_F(ParticleMotion, EachForceAloneOverOneStep)
{
    const float dt = 0.5f;
    // Real time and game time apart: a paused game's clock stands while real time runs on.
    XEngineClocks clocks;
    clocks.m_fRealTime = 2.0f;
    clocks.m_fGameTime = 7.0f;
    XEngineClocks* const savedClocks = std::exchange(g_pEngineClocks, &clocks);
    const std::vector<MotionCase> cases = {
        {"Nothing", [](XParticle&) {}, {1, 2, 3}, {2, 0, -4}, 0, dt, {2, 2, 1}, {2, 0, -4}},
        // V += G dt; P moves by the mean of the two velocities
        {"Weight", [](XParticle& d) { d.weight = 1.0f; }, {0, 0, 0}, {0, 0, 0}, 0, dt,
         {0, 0, -0.25f * dt * kG}, {0, 0, -dt * kG}},
        // V *= (1 - 0.75)^0.5 = 0.5 on x only
        {"Drag", [](XParticle& d) { d.drag = Vec3(0.75f, 0, 0); }, {0, 0, 0}, {4, 4, 0}, 0, dt,
         {1.0f + 0.5f, 2, 0}, {2, 4, 0}},
        // drag 1 and beyond stops the component, never NaN
        {"DragOfOne", [](XParticle& d) { d.drag = Vec3(1.0f, 3.0f, -2.0f); }, {0, 0, 0}, {4, 4, 4}, 0, dt,
         {1, 1, 2}, {0, 0, 4}},
        // spring toward the x axis: V.y -= dt p.y k, V.z -= dt p.z k
        {"Spring", [](XParticle& d) { d.spring = Vec3(2, 0, 0); }, {0, 1, 0}, {0, 0, 0}, 0, dt,
         {0, 0.5f, 0}, {0, -1, 0}},
        // within 0.001 of the axis nothing happens
        {"SpringOnAxis", [](XParticle& d) { d.spring = Vec3(2, 0, 0); }, {5, 0.0005f, 0}, {0, 0, 0}, 0, dt,
         {5, 0.0005f, 0}, {0, 0, 0}},
        // acceleration with fade-in 1 at mid-life: half the acceleration
        {"AccelerationFadeIn", [](XParticle& d) {
             d.acceleration = Vec3(0, 0, 8);
             d.accelerationFadeIn = Vec3(0, 0, 1);
         },
         {0, 0, 0}, {0, 0, 0}, 0.5f, dt, {0, 0, 0.25f * 2}, {0, 0, 2}},
        // linear attraction at half of life: the mean of the own velocity and the offset from
        // the moved particle
        {"Linear", [](XParticle& d) {
             d.attractor = PARTICLE_ATTRACTOR_LINEAR;
             d.attractorPoint = Vec3(10, 0, 0);
         },
         {0, 0, 0}, {0, 2, 0}, 0.5f, dt, {0, 1, 0}, {5, 0.5f, 0}},
        // constant gravity toward the point: |dV| = dt g
        {"GravityConstant", [](XParticle& d) {
             d.attractor = PARTICLE_ATTRACTOR_GRAVITY_CONSTANT;
             d.attractorPoint = Vec3(0, 0, 10);
             d.attractorGravity = 4.0f;
         },
         {0, 0, 0}, {0, 0, 0}, 0, dt, {0, 0, 0}, {0, 0, 2}},
        // relative gravity: 60 g / r^2 with r measured after the move
        {"GravityRelative", [](XParticle& d) {
             d.attractor = PARTICLE_ATTRACTOR_GRAVITY_RELATIVE;
             d.attractorPoint = Vec3(0, 0, 10);
             d.attractorGravity = 1.0f;
         },
         {0, 0, 0}, {0, 0, 0}, 0, dt, {0, 0, 0}, {0, 0, dt * 60.0f / 100.0f}},
        // at zero distance there is no direction to pull in: the velocity stays finite
        {"GravityRelativeAtThePoint", [](XParticle& d) {
             d.attractor = PARTICLE_ATTRACTOR_GRAVITY_RELATIVE;
             d.attractorPoint = Vec3(0, 0, 0);
             d.attractorGravity = 1.0f;
         },
         {0, 0, 0}, {0, 0, 0}, 0, dt, {0, 0, 0}, {0, 0, 0}},
        // a plane bounce halves and reverses the vertical speed and mirrors the particle back
        {"BouncePlane", [](XParticle& d) {
             d.bouncePlane = PARTICLE_BOUNCE_WORLD;
             d.bounceZ = 0.0f;
             d.bounceElasticity = 0.5f;
         },
         {0, 0, 0.1f}, {0, 0, -10}, 0, 0.1f, {0, 0, 0.9f}, {0, 0, 5}},
        // turbulence on the particle's age: P.x += sin(freq age) amount dt
        {"TurbulenceOnAge", [](XParticle& d) {
             d.turbulenceAmount = Vec3(1, 0, 0);
             d.turbulenceFreq = Vec3(1, 0, 0);
         },
         {0, 0, 0}, {0, 0, 0}, 0.25f, dt, {std::sin(0.25f) * dt, 0, 0}, {0, 0, 0}},
        // without local time the clock is time scale x the engine's real time, not game time
        {"TurbulenceOnRealTime", [](XParticle& d) {
             d.timeScale = 1.5f;
             d.turbulenceLocalTime = false;
             d.turbulenceAmount = Vec3(1, 0, 0);
             d.turbulenceFreq = Vec3(1, 0, 0);
         },
         {0, 0, 0}, {0, 0, 0}, 0.25f, dt, {std::sin(1.5f * 2.0f) * dt, 0, 0}, {0, 0, 0}},
    };
    for (const MotionCase& c : cases) {
        const XParticleSnapshot p = Move(c);
        EXPECT_TRUE(Vec3Near(p.position, c.expectedPosition, 1e-4f)) << c.name;
        EXPECT_TRUE(Vec3Near(p.velocity, c.expectedVelocity, 1e-4f)) << c.name;
    }
    g_pEngineClocks = savedClocks;
}

TEST_F(ParticleMotion, MaxBouncesEndsTheLifeAtTheBounce)
{
    MotionCase c{"Once", [](XParticle& d) {
                     d.bouncePlane = PARTICLE_BOUNCE_WORLD;
                     d.bounceMaxBounces = 1;
                 },
                 {0, 0, 0.1f}, {0, 0, -10}, 0.2f, 0.1f, {}, {}};
    const XParticleSnapshot p = Move(c);
    EXPECT_EQ(p.bounces, 1);
    EXPECT_EQ(p.age, p.life);
}

TEST_F(ParticleMotion, WeightFallsAtGravityForManySteps)
{
    Define("Falling", [](XParticle& d) {
        d.timeScale = 1.0f;
        d.spawnCount = 1;
        d.weight = 1.0f;
    });
    XParticleEmitter* emitter = Spawn("Falling");
    ASSERT_NE(emitter, nullptr);
    XParticleSnapshot p;
    p.life = 10.0f;
    p.born = p.active = true;
    emitter->SetParticle(0, p);
    for (int i = 0; i < 10; ++i)
        emitter->MoveParticle(0, 0, 0.1f);
    p = emitter->GetParticle(0);
    // the half-step rule integrates constant acceleration exactly: z = -g t^2 / 2
    EXPECT_NEAR(p.position.z, -0.5f * kG * 1.0f, 1e-3f);
    EXPECT_NEAR(p.velocity.z, -kG, 1e-3f);
}

TEST_F(ParticleMotion, SpinGrowthAndTumble)
{
    Define("Spinning", [](XParticle& d) {
        d.spawnCount = 1;
        d.tumbleDrag = 0.75f;
    });
    XParticleEmitter* emitter = Spawn("Spinning");
    ASSERT_NE(emitter, nullptr);
    XParticleSnapshot p;
    p.life = 1.0f;
    p.born = p.active = true;
    p.spinRate = 2.0f;
    p.size = 0.1f;
    p.growth = -1.0f;
    p.tumbleRates = Vec3(4, 0, 0);
    emitter->SetParticle(0, p);
    emitter->MoveParticle(0, 0, 0.5f);
    p = emitter->GetParticle(0);
    EXPECT_FLOAT_EQ(p.spinAngle, 1.0f);
    EXPECT_EQ(p.size, 0.0f);  // never below 0
    EXPECT_FLOAT_EQ(p.tumbleRates.x, 2.0f);  // 4 (1 - 0.75)^0.5
    EXPECT_FLOAT_EQ(p.tumbleAngles.x, 1.0f);
}

// Systems with nothing beyond velocity, drag, weight, acceleration, spin, growth and tumble
// step their living particles a run of slots at a time; an attractor that does not pull sends
// every slot through the one-at-a-time step instead. Both must give the same bits.
TEST_F(ParticleMotion, RunsOfSlotsStepAsOneSlotAtATime)
{
    struct Case {
        const char* name;
        ParticleSetup setup;
    };
    const std::vector<Case> cases = {
        {"Forces", [](XParticle& d) {
             d.weight = 0.5f;
             d.drag = Vec3(0.2f, 0.0f, 0.7f);
             d.acceleration = Vec3(1.0f, -2.0f, 3.0f);
             d.accelerationFadeIn = Vec3(0.5f, 1.0f, 0.0f);
             d.velocity = Vec3(0.0f, 0.0f, 5.0f);
             d.velocitySpread = Vec3(2.0f, 2.0f, 2.0f);
         }},
        {"SpinGrowTumble", [](XParticle& d) {
             d.spin = 1.0f;
             d.spinSpread = 2.0f;
             d.size = 0.2f;
             d.sizeSpread = 0.5f;  // some births below 0, clamped by the first step
             d.grow = -0.1f;
             d.tumble = Vec3(1.0f, 0.0f, 2.0f);
             d.tumbleSpread = Vec3(0.5f, 0.5f, 0.5f);
             d.tumbleDrag = 0.3f;
         }},
        {"Births", [](XParticle& d) {
             d.lifespan = 0.4f;
             d.lifespanSpread = 0.2f;
             d.weight = 1.0f;
             d.oneShot = false;
         }},
    };
    for (const Case& c : cases) {
        Define(c.name, [&](XParticle& d) {
            d.timeScale = 1.0f;
            d.spawnCount = 37;
            c.setup(d);
        });
        Define("Marker", [](XParticle& d) { d.spawnCount = 1; });
        XParticleEmitter* marker = Spawn("Marker");
        ASSERT_NE(marker, nullptr);
        std::vector<std::vector<XParticleSnapshot>> runs;
        for (int run = 0; run < 2; ++run) {
            FastRandom::s_state = 4242u;
            SetNextRandomState(99u);
            XParticleEmitter* emitter = Spawn(c.name);
            ASSERT_NE(emitter, nullptr) << c.name;
            if (run == 1)
                emitter->SetAttractor(marker, 0, 0.0f);
            for (int frame = 0; frame < 45; ++frame)
                emitter->RunFrame(1.0f / 30.0f, nullptr);
            std::vector<XParticleSnapshot> slots;
            for (int i = 0; i < emitter->GetSlotCount(); ++i)
                slots.push_back(emitter->GetParticle(i));
            runs.push_back(slots);
        }
        ASSERT_EQ(runs[0].size(), runs[1].size());
        for (size_t i = 0; i < runs[0].size(); ++i) {
            const XParticleSnapshot& a = runs[0][i];
            const XParticleSnapshot& b = runs[1][i];
            const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
            EXPECT_TRUE(same(a.position, b.position) && same(a.velocity, b.velocity) && same(a.age, b.age) &&
                        same(a.life, b.life) && same(a.size, b.size) && same(a.spinAngle, b.spinAngle) &&
                        same(a.tumbleAngles, b.tumbleAngles) && same(a.tumbleRates, b.tumbleRates) &&
                        same(a.opacity, b.opacity) && a.born == b.born && a.active == b.active)
                << c.name << " slot " << i;
        }
    }
}
