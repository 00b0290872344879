// Occluder planes against a camera: which spheres and boxes a wall hides, for walls in view,
// behind the eye, edge-on, filling the view and with no frustum; and the scene's test over
// the occluders of its current area.
#include "RecordingEffect.h"

#include "scene/XArea.h"
#include "scene/XOccluder.h"
#include "scene/XRegion.h"

#include <gtest/gtest.h>

namespace {

// A wall at y = 'distance' spanning x in [-hw, hw], z in [-hh, hh]: row 0 = X half-axis,
// row 1 = Y half-axis (here the world's z), as the occluder's world matrix spans it.
void PlaceWall(XOccluderPlane& wall, const Vec3& centre, float halfWidth, float halfHeight)
{
    XPlacement placement(centre);
    placement.matrix.SetRow(0, Vec3(halfWidth, 0.0f, 0.0f));
    placement.matrix.SetRow(1, Vec3(0.0f, 0.0f, halfHeight));
    placement.matrix.SetRow(2, Vec3(0.0f, 1.0f, 0.0f));
    wall.XOccluder::ResetToPlacement(placement);
}

struct SphereCase {
    Vec3 centre;
    float radius;
    bool occluded;
};

TEST(XOccluderPlane, AWallInViewHidesWhatIsWhollyBehindIt)
{
    XOccluderPlane wall;
    PlaceWall(wall, Vec3(0, 10, 0), 2, 2);
    TestCamera camera(Vec3(0, 0, 0), Vec3(0, 1, 0));
    wall.BuildOcclusionPlanes(&camera);
    EXPECT_EQ(wall.GetPlaneCount(), 5);  // four edges in view and its own plane

    const SphereCase kCases[] = {
        {{0, 20, 0}, 1.0f, true},     // straight behind
        {{0, 5, 0}, 1.0f, false},     // in front
        {{0, 11, 0}, 2.0f, false},    // crosses the wall's plane
        {{3.5f, 20, 0}, 1.0f, false}, // straddles the right edge plane
        {{0, 20, 0}, 4.0f, false},    // too big to hide
        {{30, 20, 0}, 1.0f, false},   // beside it
    };
    for (const SphereCase& c : kCases)
        EXPECT_EQ(wall.IsSphereOccluded(c.centre, c.radius), c.occluded) << c.centre.x << " " << c.centre.y;

    struct BoxCase {
        Vec3 min, max;
        int result;
    };
    const BoxCase kBoxes[] = {
        {{-1, 15, -1}, {1, 16, 1}, XOccluder::BOX_OCCLUDED},
        {{-1, 9, -1}, {1, 16, 1}, XOccluder::BOX_PARTLY_OCCLUDED},  // only the own plane straddled
        {{-1, 2, -1}, {1, 3, 1}, XOccluder::BOX_VISIBLE},
        {{5, 15, -1}, {7, 16, 1}, XOccluder::BOX_VISIBLE},
    };
    for (const BoxCase& c : kBoxes)
        EXPECT_EQ(wall.TestBox(c.min, c.max), c.result) << c.min.y << " " << c.max.y;
}

TEST(XOccluderPlane, WallsBehindTheEyeEdgeOnOrWithoutACameraBuildNothing)
{
    XOccluderPlane wall;
    PlaceWall(wall, Vec3(0, -10, 0), 2, 2);
    TestCamera camera(Vec3(0, 0, 0), Vec3(0, 1, 0));
    wall.BuildOcclusionPlanes(&camera);
    EXPECT_EQ(wall.GetPlaneCount(), 0);
    EXPECT_FALSE(wall.IsSphereOccluded(Vec3(0, -20, 0), 0.1f));
    EXPECT_EQ(wall.TestBox(Vec3(-1, -30, -1), Vec3(1, -20, 1)), XOccluder::BOX_VISIBLE);

    // Edge-on: the eye lies in the wall's plane (no frustum: all five planes are made first).
    PlaceWall(wall, Vec3(0, 0, 0), 2, 2);
    camera.hasFrustum = false;
    camera.eye = Vec3(10, 0, 0);
    wall.BuildOcclusionPlanes(&camera);
    EXPECT_EQ(wall.GetPlaneCount(), 0);

    wall.BuildOcclusionPlanes(nullptr);
    EXPECT_EQ(wall.GetPlaneCount(), 0);
}

TEST(XOccluderPlane, AWallFillingTheViewKeepsOnlyItsOwnPlane)
{
    XOccluderPlane wall;
    PlaceWall(wall, Vec3(0, 2, 0), 50, 50);
    TestCamera camera(Vec3(0, 0, 0), Vec3(0, 1, 0));
    wall.BuildOcclusionPlanes(&camera);
    ASSERT_EQ(wall.GetPlaneCount(), 1);
    EXPECT_TRUE(wall.IsSphereOccluded(Vec3(10, 30, 5), 1.0f));
    EXPECT_FALSE(wall.IsSphereOccluded(Vec3(0, 1, 0), 0.5f));
}

TEST(XOccluderPlane, WithoutAFrustumTheFivePlanesFaceAwayFromTheEye)
{
    XOccluderPlane wall;
    PlaceWall(wall, Vec3(0, 10, 0), 2, 2);
    for (const Vec3& eye : {Vec3(0, 0, 0), Vec3(0, 20, 0)}) {
        TestCamera camera(eye, Vec3(0, 1, 0));
        camera.hasFrustum = false;
        wall.BuildOcclusionPlanes(&camera);
        ASSERT_EQ(wall.GetPlaneCount(), 5);
        EXPECT_GT(wall.GetPlane(4).DistanceTo(eye), 0.0f);  // the edge planes pass through it
        EXPECT_FALSE(wall.IsSphereOccluded(eye, 0.1f));
        const Vec3 behind(0, eye.y > 10 ? 0.0f : 20.0f, 0);
        EXPECT_TRUE(wall.IsSphereOccluded(behind, 0.5f));
    }
}

TEST(XOccluderPlane, AnAttachedWallIsCentredOnItsParent)
{
    XOccluderPlane wall;
    PlaceWall(wall, Vec3(0, 10, 0), 2, 2);
    XOccluderPlane parent;
    parent.XOccluder::ResetToPlacement(XPlacement(Vec3(100, 10, 0)));
    XOccluderPlane middle;
    middle.XOccluder::ResetToPlacement(XPlacement(Vec3(50, 10, 0)));
    middle.LinkToParent(&parent);
    wall.LinkToParent(&middle);
    Vec3 corners[4];
    wall.GetCorners(corners);
    EXPECT_EQ(corners[0].x, 98.0f);
    EXPECT_EQ(corners[2].x, 102.0f);
    EXPECT_EQ(corners[1].z, 2.0f);
}

TEST(XOccluderPlane, ARayParallelToThePlaneNeverMeetsIt)
{
    const Plane plane = Plane::FromPointNormal(Vec3(0, 5, 0), Vec3(0, 1, 0));
    EXPECT_EQ(RayPlaneDistance(plane, Vec3(), Vec3(1, 0, 0)), 3.4028235e38f);
    EXPECT_FLOAT_EQ(RayPlaneDistance(plane, Vec3(), Vec3(0, 1, 0)), 5.0f);
}

TEST(SceneOcclusion, TheSceneBuildsItsOccludersEachUpdateAndAsksTheVisibleOnes)
{
    SceneFixture fixture;
    CameraHost host;
    fixture.scene.SetHost(&host);
    XRegion* region = new XRegion;
    region->SetName("Harbor");
    XArea* area = new XArea;
    area->SetName("Dock");
    region->AddChild(area);
    fixture.scene.GetRegions().AddChild(region);
    auto* wall = new XOccluderPlane;
    wall->SetName("Wall");
    area->GetObjects().AddChild(wall);
    ASSERT_TRUE(fixture.scene.SetCurrentArea(area, 0));
    PlaceWall(*wall, Vec3(0, 10, 0), 2, 2);

    const Vec3 behind(0, 20, 0);
    EXPECT_FALSE(fixture.scene.IsSphereOccluded(behind, 1.0f));  // no planes before the update
    fixture.scene.Update();
    EXPECT_TRUE(fixture.scene.IsSphereOccluded(behind, 1.0f));
    EXPECT_FALSE(fixture.scene.IsSphereOccluded(Vec3(0, 5, 0), 1.0f));

    host.camera.eye = Vec3(0, 30, 0);  // from the other side the wall hides the near side
    host.camera.forward = Vec3(0, -1, 0);
    fixture.scene.Update();
    EXPECT_FALSE(fixture.scene.IsSphereOccluded(behind, 1.0f));
    EXPECT_TRUE(fixture.scene.IsSphereOccluded(Vec3(0, 2, 0), 1.0f));

    wall->SetVisible(false);
    EXPECT_FALSE(fixture.scene.IsSphereOccluded(Vec3(0, 2, 0), 1.0f));
    fixture.scene.ReleaseArea();
    fixture.scene.SetHost(&fixture.host);
}

}  // namespace
