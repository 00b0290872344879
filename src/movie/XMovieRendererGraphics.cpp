/*
 * Draws movie quads and fills through the global graphics object. DrawQuad first tries the colour
 * effect and, when that cannot draw, puts the Y plane on the screen as a plain sprite. The effect
 * record is one static object shared by every renderer, while the render target and the note that
 * the effect is missing belong to each renderer.
 */
#include "movie/XMovieRendererGraphics.h"

#include "core/XMemory.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "platform/gfx/GfxEffect.h"
#include "render/XEffectRecord.h"
#include "render/XGraphics.h"
#include "render/XTexture.h"

#include <algorithm>
#include <cmath>

namespace {

// The order matters: DrawConverted addresses these by index, 0 to 3 for the planes and 4 to 7 for
// the rows, so a new name belongs at the end.
const char* const kParameters[] = {"MOVIE_Y", "MOVIE_CR", "MOVIE_CB", "MOVIE_ALPHA",
                                   "MOVIE_ROW0", "MOVIE_ROW1", "MOVIE_ROW2", "MOVIE_ROW3"};
const char* const kTechniques[] = {"Movie"};
// These indices must match the order of the passes inside the effect's technique.
constexpr int kColourPass = 0;
constexpr int kAlphaPass = 1;

XEffectRecord& MovieEffect()
{
    // Built on the first call rather than at program start.
    static XEffectRecord record("Movie", {NameList(kParameters)}, NameList(kTechniques));
    return record;
}

// The vertex layout of the effects' screen quads: position, colour, one texture coordinate.
struct MovieVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// Must match MovieVertex field by field: 12 bytes of position, 4 of colour and 8 of texture
// coordinates, the 24 bytes passed as the stride.
constexpr uint32_t kMovieVertexFvf = GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;

} // namespace

void XMovieRendererGraphics::ReleaseEffect()
{
    MovieEffect().Release();
    // Clearing the flag lets a load that failed earlier be tried again.
    m_effectMissing = false;
}

// The 0 given without graphics is a size that DrawConverted refuses before dividing by it.
int XMovieRendererGraphics::GetBackBufferWidth() const { return g_pGraphics ? g_pGraphics->GetScreenWidth() : 0; }

int XMovieRendererGraphics::GetBackBufferHeight() const { return g_pGraphics ? g_pGraphics->GetScreenHeight() : 0; }

float XMovieRendererGraphics::GetScreenScaleX() const { return g_pGraphics ? g_pGraphics->GetScreenScaleX() : 1.0f; }

float XMovieRendererGraphics::GetScreenScaleY() const { return g_pGraphics ? g_pGraphics->GetScreenScaleY() : 1.0f; }

// 16:9 (about 1.78) counts as widescreen, 4:3 (about 1.33) does not.
bool XMovieRendererGraphics::IsWidescreen() const { return g_pGraphics && g_pGraphics->GetAspectRatio() >= 1.6f; }

bool XMovieRendererGraphics::CreateRenderTarget(int width, int height)
{
    return m_target.Create(width, height, GFX_FMT_A8R8G8B8);
}

bool XMovieRendererGraphics::BeginRenderTarget() { return m_target.BeginRender(XColorFloat(0.0f, 0.0f, 0.0f, 0.0f)); }

void XMovieRendererGraphics::FillScreen(uint32_t argb)
{
    if (g_pGraphics)
        g_pGraphics->DrawSpriteCell(0.0f, 0.0f, static_cast<float>(GetBackBufferWidth()),
                                    static_cast<float>(GetBackBufferHeight()), argb, nullptr, false, 1, 1, 0, 0);
}

bool XMovieRendererGraphics::DrawConverted(const XMovieQuad& quad)
{
    // Only the alpha plane may be null; the conversion needs the other three.
    if (!quad.planes[0] || !quad.planes[1] || !quad.planes[2])
        return false;
    XEffectRecord& record = MovieEffect();
    // The flag keeps a failed load from being repeated and traced on every draw.
    if (!record.IsLoaded() && !m_effectMissing) {
        try {
            record.Load();
        } catch (QDV_EXCEPTION_TYPE) {
            TraceMessage("The movie effect is missing: movies show their luma");
            m_effectMissing = true;
        }
    }
    GfxEffect* effect = record.GetEffect();
    if (!effect)
        return false;
    for (int plane = 0; plane < 4; ++plane)
        effect->SetTexture(record.Parameter(plane), quad.planes[plane] ? quad.planes[plane]->GetD3DTexture(0) : nullptr);
    for (int row = 0; row < 4; ++row)
        effect->SetVector(record.Parameter(4 + row), quad.constants[row]);

    // The quad in clip space, from its pixels in the back buffer or the target.
    const float width = static_cast<float>(quad.intoRenderTarget ? m_target.GetWidth() : GetBackBufferWidth());
    const float height = static_cast<float>(quad.intoRenderTarget ? m_target.GetHeight() : GetBackBufferHeight());
    if (width <= 0.0f || height <= 0.0f)
        return false;
    // The caller moved the corner half a pixel up and left, as pixel-centred quads need; clip
    // space is already centred.
    const float left = (quad.x + 0.5f) / width * 2.0f - 1.0f;
    // For a 1280 pixel wide screen, x = -0.5 and width = 1280 give left = -1 and right = 1. Pixel
    // rows grow downwards and clip space upwards, so top and bottom are subtracted from 1.
    const float right = (quad.x + 0.5f + quad.width) / width * 2.0f - 1.0f;
    const float top = 1.0f - (quad.y + 0.5f) / height * 2.0f;
    const float bottom = 1.0f - (quad.y + 0.5f + quad.height) / height * 2.0f;
    const MovieVertex vertices[4] = {
        {left, bottom, 0, 0xFFFFFFFFu, 0, 1},
        {right, bottom, 0, 0xFFFFFFFFu, 1, 1},
        {left, top, 0, 0xFFFFFFFFu, 0, 0},
        {right, top, 0, 0xFFFFFFFFu, 1, 0},
    };
    XGraphics& graphics = *g_pGraphics;
    // An alpha plane turns blending on even when quad.blend is false.
    graphics.SetBlendMode(quad.blend || quad.alphaShader ? 0 : -1, false);
    graphics.SetRenderState(XRS_ZENABLE, 0);
    // With culling off, the winding of the strip does not matter.
    graphics.SetRenderState(XRS_CULLMODE, GFX_CULL_NONE);
    graphics.SetFVF(kMovieVertexFvf);
    effect->SetTechnique(record.Technique(0));
    uint32_t passes = 0;
    // The flag tells the effect not to save and restore device state, so the depth test is
    // switched back on by hand below.
    if (GfxSucceeded(effect->Begin(&passes, GFX_FX_DONOTSAVESTATE))) {
        if (GfxSucceeded(effect->BeginPass(quad.alphaShader ? kAlphaPass : kColourPass))) {
            effect->CommitChanges();
            graphics.DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, vertices, sizeof(MovieVertex));
            effect->EndPass();
        }
        effect->End();
    }
    // The shared effect outlives the movie, so it must not keep the movie's textures bound.
    for (int plane = 0; plane < 4; ++plane)
        effect->SetTexture(record.Parameter(plane), nullptr);
    graphics.SetRenderState(XRS_ZENABLE, 1);
    return true;
}

void XMovieRendererGraphics::DrawQuad(const XMovieQuad& quad)
{
    // This test must come before DrawConverted, which dereferences g_pGraphics without checking
    // it.
    if (!g_pGraphics)
        return;
    if (DrawConverted(quad))
        return;
    const float alpha = std::clamp(quad.constants[3][3], 0.0f, 1.0f);
    // White with the movie's alpha in the top byte: 0.5 gives 127.5, rounded to 128, so
    // 0x80FFFFFF. The clamp above keeps the value within 0 to 255.
    const uint32_t colour = static_cast<uint32_t>(std::lround(alpha * 255.0f)) << 24 | 0x00FFFFFFu;
    GfxBaseTexture* luma = quad.planes[0] ? quad.planes[0]->GetD3DTexture(0) : nullptr;
    g_pGraphics->DrawSpriteCell(quad.x, quad.y, quad.width, quad.height, colour, luma, quad.blend || quad.alphaShader,
                                1, 1, 0, 0);
}
