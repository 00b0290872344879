/*
 * Covers the stepping of the scene and what happens to actors in it: fixed time steps, resting and
 * falling, group filters, contact reports, forces, kinematic pushes and materials. Time handed to
 * Simulate is cut into steps of 1/120 second, with the remainder carried into the next call, so
 * motion, contacts and forces advance in whole steps. Two separate kinds of group are used: shape
 * groups decide what collides, while actor groups decide which contacts are reported.
 * RecordingContacts gathers those reports for the contact tests.
 */
#include "PhysTestWorld.h"

#include <algorithm>
#include <cmath>

using PhysSceneTest = PhysTestWorld;

TEST_F(PhysSceneTest, FixedStepsCountTheCarriedTimeAndStopAtSix)
{
    const double step = 1.0 / 120.0;
    struct Case {
        float elapsed;
        uint32_t steps;
        double carriedAfter;
    };
    // One sequence of calls: the time below a step is carried from call to call.
    const Case cases[] = {
        {1.0f / 120.0f, 1, 0.0},
        {1.0f / 60.0f, 2, 0.0},
        {0.005f, 0, 0.005},
        {0.004f, 1, 0.009 - step},
        {0.029166668f, 3, 0.0298333 - 3 * step},  // 3.58 steps' worth
        {0.1f, 6, 0.1048333 - 12 * step},          // 12 steps' worth runs 6; the rest is dropped
        {0.0f, 0, 0.1048333 - 12 * step},
        {-1.0f, 0, 0.1048333 - 12 * step},
    };
    for (const Case& c : cases) {
        scene->Simulate(c.elapsed);
        scene->FetchResults(true);
        EXPECT_EQ(scene->GetLastStepCount(), c.steps) << c.elapsed;
        EXPECT_NEAR(scene->GetCarriedTime(), c.carriedAfter, 1e-6) << c.elapsed;
    }
    // Dropped steps are not counted, so the total is 13.
    EXPECT_EQ(scene->GetTotalStepCount(), 1u + 2 + 0 + 1 + 3 + 6);
}

TEST_F(PhysSceneTest, AFallingBodyMovesOnlyWhenAStepRuns)
{
    PhysActor* ball = Sphere(PhysVec3{0, 0, 10}, 0.5f, true);
    scene->Simulate(0.004f);
    // 0.004 is less than a step, so the position is still exactly the starting one. The next call
    // brings the sum to 0.009 and one step runs.
    EXPECT_EQ(ball->GetGlobalPosition().z, 10.0f);
    scene->Simulate(0.005f);
    EXPECT_LT(ball->GetGlobalPosition().z, 10.0f);
}

TEST_F(PhysSceneTest, ABoxComesToRestOnATriangleMesh)
{
    StaticMesh(Grid(8, 20.0f), 2);
    // The cells are 5 wide with a line at x = 0, so the box, spanning x = -0.2 to 0.8, lies across
    // more than one triangle. The wide x and y tolerances allow for a little sliding.
    PhysActor* box = Box(PhysVec3{0.3f, -0.7f, 1.0f}, PhysVec3{0.5f, 0.5f, 0.5f}, true, 3);
    Run(600);
    const PhysVec3 p = box->GetGlobalPosition();
    EXPECT_NEAR(p.z, 0.5f, 0.02f);
    EXPECT_NEAR(p.x, 0.3f, 0.25f);
    EXPECT_NEAR(p.y, -0.7f, 0.25f);
    const PhysVec3 v = box->GetLinearVelocity();
    EXPECT_LT(std::fabs(v.z), 0.05f);
}

TEST_F(PhysSceneTest, DynamicActorsCannotHoldTriangleMeshes)
{
    PhysShapeDesc shape;
    shape.type = PhysShapeType::Mesh;
    shape.triangleMesh = Grid(1, 1.0f);
    PhysActorDesc desc;
    desc.shapes.push_back(shape);
    PhysBodyDesc body;
    // The body makes the actor dynamic, which is what the mesh shape does not allow. Creation must
    // return null, log an error and leave no actor behind.
    desc.body = &body;
    EXPECT_EQ(scene->CreateActor(desc), nullptr);
    EXPECT_FALSE(output.errors.empty());
    EXPECT_EQ(scene->GetNbActors(), 0u);
}

// Group 3 (dynamic bodies) passes through groups 6, 7 and 12 and lands on group 2.
TEST_F(PhysSceneTest, GroupThreePassesThroughSixSevenAndTwelve)
{
    for (uint16_t g : {6, 12, 7})
        scene->SetGroupCollisionFlag(3, g, false);
    // Set as (3, 12) and read as (12, 3): the flag belongs to the pair, whatever the order.
    EXPECT_FALSE(scene->GetGroupCollisionFlag(12, 3));
    EXPECT_TRUE(scene->GetGroupCollisionFlag(3, 2));
    struct Case {
        uint16_t floorGroup;
        bool stops;
    };
    // The last two floors have groups whose flags were left alone, one of them the faller's own,
    // so pairs collide unless switched off.
    const Case cases[] = {{6, false}, {7, false}, {12, false}, {2, true}, {5, true}, {3, true}};
    float x = 0.0f;
    std::vector<std::pair<PhysActor*, bool>> fallers;
    for (const Case& c : cases) {
        Box(PhysVec3{x, 0, 0}, PhysVec3{1, 1, 0.25f}, false, c.floorGroup);
        fallers.push_back({Box(PhysVec3{x, 0, 2}, PhysVec3{0.4f, 0.4f, 0.4f}, true, 3), c.stops});
        // Floors are 2 wide and 5 apart, so a faller can meet only its own.
        x += 5.0f;
    }
    Run(240);
    for (size_t i = 0; i < fallers.size(); ++i) {
        const float z = fallers[i].first->GetGlobalPosition().z;
        if (fallers[i].second)
            EXPECT_NEAR(z, 0.65f, 0.03f) << "floor group " << cases[i].floorGroup;
        else
            EXPECT_LT(z, -5.0f) << "floor group " << cases[i].floorGroup;
    }
}

TEST_F(PhysSceneTest, TheCollisionOffFlagLetsABodyFallThrough)
{
    Box(PhysVec3{0, 0, 0}, PhysVec3{2, 2, 0.25f}, false, 2);
    PhysActor* box = Box(PhysVec3{0, 0, 1}, PhysVec3{0.4f, 0.4f, 0.4f}, true, 3);
    Run(120);
    EXPECT_NEAR(box->GetGlobalPosition().z, 0.65f, 0.03f);
    box->RaiseActorFlag(PHYS_AF_DISABLE_COLLISION);
    EXPECT_TRUE(box->ReadActorFlag(PHYS_AF_DISABLE_COLLISION));
    // The box has been at rest and may be asleep, in which case it would not start to fall by
    // itself.
    box->WakeUp();
    Run(120);
    EXPECT_LT(box->GetGlobalPosition().z, -2.0f);
}

// Keeps one entry per notification, copying the values needed instead of holding on to the pair it
// is given. Saw accepts the two actors in either order, since a test need not know which comes
// first.
struct RecordingContacts : PhysUserContactReport {
    struct Pair {
        PhysActor* a;
        PhysActor* b;
        uint32_t events;
        uint32_t shapePairs;
        float force;
    };
    std::vector<Pair> pairs;
    void OnContactNotify(const PhysContactPair& pair, uint32_t events) override
    {
        pairs.push_back(Pair{pair.actors[0], pair.actors[1], events, pair.shapePairCount, pair.normalForce});
    }
    bool Saw(const PhysActor* x, const PhysActor* y) const
    {
        return std::any_of(pairs.begin(), pairs.end(),
                           [&](const Pair& p) { return (p.a == x && p.b == y) || (p.a == y && p.b == x); });
    }
};

TEST_F(PhysSceneTest, ContactsReachTheReportOnlyForTheTablesActorGroups)
{
    RecordingContacts contacts;
    scene->SetUserContactReport(&contacts);
    for (uint16_t g : {2, 3, 4, 1})
        scene->SetActorGroupPairFlags(1, g, PHYS_NOTIFY_ON_TOUCH);
    // One floor per actor group, a dynamic box of actor group 1 or 5 on each.
    struct Case {
        uint16_t floorGroup, boxGroup;
        bool reported;
    };
    const Case cases[] = {{2, 1, true}, {3, 1, true}, {4, 1, true}, {1, 1, true},
                          {5, 1, false}, {2, 5, false}, {3, 3, false}};
    std::vector<std::pair<PhysActor*, PhysActor*>> made;
    float x = 0.0f;
    for (const Case& c : cases) {
        PhysActor* floor = Box(PhysVec3{x, 0, 0}, PhysVec3{1, 1, 0.25f}, false);
        // This is the actor's group, not the shape group that Box can take as its last argument;
        // the floors and boxes all collide, reported or not.
        floor->SetGroup(c.floorGroup);
        PhysActor* box = Box(PhysVec3{x, 0, 0.7f}, PhysVec3{0.4f, 0.4f, 0.4f}, true);
        box->SetGroup(c.boxGroup);
        made.push_back({floor, box});
        x += 5.0f;
    }
    Run(60);
    // Asks whether a pair was seen and not how often, as a touch is notified repeatedly while it
    // lasts.
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(contacts.Saw(made[i].first, made[i].second), cases[i].reported) << i;
    for (const auto& p : contacts.pairs) {
        EXPECT_EQ(p.events, PHYS_NOTIFY_ON_TOUCH);
        EXPECT_EQ(p.shapePairs, 1u);
    }
}

TEST_F(PhysSceneTest, StartAndEndOfTouchAreReportedOnce)
{
    RecordingContacts contacts;
    scene->SetUserContactReport(&contacts);
    scene->SetActorGroupPairFlags(1, 2, PHYS_NOTIFY_ON_START_TOUCH | PHYS_NOTIFY_ON_END_TOUCH);
    PhysActor* floor = Box(PhysVec3{0, 0, 0}, PhysVec3{2, 2, 0.25f}, false);
    floor->SetGroup(2);
    PhysActor* box = Box(PhysVec3{0, 0, 1.0f}, PhysVec3{0.4f, 0.4f, 0.4f}, true);
    box->SetGroup(1);
    Run(120);
    // The box rests on the floor for most of the run, yet the start of the touch is reported a
    // single time.
    ASSERT_EQ(contacts.pairs.size(), 1u);
    EXPECT_EQ(contacts.pairs[0].events, PHYS_NOTIFY_ON_START_TOUCH);
    // Moving the box far above the floor breaks the contact at once, and a short run is enough for
    // the end to be noticed.
    box->SetGlobalPosition(PhysVec3{0, 0, 20});
    Run(2);
    ASSERT_EQ(contacts.pairs.size(), 2u);
    EXPECT_EQ(contacts.pairs[1].events, PHYS_NOTIFY_ON_END_TOUCH);
}

// A box of mass 0.512 resting on the floor presses with its weight, about 16.5; dropped 3 units
// it lands with a push of several hundred. Each reaches the report once, when its push first
// rises above the body's threshold; the floor, being static, has none of its own.
TEST_F(PhysSceneTest, ForceThresholdReportsComeOnceWhenAPairFirstPressesHarderThanTheBodysThreshold)
{
    struct Case {
        float dropHeight;   // above resting on the floor
        float threshold;
        bool reported;
        float force;   // mass x speed at landing / step; the weight at rest
    };
    const float weight = 0.512f * 32.152233f;
    // A fall of 3 lands at sqrt(2 x 32.15 x 3) = 13.9 units per second. Stopping 0.512 of mass
    // within one step of 1/120 second takes a force of about 853, which lies between the
    // thresholds of 100 and 5000.
    const float landing = 0.512f * std::sqrt(2.0f * 32.152233f * 3.0f) * 120.0f;
    const Case cases[] = {
        {0.0f, 5.0f, true, weight}, {0.0f, 100.0f, false, 0.0f}, {3.0f, 100.0f, true, landing},
        {3.0f, 5000.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dropHeight << " " << c.threshold);
        RecordingContacts contacts;
        scene->SetUserContactReport(&contacts);
        scene->SetActorGroupPairFlags(1, 2, PHYS_NOTIFY_ON_START_TOUCH_FORCE_THRESHOLD);
        PhysActor* floor = Box(PhysVec3{0, 0, 0}, PhysVec3{2, 2, 0.25f}, false);
        floor->SetGroup(2);
        // Setting a threshold on a static actor has no effect: it still reads as practically
        // infinite, so only the box's own threshold can trigger a report.
        floor->SetContactReportThreshold(0.0f);
        EXPECT_GT(floor->GetContactReportThreshold(), 1e30f);
        PhysActor* box = Box(PhysVec3{0, 0, 0.65f + c.dropHeight}, PhysVec3{0.4f, 0.4f, 0.4f}, true);
        box->SetGroup(1);
        box->SetContactReportThreshold(c.threshold);
        // Frames of four steps: a landing inside a frame counts as well as one at its end.
        for (int frame = 0; frame < 60; ++frame) {
            scene->Simulate(1.0f / 30.0f);
            scene->FetchResults(true);
        }
        // One report at most, even though the resting box goes on pressing harder than a threshold
        // of 5.
        ASSERT_EQ(contacts.pairs.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(contacts.pairs[0].events, PHYS_NOTIFY_ON_START_TOUCH_FORCE_THRESHOLD);
            EXPECT_NEAR(contacts.pairs[0].force, c.force, 0.05f * c.force);
        }
        // The next case builds its own box and floor at the same place, so these must go first.
        scene->ReleaseActor(*box);
        scene->ReleaseActor(*floor);
    }
}

TEST_F(PhysSceneTest, ActorsKeepCreationOrderAndReleaseCleanly)
{
    PhysActor* a = Box(PhysVec3{0, 0, 0}, PhysVec3{1, 1, 1}, false);
    PhysActor* b = Sphere(PhysVec3{5, 0, 0}, 1.0f, true);
    PhysActor* c = Box(PhysVec3{9, 0, 0}, PhysVec3{1, 1, 1}, true);
    ASSERT_EQ(scene->GetNbActors(), 3u);
    EXPECT_EQ(scene->GetActors()[0], a);
    EXPECT_EQ(scene->GetActors()[2], c);
    scene->ReleaseActor(*b);
    ASSERT_EQ(scene->GetNbActors(), 2u);
    // The actors after the released one move up: c goes from index 2 to 1.
    EXPECT_EQ(scene->GetActors()[1], c);
    // Steps the scene once more, so that anything still holding the released ball would show.
    Run(10);
}

TEST_F(PhysSceneTest, KinematicMovesPushAndStaticSetsTeleport)
{
    PhysBodyDesc body;
    body.flags = PHYS_BF_KINEMATIC;
    PhysShapeDesc shape;
    shape.type = PhysShapeType::Box;
    shape.dimensions = PhysVec3{0.5f, 2, 2};
    PhysActorDesc desc;
    desc.shapes.push_back(shape);
    desc.body = &body;
    desc.globalPose.position = PhysVec3{-2, 0, 2};
    PhysActor* pusher = scene->CreateActor(desc);
    ASSERT_TRUE(pusher->IsKinematic());
    // Without gravity the ball waits in the pusher's path at z = 2 instead of falling away.
    scene->SetGravity(PhysVec3{});
    PhysActor* ball = Sphere(PhysVec3{0, 0, 2}, 0.5f, true);
    for (int i = 1; i <= 60; ++i) {
        // The target is set anew before each run, moving 0.05 at a time and ending at -2 + 60 x
        // 0.05 = 1. The front face starts 1 unit short of the ball and reaches it after about 20
        // moves.
        pusher->MoveGlobalPosition(PhysVec3{-2.0f + i * 0.05f, 0, 2});
        Run(1);
    }
    EXPECT_GT(ball->GetGlobalPosition().x, 1.0f);
    EXPECT_NEAR(pusher->GetGlobalPosition().x, 1.0f, 1e-5f);
}

TEST_F(PhysSceneTest, ForcesActOverTheWholeCallAndVelocityChangesAtOnce)
{
    scene->SetGravity(PhysVec3{});
    PhysActor* a = Sphere(PhysVec3{0, 0, 0}, 0.5f, true);
    PhysActor* b = Sphere(PhysVec3{0, 10, 0}, 0.5f, true);
    // The mass is set before the force is added, so that 120 gives an acceleration of 60.
    a->SetMass(2.0f);
    EXPECT_FLOAT_EQ(a->GetMass(), 2.0f);
    a->AddForce(PhysVec3{120.0f, 0, 0}, PhysForceMode::Force);  // 60 units/s^2 for 1/20 s
    b->AddForce(PhysVec3{3.0f, 0, 0}, PhysForceMode::VelocityChange);
    // A velocity change shows before any step has run.
    EXPECT_FLOAT_EQ(b->GetLinearVelocity().x, 3.0f);
    // 1/20 second is six steps, the most one call runs, so no time is dropped and the speed
    // becomes 60 / 20 = 3.
    scene->Simulate(1.0f / 20.0f);
    EXPECT_NEAR(a->GetLinearVelocity().x, 3.0f, 1e-4f);
    Run(6);
    EXPECT_NEAR(a->GetLinearVelocity().x, 3.0f, 1e-4f);  // the force is gone after its call
}

TEST_F(PhysSceneTest, MaterialsByIndexWithTheDefaultAtZero)
{
    PhysMaterial* standard = scene->GetMaterialFromIndex(0);
    ASSERT_NE(standard, nullptr);
    // Bounce is removed from the default material, so that what the lively ball shows comes from
    // its own material.
    standard->SetRestitution(0.0f);
    standard->SetStaticFriction(0.5f);
    standard->SetDynamicFriction(0.5f);
    PhysMaterial* bouncy = scene->CreateMaterial(PhysMaterialDesc{0.9f, 0.1f, 0.1f});
    ASSERT_NE(bouncy, nullptr);
    EXPECT_EQ(bouncy->GetMaterialIndex(), 1);
    EXPECT_EQ(scene->GetNbMaterials(), 2u);

    // Two balls dropped on a floor of the same default material: the bouncy one comes back up.
    Box(PhysVec3{0, 0, 0}, PhysVec3{10, 10, 0.5f}, false);
    PhysActor* dull = Sphere(PhysVec3{-3, 0, 5}, 0.5f, true);
    PhysActor* lively = Sphere(PhysVec3{3, 0, 5}, 0.5f, true);
    lively->GetShapes()[0]->SetMaterial(bouncy->GetMaterialIndex());
    float dullPeak = 0, livelyPeak = 0;
    bool bounced = false;
    for (int i = 0; i < 240; ++i) {
        Run(1);
        if (lively->GetLinearVelocity().z > 0)
            bounced = true;
        // Peaks count from the bounce onward, otherwise the starting height of 5 would be the
        // highest. Both balls fall the same distance, so the dull one has landed by then too.
        if (bounced) {
            livelyPeak = std::max(livelyPeak, lively->GetGlobalPosition().z);
            dullPeak = std::max(dullPeak, dull->GetGlobalPosition().z);
        }
    }
    // Restitutions average: 0.45 against the floor brings it back up by about 4 x 0.45^2.
    EXPECT_NEAR(livelyPeak, 1.0f + 4.0f * 0.45f * 0.45f, 0.15f);
    EXPECT_LT(dullPeak, 1.05f);
    scene->ReleaseMaterial(*bouncy);
    EXPECT_EQ(scene->GetMaterialFromIndex(1), nullptr);
    scene->ReleaseMaterial(*standard);  // the default stays
    EXPECT_NE(scene->GetMaterialFromIndex(0), nullptr);
}
