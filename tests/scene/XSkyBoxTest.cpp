// The sky box's cube and its draw around the eye on the null device, and the fog object's
// states.
#include "RecordingEffect.h"

#include "render/XGraphics.h"
#include "render/XTexture.h"
#include "scene/XSkyBox.h"

#include <bit>

#include <gtest/gtest.h>

namespace {

TEST(XSkyBox, TheCubeIsTurnedToZUpWithTheZFacesSwappedOnTheTexture)
{
    XColoredTexturedVertex v[XSkyBox::kVertexCount];
    XSkyBox::BuildVertices(v, 0x80112233u);
    struct Case {
        int index;
        float x, y, z, u, vv;
    };
    // Each face has four vertices, so index 8 is the first of face 2 and index 21 the second of
    // face 5. For the latter, (1, 1, 1) turns into y = -1 and z = 1.
    const Case kCases[] = {
        {0, -1, 1, 1, 1, 0},    // face 0 (-1, 1, -1): y' = -z, z' = y
        {3, -1, -1, -1, 0, 1},  // face 0 (-1, -1, 1)
        {8, -1, 1, 1, 1, 0},    // face 2 (-1, 1, -1)
        {21, 1, -1, 1, 0, 0},   // face 5 (1, 1, 1)
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(v[c.index].x, c.x) << c.index;
        EXPECT_EQ(v[c.index].y, c.y) << c.index;
        EXPECT_EQ(v[c.index].z, c.z) << c.index;
        EXPECT_EQ(v[c.index].u, c.u) << c.index;
        EXPECT_EQ(v[c.index].v, c.vv) << c.index;
        EXPECT_EQ(v[c.index].colour, 0x80112233u);
    }
    // The last two faces trade places on the texture, matching the turn of the cube.
    const int kFaces[] = {0, 1, 2, 3, 5, 4};
    for (int face = 0; face < XSkyBox::kFaceCount; ++face)
        EXPECT_EQ(XSkyBox::TextureFaceOf(face), kFaces[face]);
}

class SkyScene : public TexturedScene {
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before a texture can be written for the test.
        TexturedScene::SetUp();
        WriteTexture("dusk.dds", imagefile::Dds(GFX_FMT_DXT1, 8, 8, 1, true));
    }
};

TEST_F(SkyScene, TheSkyDrawsItsSixFacesAroundTheEyeWithDepthTestingOff)
{
    XSkyBox sky;
    sky.SetTraitText("SkyBox.Texture", "dusk.dds");
    sky.SetTraitText("SkyBox.Center", "0 0 5");
    sky.PostLoad();
    sky.Activate();
    ASSERT_NE(sky.GetTexture(), nullptr);
    ASSERT_NE(sky.GetVertexBuffer(), nullptr);

    host.camera.eye = Vec3(30, -4, 2);
    host.camera.reference = Vec3(1, 1, 1);
    sky.FollowCamera(&host.camera);
    // The matrix kept by the sky adds the centre to the camera's reference point: (1, 1, 1) + (0,
    // 0, 5) = (1, 1, 6). The draw below uses the eye instead, so the two translations differ.
    EXPECT_EQ(sky.GetSkyMatrix().GetTranslation(), Vec3(1, 1, 6));
    sky.Draw();

    EXPECT_EQ(graphics.Device().CallCount(GfxNullCall::DrawPrimitive), 6u);
    EXPECT_EQ(g_pGraphics->GetRenderState(XRS_ZENABLE), 0u);
    EXPECT_EQ(g_pGraphics->GetRenderState(XRS_CULLMODE), 2u);
    EXPECT_EQ(host.effect.world.GetTranslation(), Vec3(30, -4, 2));  // always around the eye
    EXPECT_EQ(host.effect.world.m[0][0], 2.0f);
    // Each face sets its own texture, yet all six are drawn within a single begin and end of the
    // effect.
    ASSERT_EQ(host.effect.textures.size(), 6u);
    for (int face = 0; face < XSkyBox::kFaceCount; ++face)
        EXPECT_EQ(host.effect.textures[face], sky.GetTexture()->GetD3DTexture(XSkyBox::TextureFaceOf(face))) << face;
    EXPECT_EQ(host.effect.begins, 1);
    EXPECT_EQ(host.effect.ends, 1);

    // Reactivation loads the texture again.
    sky.Deactivate();
    // Deactivation drops the texture, so the pointer must not be kept across it.
    EXPECT_EQ(sky.GetTexture(), nullptr);
    sky.Activate();
    EXPECT_NE(sky.GetTexture(), nullptr);
    sky.Deactivate();
}

TEST_F(SkyScene, ASkyWithoutATextureDrawsNothing)
{
    for (const char* name : {"", "absent.dds"}) {
        XSkyBox sky;
        sky.SetTraitText("SkyBox.Texture", name);
        sky.Activate();
        // Neither name yields a texture. Draw must cope with that by itself, since nothing stops a
        // caller from activating and drawing such a sky.
        EXPECT_FALSE(sky.LoadTexture());
        sky.Draw();
        EXPECT_EQ(graphics.Device().DrawCount(), 0u) << name;
        sky.Deactivate();
    }
}

TEST_F(SkyScene, FogSendsItsDensityWhenChangedOrMadeCurrent)
{
    XFogObject fog;
    const uint32_t before = g_pGraphics->GetRenderState(XRS_FOGDENSITY);
    fog.Draw();  // nothing changed since construction
    EXPECT_EQ(g_pGraphics->GetRenderState(XRS_FOGDENSITY), before);

    fog.SetTraitText("Fog.Density", "0.25");
    EXPECT_TRUE(fog.IsChanged());
    fog.Draw();
    EXPECT_FALSE(fog.IsChanged());
    // Render states are 32-bit integers, so a float travels as its bit pattern and is compared
    // that way.
    EXPECT_EQ(g_pGraphics->GetRenderState(XRS_FOGDENSITY), std::bit_cast<uint32_t>(0.25f));
    // The same draw also sets this state from the density: -0.25 / 1000 = -0.00025.
    EXPECT_EQ(g_pGraphics->GetRenderState(XRS_POINTSIZE), std::bit_cast<uint32_t>(-0.25f / 1000.0f));
    // Asks the device as well, to show that the value got past the graphics object's own record of
    // it.
    EXPECT_EQ(graphics.Device().GetRenderStateValue(GFX_RS_FOGDENSITY), std::bit_cast<uint32_t>(0.25f));
    EXPECT_NE(before, std::bit_cast<uint32_t>(0.25f));

    // Another object's state in between: making the fog current sends its own again.
    g_pGraphics->SetRenderStateFloat(XRS_FOGDENSITY, 0.9f);
    // The fog has nothing new to send, so the foreign 0.9 stays. Only SetActive(true) makes the
    // next draw send 0.25 again, though the density itself did not change.
    fog.Draw();
    EXPECT_EQ(g_pGraphics->GetRenderState(XRS_FOGDENSITY), std::bit_cast<uint32_t>(0.9f));
    fog.SetActive(true);
    fog.Draw();
    EXPECT_EQ(g_pGraphics->GetRenderState(XRS_FOGDENSITY), std::bit_cast<uint32_t>(0.25f));
}

}  // namespace
