/*
 * Draws through the graphics object on a null device and reads back what the device was handed, so
 * no display is needed. The 2D tests make one draw call and then inspect the device's copy of the
 * last user-memory vertices, which is why each check has to follow its draw before another
 * replaces the data. Split-screen cases show how screen coordinates are scaled to the viewport.
 * The later tests cover an off-screen render target, whose begin and end calls must pair up and
 * put the device's targets and viewport back, and the bookkeeping of a stream binding.
 */
#include "render/XGraphics.h"

#include "render/XRenderTexture.h"
#include "render/XScreenVertex.h"
#include "render/XTexture.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

namespace {

struct UV {
    float x, y, u, v;
};

// Compares the last user-memory draw with the expected corners, in strip order. The size check
// comes first because the loop reads the raw bytes as vertices; when it fails it leaves this
// helper, not the calling test. Colour is not compared.
void ExpectVertices(GfxDeviceNull& device, const std::vector<UV>& expected)
{
    const auto& bytes = device.GetLastUserVertices();
    ASSERT_EQ(bytes.size(), expected.size() * sizeof(XScreenVertex));
    const auto* v = reinterpret_cast<const XScreenVertex*>(bytes.data());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << i;
    }
}

}  // namespace

TEST(XGraphicsScreen, QuadsShiftHalfAPixelAndMirror)
{
    NullGraphics null;
    ASSERT_TRUE(null.Created());
    XGraphics& g = null.Graphics();
    g.BeginScene(XColorFloat(0, 0, 0, 1));
    g.DrawTexturedQuad(100, 50, 200, 100, 0xFFFFFFFFu, nullptr, true);
    // Half a pixel is taken from both edges, so the size stays: 100 - 0.5 = 99.5 and 99.5 + 200 =
    // 299.5. Corners come top left, top right, bottom left, bottom right.
    ExpectVertices(null.Device(), {{99.5f, 49.5f, 0, 0}, {299.5f, 49.5f, 1, 0}, {99.5f, 149.5f, 0, 1}, {299.5f, 149.5f, 1, 1}});
    // Mirror value 1 swaps u between left and right, and value 2 below swaps v between top and
    // bottom. The positions stay as they were.
    g.DrawTexturedQuad(100, 50, 200, 100, 0xFFFFFFFFu, nullptr, true, 0, 0, 1);
    ExpectVertices(null.Device(), {{99.5f, 49.5f, 1, 0}, {299.5f, 49.5f, 0, 0}, {99.5f, 149.5f, 1, 1}, {299.5f, 149.5f, 0, 1}});
    g.DrawTexturedQuad(100, 50, 200, 100, 0xFFFFFFFFu, nullptr, true, 0, 0, 2);
    ExpectVertices(null.Device(), {{99.5f, 49.5f, 0, 1}, {299.5f, 49.5f, 1, 1}, {99.5f, 149.5f, 0, 0}, {299.5f, 149.5f, 1, 0}});
    // a half turn about the centre swaps the corners
    g.DrawTexturedQuad(0, 0, 20, 10, 0xFFFFFFFFu, nullptr, true, 0, 3.14159265f, 0);
    const auto* v = reinterpret_cast<const XScreenVertex*>(null.Device().GetLastUserVertices().data());
    // The centre is (10, 5), so the turn takes corner (0, 0) to (20, 10), and the half-pixel shift
    // makes that (19.5, 9.5). The tolerance covers the rounded value of pi.
    EXPECT_NEAR(v[0].x, 19.5f, 1e-4);
    EXPECT_NEAR(v[0].y, 9.5f, 1e-4);
    EXPECT_EQ(null.Device().GetRenderStateValue(GFX_RS_CULLMODE), GFX_CULL_NONE);
    EXPECT_EQ(null.Device().GetRenderStateValue(GFX_RS_ZENABLE), 0u);
}

TEST(XGraphicsScreen, SpriteCellsPickTheirCellWithoutShift)
{
    NullGraphics null;
    ASSERT_TRUE(null.Created());
    XGraphics& g = null.Graphics();
    g.BeginScene(XColorFloat(0, 0, 0, 1));
    g.DrawSpriteCell(10, 20, 40, 30, 0xFFFFFFFFu, nullptr, true, 4, 2, 3, 1);
    // Column 3 of 4 spans u from 3/4 to 1, and row 1 of 2 spans v from 1/2 to 1. Positions keep
    // their whole pixels here.
    ExpectVertices(null.Device(), {{10, 20, 0.75f, 0.5f}, {50, 20, 1, 0.5f}, {10, 50, 0.75f, 1}, {50, 50, 1, 1}});
    // the bottom half of a split screen: the cell is squeezed into the viewport's height
    g.SetSplitScreenViewport(2);
    g.DrawSpriteCell(100, 360, 200, 100, 0xFFFFFFFFu, nullptr, true, 1, 1, 0, 0);
    // The viewport is 360 of 720 high, so y 360 becomes 180 and the height 100 becomes 50. Its
    // full width leaves x alone. The viewport's own offset of 360 is not added to the vertices.
    ExpectVertices(null.Device(), {{100, 180, 0, 0}, {300, 180, 1, 0}, {100, 230, 0, 1}, {300, 230, 1, 1}});
    EXPECT_EQ(g.GetViewport().y, 360u);
}

TEST(XGraphicsScreen, FramesWalkOneSerpentineStrip)
{
    NullGraphics null;
    ASSERT_TRUE(null.Created());
    XGraphics& g = null.Graphics();
    g.BeginScene(XColorFloat(0, 0, 0, 1));
    // borders of half the size: the middle column and row have no size
    g.DrawFrame(0, 0, 60, 40, 30, 20, 0xFFFFFFFFu, nullptr, true);
    const auto& bytes = null.Device().GetLastUserVertices();
    // The strip runs down the left column, up the middle and down the right one. The first column
    // takes 4 rows of 2 vertices and each later one 7, so 8 + 7 + 7 = 22, which gives 20
    // triangles.
    ASSERT_EQ(bytes.size(), 22 * sizeof(XScreenVertex));
    const auto* v = reinterpret_cast<const XScreenVertex*>(bytes.data());
    const float third = 0.33333334f, twoThirds = 0.6666667f;
    const UV some[] = {
        {0, 0, 0, 0}, {30, 0, third, 0}, {0, 20, 0, third}, {30, 20, third, third}, {0, 20, 0, twoThirds},
        {30, 40, third, 1}, {30, 40, twoThirds, 1}, {30, 0, twoThirds, 0}, {60, 0, 1, 0}, {60, 40, 1, 1},
    };
    // Samples around the turns of the strip. Points such as 2 and 4 share a position but differ in
    // v, because the middle row is 40 - 2 * 20 = 0 high yet still spans a third of the texture.
    const int at[] = {0, 1, 2, 3, 4, 7, 8, 14, 15, 21};
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(v[at[i]].x, some[i].x) << at[i];
        EXPECT_FLOAT_EQ(v[at[i]].y, some[i].y) << at[i];
        EXPECT_FLOAT_EQ(v[at[i]].u, some[i].u) << at[i];
        EXPECT_FLOAT_EQ(v[at[i]].v, some[i].v) << at[i];
    }
    EXPECT_EQ(null.Device().PrimitiveCount(), 20u);
}

TEST(XGraphicsScreen, LinesScaleWithTheViewport)
{
    NullGraphics null;
    ASSERT_TRUE(null.Created());
    XGraphics& g = null.Graphics();
    g.BeginScene(XColorFloat(0, 0, 0, 1));
    g.SetSplitScreenViewport(3);
    g.DrawLine2D(100, 100, 200, 300, 0xFF00FF00u);
    const auto& bytes = null.Device().GetLastUserVertices();
    ASSERT_EQ(bytes.size(), 2 * sizeof(XLineVertex));
    const auto* v = reinterpret_cast<const XLineVertex*>(bytes.data());
    // Viewport 3 is a quarter of the screen, so both axes are halved: 100 becomes 50 and 300
    // becomes 150.
    EXPECT_FLOAT_EQ(v[0].x, 50);
    EXPECT_FLOAT_EQ(v[1].y, 150);
    g.DrawLine3D(Vec3(1, 2, 3), Vec3(4, 5, 6), 0xFFFFFFFFu);
    EXPECT_EQ(null.Device().GetFVF(), kLineVertexFVF);
    EXPECT_EQ(g.GetRenderStateBlock(), 4);
}

TEST(XRenderTexture, CreatesOnceAndRendersInOrder)
{
    NullGraphics null;
    ASSERT_TRUE(null.Created());
    XRenderTexture target;
    // Without a successful Create there is nothing to render into, and a zero width must leave the
    // object uncreated.
    EXPECT_FALSE(target.BeginRender(XColorFloat(0, 0, 0, 1)));
    EXPECT_FALSE(target.Create(0, 64));
    EXPECT_FALSE(target.IsCreated());
    ASSERT_TRUE(target.Create(128, 64));
    XTexture* first = target.GetTexture();
    EXPECT_TRUE(target.Create(128, 64));
    // Asking for the size it already has succeeds and keeps the same texture, so pointers held by
    // callers stay valid.
    EXPECT_EQ(target.GetTexture(), first);

    GfxSurface* backBuffer = null.Device().GetCurrentRenderTarget();
    // An end without a begin is refused, and so is a second begin before the end.
    EXPECT_FALSE(target.EndRender());
    ASSERT_TRUE(target.BeginRender(XColorFloat(1, 0, 0, 1)));
    EXPECT_FALSE(target.BeginRender(XColorFloat(1, 0, 0, 1)));
    EXPECT_NE(null.Device().GetCurrentRenderTarget(), backBuffer);
    // The depth buffer is unbound while the target is drawn to; EndRender has to bind one again
    // along with the back buffer and the full viewport.
    EXPECT_EQ(null.Device().GetCurrentDepthTarget(), nullptr);
    EXPECT_EQ(null.Graphics().GetViewport().width, 128u);
    EXPECT_TRUE(null.Device().IsInScene());
    ASSERT_TRUE(target.EndRender());
    EXPECT_FALSE(null.Device().IsInScene());
    EXPECT_EQ(null.Device().GetCurrentRenderTarget(), backBuffer);
    EXPECT_NE(null.Device().GetCurrentDepthTarget(), nullptr);
    EXPECT_EQ(null.Graphics().GetViewport().width, 1280u);

    // Inside a frame already begun the device's scene is neither begun again nor ended.
    null.Graphics().BeginScene(XColorFloat(0, 0, 0, 1));
    const uint32_t begun = null.Device().CallCount(GfxNullCall::BeginScene);
    ASSERT_TRUE(target.BeginRender(XColorFloat(0, 0, 0, 1)));
    EXPECT_EQ(null.Device().CallCount(GfxNullCall::BeginScene), begun);
    ASSERT_TRUE(target.EndRender());
    EXPECT_TRUE(null.Device().IsInScene());
    null.Graphics().EndScene();

    // A different size is accepted on an object that is already created, without calling Release
    // first.
    EXPECT_TRUE(target.Create(64, 64));
    EXPECT_NE(target.GetTexture(), nullptr);
    target.Release();
    EXPECT_FALSE(target.IsCreated());
}

TEST(XRenderTexture, StreamBindingsUnbindTheirStream)
{
    NullGraphics null;
    ASSERT_TRUE(null.Created());
    XStreamBinding binding;
    EXPECT_EQ(binding.GetStream(), -1);
    // The stream number is recorded even when the buffer is null; -1 marks a binding that holds no
    // stream.
    binding.Bind(2, nullptr);
    EXPECT_EQ(binding.GetStream(), 2);
    binding.Unbind();
    EXPECT_EQ(binding.GetStream(), -1);
}
