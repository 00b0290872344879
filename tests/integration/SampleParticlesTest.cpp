// The Dock's particle systems on fixed steps with a fixed seed: the lantern sparks fill as
// their slots come due, the spray bounces on the quay, the smoke sets off its bursts, and two
// runs agree particle for particle. The definitions carry the sample's colours and velocities.

#include "SampleWorld.h"

#include "core/XRandom.h"
#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"
#include "fx/XParticleMgr.h"
#include "scene/XArea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Frames of 1/30 s reach the emitters through the host's frame time.
struct ParticleHost : SampleHost {
    float GetFrameTime() const override { return 1.0f / 30.0f; }
};

struct DockRun {
    std::vector<int> sparksLiving;  // living sparks after each frame
    int sprayBounced = 0;           // spray particles that bounced by the last frame
    int bursts = 0;                 // smoke bursts the cascades spawned
    uint64_t hash = 1469598103934665603ull;
};

void Mix(uint64_t& hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
}

DockRun RunDock(int frames)
{
    FastRandom::s_state = 20261219u;
    SetNextRandomState(4242u);
    TSampleWorld<ParticleHost> world;
    EXPECT_TRUE(world.loaded);
    EXPECT_TRUE(world.Enter("Dock"));
    XAreaBase* dock = world.Scene().FindArea("Dock");
    auto* sparks = XCast<XParticleEmitter>(dock->FindObject("Lantern Sparks", 0, TypeId::XParticleEmitter));
    auto* spray = XCast<XParticleEmitter>(dock->FindObject("Sea Spray", 0, TypeId::XParticleEmitter));
    auto* smoke = XCast<XParticleEmitter>(dock->FindObject("Crate Smoke", 0, TypeId::XParticleEmitter));
    DockRun run;
    if (!sparks || !spray || !smoke || !sparks->GetDefinition()) {
        ADD_FAILURE() << "the Dock's emitters are not there with their definitions";
        return run;
    }
    EXPECT_STREQ(sparks->GetDefinition()->GetName(), "DockSparks");
    EXPECT_EQ(sparks->GetSlotCount(), 24);
    // The sample writes colours and vectors as blank-separated numbers; these are its sparks'.
    const XParticle& definition = *sparks->GetDefinition();
    const XColorFloat color = definition.color;
    const Vec3 velocity = definition.velocity;
    EXPECT_FLOAT_EQ(color.g, 0.7f);
    EXPECT_FLOAT_EQ(color.b, 0.3f);
    EXPECT_FLOAT_EQ(velocity.z, 3.0f);
    for (int frame = 0; frame < frames; ++frame) {
        world.Step(1);
        run.sparksLiving.push_back(sparks->CountLiving());
    }
    for (XParticleEmitter* emitter : {sparks, spray, smoke}) {
        for (int i = 0; i < emitter->GetSlotCount(); ++i) {
            const XParticleSnapshot p = emitter->GetParticle(i);
            Mix(run.hash, &p.position, sizeof p.position);
            Mix(run.hash, &p.velocity, sizeof p.velocity);
            Mix(run.hash, &p.age, sizeof p.age);
            if (emitter == spray && p.bounces > 0)
                ++run.sprayBounced;
        }
    }
    for (XParticleEmitter* spawned : XParticleMgr::Instance().GetSpawnedEmitters())
        run.bursts += spawned->GetRootEmitter() == smoke ? 1 : 0;
    return run;
}

} // namespace

TEST(SampleParticles, TheDockRunsItsThreeSystemsTheSameWayTwice)
{
    const DockRun first = RunDock(90);
    ASSERT_EQ(first.sparksLiving.size(), 90u);
    // Slot i of 24 is due after (1 - i/24) of its life of 1.0 to 1.4 s and none dies before
    // 1 s: after 15 frames (0.5 s) slots 16 to 23 are surely born and 12 to 23 at most.
    EXPECT_GE(first.sparksLiving[14], 8);
    EXPECT_LE(first.sparksLiving[14], 12);
    // After 3 s the system runs full: 24 slots, each reborn as it dies.
    EXPECT_GE(first.sparksLiving[89], 20);
    EXPECT_GT(first.sprayBounced, 0);
    // Smoke lives 3 s and bursts at 0.8 of its life: the first slots due have burst by 3 s.
    EXPECT_GT(first.bursts, 0);

    const DockRun second = RunDock(90);
    EXPECT_EQ(second.sparksLiving, first.sparksLiving);
    EXPECT_EQ(second.hash, first.hash);
    EXPECT_EQ(second.bursts, first.bursts);
}
