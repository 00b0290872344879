// The sample game's dock seen through its cameras and walked through its gate trigger: the scene
// loaded from the built loose files, a camera manager behind the scene's host, fixed steps of
// the engine's frame.

#include "SampleView.h"
#include "SampleWorld.h"
#include "camera/XAreaPositions.h"
#include "camera/XCameraFixed.h"
#include "camera/XCameraGlobal.h"
#include "camera/XSpline.h"
#include "camera/XSuperCamera.h"
#include "camera/XTrigger.h"
#include "objects/XObjectRegistry.h"
#include "scene/XArea.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XPosition.h"
#include "scene/XWaypointsSimple.h"
#include "support/MathExpect.h"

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
    XAreaPositions::Of(world.Scene().GetCurrentArea())->ApplyPosition(0);
    world.Step(3);
    ASSERT_EQ(Current(), cameras.mgr.GetGlobalCamera());
    // The start position puts the eye at (0, -20, 6) looking at (0, 0, 4) along its front
    // (0, 1, 0): that point lies straight ahead in view space. The player camera trails it
    // along that front, pulled in front of the sea wall behind it, so the start eye lies
    // behind and 2 above the camera.
    const Mat4& view = Current()->GetViewMatrix();
    const Vec3 ahead = Vec3TransformCoord(Vec3(0, 0, 4), view);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_LT(ahead.z, -10.0f);
    EXPECT_GT(ahead.z, -std::sqrt(20.0f * 20.0f + 2.0f * 2.0f));
    const Vec3 eye = Vec3TransformCoord(Vec3(0, -20, 6), view);
    EXPECT_NEAR(eye.x, 0.0f, 1e-3f);
    EXPECT_NEAR(eye.y, 2.0f, 1e-3f);
    EXPECT_GT(eye.z, 0.0f);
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

    // The figure walks along +Y across the gate (a box 6 wide and 2 deep around y = -13), one
    // unit a frame, with behaviour so that the broadcasts reach it.
    auto* walker = new XTestWalker();
    walker->SetName("Walker");
    walker->SetHasBehavior(true);
    walker->SetMoveable(true);
    walker->SetPosition(Vec3(0, -19, 1), false);
    world.Scene().GetCurrentArea()->GetObjects().AddChild(walker);
    world.Scene().RefreshLists();
    // The walker, the party's player, who stands at the start, the yard's guard on its round
    // and the yard's two monsters, all away from the gate.
    ASSERT_EQ(world.Scene().GetCombatants().GetCount(), 5);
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
    // In at y = -14 (frame 4), out at y = -11 (frame 7): the hysteresis lets go of the walker
    // once it has moved past the scene's distance from where it entered.
    EXPECT_EQ(announced, (std::vector<std::pair<int, int>>{{4, 1}, {7, -1}}));
    EXPECT_EQ(walkerHandle.Resolve(), walker);
    // Four units on, the gate has let go of it again.
    EXPECT_TRUE(walker->GetLastTrigger().IsNull());
}

TEST_F(SampleCameras, TheDockIntroFliesItsSplineThenTracksTheWalker)
{
    ASSERT_TRUE(world.loaded);
    ASSERT_TRUE(world.Enter("Dock"));
    auto* flight = Find<XCameraFixed>("intro_cam1");
    auto* tracking = Find<XCameraFixed>("intro_cam2");
    auto* spline = Find<XSpline>("Dock Intro");
    ASSERT_NE(flight, nullptr);
    ASSERT_NE(tracking, nullptr);
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(flight->GetSpline(), spline);
    EXPECT_EQ(tracking->GetSpline(), spline);
    ASSERT_NE(tracking->GetPlanarTarget(), nullptr);
    EXPECT_STREQ(tracking->GetPlanarTarget()->GetName(), "Walker");

    // What the Dock's script does when the area starts; the switch runs the first step.
    cameras.mgr.SetCamera(flight, 0.0f, true, false);
    world.Step(29);
    EXPECT_NEAR(flight->GetProgress(), 0.25f, 1e-4f);
    EXPECT_TRUE(Vec3Near(flight->GetView().center, spline->Evaluate(0.25f), 1e-3f));
    world.Step(30);
    EXPECT_NEAR(flight->GetProgress(), 0.5f, 1e-4f);
    EXPECT_TRUE(Vec3Near(flight->GetView().center, spline->Evaluate(0.5f), 1e-3f));

    int frames = 59;
    while (Current() == flight && frames < 200) {
        world.Step(1);
        ++frames;
        if (flight->GetProgress() < 1.0f) {
            EXPECT_EQ(Current(), flight) << frames;
        }
    }
    EXPECT_EQ(flight->GetProgress(), 1.0f);
    EXPECT_EQ(Current(), tracking) << "on the frame the flight ends";
    EXPECT_NEAR(static_cast<float>(frames), 120.0f, 1.0f);
    world.Step(5);
    EXPECT_EQ(Current(), tracking);
}

TEST_F(SampleCameras, ABlendToADockCameraEasesInAndEnds)
{
    ASSERT_TRUE(world.loaded);
    ASSERT_TRUE(world.Enter("Dock"));
    XAreaPositions::Of(world.Scene().GetCurrentArea())->ApplyPosition(0);
    world.Step(1);
    XCameraFixed* dock = Find<XCameraFixed>("DockCam_1");
    ASSERT_NE(dock, nullptr);
    const Vec3 from = Current()->GetView().center;
    const Vec3 to = dock->GetView().center;
    cameras.mgr.SetCamera(dock, 1.0f, true, false);
    const struct {
        int frame;
        float fraction;
    } checks[] = {{9, 0.18f}, {15, 0.5f}, {24, 0.92f}};
    int frame = 0;
    for (const auto& check : checks) {
        world.Step(check.frame - frame);
        frame = check.frame;
        EXPECT_NEAR((dock->GetView().center - from).Length() / (to - from).Length(), check.fraction, 2e-3f)
            << frame;
    }
    world.Step(30 - frame);
    EXPECT_TRUE(Vec3Near(dock->GetView().center, to, 1e-3f));
    world.Step(1);
    EXPECT_FALSE(dock->IsBlending());
}

TEST_F(SampleCameras, ThePiersSuperCameraCarriesItsOwnMove)
{
    ASSERT_TRUE(world.loaded);
    ASSERT_TRUE(world.Enter("Pier"));
    auto* sweep = Find<XSuperCamera>("Pier Sweep");
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->GetOwnSpline().GetSpanCount(), 2);
    EXPECT_EQ(sweep->GetPath().GetCount(), 2);
    EXPECT_EQ(sweep->GetSpline(), &sweep->GetOwnSpline());
    EXPECT_EQ(sweep->GetLookAtPlacedObject(), static_cast<XPlacedObject*>(&sweep->GetTargetMarker()));
    cameras.mgr.SetCamera(sweep, 0.0f, true, false);
    world.Step(10);
    // The eye stays on the camera's own spline.
    float parameter = 0.0f;
    Vec3 nearest;
    sweep->GetOwnSpline().FindNearestPoint(sweep->GetView().center, 0.0f, parameter, &nearest);
    EXPECT_TRUE(Vec3Near(sweep->GetView().center, nearest, 0.05f));
}
