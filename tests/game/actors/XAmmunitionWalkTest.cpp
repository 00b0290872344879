// The manager's walk over its contiguous shot list and the pool the shots live in: changes to
// the list made during the walk, and growth that must not move a shot.

#include "WeaponTestSupport.h"

#include "game/actors/XCombatant.h"
#include "game/actors/XParty.h"
#include "game/actors/XShotPool.h"
#include "game/actors/XTeam.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// A party member whose life test runs a hook once: a homing shot asks it from inside its own
// update, that is from inside the manager's walk.
struct HookMember : XCombatant {
    // Mutable because IsAlive() is const, yet it has to take the hook out before running it.
    mutable std::function<void()> hook;
    bool IsAlive() const override
    {
        if (hook) {
            // The hook is moved out and cleared before it runs, because a hook may start a second
            // walk that asks IsAlive() again. With the member still set, that call would run the
            // hook anew and recurse. The assignment of nullptr is needed as well: a moved-from
            // std::function is left in an unspecified state.
            const std::function<void()> run = std::move(hook);
            hook = nullptr;
            run();
        }
        return XCombatant::IsAlive();
    }
};

class AmmunitionWalkTest : public ::testing::Test, protected WeaponFixture {
protected:
    AmmunitionWalkTest() : m_savedParty(g_pParty)
    {
        // A homing shot looks for targets through the global party, so the test's own party takes
        // its place until the destructor puts the saved one back.
        g_pParty = &party;
        XTeam* team = party.CreateTeam();
        member.SetHealth(100.0f);
        member.SetPosition(Vec3(0, -500, 0), false);   // behind every shot: never a target
        team->AddMember(&member);
        party.AddMember(&member);
    }
    ~AmmunitionWalkTest() override
    {
        // The shots go first, while their definitions, the member and the party still exist. The
        // member then leaves the party by hand: it is declared after the party, so it is destroyed
        // before it.
        mgr->Clear();
        party.RemoveCombatant(&member, false);
        party.DeleteTeams();
        g_pParty = m_savedParty;
    }

    // A shot launched in the walk has had no time to fly: an instant one, which covers its
    // range on its first update, shows whether the walk reached it.
    XAmmunition* Launch(const XItemAmmo& definition)
    {
        XAmmunition* shot = mgr->Spawn(definition, -1, 0.0f);
        // The shot starts at the origin and is aimed along +y, so the y of its current position is
        // the distance it has flown.
        shot->Launch(nullptr, Vec3(), Vec3(0, 1, 0), nullptr, nullptr, 0.0f, false);
        return shot;
    }
    bool MovedThisFrame(const XAmmunition* shot) const
    {
        // Holds only for the frame just run: ask right after Frame(), before the clock moves on.
        return shot->GetGuidance()->GetLastUpdateTime() == clocks.m_fGameTime;
    }
    std::vector<XAmmunition*> List() const
    {
        // A copy of the pointers, so a test can compare addresses and order, also from inside a
        // hook while the walk is under way.
        std::vector<XAmmunition*> shots;
        for (int i = 0; i < mgr->GetCount(); ++i)
            shots.push_back(mgr->GetShot(i));
        return shots;
    }

    XParty party;
    HookMember member;
    // A bolt covers 10 * kStep in a frame, far below its range of 1000, so it outlives the few
    // frames of a test. The instant shot uses up its range of 20 in one update.
    std::unique_ptr<XItemAmmo> bolt = MakeAmmo({{"Ammo.Velocity", "10"}, {"Ammo.Range", "1000"}});
    std::unique_ptr<XItemAmmo> instant = MakeAmmo({{"Ammo.Type", "Instant Hit Bullet"}, {"Ammo.Range", "20"}});
    std::unique_ptr<XItemAmmo> seeker =
        MakeAmmo({{"Ammo.Velocity", "10"}, {"Ammo.Range", "1000"}, {"Trajectory.Type", "Heat Seeking"}});

private:
    XParty* m_savedParty;
};

TEST_F(AmmunitionWalkTest, ShotsRemovedAndSpawnedDuringTheWalkKeepTheListInOrder)
{
    XAmmunition* a = Launch(*bolt);
    XAmmunition* homing = Launch(*seeker);
    XAmmunition* b = Launch(*bolt);
    XAmmunition* c = Launch(*bolt);
    XAmmunition* d = nullptr;
    std::vector<XAmmunition*> seenInside;
    int countInside = -1;
    // The walk stands at the homing shot, index 1 of a, homing, b, c. So a has had its update and
    // b has not.
    member.hook = [&] {
        // One shot behind the walk and one ahead of it go; one more joins at the end.
        mgr->Remove(a);
        mgr->Remove(b);
        d = Launch(*instant);
        // Count and list are read inside the hook, while the walk is unfinished: 4 shots less 2
        // removed plus 1 spawned gives 3.
        countInside = mgr->GetCount();
        seenInside = List();
    };
    Frame();
    // A null d means the hook did not run. The test stops here because the lines below dereference
    // d.
    ASSERT_NE(d, nullptr) << "the homing shot ran the hook";
    EXPECT_EQ(countInside, 3);
    EXPECT_EQ(seenInside, (std::vector<XAmmunition*>{homing, c, d})) << "the gaps the walk leaves are not shots";
    // The instant shot has expired by now but is still listed: an expired shot leaves the list in
    // the next frame's walk.
    EXPECT_EQ(List(), (std::vector<XAmmunition*>{homing, c, d}));
    EXPECT_TRUE(MovedThisFrame(c));
    EXPECT_TRUE(d->IsExpired()) << "a shot spawned before the walk's end is updated in it";
    EXPECT_NEAR(d->GetGuidance()->GetCurrentPosition().y, 20.0f, 1e-4f);

    // The hook is spent, so the only change in this frame is that the expired d drops out.
    Frame();
    EXPECT_EQ(List(), (std::vector<XAmmunition*>{homing, c}));
    for (XAmmunition* shot : List())
        EXPECT_TRUE(MovedThisFrame(shot));
}

TEST_F(AmmunitionWalkTest, AShotSpawnedByTheLastShotWaitsForTheNextFrame)
{
    XAmmunition* first = Launch(*bolt);
    Launch(*seeker);
    XAmmunition* late = nullptr;
    // The homing shot is the last in the list here, so nothing lies ahead of the walk when the new
    // shot joins. In the test above c still followed, and the new shot was reached.
    member.hook = [&] { late = Launch(*instant); };
    Frame();
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(MovedThisFrame(first));
    EXPECT_FALSE(late->IsExpired());
    // Still at its start: an update would have carried it to y = 20.
    EXPECT_EQ(late->GetGuidance()->GetCurrentPosition().y, 0.0f);
    EXPECT_EQ(mgr->GetCount(), 3);
    Frame();
    EXPECT_TRUE(late->IsExpired());
}

TEST_F(AmmunitionWalkTest, AWalkInsideTheWalkMovesNoShotTwice)
{
    XAmmunition* homing = Launch(*seeker);
    XAmmunition* after = Launch(*bolt);
    // The inner walk starts while the outer one is at the homing shot, with the other bolt still
    // ahead of both. The hook has cleared itself, so the nesting stops at one level.
    member.hook = [&] { mgr->Update(); };
    Frame();
    EXPECT_EQ(List(), (std::vector<XAmmunition*>{homing, after}));
    // One step only. A bolt moved by both walks would be at 20 * kStep.
    EXPECT_NEAR(after->GetGuidance()->GetCurrentPosition().y, 10.0f * kStep, 1e-4f);
}

TEST_F(AmmunitionWalkTest, GrowthKeepsEveryShotWhereItIsAndAnEmptyListStartsOverInOrder)
{
    // Fills three blocks and puts five shots in a fourth, so the pool grows several times while
    // earlier shots are in flight.
    const int count = 3 * XShotPool::kSlotsPerBlock + 5;
    std::vector<XAmmunition*> shots;
    for (int i = 0; i < count; ++i) {
        shots.push_back(mgr->Spawn(*bolt, -1, 0.0f));
        // Each shot starts at its own x, so a shot whose memory was overwritten or mixed up with
        // another shows in the start point checked below.
        shots.back()->Launch(nullptr, Vec3(float(i), 0, 0), Vec3(float(i), 1, 0), nullptr, nullptr, 0.0f, false);
    }
    EXPECT_EQ(std::set<XAmmunition*>(shots.begin(), shots.end()).size(), size_t(count));
    ASSERT_EQ(List(), shots) << "no shot moved while blocks were added";
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(shots[i]) % 64, 0u);
        EXPECT_EQ(shots[i]->GetGuidance()->GetStartPoint().x, float(i)) << i;
        EXPECT_EQ(shots[i]->GetDefinition().GetVelocity(), 10.0f);
    }
    Frame();
    EXPECT_NEAR(shots[0]->GetGuidance()->GetCurrentPosition().y, 10.0f * kStep, 1e-4f);

    // A freed slot is used again before the pool grows.
    XAmmunition* freed = shots[7];
    mgr->Remove(freed);
    // A different definition goes into the reused slot, so the heat seeking trajectory shows that
    // the shot was built anew and kept nothing of the bolt.
    XAmmunition* again = mgr->Spawn(*seeker, -1, 0.0f);
    EXPECT_EQ(again, freed);
    EXPECT_EQ(again->GetTrajectoryType(), XGuidanceSystem::HEAT_SEEKING);
    // The removal left count - 1 shots, so the appended one has index count - 1 again.
    EXPECT_EQ(mgr->GetShot(count - 1), again) << "appended, not put back in the freed place";

    mgr->Clear();
    EXPECT_EQ(mgr->GetCount(), 0);
    // With every shot gone the pool hands out its slots from the first one on, so memory order and
    // list order agree again.
    EXPECT_EQ(mgr->Spawn(*bolt, -1, 0.0f), shots[0]);
    EXPECT_EQ(mgr->Spawn(*bolt, -1, 0.0f), shots[1]);
}

TEST(ShotPool, SlotsAreDistinctAlignedAndReusedAndBlocksStay)
{
    // 40 is not a multiple of 64, so the alignment checked below has to come from the pool's own
    // spacing of the slots.
    XShotPool pool(40);
    std::vector<unsigned char*> slots;
    // One slot more than a block holds, which forces a second block.
    for (int i = 0; i < XShotPool::kSlotsPerBlock + 1; ++i) {
        slots.push_back(static_cast<unsigned char*>(pool.Allocate()));
        // Each slot is filled over its full 40 bytes with its own index. Neighbours hold different
        // values, so a write past a slot's end shows in byte 0 or 39 of another.
        std::fill(slots.back(), slots.back() + 40, static_cast<unsigned char>(i));
    }
    EXPECT_EQ(pool.GetBlockCount(), 2);
    EXPECT_EQ(pool.GetLiveCount(), XShotPool::kSlotsPerBlock + 1);
    for (size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slots[i]) % 64, 0u);
        EXPECT_EQ(slots[i][0], static_cast<unsigned char>(i)) << "another slot's writes reached this one";
        EXPECT_EQ(slots[i][39], static_cast<unsigned char>(i));
    }
    // Freed slots come back last in, first out: 3 then 10 are freed, so 10 is handed out before 3.
    pool.Free(slots[3]);
    pool.Free(slots[10]);
    EXPECT_EQ(pool.Allocate(), slots[10]);
    EXPECT_EQ(pool.Allocate(), slots[3]);
    // Freeing null is allowed and leaves the live count as it was.
    pool.Free(nullptr);
    EXPECT_EQ(pool.GetLiveCount(), XShotPool::kSlotsPerBlock + 1);
    for (unsigned char* slot : slots)
        pool.Free(slot);
    EXPECT_EQ(pool.GetLiveCount(), 0);
    // Last in, first out would give the slot freed last. Once the live count reaches 0 the order
    // is reset instead, and both blocks are kept for reuse.
    EXPECT_EQ(pool.Allocate(), slots[0]) << "an empty pool starts over at its first slot";
    EXPECT_EQ(pool.GetBlockCount(), 2);
}

} // namespace
