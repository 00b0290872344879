// The monster: tuning, perception and memory, firing and movement figures, stance, head,
// stun and poison, cover figures, and its states on a fixture zone with scripted sightings.

#include "game/actors/ActorTestSupport.h"

#include "camera/XCombatZone.h"
#include "core/XRandom.h"
#include "anim/XAnimArgs.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XParty.h"
#include "game/items/XItemAmmo.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XMonster.h"
#include "game/items/XHologram.h"
#include "render/XMeshObject.h"
#include "scene/XSceneWin32.h"
#include "scene/XWallObject.h"
#include "support/FlatWorldSceneGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Builds a transform with a position and no turn of its own; tests that need a heading set it
// separately.
Mat4 At(const Vec3& position)
{
    Mat4 m;
    m.MakeTranslation(position);
    return m;
}

// A zone 100 units square around the origin whose team is the monster's, the players' team
// with one humanoid, and a monster at the origin facing -Y.
class MonsterWorld : public ::testing::Test {
protected:
    // Sets up both sides in order: the zone gets its place and is linked to the monsters' team,
    // the actors join their teams, and only then is the monster reset, given its opponents and put
    // in position.
    MonsterWorld() : players(0), monsters(1)
    {
        XPlacement placement(Vec3{});
        // The scale is a half extent: 50 gives a zone from -50 to 50 on each axis, which is why a
        // cover point at x = 80 is refused later on.
        placement.scale = Vec3(50.0f, 50.0f, 50.0f);
        placement.UpdateMatrix();
        // The qualified call runs the XPlacedObject version of the reset, whatever XCombatZone may
        // override.
        zone.XPlacedObject::ResetToPlacement(placement);
        monsters.LinkZone(&zone);
        monsters.AddMember(&monster);
        players.AddMember(&player);
        monster.SetHasBehavior(true);
        monster.Reset();
        monster.ResetForSpawn();
        monster.SetOpposingTeam(&players);
        monster.SetTransform(At(Vec3{}), false);
        player.SetTransform(At(Vec3(0.0f, -10.0f, 0.0f)), false);
        monster.HeadTurnStep();   // the look direction follows the body
    }
    // Takes the actors off the teams while teams and actors are both alive. The actors are
    // declared last and therefore destroyed first, so this unlinking has to happen in the body.
    ~MonsterWorld() override
    {
        monsters.RemoveMember(&monster);
        players.RemoveMember(&player);
        monster.ClearTeams();
        player.ClearTeams();
    }

    // A sighting of 'target' made 'age' seconds ago at its place.
    static MonsterSighting SightingOf(XHumanoid& target, float age)
    {
        MonsterSighting s;
        // The target is held by handle and not by pointer, so a sighting can outlive its target
        // and then resolve to null.
        s.target = XObjectHandle::Of(&target);
        s.point = target.GetPosition();
        // The age is subtracted from the current time, which lets a test make a sighting 14
        // seconds old without advancing the clock and disturbing other timers.
        s.time = XTimer().GetTime() - age;
        return s;
    }
    // Sends the update straight to the current state, so that a single decision can be checked
    // without running the rest of the monster's frame.
    void Update() { monster.SendEventNow(MESSAGE_STATE_UPDATE, nullptr); }

    ActorFixture fixture;
    XCombatZone zone;
    XTeam players;
    XTeam monsters;
    XHumanoid player;
    XMonster monster;
};

// A monster whose walk the test decides (the walk cycle comes with a model) and that keeps the
// animation requests it is given.
class WalkingMonster : public XMonster {
public:
    bool IsMoving() const override { return walking; }
    // Reports success without playing anything, so the states behave as if the animation had
    // started while the test reads back the order and the queue flags.
    bool PlayAnimationArgs(const XAnimArgs& request) override
    {
        requests.push_back(request);
        return true;
    }
    bool walking = true;
    std::vector<XAnimArgs> requests;
};

class WalkingMonsterWorld : public ::testing::Test {
protected:
    WalkingMonsterWorld() : players(0), monsters(1)
    {
        monsters.AddMember(&monster);
        players.AddMember(&player);
        monster.SetHasBehavior(true);
        // The traits are set ahead of Reset and ResetForSpawn, so the monster is already tuned
        // when it is prepared for play.
        EXPECT_TRUE(monster.SetTraitText("Actor.Collision.Escape Time", "0.5"));
        EXPECT_TRUE(monster.SetTraitText("Actor.Collision.Panic Time", "1"));
        EXPECT_TRUE(monster.SetTraitText("Actor.Collision.Escape Angle", "90"));
        monster.Reset();
        monster.ResetForSpawn();
        monster.SetOpposingTeam(&players);
        monster.SetTransform(At(Vec3{}), false);
        player.SetTransform(At(Vec3(0.0f, -10.0f, 0.0f)), false);
        monster.ResetToState(STATE_SEARCH);
    }
    ~WalkingMonsterWorld() override
    {
        monsters.RemoveMember(&monster);
        players.RemoveMember(&player);
        monster.ClearTeams();
        player.ClearTeams();
    }
    // One frame of walking into 'other': the collision, then the queued messages.
    void BumpFor(XPlacedObject& other, float seconds)
    {
        // Each pass advances the clock by one step and collides again, which keeps the contact
        // unbroken; 0.4 seconds followed by 0.2 therefore add up to 0.6 seconds of being stuck.
        for (float t = 0.0f; t < seconds; t += ActorFixture::kStep) {
            fixture.Advance(ActorFixture::kStep);
            monster.OnCollision(&other);
            monster.UpdateEvents();
            monster.UpdateEvents();   // what the collision raised in turn
        }
    }

    ActorFixture fixture;
    XTeam players;
    XTeam monsters;
    XHumanoid player;
    WalkingMonster monster;
};

// ---- tuning ----------------------------------------------------------------------------------

TEST(MonsterTuningTest, VisionValuesByAwareness)
{
    // Three of the values are linear in awareness a: distance 75 + 20a, back offset 8 + 4a and
    // close radius 24 + 8a. The focus fits sqrt(1 - tan²(0.51 + 0.2a)): for a = 0.5, tan(0.61) is
    // about 0.699 and the root about 0.715.
    struct Case {
        float a, distance, focus, back, close;
    } const cases[] = {
        {0.0f, 75.0f, 0.829f, 8.0f, 24.0f},
        {0.5f, 85.0f, 0.715f, 10.0f, 28.0f},
        {1.0f, 95.0f, 0.511f, 12.0f, 32.0f},
    };
    for (const Case& c : cases) {
        const MonsterVision v = MonsterVision::FromAwareness(c.a);
        EXPECT_FLOAT_EQ(v.distance, c.distance) << c.a;
        EXPECT_NEAR(v.focus, c.focus, 0.001f) << c.a;
        EXPECT_FLOAT_EQ(v.backOffset, c.back) << c.a;
        EXPECT_FLOAT_EQ(v.closeRadius, c.close) << c.a;
    }
}

TEST(MonsterTuningTest, AnUnsetWaitTakesThePositionsDefaultAndASetOneStays)
{
    ActorFixture fixture;
    struct Case {
        const char* position;
        const char* wait;
        int expected;
    } const cases[] = {
        {"Back", "-1", 100}, {"Mid", "-1", 60}, {"Front", "-1", 49}, {"Front", "12", 12},
    };
    for (const Case& c : cases) {
        XMonster monster;
        ASSERT_TRUE(monster.SetTraitText("Monster.Position", c.position));
        ASSERT_TRUE(monster.SetTraitText("Actor.Wait Time Before Moving", c.wait));
        // The spawn is where -1 is replaced by the default of the position. Afterwards the stored
        // wait is an ordinary number, so a later spawn finds nothing left to fill in.
        monster.ResetForSpawn();
        EXPECT_EQ(monster.GetWaitBeforeMoving(), c.expected) << c.position << " " << c.wait;
        // A second spawn keeps what the first set.
        monster.ResetForSpawn();
        EXPECT_EQ(monster.GetWaitBeforeMoving(), c.expected);
    }
}

TEST(MonsterTuningTest, TheEnumerationTraitsReadTheirNames)
{
    ActorFixture fixture;
    XMonster monster;
    EXPECT_EQ(monster.GetAILevel(), 0);
    EXPECT_EQ(monster.GetMonsterPosition(), 1);
    // The names count from one and the stored level from zero, so "Level 4" reads back as 3.
    ASSERT_TRUE(monster.SetTraitText("Monster.AI Level", "Level 4"));
    EXPECT_EQ(monster.GetAILevel(), 3);
    EXPECT_TRUE(monster.HasAILevel());
    EXPECT_EQ(monster.GetTypeId(), 153);
}

// ---- perception and memory -------------------------------------------------------------------

TEST_F(MonsterWorld, APlayerInsideTheCloseRadiusIsPerceivedBehindWithoutSight)
{
    // No physics scene: every line-of-sight test fails, so only the close radius perceives.
    Vec3 nearFocus, farFocus;
    // The eye and the foci are worked out once and reused for both places of the player, because
    // the monster itself does not move in this test.
    const Vec3 eye = monster.GetTargetPoint();
    monster.GetVisionFoci(eye, nearFocus, farFocus);
    Vec3 point;
    // At the default awareness the close radius is 28 and the vision reaches only 10 behind. At 27
    // the player is seen by closeness alone; at 29 neither applies.
    player.SetTransform(At(Vec3(0.0f, 27.0f, 0.0f)), false);   // behind: forward is -Y
    EXPECT_TRUE(monster.CanPerceive(&player, eye, nearFocus, farFocus, point, true));
    // A figure without the chest bone is remembered where it is aimed at, not at the origin.
    const Vec3 aimedAt = player.GetTargetPoint();
    EXPECT_FLOAT_EQ(point.x, aimedAt.x);
    EXPECT_FLOAT_EQ(point.y, aimedAt.y);
    EXPECT_FLOAT_EQ(point.z, aimedAt.z);
    EXPECT_NEAR(point.y, 27.0f, 1.0f);
    player.SetTransform(At(Vec3(0.0f, 29.0f, 0.0f)), false);
    EXPECT_FALSE(monster.CanPerceive(&player, eye, nearFocus, farFocus, point, true));
}

TEST_F(MonsterWorld, TheVisionEllipseReachesFromItsRearEdgeToTwiceTheDistanceAhead)
{
    // The ellipse at awareness 0.5 has its centre 75 ahead and a half length of 85, so it runs
    // from 10 behind to 160 ahead. Its half width is 85 * tan(0.61), about 59.4.
    const MonsterVision& v = monster.GetVision();
    Vec3 nearFocus, farFocus;
    monster.GetVisionFoci(Vec3{}, nearFocus, farFocus);
    const float front = 2.0f * v.distance - v.backOffset;   // 160 ahead (-Y)
    const float halfWidth = v.distance * std::tan(0.51f + 0.2f * 0.5f);
    const float centre = v.distance - v.backOffset;
    struct Case {
        Vec3 point;
        bool inside;
    } const cases[] = {
        {{0.0f, -(front - 0.05f), 0.0f}, true},
        {{0.0f, -(front + 0.05f), 0.0f}, false},
        {{0.0f, v.backOffset - 0.05f, 0.0f}, true},
        {{0.0f, v.backOffset + 0.05f, 0.0f}, false},
        {{halfWidth - 0.05f, -centre, 0.0f}, true},
        {{halfWidth + 0.05f, -centre, 0.0f}, false},
    };
    // The points lie in pairs 0.05 either side of the front, rear and side edges, so a small error
    // in the foci or in the length of the ellipse makes one of them fail.
    for (const Case& c : cases)
        EXPECT_EQ(monster.IsInsideVision(c.point, nearFocus, farFocus), c.inside) << c.point.x << "," << c.point.y;
}

TEST_F(MonsterWorld, BeyondTheCloseRadiusSightDecidesAndTheLevelChoosesTheFirstRay)
{
    XSceneWin32 scene;
    // The scene is a local object, so the old pointer must be restored before the test returns;
    // otherwise g_pScene would point at a destroyed scene.
    XSceneWin32* saved = std::exchange(g_pScene, &scene);
    auto* graph = new FlatWorldSceneGraph;
    scene.SetSceneGraph(graph);
    // 60 units ahead is beyond the close radius of 28 and well inside the ellipse, which leaves
    // the line of sight as the only thing that can decide.
    player.SetTransform(At(Vec3(0.0f, -60.0f, 0.0f)), false);
    Vec3 nearFocus, farFocus;
    const Vec3 eye = monster.GetTargetPoint();
    monster.GetVisionFoci(eye, nearFocus, farFocus);
    const Vec3 bone = player.GetTargetBonePosition();
    const Vec3 head = player.GetTargetPoint();
    Vec3 point;
    ASSERT_TRUE(monster.CanPerceive(&player, eye, nearFocus, farFocus, point, true));
    EXPECT_EQ(point, bone);   // below "Level 4" the body is tried first
    ASSERT_TRUE(monster.SetTraitText("Monster.AI Level", "Level 4"));
    // Only the level changed since the last call, so the different point comes from the order of
    // the rays and not from what is visible.
    ASSERT_TRUE(monster.CanPerceive(&player, eye, nearFocus, farFocus, point, true));
    EXPECT_EQ(point, head);
    // A low wall cuts the line to the head (at the eye's height) but not to the body.
    graph->AddWall(-5.0f, -30.0f, 5.0f, -30.0f, XCollidable::SHAPE_BOX, -1000.0f, eye.z + 0.1f);
    // At this level the head is tried first and the wall stops that ray, so the result shows that
    // the second ray is still tried and its point returned.
    ASSERT_TRUE(monster.CanPerceive(&player, eye, nearFocus, farFocus, point, true));
    EXPECT_EQ(point, bone);
    // A dead candidate is never perceived.
    player.SetState(STATE_DEATH, true);
    // The body ray was open a moment ago, so this refusal comes from the candidate's state and not
    // from the wall.
    EXPECT_FALSE(monster.CanPerceive(&player, eye, nearFocus, farFocus, point, true));
    g_pScene = saved;
}

TEST_F(MonsterWorld, TheMemoryKeepsOneSightingATargetNewestLastAndDropsTheOldestWhenFull)
{
    std::vector<std::unique_ptr<XHumanoid>> others;
    // Nine targets go into seven slots. Each sighting has age 0, so the order of the calls decides
    // what is dropped: targets 0 and 1 go, and target 2 becomes entry 0.
    for (int i = 0; i < 9; ++i) {
        others.push_back(std::make_unique<XHumanoid>());
        monster.Remember(SightingOf(*others.back(), 0.0f));
    }
    ASSERT_EQ(monster.GetMemoryCount(), XMonster::kMemorySlots);
    // The two oldest went.
    EXPECT_EQ(monster.GetMemory(0).Resolve(), others[2].get());
    EXPECT_EQ(monster.GetMemory(6).Resolve(), others[8].get());
    // A target seen again moves to the end, once.
    monster.Remember(SightingOf(*others[4], 0.0f));
    EXPECT_EQ(monster.GetMemoryCount(), XMonster::kMemorySlots);
    EXPECT_EQ(monster.GetNewestSighting()->Resolve(), others[4].get());
    // The full count alone would not reveal a duplicate, since a second entry could have pushed
    // out another target. Counting the entries of this target does.
    int count = 0;
    for (int i = 0; i < monster.GetMemoryCount(); ++i)
        count += monster.GetMemory(i).Resolve() == others[4].get();
    EXPECT_EQ(count, 1);
}

TEST_F(MonsterWorld, AGoneTargetIsNoSightingAndTheAimFallsBack)
{
    // Held by unique_ptr so that the target can be destroyed in the middle of the test while its
    // sighting stays in the memory.
    auto other = std::make_unique<XHumanoid>();
    other->SetTransform(At(Vec3(5.0f, 5.0f, 0.0f)), false);
    monster.Remember(SightingOf(*other, 0.0f));
    monster.SetTarget(other.get());
    EXPECT_FLOAT_EQ(monster.GetAimPoint().x, 5.0f);
    // The target is cleared before the object is destroyed; from then on the sighting's handle is
    // the only link left to it.
    monster.ClearTarget();
    other.reset();
    // The entry is still there, but it resolves to null. The searches that follow must pass over
    // it, which leaves the fallback point as the aim.
    EXPECT_EQ(monster.GetNewestSighting()->Resolve(), nullptr);
    MonsterSighting out;
    EXPECT_FALSE(monster.FindSighting(out));
    EXPECT_TRUE(monster.GetOtherRecentSightingPoint(nullptr).IsZero());
    EXPECT_EQ(monster.GetAimPoint(), monster.GetFallbackAimPoint());
}

TEST_F(MonsterWorld, TheOtherRecentSightingSkipsTheExcludedAndTheStale)
{
    XHumanoid a, b;
    a.SetTransform(At(Vec3(1, 0, 0)), false);
    b.SetTransform(At(Vec3(2, 0, 0)), false);
    monster.Remember(SightingOf(a, 14.0f));
    monster.Remember(SightingOf(b, 0.0f));
    // With b excluded, the 14 second old sighting of a still counts. At 15.5 seconds it does not,
    // so the limit lies between the two.
    EXPECT_FLOAT_EQ(monster.GetOtherRecentSightingPoint(&b).x, 1.0f);
    // Remembering a again replaces its earlier entry, so the usable 14 second sighting is gone
    // when the next search runs.
    monster.Remember(SightingOf(a, 15.5f));
    EXPECT_TRUE(monster.GetOtherRecentSightingPoint(&b).IsZero());
}

// ---- firing ----------------------------------------------------------------------------------

TEST(MonsterFiringTest, MissWindowsByLevelAndTarget)
{
    ActorFixture fixture;
    XMonster monster;
    ASSERT_TRUE(monster.SetTraitText("Monster.Accuracy", "0.6"));
    // The accuracy of 0.6 leaves a share of 0.4 for missing: 0.4 * 0.75 + 0.35 = 0.65. With true,
    // the level scales it, from 1.625 at "Level 1" to 0.325 at "Level 4"; with false it is 1.17 at
    // each level.
    const float base = 0.4f * 0.75f + 0.35f;   // 0.65
    const char* levels[] = {"Level 1", "Level 2", "Level 3", "Level 4"};
    const float factors[] = {2.5f, 1.75f, 1.25f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(monster.SetTraitText("Monster.AI Level", levels[i]));
        EXPECT_NEAR(monster.MissWindow(true), base * factors[i], 1e-5f) << levels[i];
        EXPECT_NEAR(monster.MissWindow(false), base * 1.8f, 1e-5f) << levels[i];
    }
}

TEST_F(MonsterWorld, NoFireRequestNoShotAndWithoutAGunTheRequestClears)
{
    monster.Fire(1);
    EXPECT_FALSE(monster.IsFireRequested());
    monster.RequestFire();
    monster.Fire(1);   // no gun: may not fire, and the request clears
    EXPECT_FALSE(monster.IsFireRequested());
}

// ---- movement --------------------------------------------------------------------------------

TEST(MonsterMovementTest, SpeedFactorsAndWaitsBehindBlockers)
{
    // SpeedFactor takes the squared distance, so the loop passes 4, 25 and 100 for 2, 5 and 10
    // units. Passing a plain distance would give the slower factor of a much nearer goal.
    struct Speed {
        float distance, factor;
    } const speeds[] = {{2.0f, 0.25f}, {5.0f, 0.7f}, {10.0f, 1.0f}};
    for (const Speed& c : speeds)
        EXPECT_FLOAT_EQ(XMonster::SpeedFactor(c.distance * c.distance), c.factor) << c.distance;
    // The first two waits fit 4 divided by the speed: 4 / 8 = 0.5 and 4 / 20 = 0.2. At 30 that
    // would be 0.133, so the expected 0.15 is a lower bound.
    struct Wait {
        float speed, wait;
    } const waits[] = {{8.0f, 0.5f}, {20.0f, 0.2f}, {30.0f, 0.15f}};
    for (const Wait& c : waits)
        EXPECT_FLOAT_EQ(XMonster::BlockerWait(c.speed), c.wait) << c.speed;
}

TEST_F(MonsterWorld, AStraightLineWithinFiftyUnitsAndBeyondItTheGrid)
{
    // The result is a code, not a truth value: 0 means the straight line can be taken, and 5 is
    // returned when the goal is past the range. The range argument is squared.
    EXPECT_EQ(monster.ProbeStraightPath(Vec3{}, Vec3(49.0f, 0.0f, 0.0f), XMonster::kProbeRangeSq), 0);
    EXPECT_EQ(monster.ProbeStraightPath(Vec3{}, Vec3(51.0f, 0.0f, 0.0f), XMonster::kProbeRangeSq), 5);
}

TEST(MonsterMovementTest, TurnTimesAreAnglesOverTheRateAndNothingWithinAFrame)
{
    ActorFixture fixture;
    // Rates are in whole turns a second. A quarter turn at rate 1 takes 0.25 seconds, and so does
    // a half turn at rate 2.
    EXPECT_NEAR(XMonster::TurnTime(Vec3(0, -1, 0), Vec3(1, 0, 0), 1.0f), 0.25f, 1e-5f);
    EXPECT_NEAR(XMonster::TurnTime(Vec3(0, -1, 0), Vec3(0, 1, 0), 2.0f), 0.25f, 1e-5f);
    // The angle is about 0.01 radians, or 0.0016 of a turn. At rate 1 that takes less than a
    // frame, so the result is exactly zero and not a tiny wait.
    EXPECT_FLOAT_EQ(XMonster::TurnTime(Vec3(0, -1, 0), Vec3(0.01f, -1, 0), 1.0f), 0.0f);
    // Heading 0 stands for facing -Y, so -X is a quarter turn away, the same angle as in the first
    // case but to the other side.
    EXPECT_NEAR(XMonster::HeadingTurnTime(0.0f, Vec3(-1, 0, 0), 1.0f), 0.25f, 1e-5f);
}

// ---- stance, head, stun and poison -----------------------------------------------------------

TEST_F(MonsterWorld, StancesBelowStandingAreIgnored)
{
    // A value below STANCE_STAND changes neither the goal nor the current stance. A caller gets no
    // error and has to read the stance back to find out.
    monster.SetTargetStance(1);
    EXPECT_EQ(monster.GetTargetStance(), XHumanoid::STANCE_STAND);
    EXPECT_EQ(monster.GetStance(), XHumanoid::STANCE_STAND);
    monster.SetTargetStance(XHumanoid::STANCE_CROUCH);
    EXPECT_EQ(monster.GetTargetStance(), XHumanoid::STANCE_CROUCH);
}

TEST_F(MonsterWorld, TheHeadPitchNeverPassesTenDegrees)
{
    monster.StartLookAround(1.0f, 0.1f);
    // The pitch goal of 3.0 is far above the limit while the yaw goal is within reach, so the test
    // can tell a clamped angle from one that arrives at its goal.
    monster.SetHeadGoals(0.9f, 3.0f);
    // The limit is checked after every step and not just at the end, because a head that
    // overshoots and then settles would also break the rule.
    for (int i = 0; i < 100; ++i) {
        monster.HeadTurnStep();
        ASSERT_LE(std::fabs(monster.GetHeadPitch()), XMonster::kHeadPitchLimit + 1e-7f);
    }
    EXPECT_FLOAT_EQ(monster.GetHeadYaw(), 0.9f);
    EXPECT_FLOAT_EQ(monster.GetHeadPitch(), XMonster::kHeadPitchLimit);
}

TEST_F(MonsterWorld, AStunnedMonsterIsImmuneForOneSecondAfterTheStunEnds)
{
    monster.ResetToState(STATE_SEARCH);
    monster.StartStun();
    EXPECT_EQ(monster.GetCurrentState(), STATE_STUN);
    monster.StopStun();
    EXPECT_EQ(monster.GetCurrentState(), STATE_SEARCH);
    fixture.Advance(0.9f);
    // This attempt comes 0.9 seconds after the stun ended and is refused. It must not restart the
    // immunity either, or the attempt at 1.1 seconds, only 0.2 later, would fail as well.
    monster.StartStun();
    EXPECT_EQ(monster.GetCurrentState(), STATE_SEARCH);
    fixture.Advance(0.2f);
    monster.StartStun();
    EXPECT_EQ(monster.GetCurrentState(), STATE_STUN);
}

TEST(MonsterPoisonTest, TheContagionReachesItsRangeAtHalfTheDurationAndTwiceItAtTheEnd)
{
    // The arguments are range, elapsed time and duration, and the radius is range * 2 * elapsed /
    // duration: 6 * 2 * 2 / 4 = 6, and 12 when elapsed reaches 4. A zero duration gives 0 and not
    // a division by zero.
    EXPECT_FLOAT_EQ(XMonster::ContagionRadius(6.0f, 2.0f, 4.0f), 6.0f);
    EXPECT_FLOAT_EQ(XMonster::ContagionRadius(6.0f, 4.0f, 4.0f), 12.0f);
    EXPECT_FLOAT_EQ(XMonster::ContagionRadius(0.0f, 4.0f, 4.0f), 0.0f);
    EXPECT_FLOAT_EQ(XMonster::ContagionRadius(6.0f, 1.0f, 0.0f), 0.0f);
}

TEST_F(MonsterWorld, PoisonSpreadsToAMonsterTheRadiusReachesAndCountsTheAward)
{
    XMonster near, far;
    monsters.AddMember(&near);
    monsters.AddMember(&far);
    near.SetTransform(At(Vec3(5.0f, 0.0f, 0.0f)), false);
    far.SetTransform(At(Vec3(30.0f, 0.0f, 0.0f)), false);
    // With a range of 6 and a duration of 4 the radius can grow to 12 at most, so the monster at
    // 30 stays out of reach for the whole poisoning.
    monster.CatchPoison(6.0f, 1.0f, 4.0f, nullptr);
    fixture.Advance(2.0f);   // radius 6: the near monster at 5 catches it
    monster.Update();
    EXPECT_EQ(near.GetDamageOverTimeKind(), AMMO_TYPE_POISON);
    EXPECT_EQ(far.GetDamageOverTimeKind(), -1);
    ASSERT_EQ(fixture.host.awards.size(), 1u);
    // One entry for one newly poisoned monster: neither the monster that carried the poison nor
    // the far one adds an award.
    EXPECT_EQ(fixture.host.awards[0], std::make_pair(25, 1));
    // Both monsters are locals and are destroyed before the fixture's team, so they have to leave
    // it first or it would keep pointers to dead objects.
    monsters.RemoveMember(&near);
    monsters.RemoveMember(&far);
    near.ClearTeams();
    far.ClearTeams();
}

TEST_F(MonsterWorld, ShotsWhilePlayHasEndedHurtNothing)
{
    XParty* saved = g_pParty;
    XParty party;
    // The party is a local put in place only for this test; the saved pointer has to return before
    // the function ends.
    g_pParty = &party;
    party.SetLevelOver(true);
    TestShot shot;
    shot.damage = 10.0f;
    const float health = monster.GetHealth();
    EXPECT_FALSE(monster.TakeDamage(&shot, nullptr, 10.0f));
    EXPECT_FLOAT_EQ(monster.GetHealth(), health);
    g_pParty = saved;
}

TEST_F(MonsterWorld, AHitRecordsTheOpponentThatDealtIt)
{
    player.Reset();
    TestShot shot;
    // The shooter travels inside the shot as a handle. The second argument of TakeDamage is null
    // here, so the attacker the monster records can come only from the shot.
    shot.shooter = XObjectHandle::Of(&player);
    shot.damage = 5.0f;
    ASSERT_TRUE(monster.TakeDamage(&shot, nullptr, 5.0f));
    EXPECT_EQ(monster.GetLastAttacker(), &player);
    EXPECT_LT(monster.GetHealth(), monster.GetMaxHealth());
}

TEST_F(MonsterWorld, AMonsterFallenOutOfTheWorldIsPutBackFacingAsItWas)
{
    // The transform set next is a pure translation and carries no turn, yet the heading read at
    // the end must still be 1.5. That is what shows that being put back does not lose the facing.
    monster.SetHeading(1.5f);
    monster.SetTransform(At(Vec3(4.0f, 6.0f, -12.0f)), false);
    monster.Update();
    const Vec3 p = monster.GetPosition();
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_FLOAT_EQ(p.y, 6.0f);
    // Only the height is corrected, from -12 to somewhere between 0 and 1, while x and y stay. The
    // exact height is left open on purpose by using bounds.
    EXPECT_GT(p.z, 0.0f);
    EXPECT_LT(p.z, 1.0f);
    EXPECT_NEAR(monster.XPlacedObject::GetHeading(), 1.5f, 1e-4f);
}

// ---- cover -----------------------------------------------------------------------------------

TEST(MonsterCoverTest, ExposureRaysAreCutAtTwentyUnitsUnlessFullRange)
{
    const Vec3 start(0.0f, 0.0f, 3.0f);
    const Vec3 far(30.0f, 0.0f, 3.0f);
    // The threat is 30 units away, so the ray is shortened to 20 along the same direction. The
    // threat at 19 is returned unchanged, which is why an exact comparison works there.
    const Vec3 cut = XMonster::ExposureRayEnd(start, far, false);
    EXPECT_NEAR(cut.x, 20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(cut.z, 3.0f);
    const Vec3 near(19.0f, 0.0f, 3.0f);
    EXPECT_EQ(XMonster::ExposureRayEnd(start, near, false), near);
    EXPECT_EQ(XMonster::ExposureRayEnd(start, far, true), far);
    // A threat below the start: the cut end never drops below the start height.
    EXPECT_FLOAT_EQ(XMonster::ExposureRayEnd(start, Vec3(30.0f, 0.0f, -10.0f), false).z, 3.0f);
}

TEST_F(MonsterWorld, CoverStanceBySizeAndTheLoneBoxOneTimeInThree)
{
    XPlacedObjectMesh owner;
    FlatWorldSceneGraph::Collidable box(XCollidable::SHAPE_BOX, &owner);
    FlatWorldSceneGraph::Collidable sphere(XCollidable::SHAPE_SPHERE, &owner);
    // For the box, a size of 5 gives crouching and 6 gives standing. The last argument is 2 in
    // both calls, which keeps the random draw of a lone cover out of this check.
    EXPECT_EQ(monster.CoverStance(&box, 5.0f, 2), XHumanoid::STANCE_CROUCH);
    EXPECT_EQ(monster.CoverStance(&box, 6.0f, 2), XHumanoid::STANCE_STAND);
    EXPECT_EQ(monster.CoverStance(nullptr, 5.0f, 1), XHumanoid::STANCE_STAND);
    // A lone box draws: crouching exactly when the draw is 1 modulo 3. A sphere never draws.
    SetNextRandomState(12345u);
    int crouched = 0;
    for (int i = 0; i < 300; ++i) {
        // The test looks ahead: it saves the generator's state, makes the draw itself and puts the
        // state back, so CoverStance makes the very same draw and its answer can be predicted
        // exactly.
        const uint32_t before = GetNextRandomState();
        const bool expected = NextRandom() % 3 == 1;
        SetNextRandomState(before);
        const int stance = monster.CoverStance(&box, 6.0f, 1);
        ASSERT_EQ(stance == XHumanoid::STANCE_CROUCH, expected) << i;
        crouched += expected;
    }
    // One draw in three gives about 100 of 300. The wide bounds only guard against a generator
    // stuck on one residue; the loop has already compared each single answer.
    EXPECT_GT(crouched, 70);
    EXPECT_LT(crouched, 130);
    const uint32_t before = GetNextRandomState();
    EXPECT_EQ(monster.CoverStance(&sphere, 6.0f, 1), XHumanoid::STANCE_STAND);
    // An unchanged state proves that no number was drawn. A sphere that drew and ignored the
    // result would shift the random sequence of everything after it.
    EXPECT_EQ(GetNextRandomState(), before);
}

TEST_F(MonsterWorld, AWaypointWithoutStaticsGivesTheMonstersOwnPlace)
{
    monster.SetTransform(At(Vec3(3.0f, 4.0f, 0.0f)), false);
    // Without statics there is nothing to hide behind, so the answer is the monster's position and
    // not a zero vector, which would send it to the origin.
    EXPECT_EQ(monster.ChooseCoverPoint(nullptr, Vec3(0, -30, 0), Vec3{}, false), monster.GetPosition());
}

TEST_F(MonsterWorld, NoCoverPointIsFreeWhileTheTargetStandsCloserThanTheShoulder)
{
    EXPECT_TRUE(monster.IsCoverPointFree(Vec3(10.0f, 10.0f, 0.0f), nullptr, 1.65f));
    EXPECT_FALSE(monster.IsCoverPointFree(Vec3(80.0f, 0.0f, 0.0f), nullptr, 1.65f));   // outside the zone
    player.SetTransform(At(Vec3(1.0f, 0.0f, 0.0f)), false);
    monster.SetTarget(&player);
    // The target is 1 unit from the monster, less than the 1.65 passed in. The point tested is the
    // one accepted above and some 13 units from the target, so the target's closeness to the
    // monster is what refuses it.
    EXPECT_FALSE(monster.IsCoverPointFree(Vec3(10.0f, 10.0f, 0.0f), nullptr, 1.65f));
    monster.ClearTarget();
}

// ---- states ----------------------------------------------------------------------------------

TEST_F(MonsterWorld, ASightingFresherThanThreeSecondsStartsBunkerCombat)
{
    struct Case {
        float age;
        int state;
    } const cases[] = {{2.9f, STATE_BUNKER_COMBAT}, {3.0f, STATE_SEARCH}};
    for (const Case& c : cases) {
        monster.ResetToState(STATE_SEARCH);
        // The older sighting of the previous case has to go, or the next update could decide on it
        // and not on the age under test.
        monster.ForgetTargets();
        monster.Remember(SightingOf(player, c.age));
        Update();
        EXPECT_EQ(monster.GetCurrentState(), c.state) << c.age;
        monster.ResetToState(STATE_IDLE);
    }
}

TEST_F(MonsterWorld, ACombatMoveLastsBetweenItsBounds)
{
    for (const char* aggressiveness : {"0", "0.5", "1"}) {
        ASSERT_TRUE(monster.SetTraitText("Monster.Aggressiveness", aggressiveness));
        const float aggr = monster.GetAggressiveness();
        // The duration is drawn at random, so each setting is tried 20 times. The bounds narrow as
        // aggressiveness grows: 2 to 16 seconds at 0, 1.5 to 10 at 0.5 and 1 to 4 at 1.
        for (int i = 0; i < 20; ++i) {
            monster.ResetToState(STATE_SEARCH);
            monster.ForgetTargets();
            monster.Remember(SightingOf(player, 0.0f));
            Update();
            ASSERT_EQ(monster.GetCurrentState(), STATE_BUNKER_COMBAT);
            EXPECT_GE(monster.GetStateDuration(), 2.0f - aggr - 1e-5f);
            EXPECT_LE(monster.GetStateDuration(), 16.0f - 12.0f * aggr + 1e-5f);
            monster.ResetToState(STATE_IDLE);
        }
    }
}

TEST_F(MonsterWorld, SnapDurationsByPosition)
{
    struct Case {
        const char* position;
        float longest;
    } const cases[] = {{"Front", 3.3f}, {"Mid", 3.5f}, {"Back", 3.9f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(monster.SetTraitText("Monster.Position", c.position));
        // The cover gets a way to shoot over its top, so that the state has something to do and a
        // duration is set for the loop to check.
        monster.SetCoverExposure(XMonster::EXPOSE_OVER);
        for (int i = 0; i < 30; ++i) {
            monster.ResetToState(STATE_SNAP_AND_SHOOT);
            ASSERT_EQ(monster.GetCurrentState(), STATE_SNAP_AND_SHOOT);
            // The shortest snap is 2.1 seconds for each position; only the upper end depends on
            // it.
            EXPECT_GE(monster.GetStateDuration(), 2.1f - 1e-5f) << c.position;
            EXPECT_LE(monster.GetStateDuration(), c.longest + 1e-5f) << c.position;
            monster.ResetToState(STATE_IDLE);
        }
    }
}

TEST_F(MonsterWorld, ACoverWithoutAWayOutEndsTheSnapAtOnce)
{
    XSceneWin32 scene;
    XSceneWin32* saved = std::exchange(g_pScene, &scene);
    auto* graph = new FlatWorldSceneGraph;
    scene.SetSceneGraph(graph);
    // A wall between the monster and its fallback aim point blocks every shot from here.
    const Vec3 aim = monster.GetAimPoint();
    // The wall stands halfway to the aim point and reaches 20 units to either side of it, so it
    // cuts the direct line at a right angle.
    graph->AddWall(aim.x - 20.0f, aim.y * 0.5f, aim.x + 20.0f, aim.y * 0.5f);
    monster.ResetToState(STATE_SEARCH);
    monster.SetCoverExposure(0);
    // With no exposure and no free shot the state gives up while it is being entered, so SEARCH is
    // on top again by the time PushState returns.
    monster.PushState(STATE_SNAP_AND_SHOOT);
    EXPECT_EQ(monster.GetCurrentState(), STATE_SEARCH);
    // Over the top only: the monster rises to shoot.
    monster.SetCoverExposure(XMonster::EXPOSE_OVER);
    monster.PushState(STATE_SNAP_AND_SHOOT);
    EXPECT_EQ(monster.GetCurrentState(), STATE_SNAP_AND_SHOOT);
    EXPECT_TRUE(monster.IsPopUpChoice());
    EXPECT_FLOAT_EQ(monster.GetSnapGoal(), 0.2f);
    monster.ResetToState(STATE_IDLE);
    g_pScene = saved;
}

TEST_F(MonsterWorld, RunAndShootInterruptsACloseFightWithTheChanceOfASeventhOfTheAggressiveness)
{
    struct Case {
        const char* aggressiveness;
        double low, high;
    } const cases[] = {{"0", 0.0, 0.0}, {"0.7", 0.08, 0.12}};
    for (const Case& c : cases) {
        ASSERT_TRUE(monster.SetTraitText("Monster.Aggressiveness", c.aggressiveness));
        // A fixed seed makes the count of runs repeatable, so the bounds on the share cannot fail
        // by chance from one execution to the next.
        FastRandom::s_state = 0x1234567u;
        player.SetTransform(At(Vec3(0.0f, -10.0f, 0.0f)), false);
        monster.ResetToState(STATE_SEARCH);
        monster.ForgetTargets();
        monster.Remember(SightingOf(player, 0.0f));
        Update();
        ASSERT_EQ(monster.GetCurrentState(), STATE_BUNKER_COMBAT);
        // Ten seconds of fighting, then a fresh sighting every turn and a move still running.
        monster.CombatTimer().Start();
        // The clock moves 10.5 seconds past the start of the combat timer, just beyond the ten
        // seconds of fighting that a run needs.
        fixture.Advance(10.5f);
        // 0.7 / 7 is 0.1, so about 300 of 3000 turns should start a run. With aggressiveness 0
        // both bounds are 0, and a single run would fail the test.
        const int turns = 3000;
        int runs = 0;
        for (int i = 0; i < turns; ++i) {
            monster.Remember(SightingOf(player, 0.0f));
            // Restarting the state timer keeps the current combat move from running out, so a
            // change of state in this loop can come only from the draw.
            monster.StateTimer().Start();
            Update();
            if (monster.GetCurrentState() == STATE_RUN_AND_SHOOT) {
                ++runs;
                monster.PopStateThrough(STATE_RUN_AND_SHOOT);
                // The combat timer is set back as if it had started 10.5 seconds ago, so the next
                // turn may draw again. Without this a run would need a new ten second wait and the
                // share would drop.
                monster.CombatTimer().StartWithOffset(-10.5f);
            }
            ASSERT_EQ(monster.GetCurrentState(), STATE_BUNKER_COMBAT) << i;
        }
        const double share = double(runs) / turns;
        EXPECT_GE(share, c.low) << c.aggressiveness;
        EXPECT_LE(share, c.high) << c.aggressiveness;
        monster.ResetToState(STATE_IDLE);
    }
}

TEST_F(MonsterWorld, AfterAllOpponentsDieTheStackHoldsTheTauntAlone)
{
    monster.ResetToState(STATE_SEARCH);
    monster.Remember(SightingOf(player, 0.0f));
    Update();
    ASSERT_EQ(monster.GetCurrentState(), STATE_BUNKER_COMBAT);
    monster.SendEventNow(MESSAGE_ALL_OPPONENTS_DEAD, nullptr);
    EXPECT_EQ(monster.GetCurrentState(), STATE_TAUNT);
    // A depth of 1 means that the taunt replaced the whole stack. Nothing lies beneath it that
    // could bring the monster back to a fight without opponents.
    EXPECT_EQ(monster.GetStateDepth(), 1);
    EXPECT_EQ(monster.GetMemoryCount(), 0);
    EXPECT_EQ(monster.GetTarget(), nullptr);
}

TEST_F(MonsterWorld, WhatMustBeIgnored)
{
    monster.ResetToState(STATE_SEARCH);
    // Fire from a teammate's shot.
    XMonster teammate;
    monsters.AddMember(&teammate);
    teammate.SetTransform(At(Vec3(0.0f, 20.0f, 0.0f)), false);
    // The sender stands behind the monster, the place from which a player's fire would make it
    // look round, so only the shared team explains the lack of a reaction.
    monster.SendEventNow(MESSAGE_INCOMING_FIRE, &teammate);
    EXPECT_EQ(monster.GetCurrentState(), STATE_SEARCH);
    EXPECT_EQ(monster.GetStateDepth(), 1);
    monsters.RemoveMember(&teammate);
    teammate.ClearTeams();
    // Another team's zone entered.
    XCombatZone other;
    monster.SendEventNow(MESSAGE_COMBAT_ZONE_ENTERED, &other);
    EXPECT_EQ(monster.GetStateDepth(), 1);
    // A hologram that is not the one attacked expires.
    XHologram attacked, another;
    monster.SetHologramTarget(&attacked, true);
    monster.PushState(STATE_DESTROY_HOLOGRAM);
    // The state compares the hologram in the message with its own target, so the expiry of another
    // one must leave it running. The same message for the right one ends it.
    monster.SendEventNow(MESSAGE_HOLOGRAM_EXPIRED, &another);
    EXPECT_EQ(monster.GetCurrentState(), STATE_DESTROY_HOLOGRAM);
    monster.SendEventNow(MESSAGE_HOLOGRAM_EXPIRED, &attacked);
    EXPECT_EQ(monster.GetCurrentState(), STATE_SEARCH);
    // A dormant monster takes messages and does nothing.
    monster.ResetToState(STATE_IDLE);
    monster.SendEventNow(MESSAGE_MOVE, nullptr);
    EXPECT_EQ(monster.GetCurrentState(), STATE_IDLE);
}

TEST_F(MonsterWorld, FireFromBehindMakesASearchingMonsterLook)
{
    monster.ResetToState(STATE_SEARCH);
    player.SetTransform(At(Vec3(0.0f, 30.0f, 0.0f)), false);   // behind
    monster.SendEventNow(MESSAGE_INCOMING_FIRE, &player);
    EXPECT_EQ(monster.GetCurrentState(), STATE_LOOK_AT);
    // 1.3 seconds are enough for the look to end. SEARCH was kept beneath it and is on top again
    // after the next update.
    fixture.Advance(1.3f);
    Update();
    EXPECT_EQ(monster.GetCurrentState(), STATE_SEARCH);
}

TEST_F(MonsterWorld, ACheckOutPointArrivesByValueAfterTheSenderIsGone)
{
    monster.ResetToState(STATE_SEARCH);
    // The monster starts in a state that lets the alert lead to LOOK_AT later; the sender lives
    // only inside the block that follows.
    monster.PushState(STATE_SNAP_AND_LOOK);
    ASSERT_EQ(monster.GetCurrentState(), STATE_SNAP_AND_LOOK);
    {
        XMonster sender;
        monsters.AddMember(&sender);
        sender.SetVisible(true);
        monster.SetVisible(true);
        sender.SetTransform(At(Vec3(10.0f, 0.0f, 0.0f)), false);
        sender.AlertTeammates(Vec3(40.0f, -20.0f, 0.0f));
        monsters.RemoveMember(&sender);
        sender.ClearTeams();
    }
    // The sender is destroyed by now and its message is still queued, so the message must carry
    // the point itself and not a reference to the sender.
    ASSERT_EQ(monster.GetDelayedEventCount(), 1);
    fixture.Advance(2.0f);
    monster.UpdateEvents();
    EXPECT_EQ(monster.GetCurrentState(), STATE_LOOK_AT);
    const Vec3 face = monster.GetFaceDirection();
    // The point was (40, -20) and the sender stood at (10, 0). A positive x alone would fit both;
    // the negative y shows that the monster turns to the point.
    EXPECT_GT(face.x, 0.0f);
    EXPECT_LT(face.y, 0.0f);
}

// ---- collisions, incoming fire, taunt, holograms ----------------------------------------------

TEST_F(WalkingMonsterWorld, AHumanoidOnTheMoveTellsItselfWhatItRanIntoAndAStandingOneDoesNot)
{
    XWallObject wall;
    monster.walking = false;
    monster.OnCollision(&wall);
    EXPECT_EQ(monster.GetDelayedEventCount(), 0);
    monster.walking = true;
    monster.OnCollision(&wall);
    // The collision is queued as one message to the monster itself and not handled on the spot,
    // which is why BumpFor has to run UpdateEvents afterwards.
    EXPECT_EQ(monster.GetDelayedEventCount(), 1);
}

TEST_F(WalkingMonsterWorld, AMonsterStuckAtAWallAsksForANewDestinationAndTurnsOnceItPanics)
{
    XWallObject wall;
    // Away from its steering goal (the origin): a new destination is a wander destination.
    monster.SetTransform(At(Vec3(20.0f, 0.0f, 0.0f)), false);
    monster.SetBehavior(XMonster::BEHAVIOR_MOVE_TO_DESTINATION);
    monster.SetDestination(Vec3(0.0f, -40.0f, 0.0f));
    const Vec3 forward = monster.GetForwardVector2D();
    // 0.4 seconds is still below the escape time of 0.5. The next 0.2 bring the total to 0.6, past
    // the escape time but short of the panic time of 1 second.
    BumpFor(wall, 0.4f);
    EXPECT_EQ(monster.GetDestination(), Vec3(0.0f, -40.0f, 0.0f)) << "not stuck long enough";
    BumpFor(wall, 0.2f);
    // Without waypoints the new destination is where it stands.
    EXPECT_EQ(monster.GetDestination(), monster.GetPosition());
    EXPECT_NEAR(Dot(monster.GetForwardVector2D(), forward), 1.0f, 1e-4f) << "no turn before the panic time";
    // Stuck past the panic time, every further collision turns it by the escape angle.
    float stuckFor = 0.6f;
    // Goes on one step at a time until the first turn shows, because a longer bump would turn the
    // monster several times. The cap of 2 seconds ends the loop if it does not turn at all.
    while (stuckFor < 2.0f && Dot(monster.GetForwardVector2D(), forward) > 0.5f) {
        BumpFor(wall, ActorFixture::kStep);
        stuckFor += ActorFixture::kStep;
    }
    // The turn must not come before the panic time; one step of tolerance covers the frame in
    // which the limit is crossed.
    EXPECT_GE(stuckFor, 1.0f - ActorFixture::kStep);
    EXPECT_NEAR(Dot(monster.GetForwardVector2D(), forward), 0.0f, 1e-4f) << "a quarter turn";
}

TEST_F(WalkingMonsterWorld, BumpingIntoAHologramConfirmsItAsTheTarget)
{
    XHologram hologram;
    hologram.SetTransform(At(Vec3(0.0f, -1.0f, 0.0f)), false);
    // 0.6 seconds of contact exceed the escape time of 0.5, so the collision counts as being
    // stuck, and the object it is stuck at becomes the target.
    BumpFor(hologram, 0.6f);
    EXPECT_EQ(monster.GetCurrentState(), STATE_DESTROY_HOLOGRAM);
    EXPECT_EQ(monster.GetHologramTarget(), &hologram);
    EXPECT_TRUE(monster.IsHologramConfirmed());
    EXPECT_EQ(monster.GetBehavior(), XMonster::BEHAVIOR_TURN);
    // Not deployed: nothing to shoot, the state ends and forgets the hologram.
    monster.SendEventNow(MESSAGE_STATE_UPDATE, nullptr);
    EXPECT_EQ(monster.GetCurrentState(), STATE_SEARCH);
    EXPECT_EQ(monster.GetHologramTarget(), nullptr);
}

TEST_F(WalkingMonsterWorld, ACrouchedMonstersTauntWaitsForItsRaise)
{
    struct Case {
        int stance;
        std::vector<int> sequences;
        bool tauntQueued;
    } const cases[] = {
        {XHumanoid::STANCE_STAND, {ANIM_SEQ_TAUNT}, false},
        {XHumanoid::STANCE_CROUCH, {ANIM_SEQ_RAISE, ANIM_SEQ_TAUNT}, true},
    };
    for (const Case& c : cases) {
        monster.SetStance(c.stance);
        // The fixture is shared by both cases, so requests recorded earlier have to be dropped
        // before the lists are compared.
        monster.requests.clear();
        monster.SendEventNow(MESSAGE_ALL_OPPONENTS_DEAD, nullptr);
        ASSERT_EQ(monster.GetCurrentState(), STATE_TAUNT);
        std::vector<int> sequences;
        for (const XAnimArgs& request : monster.requests)
            sequences.push_back(request.m_id.m_seq);
        EXPECT_EQ(sequences, c.sequences) << c.stance;
        // The queue flag on the last request makes the taunt wait for the raise. From a standing
        // start there is nothing to wait for, so it is not queued.
        EXPECT_EQ(monster.requests.back().m_queue, c.tauntQueued) << c.stance;
        monster.ResetToState(STATE_SEARCH);
    }
}

TEST_F(MonsterWorld, IncomingFireIsJudgedFromWhereTheShotStarted)
{
    XItemAmmo bolt;
    XProjectileAmmo shot(bolt);
    // The shot's starting point is read from its guidance, so the ammunition needs one before the
    // projectile can be judged by it.
    shot.CreateGuidanceSystem(-1, 0.0f);
    ASSERT_NE(shot.GetGuidance(), nullptr);
    XProjectile projectile(&shot);
    struct Case {
        Vec3 shooter, start;
        bool looks;
    } const cases[] = {
        // The shooter stands ahead now; the shot came from behind.
        {{0.0f, -30.0f, 0.0f}, {0.0f, 30.0f, 1.0f}, true},
        // The shooter has run behind; the shot came from ahead.
        {{0.0f, 30.0f, 0.0f}, {0.0f, -30.0f, 1.0f}, false},
    };
    for (const Case& c : cases) {
        monster.ResetToState(STATE_SEARCH);
        player.SetTransform(At(c.shooter), false);
        shot.GetGuidance()->Start(c.start, Vec3(0.0f, 0.0f, 1.0f), Vec3(1.0f, 0.0f, 0.0f));
        // The event carries the shooter as its sender and the projectile as extra data. The cases
        // put the two on opposite sides, so the result shows which of them the monster goes by.
        XSceneEvent event(MESSAGE_INCOMING_FIRE, &player, nullptr, false, &projectile);
        monster.SendEvent(event);
        EXPECT_EQ(monster.GetCurrentState() == STATE_LOOK_AT, c.looks) << c.start.y;
    }
}

TEST_F(MonsterWorld, ADeployedHologramInSightAndNearerThanItsOwnerIsGoneAfter)
{
    XSceneWin32 scene;
    XSceneWin32* saved = std::exchange(g_pScene, &scene);
    auto* graph = new FlatWorldSceneGraph;
    scene.SetSceneGraph(graph);
    // Awareness 1 gives a close radius of 32 and a vision that starts 12 behind. The hologram 20
    // behind is inside the first and outside the second, so its refusal shows that closeness alone
    // does not count here.
    ASSERT_TRUE(monster.SetTraitText("Monster.Awareness", "1"));
    struct Case {
        Vec3 at;
        bool wall;
        bool chased;
    } const cases[] = {
        {{0.0f, -5.0f, 0.0f}, false, true},    // ahead, nearer than its owner
        {{0.0f, -40.0f, 0.0f}, false, false},  // farther than its owner
        {{0.0f, -5.0f, 0.0f}, true, false},    // behind a wall
        {{0.0f, 20.0f, 0.0f}, false, false},   // behind the monster, past the back of its sight
    };
    // The owner at 30 is the yardstick: the hologram at 5 is nearer and is chased, while the one
    // at 40 is in front as well but farther away.
    player.SetTransform(At(Vec3(0.0f, -30.0f, 0.0f)), false);
    for (const Case& c : cases) {
        monster.ResetToState(STATE_SEARCH);
        if (c.wall)
            graph->AddWall(-5.0f, -2.0f, 5.0f, -2.0f);
        XHologram hologram;
        hologram.SetMeshInstance(new XMeshObject());
        hologram.SetOwner(&player);
        hologram.SetTransform(At(c.at), false);
        monster.SendEventNow(MESSAGE_HOLOGRAM_DEPLOYED, &hologram);
        EXPECT_EQ(monster.GetCurrentState() == STATE_DESTROY_HOLOGRAM, c.chased) << c.at.y << " " << c.wall;
        if (c.chased) {
            EXPECT_EQ(monster.GetHologramTarget(), &hologram);
            EXPECT_FALSE(monster.IsHologramConfirmed()) << "seen, not yet bumped into";
        }
        // Leaves the hologram state before the hologram goes out of scope at the end of this pass.
        monster.ResetToState(STATE_SEARCH);
        graph->walls.clear();
    }
    g_pScene = saved;
}

TEST_F(MonsterWorld, LeavingItsZoneTheMonsterSnipesAndComingBackItFightsOn)
{
    monster.ResetToState(STATE_SEARCH);
    XCombatZone other;
    monster.SendEventNow(MESSAGE_COMBAT_ZONE_EXITED, &other);
    EXPECT_EQ(monster.GetCurrentState(), STATE_SEARCH) << "another team's zone";
    monster.SendEventNow(MESSAGE_COMBAT_ZONE_EXITED, &zone);
    EXPECT_EQ(monster.GetCurrentState(), STATE_SNIPE);
    // SNIPE lies on top of SEARCH, which makes a depth of 2. A second push here would leave one
    // SNIPE behind when the zone is entered again, and the monster would go on sniping.
    monster.SendEventNow(MESSAGE_COMBAT_ZONE_EXITED, &zone);
    EXPECT_EQ(monster.GetStateDepth(), 2) << "already sniping: not pushed twice";
    monster.SendEventNow(MESSAGE_COMBAT_ZONE_ENTERED, &zone);
    EXPECT_EQ(monster.GetCurrentState(), STATE_SEARCH);
    EXPECT_EQ(monster.GetStateDepth(), 1);
    // A dormant monster stays dormant when the zone is left, and wakes when it is entered.
    monster.ResetToState(STATE_IDLE);
    // The same message made a searching monster snipe above; in STATE_IDLE it has no effect.
    monster.SendEventNow(MESSAGE_COMBAT_ZONE_EXITED, &zone);
    EXPECT_EQ(monster.GetCurrentState(), STATE_IDLE);
}

TEST_F(MonsterWorld, ANewDestinationAtTheSteeringGoalStopsWhereTheMonsterStands)
{
    struct Case {
        Vec3 goal, destination;
        bool destinationStays;
    } const cases[] = {
        // At its goal, which was its destination: the monster stays.
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false},
        // At its goal on the way elsewhere: the destination stays, the goal comes to it.
        {{0.0f, 0.0f, 0.0f}, {0.0f, -30.0f, 0.0f}, true},
    };
    monster.SetTransform(At(Vec3(0.0f, 0.0f, 0.0f)), false);
    for (const Case& c : cases) {
        monster.ResetToState(STATE_SEARCH);
        monster.SetTargetPointOfLeg(c.goal);
        monster.SetDestination(c.destination);
        monster.SendEventNow(MESSAGE_FIND_NEW_DESTINATION, nullptr);
        // Both cases stand at the goal, and the destination decides: if the monster has arrived
        // there too, it becomes the present position, but one 30 units further on is kept.
        EXPECT_EQ(monster.GetDestination(), c.destinationStays ? c.destination : monster.GetPosition())
            << c.destination.y;
        EXPECT_EQ(monster.GetTargetPointOfLeg(), monster.GetPosition());
    }
}

TEST_F(MonsterWorld, AStunnedMonsterStopsAndStandsStillThenGoesBackToWhatItDid)
{
    monster.ResetToState(STATE_SEARCH);
    monster.SetBehavior(XMonster::BEHAVIOR_MOVE_SEARCHING);
    monster.StartStun();
    ASSERT_EQ(monster.GetCurrentState(), STATE_STUN);
    // The stun cancels the movement that was under way, so the monster does not keep walking while
    // it cannot act.
    EXPECT_EQ(monster.GetBehavior(), XMonster::BEHAVIOR_NONE);
    EXPECT_EQ(monster.GetStance(), XHumanoid::STANCE_STAND);
    monster.StopStun();
    EXPECT_EQ(monster.GetCurrentState(), STATE_SEARCH);
}

} // namespace


// A teammate's death turns a fighting monster towards the one who killed it: only while it
// snaps out of cover (or fights from its bunker), when the teammate fell within 60 units, when the killer is not already ahead,
// and when its own target is neither the killer, nor within 25 units, nor able to shoot it.
TEST_F(MonsterWorld, ATeammatesDeathTurnsAFightingMonsterTowardsTheKiller)
{
    // The killer is a second opponent besides the fixture's player, so that a case can give the
    // monster a target other than the one who fired.
    XHumanoid killer;
    players.AddMember(&killer);
    killer.Reset();
    struct Case {
        const char* what;
        int state;
        float teammateY;   // the teammate falls on the monster's line, this far along y
        bool killed;       // the teammate holds its killer
        float killerY;     // ahead of the monster is -y
        XHumanoid* target;
        bool looks;
    } const cases[] = {
        {"snapping to shoot", STATE_SNAP_AND_SHOOT, -10.0f, true, 30.0f, nullptr, true},
        {"snapping to look", STATE_SNAP_AND_LOOK, -10.0f, true, 30.0f, nullptr, true},
        {"searching", STATE_SEARCH, -10.0f, true, 30.0f, nullptr, false},
        {"the teammate fell too far", STATE_SNAP_AND_SHOOT, -61.0f, true, 30.0f, nullptr, false},
        {"no killer recorded", STATE_SNAP_AND_SHOOT, -10.0f, false, 30.0f, nullptr, false},
        {"the killer already ahead", STATE_SNAP_AND_SHOOT, -10.0f, true, -30.0f, nullptr, false},
        {"its target is the killer", STATE_SNAP_AND_SHOOT, -10.0f, true, 30.0f, &killer, false},
        {"its target is close", STATE_SNAP_AND_SHOOT, -10.0f, true, 30.0f, &player, false},
    };
    // 10 units is within the 25 that keep the monster on its own target. In the cases with no
    // target the player's nearness has no effect.
    player.SetTransform(At(Vec3(0.0f, -10.0f, 0.0f)), false);   // 10 units: close
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XMonster teammate;
        monsters.AddMember(&teammate);
        teammate.Reset();
        teammate.SetTransform(At(Vec3(0.0f, c.teammateY, 0.0f)), false);
        killer.SetTransform(At(Vec3(0.0f, c.killerY, 0.0f)), false);
        // The teammate learns its killer by taking a hit from a shot that names the shooter.
        // Without the hit it has no one to report, and the monster has nothing to turn to.
        if (c.killed) {
            TestShot shot;
            shot.shooter = XObjectHandle::Of(&killer);
            shot.damage = 1.0f;
            ASSERT_TRUE(teammate.TakeDamage(&shot, nullptr, 1.0f));
        }
        // The state is set before the target and the message, so each case starts from a stack
        // with just that state on it.
        monster.ResetToState(c.state);
        monster.SetTarget(c.target);
        monster.SendEventNow(MESSAGE_TEAMMATE_DIED, &teammate);
        EXPECT_EQ(monster.GetCurrentState() == STATE_LOOK_AT, c.looks);
        if (c.looks) {
            // It turns until the killer is ahead, then goes back to the fight.
            for (int i = 0; i < 90 && monster.GetCurrentState() == STATE_LOOK_AT; ++i) {
                // Time must pass for the monster to turn, so the clock and the state advance
                // together. The limit of 90 steps keeps a monster that does not finish turning
                // from hanging the test.
                fixture.Advance(ActorFixture::kStep);
                Update();
            }
            // Coming back to the starting state shows that LOOK_AT was laid on top of the fight
            // and did not replace it.
            EXPECT_EQ(monster.GetCurrentState(), c.state);
        }
        // Drops the target before the teammate is destroyed at the end of the pass and, after the
        // last one, before the killer goes out of scope.
        monster.SetTarget(nullptr);
        monsters.RemoveMember(&teammate);
        teammate.ClearTeams();
    }
    players.RemoveMember(&killer);
    killer.ClearTeams();
}
