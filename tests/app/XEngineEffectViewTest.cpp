// What the engine tells the effects of the frame: the current camera's matrices, position and
// depth-of-field settings, and nothing without a camera or a scene.

#include "app/XEngineEffectView.h"

#include "camera/CameraTestFixture.h"

namespace {

// Initialize creates the global camera and makes it current, which is the one the view reads
// through the manager.
class EngineEffectView : public CameraTest {
protected:
    EngineEffectView() { m_mgr.Initialize(); }
    XEngineEffectView view;
};

TEST_F(EngineEffectView, ReadsTheCurrentCamera)
{
    XCameraGlobal* camera = m_mgr.GetGlobalCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetEyeAndLookAt(Vec3(1, 2, 3), Vec3(1, 12, 3));
    // The matrices are compared below, so they have to be built after the camera has moved.
    camera->BuildFrustum(true);
    // The settings go in as trait text, so the test also covers the way from the named traits to
    // the values the view hands out.
    ASSERT_TRUE(camera->SetTraitText("Cam.Depth of Field.Enable", "true"));
    ASSERT_TRUE(camera->SetTraitText("Cam.Depth of Field.Focal Distance", "20"));
    ASSERT_TRUE(camera->SetTraitText("Cam.Depth of Field.Aperture", "4"));
    ASSERT_TRUE(camera->SetTraitText("Cam.Glow.Transparent Occlusion", "false"));

    EXPECT_EQ(view.GetCameraPosition(), camera->GetEyePosition());
    const Mat4 vp = view.GetViewProjection();
    const Mat4 v = view.GetView();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_FLOAT_EQ(vp.m[i][j], camera->GetViewProjection().m[i][j]);
            EXPECT_FLOAT_EQ(v.m[i][j], camera->GetViewMatrix().m[i][j]);
        }
    const XEffectDepthOfField dof = view.GetDepthOfField();
    EXPECT_TRUE(dof.enable);
    EXPECT_FLOAT_EQ(dof.focalDistance, 20.0f);
    EXPECT_FLOAT_EQ(dof.aperture, 4.0f);
    EXPECT_FALSE(view.IsGlowTransparentOcclusion());
}

TEST(XEngineEffectView, WithoutCameraOrSceneAnswersNeutrally)
{
    // The view is asked with no camera manager published: the matrices come back as identity,
    // depth of field is off and GetFog returns false.
    XCameraMgr* previous = std::exchange(g_pCameraMgr, nullptr);
    XEngineEffectView view;
    EXPECT_EQ(view.GetViewProjection().m[0][0], 1.0f);
    EXPECT_EQ(view.GetView().m[3][2], 0.0f);
    EXPECT_FALSE(view.GetDepthOfField().enable);
    XEffectFog fog;
    EXPECT_FALSE(view.GetFog(fog));
    // Put back by hand. The checks above are EXPECTs, which carry on after a failure, so this line
    // is still reached.
    g_pCameraMgr = previous;
}

}  // namespace
