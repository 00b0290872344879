/*
 * Drives capsule character controllers through a real scene and checks where they stop, what they
 * climb and what they report. The fixture adds a controller manager and a wide ground slab to the
 * shared world; Make places a controller just above that ground and Walk moves it in small steps
 * with a constant fall. Most expectations are plain geometry: a controller keeps its skin width
 * between its capsule and whatever it meets. Hits reach the tests through report objects handed
 * over when a controller is made, and these must outlive its moves.
 */
#include "PhysTestWorld.h"

#include "platform/physics/PhysController.h"

#include <cmath>

namespace {

// Records what a controller touches, in the order of the callbacks, and answers None so that
// nothing is pushed. The lists grow over the whole test, as nothing clears them between moves.
struct RecordingHits : PhysUserControllerHitReport {
    std::vector<PhysShape*> shapes;
    std::vector<PhysController*> controllers;
    PhysControllerAction OnShapeHit(const PhysControllerShapeHit& hit) override
    {
        shapes.push_back(hit.shape);
        return PhysControllerAction::None;
    }
    PhysControllerAction OnControllerHit(const PhysControllersHit& hit) override
    {
        controllers.push_back(hit.other);
        return PhysControllerAction::None;
    }
};

constexpr float kRadius = 1.0f, kHeight = 2.0f, kSkin = 0.05f;
// 0.05 + 1 + 1 = 2.05. The height is the distance between the centres of the two hemispheres, so
// the whole capsule is 4 tall.
constexpr float kStandingZ = kSkin + kRadius + kHeight * 0.5f;  // the centre over the ground

}  // namespace

class PhysControllerTest : public PhysTestWorld {
protected:
    void SetUp() override
    {
        // The base comes first, because Box needs its scene.
        PhysTestWorld::SetUp();
        manager = PhysControllerManager::Create(nullptr);
        ground = Box(PhysVec3{0, 0, -0.5f}, PhysVec3{60, 60, 0.5f}, false, 2);
    }
    void TearDown() override
    {
        // Goes in the reverse order of SetUp: the manager before the world it was used with.
        manager->Release();
        PhysTestWorld::TearDown();
    }

    PhysController* Make(float x, float y, PhysUserControllerHitReport* hits = nullptr)
    {
        PhysCapsuleControllerDesc desc;
        // Starts 0.01 above the standing height, so the first fall has a small gap to close.
        desc.position = PhysExtVec3{x, y, kStandingZ + 0.01};
        desc.radius = kRadius;
        desc.height = kHeight;
        desc.skinWidth = kSkin;
        desc.stepOffset = 0.5f;
        // The limit is given as a cosine, about 0.707 for 45 degrees; a steeper slope has a
        // smaller cosine.
        desc.slopeLimit = std::cos(45.0f * 3.14159265f / 180.0f);
        desc.callback = hits;
        PhysController* c = manager->CreateController(*scene, desc);
        // An ASSERT cannot be used here, since it returns without a value; a failed creation is
        // recorded and the null pointer still goes to the caller.
        EXPECT_NE(c, nullptr);
        return c;
    }

    // Walks by 'step' per move with a fall of 0.3 per move, as gravity would give.
    uint32_t Walk(PhysController* c, PhysVec3 step, int moves)
    {
        uint32_t flags = 0;
        for (int i = 0; i < moves; ++i) {
            // The z of 'step' is ignored in favour of the fall. The mask has one bit per group and
            // leaves out group 0. 'flags' holds the result of the latest move, so the caller gets
            // the last one, or 0 when 'moves' is 0.
            c->Move(PhysVec3{step.x, step.y, -0.3f}, ~1u, 1e-6f, flags);
            manager->UpdateControllers();
        }
        return flags;
    }

    PhysControllerManager* manager = nullptr;
    PhysActor* ground = nullptr;
};

TEST_F(PhysControllerTest, StandsOnTheGroundAtItsSkinWidth)
{
    PhysController* c = Make(0, 0);
    const uint32_t flags = Walk(c, PhysVec3{}, 3);
    // Equality also shows that no side or upward contact was flagged.
    EXPECT_EQ(flags, PHYS_CC_COLLISION_DOWN);
    EXPECT_NEAR(c->GetPosition().z, kStandingZ, 0.01);
    EXPECT_NEAR(c->GetFootPosition().z, 0.0, 0.01);
}

TEST_F(PhysControllerTest, ClimbsAStepBelowItsStepOffsetAndStopsAtOneAbove)
{
    struct Case {
        float height;
        bool climbs;
    };
    for (const Case& c : {Case{0.4f, true}, Case{0.6f, false}, Case{0.2f, true}}) {
        // A slab along +X from x = 3, as wide as the scene.
        PhysActor* slab = Box(PhysVec3{8, 0, c.height * 0.5f}, PhysVec3{5, 20, c.height * 0.5f}, false, 2);
        PhysController* walker = Make(0, 0);
        // 80 moves of 0.1 would bring an unhindered walker to x = 8, well onto the slab.
        const uint32_t flags = Walk(walker, PhysVec3{0.1f, 0, 0}, 80);
        const PhysExtVec3 p = walker->GetPosition();
        if (c.climbs) {
            EXPECT_GT(p.x, 7.5) << c.height;
            EXPECT_NEAR(p.z, kStandingZ + c.height, 0.02) << c.height;
            EXPECT_EQ(flags, PHYS_CC_COLLISION_DOWN) << c.height;
        } else {
            // The lower hemisphere rests against the slab's top edge.
            const double bottomCentre = kSkin + kRadius;
            // For the 0.6 slab this is sqrt(1.05^2 - 0.45^2) = 0.949, so the walker's centre stops
            // at about x = 2.051.
            const double reach = std::sqrt(double(kRadius + kSkin) * (kRadius + kSkin) -
                                           (bottomCentre - c.height) * (bottomCentre - c.height));
            EXPECT_NEAR(p.x, 3.0 - reach, 0.01) << c.height;
            EXPECT_NEAR(p.z, kStandingZ, 0.02) << c.height;
            EXPECT_EQ(flags, PHYS_CC_COLLISION_DOWN | PHYS_CC_COLLISION_SIDES) << c.height;
        }
        // Both go before the next case, whose walker starts from the same place and must meet its
        // own slab alone.
        manager->ReleaseController(*walker);
        scene->ReleaseActor(*slab);
    }
}

TEST_F(PhysControllerTest, SlidesAlongAWall)
{
    Box(PhysVec3{0, 4, 5}, PhysVec3{40, 1, 5}, false, 2);  // its face at y = 3
    PhysController* c = Make(0, 0);
    const uint32_t flags = Walk(c, PhysVec3{0.1f, 0.1f, 0}, 100);
    const PhysExtVec3 p = c->GetPosition();
    // 3 - 1 - 0.05 = 1.95, while the free x motion adds up to 10.
    EXPECT_NEAR(p.y, 3.0 - kRadius - kSkin, 0.02);
    EXPECT_GT(p.x, 9.9);  // the wall takes none of the motion along it
    EXPECT_TRUE(flags & PHYS_CC_COLLISION_SIDES);
}

TEST_F(PhysControllerTest, ASlopeOverTheLimitStopsItAndOneUnderIsClimbed)
{
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case& c : {Case{60.0f, false}, Case{30.0f, true}}) {
        // Over a run of 20 the ramp rises about 34.6 at 60 degrees and 11.5 at 30. Its triangles
        // are wound so that their normals point up, towards the walker.
        const float rise = std::tan(c.degrees * 3.14159265f / 180.0f) * 20.0f;
        PhysTriangleMesh* ramp = CookTriangles({{3, -20, 0}, {3, 20, 0}, {23, 20, rise}, {23, -20, rise}},
                                               {0, 2, 1, 0, 3, 2});
        PhysActor* actor = StaticMesh(ramp, 2);
        PhysController* walker = Make(0, 0);
        Walk(walker, PhysVec3{0.1f, 0, 0}, 100);
        const PhysExtVec3 p = walker->GetPosition();
        if (c.climbs) {
            EXPECT_GT(p.x, 9.0) << c.degrees;
            // At x = 9 the ramp has risen 6 x tan 30 = 3.46, so 2.5 leaves room for a slower
            // climb.
            EXPECT_GT(p.z, kStandingZ + 2.5) << c.degrees;
        } else {
            EXPECT_LT(p.x, 3.5) << c.degrees;
            EXPECT_LT(p.z, kStandingZ + 0.6) << c.degrees;
        }
        manager->ReleaseController(*walker);
        scene->ReleaseActor(*actor);
        system->ReleaseTriangleMesh(*ramp);
    }
}

TEST_F(PhysControllerTest, ZeroMovesAndShortMovesKeepThePosition)
{
    PhysController* c = Make(1, 2);
    const PhysExtVec3 before = c->GetPosition();
    // A nonzero start value shows that even an empty move writes the flags.
    uint32_t flags = 77;
    c->Move(PhysVec3{}, ~1u, 1e-6f, flags);
    EXPECT_EQ(flags, 0u);
    // The move of 0.001 is below the minimum distance of 0.01, so it is dropped whole and x stays
    // exactly equal.
    c->Move(PhysVec3{0.001f, 0, 0}, ~1u, 0.01f, flags);
    EXPECT_EQ(c->GetPosition().x, before.x);
    EXPECT_TRUE(c->SetPosition(PhysExtVec3{5, 5, 9}));
    EXPECT_EQ(c->GetPosition().z, 9.0);
    EXPECT_FALSE(c->SetPosition(PhysExtVec3{NAN, 0, 0}));
}

TEST_F(PhysControllerTest, ReportsShapesInTheOrderTouchedAndOtherControllers)
{
    RecordingHits hits;
    PhysActor* wall = Box(PhysVec3{4, 0, 5}, PhysVec3{1, 40, 5}, false, 2);   // face at x = 3
    PhysActor* crate = Box(PhysVec3{0, 4, 1}, PhysVec3{1, 1, 1}, false, 2);  // face at y = 3
    PhysController* c = Make(0, 0, &hits);
    PhysController* other = Make(-6, 0);
    manager->UpdateControllers();
    uint32_t flags = 0;
    // The wall stops the x motion at 1.95. Sliding on along y, the capsule then meets the crate's
    // edge at (1, 3), where y is about 3 - sqrt(1.05^2 - 0.95^2) = 2.55.
    c->Move(PhysVec3{3, 3, 0}, ~1u, 1e-6f, flags);
    ASSERT_GE(hits.shapes.size(), 2u);
    EXPECT_EQ(&hits.shapes[0]->GetActor(), wall);  // met at 1/0.95 of the way, the crate later
    EXPECT_EQ(&hits.shapes[1]->GetActor(), crate);
    EXPECT_TRUE(flags & PHYS_CC_COLLISION_SIDES);

    // The other controller's capsule stops this one and is reported as a controller.
    c->SetPosition(PhysExtVec3{-2, -10, kStandingZ});
    other->SetPosition(PhysExtVec3{-6, -10, kStandingZ});
    manager->UpdateControllers();
    // Free travel would end at x = -5; the other capsule stops it at -6 + 2 + 0.05 = -3.95.
    c->Move(PhysVec3{-3, 0, 0}, ~1u, 1e-6f, flags);
    ASSERT_EQ(hits.controllers.size(), 1u);
    EXPECT_EQ(hits.controllers[0], other);
    EXPECT_NEAR(c->GetPosition().x, -6 + 2 * kRadius + kSkin, 0.01);

    // Inactive groups do not block.
    c->SetPosition(PhysExtVec3{0, -20, kStandingZ});
    // Clearing bit 2 takes out the ground and the wall, which still stands at x = 3 to 5 here, so
    // the controller passes straight through it.
    c->Move(PhysVec3{6, 0, 0}, ~(1u | 1u << 2), 1e-6f, flags);
    EXPECT_NEAR(c->GetPosition().x, 6.0, 1e-4);
}

TEST_F(PhysControllerTest, RigidBodiesMeetItsCapsuleAndAPushMovesThem)
{
    struct Pusher : PhysUserControllerHitReport {
        PhysControllerAction OnShapeHit(const PhysControllerShapeHit& hit) override
        {
            // Push is asked for with dynamic bodies alone; static and kinematic ones simply block.
            return hit.shape->GetActor().IsKinematic() || !hit.shape->GetActor().IsDynamic() ? PhysControllerAction::None
                                                                                              : PhysControllerAction::Push;
        }
        PhysControllerAction OnControllerHit(const PhysControllersHit&) override { return PhysControllerAction::None; }
    } pusher;
    PhysActor* ball = Sphere(PhysVec3{3, 0, 0.5f}, 0.5f, true, 3);
    PhysController* c = Make(0, 0, &pusher);
    ASSERT_EQ(scene->GetNbActors(), 3u);  // the ground, the ball and the controller's capsule
    EXPECT_TRUE(c->GetActor()->IsKinematic());
    for (int i = 0; i < 30; ++i) {
        Walk(c, PhysVec3{0.1f, 0, 0}, 1);
        // Moves and scene steps alternate, because the pushed ball travels only when the scene
        // runs. The capsule reaches it at about x = 1.55.
        Run(4);
    }
    EXPECT_GT(ball->GetGlobalPosition().x, 3.5f);

    // A ball dropped on the controller comes to rest on top of its capsule.
    PhysActor* dropped = Sphere(PhysVec3{float(c->GetPosition().x), 0, 8}, 0.5f, true, 3);
    Run(240);
    EXPECT_NEAR(dropped->GetGlobalPosition().z, c->GetPosition().z + kHeight * 0.5 + kRadius + 0.5, 0.1);
}
