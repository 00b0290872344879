#pragma once
// The movie manager's renderer on the graphics object: the back buffer's size and scales, a
// render texture of the movie's own, and screen-space quads for the fill and the movie
// (already shifted by half a pixel by the caller). The movie's quad converts its planes to
// colour through the "Movie" effect (loaded on the first draw; ReleaseEffect lets it go, before
// the device does);
// without that effect file it shows the Y plane (luma, as grey). Game thread only.

#include "movie/XMovieRenderer.h"
#include "render/XRenderTexture.h"

class XMovieRendererGraphics final : public XMovieRenderer {
public:
    XMovieRendererGraphics() = default;
    XMovieRendererGraphics(const XMovieRendererGraphics&) = delete;
    XMovieRendererGraphics& operator=(const XMovieRendererGraphics&) = delete;

    // The colour effect goes; the next draw loads it again.
    void ReleaseEffect();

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
    // The quad through the colour effect; false when the effect is not there.
    bool DrawConverted(const XMovieQuad& quad);

    XRenderTexture m_target;
    bool m_effectMissing = false;
};
