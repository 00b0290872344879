// The current camera as the scene reads it: the frustum planes of a real camera keep their
// inside on the negative side, so the scene's culling agrees with the camera's own.

#include "app/XEngineSceneCamera.h"
#include "camera/CameraTestFixture.h"
#include "scene/XSceneRenderScene.h"
#include "support/MathExpect.h"

namespace {

class XEngineSceneCameraTest : public CameraTest {
protected:
    XCameraFixed camera;
    XEngineSceneCamera scene;
};

float Side(const Plane& plane, const Vec3& point) { return Dot(plane.normal, point) + plane.d; }

} // namespace

TEST_F(XEngineSceneCameraTest, PlanesHaveTheInsideNegativeAndTheNearPlaneFacingBack)
{
    camera.SetTraitText("Cam.Settings.Fov", "90");
    camera.SetEyeAndLookAt(Vec3(0, -10, 1), Vec3(0, 0, 1));
    camera.SetupView();
    scene.SetCamera(&camera);
    Plane sides[XSceneCamera::kSidePlaneCount];
    Plane nearPlane;
    ASSERT_TRUE(scene.GetFrustumPlanes(sides, nearPlane));
    const Vec3 ahead(0, 10, 1);
    for (const Plane& side : sides)
        EXPECT_LT(Side(side, ahead), 0.0f);
    EXPECT_LT(Side(nearPlane, ahead), 0.0f);
    EXPECT_GT(Side(nearPlane, Vec3(0, -11, 1)), 0.0f);   // behind the eye
    EXPECT_LT(Dot(nearPlane.normal, camera.GetView().front), 0.0f);
    // Each side has a point beyond it on its own side of the view only.
    const Vec3 beyond[4] = {Vec3(-40, 0, 1), Vec3(40, 0, 1), Vec3(0, 0, 40), Vec3(0, 0, -40)};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(Side(sides[j], beyond[i]) > 0.0f, i == j) << "point " << i << ", plane " << j;

    EXPECT_TRUE(Vec3Near(scene.GetEyePosition(), Vec3(0, -10, 1)));
    EXPECT_TRUE(Vec3Near(scene.GetViewReferencePoint(), Vec3(0, 0, 1)));
    EXPECT_TRUE(Vec3Near(scene.GetViewAxis(0), Vec3(1, 0, 0)));
    EXPECT_TRUE(Vec3Near(scene.GetViewAxis(1), Vec3(0, 0, 1)));
    EXPECT_FLOAT_EQ(scene.GetHeading(), camera.GetHeading());
    EXPECT_EQ(scene.GetViewProjection(), camera.GetViewProjection());
}

// The scene culls with the camera's own tests, far plane included.
TEST_F(XEngineSceneCameraTest, SceneCullingIsTheCamerasOwn)
{
    camera.SetTraitText("Cam.Settings.Far Clip", "100");
    camera.SetTraitText("Cam.Settings.Fov", "60");
    camera.SetEyeAndLookAt(Vec3(0, -10, 1), Vec3(0, 0, 1));
    camera.SetupView();
    scene.SetCamera(&camera);
    struct Case {
        Vec3 centre;
        float radius;
        bool seen;
    } const cases[] = {
        {Vec3(0, 10, 1), 1.0f, true},      // ahead
        {Vec3(0, -20, 1), 1.0f, false},    // behind the eye
        {Vec3(60, 0, 1), 1.0f, false},     // off to the right
        {Vec3(0, 95, 1), 10.0f, true},     // reaching over the far plane
        {Vec3(0, 120, 1), 1.0f, false},    // beyond it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scene.IsSphereInFrustum(c.centre, c.radius), c.seen) << c.centre.x << " " << c.centre.y;
        const Vec3 half(c.radius, c.radius, c.radius);
        EXPECT_EQ(scene.IsBoxInFrustum(XAABB(c.centre - half, c.centre + half)), c.seen) << c.centre.x << " " << c.centre.y;
    }
}

TEST_F(XEngineSceneCameraTest, WithoutACameraNothingIsAnswered)
{
    Plane sides[XSceneCamera::kSidePlaneCount];
    Plane nearPlane;
    EXPECT_FALSE(scene.GetFrustumPlanes(sides, nearPlane));
    EXPECT_TRUE(scene.IsSphereInFrustum(Vec3(0, -1000, 0), 1.0f));
    EXPECT_TRUE(scene.IsBoxInFrustum(XAABB(Vec3(0, -1001, 0), Vec3(1, -1000, 1))));
    g_pCameraMgr = nullptr;
    EXPECT_EQ(XEngineSceneCamera::CurrentCamera(), nullptr);
}
