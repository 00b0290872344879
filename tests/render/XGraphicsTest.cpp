/*
 * Checks the graphics object against two backends: a null device that records states and call
 * counts, and an off-screen OpenGL device whose pixels can be read. The XGraphics tests cover
 * screen scaling, start-up defaults, and the caches that hold back equal states, streams and
 * viewports, together with the state blocks and clip scopes that undo their changes. The
 * KelsuConfigTest fixture writes small binary configuration files and follows them into the
 * simulated desktop's display mode. The remaining tests cover the choice of backend, the fallback
 * when OpenGL cannot start, and the shutdown after a lost context. Several of them inspect the
 * global device pointer, which Create sets.
 */
#include "render/XGraphicsWin32.h"

#include "platform/gfx/GfxDeviceGL.h"
#include "render/XVertexBuffer.h"
#include "support/NullGraphics.h"
#include "support/RecordingMessageSink.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

TEST(XGraphics, ScalesAndTitleSafeRectangleFollowTheScreen)
{
    struct Case {
        int width, height;
        float scaleX, scaleY;
        bool native;
        XTitleSafeRect safe;
    };
    // The scales are relative to 1280 x 720, so 1024 / 1280 = 0.8 and 768 / 720 = 1.0667. The safe
    // rectangle leaves about 7.5 percent on each side, 96 of 1280, and the far margins equal the
    // near ones: 1024 - 77 = 947 and 768 - 57 = 711.
    const Case cases[] = {
        {1280, 720, 1.0f, 1.0f, true, {96, 54, 1184, 666}},
        {1920, 1080, 1.5f, 1.5f, false, {144, 81, 1776, 999}},
        {1024, 768, 0.8f, 1.0666667f, false, {77, 57, 947, 711}},
    };
    for (const Case& c : cases) {
        NullGraphics null(c.width, c.height);
        ASSERT_TRUE(null.Created());
        XGraphics& graphics = null.Graphics();
        EXPECT_FLOAT_EQ(graphics.GetScreenScaleX(), c.scaleX) << c.width;
        EXPECT_FLOAT_EQ(graphics.GetScreenScaleY(), c.scaleY) << c.width;
        EXPECT_EQ(graphics.IsNativeResolution(), c.native) << c.width;
        EXPECT_EQ(graphics.GetTitleSafeRect(), c.safe) << c.width;
        // The aspect ratio stays 16:9 even for the 4:3 size of 1024 x 768.
        EXPECT_FLOAT_EQ(graphics.GetAspectRatio(), 16.0f / 9.0f);
    }
}

TEST(XGraphics, ScreenMatrixMapsViewportPixelsToClipSpace)
{
    NullGraphics null;
    XGraphics& graphics = null.Graphics();
    struct Case {
        int w, h, x, y;
        float px, py, cx, cy;
    };
    const Case cases[] = {
        {1280, 720, 0, 0, 0, 0, -1, 1},          {1280, 720, 0, 0, 1280, 720, 1, -1},
        {1280, 720, 0, 0, 640, 360, 0, 0},       {640, 360, 640, 360, 640, 360, -1, 1},
        {640, 360, 640, 360, 1280, 540, 1, 0},
    };
    for (const Case& c : cases) {
        graphics.SetViewport(c.w, c.h, c.x, c.y);
        const Mat4& m = graphics.GetScreenMatrix();
        // Points are row vectors, so the translation sits in row 3. In the last case x = 1280 lies
        // at the right edge of a viewport that starts at 640 and is 640 wide, which gives 1, and y
        // = 540 lies halfway between 360 and 720, which gives 0. Pixels are therefore screen
        // positions, not offsets into the viewport.
        const float cx = c.px * m.m[0][0] + c.py * m.m[1][0] + m.m[3][0];
        const float cy = c.px * m.m[0][1] + c.py * m.m[1][1] + m.m[3][1];
        EXPECT_FLOAT_EQ(cx, c.cx) << c.px << "," << c.py;
        EXPECT_FLOAT_EQ(cy, c.cy) << c.px << "," << c.py;
    }
}

TEST(XGraphics, SplitScreenViewportsAndRepeatedViewports)
{
    NullGraphics null;
    XGraphics& graphics = null.Graphics();
    struct Case {
        int kind;
        GfxViewport viewport;
        bool quarter;
    };
    // Kinds 1 and 2 are the top and bottom halves, 3 to 6 the quarters row by row. Kind 0 and the
    // out-of-range 7 both give the whole screen.
    const Case cases[] = {
        {1, {0, 0, 1280, 360}, false},   {2, {0, 360, 1280, 360}, false}, {3, {0, 0, 640, 360}, true},
        {4, {640, 0, 640, 360}, true},   {5, {0, 360, 640, 360}, true},   {6, {640, 360, 640, 360}, true},
        {0, {0, 0, 1280, 720}, false},   {7, {0, 0, 1280, 720}, false},
    };
    for (const Case& c : cases) {
        graphics.SetSplitScreenViewport(c.kind);
        GfxViewport device;
        null.Device().GetViewport(device);
        EXPECT_EQ(device, c.viewport) << c.kind;
        EXPECT_EQ(graphics.IsSplitScreenQuarter(), c.quarter) << c.kind;
    }
    // The loop ended on the whole screen, so setting that same viewport again must not cause
    // another device call.
    const uint32_t before = null.Device().CallCount(GfxNullCall::SetViewport);
    graphics.SetViewport(1280, 720, 0, 0);
    EXPECT_EQ(null.Device().CallCount(GfxNullCall::SetViewport), before);
}

TEST(XGraphics, StartUpSendsEveryDefault)
{
    NullGraphics null;
    GfxDeviceNull& device = null.Device();
    // Walks the whole state table, so an entry whose default is not sent at start-up shows up by
    // its index.
    for (int i = 0; i < XRS_COUNT; ++i)
        EXPECT_EQ(device.GetRenderStateValue(g_renderStateTable[i].state), g_renderStateTable[i].defaultValue) << i;
    EXPECT_EQ(device.GetRenderStateValue(GFX_RS_POINTSIZE_MAX), std::bit_cast<uint32_t>(64.0f));
    // The fog density is the plain integer 1, while the point size limit above it is the bit
    // pattern of a float.
    EXPECT_EQ(device.GetRenderStateValue(GFX_RS_FOGDENSITY), 1u);
    EXPECT_EQ(device.GetTextureStageStateValue(0, GFX_TSS_COLOROP), GFX_TOP_MODULATE);
    // Each stage's coordinate index is its own number, so stage 3 reads set 3 once it is enabled;
    // until then only its colour operation keeps it off.
    EXPECT_EQ(device.GetTextureStageStateValue(3, GFX_TSS_TEXCOORDINDEX), 3u);
    EXPECT_EQ(device.GetTextureStageStateValue(3, GFX_TSS_COLOROP), GFX_TOP_DISABLE);
    // Creating the device already presents twice, so a test that counts calls has to take its own
    // starting count or reset the counters.
    EXPECT_EQ(device.CallCount(GfxNullCall::Present), 2u);
    const uint32_t flags = device.GetBehaviourFlags();
    EXPECT_EQ(flags, GFX_CREATE_HARDWARE_VERTEXPROCESSING | GFX_CREATE_MULTITHREADED | GFX_CREATE_PUREDEVICE);
    EXPECT_EQ(device.GetPresentParameters().autoDepthStencilFormat, GFX_FMT_D24S8);
    EXPECT_TRUE(device.GetPresentParameters().windowed);
}

TEST(XGraphics, StartUpFailuresAreShown)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*configure)(GfxNullSettings&);
        const char* text;
    };
    const Case cases[] = {
        {"16-bit desktop", [](GfxNullSettings& s) { s.desktopBitsPerPixel = 16; }, kGraphicsText32Bit},
        {"no backend", [](GfxNullSettings& s) { s.failSystemCreate = true; }, kGraphicsTextInitialize},
        {"no device", [](GfxNullSettings& s) { s.failDeviceCreate = true; }, kGraphicsTextCreateDevice},
    };
    for (const Case& c : cases) {
        RecordingMessageSink sink;
        GfxBackendOptions options;
        c.configure(options.null);
        {
            // The object lives in its own block so that its destructor has run before the boxes
            // are counted: the whole life of a failed start must show exactly one message.
            XGraphicsWin32 graphics(GfxBackend::Null, options);
            EXPECT_FALSE(graphics.Create({{}, 1280, 720})) << c.name;
            EXPECT_EQ(g_pGfxDevice, nullptr) << c.name;
        }
        ASSERT_EQ(sink.Boxes().size(), 1u) << c.name;
        EXPECT_EQ(sink.Boxes()[0].text, c.text);
        EXPECT_EQ(sink.Boxes()[0].style & os::MB_ICONMASK, os::MB_ICONSTOP);
    }
}

TEST(XGraphics, PerfHudAdapterUsesTheReferenceDevice)
{
    GfxNullSettings settings;
    // The second adapter's name and the 1.0 vertex shader version are the differences from a
    // default start, which does ask for a pure device.
    settings.adapters = {"Plain adapter", "NVIDIA PerfHUD"};
    settings.vertexShaderVersion = GfxVertexShaderVersion(1, 0);
    NullGraphics null(1280, 720, settings);
    EXPECT_FALSE(null.Graphics().IsPureDevice());
    EXPECT_EQ(null.Device().GetBehaviourFlags() & GFX_CREATE_PUREDEVICE, 0u);
}

TEST(XGraphics, BeginSceneClearsColourDepthAndStencil)
{
    NullGraphics null;
    // The components lie outside 0 to 1 on purpose: -2 becomes 0 and 3 becomes 1. The green 0.5 is
    // 127.5 of 255 and rounds up to 0x80.
    null.Graphics().BeginScene(XColorFloat(1.0f, 0.5f, -2.0f, 3.0f));
    EXPECT_TRUE(null.Device().IsInScene());
    GfxSurface* target = nullptr;
    // The surface obtained here has to be released again, and unlocked before that.
    ASSERT_EQ(null.Device().GetRenderTarget(0, &target), GFX_OK);
    GfxLockedRect rect;
    target->LockRect(rect, nullptr, 0);
    uint32_t pixel;
    std::memcpy(&pixel, rect.bits, 4);
    EXPECT_EQ(pixel, 0xFFFF8000u);  // each channel clamped and rounded
    target->UnlockRect();
    target->Release();
    null.Graphics().EndScene();
    null.Graphics().Present();
    EXPECT_FALSE(null.Device().IsInScene());
}

TEST(XGraphics, EqualStatesNeverReachTheDevice)
{
    NullGraphics null;
    XGraphics& graphics = null.Graphics();
    GfxDeviceNull& device = null.Device();
    // Start-up has already sent the defaults, so the counters must be cleared before the calls
    // below mean anything.
    device.ResetCounts();
    // This value and the next already hold from start-up, so the cache drops both calls.
    graphics.SetRenderState(XRS_ZENABLE, 1);
    graphics.SetTextureStageState(0, XTSS_COLOROP, GFX_TOP_MODULATE);
    EXPECT_EQ(device.CallCount(GfxNullCall::SetRenderState), 0u);
    EXPECT_EQ(device.CallCount(GfxNullCall::SetTextureStageState), 0u);
    graphics.SetRenderState(XRS_ZENABLE, 0);
    graphics.SetRenderState(XRS_ZENABLE, 0);
    // Two equal calls after a real change add up to one device call.
    EXPECT_EQ(device.CallCount(GfxNullCall::SetRenderState), 1u);
    EXPECT_EQ(device.GetRenderStateValue(GFX_RS_ZENABLE), 0u);
    graphics.SetNegatedPointSize(2.5f);
    EXPECT_EQ(device.GetRenderStateValue(GFX_RS_POINTSIZE), std::bit_cast<uint32_t>(-2.5f));
    // Samplers are not cached.
    graphics.SetSamplerLinear(1);
    graphics.SetSamplerLinear(1);
    // Each call sends three sampler states, so two identical calls make six.
    EXPECT_EQ(device.CallCount(GfxNullCall::SetSamplerState), 6u);
    EXPECT_EQ(device.GetSamplerStateValue(1, GFX_SAMP_MIPFILTER), GFX_TEXF_LINEAR);
}

TEST(XGraphics, StateBlocksRestoreWhatTheyChanged)
{
    NullGraphics null;
    XGraphics& graphics = null.Graphics();
    GfxDeviceNull& device = null.Device();
    // False means that a new block has started and the caller has its states to set; true means
    // the same block is still active with its states in place.
    EXPECT_FALSE(graphics.SetRenderStateBlock(1));
    graphics.SetRenderState(XRS_CULLMODE, GFX_CULL_NONE);
    graphics.SetRenderState(XRS_CULLMODE, GFX_CULL_CCW);  // two changes: the first old value wins
    graphics.SetRenderState(XRS_ZWRITEENABLE, 1);          // equal: not logged
    graphics.SetTextureStageState(2, XTSS_COLOROP, GFX_TOP_ADD);
    // The cull mode counts once although it changed twice, and the stage state is the second
    // entry. Logging the cull mode again would add nothing, since only the value from before the
    // block is restored.
    EXPECT_EQ(graphics.GetLoggedChangeCount(), 2);
    EXPECT_TRUE(graphics.SetRenderStateBlock(1));  // re-entered: still recording
    // A change made after re-entering goes into the same log, so leaving the block undoes it too.
    graphics.SetRenderState(XRS_FOGENABLE, 1);
    EXPECT_FALSE(graphics.SetRenderStateBlock(2));  // restores block 1, starts block 2
    // Back to the value from before the block, not to the intermediate one.
    EXPECT_EQ(device.GetRenderStateValue(GFX_RS_CULLMODE), GFX_CULL_CW);
    EXPECT_EQ(device.GetRenderStateValue(GFX_RS_FOGENABLE), 0u);
    EXPECT_EQ(device.GetTextureStageStateValue(2, GFX_TSS_COLOROP), GFX_TOP_DISABLE);
    EXPECT_EQ(graphics.GetRenderStateBlock(), 2);
    EXPECT_EQ(graphics.GetLoggedChangeCount(), 0);
    // Block 0 stands for no block: it restores block 2 and starts nothing new.
    graphics.SetRenderStateBlock(0);
    EXPECT_EQ(graphics.GetRenderStateBlock(), 0);
}

TEST(XGraphics, StateBlockLogCannotOverflow)
{
    NullGraphics null;
    XGraphics& graphics = null.Graphics();
    graphics.SetRenderStateBlock(14);
    // Successive rounds use different values, so the cache cannot filter the repeats out. The log
    // stays bounded because a state already logged takes no second entry, however many of the 200
    // rounds follow.
    for (int round = 0; round < 200; ++round)
        for (int i = 0; i < XRS_COUNT; ++i)
            graphics.SetRenderState(i, static_cast<uint32_t>(round + 1000));
    // Stage states share the same log: 8 stages with 50 changes each would be 400 entries if every
    // change were kept.
    for (int stage = 0; stage < 8; ++stage)
        for (int round = 0; round < 50; ++round)
            graphics.SetTextureStageState(stage, XTSS_ALPHAARG1, static_cast<uint32_t>(round + 100));
    EXPECT_LE(graphics.GetLoggedChangeCount(), XGraphics::kChangeLogSize);
    graphics.RestoreRenderStates();
    // Each state must be back at its default. An entry dropped to save space would leave one of
    // the values from 1000 upwards on the device.
    for (int i = 0; i < XRS_COUNT; ++i)
        EXPECT_EQ(null.Device().GetRenderStateValue(g_renderStateTable[i].state), g_renderStateTable[i].defaultValue)
            << i;
    EXPECT_EQ(null.Device().GetTextureStageStateValue(5, GFX_TSS_ALPHAARG1), GFX_TA_TEXTURE);
}

TEST(XGraphics, BlendPresets)
{
    struct Case {
        int kind;
        uint32_t blend, src, dest;
    };
    // Kind 0 is ordinary alpha blending and kind 1 adds the source weighted by its alpha. Kind 2
    // only darkens what is there by the source's alpha, and kind 3 adds without a weight.
    const Case cases[] = {{0, 1, GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA},
                          {1, 1, GFX_BLEND_SRCALPHA, GFX_BLEND_ONE},
                          {2, 1, GFX_BLEND_ZERO, GFX_BLEND_INVSRCALPHA},
                          {3, 1, GFX_BLEND_ONE, GFX_BLEND_ONE}};
    for (const Case& c : cases) {
        // A fresh device for each kind, so no case can pass on states left by the one before.
        NullGraphics null;
        null.Graphics().SetBlendMode(c.kind, false);
        GfxDeviceNull& device = null.Device();
        EXPECT_EQ(device.GetRenderStateValue(GFX_RS_ALPHABLENDENABLE), c.blend);
        EXPECT_EQ(device.GetRenderStateValue(GFX_RS_SRCBLEND), c.src) << c.kind;
        EXPECT_EQ(device.GetRenderStateValue(GFX_RS_DESTBLEND), c.dest) << c.kind;
        EXPECT_EQ(device.GetRenderStateValue(GFX_RS_ZWRITEENABLE), 0u);
        EXPECT_EQ(device.GetRenderStateValue(GFX_RS_ALPHAFUNC), GFX_CMP_GREATER);
        // Kind -1 turns blending off. It must also bring depth writes back and end the alpha test,
        // or opaque geometry drawn next would leave no depth.
        null.Graphics().SetBlendMode(-1, false);
        EXPECT_EQ(device.GetRenderStateValue(GFX_RS_ALPHABLENDENABLE), 0u);
        EXPECT_EQ(device.GetRenderStateValue(GFX_RS_ZWRITEENABLE), 1u);
        EXPECT_EQ(device.GetRenderStateValue(GFX_RS_ALPHATESTENABLE), 0u);
    }
}

TEST(XGraphics, UserMemoryDrawsForgetTheBoundStreams)
{
    NullGraphics null;
    XGraphics& graphics = null.Graphics();
    GfxDeviceNull& device = null.Device();
    // Declared after the graphics object, so it is destroyed first, while the device still exists.
    XVertexBuffer buffer(16, 4, true);
    graphics.SetStreamSource(0, &buffer);
    graphics.SetStreamSource(0, &buffer);
    // Binding the same buffer twice reaches the device once.
    EXPECT_EQ(device.CallCount(GfxNullCall::SetStreamSource), 1u);
    EXPECT_EQ(device.GetBoundStream(0).stride, 16u);
    graphics.BeginScene(XColorFloat(0, 0, 0, 1));
    // Twelve floats are 48 bytes, exactly the three vertices of 16 bytes that one triangle reads.
    const float vertices[12] = {};
    graphics.DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, vertices, 16);
    graphics.SetStreamSource(0, &buffer);
    // Drawing from user memory replaces what the device has on stream 0. The cached binding has to
    // be forgotten with it, or this call would be dropped as a repeat and later draws would have
    // no buffer.
    EXPECT_EQ(device.CallCount(GfxNullCall::SetStreamSource), 2u);
    EXPECT_EQ(device.GetBoundStream(0).buffer, buffer.GetD3DBuffer());
    graphics.EndScene();
    graphics.ClearBindings();
    EXPECT_EQ(device.GetBoundStream(0).buffer, nullptr);
}

namespace {

// Gives each test its own temporary folder and the helpers to write a configuration and look at
// the simulated desktop.
class KelsuConfigTest : public ::testing::Test {
protected:
    // The desktop the backend's system has now; the untouched one before it was started.
    static GfxNullSettings Desktop(const XGraphicsWin32& graphics)
    {
        // There is no system until something has started the backend, and then the default
        // settings stand for the desktop. The cast is valid only for objects made with the null
        // backend, as they are in this fixture's tests.
        GfxSystem* system = graphics.GetSystem();
        return system ? static_cast<GfxSystemNull*>(system)->Settings() : GfxNullSettings();
    }

    // Writes "kelsu.cfg" with the given fields and reads it back through a fresh object.
    void Load(XGraphicsWin32& graphics, int32_t width, int32_t height, int extra, uint8_t fullScreen = 1)
    {
        // The layout is the width in bytes 0 to 3 and the height in bytes 4 to 7, in the machine's
        // byte order. Extra bytes follow: the first is the full-screen flag and the others are
        // zero.
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &width, 4);
        std::memcpy(bytes.data() + 4, &height, 4);
        for (int i = 0; i < extra; ++i)
            bytes.push_back(static_cast<char>(i == 0 ? fullScreen : 0));
        m_folder.WriteFile("Kelsu/kelsu.cfg", bytes);
        // The folder has to be set before LoadConfig, which looks for the file there.
        graphics.SetUserFolder(m_folder.EnginePath("Kelsu").c_str());
        graphics.LoadConfig();
    }

    TempFolder m_folder;
};

} // namespace

TEST_F(KelsuConfigTest, SizesOfEightAndNineBytesAreRead)
{
    struct Case {
        const char* name;
        int32_t width, height;
        int extra;
        uint8_t fullScreenByte;
        int wantWidth, wantHeight;
        bool wantFullScreen, wantSwitch;
    };
    // The desktop is 1280 x 1024.
    const Case cases[] = {
        {"8 bytes keeps full screen", 1024, 768, 0, 0, 1024, 768, true, true},
        {"9 bytes with zero runs windowed", 1024, 768, 1, 0, 1024, 768, false, false},
        {"9 bytes with one", 1024, 768, 1, 1, 1024, 768, true, true},
        {"10 bytes is ignored", 1024, 768, 2, 0, 0, 0, true, false},
        {"only the height differs", 1280, 720, 0, 0, 1280, 720, true, false},
        {"zero width is ignored", 0, 768, 0, 0, 0, 0, true, false},
        {"negative size is ignored", -5, -5, 1, 0, 0, 0, true, false},
    };
    // Files of 8 or 9 bytes with a positive size are taken; the others leave the size at 0 and
    // full screen on. The desktop is switched only for a full-screen size, and 1280 x 720 on a
    // desktop of 1280 x 1024 shows that a different height alone does not cause it.
    for (const Case& c : cases) {
        XGraphicsWin32 graphics(GfxBackend::Null);
        Load(graphics, c.width, c.height, c.extra, c.fullScreenByte);
        EXPECT_EQ(graphics.HasConfig(), c.wantWidth != 0) << c.name;
        EXPECT_EQ(graphics.GetConfigWidth(), c.wantWidth) << c.name;
        EXPECT_EQ(graphics.GetConfigHeight(), c.wantHeight) << c.name;
        EXPECT_EQ(graphics.GetConfigFullScreen(), c.wantFullScreen) << c.name;
        EXPECT_EQ(graphics.IsDisplayModeChanged(), c.wantSwitch) << c.name;
        EXPECT_EQ(Desktop(graphics).desktopWidth, c.wantSwitch ? 1024u : 1280u) << c.name;
        // Closing the render window puts the desktop back.
        graphics.OnRenderWindowClose();
        EXPECT_EQ(Desktop(graphics).desktopWidth, 1280u) << c.name;
        EXPECT_EQ(Desktop(graphics).desktopHeight, 1024u) << c.name;
    }
}

TEST_F(KelsuConfigTest, RefusedDisplayModeIsNotApplied)
{
    GfxBackendOptions options;
    // The simulated system refuses each mode change, so the object must not record a switch that
    // it would later try to undo.
    options.null.acceptDisplayModes = false;
    XGraphicsWin32 graphics(GfxBackend::Null, options);
    Load(graphics, 1024, 768, 0);
    EXPECT_FALSE(graphics.IsDisplayModeChanged());
    EXPECT_EQ(Desktop(graphics).desktopWidth, 1280u);
}

TEST_F(KelsuConfigTest, MissingFileKeepsTheDefaults)
{
    XGraphicsWin32 graphics(GfxBackend::Null);
    // The folder does not exist, so reading fails and the defaults stay: no configuration, full
    // screen on.
    graphics.SetUserFolder(m_folder.EnginePath("nowhere").c_str());
    graphics.LoadConfig();
    EXPECT_FALSE(graphics.HasConfig());
    EXPECT_TRUE(graphics.GetConfigFullScreen());
}

TEST(XGraphicsWin32, LoadingScreenFlag)
{
    NullGraphics null;
    XGraphicsWin32& graphics = null.Graphics();
    EXPECT_FALSE(graphics.IsLoadingScreenActive());
    graphics.BeginLoadingScreen();
    EXPECT_TRUE(graphics.IsLoadingScreenActive());
    // Beginning the loading screen records the calling thread along with the flag.
    EXPECT_EQ(graphics.loadingThreadId, app::GetCurrentThreadId());
    graphics.EndLoadingScreen();
    EXPECT_FALSE(graphics.IsLoadingScreenActive());
    // Showing it raises the flag too, without a begin before it.
    graphics.ShowLoadingScreen();
    EXPECT_TRUE(graphics.IsLoadingScreenActive());
}

TEST_F(KelsuConfigTest, ConfigReadBeforeStartUpSharesTheBackend)
{
    XGraphicsWin32 graphics(GfxBackend::Null);
    // Reading the configuration already starts the backend's system and switches the desktop.
    // Create must go on with that same system: a new one would lose the switched mode, and closing
    // the window could not restore 1280.
    Load(graphics, 1024, 768, 0);
    ASSERT_TRUE(graphics.Create({{}, 1024, 768}));
    EXPECT_TRUE(graphics.IsDisplayModeChanged());
    graphics.OnRenderWindowClose();
    EXPECT_EQ(Desktop(graphics).desktopWidth, 1280u);
}

namespace {

// Kept at namespace scope so that the close hook can count without capturing anything. The test
// that uses it sets it to zero first.
int g_closeCount = 0;

} // namespace

TEST(XGraphicsWin32, OpenGLWithoutAWindowDrawsOffScreen)
{
    // The display is headless here, so OpenGL takes its EGL form.
    XGraphicsWin32 graphics(GfxBackend::OpenGL);
    ASSERT_TRUE(graphics.Create({{}, 320, 200}));
    EXPECT_EQ(graphics.GetBackend(), GfxBackend::OpenGL);
    // Asks for the real type of the device, because Create can also succeed with the null device
    // in its place.
    ASSERT_NE(dynamic_cast<GfxDeviceGL*>(g_pGfxDevice), nullptr);
    XColorFloat blue;
    blue.b = blue.a = 1.0f;
    graphics.BeginScene(blue);
    graphics.EndScene();
    graphics.Present();
    EXPECT_EQ(g_pGfxDevice->TestCooperativeLevel(), GFX_OK);
    // The frame reached the back buffer.
    GfxSurface* backBuffer = nullptr;
    // The read-back takes its own reference to the surface, which is given up at the end after
    // unlocking.
    ASSERT_EQ(g_pGfxDevice->GetRenderTarget(0, &backBuffer), GFX_OK);
    EXPECT_EQ(backBuffer->GetDesc().width, 320u);
    GfxLockedRect locked;
    ASSERT_EQ(backBuffer->LockRect(locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
    uint32_t pixel = 0;
    std::memcpy(&pixel, locked.bits, 4);
    // Opaque blue in ARGB order: alpha FF, red 00, green 00, blue FF.
    EXPECT_EQ(pixel, 0xFF0000FFu);
    backBuffer->UnlockRect();
    backBuffer->Release();
}

TEST(XGraphicsWin32, OpenGLThatCannotStartFallsBackToNullWithTheReason)
{
    RecordingMessageSink sink;
    GfxBackendOptions options;
    options.gl.windowOf = [](uint64_t) -> void* { return nullptr; };  // the window has no SDL form
    XGraphicsWin32 graphics(GfxBackend::OpenGL, options);
    // Create still succeeds, so the caller has to ask GetBackend to learn which device it got. The
    // reason reaches the user in a single message box.
    ASSERT_TRUE(graphics.Create({{}, 320, 200}));
    EXPECT_EQ(graphics.GetBackend(), GfxBackend::Null);
    EXPECT_NE(dynamic_cast<GfxDeviceNull*>(g_pGfxDevice), nullptr);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].text.find("No window to draw into"), std::string::npos) << sink.Boxes()[0].text;
}

TEST(XGraphicsWin32, ALostOpenGLContextClosesTheGameOnce)
{
    RecordingMessageSink sink;
    g_closeCount = 0;
    // The hooks are static and outlive the graphics object, so they are cleared again at the end
    // of the test. Otherwise later tests would run this one's counter.
    XGraphicsWin32::SetRenderWindowHooks(nullptr, [] { ++g_closeCount; });
    {
        XGraphicsWin32 graphics(GfxBackend::OpenGL);
        ASSERT_TRUE(graphics.Create({{}, 320, 200}));
        auto* device = dynamic_cast<GfxDeviceGL*>(g_pGfxDevice);
        ASSERT_NE(device, nullptr);
        device->SimulateContextLoss("the GPU stopped answering");
        // Three frames run on the lost context, and each may notice the loss, yet the close hook
        // and the message box must come once.
        for (int frame = 0; frame < 3; ++frame) {
            graphics.BeginScene(XColorFloat());
            graphics.EndScene();
            graphics.Present();
        }
        EXPECT_EQ(g_closeCount, 1);
        // The game thread's loop ends: its queue holds the quit message.
        app::Message message;
        // The peek leaves the message in the queue, so GetMessage still finds it and returns
        // false, which is what ends a message loop.
        ASSERT_TRUE(app::PeekMessage(message, false));
        EXPECT_FALSE(app::GetMessage(message));
        app::EndThreadMessages();
    }
    XGraphicsWin32::SetRenderWindowHooks(nullptr, nullptr);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].text.find("the GPU stopped answering"), std::string::npos) << sink.Boxes()[0].text;
}

TEST(XGraphics, ClipRectanglesNarrowNestAndRestoreTheDevice)
{
    NullGraphics null;
    XGraphics& graphics = null.Graphics();
    GfxDeviceNull& device = null.Device();
    // Reads the rectangle from the device itself, so the checks do not depend on what the graphics
    // object believes it has set.
    auto scissor = [&] {
        GfxRect rect;
        device.GetScissorRect(rect);
        return rect;
    };
    const GfxRect whole{0, 0, 1280, 720};
    ASSERT_EQ(scissor(), whole);
    ASSERT_EQ(device.GetRenderStateValue(GFX_RS_SCISSORTESTENABLE), 0u);
    {
        const XClipScope outer(100, 200, 400, 300);
        EXPECT_TRUE(graphics.IsClipping());
        EXPECT_EQ(device.GetRenderStateValue(GFX_RS_SCISSORTESTENABLE), 1u);
        // A scope takes a position and a size, while the device rectangle holds edges: 100 + 400 =
        // 500 and 200 + 300 = 500.
        EXPECT_EQ(scissor(), (GfxRect{100, 200, 500, 500}));
        {
            // Inside another clip, only the overlap; past the screen's edge, only the screen.
            const XClipScope inner(450, 450, 1000, 1000);
            // The inner scope would reach 1450 on both axes, and the outer one cuts it to 500.
            EXPECT_EQ(scissor(), (GfxRect{450, 450, 500, 500}));
            {
                const XClipScope apart(0, 0, 50, 50);
                const GfxRect empty = scissor();
                // Clips that do not meet give a rectangle of zero width. Falling back to no
                // clipping would draw over the whole screen instead.
                EXPECT_EQ(empty.right - empty.left, 0) << "no overlap draws nothing";
            }
            // Ending a scope brings back the rectangle around it, already narrowed, not the size
            // that was first asked for.
            EXPECT_EQ(scissor(), (GfxRect{450, 450, 500, 500}));
        }
        EXPECT_EQ(scissor(), (GfxRect{100, 200, 500, 500}));
        // The scissor test stays on until the outermost scope ends; turning it off with an inner
        // one would leave the rest of the outer scope unclipped.
        EXPECT_EQ(device.GetRenderStateValue(GFX_RS_SCISSORTESTENABLE), 1u);
    }
    EXPECT_FALSE(graphics.IsClipping());
    EXPECT_EQ(device.GetRenderStateValue(GFX_RS_SCISSORTESTENABLE), 0u);
    EXPECT_EQ(scissor(), whole);

    // A viewport that does not start at the corner moves the rectangle with it.
    graphics.SetSplitScreenViewport(6);
    {
        const XClipScope clip(-10, 20, 100, 1000);
        // The viewport starts at (640, 360) and is 640 x 360. The left edge -10 is cut to 0 and
        // gives 640, while the right edge -10 + 100 = 90 gives 730. The top is 360 + 20 = 380, and
        // the bottom 1020 is cut to 360, which gives 720.
        EXPECT_EQ(scissor(), (GfxRect{640, 380, 730, 720}));
    }
    graphics.SetSplitScreenViewport(0);
    // With the full viewport set again and no scope open, the device's rectangle must cover the
    // whole screen.
    EXPECT_EQ(scissor(), whole);
}
