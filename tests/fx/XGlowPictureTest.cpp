// Glow, fake HDR and depth of field on OpenGL (EGL, 1280 x 720) over pictures the test draws
// itself: a bright square on black. Glow blooms what the glow pass draws past the square's
// edge and leaves far pixels black; fake HDR raises the pixels around a patch above its hot
// level; depth of field spreads an edge whose blur (the picture's alpha) says far and keeps
// one at the focal distance (alpha 0) sharp.

#include "PostProcessTestSupport.h"
#include "support/GLGraphics.h"
#include "support/GLPictureDevice.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;

// Pixels [x0, x1) x [y0, y1) in one colour (alpha too), straight on the device.
void Square(float x0, float y0, float x1, float y1, uint32_t colour)
{
    g_pGfxDevice->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
    g_pGfxDevice->SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    g_pGfxDevice->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG2);
    g_pGfxDevice->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    g_pGfxDevice->SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
    g_pGraphics->SetBlendMode(-1, false);
    g_pGraphics->SetRenderState(XRS_ZENABLE, 0);
    g_pGraphics->SetRenderState(XRS_CULLMODE, GFX_CULL_NONE);
    g_pGfxDevice->SetTexture(0, nullptr);
    const ScreenVertex v[4] = {
        {x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 0.0f, 0.0f},
        {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 1.0f, 0.0f},
        {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 0.0f, 1.0f},
        {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 1.0f, 1.0f},
    };
    g_pGfxDevice->SetVertexDeclaration(nullptr);
    g_pGfxDevice->SetFVF(kScreenVertexFvf);
    g_pGfxDevice->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
}

// A scene object that draws the square in the glow pass.
class GlowingSquare : public XSceneObject {
public:
    void Render(XRenderItem*, int pass) override
    {
        if (pass == 1)
            Square(600, 320, 680, 400, 0xFFFFFFFFu);
    }
};

uint32_t Red(uint32_t argb) { return argb >> 16 & 0xFF; }

class PostProcessPicture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.Created()); }
    uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) { return pixels[y * kWidth + x]; }

    GLGraphics gl{static_cast<int>(kWidth), static_cast<int>(kHeight)};
    PostProcessPasses set;
    SceneFixtureLite lite;
};

} // namespace

TEST_F(PostProcessPicture, GlowBloomsPastTheEdgeOfWhatGlows)
{
    GlowingSquare lantern;
    XRenderItem item;
    item.owner = &lantern;
    lite.scene.GetQueues().sortedOpaque.Add(&item);

    auto frame = [&](bool glow) {
        gl.Graphics().BeginScene(XColorFloat(0, 0, 0, 1));
        Square(600, 320, 680, 400, 0xFFFFFFFFu);
        if (glow)
            set.passes.GetGlow()->PreProcess(lite.scene, 3.0f, 0.5f, 0.0f);
        gl.Graphics().EndScene();
        return gl.Pixels();
    };
    const std::vector<uint32_t> plain = frame(false);
    const std::vector<uint32_t> glowing = frame(true);
    gl.Save(QDV_PICTURES_DIR, "glow");
    // Four pixels beyond the right edge: black without glow, lit with it.
    EXPECT_EQ(Red(At(plain, 684, 360)), 0u);
    EXPECT_GT(Red(At(glowing, 684, 360)), 8u);
    EXPECT_GT(Red(At(glowing, 684, 360)), Red(At(glowing, 700, 360)));
    // The square itself stays white and far pixels black.
    EXPECT_EQ(Red(At(glowing, 640, 360)), 255u);
    EXPECT_EQ(Red(At(glowing, 900, 360)), 0u);
    EXPECT_EQ(Red(At(glowing, 100, 100)), 0u);
    lite.scene.GetQueues().sortedOpaque.Clear();
}

TEST_F(PostProcessPicture, FakeHdrRaisesThePixelsAroundABrightPatchOnly)
{
    auto frame = [&](bool hdr, uint32_t colour) {
        gl.Graphics().BeginScene(XColorFloat(0, 0, 0, 1));
        Square(600, 320, 680, 400, colour);
        if (hdr)
            set.passes.GetFakeHdr()->Process(1.5f, 1.0f, 0.5f, 0.0f);
        gl.Graphics().EndScene();
        return gl.Pixels();
    };
    const std::vector<uint32_t> bright = frame(true, 0xFFFFFFFFu);
    gl.Save(QDV_PICTURES_DIR, "fake-hdr");
    EXPECT_GT(Red(At(bright, 684, 360)), 8u);
    EXPECT_EQ(Red(At(bright, 900, 360)), 0u);
    // A patch below the hot level (0.4 of 0.5) blooms nothing.
    const std::vector<uint32_t> dim = frame(true, 0xFF666666u);
    EXPECT_EQ(Red(At(dim, 684, 360)), 0u);
    EXPECT_NEAR(static_cast<int>(Red(At(dim, 640, 360))), 0x66, 1);
}

TEST_F(PostProcessPicture, DepthOfFieldSpreadsAFarEdgeAndKeepsAFocusedOneSharp)
{
    // Left: a white band at the focal distance (alpha 0) on a focused black ground; right: a
    // far band (alpha 0.95) on a far black wall.
    gl.Graphics().BeginScene(XColorFloat(0, 0, 0, 0));
    Square(200, 300, 400, 420, 0x00FFFFFFu);
    Square(700, 250, 1100, 470, 0xF2000000u);
    Square(800, 300, 1000, 420, 0xF2FFFFFFu);
    set.passes.GetDepthOfField()->Process();
    gl.Graphics().EndScene();
    const std::vector<uint32_t> pixels = gl.Pixels();
    gl.Save(QDV_PICTURES_DIR, "depth-of-field");
    // Count the pixels of row 360 brighter than a quarter around each band's right edge.
    auto spread = [&](uint32_t x0, uint32_t x1) {
        int count = 0;
        for (uint32_t x = x0; x < x1; ++x)
            count += Red(At(pixels, x, 360)) > 64 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(spread(390, 430), 10);  // sharp: exactly the band's last ten pixels
    EXPECT_GT(spread(990, 1030), 12);  // blurred past the edge
    EXPECT_EQ(Red(At(pixels, 300, 360)), 255u);
}
