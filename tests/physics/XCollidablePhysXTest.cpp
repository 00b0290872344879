/*
 * Exercises collidables in a live physics scene: creating them from primitives or cooked meshes,
 * measuring, moving, regrouping and querying them, and placing a skinned one's shapes from a
 * skeleton. PhysicsTestWorld supplies the scene graph and, through Add, primitive bodies; mesh
 * bodies come from Create with MeshParams. The test holds those in pointers declared after the
 * world, so they are destroyed before it, and one test reverses that order on purpose. Results are
 * read from the collidable and often again from its actor, its shapes or a ray, so that the
 * wrapper and the scene are seen to agree.
 */
#include "physics/XCollidablePhysX.h"

#include "physics/XAnimatedCollidablePhysX.h"
#include "support/PhysicsTestWorld.h"

#include "platform/physics/PhysActor.h"
#include "platform/physics/PhysMaterial.h"
#include "platform/physics/PhysScene.h"
#include "platform/physics/PhysShape.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using S = XCollidable;

namespace {

// Fills only what a mesh body needs; group, mask and material stay at the CreateParams defaults
// until a caller sets them. The mesh data may be null, which is how one test sees Create refuse.
XCollidablePhysX::CreateParams MeshParams(TestOwner* owner, XCollidableMeshData* meshData, int type, const Mat4& pose)
{
    XCollidablePhysX::CreateParams params;
    params.owner = owner;
    params.shapeType = type;
    params.pose = pose;
    params.meshData = meshData;
    return params;
}

// Writes the scale over the three axis rows of a translation matrix, so each row's length is the
// scale on that axis and there is no rotation: a scale of (2, 2, 2) gives a first row of (2, 0,
// 0). Create has to take this scale back out of the pose.
Mat4 Scaled(const Vec3& scale, const Vec3& position)
{
    Mat4 m = TranslationMatrix(position);
    m.SetRow(0, Vec3(scale.x, 0, 0));
    m.SetRow(1, Vec3(0, scale.y, 0));
    m.SetRow(2, Vec3(0, 0, scale.z));
    return m;
}

}  // namespace

TEST(XCollidablePhysX, PrimitivesAndTheirMeasures)
{
    PhysicsTestWorld world;
    struct Case {
        int type;
        // Its meaning follows the type: half extents for a box, the radius in x for a sphere, and
        // for a capsule the radius in x with the distance between the hemisphere centres in z.
        Vec3 size;
        // From the centre to the farthest point: half extents (1, 2, 3) give sqrt(1 + 4 + 9), and
        // the capsule gives 2 / 2 + 0.5 = 1.5.
        float radius;
        float height;          // along Z
        float boundingRadius;  // the footprint
    };
    const Case cases[] = {
        {S::SHAPE_BOX, Vec3(1, 2, 3), std::sqrt(14.0f), 6.0f, 2.0f},
        {S::SHAPE_SPHERE, Vec3(1.5f, 0, 0), 1.5f, 3.0f, 1.5f},
        // Capsules stand along Z: radius 0.5, 2 between the hemisphere centres.
        {S::SHAPE_CAPSULE, Vec3(0.5f, 0, 2), 1.5f, 3.0f, 0.5f},
        // A tall thin box: the footprint is its larger horizontal half extent, not its height.
        {S::SHAPE_BOX, Vec3(0.25f, 0.75f, 10), std::sqrt(0.0625f + 0.5625f + 100.0f), 20.0f, 0.75f},
    };
    for (const Case& c : cases) {
        XCollidablePhysX* collidable = world.Add(c.type, Vec3(3, 4, 20), c.size);
        ASSERT_NE(collidable->GetActor(), nullptr);
        EXPECT_EQ(collidable->GetShapeType(), c.type);
        EXPECT_NEAR(collidable->GetRadius(), c.radius, 1e-3) << c.type;
        EXPECT_NEAR(collidable->GetHeight(), c.height, 2e-2) << c.type;
        EXPECT_NEAR(collidable->GetBoundingRadius(), c.boundingRadius, 2e-2) << c.type;
        // The bodies are centred at z = 20, so the first box, 6 high, has its bottom at 17.
        EXPECT_NEAR(collidable->GetBottom(), 20.0f - c.height * 0.5f, 2e-2) << c.type;
        EXPECT_EQ(collidable->GetPosition(), Vec3(3, 4, 20));
        EXPECT_EQ(collidable->GetActor()->userData, collidable);
    }

    // An added capsule stands along the same axis as the one Create makes.
    XCollidablePhysX* box = world.Add(S::SHAPE_BOX, Vec3(0, 0, 50), Vec3(0.1f, 0.1f, 0.1f));
    box->AddCapsuleShape(XCapsuleRecord{Vec3(), 2.0f, 0.5f});
    ASSERT_EQ(box->GetShapeCount(), 2);
    const PhysBounds3 bounds = box->GetShape(1)->GetWorldBounds();
    // With 2 between the hemisphere centres and a radius of 0.5, the bounds are 2 + 2 * 0.5 = 3
    // high and 2 * 0.5 = 1 wide.
    EXPECT_NEAR(bounds.max.z - bounds.min.z, 3.0f, 2e-2);
    EXPECT_NEAR(bounds.max.x - bounds.min.x, 1.0f, 2e-2);
    EXPECT_EQ(box->GetShapeKind(1), S::SHAPE_CAPSULE);
    box->AddSphereShape(XSphereRecord{Vec3(0, 0, 3), 1.0f});
    EXPECT_EQ(box->GetShapeKind(2), S::SHAPE_SPHERE);
    // Neither the box nor the sphere record names a group here, yet the added shape must end up in
    // group 2.
    EXPECT_EQ(box->GetShape(2)->GetGroup(), 2);

    Mat4 matrix;
    box->GetBoxMatrix(matrix);
    // The rows of the box matrix carry the half extents as their lengths, not unit axes.
    EXPECT_NEAR(matrix.GetRow(0).Length(), 0.1f, 1e-5);
    EXPECT_EQ(matrix.GetTranslation(), Vec3(0, 0, 50));
}

TEST(XCollidablePhysX, ACollidableWithoutActorAnswersZeroValues)
{
    PhysicsTestWorld world;
    // Add has no parts to build a compound from, so this yields a collidable without an actor. Its
    // group must still be answered, which means it is kept in the collidable itself.
    XCollidablePhysX* none = world.Add(S::SHAPE_COMPOUND, Vec3(1, 2, 3), Vec3(1, 1, 1), S::BODY_DYNAMIC, 7);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetActor(), nullptr);
    EXPECT_EQ(none->GetGroup(), 7u);

    // Mesh data without any cooked mesh: a collidable, but no actor.
    TestMeshData empty;
    TestOwner owner;
    std::unique_ptr<XCollidablePhysX> mesh(
        XCollidablePhysX::Create(world.Graph(), MeshParams(&owner, &empty, S::SHAPE_TRIANGLE_MESH, Mat4())));
    ASSERT_NE(mesh, nullptr);
    for (XCollidablePhysX* c : {none, mesh.get()}) {
        EXPECT_EQ(c->GetShapeType(), S::SHAPE_NONE);
        EXPECT_EQ(c->GetPosition(), Vec3());
        const Mat4 pose = c->GetGlobalPose();
        EXPECT_EQ(pose.GetRow(0), Vec3(1, 0, 0));
        EXPECT_EQ(pose.GetTranslation(), Vec3());
        EXPECT_EQ(c->GetRadius(), 0.0f);
        EXPECT_EQ(c->GetHeight(), 0.0f);
        EXPECT_EQ(c->GetBottom(), 0.0f);
        EXPECT_EQ(c->GetBoundingRadius(), 0.0f);
        EXPECT_EQ(c->GetShapeCount(), 0);
        EXPECT_FALSE(c->IsCollisionEnabled());
        float distance = 0;
        Vec3 point;
        EXPECT_FALSE(c->IntersectSegment(Vec3(), Vec3(1, 0, 0), distance, point));
        // Calls that change a body must do nothing when there is no actor; getting past them is
        // the check.
        c->SetPosition(Vec3(1, 1, 1));
        c->AddForce(Vec3(1, 0, 0));
        c->SetGlobalPose(Mat4(), true);
        EXPECT_EQ(c->FindShapeIndex("Crate"), -1);
    }

    // Meshes need mesh data; a convex mesh needs a cooked convex mesh in it.
    EXPECT_EQ(XCollidablePhysX::Create(world.Graph(), MeshParams(&owner, nullptr, S::SHAPE_TRIANGLE_MESH, Mat4())),
              nullptr);
    // Missing convex data is handled differently from the empty triangle mesh above: that gave a
    // collidable without an actor, while this must give no collidable at all.
    TestMeshData trianglesOnly;
    trianglesOnly.AddBox("Floor", false, Vec3(1, 1, 1));
    EXPECT_EQ(XCollidablePhysX::Create(world.Graph(), MeshParams(&owner, &trianglesOnly, S::SHAPE_CONVEX_MESH, Mat4())),
              nullptr);
}

TEST(XCollidablePhysX, MeshCollidablesTakeTheNearestCookedScale)
{
    PhysicsTestWorld world;
    TestMeshData data;
    data.AddBox("Rock", true, Vec3(1, 1, 1));
    const Vec3 doubled(2, 2, 2);
    // This second Rock is cooked for scale 2, and its half extents are already doubled, so the
    // data offers one unscaled set and one scaled set.
    data.AddBox("Rock", true, Vec3(2, 2, 2), Vec3(), &doubled);
    TestOwner owner;

    struct Case {
        Vec3 scale;
        // Scales are cut down to whole steps of 1/1024: 1.9 * 1024 = 1945.6, so 1.9 becomes
        // 1945/1024.
        Vec3 expectScale;
        // -1 is the unscaled set and 0 the first cooked scale, here the doubled one. The scale
        // (1.9, 2.1, 2) lies nearest to (2, 2, 2) and so takes set 0.
        int expectSet;
        // Half the height of the chosen set along Z; the row with the vanishing Y scale still
        // expects 1, since Z is unchanged.
        float expectHalf;
    };
    const Case cases[] = {
        // 0.9999 quantises down to 1023/1024: nearly equal scales share the unscaled set.
        {Vec3(0.9999f, 1, 1), Vec3(1023.0f / 1024.0f, 1, 1), -1, 1.0f},
        {Vec3(1.9f, 2.1f, 2), Vec3(std::floor(1.9f * 1024) / 1024, std::floor(2.1f * 1024) / 1024, 2), 0, 2.0f},
        // A vanishing scale becomes 1/1024 on that axis alone.
        {Vec3(1, 0.0f, 1), Vec3(1, 1.0f / 1024.0f, 1), -1, 1.0f},
    };
    for (const Case& c : cases) {
        std::unique_ptr<XCollidablePhysX> rock(XCollidablePhysX::Create(
            world.Graph(), MeshParams(&owner, &data, S::SHAPE_CONVEX_MESH, Scaled(c.scale, Vec3(0, 0, 5)))));
        ASSERT_NE(rock, nullptr);
        EXPECT_EQ(rock->GetScale(), c.expectScale);
        EXPECT_EQ(data.m_lastResolved, c.expectSet);
        ASSERT_NE(rock->GetActor(), nullptr);
        EXPECT_EQ(rock->GetShapeType(), S::SHAPE_CONVEX_MESH);
        EXPECT_NEAR(rock->GetHeight(), 2.0f * c.expectHalf, 0.1f);  // bounds carry the skin
        // The pose's scale went into the cooked set: the actor's rotation is a pure rotation.
        EXPECT_NEAR(rock->GetGlobalPose().GetRow(0).Length(), 1.0f, 1e-5);
        EXPECT_EQ(rock->FindShapeIndex("Rock"), 0);
        EXPECT_EQ(rock->FindShapeIndex("Tree"), -1);
    }
}

// A sub-mesh hidden and shown again: its shapes go, and every cooked mesh of that name comes
// back (here two), at the set the collidable was made from; a name with no cooked mesh adds
// nothing, and a primitive collidable ignores the call.
TEST(XCollidablePhysX, NamedMeshShapesComeBackAfterRemoval)
{
    PhysicsTestWorld world;
    TestMeshData data;
    data.AddBox("Slab", false, Vec3(2, 2, 0.5f));
    data.AddBox("Lid", false, Vec3(0.5f, 0.5f, 0.2f), Vec3(0, 0, 3));
    data.AddBox("Lid", false, Vec3(0.5f, 0.5f, 0.2f), Vec3(3, 0, 3));
    TestOwner owner;
    std::unique_ptr<XCollidablePhysX> slab(
        XCollidablePhysX::Create(world.Graph(), MeshParams(&owner, &data, S::SHAPE_TRIANGLE_MESH, Mat4())));
    ASSERT_EQ(slab->GetShapeCount(), 3);
    slab->RemoveShape("Lid");
    slab->RemoveShape("Lid");
    ASSERT_EQ(slab->GetShapeCount(), 1);
    EXPECT_EQ(slab->FindShapeIndex("Lid"), -1);
    XRayHit hit;
    // Falls from z = 10 to z = -10 at x = 3, beyond the slab's edge at 2, so only the second lid
    // can stop it. Without the lids it must hit nothing; with them back it meets that lid's top at
    // 3 + 0.2 = 3.2.
    const XRay down = MakeRay(Vec3(3, 0, 10), Vec3(0, 0, -20));
    ASSERT_FALSE(world.Graph().RaycastClosest(down, XRayFilter{}, &hit));

    slab->AddNamedMeshShapes("Lid");
    EXPECT_EQ(slab->GetShapeCount(), 3);
    // The slab kept index 0, and shapes added again follow those that remained, so the first lid
    // is at 1.
    EXPECT_EQ(slab->FindShapeIndex("Lid"), 1);
    ASSERT_TRUE(world.Graph().RaycastClosest(down, XRayFilter{}, &hit));
    EXPECT_NEAR(hit.m_point.z, 3.2f, 0.05f);
    slab->AddNamedMeshShapes("Handle");
    // A null name is ignored just like an unknown one.
    slab->AddNamedMeshShapes(nullptr);
    EXPECT_EQ(slab->GetShapeCount(), 3);

    XCollidablePhysX* box = world.Add(S::SHAPE_BOX, Vec3(20, 0, 0), Vec3(1, 1, 1));
    box->AddNamedMeshShapes("Lid");
    EXPECT_EQ(box->GetShapeCount(), 1);
}

TEST(XCollidablePhysX, MovingAStaticMeshKeepsItsGroupAndMaterial)
{
    PhysicsTestWorld world;
    TestMeshData data;
    data.AddBox("Slab", false, Vec3(2, 2, 0.5f));
    data.AddBox("Post", false, Vec3(0.2f, 0.2f, 2), Vec3(0, 0, 2));
    TestOwner owner;
    // The second number is the dynamic friction, read back from the scene's material after the
    // move.
    const XMaterialTriple ice{0.05f, 0.02f, 0.1f};
    XCollidablePhysX::CreateParams params = MeshParams(&owner, &data, S::SHAPE_TRIANGLE_MESH, Mat4());
    params.group = 10;
    params.material = &ice;
    params.groupsMask = 0x5u;
    std::unique_ptr<XCollidablePhysX> slab(XCollidablePhysX::Create(world.Graph(), params));
    ASSERT_EQ(slab->GetShapeCount(), 2);
    // Taken before the move, because this same index must still lead to a live material once the
    // body has been rebuilt.
    const uint16_t material = slab->GetShape(0)->GetMaterial();
    EXPECT_NE(material, 0);

    // Moving a static mesh builds its body anew, so the groups, the mask and the material have to
    // be carried over to the new shapes. Actor and shape pointers taken before this call must not
    // be used after it, which is why the checks below fetch them again.
    slab->SetGlobalPose(TranslationMatrix(Vec3(30, 0, 1)), false);
    ASSERT_EQ(slab->GetShapeCount(), 2);
    EXPECT_EQ(slab->GetPosition(), Vec3(30, 0, 1));
    EXPECT_EQ(slab->GetGroup(), 10u);
    EXPECT_EQ(slab->GetActor()->GetGroup(), XCollidablePhysX::ActorGroupOf(10));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(slab->GetShape(i)->GetGroup(), 10) << i;
        EXPECT_EQ(slab->GetShape(i)->GetGroupsMask(), 0x5u) << i;
    }
    // The convex shapes would carry it; the material itself stays alive for the rebuilt body.
    EXPECT_FLOAT_EQ(world.Graph().GetScene()->GetMaterialFromIndex(material)->GetDynamicFriction(), 0.02f);
    // A ray finds it at its new place, and not at the old one.
    XRayHit hit;
    EXPECT_TRUE(world.Graph().RaycastClosest(MakeRay(Vec3(30, 0, 10), Vec3(0, 0, -20)), XRayFilter{}, &hit));
    EXPECT_EQ(hit.m_object, owner.GetPlacedObject());
    EXPECT_FALSE(world.Graph().RaycastClosest(MakeRay(Vec3(0, 0, 10), Vec3(0, 0, -20)), XRayFilter{}, &hit));

    // Non-finite poses are ignored.
    Mat4 bad = TranslationMatrix(Vec3(0, 0, std::numeric_limits<float>::quiet_NaN()));
    // One component that is not a number is enough to refuse the whole pose; x and y of this one
    // are finite and must not be applied either.
    slab->SetGlobalPose(bad, false);
    EXPECT_EQ(slab->GetPosition(), Vec3(30, 0, 1));
}

TEST(XCollidablePhysX, GroupsCollisionMassAndForces)
{
    PhysicsTestWorld world;
    XCollidablePhysX* crate = world.Add(S::SHAPE_BOX, Vec3(0, 0, 100), Vec3(1, 1, 1), S::BODY_DYNAMIC, 3);
    struct Case {
        uint32_t group;
        uint16_t actorGroup;
    };
    // Collision groups fold into fewer actor groups: 3 gives 1, 1 gives 2, the groups 2, 4, 5, 9
    // and 10 give 3, 8 gives 4, and 0 and 11 give 5. The shape, unlike the actor, keeps the
    // collision group itself.
    for (const Case& c : {Case{1, 2}, Case{2, 3}, Case{4, 3}, Case{5, 3}, Case{9, 3}, Case{10, 3}, Case{3, 1},
                          Case{8, 4}, Case{0, 5}, Case{11, 5}}) {
        crate->SetGroup(c.group);
        EXPECT_EQ(crate->GetActor()->GetGroup(), c.actorGroup) << c.group;
        EXPECT_EQ(crate->GetShape(0)->GetGroup(), c.group);
    }
    // Mass is set only in group 3, never below 1e-8.
    crate->SetGroup(2);
    // Read in group 2, where the SetMass that follows must change nothing.
    const float before = crate->GetActor()->GetMass();
    crate->SetMass(4.0f);
    EXPECT_EQ(crate->GetActor()->GetMass(), before);
    crate->SetGroup(3);
    crate->SetMass(4.0f);
    EXPECT_FLOAT_EQ(crate->GetActor()->GetMass(), 4.0f);
    crate->SetMass(0.0f);
    EXPECT_FLOAT_EQ(crate->GetActor()->GetMass(), 1e-8f);
    // Brings the mass back up from its floor before the body is pushed.
    crate->SetMass(4.0f);

    // Forces are velocity changes.
    crate->AddForce(Vec3(3, 0, 0));
    // A velocity change ignores the mass. Applied as an impulse, the same vector would give this
    // crate of mass 4 a speed of only 3 / 4 = 0.75.
    EXPECT_NEAR(crate->GetActor()->GetLinearVelocity().x, 3.0f, 1e-4);

    crate->SetCollisionEnabled(false);
    EXPECT_FALSE(crate->IsCollisionEnabled());
    // The actor stores the opposite sense, a flag that disables collision.
    EXPECT_TRUE(crate->GetActor()->ReadActorFlag(PHYS_AF_DISABLE_COLLISION));
    crate->SetCollisionEnabled(true);
    EXPECT_TRUE(crate->IsCollisionEnabled());

    // Kinematic bodies move to a point, static ones stay.
    XCollidablePhysX* lift = world.Add(S::SHAPE_BOX, Vec3(10, 0, 0), Vec3(1, 1, 1), S::BODY_KINEMATIC, 4);
    XCollidablePhysX* rock = world.Add(S::SHAPE_BOX, Vec3(20, 0, 0), Vec3(1, 1, 1), S::BODY_STATIC, 2);
    lift->SetPosition(Vec3(10, 0, 5));
    rock->SetPosition(Vec3(20, 0, 5));
    // A kinematic move is carried out by the simulation, so a step has to run before the lift's
    // new position can be read.
    world.Run(1);
    EXPECT_NEAR(lift->GetPosition().z, 5.0f, 1e-3);
    EXPECT_EQ(rock->GetPosition().z, 0.0f);
    // Translate is refused for a static body just as SetPosition is.
    rock->Translate(Vec3(0, 0, 1));
    EXPECT_EQ(rock->GetPosition().z, 0.0f);
}

TEST(XCollidablePhysX, SegmentsAvoidancePointsAndNearestPoints)
{
    PhysicsTestWorld world;
    world.Add(S::SHAPE_BOX, Vec3(0, 0, -1), Vec3(50, 50, 1));
    XCollidablePhysX* box = world.Add(S::SHAPE_BOX, Vec3(0, 0, 1), Vec3(1, 2, 1));
    float distance = 0.0f;
    Vec3 point;
    // The distance goes in as a limit and comes out as the distance of the hit. Zero sets no limit
    // here, so the face at x = -1 is found 9 units from the start at x = -10.
    EXPECT_TRUE(box->IntersectSegment(Vec3(-10, 0, 1), Vec3(1, 0, 0), distance, point));
    EXPECT_NEAR(distance, 9.0f, 1e-3);
    EXPECT_NEAR(point.x, -1.0f, 1e-3);
    // A limit of 5 ends the segment at x = -5, short of the box.
    distance = 5.0f;
    EXPECT_FALSE(box->IntersectSegment(Vec3(-10, 0, 1), Vec3(1, 0, 0), distance, point));

    TArray<Vec3> points;
    box->GetAvoidancePoints(points);
    ASSERT_EQ(points.GetCount(), 4);
    // Points lie 3.5 diagonally out from the box's corners, about 2.475 along each axis, so the
    // first is near (-3.475, -4.475). Their z is 0 because the ground box, centred at -1 with half
    // height 1, has its top there.
    const float out = 3.5f / std::sqrt(2.0f);
    EXPECT_NEAR(points[0].x, -1.0f - out, 1e-3);
    EXPECT_NEAR(points[0].y, -2.0f - out, 1e-3);
    EXPECT_NEAR(points[0].z, 0.0f, 1e-3);  // on the ground below the box
    EXPECT_NEAR(points[1].x, 1.0f + out, 1e-3);
    EXPECT_NEAR(points[2].x, 1.0f + out, 1e-3);
    EXPECT_NEAR(points[2].y, -2.0f - out, 1e-3);

    XCollidablePhysX* ball = world.Add(S::SHAPE_SPHERE, Vec3(10, 0, 1), Vec3(1, 0, 0));
    // Emptied so that the count below is the ball's alone.
    points.RemoveAll();
    ball->GetAvoidancePoints(points);
    // Points evenly spaced on a circle of radius 3.9 are joined by chords whose middles lie 3.9 *
    // cos(pi / n) from the centre. Keeping that at 2.3 or more needs n >= pi / acos(2.3 / 3.9),
    // about 3.34, so there are 4 points.
    const int expected = int(std::ceil(kPi / std::acos(2.3f / 3.9f)));
    ASSERT_EQ(points.GetCount(), expected);
    EXPECT_NEAR((points[0] - Vec3(10, 0, 1)).Length(), 3.9f, 1e-4);
    EXPECT_NEAR(points[0].y, 3.9f, 1e-4);

    // The point list: a far point is found too, the first of equal distances wins.
    EXPECT_EQ(ball->FindNearestPoint(Vec3()), -1);
    ball->GetPoints().Add(Vec3(500, 0, 0));
    ball->GetPoints().Add(Vec3(-400, 0, 0));
    ball->GetPoints().Add(Vec3(400, 0, 0));
    // Seen from the origin the entries are 500, 400 and 400 away, so entry 1 wins its tie with
    // entry 2.
    EXPECT_EQ(ball->FindNearestPoint(Vec3()), 1);
    // From x = 1000 the first entry is 500 away and the next best is 600.
    EXPECT_EQ(ball->FindNearestPoint(Vec3(1000, 0, 0)), 0);
}

TEST(XCollidablePhysX, ACollidableOutlivingItsSceneGraphHoldsNothing)
{
    // The system and graph are built by hand, not by PhysicsTestWorld, because here the graph has
    // to go while the ball still lives.
    auto system = std::make_unique<XPhysXSystem>();
    g_pPhysics = system.get();
    auto graph = std::make_unique<XSceneGraphPhysX>();
    XCollidablePhysX::CreateParams params;
    params.shapeType = S::SHAPE_SPHERE;
    const XMaterialTriple rubber{1, 1, 0.8f};
    params.material = &rubber;
    std::unique_ptr<XCollidablePhysX> ball(XCollidablePhysX::Create(*graph, params));
    ASSERT_NE(ball->GetActor(), nullptr);
    // Destroying the graph releases the bodies in its scene, so it must also clear the ball's
    // actor pointer. A pointer left behind would be used by GetPosition and released again by the
    // ball's destructor.
    graph.reset();
    EXPECT_EQ(ball->GetActor(), nullptr);
    EXPECT_EQ(ball->GetPosition(), Vec3());
    ball.reset();  // releases nothing twice
    // Cleared before system goes out of scope, so the global never points at a destroyed object.
    g_pPhysics = nullptr;
}

namespace {

// Serves bone matrices from a plain vector that a test can rewrite between updates. A bone index
// outside the vector answers false and leaves the output untouched.
class TestSkeleton : public XBonePoseSource {
public:
    bool GetBoneWorldMatrix(int bone, Mat4& out) const override
    {
        if (bone < 0 || bone >= int(bones.size()))
            return false;
        out = bones[bone];
        return true;
    }
    std::vector<Mat4> bones;
};

}  // namespace

TEST(XAnimatedCollidablePhysX, ShapesFollowTheirBones)
{
    PhysicsTestWorld world;
    TestMeshData data;
    data.m_skinned = true;
    // The last argument is the bone the mesh is cooked for. Arm comes first but hangs on bone 1,
    // and Head on bone 0, so a bone list of 1, 0 shows that bones come from the meshes and not
    // from the shape index.
    data.AddBox("Arm", true, Vec3(0.5f, 0.5f, 0.5f), Vec3(), nullptr, 1);
    data.AddBox("Head", true, Vec3(0.25f, 0.25f, 0.25f), Vec3(), nullptr, 0);
    TestSkeleton skeleton;
    skeleton.bones = {TranslationMatrix(Vec3(0, 0, 10)), TranslationMatrix(Vec3(5, 0, 3))};
    TestOwner owner;
    XAnimatedCollidablePhysX animated(world.Graph(), &owner, &data, Mat4(), Mat4(), &skeleton, 4);
    // The line-of-sight check below reports the collidable held by the owner, so this link has to
    // be set before it.
    owner.m_collidable = &animated;
    EXPECT_TRUE(animated.IsAnimated());
    EXPECT_EQ(animated.GetBodyKind(), S::BODY_KINEMATIC);
    EXPECT_TRUE(animated.GetInner().GetActor()->IsKinematic());
    ASSERT_EQ(animated.GetBoneList().GetCount(), 2);
    EXPECT_EQ(animated.GetBoneList()[0], 1);
    EXPECT_EQ(animated.GetBoneList()[1], 0);

    // Shapes take their bones' places when this is called; the arm, centred on its bone, must then
    // have its bounds centred at x = 5, z = 3.
    animated.UpdateBonePoses();
    const PhysBounds3 arm = animated.GetInner().GetShape(0)->GetWorldBounds();
    EXPECT_NEAR((arm.min.x + arm.max.x) * 0.5f, 5.0f, 1e-3);
    EXPECT_NEAR((arm.min.z + arm.max.z) * 0.5f, 3.0f, 1e-3);

    // The bone moves; after the next update a ray finds the arm where the bone is, naming the bone.
    skeleton.bones[1] = TranslationMatrix(Vec3(-5, 2, 3));
    animated.UpdateBonePoses();
    XRayHit hit;
    ASSERT_TRUE(world.Graph().RaycastClosest(MakeRay(Vec3(-5, 2, 20), Vec3(0, 0, -30)), XRayFilter{}, &hit));
    EXPECT_EQ(hit.m_object, owner.GetPlacedObject());
    EXPECT_EQ(hit.m_bone, 1);
    // Nothing may be left where the arm stood before, and the head on bone 0 at x = 0 is out of
    // this ray's way.
    EXPECT_FALSE(world.Graph().RaycastClosest(MakeRay(Vec3(5, 0, 20), Vec3(0, 0, -30)), XRayFilter{}, &hit));
    // The line-of-sight blocker is the owner's collidable, the animated one.
    XCollidable* blocker = nullptr;
    world.Graph().LineOfSight(MakeRay(Vec3(-5, 2, 20), Vec3(0, 0, -30)), XLineOfSightFilter{}, &blocker);
    EXPECT_EQ(blocker, &animated);

    // No primitives; removing a shape rebuilds the bone list.
    animated.AddBoxShape(Mat4());
    // The count is still 2, so the box was not added; a primitive has no bone to follow.
    EXPECT_EQ(animated.GetInner().GetShapeCount(), 2);
    animated.RemoveShape("Arm");
    ASSERT_EQ(animated.GetBoneList().GetCount(), 1);
    EXPECT_EQ(animated.GetBoneList()[0], 0);
    // An animated collidable answers its full radius as its footprint, unlike the boxes and
    // capsules above, whose footprint leaves out the height.
    EXPECT_EQ(animated.GetBoundingRadius(), animated.GetRadius());

    // Shapes added again keep the bones of the cooked meshes they are made from, in shape order,
    // a cooked mesh of another set too.
    animated.AddNamedMeshShapes("Arm");
    // Tail is cooked for scale 3, apart from the unscaled Arm and Head, and is added by its mesh
    // and not by name. The skeleton has no bone 5, which does not matter here: only the bone list
    // is checked, and no pose update follows.
    const Vec3 large(3, 3, 3);
    XPhysicsMesh* tail = data.AddBox("Tail", true, Vec3(0.1f, 0.1f, 0.1f), Vec3(), &large, 5);
    data.ResolveCookedSubMeshes(0);
    animated.AddMeshShape(tail);
    // A name that matches no shape must leave all three bones in the list.
    animated.RemoveShape("Nothing");
    ASSERT_EQ(animated.GetBoneList().GetCount(), 3);
    // Head stayed when Arm was removed and so is first now; Arm and Tail follow in the order they
    // were added.
    EXPECT_EQ(animated.GetBoneList()[0], 0);
    EXPECT_EQ(animated.GetBoneList()[1], 1);
    EXPECT_EQ(animated.GetBoneList()[2], 5);
    animated.ReleaseShapes();
    EXPECT_EQ(animated.GetBoneList().GetCount(), 0);
}

namespace {

TEST(XCollidablePhysX, AHitsDistanceToItsTrianglesEdge)
{
    PhysicsTestWorld world;
    TestMeshData data;
    data.AddBox("Slab", false, Vec3(2, 2, 0.5f));
    TestOwner owner;
    std::unique_ptr<XCollidablePhysX> slab(
        XCollidablePhysX::Create(world.Graph(), MeshParams(&owner, &data, S::SHAPE_TRIANGLE_MESH, TranslationMatrix(Vec3(5, 0, 0)))));
    ASSERT_NE(slab, nullptr);
    // On the top face 0.1 inside its +x side, far from its other sides and its diagonal.
    XRayHit hit;
    ASSERT_TRUE(world.Graph().RaycastClosest(MakeRay(Vec3(6.9f, -1.0f, 10), Vec3(0, 0, -20)), XRayFilter{}, &hit));
    // Seen from the slab's centre the hit is at (1.9, -1): 0.1 from the side at x = 2, 1 from the
    // side at y = -2, and at least 0.9 / sqrt(2), about 0.64, from either diagonal. The nearest
    // edge is therefore 0.1 away, whichever way the face is split.
    EXPECT_NEAR(slab->DistanceToFaceEdge(hit.m_face, hit.m_barycentric), 0.1f, 1e-3f);
    // A face the mesh does not have, and a collidable without triangles.
    EXPECT_EQ(slab->DistanceToFaceEdge(1000, hit.m_barycentric), -1.0f);
    XCollidablePhysX* box = world.Add(S::SHAPE_BOX, Vec3(0, 0, 50), Vec3(1, 1, 1), S::BODY_STATIC, 1);
    // A real distance cannot be negative, so -1 tells a caller that there is no triangle to
    // measure. The barycentric values are left over from the slab's hit and do not affect this
    // answer.
    EXPECT_EQ(box->DistanceToFaceEdge(0, hit.m_barycentric), -1.0f);
}

}  // namespace
