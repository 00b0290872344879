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

TEST_F(XEngineSceneCameraTest, SceneCullingAgreesWithTheCameraInsideItsFarPlane)
{
    camera.SetTraitText("Cam.Settings.Far Clip", "1000");
    camera.SetTraitText("Cam.Settings.Fov", "60");
    camera.SetEyeAndLookAt(Vec3(3, 4, 2), Vec3(10, 20, 0));
    camera.SetupView();
    scene.SetCamera(&camera);
    for (int x = -40; x <= 40; x += 8)
        for (int y = -40; y <= 40; y += 8)
            for (int z = -10; z <= 10; z += 5)
                for (float radius : {0.5f, 3.0f}) {
                    const Vec3 centre(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
                    EXPECT_EQ(IsSphereInCameraFrustum(scene, centre, radius), camera.IsSphereInFrustum(radius, centre))
                        << x << " " << y << " " << z << " r " << radius;
                    const XAABB box(centre - Vec3(radius, radius, radius), centre + Vec3(radius, radius, radius));
                    EXPECT_EQ(IsBoxInCameraFrustum(scene, box), camera.IsBoxInFrustum(box.min, box.max))
                        << x << " " << y << " " << z << " r " << radius;
                }
}

TEST_F(XEngineSceneCameraTest, WithoutACameraNothingIsAnswered)
{
    Plane sides[XSceneCamera::kSidePlaneCount];
    Plane nearPlane;
    EXPECT_FALSE(scene.GetFrustumPlanes(sides, nearPlane));
    EXPECT_TRUE(IsSphereInCameraFrustum(scene, Vec3(0, -1000, 0), 1.0f));
    g_pCameraMgr = nullptr;
    EXPECT_EQ(XEngineSceneCamera::CurrentCamera(), nullptr);
}
