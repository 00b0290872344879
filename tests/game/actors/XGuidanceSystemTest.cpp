/*
 * Each test launches a shot through the weapon fixture, moves the fixture's clock with Advance,
 * calls the guidance system's Update by hand and compares the resulting state with values worked
 * out from the ammunition's traits. The shot owns the path: the trait "Trajectory.Type" picks the
 * guidance class, and the tests reach its special values by a dynamic_cast. Nothing moves between
 * an Advance and the next Update, so the two go in pairs. The heat-seeking tests also need
 * combatants to aim at, so their fixture puts a party of its own behind the global g_pParty and
 * restores the old one afterwards.
 */
#include "WeaponTestSupport.h"

#include "game/actors/XCombatant.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"

#include <cmath>

namespace {

// Protected inheritance is enough to give the test bodies the launch and clock helpers, because
// gtest makes each TEST_F a subclass of its fixture.
class GuidanceTest : public ::testing::Test, protected WeaponFixture {};

TEST_F(GuidanceTest, StraightShotsMoveBySpeedOrCoverTheirRangeAtOnce)
{
    // At speed 10 a single update after half a second covers 5 units along +y, from y 2 to y 7.
    // The aim point is 10 units off, so the shot is still on its way.
    auto bolt = MakeAmmo({{"Ammo.Velocity", "10"}});
    auto shot = LaunchShot(*bolt, Vec3(1, 2, 3), Vec3(1, 12, 3));
    Advance(0.5f);
    shot->GetGuidance()->Update();
    EXPECT_NEAR(shot->GetGuidance()->GetCurrentPosition().y, 7.0f, 1e-4f);
    EXPECT_NEAR(shot->GetGuidance()->GetCurrentPosition().x, 1.0f, 1e-6f);
    EXPECT_NEAR(shot->GetGuidance()->DistanceFromStart(), 5.0f, 1e-4f);

    // An instant hit has no flight time: one frame takes it over its whole range of 20 along the
    // aim. The aim point 5 units away gives the direction and does not shorten the path. The
    // previous position stays at the launch, so the segment between the two spans the full range.
    auto tracer = MakeAmmo({{"Ammo.Type", "Instant Hit Bullet"}, {"Ammo.Range", "20"}});
    auto instant = LaunchShot<XNonProjectileAmmo>(*tracer, Vec3(), Vec3(0, 0, 5));
    Advance(kStep);
    instant->GetGuidance()->Update();
    EXPECT_NEAR(instant->GetGuidance()->GetCurrentPosition().z, 20.0f, 1e-4f);
    EXPECT_EQ(instant->GetGuidance()->GetPreviousPosition().z, 0.0f);
}

TEST_F(GuidanceTest, AParabolicShotFallsUnderGravity)
{
    auto mortar = MakeAmmo({{"Ammo.Velocity", "10"}, {"Trajectory.Type", "Parabolic"}});
    auto shot = LaunchShot(*mortar, Vec3(), Vec3(10, 0, 0));
    ASSERT_EQ(shot->GetTrajectoryType(), XGuidanceSystem::PARABOLIC);
    // Thirty frames add up to one second, which gives the age checked below. The drop after it is
    // half of 32.1522331, about 16.08 units, while x has moved 10.
    for (int i = 0; i < 30; ++i) {
        Advance(kStep);
        shot->GetGuidance()->Update();
    }
    const Vec3 p = shot->GetGuidance()->GetCurrentPosition();
    const float t = shot->GetGuidance()->GetAge();
    EXPECT_NEAR(t, 1.0f, 1e-3f);
    EXPECT_NEAR(p.x, 10.0f * t, 1e-3f);
    EXPECT_NEAR(p.z, -0.5f * 32.1522331f * t * t, 1e-3f);
    // direction follows the velocity
    const Vec3 v = shot->GetGuidance()->GetVelocity();
    EXPECT_NEAR(v.z, -32.1522331f * t, 1e-3f);
    EXPECT_NEAR(shot->GetGuidance()->GetDirection().Length(), 1.0f, 1e-4f);
}

// What a hit pushes with: the velocity each kind reports is the one it moves by, along its
// path (a spiral's and a volley's along the centre they turn about).
TEST_F(GuidanceTest, EachKindReportsTheVelocityItMovesBy)
{
    const struct {
        const char* kind;
        // For the parabola the velocity read after a step is that of the step's end, while the
        // distance covered reflects its mean. They differ by half a frame of gravity, 0.5 * 32.15
        // / 30, about 0.54, which is why that row needs 0.6.
        float tolerance;  // an arc's step covers the mean of its velocities over the frame
    } cases[] = {{"Linear", 1e-3f}, {"Parabolic", 0.6f}, {"Radial", 1e-3f}, {"Converging", 1e-3f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto ammo = MakeAmmo({{"Ammo.Velocity", "10"}, {"Trajectory.Type", c.kind}});
        auto shot = LaunchShot(*ammo, Vec3(), Vec3(0, 10, 5));
        XGuidanceSystem& guidance = *shot->GetGuidance();
        EXPECT_NEAR((guidance.GetVelocity() - guidance.GetDirection() * 10.0f).Length(), 0.0f, 1e-4f) << "at the launch";
        // This relies on the enum's order: the types from RADIAL upwards are the ones that turn
        // about a centre line.
        const bool radial = guidance.GetTrajectoryType() >= XGuidanceSystem::RADIAL;
        // The position of a turning shot includes its sideways offset, so measuring it would mix
        // the circling into the speed. The point on the centre line is rebuilt from the start, the
        // direction and the distance travelled.
        const auto alongPath = [&] {
            return radial ? guidance.GetStartPoint() + guidance.GetDirection() * guidance.DistanceFromStart()
                          : guidance.GetCurrentPosition();
        };
        const auto step = [&] {
            Advance(kStep);
            guidance.Update();
        };
        // Nineteen frames bring the shot well into its flight; the twentieth is the one measured,
        // its displacement divided by the frame time.
        for (int i = 0; i < 19; ++i)
            step();
        const Vec3 from = alongPath();
        step();
        const Vec3 to = alongPath();
        EXPECT_NEAR((guidance.GetVelocity() - (to - from) * (1.0f / kStep)).Length(), 0.0f, c.tolerance);
    }
}

TEST_F(GuidanceTest, ARadialShotWidensOverItsDivergenceTimeAndWrapsItsAngle)
{
    auto spiral = MakeAmmo({{"Ammo.Velocity", "10"},
                            {"Trajectory.Type", "Radial"},
                            {"Trajectory.Divergence Time", "2"},
                            {"Trajectory.Spread Radius Initial", "1"},
                            {"Trajectory.Spread Radius Final", "3"},
                            {"Trajectory.Sprial", "true"},
                            {"Trajectory.Spiral Period", "0.5"}});
    // The -1 keeps the ammunition's own trajectory type, and the start angle of 0 makes the angles
    // below predictable.
    auto shot = LaunchShot(*spiral, Vec3(), Vec3(0, 10, 0), -1, 0.0f);
    auto* radial = dynamic_cast<XGuidanceSystemRadial*>(shot->GetGuidance());
    ASSERT_NE(radial, nullptr);
    EXPECT_FLOAT_EQ(radial->GetSpreadRadius(), 1.0f);
    // The radius grows linearly over the 2 seconds: after one it is 1 + (3 - 1) / 2 = 2. One
    // second is also two periods of 0.5. The small shift inside the fmod lets an angle that
    // rounding left just under a full turn count as 0 too.
    Advance(1.0f);
    radial->Update();
    EXPECT_NEAR(radial->GetSpreadRadius(), 2.0f, 1e-4f);
    // a whole number of periods: back at angle 0 (wrapped), offset along the side axis
    EXPECT_NEAR(std::fmod(radial->GetAngle() + 0.001f, XGuidanceSystem::kTwoPi), 0.001f, 2e-3f);
    EXPECT_NEAR(radial->GetCurrentPosition().y, 10.0f, 1e-3f);
    EXPECT_NEAR(radial->DistanceFromStart(), 10.0f, 1e-3f);
    // An eighth of a second is a quarter of the period, hence a quarter turn. The age of 1.125
    // gives a radius of 1 + 2 * 1.125 / 2 = 2.125.
    Advance(0.125f);
    radial->Update();
    EXPECT_NEAR(radial->GetAngle(), XGuidanceSystem::kTwoPi / 4.0f, 1e-3f);
    EXPECT_NEAR(radial->GetSpreadRadius(), 2.125f, 1e-4f);
    // This brings the age to exactly 2, the end of the divergence time.
    Advance(0.875f);
    radial->Update();
    EXPECT_NEAR(radial->GetSpreadRadius(), 3.0f, 1e-4f);
    Advance(1.0f);
    radial->Update();
    EXPECT_NEAR(radial->GetSpreadRadius(), 3.0f, 1e-4f) << "kept after the divergence time";

    EXPECT_NEAR(XGuidanceSystemRadial::WrapAngle(6.2f + 0.2f), 0.1168145f, 1e-5f);
    EXPECT_NEAR(XGuidanceSystemRadial::WrapAngle(-0.5f), XGuidanceSystem::kTwoPi - 0.5f, 1e-5f);
}

TEST_F(GuidanceTest, MalfunctionRatesZeroAndOne)
{
    auto sound = MakeAmmo({{"Trajectory.Type", "Radial"}, {"Trajectory.Malfuction.Rate", "0"}});
    // Fifty shots, so that a malfunction left to chance would very likely show up at least once.
    for (int i = 0; i < 50; ++i) {
        XProjectileAmmo shot(*sound);
        shot.CreateGuidanceSystem(-1, 0.0f);
        EXPECT_FALSE(shot.IsMalfunctioning());
    }
    auto broken = MakeAmmo({{"Ammo.Velocity", "10"},
                            {"Trajectory.Type", "Radial"},
                            {"Trajectory.Sprial", "true"},
                            {"Trajectory.Malfuction.Rate", "1"},
                            {"Trajectory.Malfuction.Catastrophic Ratio", "0"}});
    auto shot = LaunchShot(*broken, Vec3(), Vec3(0, 1, 0));
    auto* radial = dynamic_cast<XGuidanceSystemRadial*>(shot->GetGuidance());
    ASSERT_NE(radial, nullptr);
    EXPECT_TRUE(shot->IsMalfunctioning());
    // The ammunition asks for a spiral, but the malfunctioning shot reports a period of 0, so it
    // does not turn.
    EXPECT_EQ(radial->GetSpiralPeriod(), 0.0f);
    float previous = radial->GetSpreadRadius();
    for (int i = 0; i < 10; ++i) {
        Advance(0.1f);
        radial->Update();
        // The first update only sets the value to compare with; from the second on, the radius
        // must grow strictly at every step.
        if (i > 0) {
            EXPECT_GT(radial->GetSpreadRadius(), previous) << i;
        }
        previous = radial->GetSpreadRadius();
    }
    // without a spiral the travel is the straight path's: 1 unit a frame here
    EXPECT_NEAR(radial->GetMalfunctionTravel(), 10.0f, 1e-3f);
}

TEST_F(GuidanceTest, AConvergingVolleySwellsToItsMaximumAndClosesToItsFinalRadius)
{
    auto volley = MakeAmmo({{"Ammo.Velocity", "10"},
                            {"Trajectory.Type", "Converging"},
                            {"Trajectory.Divergence Time", "1"},
                            {"Trajectory.Convergence Time", "1"},
                            {"Trajectory.Spread Radius Initial", "0"},
                            {"Trajectory.Spread Radius Max", "4"},
                            {"Trajectory.Spread Radius Final", "1"}});
    auto shot = LaunchShot(*volley, Vec3(), Vec3(0, 1, 0));
    auto* converging = dynamic_cast<XGuidanceSystemConverging*>(shot->GetGuidance());
    ASSERT_NE(converging, nullptr);
    // The deviance differs from shot to shot within [0.2, 0.4), so the expected radius below is
    // computed from the value this shot got.
    const float dev = converging->GetDeviance();
    EXPECT_GE(dev, 0.2f);
    EXPECT_LT(dev, 0.4f);
    Advance(0.5f);
    converging->Update();
    // the wobble multiplies the radius before, which was 0
    EXPECT_NEAR(converging->GetSpreadRadius(), 2.0f, 1e-4f);
    // The age is now 1.5, halfway through the convergence. The base radius is 0.5 * 1 + 0.5 * 4 =
    // 2.5, and the wobble is scaled by the radius of the previous update, 2. The result therefore
    // depends on the updates made before, and an extra one in between would change it.
    Advance(1.0f);
    converging->Update();
    const float g = 0.5f;
    const float expected = std::sin(1.5f * g * 10.0f + dev * 6.0f) * dev * g * 2.0f + 0.5f * 1.0f + g * 4.0f;
    EXPECT_NEAR(converging->GetSpreadRadius(), expected, 1e-4f);
    // At 2.5 seconds both phases are over, and the radius is the final one exactly, without a
    // wobble.
    Advance(1.0f);
    converging->Update();
    EXPECT_FLOAT_EQ(converging->GetSpreadRadius(), 1.0f);
}

TEST_F(GuidanceTest, ZeroDivergenceAndConvergenceTimesNeverDivide)
{
    auto volley = MakeAmmo({{"Ammo.Velocity", "10"}, {"Trajectory.Type", "Converging"}, {"Trajectory.Spread Radius Final", "2"}});
    auto shot = LaunchShot(*volley, Vec3(), Vec3(0, 1, 0));
    for (int i = 0; i < 3; ++i) {
        // The first update comes at age 0, where dividing by a time of 0 would give NaN; the later
        // ones would give infinity.
        Advance(i == 0 ? 0.0f : kStep);
        shot->GetGuidance()->Update();
        const Vec3 p = shot->GetGuidance()->GetCurrentPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    }
    EXPECT_FLOAT_EQ(dynamic_cast<XGuidanceSystemRadial*>(shot->GetGuidance())->GetSpreadRadius(), 2.0f);
}

class HeatSeekTest : public GuidanceTest {
protected:
    HeatSeekTest() : m_savedParty(g_pParty)
    {
        g_pParty = &party;
        team = party.CreateTeam();
    }
    // The teams are deleted while the combatants are still alive, since the fields are destroyed
    // only after this body.
    ~HeatSeekTest() override
    {
        party.DeleteTeams();
        g_pParty = m_savedParty;
    }
    // The fixture owns the combatant, while the team and the party get plain pointers to it. The
    // reference survives further calls, as growing the vector moves the owning pointers and not
    // the combatants.
    XCombatant& Member(const Vec3& position)
    {
        auto* member = new XCombatant();
        members.emplace_back(member);
        member->SetHealth(100.0f);
        member->SetPosition(position, false);
        team->AddMember(member);
        party.AddMember(member);
        EXPECT_EQ(member->GetPosition().y, position.y);
        return *member;
    }
    // Flies in steps of a tenth of a second and checks for expiry before each one, so a shot that
    // has ended is not updated again.
    void Fly(XAmmunition& shot, float seconds)
    {
        for (float t = 0.0f; t < seconds && !shot.IsExpired(); t += 0.1f) {
            Advance(0.1f);
            shot.GetGuidance()->Update();
        }
    }

    XParty party;
    XTeam* team;
    std::vector<std::unique_ptr<XCombatant>> members;
    std::unique_ptr<XItemAmmo> swarm = MakeAmmo({{"Ammo.Velocity", "10"}, {"Trajectory.Type", "Heat Seeking"}});

private:
    XParty* m_savedParty;
};

TEST_F(HeatSeekTest, AMemberInsideTheBlindRangeOfTheLaunchIsNeverTargeted)
{
    // The straight path passes one unit beside the member after a second and goes on for two more,
    // so a lack of opportunity is not what keeps it from being targeted.
    Member(Vec3(1, 10, 0));
    auto shot = LaunchShot(*swarm, Vec3(), Vec3(0, 1, 0));
    Fly(*shot, 3.0f);
    auto* seeker = dynamic_cast<XGuidanceSystemHeatSeeking*>(shot->GetGuidance());
    ASSERT_NE(seeker, nullptr);
    EXPECT_FALSE(seeker->HasTarget());
}

TEST_F(HeatSeekTest, AMemberAheadWithinAcquisitionRangeIsTargetedAndItsDeletionEndsTheShot)
{
    XCombatant& behind = Member(Vec3(0, -40, 0));
    XCombatant& ahead = Member(Vec3(0, 40, 0));
    (void)behind;
    auto shot = LaunchShot(*swarm, Vec3(), Vec3(0, 1, 0));
    auto* seeker = dynamic_cast<XGuidanceSystemHeatSeeking*>(shot->GetGuidance());
    // After one second the shot is at y 10, with 30 units to go. Flying straight for another 1.5
    // seconds would bring it within 15, so the target has to be acquired between those distances.
    // The member behind only falls further back.
    Fly(*shot, 1.0f);
    EXPECT_FALSE(seeker->HasTarget()) << "still beyond the acquisition range";
    Fly(*shot, 1.5f);
    ASSERT_TRUE(seeker->HasTarget());
    EXPECT_EQ(seeker->GetTarget(), &ahead);
    const float before = DistanceSquared(seeker->GetCurrentPosition(), ahead.GetTargetPoint());
    Fly(*shot, 0.2f);
    EXPECT_LT(DistanceSquared(seeker->GetCurrentPosition(), ahead.GetTargetPoint()), before);
    // Steered: its velocity is its own now, the pull added frame by frame beyond its speed of
    // 10, and its direction follows it.
    const Vec3 velocity = seeker->GetVelocity();
    EXPECT_GT(velocity.Length(), 20.0f);
    EXPECT_NEAR(Dot(velocity * (1.0f / velocity.Length()), seeker->GetDirection()), 1.0f, 1e-4f);

    // Both lists let go of the combatant before pop_back destroys it. It was made last, so it is
    // the last entry, and the reference must not be used from there on. The seeker has to notice
    // the loss in its next update, which ends the shot.
    team->RemoveMember(&ahead);
    party.RemoveCombatant(&ahead, false);
    members.pop_back();
    Advance(0.1f);
    seeker->Update();
    EXPECT_TRUE(shot->IsExpired());
}

} // namespace
