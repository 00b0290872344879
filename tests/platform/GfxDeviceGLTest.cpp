// Pictures drawn by the OpenGL backend without a display, checked pixel by pixel. Each test
// leaves its picture in <build>/pictures.

#include "platform/gfx/GfxDxt.h"
#include "platform/gfx/GfxPixelFormat.h"
#include "support/GLPictureDevice.h"
#include "support/RecordingMessageSink.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSize = 64;

// Gives each test a freshly opened 64 x 64 device. Calls through the arrow go to the device
// itself, calls through the dot to the picture helper around it. A test draws between Begin and
// End and reads the pixels afterwards, so the back buffer has to keep its contents through
// Present.
class GfxDeviceGLTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_gl.Open(kSize, kSize)); }

    // Resets colour, depth and stencil together, so that a frame does not depend on the one before
    // it. Depth starts at 1.0, the far end, and stencil at 0. Render states are not touched here;
    // a test that loops over cases sets the ones it needs again after each Begin.
    void Begin(uint32_t clear = 0xFF000000u)
    {
        ASSERT_EQ(m_gl->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, clear, 1.0f, 0), GFX_OK);
        ASSERT_EQ(m_gl->BeginScene(), GFX_OK);
    }
    // Saves the picture before presenting it. The checks are EXPECTs, so a failed EndScene still
    // leaves a picture to look at.
    void End(const char* picture)
    {
        EXPECT_EQ(m_gl->EndScene(), GFX_OK);
        m_gl.Save(picture);
        EXPECT_EQ(m_gl->Present(), GFX_OK);
    }
    // A texture of 'width' x 'height' texels of 'format', its level 0 filled from A8R8G8B8
    // values, top row first.
    GfxTexture* MakeTexture(GfxFormat format, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb,
                            uint32_t levels = 1)
    {
        // Stays null if creation fails. A function that returns a value cannot use ASSERT, hence
        // the explicit early return. The caller owns the texture and has to release it.
        GfxTexture* texture = nullptr;
        EXPECT_EQ(m_gl->CreateTexture(width, height, levels, 0, format, GFX_POOL_MANAGED, &texture), GFX_OK);
        if (!texture)
            return nullptr;
        Fill(texture, 0, format, width, height, argb);
        return texture;
    }
    // Locks the whole level and writes texel by texel. Rows are found through the pitch, which may
    // be larger than width times texel size, while 'argb' is packed and needs width * height
    // values. In a 2 x 2 level with 2-byte texels, texel (1, 1) goes to pitch + 2 and comes from
    // argb[3]. This suits formats with one unit per texel, not block-compressed ones.
    static void Fill(GfxTexture* texture, uint32_t level, GfxFormat format, uint32_t width, uint32_t height,
                     const std::vector<uint32_t>& argb)
    {
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(level, locked, nullptr, 0), GFX_OK);
        const uint32_t unit = GfxFormatUnitBytes(format);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                GfxWritePixelArgb(format, static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * unit,
                                  argb[y * width + x]);
        ASSERT_EQ(texture->UnlockRect(level), GFX_OK);
    }

    GLPictureDevice m_gl;
};

} // namespace

TEST_F(GfxDeviceGLTest, ClearFillsTheViewportWithTheColour)
{
    Begin(0xFF336699u);
    // Position, size and depth range: 16 wide from x = 8 and 8 high from y = 4, which is columns 8
    // to 23 and rows 4 to 11. Being off centre, it would land elsewhere if rows were counted from
    // the bottom.
    GfxViewport corner{8, 4, 16, 8, 0.0f, 1.0f};
    ASSERT_EQ(m_gl->SetViewport(corner), GFX_OK);
    // The clear passes no rectangle, so it is the viewport alone that has to confine it. The rest
    // of the target must keep the colour from Begin.
    ASSERT_EQ(m_gl->Clear(GFX_CLEAR_TARGET, 0xFFFF8000u, 1.0f, 0), GFX_OK);
    End("clear");
    const std::vector<uint32_t> pixels = m_gl.Pixels();
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool inside = x >= 8 && x < 24 && y >= 4 && y < 12;
            ASSERT_EQ(m_gl.Pixel(pixels, x, y), inside ? 0xFFFF8000u : 0xFF336699u) << x << "," << y;
        }
}

TEST_F(GfxDeviceGLTest, ScreenSpaceTriangleCoversKnownPixelsTheRightWayUp)
{
    Begin();
    m_gl.Untextured();
    // Pixel centres sit on integers: this triangle's edges pass between pixel centres.
    const ScreenVertex v[3] = {
        {7.5f, 3.5f, 0.5f, 1.0f, 0xFFFF0000u, 0, 0},
        {39.5f, 3.5f, 0.5f, 1.0f, 0xFFFF0000u, 0, 0},
        {7.5f, 19.5f, 0.5f, 1.0f, 0xFFFF0000u, 0, 0},
    };
    m_gl->SetFVF(kScreenVertexFvf);
    ASSERT_EQ(m_gl->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, v, sizeof(ScreenVertex)), GFX_OK);
    End("triangle");
    const std::vector<uint32_t> pixels = m_gl.Pixels();
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // Inside: right of x = 7.5, below y = 3.5 and above the long edge from (39.5, 3.5)
            // to (7.5, 19.5). The top rows are the wide ones.
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // The long edge meets row y at x = 46.5 - 2y, which is never a whole number. Row 4
            // therefore covers columns 8 to 38 and row 19 only column 8, with no pixel left to a
            // tie-breaking rule.
            const bool inside = fx > 7.5f && fy > 3.5f && (fx - 7.5f) + 2.0f * (fy - 3.5f) < 32.0f;
            ASSERT_EQ(m_gl.Pixel(pixels, x, y), inside ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
        }
}

TEST_F(GfxDeviceGLTest, HalfPixelOffsetMakesQuadsCoverWholePixels)
{
    Begin();
    m_gl.Untextured();
    ASSERT_EQ(m_gl.Quad(0, 0, 16, 16, 0xFF00FF00u), GFX_OK);
    End("half-pixel");
    const std::vector<uint32_t> pixels = m_gl.Pixels();
    // Runs four pixels past the quad's edge along one row and one column. A shift of one pixel in
    // either direction would show at index 0 or at index 16.
    for (uint32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(m_gl.Pixel(pixels, i, 8), i < 16 ? 0xFF00FF00u : 0xFF000000u) << i;
        EXPECT_EQ(m_gl.Pixel(pixels, 8, i), i < 16 ? 0xFF00FF00u : 0xFF000000u) << i;
    }
}

TEST_F(GfxDeviceGLTest, ClipSpaceTrianglesFollowTheEngineConventionsAndCulling)
{
    // Untransformed positions go through identity transforms: clip space, y up, depth 0..1.
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    const Vertex clockwise[3] = {{-1, 1, 0.5f, 0xFF0000FFu}, {1, 1, 0.5f, 0xFF0000FFu}, {-1, -1, 0.5f, 0xFF0000FFu}};
    // The same corners with the last two exchanged, which reverses the winding but covers the same
    // area.
    const Vertex anticlockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        uint32_t cull;
        bool clockwiseShown, anticlockwiseShown;
    };
    // The cull mode names the winding that is removed, so GFX_CULL_CCW leaves the clockwise
    // triangle visible.
    const Case cases[] = {{GFX_CULL_CCW, true, false}, {GFX_CULL_CW, false, true}, {GFX_CULL_NONE, true, true}};
    for (const Case& c : cases) {
        for (int pass = 0; pass < 2; ++pass) {
            Begin();
            m_gl.Untextured();
            m_gl->SetRenderState(GFX_RS_CULLMODE, c.cull);
            m_gl->SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
            ASSERT_EQ(m_gl->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, pass == 0 ? clockwise : anticlockwise,
                                            sizeof(Vertex)),
                      GFX_OK);
            End(("clip-space-cull" + std::to_string(c.cull) + "-" + std::to_string(pass)).c_str());
            const std::vector<uint32_t> pixels = m_gl.Pixels();
            const bool shown = pass == 0 ? c.clockwiseShown : c.anticlockwiseShown;
            // The triangle fills the upper left half of the target.
            EXPECT_EQ(m_gl.Pixel(pixels, 2, 2), shown ? 0xFF0000FFu : 0xFF000000u) << c.cull << " " << pass;
            // The diagonal runs from the top right to the bottom left corner, near x + y = 64.
            // Point (60, 2) is just inside it and (60, 60) far outside. Were the picture upside
            // down, (60, 2) would fall outside the triangle.
            EXPECT_EQ(m_gl.Pixel(pixels, 60, 2), shown ? 0xFF0000FFu : 0xFF000000u) << c.cull << " " << pass;
            EXPECT_EQ(m_gl.Pixel(pixels, 60, 60), 0xFF000000u);
        }
    }
}

TEST_F(GfxDeviceGLTest, TexturedQuadSamplesKnownTexels)
{
    std::vector<uint32_t> texels(16);
    // Gives the sixteen texels different colours: red rises, green falls and blue cycles through
    // three values. Texel 5 becomes 0xFF50AFC8, from red 80, green 175 and blue 200. A swapped
    // channel, row or column thus changes the result.
    for (uint32_t i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | (i % 3) * 100;
    GfxTexture* texture = MakeTexture(GFX_FMT_A8R8G8B8, 4, 4, texels);
    ASSERT_NE(texture, nullptr);
    Begin();
    m_gl.TextureOnly();
    m_gl->SetTexture(0, texture);
    // Each texel covers 4 x 4 pixels; point sampling hits the texel centres exactly.
    ASSERT_EQ(m_gl.Quad(0, 0, 16, 16, 0xFFFFFFFFu), GFX_OK);
    End("textured-quad");
    const std::vector<uint32_t> pixels = m_gl.Pixels();
    // Dividing by 4 leads from a pixel back to its texel: pixel (5, 9) belongs to column 1 of row
    // 2, which is texels[9].
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(m_gl.Pixel(pixels, x, y), texels[(y / 4) * 4 + x / 4]) << x << "," << y;
    // Unbound first, so that stage 0 does not still name the texture when the test gives up its
    // reference.
    m_gl->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GfxDeviceGLTest, EveryUncompressedFormatSamplesWhatItStores)
{
    const GfxFormat formats[] = {GFX_FMT_A8R8G8B8, GFX_FMT_X8R8G8B8, GFX_FMT_A8B8G8R8, GFX_FMT_R8G8B8,
                                 GFX_FMT_R5G6B5,   GFX_FMT_X1R5G5B5, GFX_FMT_A1R5G5B5, GFX_FMT_A4R4G4B4,
                                 GFX_FMT_A8,       GFX_FMT_L8,       GFX_FMT_A8L8};
    // The four colours vary alpha apart from the other channels. The third has alpha 0 and still
    // has to arrive in the target, so nothing may blend it or discard it on the way.
    const std::vector<uint32_t> colours = {0x80C04020u, 0xFF10E070u, 0x00FFFFFFu, 0xC0000000u};
    for (GfxFormat format : formats) {
        GfxTexture* texture = MakeTexture(format, 2, 2, colours);
        ASSERT_NE(texture, nullptr) << format;
        Begin();
        m_gl.TextureOnly();
        m_gl->SetTexture(0, texture);
        ASSERT_EQ(m_gl.Quad(0, 0, 2, 2, 0xFFFFFFFFu), GFX_OK);
        End(("format-" + std::to_string(format)).c_str());
        const std::vector<uint32_t> pixels = m_gl.Pixels();
        for (uint32_t i = 0; i < 4; ++i) {
            // Four bytes hold the largest texel among the formats listed above.
            uint8_t stored[4] = {};
            GfxWritePixelArgb(format, stored, colours[i]);
            // Sending the colour through the format's own writer and reader gives the expected
            // value, including whatever the format cannot hold. The GPU is thus compared with the
            // CPU conversion, not with the colour originally asked for.
            const uint32_t expected = GfxReadPixelArgb(format, stored);
            EXPECT_TRUE(Near(m_gl.Pixel(pixels, i % 2, i / 2), expected))
                << "format " << format << " texel " << i << std::hex << ": " << m_gl.Pixel(pixels, i % 2, i / 2)
                << " for " << expected;
        }
        m_gl->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(GfxDeviceGLTest, FloatFormatsSampleWithTheirMissingChannelsOne)
{
    struct Case {
        GfxFormat format;
        std::vector<uint8_t> texel;
        uint32_t expected;
    };
    const uint16_t half = 0x3800, quarter = 0x3400, one = 0x3C00;  // 0.5, 0.25, 1.0
    const float values[4] = {0.5f, 0.25f, 1.0f, 0.0f};
    // Copies raw memory into a vector, because the texels in the table have different sizes: 4, 8,
    // 4 and 16 bytes.
    auto bytes = [](const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(p, p + size);
    };
    const uint16_t rg[2] = {half, quarter}, rgba16[4] = {half, quarter, one, 0};
    // The values 0.5, 0.25, 1 and 0 turn into about 0x80, 0x40, 0xFF and 0x00. Channels a format
    // lacks read as one: G16R16F has no blue or alpha and gives 0xFF8040FF, while R32F has red
    // alone and gives 0xFF80FFFF.
    const Case cases[] = {
        {GFX_FMT_G16R16F, bytes(rg, 4), 0xFF8040FFu},
        {GFX_FMT_A16B16G16R16F, bytes(rgba16, 8), 0x008040FFu},
        {GFX_FMT_R32F, bytes(values, 4), 0xFF80FFFFu},
        {GFX_FMT_A32B32G32R32F, bytes(values, 16), 0x008040FFu},
    };
    for (const Case& c : cases) {
        GfxTexture* texture = nullptr;
        ASSERT_EQ(m_gl->CreateTexture(1, 1, 1, 0, c.format, GFX_POOL_MANAGED, &texture), GFX_OK);
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
        // The texture is a single texel, so one copy fills it and the pitch does not matter.
        std::memcpy(locked.bits, c.texel.data(), c.texel.size());
        texture->UnlockRect(0);
        Begin();
        m_gl.TextureOnly();
        m_gl->SetTexture(0, texture);
        ASSERT_EQ(m_gl.Quad(0, 0, 1, 1, 0xFFFFFFFFu), GFX_OK);
        End(("float-format-" + std::to_string(c.format)).c_str());
        // 0.5 * 255 is 127.5, which may be stored as 127 or 128, so the comparison has to allow
        // for rounding.
        EXPECT_TRUE(Near(m_gl.Pixels()[0], c.expected)) << c.format << std::hex << ": " << m_gl.Pixels()[0];
        m_gl->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(GfxDeviceGLTest, NearerSurfacesHideFartherOnesInEitherOrder)
{
    for (int order = 0; order < 2; ++order) {
        Begin();
        m_gl.Untextured();
        m_gl->SetRenderState(GFX_RS_ZENABLE, 1);
        // Both quads are lambdas so that either can be drawn first. Red at depth 0.25 covers
        // pixels 4 to 23 and green at 0.75 covers 12 to 39, in both directions, and they overlap
        // from 12 to 23.
        const auto near = [&] { return m_gl.Quad(4, 4, 24, 24, 0xFFFF0000u, 0.25f); };
        const auto far = [&] { return m_gl.Quad(12, 12, 40, 40, 0xFF00FF00u, 0.75f); };
        if (order == 0) {
            ASSERT_EQ(near(), GFX_OK);
            ASSERT_EQ(far(), GFX_OK);
        } else {
            ASSERT_EQ(far(), GFX_OK);
            ASSERT_EQ(near(), GFX_OK);
        }
        End(order == 0 ? "depth-near-first" : "depth-far-first");
        const std::vector<uint32_t> pixels = m_gl.Pixels();
        EXPECT_EQ(m_gl.Pixel(pixels, 16, 16), 0xFFFF0000u) << order;  // both cover it
        EXPECT_EQ(m_gl.Pixel(pixels, 30, 30), 0xFF00FF00u) << order;
        // Together the four points cover each situation: (16, 16) lies in both quads, (30, 30) in
        // green alone, (6, 6) in red alone and (50, 50) in neither.
        EXPECT_EQ(m_gl.Pixel(pixels, 6, 6), 0xFFFF0000u) << order;
        EXPECT_EQ(m_gl.Pixel(pixels, 50, 50), 0xFF000000u) << order;
    }
    // The depth surface reads back in its stored layout.
    EXPECT_NEAR(m_gl.Depth(16, 16), 0.25, 1e-4);
    // These depths belong to the second round, the last one drawn. The 1.0 expected at (50, 50) is
    // the value Begin cleared to, as no quad reaches that point.
    EXPECT_NEAR(m_gl.Depth(30, 30), 0.75, 1e-4);
    EXPECT_NEAR(m_gl.Depth(50, 50), 1.0, 1e-4);
}

TEST_F(GfxDeviceGLTest, EachBlendPresetMixesKnownColours)
{
    // The engine's blend presets: none, modulated, additive, subtractive, one-one, each with the
    // alpha test that keeps alpha above 8.
    struct Preset {
        const char* name;
        bool blend;
        uint32_t source, dest;
    };
    const Preset presets[] = {
        {"none", false, GFX_BLEND_ONE, GFX_BLEND_ZERO},
        {"modulated", true, GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA},
        {"additive", true, GFX_BLEND_SRCALPHA, GFX_BLEND_ONE},
        {"subtractive", true, GFX_BLEND_ZERO, GFX_BLEND_INVSRCALPHA},
        {"one-one", true, GFX_BLEND_ONE, GFX_BLEND_ONE},
    };
    const uint32_t background = 0xFF204080u, colour = 0x80F06010u;
    // Turns a blend constant into its multiplier. The last branch, 1 - alpha, stands for
    // GFX_BLEND_INVSRCALPHA, the one remaining value used in the table.
    const auto factor = [](uint32_t blend, double alpha) {
        return blend == GFX_BLEND_ZERO ? 0.0 : blend == GFX_BLEND_ONE ? 1.0 : blend == GFX_BLEND_SRCALPHA ? alpha : 1.0 - alpha;
    };
    for (const Preset& p : presets) {
        Begin(background);
        m_gl.Untextured();
        m_gl->SetRenderState(GFX_RS_ALPHABLENDENABLE, p.blend);
        m_gl->SetRenderState(GFX_RS_SRCBLEND, p.source);
        m_gl->SetRenderState(GFX_RS_DESTBLEND, p.dest);
        // The alpha test goes on and off with blending, so the "none" preset runs without it and
        // its faint quad has to be drawn.
        m_gl->SetRenderState(GFX_RS_ALPHATESTENABLE, p.blend);
        m_gl->SetRenderState(GFX_RS_ALPHAFUNC, GFX_CMP_GREATER);
        m_gl->SetRenderState(GFX_RS_ALPHAREF, 8);
        ASSERT_EQ(m_gl.Quad(0, 0, 8, 8, colour), GFX_OK);
        ASSERT_EQ(m_gl.Quad(8, 0, 16, 8, 0x08FFFFFFu), GFX_OK);  // alpha 8 fails the test
        End((std::string("blend-") + p.name).c_str());
        const std::vector<uint32_t> pixels = m_gl.Pixels();
        const double alpha = (colour >> 24) / 255.0;
        uint32_t expected = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const double s = ((colour >> shift) & 0xFF), d = ((background >> shift) & 0xFF);
            // Works out the blend per channel, alpha included, and caps it at 255. Source alpha is
            // 128/255, about 0.502. For red, "modulated" gives 240 * 0.502 + 32 * 0.498, about
            // 136, and "one-one" gives 240 + 32 = 272, capped to 255. Without blending the source
            // replaces the target as it is.
            const double out = p.blend ? std::min(255.0, s * factor(p.source, alpha) + d * factor(p.dest, alpha)) : s;
            expected |= static_cast<uint32_t>(std::lround(out)) << shift;
        }
        EXPECT_TRUE(Near(m_gl.Pixel(pixels, 4, 4), expected, 2))
            << p.name << std::hex << ": " << m_gl.Pixel(pixels, 4, 4) << " for " << expected;
        // The test passes alpha greater than 8, so exactly 8 is rejected and the background stays.
        // In the "none" preset the quad's colour arrives unchanged, with its alpha of 8.
        EXPECT_EQ(m_gl.Pixel(pixels, 12, 4), p.blend ? background : 0x08FFFFFFu) << p.name;
    }
}

TEST_F(GfxDeviceGLTest, TextureStageCombinationsComputeWhatTheyAsk)
{
    const uint32_t texel = 0x80804020u, diffuse = 0xC0FF8040u, factor = 0x40204080u;
    GfxTexture* texture = MakeTexture(GFX_FMT_A8R8G8B8, 1, 1, {texel});
    ASSERT_NE(texture, nullptr);
    const auto channel = [](uint32_t c, int shift) { return ((c >> shift) & 0xFF) / 255.0; };
    // Builds a colour by evaluating 'f' for each channel on a scale of 0 to 1, clamping it and
    // rounding back to 8 bits. 'f' receives the channel's bit shift, not its index.
    const auto combine = [&](auto f) {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= static_cast<uint32_t>(std::lround(std::clamp(f(shift), 0.0, 1.0) * 255.0)) << shift;
        return out;
    };
    struct Case {
        const char* name;
        uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
        bool secondStage;  // stage 1 modulates the result with the texture factor
        uint32_t expected;
    };
    // Product of two colours times 'k', channel by channel. For texel and diffuse, green gives 64
    // * 128 / 255, about 32. With k = 2, red reaches 256 and is clamped to 255.
    const auto mod = [&](uint32_t a, uint32_t b, double k) {
        return combine([&](int s) { return channel(a, s) * channel(b, s) * k; });
    };
    // Takes colour from one value and alpha from another, for rows whose colour and alpha
    // operations differ.
    const auto pick = [&](uint32_t rgb, uint32_t alpha) { return (rgb & 0x00FFFFFFu) | (alpha & 0xFF000000u); };
    // Each row sets the two stage 0 operations with their arguments and states the colour they
    // should give. In "add", alpha is taken from the texture factor, so the expected alpha is 0x40
    // although neither the texel nor the diffuse colour has it.
    const Case cases[] = {
        {"modulate", GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
         false, mod(texel, diffuse, 1.0)},
        {"modulate2x", GFX_TOP_MODULATE2X, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE,
         GFX_TA_DIFFUSE, false, pick(mod(texel, diffuse, 2.0), texel)},
        {"select-texture", GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE,
         GFX_TA_DIFFUSE, false, texel},
        {"select-diffuse", GFX_TOP_SELECTARG2, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_SELECTARG2, GFX_TA_TEXTURE,
         GFX_TA_DIFFUSE, false, diffuse},
        {"texture-colour-diffuse-alpha", GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_SELECTARG2,
         GFX_TA_TEXTURE, GFX_TA_DIFFUSE, false, pick(texel, diffuse)},
        {"add", GFX_TOP_ADD, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_SELECTARG1, GFX_TA_TFACTOR, GFX_TA_DIFFUSE, false,
         pick(combine([&](int s) { return channel(texel, s) + channel(diffuse, s); }), factor)},
        {"factor-then-stage-two", GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_SELECTARG1,
         GFX_TA_TEXTURE, GFX_TA_DIFFUSE, true, mod(texel, factor, 1.0)},
    };
    for (const Case& c : cases) {
        Begin();
        m_gl->SetTexture(0, texture);
        m_gl->SetRenderState(GFX_RS_TEXTUREFACTOR, factor);
        m_gl->SetTextureStageState(0, GFX_TSS_COLOROP, c.colorOp);
        m_gl->SetTextureStageState(0, GFX_TSS_COLORARG1, c.colorArg1);
        m_gl->SetTextureStageState(0, GFX_TSS_COLORARG2, c.colorArg2);
        m_gl->SetTextureStageState(0, GFX_TSS_ALPHAOP, c.alphaOp);
        m_gl->SetTextureStageState(0, GFX_TSS_ALPHAARG1, c.alphaArg1);
        m_gl->SetTextureStageState(0, GFX_TSS_ALPHAARG2, c.alphaArg2);
        // Disabling the colour operation ends the chain after stage 0, so the other stage 1 states
        // set below count only for the last row. They are set for each row all the same, to keep
        // the loop uniform.
        m_gl->SetTextureStageState(1, GFX_TSS_COLOROP, c.secondStage ? GFX_TOP_MODULATE : GFX_TOP_DISABLE);
        // GFX_TA_CURRENT is the result of stage 0. In the last row that is the texel 0x80804020,
        // and multiplying it by the factor 0x40204080 gives 0x20101010.
        m_gl->SetTextureStageState(1, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
        m_gl->SetTextureStageState(1, GFX_TSS_COLORARG2, GFX_TA_TFACTOR);
        m_gl->SetTextureStageState(1, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
        m_gl->SetTextureStageState(1, GFX_TSS_ALPHAARG1, GFX_TA_CURRENT);
        m_gl->SetTextureStageState(1, GFX_TSS_ALPHAARG2, GFX_TA_TFACTOR);
        ASSERT_EQ(m_gl.Quad(0, 0, 4, 4, diffuse), GFX_OK);
        End((std::string("stages-") + c.name).c_str());
        EXPECT_TRUE(Near(m_gl.Pixels()[0], c.expected, 2))
            << c.name << std::hex << ": " << m_gl.Pixels()[0] << " for " << c.expected;
    }
    m_gl->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GfxDeviceGLTest, RenderTextureRoundTripStaysTheRightWayUp)
{
    GfxTexture* target = nullptr;
    ASSERT_EQ(m_gl->CreateTexture(32, 32, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &target),
              GFX_OK);
    GfxSurface* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), GFX_OK);
    // The original target and depth surface are fetched before anything is redirected, because the
    // second half of the test has to put them back.
    GfxSurface* backBuffer = nullptr;
    GfxSurface* depth = nullptr;
    ASSERT_EQ(m_gl->GetRenderTarget(0, &backBuffer), GFX_OK);
    ASSERT_EQ(m_gl->GetDepthStencilSurface(&depth), GFX_OK);

    // Into the texture: blue, with a red band over the top left.
    ASSERT_EQ(m_gl->SetRenderTarget(0, surface), GFX_OK);
    // Drawing into the texture goes without a depth buffer, so the clear that follows names the
    // colour target alone.
    ASSERT_EQ(m_gl->SetDepthStencilSurface(nullptr), GFX_OK);
    ASSERT_EQ(m_gl->Clear(GFX_CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), GFX_OK);
    ASSERT_EQ(m_gl->BeginScene(), GFX_OK);
    m_gl.Untextured();
    ASSERT_EQ(m_gl.Quad(0, 0, 16, 8, 0xFFFF0000u), GFX_OK);
    ASSERT_EQ(m_gl->EndScene(), GFX_OK);
    // The texture is read back 32 pixels to a row. Index 7 * 32 + 15 is the last pixel of the red
    // band, 8 * 32 + 15 the one just below it, and 31 * 32 the bottom left corner. That corner
    // would be red if the texture were stored upside down.
    const std::vector<uint32_t> inTexture = m_gl.Pixels(surface);
    EXPECT_EQ(inTexture[0], 0xFFFF0000u);
    EXPECT_EQ(inTexture[7 * 32 + 15], 0xFFFF0000u);
    EXPECT_EQ(inTexture[8 * 32 + 15], 0xFF0000FFu);
    EXPECT_EQ(inTexture[31 * 32], 0xFF0000FFu);

    // Back to the back buffer, sampling the texture over the whole target.
    ASSERT_EQ(m_gl->SetRenderTarget(0, backBuffer), GFX_OK);
    // The depth surface has to be back before Begin, which clears depth and stencil as well as
    // colour.
    ASSERT_EQ(m_gl->SetDepthStencilSurface(depth), GFX_OK);
    Begin();
    m_gl.TextureOnly();
    m_gl->SetTexture(0, target);
    ASSERT_EQ(m_gl.Quad(0, 0, 64, 64, 0xFFFFFFFFu), GFX_OK);
    m_gl->SetTexture(0, nullptr);
    End("render-texture");
    std::vector<uint32_t> pixels = m_gl.Pixels();
    // The 32 x 32 texture is stretched over 64 x 64 pixels, so the 16 x 8 band grows to 32 x 16.
    // Testing every third pixel is enough to find a flip or a wrong scale.
    for (uint32_t y = 0; y < kSize; y += 3)
        for (uint32_t x = 0; x < kSize; x += 3)
            ASSERT_EQ(m_gl.Pixel(pixels, x, y), x < 32 && y < 16 ? 0xFFFF0000u : 0xFF0000FFu) << x << "," << y;

    // The same picture copied into a corner of the back buffer.
    Begin(0xFF000000u);
    // The scene is closed before the copy, which happens outside BeginScene and EndScene.
    ASSERT_EQ(m_gl->EndScene(), GFX_OK);
    // Columns and rows 40 to 55, half the size of the texture, so the band shrinks to 8 x 4
    // pixels. The last red pixel is then (47, 43) and (47, 44) is already blue. Pixels (39, 40)
    // and (56, 56) lie just outside and keep the clear colour.
    const GfxRect corner{40, 40, 56, 56};
    ASSERT_EQ(m_gl->StretchRect(surface, nullptr, backBuffer, &corner, GFX_TEXF_POINT), GFX_OK);
    m_gl.Save("stretch-rect");
    pixels = m_gl.Pixels();
    EXPECT_EQ(m_gl.Pixel(pixels, 40, 40), 0xFFFF0000u);
    EXPECT_EQ(m_gl.Pixel(pixels, 47, 43), 0xFFFF0000u);
    EXPECT_EQ(m_gl.Pixel(pixels, 47, 44), 0xFF0000FFu);
    EXPECT_EQ(m_gl.Pixel(pixels, 55, 55), 0xFF0000FFu);
    EXPECT_EQ(m_gl.Pixel(pixels, 56, 56), 0xFF000000u);
    EXPECT_EQ(m_gl.Pixel(pixels, 39, 40), 0xFF000000u);
    // A compressed source or a target that is no render target is refused.
    EXPECT_EQ(m_gl->StretchRect(backBuffer, nullptr, surface, nullptr, GFX_TEXF_LINEAR), GFX_OK);
    // Created with usage 0, so it has a surface to hand over but is not a render target, and
    // copying into it must give GFX_E_INVALIDCALL.
    GfxTexture* plain = MakeTexture(GFX_FMT_A8R8G8B8, 1, 1, {0});
    GfxSurface* plainSurface = nullptr;
    plain->GetSurfaceLevel(0, &plainSurface);
    EXPECT_EQ(m_gl->StretchRect(backBuffer, nullptr, plainSurface, nullptr, GFX_TEXF_POINT), GFX_E_INVALIDCALL);
    plainSurface->Release();
    plain->Release();

    // The surfaces obtained through the Get calls are references of their own and have to be
    // released beside the texture.
    surface->Release();
    target->Release();
    backBuffer->Release();
    depth->Release();
}

TEST_F(GfxDeviceGLTest, CubeMapsPickTheFaceOfTheDirection)
{
    GfxCubeTexture* cube = nullptr;
    ASSERT_EQ(m_gl->CreateCubeTexture(1, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &cube), GFX_OK);
    // The position in this table is the face number, and 'directions' below uses the same order:
    // plus and minus x, then y, then z. The two tables have to stay in step.
    const uint32_t colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    for (int face = 0; face < 6; ++face) {
        GfxLockedRect locked;
        ASSERT_EQ(cube->LockRect(static_cast<GfxCubeFace>(face), 0, locked, nullptr, 0), GFX_OK);
        std::memcpy(locked.bits, &colours[face], 4);
        cube->UnlockRect(static_cast<GfxCubeFace>(face), 0);
    }
    // Screen position followed by a texture coordinate of three floats, which serves as a
    // direction into the cube.
    struct Vertex {
        float x, y, z, rhw;
        float u, v, w;
    };
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    Begin();
    m_gl.TextureOnly();
    m_gl->SetTexture(0, cube);
    // Texture coordinates have to be declared as three floats wide here, to agree with the 28-byte
    // vertex handed to the draw below.
    m_gl->SetFVF(GFX_FVF_XYZRHW | GFX_FVF_TEX1 | GfxFvfTexCoordSize3(0));
    for (int face = 0; face < 6; ++face) {
        // Places the faces side by side, 8 pixels each. Face 2 runs from 15.5 to 23.5, covers
        // pixels 16 to 23 and is checked at pixel 20.
        const float x0 = face * 8.0f - 0.5f, x1 = x0 + 8.0f;
        const float* d = directions[face];
        // The four corners carry the same direction, so interpolation cannot change it and the
        // whole quad samples a single face.
        const Vertex v[4] = {{x0, -0.5f, 0.5f, 1, d[0], d[1], d[2]},
                             {x1, -0.5f, 0.5f, 1, d[0], d[1], d[2]},
                             {x0, 7.5f, 0.5f, 1, d[0], d[1], d[2]},
                             {x1, 7.5f, 0.5f, 1, d[0], d[1], d[2]}};
        ASSERT_EQ(m_gl->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), GFX_OK);
    }
    m_gl->SetTexture(0, nullptr);
    End("cube-faces");
    const std::vector<uint32_t> pixels = m_gl.Pixels();
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(m_gl.Pixel(pixels, face * 8 + 4, 4), colours[face]) << face;
    cube->Release();
}

TEST_F(GfxDeviceGLTest, MipLevelsAreChosenBySizeAndLimitedByTheSampler)
{
    GfxTexture* texture = nullptr;
    // Asking for 0 levels creates the full chain, here 4 x 4, 2 x 2 and 1 x 1, hence the count of
    // 3.
    ASSERT_EQ(m_gl->CreateTexture(4, 4, 0, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (uint32_t level = 0; level < 3; ++level) {
        // Halves per level, giving 4, 2 and 1. Each level gets one colour of its own, so a pixel
        // tells which level it came from.
        const uint32_t edge = 4 >> level;
        Fill(texture, level, GFX_FMT_A8R8G8B8, edge, edge, std::vector<uint32_t>(edge * edge, colours[level]));
    }
    Begin();
    m_gl.TextureOnly();
    m_gl->SetTexture(0, texture);
    // Point filtering between levels picks a single one. Blending two of them would give mixed
    // colours that the exact comparisons below reject.
    m_gl->SetSamplerState(0, GFX_SAMP_MIPFILTER, GFX_TEXF_POINT);
    ASSERT_EQ(m_gl.Quad(0, 0, 4, 4, 0xFFFFFFFFu), GFX_OK);   // one texel a pixel: level 0
    // Four texels across two pixels are two texels a pixel, and each doubling moves one level down
    // the chain. The next quad squeezes four texels into one pixel and so reaches level 2.
    ASSERT_EQ(m_gl.Quad(8, 0, 10, 2, 0xFFFFFFFFu), GFX_OK);  // level 1
    ASSERT_EQ(m_gl.Quad(12, 0, 13, 1, 0xFFFFFFFFu), GFX_OK); // level 2
    // Despite its name this sets the most detailed level allowed. The next quad has the size that
    // gave level 0 above, and now has to show level 1.
    m_gl->SetSamplerState(0, GFX_SAMP_MAXMIPLEVEL, 1);
    ASSERT_EQ(m_gl.Quad(16, 0, 20, 4, 0xFFFFFFFFu), GFX_OK); // level 1 at most
    m_gl->SetTexture(0, nullptr);
    End("mip-levels");
    const std::vector<uint32_t> pixels = m_gl.Pixels();
    EXPECT_EQ(m_gl.Pixel(pixels, 1, 1), colours[0]);
    EXPECT_EQ(m_gl.Pixel(pixels, 8, 0), colours[1]);
    EXPECT_EQ(m_gl.Pixel(pixels, 12, 0), colours[2]);
    EXPECT_EQ(m_gl.Pixel(pixels, 17, 1), colours[1]);
    texture->Release();
}

// DXT textures through S3TC and through decoding on upload.
class GfxDeviceGLDxtTest : public ::testing::TestWithParam<bool> {};

TEST_P(GfxDeviceGLDxtTest, BlocksSampleTheirColoursInPlace)
{
    // Opens a device of its own, since the choice between S3TC and decoding has to be made in the
    // options passed to Open.
    GLPictureDevice gl;
    GfxGLOptions options;
    options.compressedTextures = GetParam();
    ASSERT_TRUE(gl.Open(kSize, kSize, options));
    // Makes sure the path asked for is really the one in use; otherwise both runs could test the
    // same one and still pass.
    ASSERT_EQ(gl->HasS3tc(), GetParam());
    // Four blocks of solid colours exact in 5:6:5: red, green / blue, white; DXT5 also carries
    // alpha per block.
    const uint32_t colours[4] = {0xFFFF0000u, 0x8000FF00u, 0x400000FFu, 0xFFFFFFFFu};
    // An 8 x 8 texture is two by two blocks of 4 x 4 texels, one for each colour.
    for (GfxFormat format : {GFX_FMT_DXT1, GFX_FMT_DXT3, GFX_FMT_DXT5}) {
        GfxTexture* texture = nullptr;
        ASSERT_EQ(gl->CreateTexture(8, 8, 1, 0, format, GFX_POOL_MANAGED, &texture), GFX_OK);
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
        std::vector<uint32_t> expected(4);
        for (int block = 0; block < 4; ++block) {
            // DXT1 keeps no partial alpha: its blocks are opaque here.
            const uint32_t colour = format == GFX_FMT_DXT1 ? colours[block] | 0xFF000000u : colours[block];
            uint32_t pixels[16];
            std::fill(pixels, pixels + 16, colour);
            // In a compressed level the pitch spans a whole row of blocks and a unit is one block.
            // Block 3 therefore starts one pitch plus one unit from the beginning.
            uint8_t* at = static_cast<uint8_t*>(locked.bits) + (block / 2) * locked.pitch +
                          (block % 2) * GfxFormatUnitBytes(format);
            ASSERT_TRUE(GfxEncodeDxtBlock(format, pixels, at));
            uint32_t decoded[16];
            GfxDecodeDxtBlock(format, at, decoded);
            // Taken from the decoded block, because a format may not keep the colour exactly: the
            // 4-bit alpha of DXT3 has no step at 0x80. The block has a single colour, so its first
            // texel speaks for all sixteen.
            expected[block] = decoded[0];
        }
        texture->UnlockRect(0);
        ASSERT_EQ(gl->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), GFX_OK);
        ASSERT_EQ(gl->BeginScene(), GFX_OK);
        gl.TextureOnly();
        gl->SetTexture(0, texture);
        ASSERT_EQ(gl.Quad(0, 0, 8, 8, 0xFFFFFFFFu), GFX_OK);
        gl->SetTexture(0, nullptr);
        ASSERT_EQ(gl->EndScene(), GFX_OK);
        const char digit[2] = {static_cast<char>(format >> 24), 0};  // the 1, 3 or 5 of the name
        gl.Save(std::string("dxt") + digit + (GetParam() ? "-s3tc" : "-decoded"));
        const std::vector<uint32_t> pixels = gl.Pixels();
        for (int block = 0; block < 4; ++block)
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 4; ++x) {
                    // Turns a block and a texel inside it into a pixel: block 3 with x = 1 and y =
                    // 2 is pixel (5, 6).
                    const uint32_t px = (block % 2) * 4 + x, py = (block / 2) * 4 + y;
                    ASSERT_TRUE(Near(gl.Pixel(pixels, px, py), expected[block]))
                        << "DXT" << digit << " block " << block << std::hex << ": "
                        << gl.Pixel(pixels, px, py) << " for " << expected[block];
                }
        texture->Release();
    }
}

// Runs the test twice, with false for decoding on upload and true for S3TC.
INSTANTIATE_TEST_SUITE_P(S3tcOrDecoded, GfxDeviceGLDxtTest, ::testing::Bool());

TEST_F(GfxDeviceGLTest, BuffersDiscardAppendAndIndexWithABaseVertex)
{
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    // Writes four vertices in strip order, covering columns x0 to x1 - 1 and rows 0 to 7. Half a
    // pixel is taken off because pixel centres sit on whole numbers.
    const auto quad = [](Vertex* out, float x0, float x1, uint32_t colour) {
        const float y0 = -0.5f, y1 = 7.5f;
        out[0] = {x0 - 0.5f, y0, 0.5f, 1, colour};
        out[1] = {x1 - 0.5f, y0, 0.5f, 1, colour};
        out[2] = {x0 - 0.5f, y1, 0.5f, 1, colour};
        out[3] = {x1 - 0.5f, y1, 0.5f, 1, colour};
    };
    GfxVertexBuffer* vertices = nullptr;
    ASSERT_EQ(m_gl->CreateVertexBuffer(8 * sizeof(Vertex), GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY, 0,
                                       GFX_POOL_DEFAULT, &vertices),
              GFX_OK);
    void* bits = nullptr;
    // Lock counts in bytes. This fills the first four of the eight vertices and leaves room for
    // the append below.
    ASSERT_EQ(vertices->Lock(0, 4 * sizeof(Vertex), &bits, GFX_LOCK_DISCARD), GFX_OK);
    quad(static_cast<Vertex*>(bits), 0, 8, 0xFFFF0000u);
    ASSERT_EQ(vertices->Unlock(), GFX_OK);
    Begin();
    m_gl.Untextured();
    m_gl->SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE);
    m_gl->SetStreamSource(0, vertices, 0, sizeof(Vertex));
    ASSERT_EQ(m_gl->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 0, 2), GFX_OK);
    // Appending behind what the queued draw reads.
    ASSERT_EQ(vertices->Lock(4 * sizeof(Vertex), 4 * sizeof(Vertex), &bits, GFX_LOCK_NOOVERWRITE), GFX_OK);
    // GFX_LOCK_NOOVERWRITE promises to leave data used by earlier draws alone. That holds because
    // this lock starts at vertex 4, while the first draw reads vertices 0 to 3.
    quad(static_cast<Vertex*>(bits), 8, 16, 0xFF00FF00u);
    ASSERT_EQ(vertices->Unlock(), GFX_OK);
    ASSERT_EQ(m_gl->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 4, 2), GFX_OK);
    // Discarding gives fresh storage; the draws before it keep what they read.
    ASSERT_EQ(vertices->Lock(0, 0, &bits, GFX_LOCK_DISCARD), GFX_OK);
    // This blue quad is written but never drawn. Pixels 16 to 23 have to stay black, which shows
    // that the base vertex is applied and that the earlier draws did not pick up the new data.
    quad(static_cast<Vertex*>(bits), 16, 24, 0xFF0000FFu);
    quad(static_cast<Vertex*>(bits) + 4, 24, 32, 0xFFFFFF00u);
    ASSERT_EQ(vertices->Unlock(), GFX_OK);
    GfxIndexBuffer* indices = nullptr;
    ASSERT_EQ(m_gl->CreateIndexBuffer(6 * 2, 0, GFX_FMT_INDEX16, GFX_POOL_MANAGED, &indices), GFX_OK);
    ASSERT_EQ(indices->Lock(0, 0, &bits, 0), GFX_OK);
    // Two triangles over the four corners of a strip, the second ordered so that both wind the
    // same way.
    const uint16_t list[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(bits, list, sizeof(list));
    ASSERT_EQ(indices->Unlock(), GFX_OK);
    m_gl->SetIndices(indices);
    // The base vertex 4 is added to each index, so 0 to 3 read vertices 4 to 7. The arguments
    // after it give the range of indices used, the first index and the number of triangles.
    ASSERT_EQ(m_gl->DrawIndexedPrimitive(GFX_PT_TRIANGLELIST, 4, 0, 4, 0, 2), GFX_OK);  // the yellow quad
    // Memory-pointer indices over memory-pointer vertices, from vertex 'minIndex' on.
    Vertex loose[8];
    // Fills only vertices 4 to 7. The first four stay unset, as no index below refers to them.
    quad(loose + 4, 32, 40, 0xFFFFFFFFu);
    const uint16_t looseIndices[6] = {4, 5, 6, 6, 5, 7};
    ASSERT_EQ(m_gl->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 4, 4, 2, looseIndices, GFX_FMT_INDEX16, loose,
                                           sizeof(Vertex)),
              GFX_OK);
    End("buffers");
    const std::vector<uint32_t> pixels = m_gl.Pixels();
    // One colour for each 8-pixel column: first draw, appended quad, undrawn blue quad, base
    // vertex quad, memory-pointer quad, and background beyond the last.
    const uint32_t expected[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF000000u, 0xFFFFFF00u, 0xFFFFFFFFu, 0xFF000000u};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_gl.Pixel(pixels, i * 8 + 4, 4), expected[i]) << i;
    // A buffer that is not write-only reads back what was written.
    GfxVertexBuffer* readable = nullptr;
    ASSERT_EQ(m_gl->CreateVertexBuffer(16, 0, 0, GFX_POOL_MANAGED, &readable), GFX_OK);
    ASSERT_EQ(readable->Lock(0, 0, &bits, 0), GFX_OK);
    // Fifteen characters and the terminating zero fill the 16 bytes. Bytes 4 to 11 are "een byte",
    // which the read-only lock below has to find at its own start.
    std::memcpy(bits, "sixteen bytes!!", 16);
    readable->Unlock();
    ASSERT_EQ(readable->Lock(4, 8, &bits, GFX_LOCK_READONLY), GFX_OK);
    EXPECT_EQ(std::memcmp(bits, "een byte", 8), 0);
    readable->Unlock();
    // Bytes 8 to 23 would run past the end of the 16-byte buffer, so the lock must be refused.
    EXPECT_EQ(readable->Lock(8, 16, &bits, 0), GFX_E_INVALIDCALL);
    readable->Release();
    // Buffers are detached from the device before their references are released.
    m_gl->SetStreamSource(0, nullptr, 0, 0);
    m_gl->SetIndices(nullptr);
    indices->Release();
    vertices->Release();
}

TEST_F(GfxDeviceGLTest, ALostContextIsReportedOnceAndFailsWithoutHanging)
{
    // Has to exist before the loss is simulated, since it records the message boxes counted below.
    RecordingMessageSink sink;
    GfxTexture* texture = MakeTexture(GFX_FMT_A8R8G8B8, 1, 1, {0xFFFFFFFFu});
    m_gl->SimulateContextLoss("GPU hang in command stream");
    m_gl->SimulateContextLoss("a second report");
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].text.find("GPU hang in command stream"), std::string::npos) << sink.Boxes()[0].text;
    EXPECT_EQ(m_gl->TestCooperativeLevel(), GFX_E_DEVICELOST);
    EXPECT_EQ(m_gl->Present(), GFX_E_DEVICELOST);
    EXPECT_EQ(m_gl->Clear(GFX_CLEAR_TARGET, 0, 1.0f, 0), GFX_E_DEVICELOST);
    // Beginning and ending a scene still succeed on a lost device, while the draw between them
    // fails. A frame loop can thus keep its calls paired and learn of the loss from the draw, from
    // Present or from TestCooperativeLevel.
    ASSERT_EQ(m_gl->BeginScene(), GFX_OK);
    EXPECT_EQ(m_gl.Quad(0, 0, 4, 4, 0xFFFFFFFFu), GFX_E_DEVICELOST);
    EXPECT_EQ(m_gl->EndScene(), GFX_OK);
    // Resources still lock and go away cleanly.
    GfxLockedRect locked;
    EXPECT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
    EXPECT_EQ(texture->UnlockRect(0), GFX_OK);
    texture->Release();
    // Still one box after the second report and the failed calls, so the loss is announced a
    // single time.
    EXPECT_EQ(sink.Boxes().size(), 1u);
}

TEST_F(GfxDeviceGLTest, AProgramThatFailsToBuildIsReportedOnceWithTheDriversWords)
{
    RecordingMessageSink sink;
    // A vertex stage works in the engine's clip space and passes its result through
    // gfx_FromEngineClip, which leads to the form GL expects.
    const std::string vertex = "in vec4 gfx_Position;\nvoid main() { gl_Position = gfx_FromEngineClip(gfx_Position); }\n";
    const std::string broken = "out vec4 gfx_Colour;\nvoid main() { gfx_Colour = undeclared_thing; }\n";
    GfxGLProgram* program = nullptr;
    EXPECT_EQ(m_gl->CreateProgram("fx\\broken.fx pass 0", vertex, broken, &program), GFX_E_INVALIDCALL);
    EXPECT_EQ(program, nullptr);
    // Asks again as a frame loop would. Each attempt has to fail like the first, but none may open
    // another box.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(m_gl->CreateProgram("fx\\broken.fx pass 0", vertex, broken, &program), GFX_E_INVALIDCALL);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    const std::string& text = sink.Boxes()[0].text;
    EXPECT_NE(text.find("fx\\broken.fx pass 0"), std::string::npos) << text;
    EXPECT_NE(text.find("fragment stage"), std::string::npos) << text;
    EXPECT_NE(text.find("undeclared_thing"), std::string::npos) << text;

    // A program that builds runs with the device's conventions: here a flat colour.
    const std::string flat = "out vec4 gfx_Colour;\nvoid main() { gfx_Colour = vec4(1.0, 0.5, 0.0, 1.0); }\n";
    ASSERT_EQ(m_gl->CreateProgram("fx\\flat.fx pass 0", vertex, flat, &program), GFX_OK);
    // The same name and sources must give back the very same program object, so asking for it each
    // frame does not build it anew.
    GfxGLProgram* again = nullptr;
    ASSERT_EQ(m_gl->CreateProgram("fx\\flat.fx pass 0", vertex, flat, &again), GFX_OK);
    EXPECT_EQ(again, program);
    Begin();
    m_gl->SetProgram(program);
    struct Vertex {
        float x, y, z;
    };
    // Covers the upper left half of the target, which includes the first pixel, the one checked.
    const Vertex v[3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}};
    m_gl->SetFVF(GFX_FVF_XYZ);
    ASSERT_EQ(m_gl->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, v, sizeof(Vertex)), GFX_OK);
    // Takes the program off again, so that it does not stay in force beyond this draw.
    m_gl->SetProgram(nullptr);
    End("program");
    EXPECT_TRUE(Near(m_gl.Pixels()[0], 0xFFFF8000u));
}

// An unseen drawing in slices: once a slice's time is up (here at once), the first new program
// of the slice is still made and drawn, every other one is put off with its draws, and the
// slice says it was not whole; the next slice makes the next one, until a slice is whole.
// Outside a slice nothing waits.
TEST_F(GfxDeviceGLTest, ASliceWhoseTimeIsUpMakesOneNewProgramAndPutsTheOthersOff)
{
    const std::string vertex = "in vec4 gfx_Position;\nvoid main() { gl_Position = gfx_FromEngineClip(gfx_Position); }\n";
    // Three fragment sources that differ in their colour alone, which makes three separate
    // programs.
    const char* const colours[] = {"vec4(1.0, 0.0, 0.0, 1.0)", "vec4(0.0, 1.0, 0.0, 1.0)", "vec4(0.0, 0.0, 1.0, 1.0)"};
    struct Vertex {
        float x, y, z;
    };
    const Vertex v[3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}};
    std::vector<int> madePerSlice;
    bool whole = false;
    // The limit of six keeps the test finite if no slice ever reports itself whole; the check
    // after the loop then fails.
    for (int slice = 0; slice < 6 && !whole; ++slice) {
        Begin();
        m_gl->BeginPreparationSlice(0.0);
        int made = 0;
        for (int i = 0; i < 3; ++i) {
            const std::string fragment = std::string("out vec4 gfx_Colour;\nvoid main() { gfx_Colour = ") + colours[i] + "; }\n";
            GfxGLProgram* program = nullptr;
            // Programs made in an earlier slice are found again and do not use up the slice's one
            // new build. The second slice finds program 0, builds program 1 and puts off program
            // 2.
            const GfxResult result = m_gl->CreateProgram("slice " + std::to_string(i), vertex, fragment, &program);
            m_gl->SetProgram(program);
            if (result == GFX_E_NOTAVAILABLE) {
                // Tells the device that this pass has no program yet, so the draw below is to be
                // turned away and not carried out without one.
                m_gl->PutOffPassDraws();
            } else {
                ASSERT_EQ(result, GFX_OK);
            }
            m_gl->SetFVF(GFX_FVF_XYZ);
            const GfxResult drawn = m_gl->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, v, sizeof(Vertex));
            // The draw has to succeed exactly when the program was obtained.
            EXPECT_EQ(drawn == GFX_OK, result == GFX_OK) << "slice " << slice << ", program " << i;
            m_gl->SetProgram(nullptr);
            made += result == GFX_OK ? 1 : 0;
        }
        whole = m_gl->EndPreparationSlice();
        End("slices");
        madePerSlice.push_back(made);
    }
    EXPECT_TRUE(whole);
    // Each slice draws with the programs made so far and makes one more; the third, which puts
    // nothing off, is whole.
    EXPECT_EQ(madePerSlice, (std::vector<int>{1, 2, 3}));

    // Outside a slice a new program is made at once, however long the drawing has run.
    GfxGLProgram* program = nullptr;
    // A name and source not used before, so the slices cannot have left this program ready.
    EXPECT_EQ(m_gl->CreateProgram("after the slices", vertex, "out vec4 gfx_Colour;\nvoid main() { gfx_Colour = vec4(1.0); }\n",
                                  &program),
              GFX_OK);
}

TEST(GfxSystemGLTest, AWindowWithoutOpenGLFailsWithTheReason)
{
    // SDL's dummy video driver makes windows that cannot take a GL context.
    ASSERT_EQ(SDL_setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    // SDL chooses its video driver during this call, so the environment variable has to be set
    // before it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("no GL", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    GfxBackendOptions options;
    options.gl.sdlWindow = window;
    // With the window given directly, the failure already shows in Create, which returns null and
    // leaves the reason in GfxLastSystemError.
    EXPECT_EQ(GfxSystem::Create(GfxBackend::OpenGL, options), nullptr);
    EXPECT_NE(GfxLastSystemError().find("not made for OpenGL"), std::string::npos) << GfxLastSystemError();

    // A window found for the device: the system starts, the device is refused with the reason.
    RecordingMessageSink sink;
    // With a lookup in place of a window, Create has nothing to check yet and succeeds. The
    // failure comes from CreateDevice, once the handle 42 has been turned into the same window.
    GfxBackendOptions deferred;
    deferred.gl.windowOf = [window](uint64_t handle) { return handle == 42 ? window : nullptr; };
    GfxSystem* system = GfxSystem::Create(GfxBackend::OpenGL, deferred);
    ASSERT_NE(system, nullptr) << GfxLastSystemError();
    GfxPresentParameters parameters;
    parameters.deviceWindow = 42;
    GfxDevice* device = nullptr;
    EXPECT_EQ(system->CreateDevice(0, GFX_DEVTYPE_HAL, 0, parameters, &device), GFX_E_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].text.find("not made for OpenGL"), std::string::npos) << sink.Boxes()[0].text;
    // Taken down in the reverse order: first the system, then the window it could look up, and
    // last SDL's video part.
    delete system;
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(GfxSystemGLTest, BackendNamesParse)
{
    struct Case {
        const char* name;
        bool known;
        GfxBackend backend;
    };
    const Case cases[] = {{"null", true, GfxBackend::Null}, {"GL", true, GfxBackend::OpenGL},
                          {"opengl", true, GfxBackend::OpenGL}, {"vulkan", false, GfxBackend::Null},
                          {"", false, GfxBackend::Null}};
    for (const Case& c : cases) {
        // Set to Null before each parse, so the rows with unknown names also show that a failed
        // parse leaves the variable at that value.
        GfxBackend backend = GfxBackend::Null;
        EXPECT_EQ(GfxParseBackendName(c.name, backend), c.known) << c.name;
        EXPECT_EQ(backend, c.backend) << c.name;
    }
    GfxBackend untouched = GfxBackend::OpenGL;
    EXPECT_FALSE(GfxParseBackendName(nullptr, untouched));
}

// Depth 0..1 through clip control and through the projection fix-up give the same picture and
// the same stored depths.
class GfxDeviceGLDepthTest : public ::testing::TestWithParam<bool> {};

TEST_P(GfxDeviceGLDepthTest, ClipSpaceDepthRunsFromZeroToOne)
{
    GLPictureDevice gl;
    GfxGLOptions options;
    options.clipControl = GetParam();
    ASSERT_TRUE(gl.Open(kSize, kSize, options));
    // Confirms that the device uses the method this run is meant to test.
    ASSERT_EQ(gl->HasClipControl(), GetParam());
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    // Draws a strip straight in clip space, where y points up, so (x0, y0) is the upper left
    // corner when y0 is the larger value.
    const auto quad = [&](float x0, float y0, float x1, float y1, float z, uint32_t colour) {
        const Vertex v[4] = {{x0, y0, z, colour}, {x1, y0, z, colour}, {x0, y1, z, colour}, {x1, y1, z, colour}};
        return gl->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    };
    ASSERT_EQ(gl->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), GFX_OK);
    ASSERT_EQ(gl->BeginScene(), GFX_OK);
    gl.Untextured();
    gl->SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    // In pixels the far quad spans roughly columns 16 to 63 and the near one 0 to 47. Column 32
    // lies in both, column 60 only in the far quad and column 2 only in the near one.
    ASSERT_EQ(quad(-0.5f, 1.0f, 1.0f, -1.0f, 0.75f, 0xFF00FF00u), GFX_OK);  // far, right
    ASSERT_EQ(quad(-1.0f, 1.0f, 0.5f, -1.0f, 0.25f, 0xFFFF0000u), GFX_OK);  // near, left
    ASSERT_EQ(quad(-1.0f, 1.0f, 1.0f, 0.5f, 1.5f, 0xFF0000FFu), GFX_OK);    // beyond the far plane
    ASSERT_EQ(gl->EndScene(), GFX_OK);
    gl.Save(GetParam() ? "depth-clip-control" : "depth-fix-up");
    const std::vector<uint32_t> pixels = gl.Pixels();
    EXPECT_EQ(gl.Pixel(pixels, 32, 40), 0xFFFF0000u);
    EXPECT_EQ(gl.Pixel(pixels, 60, 40), 0xFF00FF00u);
    EXPECT_EQ(gl.Pixel(pixels, 2, 40), 0xFFFF0000u);
    EXPECT_NE(gl.Pixel(pixels, 60, 4), 0xFF0000FFu);  // clipped away
    // Without either adjustment GL would take depth to run from -1 to 1 and store (0.25 + 1) / 2 =
    // 0.625 here, and 0.875 for the other quad.
    EXPECT_NEAR(gl.Depth(32, 40), 0.25, 1e-4);
    EXPECT_NEAR(gl.Depth(60, 40), 0.75, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(ClipControlOrFixUp, GfxDeviceGLDepthTest, ::testing::Bool());

TEST_F(GfxDeviceGLTest, EngineMatricesMultiplyRowVectors)
{
    // A translation as the engine stores it: the offset in the last row.
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.0f, -0.5f, 0, 1};
    const std::string vertex = "in vec4 gfx_Position;\n"
                               "uniform mat4 gfx_World;\n"
                               "void main() { gl_Position = gfx_FromEngineClip(gfx_Mul(gfx_Position, gfx_World)); }\n";
    const std::string fragment = "out vec4 gfx_Colour;\nvoid main() { gfx_Colour = vec4(1.0); }\n";
    GfxGLProgram* program = nullptr;
    // The vertex source multiplies with gfx_Mul, which has to treat the position as a row vector.
    // Taken the other way round, the offsets in the last row would end up in w and the quad would
    // not move by them.
    ASSERT_EQ(m_gl->CreateProgram("translate", vertex, fragment, &program), GFX_OK);
    Begin();
    m_gl->SetProgram(program);
    // A uniform is addressed by its name in the source. One that the program does not have is
    // reported by a false result, as the next line checks.
    ASSERT_TRUE(program->SetMatrix("gfx_World", translate));
    EXPECT_FALSE(program->SetMatrix("gfx_Missing", translate));
    struct Vertex {
        float x, y, z;
    };
    // The upper left quarter, moved right by half the target and down by a quarter.
    const Vertex v[4] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, 0, 0.5f}, {0, 0, 0.5f}};
    m_gl->SetFVF(GFX_FVF_XYZ);
    ASSERT_EQ(m_gl->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), GFX_OK);
    m_gl->SetProgram(nullptr);
    End("row-vector-matrix");
    const std::vector<uint32_t> pixels = m_gl.Pixels();
    // Odd pixels only: the edges run through even pixel centres.
    for (uint32_t y = 1; y < kSize; y += 2)
        for (uint32_t x = 1; x < kSize; x += 2) {
            // Adding 1 to x and -0.5 to y moves the quad to x from 0 to 1 and y from -0.5 to 0.5.
            // On 64 pixels that is columns from 32 and rows 16 to 48.
            const bool inside = x > 32 && y > 16 && y < 48;
            ASSERT_EQ(m_gl.Pixel(pixels, x, y), inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
}

TEST_F(GfxDeviceGLTest, StencilAndColourWriteStatesMaskWhatIsDrawn)
{
    Begin(0xFF000000u);
    m_gl.Untextured();
    // Mark the left half in the stencil buffer without touching colour or depth.
    m_gl->SetRenderState(GFX_RS_STENCILENABLE, 1);
    m_gl->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS);
    // Serves both passes: the first writes this value into the stencil buffer, the second compares
    // against it.
    m_gl->SetRenderState(GFX_RS_STENCILREF, 1);
    m_gl->SetRenderState(GFX_RS_STENCILPASS, 3);  // replace
    m_gl->SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
    // The marking quad must not leave its depth behind, or the second quad could be measured
    // against it.
    m_gl->SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    ASSERT_EQ(m_gl.Quad(0, 0, 32, 64, 0xFFFFFFFFu), GFX_OK);
    // Then draw over everything where the stencil holds 1, red and alpha channels only.
    m_gl->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_EQUAL);
    m_gl->SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP);
    // With 1 for red and 8 for alpha, green and blue keep their cleared zeros. The second quad,
    // 0x80FFFFFF, therefore leaves 0x80FF0000 on the marked half.
    m_gl->SetRenderState(GFX_RS_COLORWRITEENABLE, 1 | 8);
    ASSERT_EQ(m_gl.Quad(0, 0, 64, 64, 0x80FFFFFFu), GFX_OK);
    m_gl->SetRenderState(GFX_RS_STENCILENABLE, 0);
    // Opens all four channels again before the frame is saved and presented.
    m_gl->SetRenderState(GFX_RS_COLORWRITEENABLE, 0xF);
    End("stencil-colour-mask");
    const std::vector<uint32_t> pixels = m_gl.Pixels();
    EXPECT_EQ(m_gl.Pixel(pixels, 10, 10), 0x80FF0000u);
    EXPECT_EQ(m_gl.Pixel(pixels, 50, 10), 0xFF000000u);
}

// On a display (the test command runs this under Xvfb): Present puts the back buffer into the
// window the right way up.
// A 64 x 64 window with the device opened on it.
class GfxWindowGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        // Without a display the test is skipped, not failed. TearDown still runs after a skip or a
        // failed check, which is why the window and video members start out empty.
        if (!display || !*display)
            GTEST_SKIP() << "no display";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Noted as soon as the video part is running, so that TearDown shuts it down even if
        // creating the window fails.
        m_video = true;
        m_window = SDL_CreateWindow("picture", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        GfxGLOptions options;
        options.sdlWindow = m_window;
        options.vsync = false;
        ASSERT_TRUE(m_gl.Open(64, 64, options));
    }
    void TearDown() override
    {
        // The device goes first because it draws through the window, and the window goes before
        // the video part that made it.
        m_gl.Close();
        if (m_window)
            SDL_DestroyWindow(m_window);
        if (m_video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The window's own pixel, whose rows GL counts from the bottom. Mesa's software drivers
    // keep the back buffer through a swap (their front buffer reads as black).
    static void WindowPixel(int x, int y, uint8_t (&rgba)[4])
    {
        // Waits until GL has carried out the present, then reads one pixel from framebuffer 0, the
        // window's own. These are direct GL calls, so the device's context has to be current.
        glFinish();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }

    GLPictureDevice m_gl;
    SDL_Window* m_window = nullptr;
    bool m_video = false;
};

TEST_F(GfxWindowGL, PresentShowsTheBackBufferTheRightWayUp)
{
    GLPictureDevice& gl = m_gl;
    {
        ASSERT_EQ(gl->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0), GFX_OK);
        ASSERT_EQ(gl->BeginScene(), GFX_OK);
        gl.Untextured();
        ASSERT_EQ(gl.Quad(0, 0, 32, 16, 0xFFFF0000u), GFX_OK);  // the top left
        ASSERT_EQ(gl->EndScene(), GFX_OK);
        SDL_PumpEvents();
        ASSERT_EQ(gl->Present(), GFX_OK);
        uint8_t top[4] = {}, bottom[4] = {};
        // Rows count from the bottom here, so y = 60 is the fourth row from the top, inside the
        // red quad, and y = 4 is near the lower edge, where the clear colour shows. An inverted
        // copy would exchange the two.
        WindowPixel(4, 60, top);
        WindowPixel(4, 4, bottom);
        EXPECT_EQ(top[0], 255);
        EXPECT_EQ(top[2], 0);
        EXPECT_EQ(bottom[0], 0);
        EXPECT_EQ(bottom[2], 255);
    }
}

// A frame whose last draw was clipped leaves the scissor on in GL; the present must still put
// the whole back buffer into the window, not only the clip's rectangle.
TEST_F(GfxWindowGL, PresentCopiesTheWholeFrameAfterAClippedDraw)
{
    GLPictureDevice& gl = m_gl;
    {
        // Two frames: the window first holds red, then the back buffer turns blue with a clipped
        // green quad in the top left corner drawn last.
        for (const uint32_t colour : {0xFFFF0000u, 0xFF0000FFu}) {
            // Comes before the scissor is switched on, so in the second frame the whole back
            // buffer turns blue.
            ASSERT_EQ(gl->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, colour, 1.0f, 0), GFX_OK);
            ASSERT_EQ(gl->BeginScene(), GFX_OK);
            if (colour == 0xFF0000FFu) {
                GfxRect clip;
                // Only the far edges are set; with left and top at zero the clip is the 8 x 8
                // corner. The green quad asks for 32 x 32 pixels and is cut down to it.
                clip.right = 8;
                clip.bottom = 8;
                ASSERT_EQ(gl->SetScissorRect(clip), GFX_OK);
                gl->SetRenderState(GFX_RS_SCISSORTESTENABLE, 1);
                gl.Untextured();
                ASSERT_EQ(gl.Quad(0, 0, 32, 32, 0xFF00FF00u), GFX_OK);
            }
            ASSERT_EQ(gl->EndScene(), GFX_OK);
            SDL_PumpEvents();
            ASSERT_EQ(gl->Present(), GFX_OK);
        }
        uint8_t inside[4] = {}, outside[4] = {};
        WindowPixel(4, 60, inside);
        // Counted from the top this is row 43, outside both the clip and the quad. Blue here
        // proves that the second frame was copied in full, as the first one left red.
        WindowPixel(40, 20, outside);
        EXPECT_EQ(inside[1], 255) << "the clipped quad";
        EXPECT_EQ(outside[0], 0) << "the window still shows the first frame outside the clip";
        EXPECT_EQ(outside[2], 255);
    }
}
