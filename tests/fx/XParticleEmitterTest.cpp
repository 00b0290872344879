// Emitters on fixed steps with a fixed seed: when slots give birth, the upgrade chain, death
// cascades, hiding, stopping and self-deletion, and the arena the slots come from.
#include "FxTestSupport.h"

#include "objects/XSpawnSetup.h"

#include <cmath>
#include <vector>

namespace {

// Steps of 'dt' real seconds; the emitter's clock runs at "Time Scale" (1 here).
void Step(XParticleEmitter& emitter, int steps, float dt)
{
    // Each pass is one whole frame, so the tests see births and deaths only to the nearest step.
    for (int i = 0; i < steps; ++i)
        emitter.RunFrame(dt, nullptr);
}

// With even spacing these values give one birth every 2 / 4 = 0.5 s. Fields not set here keep the
// defaults of the definition, and a test can override any of them after the call.
void Plain(XParticle& d)
{
    d.timeScale = 1.0f;
    d.lifespan = 2.0f;
    d.spawnCount = 4;
}

} // namespace

TEST(XParticleArena, BlocksOfTenFirstFitAndTheHint)
{
    // The arena is one shared instance, so the test clears it before and after; blocks left over
    // would shift the counts and addresses checked here and in other tests.
    XParticleArena& arena = XParticleArena::Get();
    arena.Clear();
    XParticleRecord* a = arena.Allocate(11);
    ASSERT_NE(a, nullptr);
    // 11 records do not fit one block of ten, so the request is rounded up to two.
    EXPECT_EQ(arena.GetUsedBlockCount(), 2);
    EXPECT_EQ(arena.GetHint(), 2);
    XParticleRecord* b = arena.Allocate(5);
    // The second array starts 20 records on, not 11, because the unused tail of a block is not
    // shared.
    EXPECT_EQ(b, a + 20);
    // the remaining 1997 blocks, then the 2001st block fails
    ASSERT_NE(arena.Allocate(1997 * 10), nullptr);
    // 2 + 1 + 1997 blocks make 2000, the whole arena.
    EXPECT_EQ(arena.GetUsedBlockCount(), XParticleArena::kBlockCount);
    EXPECT_EQ(arena.Allocate(1), nullptr);
    // freeing lowers the hint; the same size takes the same blocks again
    arena.Free(a, 11);
    // The freed array began at block 0, so the hint drops back there and the next search finds the
    // gap.
    EXPECT_EQ(arena.GetHint(), 0);
    EXPECT_EQ(arena.Allocate(11), a);
    // The gap was exactly two blocks and has just been taken again, so the same request now fails.
    EXPECT_EQ(arena.Allocate(11), nullptr);
    arena.Clear();
}

TEST(XParticleArena, CountsFromFilesThatCannotBeArraysGetNothing)
{
    XParticleArena& arena = XParticleArena::Get();
    arena.Clear();
    // The lowest int is written as a subtraction because the literal 2147483648 does not fit an
    // int, and the list needs one common type. At the other end, rounding 2147483647 up to whole
    // blocks by adding 9 first would overflow.
    for (int count : {0, -1, -2147483647 - 1, XParticleArena::kRecordCount + 1, 2147483647})
        EXPECT_EQ(arena.Allocate(count), nullptr) << count;
    EXPECT_EQ(arena.GetUsedBlockCount(), 0);
    // A request for every record is the largest that succeeds, and it needs an empty arena, so it
    // also shows that the refused counts took nothing.
    EXPECT_NE(arena.Allocate(XParticleArena::kRecordCount), nullptr);
    arena.Clear();
}

TEST_F(ParticleTest, ABadSpawnCountLeavesTheEmitterInert)
{
    // 20001 is one more than the 20000 records that 2000 blocks of ten hold.
    for (int count : {-5, 0, 20001}) {
        const std::string name = "Bad" + std::to_string(count);
        Define(name, [count](XParticle& d) { d.spawnCount = count; });
        EXPECT_EQ(Spawn(name.c_str()), nullptr) << count;  // the spawner destroys an inert emitter
    }
    // Refused emitters must not keep any blocks.
    EXPECT_EQ(XParticleArena::Get().GetUsedBlockCount(), 0);
}

TEST_F(ParticleTest, OneShotWithoutEvenSpacingBirthsEverySlotOnceThenFinishes)
{
    Define("Burst", [](XParticle& d) {
        Plain(d);
        d.oneShot = true;
        d.spaceEvenly = false;
        d.lifespan = 1.0f;
    });
    XParticleEmitter* emitter = Spawn("Burst");
    ASSERT_NE(emitter, nullptr);
    Step(*emitter, 1, 0.1f);
    // A one-shot emitter never "can give birth": every slot's first birth is the emitting one.
    EXPECT_EQ(Born(*emitter), 4);
    EXPECT_EQ(emitter->CountLiving(), 4);
    // Ten steps of 0.1 s add up to the lifespan of 1 s, so all four particles have died by the
    // end.
    Step(*emitter, 10, 0.1f);
    EXPECT_EQ(emitter->CountLiving(), 0);
    Step(*emitter, 5, 0.1f);
    EXPECT_EQ(emitter->CountLiving(), 0);  // not born again
}

TEST_F(ParticleTest, EvenSpacingBirthsOneParticleEveryHalfSecond)
{
    Define("Even", Plain);
    XParticleEmitter* emitter = Spawn("Even");
    ASSERT_NE(emitter, nullptr);
    std::vector<int> bornAt;
    // slot i starts at age i/4 of its life of 2: slot 3 is due after 0.5 s, slot 2 after 1 s, ...
    for (int step = 1; step <= 25; ++step) {
        const int before = Born(*emitter);
        Step(*emitter, 1, 0.1f);
        if (Born(*emitter) != before)
            bornAt.push_back(step);
    }
    // Slots 1 and 0 follow after 1.5 s and 2 s. At 0.1 s a step, the four births fall on steps 5,
    // 10, 15 and 20.
    EXPECT_EQ(bornAt, (std::vector<int>{5, 10, 15, 20})) ;
}

TEST_F(ParticleTest, StartSpreadOutBeginsFullAndPreAged)
{
    Define("Full", [](XParticle& d) {
        Plain(d);
        d.startSpreadOut = true;
    });
    XParticleEmitter* emitter = Spawn("Full");
    ASSERT_NE(emitter, nullptr);
    Step(*emitter, 1, 0.01f);
    EXPECT_EQ(emitter->CountLiving(), 4);
    // The starting ages are spread over the life of 2 in quarters: 0, 0.5, 1 and 1.5. The
    // tolerance leaves room for the one step of 0.01 s already run.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(emitter->GetSlots().age[i], i * 0.5f, 0.02f) << i;
}

TEST_F(ParticleTest, ADeathCascadeFiresOnceWhenTheAgeCrossesItsTime)
{
    Define("Smoke", [](XParticle& d) {
        Plain(d);
        d.spawnCount = 1;
        d.lifespan = 1.0f;
        d.spaceEvenly = false;
        d.deathSystem1 = "Puff";
        d.deathTime1 = 0.5f;
    });
    Define("Puff", [](XParticle& d) {
        Plain(d);
        d.spawnCount = 1;
    });
    XParticleEmitter* emitter = Spawn("Smoke");
    ASSERT_NE(emitter, nullptr);
    Step(*emitter, 1, 0.1f);  // born
    std::vector<int> spawnedAt;
    size_t count = 0;
    // Nine more steps carry the age past 0.5, but leave too little time for a second life to reach
    // it, so a second change in the list would mean the cascade fired twice for one particle.
    for (int step = 1; step <= 9; ++step) {
        Step(*emitter, 1, 0.1f);
        if (XParticleMgr::Instance().GetSpawnedEmitters().GetCount() != static_cast<int>(count)) {
            count = static_cast<size_t>(XParticleMgr::Instance().GetSpawnedEmitters().GetCount());
            spawnedAt.push_back(step);
        }
    }
    ASSERT_EQ(spawnedAt.size(), 1u);
    XParticleEmitter* puff = XParticleMgr::Instance().GetSpawnedEmitters()[0];
    EXPECT_EQ(puff->GetRootEmitter(), emitter);
    EXPECT_EQ(puff->GetParent(), emitter);
    EXPECT_STREQ(puff->GetDefinition()->GetName(), "Puff");
}

TEST_F(ParticleTest, ACascadeNeverNamesItsOwnDefinition)
{
    Define("Loop", [](XParticle& d) {
        Plain(d);
        d.spaceEvenly = false;
        d.attachedSystem1 = "Loop";
        d.deathSystem1 = "Loop";
        d.deathTime1 = 0.0f;
    });
    XParticleEmitter* emitter = Spawn("Loop");
    ASSERT_NE(emitter, nullptr);
    // Three seconds outlast the life of 2, so both the birth and the death cascade have had their
    // chance to spawn.
    Step(*emitter, 30, 0.1f);
    EXPECT_EQ(XParticleMgr::Instance().GetSpawnedEmitters().GetCount(), 0);
}

TEST_F(ParticleTest, TheUpgradeChainStepsWhileTheLevelPaysForIt)
{
    Define("Small", [](XParticle& d) {
        d.upgradeStrength = 2;
        d.upgradeParticle = "Medium";
    });
    Define("Medium", [](XParticle& d) {
        d.upgradeStrength = 3;
        d.upgradeParticle = "Large";
    });
    Define("Large", [](XParticle&) {});
    struct Case {
        int level;
        const char* expected;
    };
    // Each step spends its strength from the level. Level 4 pays 2 for Medium and has 2 left,
    // short of the 3 for Large; level 5 pays for both.
    for (const Case& c : {Case{0, "Small"}, Case{1, "Small"}, Case{2, "Medium"}, Case{4, "Medium"}, Case{5, "Large"}}) {
        XParticleEmitter* emitter = Spawn("Small", c.level);
        ASSERT_NE(emitter, nullptr);
        EXPECT_STREQ(emitter->GetDefinition()->GetName(), c.expected) << c.level;
    }
}

TEST_F(ParticleTest, AnUpgradeChainThatLoopsEnds)
{
    Define("Self", [](XParticle& d) { d.upgradeParticle = "Self"; });
    Define("RingA", [](XParticle& d) {
        d.upgradeStrength = 1;
        d.upgradeParticle = "RingB";
    });
    Define("RingB", [](XParticle& d) {
        d.upgradeStrength = 1;
        d.upgradeParticle = "RingA";
    });
    Define("FreeA", [](XParticle& d) { d.upgradeParticle = "FreeB"; });
    Define("FreeB", [](XParticle& d) { d.upgradeParticle = "FreeA"; });
    XParticleEmitter* self = Spawn("Self", 5);
    ASSERT_NE(self, nullptr);
    EXPECT_STREQ(self->GetDefinition()->GetName(), "Self");
    // Level 100 could pay for a hundred steps, which would end back on RingA. Ending on RingB
    // shows that the chain stops before the level is spent.
    XParticleEmitter* ring = Spawn("RingA", 100);
    ASSERT_NE(ring, nullptr);
    EXPECT_STREQ(ring->GetDefinition()->GetName(), "RingB");
    XParticleEmitter* free = Spawn("FreeA", 3);
    ASSERT_NE(free, nullptr);
    EXPECT_STREQ(free->GetDefinition()->GetName(), "FreeA");
}

TEST_F(ParticleTest, HidingStopsBirthsAndTheObjectHidesWhenTheLastParticleIsGone)
{
    Define("Steady", Plain);
    XParticleEmitter* emitter = Spawn("Steady");
    ASSERT_NE(emitter, nullptr);
    // The last slot is first born after 2 s, at step 20, so 21 steps are enough to have all four
    // alive.
    Step(*emitter, 21, 0.1f);
    EXPECT_EQ(emitter->CountLiving(), 4);
    emitter->SetVisible(false);
    EXPECT_FALSE(emitter->IsEmitting());
    EXPECT_TRUE(emitter->IsVisible());  // particles still visible
    // 2.5 s is longer than the life of 2, so even the youngest particle dies, and with births
    // stopped none replaces it.
    Step(*emitter, 25, 0.1f);
    EXPECT_EQ(emitter->CountLiving(), 0);
    EXPECT_FALSE(emitter->IsVisible());
    emitter->SetVisible(true);
    EXPECT_TRUE(emitter->IsEmitting());
}

TEST_F(ParticleTest, StopAndDetachLetsTheParticlesFinishThenTheEmitterGoes)
{
    Define("Trail", Plain);
    XParticleEmitter* emitter = Spawn("Trail");
    ASSERT_NE(emitter, nullptr);
    Step(*emitter, 21, 0.1f);
    emitter->StopAndDetach();
    EXPECT_TRUE(emitter->IsStopRequested());
    int frames = 0;
    // The emitter deletes itself inside RunFrame, so the child count is checked before each call
    // and the pointer must not be used once it reaches zero. The limit of 100 frames ends the loop
    // if the emitter never goes.
    while (m_manager.GetChildCount() > 0 && frames < 100) {
        emitter->RunFrame(0.1f, nullptr);
        ++frames;
    }
    EXPECT_EQ(m_manager.GetChildCount(), 0);
    // More than one frame shows that the living particles were allowed to finish.
    EXPECT_GT(frames, 1);
    EXPECT_EQ(XParticleArena::Get().GetUsedBlockCount(), 0);
}

TEST_F(ParticleTest, SpawnedEmittersGoWithTheAreaChange)
{
    Define("Smoke", [](XParticle& d) {
        Plain(d);
        d.spaceEvenly = false;
        d.attachedSystem1 = "Ember";
    });
    Define("Ember", Plain);
    XParticleEmitter* emitter = Spawn("Smoke");
    ASSERT_NE(emitter, nullptr);
    Step(*emitter, 1, 0.1f);
    // Without even spacing all four particles are born in the first step, and each brings its own
    // Ember.
    EXPECT_EQ(XParticleMgr::Instance().GetSpawnedEmitters().GetCount(), 4);
    EXPECT_EQ(emitter->GetRecords()[0].attached[0]->GetParent(), emitter);
    XParticleMgr::Instance().DeleteSpawnedEmitters();
    EXPECT_EQ(XParticleMgr::Instance().GetSpawnedEmitters().GetCount(), 0);
    // The records point at the deleted emitters, so those pointers must be cleared; the steps that
    // follow run the parent without them.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(emitter->GetRecords()[i].attached[0], nullptr);
    Step(*emitter, 3, 0.1f);
}

TEST_F(ParticleTest, SetAttractorIsRemembered)
{
    Define("Pickup", Plain);
    XParticleEmitter* emitter = Spawn("Pickup");
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->GetAttractorMode(), 1);
    // The emitter serves as its own attractor because only the stored values are checked and no
    // frame is run.
    emitter->SetAttractor(emitter, 2, 4.0f);
    EXPECT_EQ(emitter->GetAttractor(), emitter);
    EXPECT_EQ(emitter->GetAttractorMode(), 2);
    EXPECT_EQ(emitter->GetAttractorGravity(), 4.0f);
}
