#pragma once
// XMovieRenderer, what the movie manager asks of the renderer's screen-space drawing: the back
// buffer's size and the scales from the 1280 x 720 interface screen, the widescreen flag, a
// render target of the movie's own, a full-screen fill, and one quad that converts the movie's
// plane textures to colour with the conversion rows (constants 0..2 applied to (Y, cR, cB, 1),
// constant 3 = (1, 0, 0, alpha)) and, with an alpha plane, multiplies its sample by alpha.
// The renderer implements it; until it does the movie manager decodes and times movies but
// draws nothing. Game thread.

#include <cstdint>

class XTexture;

struct XMovieQuad {
    // The strip's corner and size in pixels of the back buffer or of the render target.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    XTexture* planes[4] = {};   // samplers 0 Y, 1 cR, 2 cB, 3 alpha (null without alpha)
    float constants[4][4] = {};
    bool alphaShader = false;   // the movie has an alpha plane
    bool blend = false;         // source alpha, inverse source alpha
    bool intoRenderTarget = false;
};

class XMovieRenderer {
public:
    virtual ~XMovieRenderer() = default;

    virtual int GetBackBufferWidth() const = 0;
    virtual int GetBackBufferHeight() const = 0;
    virtual float GetScreenScaleX() const = 0;
    virtual float GetScreenScaleY() const = 0;
    virtual bool IsWidescreen() const = 0;

    // 32-bit ARGB at that size; false when it cannot be made.
    virtual bool CreateRenderTarget(int width, int height) = 0;
    virtual void ReleaseRenderTarget() = 0;
    // Rendering goes into the target, cleared to 0, until EndRenderTarget.
    virtual bool BeginRenderTarget() = 0;
    virtual void EndRenderTarget() = 0;

    virtual void FillScreen(uint32_t argb) = 0;
    virtual void DrawQuad(const XMovieQuad& quad) = 0;
};

// The colour conversion rows and their constants.
extern const float kMovieColourRows[3][4];
