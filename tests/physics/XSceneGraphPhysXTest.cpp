/*
 * Checks the scene graph's spatial queries, its scene settings and its contact reports against
 * small worlds of boxes and spheres. Most query tests share one fixture with a ground, two walls
 * and a ball along the X axis, so expected points and fractions follow from the placement. Queries
 * filter by group mask and by ignored objects; ray hits name the owner object, while sight tests
 * name the blocking collidable. The contact tests let bodies fall for some frames and then look at
 * what each owner and collidable recorded.
 */
#include "physics/XSceneGraphPhysX.h"

#include "support/PhysicsTestWorld.h"

#include "platform/physics/PhysMaterial.h"
#include "platform/physics/PhysScene.h"

#include <gtest/gtest.h>

using S = XCollidable;

// Ground: a static box whose top is z = 0. Walls: boxes across the X axis, faces at x = 4 and
// x = 9; a sphere in group 5 at x = 14.
class XSceneGraphQueryTest : public ::testing::Test {
protected:
    // Add takes the centre and then the half extents: wallA at x = 5 with half extent 1 spans 4 to
    // 6, and the ground at z = -1 has its top at 0. The walls reach up to z = 4, and the ball has
    // radius 1.
    void SetUp() override
    {
        ground = world.Add(S::SHAPE_BOX, Vec3(0, 0, -1), Vec3(50, 50, 1));
        wallA = world.Add(S::SHAPE_BOX, Vec3(5, 0, 2), Vec3(1, 5, 2));
        wallB = world.Add(S::SHAPE_BOX, Vec3(10, 0, 2), Vec3(1, 5, 2));
        ball = world.Add(S::SHAPE_SPHERE, Vec3(14, 0, 1), Vec3(1, 1, 1), S::BODY_STATIC, 5);
    }
    XPlacedObject* Obj(XCollidable* c) { return c->GetOwnerObject(); }

    // Must stay above graph and be initialised first, as graph is bound to world.Graph().
    PhysicsTestWorld world;
    XCollidablePhysX* ground = nullptr;
    XCollidablePhysX* wallA = nullptr;
    XCollidablePhysX* wallB = nullptr;
    XCollidablePhysX* ball = nullptr;
    XSceneGraphPhysX& graph = world.Graph();
    // The second argument is the displacement, not the end point. At z = 1 the ray passes over the
    // ground and meets the walls at x = 4 and 9 and the ball at x = 13, so a fraction is x / 20.
    const XRay along = MakeRay(Vec3(0, 0, 1), Vec3(20, 0, 0));
};

TEST(XSceneGraphPhysX, CreationSettings)
{
    PhysicsTestWorld world;
    XSceneGraphPhysX& graph = world.Graph();
    EXPECT_EQ(graph.GetKind(), 2);
    PhysScene* scene = graph.GetScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->userData, &graph);
    EXPECT_FLOAT_EQ(scene->GetGravity().z, -32.152233f);
    float step = 0;
    uint32_t count = 0;
    // Starts as Variable so that Fixed can only have come from the scene.
    PhysTimeStepMethod method = PhysTimeStepMethod::Variable;
    scene->GetTiming(step, count, method);
    EXPECT_FLOAT_EQ(step, 1.0f / 120.0f);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(method, PhysTimeStepMethod::Fixed);
    for (uint16_t group = 1; group <= 5; ++group)
        EXPECT_EQ(scene->GetActorGroupPairFlags(1, group) != 0, group <= 4) << group;
    // Reports are tied to actor group 1: two other groups, such as 2 and 3, have no flags between
    // them.
    EXPECT_EQ(scene->GetActorGroupPairFlags(2, 3), 0u);
    for (uint16_t group : {6, 7, 12})
        EXPECT_FALSE(scene->GetGroupCollisionFlag(3, group)) << group;
    EXPECT_TRUE(scene->GetGroupCollisionFlag(3, 2));
    const PhysMaterial* material = scene->GetMaterialFromIndex(0);
    EXPECT_FLOAT_EQ(material->GetRestitution(), 0.0f);
    EXPECT_FLOAT_EQ(material->GetStaticFriction(), 0.5f);
    EXPECT_FLOAT_EQ(material->GetDynamicFriction(), 0.5f);

    // A frame of 1/30 s is four fixed steps; a tiny one is raised to 0.0001 s and carried.
    graph.SimulateFor(1.0f / 30.0f);
    EXPECT_EQ(scene->GetLastStepCount(), 4u);
    graph.SimulateFor(0.0f);
    EXPECT_EQ(scene->GetLastStepCount(), 0u);
    // One second would take 120 steps of 1/120 s, but the limit of 6 read above caps the frame.
    graph.SimulateFor(1.0f);
    EXPECT_EQ(scene->GetLastStepCount(), 6u);
}

TEST_F(XSceneGraphQueryTest, NearestHitAndAllHitsInOrder)
{
    XRayHit hit;
    ASSERT_TRUE(graph.RaycastClosest(along, XRayFilter{}, &hit));
    EXPECT_EQ(hit.m_object, Obj(wallA));
    EXPECT_NEAR(hit.m_point.x, 4.0f, 1e-3);
    EXPECT_NEAR(hit.m_fraction, 4.0f / 20.0f, 1e-4);
    EXPECT_NEAR(hit.m_normal.x, -1.0f, 1e-4);
    EXPECT_EQ(hit.m_bone, -1);

    TArray<XRayHit> hits;
    ASSERT_TRUE(graph.RaycastAll(along, XRayFilter{}, hits));
    // One hit for each shape, where the ray enters it: fractions 4/20, 9/20 and 13/20. The ground
    // is never met.
    ASSERT_EQ(hits.GetCount(), 3);
    EXPECT_EQ(hits[0].m_object, Obj(wallA));
    EXPECT_EQ(hits[1].m_object, Obj(wallB));
    EXPECT_EQ(hits[2].m_object, Obj(ball));
    EXPECT_LT(hits[0].m_fraction, hits[1].m_fraction);
    EXPECT_LT(hits[1].m_fraction, hits[2].m_fraction);

    // Hits are the caller's copies: later queries leave them as they were.
    const XRayHit kept = hits[1];
    XRayHit other;
    // Straight down at x = 0, clear of the walls, so this query has only the ground to find and
    // would overwrite any storage shared with the earlier hits.
    graph.RaycastClosest(MakeRay(Vec3(0, 0, 10), Vec3(0, 0, -20)), XRayFilter{}, &other);
    TArray<XRayHit> more;
    graph.RaycastAll(MakeRay(Vec3(0, 0, 10), Vec3(0, 0, -20)), XRayFilter{}, more);
    EXPECT_EQ(hits.GetCount(), 3);
    EXPECT_EQ(hits[1].m_object, kept.m_object);
    EXPECT_EQ(hits[1].m_point, kept.m_point);
    EXPECT_EQ(other.m_object, Obj(ground));
}

TEST_F(XSceneGraphQueryTest, MasksAndIgnoredObjects)
{
    struct Case {
        // Bit n lets group n through, so 1u << 5 admits only the ball.
        uint32_t mask;
        XPlacedObject* ignored;
        XCollidable* expect;  // null: no hit
    };
    const Case cases[] = {
        {0xffffffffu, nullptr, wallA},
        {1u << 5, nullptr, ball},          // only group 5
        {1u << 3, nullptr, nullptr},       // nothing in group 3
        {0xffffffffu, Obj(wallA), wallB},  // the ignored object's hit is passed over
        {1u << 5, Obj(ball), nullptr},     // the only hit is on the ignored object
    };
    for (const Case& c : cases) {
        XRayHit hit;
        const bool found = graph.RaycastClosest(along, XRayFilter{c.ignored, c.mask}, &hit);
        EXPECT_EQ(found, c.expect != nullptr) << c.mask;
        if (found && c.expect) {
            EXPECT_EQ(hit.m_object, Obj(c.expect)) << c.mask;
        }
        TArray<XRayHit> hits;
        // Both queries must agree: all hits are found exactly when a closest one is, and the first
        // of them is that closest one.
        EXPECT_EQ(graph.RaycastAll(along, XRayFilter{c.ignored, c.mask}, hits), c.expect != nullptr);
        if (!hits.IsEmpty()) {
            EXPECT_EQ(hits[0].m_object, Obj(c.expect));
        }
    }
    // Group 0 is never looked at by rays, even when the mask names it.
    world.Add(S::SHAPE_BOX, Vec3(2, 0, 1), Vec3(0.2f, 5, 2), S::BODY_STATIC, 0);
    // The new box spans x = 1.8 to 2.2, in front of wallA, so the wall can be nearest only if
    // group 0 is skipped.
    XRayHit hit;
    ASSERT_TRUE(graph.RaycastClosest(along, XRayFilter{nullptr, 0xffffffffu}, &hit));
    EXPECT_EQ(hit.m_object, Obj(wallA));
    EXPECT_FALSE(graph.RaycastClosest(along, XRayFilter{nullptr, 1u}, &hit));
}

TEST_F(XSceneGraphQueryTest, LineOfSight)
{
    XCollidable* blocker = nullptr;
    // Ending on the wall's face (within 0.001 on each axis) counts as reaching the end.
    EXPECT_TRUE(graph.LineOfSight(MakeRay(Vec3(0, 0, 1), Vec3(4, 0, 0)), XLineOfSightFilter{}, &blocker));
    EXPECT_TRUE(graph.LineOfSight(MakeRay(Vec3(0, 0, 1), Vec3(4.0008f, 0, 0)), XLineOfSightFilter{}, &blocker));
    // The blocker is named even though the line counts as clear: the end lies 0.0008 past the
    // face, inside the tolerance. A caller must go by the return value, not by whether a blocker
    // was set.
    EXPECT_EQ(blocker, wallA);
    // 0.01 past the face is more than the tolerance, so the wall blocks.
    EXPECT_FALSE(graph.LineOfSight(MakeRay(Vec3(0, 0, 1), Vec3(4.01f, 0, 0)), XLineOfSightFilter{}, &blocker));
    EXPECT_FALSE(graph.LineOfSight(along, XLineOfSightFilter{}, &blocker));
    EXPECT_EQ(blocker, wallA);
    // Clear above the walls.
    EXPECT_TRUE(graph.LineOfSight(MakeRay(Vec3(0, 0, 6), Vec3(20, 0, 0)), XLineOfSightFilter{}, &blocker));
    // The line meets nothing, and the wallA left over from the last query is cleared.
    EXPECT_EQ(blocker, nullptr);
    // With a target: seen when the target is what the line meets first.
    EXPECT_TRUE(graph.LineOfSight(along, XLineOfSightFilter{Obj(wallA), nullptr, 0xffffffffu}, nullptr));
    EXPECT_FALSE(graph.LineOfSight(along, XLineOfSightFilter{Obj(wallB), nullptr, 0xffffffffu}, nullptr));
    // The fields are target, ignored object and mask. With wallA ignored, wallB becomes the first
    // thing met and so counts as seen.
    EXPECT_TRUE(graph.LineOfSight(along, XLineOfSightFilter{Obj(wallB), Obj(wallA), 0xffffffffu}, nullptr));
    // Takes two end points, not an origin and a displacement; the line stops at x = 3, one unit
    // before wallA.
    EXPECT_TRUE(graph.RayCastBetween(Vec3(0, 0, 1), Vec3(3, 0, 1), XLineOfSightFilter{}, nullptr));

    // Exclusion lists.
    TArray<XCollidable*> listA;
    listA.Add(wallA);
    TArray<XCollidable*> listB;
    listB.Add(wallB);
    EXPECT_TRUE(graph.LineOfSightExcluding(along, XExclusionFilter{Obj(wallB), &listA, nullptr, 0xffffffffu}, &blocker));
    // As in the plain sight test, a seen target is also returned as the blocker.
    EXPECT_EQ(blocker, wallB);
    // Both lists apply together: with the two walls left out, the ball is the first thing in the
    // way.
    EXPECT_FALSE(graph.LineOfSightExcluding(along, XExclusionFilter{nullptr, &listA, &listB, 0xffffffffu}, &blocker));
    EXPECT_EQ(blocker, ball);
    // With wallA left out the line ends on wallB's face at x = 9, so the allowance for the end
    // point holds here too.
    EXPECT_TRUE(graph.LineOfSightExcluding(MakeRay(Vec3(0, 0, 1), Vec3(9, 0, 0)),
                                           XExclusionFilter{nullptr, &listA, nullptr, 0xffffffffu}, &blocker));

    // A ray from a point to itself: clear for one, blocked for the other (which leaves out alone).
    const XRay still = MakeRay(Vec3(0, 0, 1), Vec3());
    // Set to a real collidable beforehand, so that clearing it can be told from leaving it alone.
    blocker = wallB;
    EXPECT_TRUE(graph.LineOfSight(still, XLineOfSightFilter{}, &blocker));
    EXPECT_EQ(blocker, nullptr);
    blocker = wallB;
    EXPECT_FALSE(graph.LineOfSightExcluding(still, XExclusionFilter{}, &blocker));
    EXPECT_EQ(blocker, wallB);
}

TEST_F(XSceneGraphQueryTest, GroundFinding)
{
    XRayHit hit;
    ASSERT_TRUE(graph.FindGround(Vec3(-3, 2, 7), &hit));
    EXPECT_EQ(hit.m_object, Obj(ground));
    EXPECT_NEAR(hit.m_point.z, 0.0f, 1e-4);
    EXPECT_TRUE(graph.IsAboveGround(Vec3(-3, 2, 7)));
    EXPECT_NEAR(graph.GetHeightAboveGround(Vec3(-3, 2, 7)), 7.0f, 1e-4);
    Vec3 point(-3, 2, 7);
    // The point is both input and output: it goes in at z = 7 and comes back on the ground.
    EXPECT_TRUE(graph.GetGroundPoint(point));
    EXPECT_NEAR(point.z, 0.0f, 1e-4);
    // Group 5 counts as ground: the top of the ball.
    ASSERT_TRUE(graph.FindGround(Vec3(14, 0, 5), &hit));
    EXPECT_EQ(hit.m_object, Obj(ball));

    // Below everything: the raised retries find a top up to 95 units above, not higher.
    struct Case {
        float top;
        bool found;
    };
    for (const Case& c : {Case{80.0f, true}, Case{94.5f, true}, Case{110.0f, false}}) {
        PhysicsTestWorld sky;
        // The centre is half a unit below the wanted top, which puts the top face exactly at
        // c.top. The search starts at z = 0, under the box, so only a raised start can find it:
        // 94.5 is just within reach, 110 is not.
        sky.Add(S::SHAPE_BOX, Vec3(0, 0, c.top - 0.5f), Vec3(5, 5, 0.5f));
        XRayHit h;
        EXPECT_EQ(sky.Graph().FindGround(Vec3(0, 0, 0), &h), c.found) << c.top;
        if (c.found) {
            EXPECT_NEAR(h.m_point.z, c.top, 1e-3);
        }
    }
    // Over a void: no ground, height 0 like standing on the ground.
    PhysicsTestWorld empty;
    EXPECT_FALSE(empty.Graph().FindGround(Vec3(0, 0, 10), &hit));
    // IsAboveGround is what tells a void from standing on the ground, since the height is 0 for
    // both.
    EXPECT_FALSE(empty.Graph().IsAboveGround(Vec3(0, 0, 10)));
    EXPECT_EQ(empty.Graph().GetHeightAboveGround(Vec3(0, 0, 10)), 0.0f);
}

TEST_F(XSceneGraphQueryTest, ProbeMovesTheObjectAndItsCollidable)
{
    TestOwner* owner = nullptr;
    XCollidablePhysX* crate = world.Add(S::SHAPE_BOX, Vec3(-10, 0, 8), Vec3(1, 1, 1), S::BODY_KINEMATIC, 4, &owner);
    // With this set, the probe puts the collidable's lowest point on the ground. The crate's
    // centre is at z = 8 and its bottom at 7, so it drops by 7 and the centre ends at 1.
    owner->m_placedMesh = true;
    XRayHit hit;
    ASSERT_TRUE(graph.ProbeObject(owner, &hit));
    EXPECT_EQ(hit.m_object, Obj(ground));
    // The crate's lowest point now stands on the ground, and so its centre is one unit up.
    EXPECT_NEAR(owner->m_position.z, 1.0f, 1e-3);
    // Owner and collidable hold separate positions, and the probe must move both or they would
    // drift apart.
    EXPECT_NEAR(crate->GetPosition().z, 1.0f, 1e-3);
    EXPECT_NEAR(crate->GetBottom(), 0.0f, 1e-3);

    // Another object goes by its position, not by a collidable.
    TestOwner marker;
    // At x = 3 the marker is short of wallA's face at 4, so it drops to the ground and not onto
    // the wall.
    marker.m_position = Vec3(3, 3, 12);
    EXPECT_TRUE(graph.ProbeObject(&marker));
    EXPECT_NEAR(marker.m_position.z, 0.0f, 1e-3);
    EXPECT_FALSE(graph.ProbeObject(nullptr));
}

TEST_F(XSceneGraphQueryTest, SpheresAndOverlaps)
{
    // The fraction is preset to a value the sweep would not give, to show that the sweep leaves it
    // untouched.
    XRayHit hit(0.25f);
    ASSERT_TRUE(graph.SweepSphere(0.5f, Vec3(0, 0, 1), Vec3(20, 0, 0), XRayFilter{}, &hit));
    EXPECT_EQ(hit.m_object, Obj(wallA));
    // The hit point is the contact on the wall's face at x = 4, not the sphere's centre, which is
    // then at about 3.5.
    EXPECT_NEAR(hit.m_point.x, 4.0f, 1e-2);
    EXPECT_EQ(hit.m_fraction, 0.25f);  // left as the caller set it
    EXPECT_FALSE(graph.SweepSphere(0.5f, Vec3(0, 0, 1), Vec3(20, 0, 0), XRayFilter{nullptr, 1u << 3}, &hit));

    // The centres are 1.5 apart, less than the two radii together (2), so the spheres overlap; at
    // z = 4 the distance is 3 and they do not. The test sphere's lowest point is z = 1.5, so the
    // ground is not involved.
    EXPECT_TRUE(graph.CheckOverlapSphere(Vec3(14, 0, 2.5f), 1u << 5, 1.0f));
    EXPECT_FALSE(graph.CheckOverlapSphere(Vec3(14, 0, 2.5f), 1u << 2, 1.0f));
    EXPECT_FALSE(graph.CheckOverlapSphere(Vec3(14, 0, 4), 0xffffffffu, 1.0f));

    // Only the excluded object's shapes touch: no overlap. With another object's too: overlap,
    // whichever the scene lists first.
    EXPECT_FALSE(graph.OverlapSphereExcluding(Vec3(14, 0, 2.5f), XOverlapFilter{1.0f, ball, 0xffffffffu}));
    EXPECT_TRUE(graph.OverlapSphereExcluding(Vec3(14, 0, 2.5f), XOverlapFilter{1.0f, nullptr, 0xffffffffu}));
    // At z = 0.5 the sphere reaches down to -0.5, into the ground, so excluding the ball no longer
    // leaves it without an overlap.
    EXPECT_TRUE(graph.OverlapSphereExcluding(Vec3(14, 0, 0.5f), XOverlapFilter{1.0f, ball, 0xffffffffu}));
    // The mask drops the ground, and the ball it leaves is the excluded one.
    EXPECT_FALSE(graph.OverlapSphereExcluding(Vec3(14, 0, 0.5f), XOverlapFilter{1.0f, ball, 1u << 5}));
}

TEST_F(XSceneGraphQueryTest, ForEachActorInOrderUntilTrue)
{
    struct Visit {
        TArray<XCollidable*> seen;
        int stopAfter;
    } visit{{}, 2};
    graph.ForEachActor(
        [](XCollidable* c, void* user) {
            // The lambda captures nothing, so its state has to travel through the user pointer.
            Visit* v = static_cast<Visit*>(user);
            v->seen.Add(c);
            return v->seen.GetCount() == v->stopAfter;
        },
        &visit);
    // Four actors exist; returning true at the second ends the walk. The two seen are the first
    // two added.
    ASSERT_EQ(visit.seen.GetCount(), 2);
    EXPECT_EQ(visit.seen[0], ground);
    EXPECT_EQ(visit.seen[1], wallA);
}

TEST(XSceneGraphPhysX, WithoutAPhysicsSceneEveryQueryAnswersNoHit)
{
    // This test makes no world and needs the global to be null, so a test that left a physics
    // system behind would show up here.
    ASSERT_EQ(g_pPhysics, nullptr);
    XSceneGraphPhysX graph;
    EXPECT_EQ(graph.GetScene(), nullptr);
    const XRay ray = MakeRay(Vec3(0, 0, 1), Vec3(10, 0, 0));
    XRayHit hit;
    TArray<XRayHit> hits;
    // Put in beforehand so that an empty array proves RaycastAll clears its output even when it
    // cannot search.
    hits.Add(hit);
    // A non-null value that is only compared, never followed; the null expected below must have
    // been written by the query.
    XCollidable* out = reinterpret_cast<XCollidable*>(&hit);
    EXPECT_FALSE(graph.RaycastClosest(ray, XRayFilter{}, &hit));
    EXPECT_FALSE(graph.RaycastAll(ray, XRayFilter{}, hits));
    EXPECT_TRUE(hits.IsEmpty());
    EXPECT_FALSE(graph.RaycastSegmentClosest(Vec3(), Vec3(1, 0, 0), XRayFilter{}, &hit));
    EXPECT_TRUE(graph.LineOfSight(ray, XLineOfSightFilter{}, &out));
    EXPECT_EQ(out, nullptr);
    // With no scene nothing can block, so both sight tests answer true while the hit and overlap
    // queries answer false.
    EXPECT_TRUE(graph.LineOfSightExcluding(ray, XExclusionFilter{}, &out));
    EXPECT_FALSE(graph.SweepSphere(1, Vec3(), Vec3(1, 0, 0), XRayFilter{}, &hit));
    EXPECT_FALSE(graph.CheckOverlapSphere(Vec3(), 0xffffffffu, 1));
    EXPECT_FALSE(graph.OverlapSphereExcluding(Vec3(), XOverlapFilter{1, nullptr, 0xffffffffu}));
    EXPECT_FALSE(graph.FindGround(Vec3(), &hit));
    EXPECT_EQ(graph.GetHeightAboveGround(Vec3(0, 0, 5)), 0.0f);
    TestOwner owner;
    EXPECT_FALSE(graph.ProbeObject(&owner));
    // Has nothing to step here and must simply return.
    graph.Simulate();
    int visits = 0;
    graph.ForEachActor([](XCollidable*, void* n) { return ++*static_cast<int*>(n) > 0; }, &visits);
    EXPECT_EQ(visits, 0);
}

// Contacts: a dynamic body (group 3, actor group 1) falling onto a static one of each group.
TEST(XSceneGraphPhysX, ContactReportsPerShapePair)
{
    // One row per floor: reported means both owners are told of the contact, passesThrough means
    // the groups do not collide at all. The row for group 11 has neither, since its body lands
    // without a report.
    struct Case {
        uint32_t floorGroup;
        int fallingShape;
        bool reported;
        bool passesThrough;
    };
    const Case cases[] = {
        {2, S::SHAPE_BOX, true, false},      // actor group 3
        {2, S::SHAPE_SPHERE, true, false},
        {2, S::SHAPE_CAPSULE, true, false},
        {1, S::SHAPE_BOX, true, false},      // actor group 2
        {8, S::SHAPE_SPHERE, true, false},   // actor group 4
        {11, S::SHAPE_BOX, false, false},    // actor group 5: collides, not reported
        {6, S::SHAPE_BOX, false, true},      // group 3 passes through 6
        {12, S::SHAPE_SPHERE, false, true},
    };
    for (const Case& c : cases) {
        PhysicsTestWorld world;
        TestOwner* floorOwner = nullptr;
        TestOwner* fallingOwner = nullptr;
        XCollidablePhysX* floor = world.Add(S::SHAPE_BOX, Vec3(0, 0, -1), Vec3(10, 10, 1), S::BODY_STATIC,
                                            c.floorGroup, &floorOwner);
        XCollidablePhysX* falling = world.Add(c.fallingShape, Vec3(0, 0, 2), Vec3(0.5f, 0.5f, 0.5f), S::BODY_DYNAMIC,
                                              3, &fallingOwner);
        // The falling shape starts 1.5 units above the floor, so the run has to be long enough for
        // it to land, or to drop right through the two-unit floor.
        world.Run(30);
        const bool touched = !fallingOwner->m_contacts.empty();
        EXPECT_EQ(touched, c.reported) << c.floorGroup << " " << c.fallingShape;
        if (c.reported) {
            EXPECT_EQ(fallingOwner->m_contacts[0], floor->GetOwnerObject());
            ASSERT_FALSE(floorOwner->m_contacts.empty());
            // One contact reaches both sides, and each owner is given the other's object.
            EXPECT_EQ(floorOwner->m_contacts[0], falling->GetOwnerObject());
        }
        // The floor spans z = -2 to 0, so a centre below -2 has gone out through its underside.
        EXPECT_EQ(falling->GetPosition().z < -2.0f, c.passesThrough) << c.floorGroup;
    }

    // Both bodies keep the contact: the surface's normal turned towards each, the other's
    // handle, and no sub-mesh for a primitive shape.
    {
        PhysicsTestWorld world;
        TestOwner* floorOwner = nullptr;
        TestOwner* fallingOwner = nullptr;
        XCollidablePhysX* floor = world.Add(S::SHAPE_BOX, Vec3(0, 0, -1), Vec3(10, 10, 1), S::BODY_STATIC, 2, &floorOwner);
        XCollidablePhysX* falling =
            world.Add(S::SHAPE_BOX, Vec3(1, 2, 2), Vec3(0.5f, 0.5f, 0.5f), S::BODY_DYNAMIC, 3, &fallingOwner);
        // Set before the run, because the contact records the other body's handle. They differ so
        // that a swapped pair would be noticed.
        floorOwner->m_handle = XObjectHandle(7, 1);
        fallingOwner->m_handle = XObjectHandle(8, 1);
        EXPECT_FALSE(falling->HasContact());
        world.Run(30);
        ASSERT_TRUE(falling->HasContact());
        ASSERT_TRUE(floor->HasContact());
        EXPECT_EQ(falling->GetLastContactObject(), floorOwner->m_handle);
        EXPECT_EQ(floor->GetLastContactObject(), fallingOwner->m_handle);
        EXPECT_NEAR(falling->GetLastHit().m_normal.z, 1.0f, 1e-3f);
        EXPECT_NEAR(floor->GetLastHit().m_normal.z, -1.0f, 1e-3f);
        EXPECT_NEAR(falling->GetLastHit().m_point.z, 0.0f, 0.1f);
        // The box is centred on x = 1 with half extent 0.5, so the recorded point may lie anywhere
        // from 0.5 to 1.5, corners included.
        EXPECT_NEAR(falling->GetLastHit().m_point.x, 1.0f, 0.6f);
        // The stored hit holds no object pointer; the other body is reached through the handle
        // checked above.
        EXPECT_EQ(falling->GetLastHit().m_object, nullptr);
        EXPECT_EQ(falling->GetLastHit().m_mesh, nullptr);
    }

    // Two shapes touching the floor: two calls per report.
    PhysicsTestWorld world;
    TestOwner* owner = nullptr;
    world.Add(S::SHAPE_BOX, Vec3(0, 0, -1), Vec3(10, 10, 1));
    XCollidablePhysX* pair = world.Add(S::SHAPE_BOX, Vec3(0, 0, 1), Vec3(0.5f, 0.5f, 0.5f), S::BODY_DYNAMIC, 3, &owner);
    // A second box of the same size, moved 2 units along X in the same body, so the two shapes
    // land on the floor side by side.
    Mat4 second = TranslationMatrix(Vec3(2, 0, 0));
    second.SetRow(0, Vec3(0.5f, 0, 0));
    second.SetRow(1, Vec3(0, 0.5f, 0));
    second.SetRow(2, Vec3(0, 0, 0.5f));
    pair->AddBoxShape(second);
    world.Run(30);
    ASSERT_GE(owner->m_contacts.size(), 2u);
    // How many reports arrive depends on the run, so only the parity is checked: each report adds
    // one call for each of the two shape pairs.
    EXPECT_EQ(owner->m_contacts.size() % 2, 0u);
}
