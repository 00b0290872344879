// Screen quads on the OpenGL backend without a display: what the camera's fade and letterbox
// draw must show with the device's default states.

#include "render/XGraphicsWin32.h"
#include "support/GLGraphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

TEST(XGraphicsScreenGL, AHalfFadeOverAKnownColourShowsBoth)
{
    GLGraphics gl(32, 32);
    ASSERT_TRUE(gl.Created());
    XGraphics& graphics = gl.Graphics();
    // Blue under a half-transparent red fade; a black bar across the top rows.
    graphics.BeginScene(XColorFloat(0, 0, 1, 1));
    graphics.DrawScreenQuad(0, 0, 32, 32, 0x80FF0000u, true);
    graphics.DrawScreenQuad(0, 0, 32, 4, 0xFF000000u, false);
    graphics.EndScene();
    const std::vector<uint32_t> pixels = gl.Pixels();
    ASSERT_EQ(pixels.size(), 32u * 32u);
    gl.Save(QDV_PICTURES_DIR, "screen-quad-half-fade");
    const uint32_t middle = pixels[16 * 32 + 16];
    EXPECT_NEAR(Channel(middle, 16), 128, 2);
    EXPECT_EQ(Channel(middle, 8), 0);
    EXPECT_NEAR(Channel(middle, 0), 127, 2);
    EXPECT_EQ(pixels[1 * 32 + 16] & 0x00FFFFFFu, 0u);
    EXPECT_NEAR(Channel(pixels[31 * 32 + 31], 16), 128, 2);
}

TEST(XGraphicsScreenGL, AClipKeepsTheDrawInsideItsRectangleUntilItEnds)
{
    GLGraphics gl(32, 32);
    ASSERT_TRUE(gl.Created());
    XGraphics& graphics = gl.Graphics();
    graphics.BeginScene(XColorFloat(0, 0, 1, 1));
    {
        const XClipScope clip(8, 4, 16, 8);
        graphics.DrawScreenQuad(0, 0, 32, 32, 0xFFFF0000u, false);
    }
    // Unclipped again: the bottom rows take this one.
    graphics.DrawScreenQuad(0, 28, 32, 4, 0xFF00FF00u, false);
    graphics.EndScene();
    const std::vector<uint32_t> pixels = gl.Pixels();
    ASSERT_EQ(pixels.size(), 32u * 32u);
    gl.Save(QDV_PICTURES_DIR, "screen-quad-clipped");
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 32 + static_cast<size_t>(x)] & 0x00FFFFFFu; };
    EXPECT_EQ(at(8, 4), 0xFF0000u) << "the clip's top left corner";
    EXPECT_EQ(at(23, 11), 0xFF0000u) << "its bottom right corner";
    EXPECT_EQ(at(7, 4), 0x0000FFu);
    EXPECT_EQ(at(24, 11), 0x0000FFu);
    EXPECT_EQ(at(8, 3), 0x0000FFu) << "the rows above it: top-down as the viewport";
    EXPECT_EQ(at(8, 12), 0x0000FFu);
    EXPECT_EQ(at(0, 31), 0x00FF00u);
    EXPECT_EQ(at(31, 28), 0x00FF00u);
}

} // namespace
