// The sample game's dock seen through its cameras and walked through its gate trigger: the scene
// loaded from the built loose files, a camera manager behind the scene's host, fixed steps of
// the engine's frame.

#include "SampleView.h"
#include "SampleWorld.h"
#include "camera/XCameraFixed.h"
#include "camera/XCameraGlobal.h"
#include "camera/XTrigger.h"
#include "objects/XObjectRegistry.h"
#include "scene/XArea.h"
#include "scene/XPlacedObjectMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A walking figure: a humanoid only by its kind (the actor chain comes later).
class XTestWalker : public XPlacedObjectMesh {
    QDV_DECLARE_TYPE(XTestWalker, TypeId::XHumanoid)

public:
    bool IsCombatant() const override { return true; }
};

class SampleCameras : public testing::Test {
protected:
    XCamera* Current() const { return cameras.mgr.GetCurrentCamera(); }
    template <class T>
    T* Find(const char* name)
    {
        return XCast<T>(world.Scene().FindObject(name, WALK_WHOLE_SCENE, T::kTypeId));
    }

    XObjectRegistry::Scope registry;
    PublishedCameras cameras;
    TSampleWorld<SampleCameraSceneHost> world;
};

} // namespace

TEST_F(SampleCameras, TheDockIsSeenFromItsStartPosition)
{
    ASSERT_TRUE(world.loaded);
    ASSERT_NE(cameras.mgr.GetGlobalCamera(), nullptr);
    ASSERT_TRUE(world.Enter("Dock"));
    // Until it is placed the player camera looks at the origin and builds no view.
    world.Step(1);
    EXPECT_EQ(world.Graphics().Graphics().GetTransform(GFX_TS_VIEW), Mat4());
    // Starting the level places it at the area's start position.
    world.Scene().GetCurrentArea()->GetPositions().ApplyPosition(0);
    world.Step(3);
    ASSERT_EQ(Current(), cameras.mgr.GetGlobalCamera());
    // The start position puts the eye at (0, -20, 6) looking at (0, 0, 4): that point lies
    // straight ahead in view space, the eye at the origin.
    const Mat4& view = Current()->GetViewMatrix();
    const Vec3 ahead = Vec3TransformCoord(Vec3(0, 0, 4), view);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.z, -std::sqrt(20.0f * 20.0f + 2.0f * 2.0f), 1e-4f);
    const Vec3 eye = Vec3TransformCoord(Vec3(0, -20, 6), view);
    EXPECT_NEAR(eye.LengthSquared(), 0.0f, 1e-6f);
    // The device draws the frame with the camera's view and projection.
    EXPECT_EQ(world.Graphics().Graphics().GetTransform(GFX_TS_VIEW), view);
    EXPECT_EQ(world.Graphics().Graphics().GetTransform(GFX_TS_PROJECTION), Current()->GetProjectionMatrix());
    // A crate in front of the camera is in its frustum; a point behind the eye is not.
    EXPECT_TRUE(Current()->IsSphereInFrustum(1.0f, Vec3(5, 2, 0)));
    EXPECT_FALSE(Current()->IsSphereInFrustum(1.0f, Vec3(0, -40, 6)));
}

TEST_F(SampleCameras, PlacedCamerasLoadCycleAndCountAsBonusCameras)
{
    ASSERT_TRUE(world.loaded);
    ASSERT_TRUE(world.Enter("Dock"));
    XCameraFixed* first = Find<XCameraFixed>("DockCam_1");
    XCameraFixed* second = Find<XCameraFixed>("DockCam_2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(first->GetFieldOfView(), 60.0f * kPi / 180.0f, 1e-5f);
    cameras.mgr.SetCamera(first, 0.0f, true, false);
    world.Step(1);
    const Vec3 ahead = Vec3TransformCoord(Vec3(6, 2, 1), first->GetViewMatrix());
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_LT(ahead.z, -10.0f);
    EXPECT_EQ(world.Graphics().Graphics().GetTransform(GFX_TS_VIEW), first->GetViewMatrix());
    cameras.mgr.CycleCameraGroup(0.0f);
    EXPECT_EQ(Current(), second);
    cameras.mgr.CycleCameraGroup(0.0f);
    EXPECT_EQ(Current(), first);
    XArea* dock = world.Scene().GetCurrentArea();
    dock->GatherBonusCams();
    ASSERT_EQ(dock->GetBonusCamCount(), 1);
    EXPECT_STREQ(dock->GetBonusCam(0)->GetName(), "BonusCam_Crates");

    // Leaving the area destroys nothing the manager keeps: it falls back to the player camera.
    ASSERT_TRUE(world.Enter("Pier"));
    world.Step(1);
    EXPECT_NE(Current(), nullptr);
}

TEST_F(SampleCameras, AFigureWalkingThroughTheGateIsAnnounced)
{
    ASSERT_TRUE(world.loaded);
    ASSERT_TRUE(world.Enter("Dock"));
    XTriggerCube* gate = Find<XTriggerCube>("Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->IsPlayerOnly());

    // The figure walks along +Y across the gate (a box 6 wide and 2 deep around y = -10), one
    // unit a frame, with behaviour so that the broadcasts reach it.
    auto* walker = new XTestWalker();
    walker->SetName("Walker");
    walker->SetHasBehavior(true);
    walker->SetMoveable(true);
    walker->SetPosition(Vec3(0, -16, 1), false);
    world.Scene().GetCurrentArea()->GetObjects().AddChild(walker);
    world.Scene().RefreshLists();
    ASSERT_EQ(world.Scene().GetCombatants().GetCount(), 1);
    const XObjectHandle walkerHandle = walker->GetHandle();

    // The frames whose trigger pass reported a crossing and queued the gate's message on the
    // walker (delivered in its next update).
    std::vector<std::pair<int, int>> announced;
    for (int frame = 0; frame < 12; ++frame) {
        walker->SetPosition(walker->GetPosition() + Vec3(0, 1, 0), false);
        const int before = walker->GetDelayedEventCount();
        world.Step(1);
        if (walker->GetDelayedEventCount() > before)
            announced.push_back({frame, gate->GetLastResult()});
    }
    // In at y = -11 (frame 4), out at y = -8 (frame 7): the hysteresis lets go of the walker
    // once it has moved past the scene's distance from where it entered.
    EXPECT_EQ(announced, (std::vector<std::pair<int, int>>{{4, 1}, {7, -1}}));
    EXPECT_EQ(walkerHandle.Resolve(), walker);
    // Four units on, the gate has let go of it again.
    EXPECT_TRUE(walker->GetLastTrigger().IsNull());
}
