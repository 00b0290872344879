/*
 * Exercises the scene's queries: rays, sphere overlaps, capsule sweeps and shape bounds. Each test
 * places a few shapes at round coordinates, asks the scene, and compares the answers with
 * distances worked out by hand. Group masks carry one bit per shape group, and a separate argument
 * chooses between static and dynamic shapes. Ray hits arrive through a report object, while
 * overlaps and sweeps fill an array supplied by the caller along with its size.
 */
#include "PhysTestWorld.h"

#include <algorithm>
#include <cmath>

using PhysQueriesTest = PhysTestWorld;

namespace {

// Copies each hit as it arrives, and returns true so that the query goes on to the remaining
// shapes. Hit looks an actor up by its shape's owner, so the recorded shapes must still exist when
// it is called.
struct RecordingRays : PhysUserRaycastReport {
    std::vector<PhysRaycastHit> hits;
    bool OnHit(const PhysRaycastHit& hit) override
    {
        hits.push_back(hit);
        return true;
    }
    bool Hit(const PhysActor* actor) const
    {
        return std::any_of(hits.begin(), hits.end(), [&](const PhysRaycastHit& h) { return &h.shape->GetActor() == actor; });
    }
};

}  // namespace

TEST_F(PhysQueriesTest, RaysReportEveryShapeOfTheMasksGroupsOnce)
{
    // A row of boxes along +X in groups 1, 2, 3 and 4, and a sphere of group 5 behind them.
    std::vector<PhysActor*> row;
    for (uint16_t g = 1; g <= 4; ++g)
        row.push_back(Box(PhysVec3{3.0f * g, 0, 0}, PhysVec3{0.5f, 0.5f, 0.5f}, g % 2 == 0, g));
    row.push_back(Sphere(PhysVec3{15, 0, 0}, 1.0f, false, 5));
    struct Case {
        uint32_t mask;
        std::vector<int> expected;  // indices into 'row'
    };
    const Case cases[] = {
        {0xffffffffu, {0, 1, 2, 3, 4}},
        {(1u << 1) | (1u << 3), {0, 2}},
        {1u << 5, {4}},
        {1u << 0, {}},
        {0xffffffffu & ~(1u << 4), {0, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        RecordingRays rays;
        const uint32_t count = scene->RaycastAllShapes(PhysVec3{0, 0, 0}, PhysVec3{1, 0, 0}, rays, PhysShapesType::All,
                                                       c.mask, 100.0f);
        // The count together with a hit on each expected actor means that none was reported twice
        // and no other was reported.
        EXPECT_EQ(count, c.expected.size()) << std::hex << c.mask;
        for (int i : c.expected)
            EXPECT_TRUE(rays.Hit(row[i])) << std::hex << c.mask << " index " << i;
    }
    // Each box is met on its near face.
    RecordingRays rays;
    scene->RaycastAllShapes(PhysVec3{0, 0, 0}, PhysVec3{1, 0, 0}, rays, PhysShapesType::All, 1u << 2, 100.0f);
    ASSERT_EQ(rays.hits.size(), 1u);
    // The box of group 2 is centred at x = 6, so its near face is at 5.5.
    EXPECT_NEAR(rays.hits[0].distance, 5.5f, 1e-3f);
    EXPECT_NEAR(rays.hits[0].worldImpact.x, 5.5f, 1e-3f);
    EXPECT_NEAR(rays.hits[0].worldNormal.x, -1.0f, 1e-3f);
}

TEST_F(PhysQueriesTest, RaysStopAtTheirDistanceAndSeparateStaticFromDynamic)
{
    PhysActor* still = Box(PhysVec3{5, 0, 0}, PhysVec3{0.5f, 0.5f, 0.5f}, false);
    PhysActor* moving = Box(PhysVec3{10, 0, 0}, PhysVec3{0.5f, 0.5f, 0.5f}, true);
    RecordingRays shortRay;
    // The box begins at 4.5, just past the limit. The direction has length 2 on purpose: were the
    // distance scaled by it, the ray would reach 8.8 and hit.
    EXPECT_EQ(scene->RaycastAllShapes(PhysVec3{}, PhysVec3{2, 0, 0}, shortRay, PhysShapesType::All, ~0u, 4.4f), 0u);
    RecordingRays statics, dynamics;
    EXPECT_EQ(scene->RaycastAllShapes(PhysVec3{}, PhysVec3{1, 0, 0}, statics, PhysShapesType::Static), 1u);
    EXPECT_TRUE(statics.Hit(still));
    EXPECT_EQ(scene->RaycastAllShapes(PhysVec3{}, PhysVec3{1, 0, 0}, dynamics, PhysShapesType::Dynamic), 1u);
    EXPECT_TRUE(dynamics.Hit(moving));
    EXPECT_TRUE(scene->RaycastAnyShape(PhysVec3{}, PhysVec3{1, 0, 0}, PhysShapesType::All));
    EXPECT_FALSE(scene->RaycastAnyShape(PhysVec3{}, PhysVec3{-1, 0, 0}, PhysShapesType::All));
}

TEST_F(PhysQueriesTest, AMeshHitGivesItsFaceAndBarycentricCoordinates)
{
    // One triangle, tilted, moved away from the origin by the actor's pose.
    const std::vector<PhysVec3> points = {{0, 0, 0}, {4, 0, 0}, {0, 4, 2}};
    // The same triangle is wound both ways, so it can be hit from either side whichever way the
    // faces are culled. The two faces still give one hit, as the query reports one per shape.
    PhysTriangleMesh* mesh = CookTriangles(points, {0, 1, 2, 0, 2, 1});
    PhysActor* actor = StaticMesh(mesh, 2, PoseAt(10, 20, 30));
    // The point (1 - u - v) V0 + u V1 + v V2 with u = 0.25, v = 0.5.
    const float u = 0.25f, v = 0.5f;
    // Works out to (11, 22, 31), which a ray from z = 50 meets after 19 units.
    const PhysVec3 target{10 + u * 4, 20 + v * 4, 30 + v * 2};
    RecordingRays rays;
    ASSERT_EQ(scene->RaycastAllShapes(PhysVec3{target.x, target.y, 50}, PhysVec3{0, 0, -1}, rays, PhysShapesType::All), 1u);
    const PhysRaycastHit& hit = rays.hits[0];
    EXPECT_EQ(&hit.shape->GetActor(), actor);
    EXPECT_EQ(hit.faceID, 0u);  // the first of the two windings is nearest (they tie; the first stays)
    const bool firstWinding = hit.faceID == 0;
    // The second winding lists V2 before V1, which would swap u and v.
    EXPECT_NEAR(hit.u, firstWinding ? u : v, 1e-4f);
    EXPECT_NEAR(hit.v, firstWinding ? v : u, 1e-4f);
    EXPECT_NEAR(hit.worldImpact.z, target.z, 1e-4f);
    EXPECT_NEAR(hit.distance, 50 - target.z, 1e-4f);
    // The normal faces the ray: up and away from the slope.
    EXPECT_GT(hit.worldNormal.z, 0.8f);
    // The edges (4, 0, 0) and (0, 4, 2) have the cross product (0, -8, 16), which normalises to
    // (0, -0.447, 0.894).
    EXPECT_NEAR(hit.worldNormal.y, -0.4472f, 1e-3f);

    // The single-shape test agrees.
    PhysRaycastHit single;
    ASSERT_TRUE(actor->GetShapes()[0]->Raycast(PhysVec3{target.x, target.y, 50}, PhysVec3{0, 0, -1}, 100.0f,
                                               PHYS_RAYCAST_ALL, single));
    EXPECT_EQ(single.faceID, hit.faceID);
    EXPECT_FLOAT_EQ(single.u, hit.u);
    // The surface is 19 away, so a limit of 10 must miss.
    EXPECT_FALSE(actor->GetShapes()[0]->Raycast(PhysVec3{target.x, target.y, 50}, PhysVec3{0, 0, -1}, 10.0f,
                                                PHYS_RAYCAST_ALL, single));
}

TEST_F(PhysQueriesTest, FaceIndicesFollowTheCookedTriangleOrder)
{
    PhysTriangleMesh* grid = Grid(4, 4.0f);  // cells of 2 x 2, two triangles each, row by row
    StaticMesh(grid);
    struct Case {
        float x, y;
        uint32_t face;
    };
    // Cell (i, j) holds faces 2 (4 j + i) (below the diagonal a-d) and 2 (4 j + i) + 1.
    const Case cases[] = {{-3.0f, -3.5f, 0}, {-3.5f, -3.0f, 1}, {1.5f, -3.5f, 4}, {3.5f, 3.8f, 31}};
    for (const Case& c : cases) {
        RecordingRays rays;
        ASSERT_EQ(scene->RaycastAllShapes(PhysVec3{c.x, c.y, 5}, PhysVec3{0, 0, -1}, rays, PhysShapesType::All), 1u);
        EXPECT_EQ(rays.hits[0].faceID, c.face) << c.x << "," << c.y;
    }
}

TEST_F(PhysQueriesTest, SphereOverlapsFindTouchingShapesOfTheGroups)
{
    PhysActor* box = Box(PhysVec3{0, 0, 0}, PhysVec3{1, 1, 1}, false, 2);
    PhysActor* ball = Sphere(PhysVec3{5, 0, 0}, 1.0f, true, 3);
    PhysActor* ground = StaticMesh(Grid(2, 10.0f, -3.0f), 4);
    struct Case {
        PhysVec3 center;
        float radius;
        uint32_t groups;
        std::vector<PhysActor*> touched;
    };
    // From x = 2.5 the box and the ball are each 1.5 away, so radius 1.0 misses both and 1.6 meets
    // both. At (1.7, 1.7) the box's edge is 0.99 away, at (1.5, 1.5) it is 0.71. The ground lies
    // at z = -3 and the box's underside at -1, so from z = -2.2 they are 0.8 and 1.2 away, and
    // from -2.0 both are 1.0 away.
    const Case cases[] = {
        {{2.5f, 0, 0}, 1.0f, ~0u, {}},
        {{2.5f, 0, 0}, 1.6f, ~0u, {box, ball}},
        {{1.7f, 1.7f, 0}, 0.9f, ~0u, {}},          // off the box's corner: the box's bounds meet, the box does not
        {{1.5f, 1.5f, 0}, 0.75f, ~0u, {box}},
        {{2.5f, 0, 0}, 1.6f, 1u << 3, {ball}},
        {{0, 0, -2.2f}, 0.5f, ~0u, {}},
        {{0, 0, -2.2f}, 0.9f, ~0u, {ground}},
        {{0, 0, -2.0f}, 1.05f, ~0u, {box, ground}},
    };
    for (const Case& c : cases) {
        PhysShape* found[4] = {};
        // At most four shapes fit in 'found', and no case expects more than two.
        const uint32_t n = scene->OverlapSphereShapes(PhysSphere{c.center, c.radius}, PhysShapesType::All, 4, found, c.groups);
        EXPECT_EQ(n, c.touched.size()) << c.center.x << "," << c.center.y << "," << c.center.z << " r " << c.radius;
        for (PhysActor* a : c.touched)
            EXPECT_TRUE(std::any_of(found, found + n, [&](PhysShape* s) { return &s->GetActor() == a; }));
        EXPECT_EQ(scene->CheckOverlapSphere(PhysSphere{c.center, c.radius}, PhysShapesType::All, c.groups),
                  !c.touched.empty());
    }
}

TEST_F(PhysQueriesTest, CapsuleSweepsGiveTheNearestHit)
{
    Box(PhysVec3{10, 0, 0}, PhysVec3{1, 5, 5}, false, 2);
    Sphere(PhysVec3{6, 0, 0}, 0.5f, false, 3);
    PhysSweepHit hits[2];
    // A sphere (a capsule of no length) of radius 1 moving +X from the origin.
    const PhysCapsule sphere{{0, 0, 0}, {0, 0, 0}, 1.0f};
    int token = 0;
    ASSERT_EQ(scene->LinearCapsuleSweep(sphere, PhysVec3{20, 0, 0}, PHYS_SWEEP_STATICS | PHYS_SWEEP_DYNAMICS, &token, 1,
                                        hits, ~0u),
              1u);
    // t is a fraction of the motion: contact comes at 6 - 0.5 - 1 = 4.5 units, or t = 0.225. With
    // room for a single hit, the nearest one must be kept.
    EXPECT_NEAR(hits[0].t * 20.0f, 4.5f, 0.01f);  // touches the small sphere first
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(hits[0].userData, &token);
    // Group 2 alone leaves out the small sphere, so the sweep runs on to the box's face at x = 9,
    // less the radius of 1.
    ASSERT_EQ(scene->LinearCapsuleSweep(sphere, PhysVec3{20, 0, 0}, PHYS_SWEEP_STATICS, nullptr, 2, hits, 1u << 2), 1u);
    EXPECT_NEAR(hits[0].t * 20.0f, 8.0f, 0.01f);
    EXPECT_NEAR(hits[0].point.x, 9.0f, 0.01f);
    // An upright capsule passing just above the sphere's top still meets the box.
    const PhysCapsule upright{{0, 0, 1.7f}, {0, 0, 3.0f}, 0.2f};
    ASSERT_EQ(scene->LinearCapsuleSweep(upright, PhysVec3{20, 0, 0}, PHYS_SWEEP_STATICS, nullptr, 2, hits, ~0u), 1u);
    // The capsule's lowest point is z = 1.5, above the sphere's top at 0.5. Its radius of 0.2 puts
    // the contact at 9 - 0.2 = 8.8.
    EXPECT_NEAR(hits[0].t * 20.0f, 8.8f, 0.01f);
    EXPECT_EQ(scene->LinearCapsuleSweep(sphere, PhysVec3{-20, 0, 0}, PHYS_SWEEP_STATICS, nullptr, 2, hits, ~0u), 0u);
}

TEST_F(PhysQueriesTest, ShapesReportTheirWorldBoundsAndPoses)
{
    PhysActor* box = Box(PhysVec3{1, 2, 3}, PhysVec3{1, 2, 0.5f}, false);
    PhysShape* shape = box->GetShapes()[0];
    const PhysBounds3 bounds = shape->GetWorldBounds();
    // The loose tolerance on the bounds leaves room for a small margin around the shape.
    EXPECT_NEAR(bounds.min.x, 0.0f, 1e-2f);
    EXPECT_NEAR(bounds.max.y, 4.0f, 1e-2f);
    EXPECT_NEAR(bounds.max.z, 3.5f, 1e-2f);
    // The offset adds to the actor's z of 3, giving 13, and half the height of 1 gives a top of
    // 13.5.
    shape->SetLocalPose(PoseAt(0, 0, 10));
    EXPECT_NEAR(shape->GetGlobalPose().position.z, 13.0f, 1e-5f);
    EXPECT_NEAR(shape->GetWorldBounds().max.z, 13.5f, 1e-2f);
    shape->SetDimensions(PhysVec3{3, 3, 3});
    // The new half height of 3 applies at the moved pose: 13 + 3 = 16.
    EXPECT_NEAR(shape->GetWorldBounds().max.z, 16.0f, 1e-2f);
    EXPECT_TRUE(scene->RaycastAnyShape(PhysVec3{1, 2, 30}, PhysVec3{0, 0, -1}, PhysShapesType::All));
    // This ray passes through the place the box has left; it now spans z = 10 to 16, so queries
    // must follow the changed pose.
    EXPECT_FALSE(scene->RaycastAnyShape(PhysVec3{-5, 2, 3}, PhysVec3{1, 0, 0}, PhysShapesType::All));
}
