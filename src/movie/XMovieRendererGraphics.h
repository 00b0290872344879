#pragma once
// The movie manager's renderer on the graphics object: the back buffer's size and scales, a
// render texture of the movie's own, and screen-space quads for the fill and the movie
// (already shifted by half a pixel by the caller, so drawn as a sprite cell). Until the
// effect framework brings the colour-conversion pass, a movie quad shows its Y plane (luma,
// as grey) with the quad's alpha constant. Game thread only.

#include "movie/XMovieRenderer.h"
#include "render/XRenderTexture.h"

class XMovieRendererGraphics final : public XMovieRenderer {
public:
    int GetBackBufferWidth() const override;
    int GetBackBufferHeight() const override;
    float GetScreenScaleX() const override;
    float GetScreenScaleY() const override;
    // Screens of 16:10 and wider.
    bool IsWidescreen() const override;

    bool CreateRenderTarget(int width, int height) override;
    void ReleaseRenderTarget() override { m_target.Release(); }
    bool BeginRenderTarget() override;
    void EndRenderTarget() override { m_target.EndRender(); }

    void FillScreen(uint32_t argb) override;
    void DrawQuad(const XMovieQuad& quad) override;

    const XRenderTexture& GetRenderTarget() const { return m_target; }

private:
    XRenderTexture m_target;
};
