/*
 * Checks actors made of several shapes: they move as one body, while each shape keeps its own
 * group, pose and lifetime. The tests fill an actor descriptor with shape descriptors, have the
 * scene create the actor, then step the scene with Run or probe it with rays and overlaps.
 * Contacts come back through a user report that is registered with the scene before the run.
 */
#include "PhysTestWorld.h"

using PhysCompoundTest = PhysTestWorld;

namespace {

PhysShapeDesc BoxShape(float z, uint16_t group, float half = 0.5f)
{
    PhysShapeDesc shape;
    shape.dimensions = PhysVec3{half, half, half};
    shape.localPose = PoseAt(0, 0, z);
    shape.group = group;
    return shape;
}

}  // namespace

// Each shape of a many-shape actor is filtered by its own group: the lower box (group 3) passes
// through the floor (group 6), the upper one (group 5) lands on it.
TEST_F(PhysCompoundTest, EachShapeOfAnActorIsFilteredByItsOwnGroup)
{
    scene->SetGroupCollisionFlag(3, 6, false);
    Box(PhysVec3{0, 0, -0.5f}, PhysVec3{10, 10, 0.5f}, false, 6);
    PhysActorDesc desc;
    // The lower box starts at z 0.5 to 1.5 and the upper at 2 to 3, so the upper one falls 2 units
    // before it meets the floor's top at z = 0.
    desc.shapes = {BoxShape(0.0f, 3), BoxShape(1.5f, 5)};
    PhysBodyDesc body;
    desc.body = &body;
    desc.globalPose.position = PhysVec3{0, 0, 1.0f};
    PhysActor* pair = scene->CreateActor(desc);
    ASSERT_NE(pair, nullptr);
    // Two boxes of 1 x 1 x 1 at density 1 weigh 2, so both shapes count towards the body.
    EXPECT_NEAR(pair->GetMass(), 2.0f, 1e-5f);
    Run(360);
    // The upper box rests on the floor: the actor's origin lies 1.5 below its centre.
    EXPECT_NEAR(pair->GetGlobalPosition().z, 0.5f - 1.5f, 0.03f);
    EXPECT_NEAR(pair->GetShapes()[1]->GetGlobalPose().position.z, 0.5f, 0.03f);
}

TEST_F(PhysCompoundTest, ShapesMoveWithinTheirActorAndGoAway)
{
    PhysActorDesc desc;
    desc.shapes = {BoxShape(0.0f, 1), BoxShape(3.0f, 2)};
    desc.globalPose.position = PhysVec3{5, 0, 0};
    PhysActor* actor = scene->CreateActor(desc);
    ASSERT_EQ(actor->GetNbShapes(), 2u);
    PhysShape* upper = actor->GetShapes()[1];
    EXPECT_TRUE(scene->RaycastAnyShape(PhysVec3{5, 0, 10}, PhysVec3{0, 0, -1}, PhysShapesType::All, 1u << 2));
    // The world pose is turned into a local one: with the actor at (5, 0, 0), the point (5, 8, 0)
    // becomes (0, 8, 0).
    upper->SetGlobalPose(PoseAt(5, 8, 0));
    EXPECT_NEAR(upper->GetLocalPose().position.y, 8.0f, 1e-5f);
    EXPECT_FALSE(scene->RaycastAnyShape(PhysVec3{5, 0, 10}, PhysVec3{0, 0, -1}, PhysShapesType::All, 1u << 2));
    EXPECT_TRUE(scene->RaycastAnyShape(PhysVec3{5, 8, 10}, PhysVec3{0, 0, -1}, PhysShapesType::All, 1u << 2));
    actor->ReleaseShape(*upper);
    EXPECT_EQ(actor->GetNbShapes(), 1u);
    EXPECT_FALSE(scene->RaycastAnyShape(PhysVec3{5, 8, 10}, PhysVec3{0, 0, -1}, PhysShapesType::All));
    PhysShapeDesc sphere;
    sphere.type = PhysShapeType::Sphere;
    sphere.radius = 2.0f;
    sphere.localPose = PoseAt(0, -8, 0);
    ASSERT_NE(actor->CreateShape(sphere), nullptr);
    // The sphere is centred at (5, -8, 0) and reaches y = -6, so the probe lies inside it. The
    // remaining box ends at y = -0.5 and cannot cause this hit.
    EXPECT_TRUE(scene->CheckOverlapSphere(PhysSphere{PhysVec3{5, -6.5f, 0}, 0.1f}, PhysShapesType::All));
}

TEST_F(PhysCompoundTest, SwitchingAGroupPairOffSeparatesBodiesAlreadyTouching)
{
    Box(PhysVec3{0, 0, -0.5f}, PhysVec3{10, 10, 0.5f}, false, 2);
    PhysActor* box = Box(PhysVec3{0, 0, 0.5f}, PhysVec3{0.5f, 0.5f, 0.5f}, true, 3);
    Run(60);
    EXPECT_NEAR(box->GetGlobalPosition().z, 0.5f, 0.02f);
    scene->SetGroupCollisionFlag(2, 3, false);
    // A resting body may be asleep and would then stay put, so it is woken to let the changed flag
    // show.
    box->WakeUp();
    Run(60);
    EXPECT_LT(box->GetGlobalPosition().z, -1.0f);
}

TEST_F(PhysCompoundTest, AContactNamesEachTouchingPairOfShapes)
{
    struct Recording : PhysUserContactReport {
        uint32_t shapePairs = 0;
        std::vector<PhysShape*> touching;
        void OnContactNotify(const PhysContactPair& pair, uint32_t) override
        {
            shapePairs = pair.shapePairCount;
            // Each report replaces the one before, so the checks after the run see the last
            // contact alone.
            touching.clear();
            for (uint32_t i = 0; i < pair.shapePairCount; ++i) {
                const PhysContactShapePair& s = pair.shapePairs[i];
                // Picks the shape belonging to the pair's first actor, whichever slot holds it.
                // The final loop relies on that actor being the walker.
                touching.push_back(&s.shapes[0]->GetActor() == pair.actors[0] ? s.shapes[0] : s.shapes[1]);
                EXPECT_GT(s.pointCount, 0u);
            }
        }
    } contacts;
    scene->SetUserContactReport(&contacts);
    scene->SetActorGroupPairFlags(1, 2, PHYS_NOTIFY_ON_TOUCH);
    PhysActor* floor = Box(PhysVec3{0, 0, -0.5f}, PhysVec3{10, 10, 0.5f}, false);
    floor->SetGroup(2);
    // Two feet side by side and a head above them: only the feet touch the floor.
    PhysShapeDesc foot;
    foot.dimensions = PhysVec3{0.5f, 0.5f, 0.5f};
    PhysActorDesc desc;
    desc.shapes = {foot, foot, foot};
    desc.shapes[0].localPose = PoseAt(-1, 0, 0);
    desc.shapes[1].localPose = PoseAt(1, 0, 0);
    desc.shapes[2].localPose = PoseAt(0, 0, 2);
    PhysBodyDesc body;
    desc.body = &body;
    desc.group = 1;
    // The feet start 0.1 above the floor and the head's underside is at z = 2.1.
    desc.globalPose.position = PhysVec3{0, 0, 0.6f};
    PhysActor* walker = scene->CreateActor(desc);
    Run(120);
    EXPECT_EQ(contacts.shapePairs, 2u);
    // An empty list would pass this loop; the count of two checked above rules that out.
    for (PhysShape* s : contacts.touching)
        EXPECT_TRUE(s == walker->GetShapes()[0] || s == walker->GetShapes()[1]);
}
