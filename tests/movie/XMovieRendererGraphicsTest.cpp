/*
 * Runs the movie renderer on a null device and reads back what reached it: the vertices of a
 * screen fill and of a movie quad, the bound texture, and the begin and end of a render target.
 */
#include "movie/XMovieRendererGraphics.h"

#include "render/XScreenVertex.h"
#include "render/XTexture.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

TEST(XMovieRendererGraphics, FillsAndDrawsQuadsOnTheGraphicsObject)
{
    NullGraphics null(1920, 1080);
    ASSERT_TRUE(null.Created());
    XMovieRendererGraphics renderer;
    EXPECT_EQ(renderer.GetBackBufferWidth(), 1920);
    // The scale is relative to a height of 720: 1080 / 720 = 1.5.
    EXPECT_FLOAT_EQ(renderer.GetScreenScaleY(), 1.5f);
    EXPECT_TRUE(renderer.IsWidescreen());
    null.Graphics().BeginScene(XColorFloat(0, 0, 0, 1));

    renderer.FillScreen(0xFF000000u);
    const auto* v = reinterpret_cast<const XScreenVertex*>(null.Device().GetLastUserVertices().data());
    // Vertex 3 is the corner opposite vertex 0, so it holds the full extent.
    EXPECT_FLOAT_EQ(v[3].x, 1920.0f);
    EXPECT_FLOAT_EQ(v[3].y, 1080.0f);
    EXPECT_EQ(v[0].colour, 0xFF000000u);

    XTexture luma;
    GfxTexture* texture = nullptr;
    ASSERT_TRUE(GfxSucceeded(g_pGfxDevice->CreateTexture(16, 16, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture)));
    luma.SetTexture(texture);
    XMovieQuad quad;
    quad.x = 99.5f;
    quad.y = 49.5f;
    quad.width = 320;
    quad.height = 180;
    quad.planes[0] = &luma;
    quad.constants[3][0] = 1.0f;
    quad.constants[3][3] = 0.5f;
    quad.blend = true;
    renderer.DrawQuad(quad);
    // Fetched again because the device keeps only the vertices of the latest draw.
    v = reinterpret_cast<const XScreenVertex*>(null.Device().GetLastUserVertices().data());
    EXPECT_FLOAT_EQ(v[0].x, 99.5f);
    EXPECT_FLOAT_EQ(v[3].x, 419.5f);
    // Opacity 0.5 becomes the vertex alpha: 127.5 rounds up to 128, or 0x80.
    EXPECT_EQ(v[0].colour, 0x80FFFFFFu);
    EXPECT_EQ(null.Device().GetBoundTexture(0), texture);

    ASSERT_TRUE(renderer.CreateRenderTarget(320, 180));
    ASSERT_TRUE(renderer.BeginRenderTarget());
    EXPECT_TRUE(renderer.GetRenderTarget().IsRendering());
    renderer.EndRenderTarget();
    EXPECT_FALSE(renderer.GetRenderTarget().IsRendering());
    renderer.ReleaseRenderTarget();
    null.Graphics().EndScene();
}
