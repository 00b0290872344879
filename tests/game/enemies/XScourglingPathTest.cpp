// The scourglings' look along the way ahead in a physics scene: what they stop for, what they
// step around and where the side step goes, what they walk on past, and the stop that follows.
// Every creature, actor and wall is a box collidable of its own; the creature stands at the
// origin inside its team's zone, facing its move-to point 20 units ahead (-Y).

#include "game/actors/ActorTestSupport.h"

#include "camera/XCombatZone.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XScourgling.h"
#include "scene/XSceneWin32.h"
#include "support/PhysicsTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// An object of class T with a box collidable of its own in the current scene.
template <class T>
class Solid : public T {
public:
    // Placed at 'position', its box of half extents 'half' standing there.
    void StandAt(const Vec3& position, const Vec3& half, uint32_t group = XPlacedObjectMesh::GROUP_CHARACTER)
    {
        this->SetTransform(TranslationMatrix(position), false);
        GiveBox(position, half, group);
    }
    // The box stands on 'foot'; the object stays where it is.
    void GiveBox(const Vec3& foot, const Vec3& half, uint32_t group = XPlacedObjectMesh::GROUP_CHARACTER)
    {
        XCollidablePhysX::CreateParams params;
        params.owner = this;
        params.shapeType = XCollidable::SHAPE_BOX;
        params.pose = TranslationMatrix(foot + Vec3(0.0f, 0.0f, half.z));
        params.size = half;
        params.bodyKind = XCollidable::BODY_KINEMATIC;
        params.group = group;
        ASSERT_NE(this->CollidableSlot().Create(params, nullptr), nullptr);
    }
};

// An actor that reports a velocity of the test's choosing.
class Walker : public Solid<XCombatant> {
public:
    Vec3 GetVelocity() const override { return velocity; }
    Vec3 velocity;
};

// The current scene while it lives, with the physics running under it.
class PhysicsScene {
public:
    PhysicsScene() : m_saved(std::exchange(g_pScene, &scene)) {}
    ~PhysicsScene() { g_pScene = m_saved; }
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    PhysicsRunning physics;
    XSceneWin32 scene;

private:
    XSceneWin32* m_saved;
};

const Vec3 kFigure(0.4f, 0.4f, 0.9f);   // half extents of a standing figure
const Vec3 kAhead(0.0f, -20.0f, 0.0f);

struct Box {
    Vec3 foot, half;
};

// What stands in the creature's way.
enum class Blocker { None, Actor, FixedActor, PlainObject, Target, ActorsPart };

// A creature walking from 'creatureAt' toward the point ahead with one older path point stored,
// in a zone of its team; the target far off behind the point ahead.
class PathWorld {
public:
    explicit PathWorld(const Vec3& creatureAt = Vec3{}, const Vec3& zoneCentre = Vec3{}, float zoneHalfSide = 50.0f)
        : monsters(1)
    {
        XPlacement placement(zoneCentre);
        placement.scale = Vec3(zoneHalfSide, zoneHalfSide, zoneHalfSide);
        placement.UpdateMatrix();
        zone.XPlacedObject::ResetToPlacement(placement);
        monsters.LinkZone(&zone);
        monsters.AddMember(&creature);
        creature.Reset();
        // Its box starts where its look ahead does: a look that did not leave the creature out
        // would meet the creature itself.
        creature.StandAt(creatureAt, kFigure);
        target.SetMoveable(true);
        target.StandAt(Vec3(0.0f, -40.0f, 0.0f), kFigure);
        creature.SetTarget(&target);
        creature.SetMoveToPoint(kAhead);
        XPathStore& store = creature.GetPathStore();
        store.points[0] = Vec3(0.0f, -30.0f, 0.0f);
        store.count = 1;
        creature.SetState(STATE_GO_TO, false);
    }
    ~PathWorld()
    {
        monsters.RemoveMember(&creature);
        creature.ClearTeams();
    }
    PathWorld(const PathWorld&) = delete;
    PathWorld& operator=(const PathWorld&) = delete;

    // A moveable actor standing still at 'at' (when the kind is one), of half extents 'half'.
    void Place(Blocker kind, const Vec3& at, const Vec3& half = kFigure)
    {
        switch (kind) {
        case Blocker::None:
            break;
        case Blocker::Actor:
        case Blocker::FixedActor:
            actor.SetMoveable(kind == Blocker::Actor);
            actor.StandAt(at, half);
            break;
        case Blocker::PlainObject:
            plain.SetMoveable(true);
            plain.StandAt(at, half);
            break;
        case Blocker::Target:
            target.ReleaseCollidable();
            target.StandAt(at, half);
            break;
        case Blocker::ActorsPart:
            // The part is larger than the actor's own box, so rays meet the part first.
            actor.SetMoveable(true);
            actor.StandAt(at, half);
            part.AttachTo(&actor, nullptr);
            part.GiveBox(at, half + Vec3(0.6f, 0.6f, 0.1f));
            break;
        }
    }
    void AddWall(const Box& box)
    {
        walls.push_back(std::make_unique<Solid<XPlacedObjectMesh>>());
        walls.back()->StandAt(box.foot, box.half, XPlacedObjectMesh::GROUP_STATIC);
    }
    void Update() { creature.SendEventNow(MESSAGE_STATE_UPDATE, nullptr); }

    // Nothing changed: the creature walks on to the point ahead.
    void ExpectWalkingOn() const
    {
        EXPECT_EQ(creature.GetCurrentState(), STATE_GO_TO);
        EXPECT_EQ(creature.GetMoveToPoint(), kAhead);
        EXPECT_EQ(creature.GetPathStore().count, 1);
    }
    // The point ahead was kept on the path store and 'point' became the move-to point.
    void ExpectSteppedTo(const Vec3& point) const
    {
        const Vec3& moveTo = creature.GetMoveToPoint();
        EXPECT_NEAR(moveTo.x, point.x, 1e-4f);
        EXPECT_NEAR(moveTo.y, point.y, 1e-4f);
        EXPECT_NEAR(moveTo.z, point.z, 1e-4f);
        const XPathStore& store = creature.GetPathStore();
        ASSERT_EQ(store.count, 2);
        EXPECT_EQ(store.points[0], Vec3(0.0f, -30.0f, 0.0f));
        EXPECT_EQ(store.points[1], kAhead);
    }

    ActorFixture fixture;
    PhysicsScene physics;
    XCombatZone zone;
    XTeam monsters;
    Solid<XScourgling> creature;
    Solid<XCombatant> target;
    Walker actor;
    Solid<XPlacedObjectMesh> part;   // attached to the actor when a case asks
    Solid<XPlacedObjectMesh> plain;
    std::vector<std::unique_ptr<Solid<XPlacedObjectMesh>>> walls;
};

// ---- what the check deals with -----------------------------------------------------------------

TEST(ScourglingPathTest, OnlyAStandingMoveableActorWithinTenIsSteppedAround)
{
    struct Case {
        const char* label;
        Blocker blocker;
        Vec3 at;
        Vec3 half;
        bool dealt;
    } const cases[] = {
        {"a clear way", Blocker::None, {}, kFigure, false},
        {"an actor 9.9 ahead", Blocker::Actor, {0.0f, -9.9f, 0.0f}, kFigure, true},
        {"an actor 10 ahead", Blocker::Actor, {0.0f, -10.0f, 0.0f}, kFigure, false},
        // Above the lower ray, across the upper one.
        {"an actor only the upper ray meets", Blocker::Actor, {0.0f, -8.0f, 0.7f}, {0.4f, 0.4f, 0.3f}, true},
        {"an actor that is not moveable", Blocker::FixedActor, {0.0f, -5.0f, 0.0f}, kFigure, false},
        {"a moveable placed object that is no actor", Blocker::PlainObject, {0.0f, -5.0f, 0.0f}, kFigure, false},
        {"the creature's own target", Blocker::Target, {0.0f, -5.0f, 0.0f}, kFigure, false},
        {"a part attached to a standing actor", Blocker::ActorsPart, {0.0f, -5.0f, 0.0f}, kFigure, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PathWorld world;
        world.Place(c.blocker, c.at, c.half);
        EXPECT_EQ(world.creature.CheckPathAhead(), c.dealt);
        if (c.dealt)
            // 4 units to the left of the line to the actor, beside it.
            world.ExpectSteppedTo(Vec3(c.at.x + 4.0f, c.at.y, 0.5f));
        else
            world.ExpectWalkingOn();
    }
}

// ---- where the side step goes ------------------------------------------------------------------

TEST(ScourglingPathTest, TheSideStepTakesTheFirstFreeSideAndStopsWhenNeitherIs)
{
    const Vec3 blockerAt(0.0f, -5.0f, 0.0f);
    const Vec3 first(4.0f, -5.0f, 0.5f);
    const Vec3 second(-4.0f, -5.0f, 1.0f);
    const Vec3 tall(1.0f, 1.0f, 3.0f);
    struct Case {
        const char* label;
        Vec3 creatureAt;
        Vec3 blockerAt;
        std::vector<Box> walls;
        Vec3 zoneCentre;
        float zoneHalfSide;
        Vec3 moveTo;
        bool stops;
    } const cases[] = {
        {"both sides free", {}, blockerAt, {}, {}, 50.0f, first, false},
        {"a wall on the first side", {}, blockerAt, {{{4.0f, -5.0f, 0.0f}, tall}}, {}, 50.0f, second, false},
        // The line to the first side at 0.5 passes below it; the one at 2.0 does not.
        {"a beam across the first side's upper line", {}, blockerAt, {{{2.0f, -2.5f, 1.8f}, {0.5f, 0.5f, 0.2f}}}, {},
         50.0f, second, false},
        {"the first side outside the zone", {}, blockerAt, {}, {-10.0f, 0.0f, 0.0f}, 12.0f, second, false},
        {"walls on both sides", {}, blockerAt, {{{4.0f, -5.0f, 0.0f}, tall}, {{-4.0f, -5.0f, 0.0f}, tall}}, {}, 50.0f,
         second, true},
        // The line to the actor's foot runs 3 down over 4 across: the step is 4 x 4/5.
        {"from 3 above the actor's foot", {0.0f, 0.0f, 3.0f}, {0.0f, -4.0f, 0.0f}, {}, {}, 50.0f,
         {3.2f, -4.0f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PathWorld world(c.creatureAt, c.zoneCentre, c.zoneHalfSide);
        // Tall enough to cross the rays from a raised creature.
        world.Place(Blocker::Actor, c.blockerAt, Vec3(0.4f, 0.4f, 2.0f));
        for (const Box& wall : c.walls)
            world.AddWall(wall);
        EXPECT_TRUE(world.creature.CheckPathAhead());
        world.ExpectSteppedTo(c.moveTo);
        EXPECT_EQ(world.creature.GetCurrentState(), c.stops ? STATE_STOPPING : STATE_GO_TO);
        if (c.stops) {
            EXPECT_FLOAT_EQ(world.creature.GetStopDuration(), 0.5f);
            EXPECT_FALSE(world.creature.ResumesGoTo());
        }
    }
}

TEST(ScourglingPathTest, HemmedInItTurnsToTheSecondSideStopsHalfASecondAndThenAvoids)
{
    PathWorld world;
    world.Place(Blocker::Actor, Vec3(0.0f, -5.0f, 0.0f));
    world.AddWall({{4.0f, -5.0f, 0.0f}, {1.0f, 1.0f, 3.0f}});
    world.AddWall({{-4.0f, -5.0f, 0.0f}, {1.0f, 1.0f, 3.0f}});
    XScourgling& creature = world.creature;
    auto angleToSecondSide = [&] {
        const Vec3 forward = creature.GetForwardVector();
        const Vec3 to = Vec3(-4.0f, -5.0f, 0.0f) - creature.GetPosition();
        return std::acos(Dot(forward, to) / (forward.Length() * to.Length()));
    };
    const float before = angleToSecondSide();
    ASSERT_TRUE(creature.CheckPathAhead());
    ASSERT_EQ(creature.GetCurrentState(), STATE_STOPPING);
    EXPECT_LT(angleToSecondSide(), before - 1e-3f) << "no turn toward the second side";
    world.fixture.Advance(0.45f);
    world.Update();
    EXPECT_EQ(creature.GetCurrentState(), STATE_STOPPING);
    world.fixture.Advance(0.1f);
    world.Update();
    EXPECT_EQ(creature.GetCurrentState(), STATE_AVOIDANCE);
}

// ---- stopping for a mover ----------------------------------------------------------------------

TEST(ScourglingPathTest, BehindAMoverItStopsForFourOverTheMoversSpeedAndThenGoesOn)
{
    struct Case {
        Vec3 velocity;
        float stop;
    } const cases[] = {
        {{10.0f, 0.0f, 0.0f}, 0.4f},
        {{0.0f, 6.0f, 8.0f}, 0.4f},     // the speed in three dimensions
        {{1.0f, 0.0f, 0.0f}, 0.5f},     // slow: at most half a second
        {{100.0f, 0.0f, 0.0f}, 0.15f},  // fast: at least 0.15 s
        {{0.0f, 0.0f, 0.02f}, 0.5f},    // hardly moving still counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z);
        PathWorld world;
        world.Place(Blocker::Actor, Vec3(0.0f, -5.0f, 0.0f));
        world.actor.velocity = c.velocity;
        XScourgling& creature = world.creature;
        EXPECT_TRUE(creature.CheckPathAhead());
        EXPECT_EQ(creature.GetCurrentState(), STATE_STOPPING);
        EXPECT_FLOAT_EQ(creature.GetStopDuration(), c.stop);
        EXPECT_TRUE(creature.ResumesGoTo());
        EXPECT_EQ(creature.GetMoveToPoint(), kAhead) << "a mover is waited for, not stepped around";
        EXPECT_EQ(creature.GetPathStore().count, 1);
        world.fixture.Advance(c.stop - 0.02f);
        world.Update();
        EXPECT_EQ(creature.GetCurrentState(), STATE_STOPPING);
        world.fixture.Advance(0.04f);
        world.Update();
        EXPECT_EQ(creature.GetCurrentState(), STATE_GO_TO);
    }
}

} // namespace
