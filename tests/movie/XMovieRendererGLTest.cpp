// A movie frame converted to colour on the OpenGL backend without a display: three planes of
// known luma and chroma drawn through the movie effect give the colour the conversion rows
// work out here, and an alpha plane blends the frame over what was there.

#include "movie/XMovieRenderer.h"
#include "movie/XMovieRendererGraphics.h"

#include "render/XTexture.h"
#include "support/GLGraphics.h"
#include "support/RecordingMessageSink.h"
#include "support/SampleEffectRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 32;

// A plane texture of one value, as the movie manager's L8 planes are.
class PlaneTexture {
public:
    explicit PlaneTexture(uint8_t value)
    {
        GfxTexture* texture = nullptr;
        if (GfxFailed(g_pGfxDevice->CreateTexture(8, 8, 1, 0, GFX_FMT_L8, GFX_POOL_MANAGED, &texture)) || !texture)
            return;
        GfxLockedRect locked;
        if (GfxSucceeded(texture->LockRect(0, locked, nullptr, 0))) {
            for (int row = 0; row < 8; ++row)
                std::memset(static_cast<uint8_t*>(locked.bits) + row * locked.pitch, value, 8);
            texture->UnlockRect(0);
        }
        m_texture.SetTexture(texture);
    }
    XTexture* Get() { return m_texture.GetTexture() ? &m_texture : nullptr; }

private:
    XTexture m_texture;
};

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// The colour the rows give for the plane values, 0..255 per channel.
int Expected(int row, uint8_t y, uint8_t cr, uint8_t cb)
{
    const float* r = kMovieColourRows[row];
    const float v = r[0] * (y / 255.0f) + r[1] * (cr / 255.0f) + r[2] * (cb / 255.0f) + r[3];
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

TEST(XMovieRendererGL, AFrameOfKnownPlanesShowsItsColour)
{
    RecordingMessageSink boxes;
    GLGraphics gl(kSize, kSize);
    ASSERT_TRUE(gl.Created());
    SampleEffectRoot root("Movie");
    const uint8_t y = 150, cr = 90, cb = 170;
    PlaneTexture luma(y), red(cr), blue(cb), alpha(128);
    ASSERT_TRUE(luma.Get() && red.Get() && blue.Get() && alpha.Get());
    auto renderer = std::make_unique<XMovieRendererGraphics>();

    XMovieQuad quad;
    quad.x = -0.5f;
    quad.y = -0.5f;
    quad.width = kSize;
    quad.height = kSize;
    quad.planes[0] = luma.Get();
    quad.planes[1] = red.Get();
    quad.planes[2] = blue.Get();
    for (int row = 0; row < 3; ++row)
        std::copy(kMovieColourRows[row], kMovieColourRows[row] + 4, quad.constants[row]);
    quad.constants[3][0] = 1.0f;
    quad.constants[3][3] = 1.0f;

    gl.Graphics().BeginScene(XColorFloat(0, 0, 0, 1));
    renderer->DrawQuad(quad);
    gl.Graphics().EndScene();
    std::vector<uint32_t> pixels = gl.Pixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    gl.Save(QDV_PICTURES_DIR, "movie-colour");
    for (const uint32_t pixel : {pixels[0], pixels[kSize * kSize / 2 + kSize / 2], pixels.back()}) {
        EXPECT_NEAR(Channel(pixel, 16), Expected(0, y, cr, cb), 2);
        EXPECT_NEAR(Channel(pixel, 8), Expected(1, y, cr, cb), 2);
        EXPECT_NEAR(Channel(pixel, 0), Expected(2, y, cr, cb), 2);
    }
    // The colour differs from the grey the luma alone would show.
    EXPECT_NE(Channel(pixels[0], 16), Channel(pixels[0], 0));

    // With a half alpha plane the frame goes half over the blue that was there.
    quad.planes[3] = alpha.Get();
    quad.alphaShader = true;
    quad.blend = true;
    gl.Graphics().BeginScene(XColorFloat(0, 0, 1, 1));
    renderer->DrawQuad(quad);
    gl.Graphics().EndScene();
    pixels = gl.Pixels();
    const uint32_t half = pixels[kSize * kSize / 2 + kSize / 2];
    EXPECT_NEAR(Channel(half, 16), Expected(0, y, cr, cb) * 128 / 255, 3);
    EXPECT_NEAR(Channel(half, 0), (Expected(2, y, cr, cb) * 128 + 255 * 127) / 255, 3);
    renderer->ReleaseEffect();   // before the device goes
    renderer.reset();
    // Every program built.
    for (const auto& box : boxes.Boxes())
        ADD_FAILURE() << box.text;
}

} // namespace
