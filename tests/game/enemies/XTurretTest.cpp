// The turret: the misses of an attack's first shots, the lead, firing without yaw, the times
// without sight, intermittent windows, the angular fire range, yaw stepping across +-pi, aim
// angles (straight above keeps the yaw) and waking on range and sight.

#include "game/actors/ActorTestSupport.h"

#include "anim/XAnimSequence.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XTurret.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

Mat4 At(const Vec3& position)
{
    Mat4 m;
    m.MakeTranslation(position);
    return m;
}

// A turret whose sight is a switch, whose muzzle is one unit above it and whose shots are
// recorded.
class ScriptedTurret : public XTurret {
public:
    // Stands in for the whole visibility check: HasLineOfSight returns it for whatever object is
    // asked about, so range and timing can be tested apart from sight.
    bool sight = true;
    std::vector<Vec3> shots;

    bool HasLineOfSight(XPlacedObject*) const override { return sight; }
    bool GetMuzzlePosition(Vec3& out) const override
    {
        out = GetPosition() + Vec3(0.0f, 0.0f, 1.0f);
        return true;
    }

protected:
    // Keeps the point aimed at and launches nothing, so the list shows where the turret meant to
    // shoot and how often, not what was hit.
    void FireAt(const Vec3& point) override { shots.push_back(point); }
};

// The turret at the origin facing -Y, the players' team with one combatant 20 units ahead.
class TurretWorld : public ::testing::Test {
protected:
    // Members are built in declaration order, so the party already exists when its address goes
    // into g_pParty. The pointer it replaces is kept for the destructor.
    TurretWorld() : m_saved(std::exchange(g_pParty, &party))
    {
        players = party.CreateTeam();
        players->AddMember(&player);
        player.SetTeam(players);
        player.Reset();
        turret.Reset();
        turret.SetGun(new RecordingGun());
        turret.SetTransform(At(Vec3{}), false);
        player.SetTransform(At(Vec3(0.0f, -20.0f, 0.0f)), false);
    }
    ~TurretWorld() override
    {
        // This body runs before the members are destroyed, and the player goes before the party.
        // The team must therefore drop its pointer to the player here, and g_pParty must stop
        // pointing at the party.
        players->RemoveMember(&player);
        player.ClearTeams();
        g_pParty = m_saved;
    }
    void Update() { turret.SendEventNow(MESSAGE_STATE_UPDATE, nullptr); }
    void EndSequence(ANIM_SEQ seq)
    {
        // The sequence is a local whose address goes into the event, so it is valid only because
        // the event is handled before SendEventNow returns.
        XAnimSequence sequence;
        sequence.Set(ANIM_CLASS_MOVE, seq, 0);
        turret.SendEventNow(MESSAGE_SEQUENCE_END, nullptr, &sequence);
    }
    // Wakes the turret on the player and enters the attack.
    void Engage()
    {
        // One update acquires the target, but the attack starts only when the activation sequence
        // ends. A failed ASSERT in here leaves just this helper, not the test that called it.
        Update();
        ASSERT_EQ(turret.GetTurretTarget(), &player);
        EndSequence(ANIM_SEQ_ACTIVATE);
        ASSERT_EQ(turret.GetCurrentState(), STATE_ATTACK);
        ASSERT_TRUE(turret.IsEngaged());
    }

    ActorFixture fixture;
    XParty party;
    XTeam* players = nullptr;
    XCombatant player;
    ScriptedTurret turret;

private:
    XParty* m_saved;
};

TEST_F(TurretWorld, ItSleepsUnhurtUntilAPlayerIsInRangeAndInSight)
{
    TestShot shot;
    // A sleeping turret refuses the damage and also reports itself as not alive; both change once
    // it has woken.
    EXPECT_FALSE(turret.TakeDamage(&shot, nullptr, 10.0f));
    EXPECT_FALSE(turret.IsAlive());
    turret.sight = false;
    Update();
    EXPECT_EQ(turret.GetTurretTarget(), nullptr);
    turret.sight = true;
    // The distance is exactly 100 here, and that already counts as out of range, so the comparison
    // is strict.
    player.SetTransform(At(Vec3(0.0f, -100.0f, 0.0f)), false);
    Update();
    EXPECT_EQ(turret.GetTurretTarget(), nullptr) << "at the acquisition range exactly";
    player.SetTransform(At(Vec3(0.0f, -20.0f, 0.0f)), false);
    Engage();
    EXPECT_TRUE(turret.IsAlive());
}

TEST_F(TurretWorld, TheFirstTwoShotsAtAStandingTargetMissBy5And2Point5AndTheThirdHits)
{
    Engage();
    const Vec3 point = player.GetTargetPoint();
    std::vector<float> misses;
    for (int frame = 0; frame < 3; ++frame) {
        Update();
        // Each update fires exactly one shot although the clock stands still. The ASSERT also
        // makes sure that back() has an element to return.
        ASSERT_EQ(turret.shots.size(), size_t(frame + 1));
        misses.push_back((turret.shots.back() - point).Length());
    }
    EXPECT_NEAR(misses[0], 5.0f, 1e-4f);
    EXPECT_NEAR(misses[1], 2.5f, 1e-4f);
    EXPECT_NEAR(misses[2], 0.0f, 1e-4f);
    // The misses fall short, along the turret's forward direction.
    EXPECT_NEAR(turret.shots[0].y, point.y + 5.0f, 1e-4f);
}

TEST_F(TurretWorld, WithoutYawItFires10UnitsStraightAheadOfItsMuzzle)
{
    ASSERT_TRUE(turret.SetTraitText("Turret.Allow Yaw Rotation", "false"));
    player.SetTransform(At(Vec3(30.0f, -20.0f, 0.0f)), false);
    Engage();
    Update();
    ASSERT_EQ(turret.shots.size(), 1u);
    // The muzzle is at (0, 0, 1) and forward is (0, -1, 0), so ten units ahead is (0, -10, 1),
    // although the player stands 30 to the side.
    EXPECT_TRUE(Vec3Near(turret.shots[0], Vec3(0.0f, -10.0f, 1.0f), 1e-4f));
}

TEST_F(TurretWorld, UnseenItFiresFor10SecondsAndGivesUpAfter20)
{
    Engage();
    turret.sight = false;
    // Time without sight at the four updates is 9.9, 10.1, 19.9 and 20.1 s, one on either side of
    // both limits. Only the first update adds a shot.
    fixture.Advance(9.9f);
    Update();
    EXPECT_EQ(turret.shots.size(), 1u);
    fixture.Advance(0.2f);
    Update();
    EXPECT_EQ(turret.shots.size(), 1u) << "past 10 s without sight it holds fire";
    EXPECT_TRUE(turret.IsEngaged());
    fixture.Advance(9.8f);
    Update();
    EXPECT_TRUE(turret.IsEngaged());
    fixture.Advance(0.2f);
    Update();
    EXPECT_FALSE(turret.IsEngaged());
    EXPECT_EQ(turret.GetTurretTarget(), nullptr);
    // Giving up drops the target at once, but the search state is reached only after the
    // deactivation sequence has ended.
    EndSequence(ANIM_SEQ_DEACTIVATE);
    EXPECT_EQ(turret.GetCurrentState(), STATE_SEARCH);
}

TEST_F(TurretWorld, IntermittentFireOpensAndClosesTwoSecondWindows)
{
    ASSERT_TRUE(turret.SetTraitText("Turret.Intermitent Fire", "true"));
    Engage();
    std::vector<bool> fired;
    // The window changes on the update that finds two seconds gone, and the new state already
    // holds for that update: at 2.0 it closes and does not fire, at 4.0 it opens and fires.
    for (float t : {0.5f, 1.5f, 0.5f, 1.5f, 0.5f, 1.5f}) {
        fixture.Advance(t);
        const size_t before = turret.shots.size();
        Update();
        fired.push_back(turret.shots.size() > before);
    }
    // Times 0.5, 2.0, 2.5, 4.0, 4.5, 6.0: on, off, off, on, on, off.
    EXPECT_EQ(fired, (std::vector<bool>{true, false, false, true, true, false}));
}

TEST_F(TurretWorld, AYawErrorOf11DegreesHoldsFireAnd9DoesNot)
{
    // One degree in radians. The limit lies between the two errors tried, 11 degrees (0.192) and 9
    // degrees (0.157); the second angle stays 0 so that only yaw decides.
    const float degree = 0.017453292f;
    turret.SetAngles(11.0f * degree, 0.0f);
    EXPECT_FALSE(turret.CanFire());
    turret.SetAngles(9.0f * degree, 0.0f);
    EXPECT_TRUE(turret.CanFire());
}

TEST(TurretAimTest, YawStepsTowardItsGoalAndAcrossPiChangesSideFirst)
{
    // A step never passes its goal: from 0.9 with step 0.25 the result is 1.0. In the wrapping
    // case 3.0 to -3.0, the current angle first becomes -3.0, then the old difference of -6 is
    // limited to -0.1, which gives -3.1.
    struct Case {
        float current, desired, step;
        bool wrap;
        float expected;
    } const cases[] = {
        {0.0f, 1.0f, 0.25f, true, 0.25f},
        {0.9f, 1.0f, 0.25f, true, 1.0f},
        {0.0f, -1.0f, 0.25f, true, -0.25f},
        // 3.0 to -3.0 crosses pi: the current angle takes the target's side, then steps by the
        // delta it had (toward negative).
        {3.0f, -3.0f, 0.1f, true, -3.1f},
        {-3.1f, -3.0f, 0.1f, true, -3.0f},
        {-3.0f, 3.0f, 0.1f, true, 3.1f},
        // Pitch does not wrap.
        {3.0f, -3.0f, 0.1f, false, 2.9f},
        {1.0f, 1.0f, 0.1f, true, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(XTurret::StepAngle(c.current, c.desired, c.step, c.wrap), c.expected, 1e-5f)
            << c.current << " to " << c.desired;
}

TEST(TurretAimTest, TheLeadNeedsAPositiveShotSpeed)
{
    const Vec3 point(0.0f, -20.0f, 1.0f);
    const Vec3 velocity(2.0f, 0.0f, 0.0f);
    // Flight time is 20 / 10 = 2 s, in which the target moves 2 * 2 = 4 units along x.
    EXPECT_TRUE(Vec3Near(XTurret::LeadPoint(point, velocity, 20.0f, 10.0f), Vec3(4.0f, -20.0f, 1.0f), 1e-5f));
    // A speed of 0 would divide by zero and a negative one would lead backwards, so both return
    // the point unchanged.
    EXPECT_TRUE(Vec3Near(XTurret::LeadPoint(point, velocity, 20.0f, 0.0f), point, 1e-5f));
    EXPECT_TRUE(Vec3Near(XTurret::LeadPoint(point, velocity, 20.0f, -5.0f), point, 1e-5f));
}

TEST_F(TurretWorld, AimAnglesFollowTheTargetAndStraightAboveKeepsTheYaw)
{
    player.SetTransform(At(Vec3(20.0f, 0.0f, 0.0f)), false);
    turret.ComputeAimAngles(&player);
    const float yaw = turret.GetDesiredYaw();
    // Only the size of the angle is checked, so the test does not depend on which side counts as
    // positive.
    EXPECT_NEAR(std::fabs(yaw), 1.5707964f, 1e-3f) << "a quarter turn to the side";
    // Straight above there is no horizontal offset to take a yaw from, so the earlier one has to
    // remain. The pitch must still come out finite with a horizontal distance of zero.
    player.SetTransform(At(Vec3(0.0f, 0.0f, 30.0f)), false);
    turret.ComputeAimAngles(&player);
    EXPECT_FLOAT_EQ(turret.GetDesiredYaw(), yaw);
    EXPECT_TRUE(std::isfinite(turret.GetDesiredPitch()));
}

} // namespace
