#pragma once
// XGraphics, the engine's one way to the graphics device, and the render-state cache every
// renderer sets device state through. Render states, texture-stage states, textures and
// vertex streams reach the device only when they change; a numbered state block records
// what a renderer changes so that it can all be undone at once. The object also keeps the
// viewport with its screen matrix (pixels to clip space), the title-safe rectangle and the
// factors that scale the 1280 x 720 design resolution to the real one.
// XGraphicsWin32 (its own header) starts the device up; this class does the rest. Exactly one
// exists, reached through g_pGraphics; everything runs on the game thread.

#include "core/TArray.h"
#include "core/XColor.h"
#include "core/XGlobalManagers.h"
#include "core/XMatrix.h"
#include "core/XVector.h"
#include "platform/app/WindowHandle.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>

class XVertexBufferBase;
class XIndexBufferBase;

// Indices of the engine render-state table; their device states and defaults are in the table.
enum XRenderStateIndex : int {
    XRS_ALPHABLENDENABLE = 0,
    XRS_ALPHATESTENABLE = 1,
    XRS_ALPHAREF = 2,
    XRS_ALPHAFUNC = 3,
    XRS_SRCBLEND = 4,
    XRS_DESTBLEND = 5,
    XRS_ZENABLE = 6,
    XRS_ZWRITEENABLE = 7,
    XRS_CULLMODE = 8,
    XRS_STENCILENABLE = 9,
    XRS_POINTSPRITEENABLE = 10,
    XRS_STENCILFAIL = 11,
    XRS_STENCILZFAIL = 12,
    XRS_STENCILPASS = 13,
    XRS_STENCILFUNC = 14,
    XRS_STENCILREF = 15,
    XRS_STENCILMASK = 16,
    XRS_STENCILWRITEMASK = 17,
    XRS_COLORWRITEENABLE = 18,
    XRS_MULTISAMPLEANTIALIAS = 19,
    XRS_DEPTHBIAS = 20,
    XRS_LIGHTING = 21,
    XRS_SHADEMODE = 22,
    XRS_NORMALIZENORMALS = 23,
    XRS_SPECULARENABLE = 24,
    XRS_AMBIENTMATERIALSOURCE = 25,
    XRS_DIFFUSEMATERIALSOURCE = 26,
    XRS_SPECULARMATERIALSOURCE = 27,
    XRS_EMISSIVEMATERIALSOURCE = 28,
    XRS_FOGENABLE = 29,
    XRS_FOGCOLOR = 30,
    XRS_TEXTUREFACTOR = 31,
    XRS_AMBIENT = 32,
    XRS_FOGTABLEMODE = 33,
    XRS_FOGDENSITY = 34,
    XRS_POINTSIZE = 35,
    XRS_POINTSIZE_MAX = 36,
    XRS_COUNT = 37,
};

// Indices of the texture-stage map.
enum XTextureStageIndex : int {
    XTSS_TEXTURETRANSFORMFLAGS = 0,
    XTSS_TEXCOORDINDEX = 1,
    XTSS_COLOROP = 2,
    XTSS_COLORARG1 = 3,
    XTSS_COLORARG2 = 4,
    XTSS_ALPHAOP = 5,
    XTSS_ALPHAARG1 = 6,
    XTSS_ALPHAARG2 = 7,
    XTSS_COUNT = 8,
};

struct XRenderStateEntry {
    GfxRenderState state;
    uint32_t defaultValue;
};
extern const XRenderStateEntry g_renderStateTable[XRS_COUNT];
extern const GfxTextureStageState g_textureStageMap[XTSS_COUNT];

constexpr int kDesignWidth = 1280;
constexpr int kDesignHeight = 720;

// Where the device draws: the window it lies over and the size of its client area.
struct XGraphicsWindow {
    app::WindowHandle parent;
    int width = kDesignWidth;
    int height = kDesignHeight;
};

struct XTitleSafeRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const XTitleSafeRect&) const = default;
};

class XGraphics;

// Buffers that a layer above keeps for drawing through the device, let go when the device is
// released. One registers with the graphics object current when it is made (g_pGraphics) and
// leaves it when it goes first.
class XDeviceBuffers {
public:
    XDeviceBuffers(const XDeviceBuffers&) = delete;
    XDeviceBuffers& operator=(const XDeviceBuffers&) = delete;
    virtual void ReleaseBuffers() = 0;

protected:
    XDeviceBuffers();
    ~XDeviceBuffers();

private:
    friend class XGraphics;
    XGraphics* m_device = nullptr;
};

class XGraphics {
public:
    static constexpr int kTextureStageCount = 8;
    static constexpr int kStreamCount = 16;
    static constexpr int kChangeLogSize = 2048;

    XGraphics();
    XGraphics(const XGraphics&) = delete;
    XGraphics& operator=(const XGraphics&) = delete;

    // the device operations, in the order callers rely on
    virtual ~XGraphics();
    virtual bool Create(const XGraphicsWindow& window);
    virtual bool IsLoadingScreenActive() const { return false; }
    // Clears colour, depth (1.0) and stencil (0), then begins the scene.
    virtual void BeginScene(const XColorFloat& colour);
    virtual void EndScene();
    // A colour as 0xAARRGGBB, each channel clamped to 0..1 and rounded.
    static uint32_t PackColour(const XColorFloat& colour);
    // Between BeginScene and EndScene.
    bool IsInScene() const { return m_bInScene; }
    virtual void Present();
    virtual void SetSplitScreenViewport(int kind);
    virtual void ShowCursor(bool) {}
    virtual bool GetDisplayMode(int&, int&) { return false; }
    virtual bool SetDisplayMode(int, int) { return false; }
    virtual bool IsDisplayModeChanged() const { return false; }
    virtual bool RestoreDisplayMode() { return false; }
    virtual void LoadConfig() {}

    // viewport and screen
    void SetViewport(int width, int height, int x, int y);
    void ResetViewport();
    const Mat4& GetScreenMatrix() const { return m_screenMatrix; }
    const GfxViewport& GetViewport() const { return m_viewport; }
    int GetScreenWidth() const { return m_nScreenWidth; }
    int GetScreenHeight() const { return m_nScreenHeight; }
    const XTitleSafeRect& GetTitleSafeRect() const { return m_titleSafeRect; }
    float GetAspectRatio() const { return m_fAspectRatio; }
    void SetAspectRatio(float ratio) { m_fAspectRatio = ratio; }
    bool IsNativeResolution() const { return isNativeResolution; }
    float GetScreenScaleX() const { return screenScaleX; }
    float GetScreenScaleY() const { return screenScaleY; }
    int GetSplitScreenKind() const { return m_nSplitScreenKind; }
    // The clear colour of the scene begun last, as 0xAARRGGBB.
    uint32_t GetClearColour() const { return m_clearColour; }
    bool IsSplitScreenQuarter() const { return m_bSplitScreenQuarter; }
    // Sets the screen size and everything derived from it: title-safe rectangle and scales.
    void SetScreenSize(int width, int height);

    // transforms: kept here and handed to the device
    void SetTransform(GfxTransformState state, const Mat4& matrix);
    const Mat4& GetTransform(GfxTransformState state) const;

    // render-state cache
    void SetRenderState(int index, uint32_t value);
    void SetRenderStateFloat(int index, float value);
    void SetNegatedPointSize(float size);
    uint32_t GetRenderState(int index) const;
    void SetTextureStageState(int stage, int index, uint32_t value);
    uint32_t GetTextureStageState(int stage, int index) const;
    void SetSamplerState(int sampler, int index, uint32_t value);
    void SetSamplerAddressMode(int sampler, uint32_t mode, bool alsoW);
    void SetSamplerLinear(int sampler);
    void SetShadowSampler(int sampler, bool point);
    void SetTexture(int stage, GfxBaseTexture* texture);
    void SetStreamSource(int stream, XVertexBufferBase* buffer);
    void SetStreamSourceOffset(int stream, XVertexBufferBase* buffer, int offsetBytes, int stride);
    void SetIndices(XIndexBufferBase* buffer);
    void SetFVF(uint32_t fvf);
    void SetVertexDeclaration(GfxVertexDeclaration* declaration);
    void ClearBindings();
    // Sends every default to the device and forgets the caches and the block.
    void ResetDeviceStates();

    // drawing
    void DrawPrimitive(GfxPrimitiveType type, int firstVertex, int primitiveCount);
    void DrawIndexedPrimitive(GfxPrimitiveType type, int baseVertex, int vertexCount, int primitiveCount,
                              int startIndex);
    void DrawPrimitiveUP(GfxPrimitiveType type, int primitiveCount, const void* vertices, int stride);
    void DrawIndexedPrimitiveUP(GfxPrimitiveType type, int minIndex, int vertexCount, int primitiveCount,
                                const void* indices, GfxFormat indexFormat, const void* vertices, int stride);

    // A pre-transformed rectangle in back-buffer pixels in one colour (0xAARRGGBB), untextured;
    // blended by its alpha when 'blend' is set, else opaque.
    void DrawScreenQuad(float x, float y, float width, float height, uint32_t colour, bool blend);
    // Screen-space drawing in the 1280 x 720 layout, between BeginScene and EndScene
    // (XGraphicsScreen.cpp). 'mirror' 1 mirrors U, 2 mirrors V; 'rotation' (radians) turns the
    // shape about its centre; 'texture' null draws plain colour. A device failure draws nothing.
    void DrawTexturedQuad(float x, float y, float width, float height, uint32_t colour, GfxBaseTexture* texture,
                          bool alphaBlend, float depth = 0.0f, float rotation = 0.0f, int mirror = 0);
    // A map icon: the textured quad, and when 'selected' a light frame of kMapSelectionFrame
    // pixels around it, so the icon the map screen highlights stands out from the others.
    static constexpr float kMapSelectionFrame = 6.0f;
    void DrawMapQuad(float x, float y, float width, float height, uint32_t colour, GfxBaseTexture* texture,
                     bool alphaBlend, bool selected);
    // Cell (column, row) of a texture divided into columns x rows equal cells.
    void DrawSpriteCell(float x, float y, float width, float height, uint32_t colour, GfxBaseTexture* texture,
                        bool alphaBlend, int columns, int rows, int column, int row, float depth = 0.0f,
                        float rotation = 0.0f, int mirror = 0);
    // A nine-slice frame over the texture's 3 x 3 grid of equal thirds.
    void DrawFrame(float x, float y, float width, float height, float borderWidth, float borderHeight,
                   uint32_t colour, GfxBaseTexture* texture, bool alphaBlend, float depth = 0.0f,
                   float rotation = 0.0f, int mirror = 0);
    void DrawLine2D(float x0, float y0, float x1, float y1, uint32_t colour);
    // A world-space line with the current transforms.
    void DrawLine3D(const Vec3& from, const Vec3& to, uint32_t colour);
    // The split-screen adjustment of a screen-space rectangle: x and width shrink with a
    // viewport narrower than the screen, y and height with a shorter one.
    void AdjustForViewport(float& x, float& y, float& width, float& height) const;

    // clipping
    // What PushClipRect replaced: whether draws were clipped, and the device's rectangle.
    struct XClipState {
        bool enabled = false;
        GfxRect rect;
    };
    // Keeps later draws inside a rectangle of viewport pixels (those the screen matrix maps),
    // narrowed to the viewport and to a clip already set; an empty overlap draws nothing.
    // Answers what it replaced, for RestoreClip.
    XClipState PushClipRect(int x, int y, int width, int height);
    void RestoreClip(const XClipState& previous);
    bool IsClipping() const { return m_bClipping; }

    // presets
    // 'kind' is the blend mode minus one: -1 none, 0 modulated, 1 additive, 2 subtractive, 3 one.
    void SetBlendMode(int kind, bool zWrite);
    void SetUntexturedStageStates();
    void SetDetailStage(int stage, int sampler, bool additiveAlpha);

    // state blocks
    // True when 'id' is the current block (its states are still set); otherwise restores the
    // current block, starts recording 'id' (0: none) and returns false.
    bool SetRenderStateBlock(int id);
    void RestoreRenderStates();
    int GetRenderStateBlock() const { return m_nRenderStateBlock; }
    int GetLoggedChangeCount() const { return m_nLoggedChanges; }

    // the screen, read by the shell's input and the camera
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    float m_fAspectRatio = 16.0f / 9.0f;
    bool isNativeResolution = false;  // both scale factors exactly 1
    float screenScaleX = 1.0f;        // width / 1280
    float screenScaleY = 1.0f;        // height / 720
    float glowDepthLimit = 0.0f;      // written by the glow pass, read by the glow effect
    // The parameter blocks of the draws before and after the current one (render meshes set
    // them between their materials), so effects can keep state that the neighbours share.
    const void* previousEffectBlock = nullptr;
    const void* nextEffectBlock = nullptr;
    // Set to make effects unbind their textures after every draw, even between draws that
    // share a block.
    bool unbindEffectTextures = false;

protected:
    void LogChange(int32_t packedIndex, uint32_t oldValue);
    void ComputeTitleSafeRect();

    GfxSystem* m_pSystem = nullptr;
    GfxBaseTexture* m_textureCache[kTextureStageCount] = {};
    XVertexBufferBase* m_streamCache[kStreamCount] = {};
    XTitleSafeRect m_titleSafeRect;
    GfxViewport m_viewport;
    Mat4 m_screenMatrix;
    Mat4 m_transforms[GFX_TS_COUNT];
    int m_nRenderStateBlock = 0;
    bool m_bRecording = false;
    int m_nLoggedChanges = 0;
    int m_nSplitScreenKind = 0;
    bool m_bSplitScreenQuarter = false;
    uint32_t m_clearColour = 0xFF000000u;
    bool m_bInScene = false;
    bool m_bClipping = false;

private:
    struct LoggedChange {
        int32_t packedIndex;
        uint32_t oldValue;
    };

    uint32_t m_renderStates[XRS_COUNT] = {};
    uint32_t m_stageStates[kTextureStageCount][XTSS_COUNT] = {};
    // Only the first change of each state inside a block is logged: restoring replays the log
    // newest first, so later entries of the same state never decide the outcome. That bounds
    // the log by the number of states and it cannot overflow.
    bool m_renderStateLogged[XRS_COUNT] = {};
    bool m_stageStateLogged[kTextureStageCount][XTSS_COUNT] = {};
    LoggedChange m_changeLog[kChangeLogSize] = {};
    friend class XDeviceBuffers;
    TArray<XDeviceBuffers*> m_deviceBuffers;
};

// A clip rectangle for the draws of one scope (XGraphics::PushClipRect), and what was set
// before it back when the scope ends. Nothing without a graphics object.
class XClipScope {
public:
    XClipScope(int x, int y, int width, int height)
        : m_graphics(g_pGraphics)
    {
        if (m_graphics)
            m_previous = m_graphics->PushClipRect(x, y, width, height);
    }
    ~XClipScope()
    {
        if (m_graphics)
            m_graphics->RestoreClip(m_previous);
    }
    XClipScope(const XClipScope&) = delete;
    XClipScope& operator=(const XClipScope&) = delete;

private:
    XGraphics* m_graphics;
    XGraphics::XClipState m_previous;
};
