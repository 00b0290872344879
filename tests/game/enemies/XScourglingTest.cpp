// The scourglings: stops behind movers, no damage while spawning or after play ends, the
// bomber's radius and its stuck blast, the zapper's deployment fan and self-deletion, its facing
// hysteresis and attack timer, and the sucker's pickups and spawner credit.

#include "game/actors/ActorTestSupport.h"

#include "anim/XAnimSequence.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/enemies/XScourgling.h"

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

// Moves an actor out of a state that waits for its animation, without playing one. The sequence is
// a local, so the event is sent at once; a queued one would point at a dead stack object.
void EndSequence(XSceneObject& object, ANIM_SEQ seq)
{
    XAnimSequence sequence;
    sequence.Set(ANIM_CLASS_MOVE, seq, 0);
    object.SendEventNow(MESSAGE_SEQUENCE_END, nullptr, &sequence);
}

TEST(ScourglingTest, TheStopBehindAMoverIsFourOverItsSpeedWithinItsClamps)
{
    // The stop is 4 / speed held between 0.15 and 0.5: a speed of 10 gives 0.4, 4 would give 1.0
    // and is cut to 0.5, 40 would give 0.1 and is raised to 0.15. A speed of 0 takes the upper
    // limit instead of dividing.
    struct Case {
        float speed, expected;
    } const cases[] = {{10.0f, 0.4f}, {4.0f, 0.5f}, {40.0f, 0.15f}, {100.0f, 0.15f}, {0.0f, 0.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(XScourgling::StopDuration(c.speed), c.expected) << c.speed;
}

TEST(ScourglingTest, NoDamageWhileSpawningOrOncePlayHasEnded)
{
    ActorFixture fixture;
    XParty party;
    XParty* saved = std::exchange(g_pParty, &party);
    XScourgeBomber bomber;
    bomber.Reset();
    bomber.SetHealth(50.0f);
    bomber.Activate();
    const float health = bomber.GetHealth();
    ASSERT_EQ(bomber.GetCurrentState(), STATE_SPAWN);
    TestShot shot;
    shot.damage = 10.0f;
    EXPECT_FALSE(bomber.TakeDamage(&shot, nullptr, 10.0f));
    EndSequence(bomber, ANIM_SEQ_SPAWN);
    EXPECT_EQ(bomber.GetCurrentState(), STATE_GO_TO);
    // The bomber is in STATE_GO_TO by now, so the ended level is what refuses this shot. Clearing
    // the flag and repeating the same shot shows that nothing else stood in the way.
    party.SetLevelOver(true);
    EXPECT_FALSE(bomber.TakeDamage(&shot, nullptr, 10.0f));
    party.SetLevelOver(false);
    bomber.TakeDamage(&shot, nullptr, 10.0f);
    EXPECT_LT(bomber.GetHealth(), health);
    g_pParty = saved;
}

TEST(ScourglingTest, TheBomberGoesOffInsideItsHorizontalRadiusOrWhenStuck)
{
    ActorFixture fixture;
    XScourgeBomber bomber;
    XCombatant target;
    bomber.Reset();
    bomber.SetTransform(At(Vec3{}), false);
    bomber.SetTarget(&target);
    target.SetTransform(At(Vec3(5.0f, 0.0f, 10.0f)), false);
    EXPECT_FALSE(bomber.IsWithinDetonationRadius()) << "5 units across, whatever the height";
    // With the height of 10 both places are over 11 units away in a straight line, so only the
    // horizontal distance can tell them apart. Exactly 5 still counts as outside.
    target.SetTransform(At(Vec3(4.9f, 0.0f, 10.0f)), false);
    EXPECT_TRUE(bomber.IsWithinDetonationRadius());

    // Stuck against a wall for the escape time (2 s): it goes off where it is.
    target.SetTransform(At(Vec3(30.0f, 0.0f, 0.0f)), false);
    // At 30 units the radius cannot set the bomber off, so the stuck time has to end the loop. A
    // collision is reported before every step, and the limit of 90 frames stops the test from
    // hanging if the bomber never goes off.
    bomber.SetState(STATE_GO_TO, false);
    int frame = 0;
    for (; frame < 90 && bomber.GetCurrentState() == STATE_GO_TO; ++frame) {
        bomber.OnCollision(nullptr);
        fixture.Advance(ActorFixture::kStep);
    }
    EXPECT_EQ(bomber.GetCurrentState(), STATE_ATTACK);
    EXPECT_NEAR(frame * ActorFixture::kStep, 2.0f, 2.5f * ActorFixture::kStep);
}

// A zapper whose free deployment candidates are scripted by index.
class ScriptedZapper : public XScourgeZapper {
public:
    int freeFrom = -1;   // the first free candidate; -1 for none
    mutable std::vector<Vec3> tried;
    bool sight = true;

    bool IsDeploymentFree(const Vec3&, const Vec3& candidate) const override
    {
        tried.push_back(candidate);
        // The candidate was pushed first, so its index is size() - 1: with freeFrom = 2 the third
        // call sees 3 > 2 and is the first to succeed. The sign test is needed because any size
        // exceeds -1.
        return freeFrom >= 0 && int(tried.size()) > freeFrom;
    }
    bool CanSeeTarget(XPlacedObject&) const override { return sight; }
};

TEST(ZapperTest, TheFanTriesTwelveDirectionsAtThirtyDegreesAndAtLeastOne)
{
    ActorFixture fixture;
    // The count is 360 / angle as a whole number: 30 gives 12, and 100 gives 3.6, which becomes 4.
    // Angles of 0 and below leave a single candidate, and 0.5, which would need 720, is held at
    // 360.
    struct Case {
        const char* angle;
        int count;
    } const cases[] = {{"30", 12}, {"0", 1}, {"-10", 1}, {"0.5", 360}, {"100", 4}};
    for (const Case& c : cases) {
        ScriptedZapper zapper;
        ASSERT_TRUE(zapper.SetTraitText("Dazevad Zapper.Minimum Seperation Angle", c.angle));
        EXPECT_EQ(zapper.CandidateCount(), c.count) << c.angle;
    }
    // The fan opens from straight ahead, alternating sides: odd k turns by -(k + 1) / 2 steps and
    // even k by k / 2 steps, so k = 3 gives -60 and k = 4 gives 60.
    const float expected[] = {0.0f, -30.0f, 30.0f, -60.0f, 60.0f, -90.0f};
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(XScourgeZapper::CandidateTurn(k, 30.0f), expected[k]) << k;
}

TEST(ZapperTest, AZapperWithEveryDirectionBlockedDeletesItself)
{
    ActorFixture fixture;
    ScriptedZapper blocked;
    blocked.Reset();
    blocked.Activate();
    EXPECT_EQ(blocked.tried.size(), 12u);
    EXPECT_TRUE(blocked.IsDeletePending());

    ScriptedZapper free;
    free.freeFrom = 2;
    free.Reset();
    free.SetTransform(At(Vec3{}), false);
    free.Activate();
    EXPECT_FALSE(free.IsDeletePending());
    EXPECT_EQ(free.GetCurrentState(), STATE_SPAWN);
    ASSERT_EQ(free.tried.size(), 3u);
    // The first candidate lies ahead (-Y) at the deployment radius; the third 30 degrees to one side.
    EXPECT_NEAR(free.tried[0].y, -10.0f, 1e-4f);
    // 0.5235988 is 30 degrees in radians, measured from -Y. The absolute value leaves open which
    // side the third candidate lies on.
    EXPECT_NEAR(std::atan2(std::fabs(free.tried[2].x), -free.tried[2].y), 0.5235988f, 1e-4f);
    EXPECT_NEAR(free.GetDestinationPoint().x, free.tried[2].x, 1e-5f);
}

TEST(ZapperTest, FacingStartsUnder27Point5DegreesAndStopsAt30)
{
    ActorFixture fixture;
    ScriptedZapper zapper;
    XCombatant target;
    zapper.Reset();
    zapper.SetTransform(At(Vec3{}), false);
    zapper.SetTarget(&target);
    auto placeAt = [&](float degrees) {
        const float a = degrees * 0.017453292f;
        target.SetTransform(At(Vec3(10.0f * std::sin(a), -10.0f * std::cos(a), 0.0f)), false);
    };
    // IsFacingTarget remembers its last answer, so the order of these placements matters. 28
    // degrees is too wide to begin facing, yet 29.5 is accepted once 27 has begun it; past 30 the
    // facing ends.
    placeAt(28.0f);
    EXPECT_FALSE(zapper.IsFacingTarget());
    placeAt(27.0f);
    EXPECT_TRUE(zapper.IsFacingTarget());
    placeAt(29.5f);
    EXPECT_TRUE(zapper.IsFacingTarget());
    placeAt(30.5f);
    EXPECT_FALSE(zapper.IsFacingTarget());
}

TEST(ZapperTest, LeavingTheRangeStartsNoTimerButLosingSightDoesAndItStops)
{
    ActorFixture fixture;
    ScriptedZapper zapper;
    XCombatant target;
    zapper.Reset();
    zapper.SetGun(new RecordingGun());
    zapper.SetTransform(At(Vec3{}), false);
    zapper.SetTarget(&target);
    target.SetTransform(At(Vec3(0.0f, -20.0f, 0.0f)), false);
    zapper.SetState(STATE_IDLE, false);
    auto update = [&] { zapper.SendEventNow(MESSAGE_STATE_UPDATE, nullptr); };
    update();   // first sight starts the timer
    EXPECT_EQ(zapper.GetCurrentState(), STATE_IDLE);
    fixture.Advance(2.1f);
    update();
    ASSERT_EQ(zapper.GetCurrentState(), STATE_ATTACK);
    EXPECT_TRUE(zapper.IsAttacking());

    target.SetTransform(At(Vec3(0.0f, -150.0f, 0.0f)), false);
    fixture.Advance(5.0f);
    update();
    EXPECT_EQ(zapper.GetCurrentState(), STATE_ATTACK) << "out of range while seen: no timer";
    target.SetTransform(At(Vec3(0.0f, -20.0f, 0.0f)), false);
    zapper.sight = false;
    update();   // the first moment without sight starts it
    zapper.sight = true;
    fixture.Advance(1.0f);
    update();
    EXPECT_EQ(zapper.GetCurrentState(), STATE_ATTACK);
    // The target is now out of range but in sight, which five seconds earlier on did not end the
    // attack. Going idle here, 2.1 s after sight was lost, can therefore only come from the timer
    // started then.
    target.SetTransform(At(Vec3(0.0f, -150.0f, 0.0f)), false);
    fixture.Advance(1.1f);
    update();
    EXPECT_EQ(zapper.GetCurrentState(), STATE_IDLE) << "regained sight did not stop the timer";
    EXPECT_FALSE(zapper.IsAttacking());
}

TEST(ZapperTest, TheFireAnimationKeepsItsOwnSpeedForARateOfNothing)
{
    // The values fit 1 / (first * second / 100): 0.5 at 100 gives 2 and at 50 gives 4. A zero in
    // either argument yields -1 as a marker instead of a division by zero.
    EXPECT_FLOAT_EQ(XScourgeZapper::FireAnimationSpeed(0.5f, 100.0f), 2.0f);
    EXPECT_FLOAT_EQ(XScourgeZapper::FireAnimationSpeed(0.5f, 50.0f), 4.0f);
    EXPECT_FLOAT_EQ(XScourgeZapper::FireAnimationSpeed(0.5f, 0.0f), -1.0f);
    EXPECT_FLOAT_EQ(XScourgeZapper::FireAnimationSpeed(0.0f, 100.0f), -1.0f);
}

TEST(SuckerTest, ItTakesOnlyPickupItemsAndCanUseThemOnceActivated)
{
    ActorFixture fixture;
    XScourgeSucker sucker;
    sucker.Reset();
    EXPECT_FALSE(sucker.CanUsePickups());
    sucker.Activate();
    EXPECT_TRUE(sucker.CanUsePickups());
    EXPECT_EQ(sucker.GetCurrentState(), STATE_SPAWN);
    EXPECT_EQ(sucker.GetPickupCount(), 0) << "no scene, no pickups";
    XPlacedItem nothing;
    EXPECT_FALSE(XScourgeSucker::IsWantedPickup(nothing));
    EXPECT_FALSE(sucker.CollectPickup(nothing));
}

} // namespace
