#include "movie/XMovieRendererGraphics.h"

#include "core/XGlobalManagers.h"
#include "render/XGraphics.h"
#include "render/XTexture.h"

#include <algorithm>
#include <cmath>

int XMovieRendererGraphics::GetBackBufferWidth() const { return g_pGraphics ? g_pGraphics->GetScreenWidth() : 0; }

int XMovieRendererGraphics::GetBackBufferHeight() const { return g_pGraphics ? g_pGraphics->GetScreenHeight() : 0; }

float XMovieRendererGraphics::GetScreenScaleX() const { return g_pGraphics ? g_pGraphics->GetScreenScaleX() : 1.0f; }

float XMovieRendererGraphics::GetScreenScaleY() const { return g_pGraphics ? g_pGraphics->GetScreenScaleY() : 1.0f; }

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

void XMovieRendererGraphics::DrawQuad(const XMovieQuad& quad)
{
    if (!g_pGraphics)
        return;
    const float alpha = std::clamp(quad.constants[3][3], 0.0f, 1.0f);
    const uint32_t colour = static_cast<uint32_t>(std::lround(alpha * 255.0f)) << 24 | 0x00FFFFFFu;
    GfxBaseTexture* luma = quad.planes[0] ? quad.planes[0]->GetD3DTexture(0) : nullptr;
    g_pGraphics->DrawSpriteCell(quad.x, quad.y, quad.width, quad.height, colour, luma, quad.blend || quad.alphaShader,
                                1, 1, 0, 0);
}
