// The screen-space drawing of the graphics object: quads, sprite cells, nine-slice frames and
// lines, each one user-memory draw through the basic effect's immediate-mode helpers.
#include "render/XGraphics.h"

#include "render/XEffect_Basic.h"
#include "render/XScreenVertex.h"

#include <cmath>
#include <utility>

namespace {

// Render-state blocks of the screen-space draws and of world-space lines.
constexpr int kScreenStateBlock = 10;
constexpr int kLineStateBlock = 4;

// Turns 'count' vertices about (cx, cy) as a row vector times a rotation about Z.
void Rotate(XScreenVertex* vertices, int count, float cx, float cy, float rotation)
{
    if (rotation == 0.0f)
        return;
    const float c = std::cos(rotation);
    const float s = std::sin(rotation);
    for (int i = 0; i < count; ++i) {
        const float dx = vertices[i].x - cx;
        const float dy = vertices[i].y - cy;
        vertices[i].x = cx + dx * c - dy * s;
        vertices[i].y = cy + dx * s + dy * c;
    }
}

}  // namespace

void XGraphics::AdjustForViewport(float& x, float& y, float& width, float& height) const
{
    if (m_nScreenWidth > 0 && static_cast<int>(m_viewport.width) < m_nScreenWidth) {
        const float s = static_cast<float>(m_viewport.width) / static_cast<float>(m_nScreenWidth);
        x *= s;
        width *= s;
    }
    if (m_nScreenHeight > 0 && static_cast<int>(m_viewport.height) < m_nScreenHeight) {
        const float t = static_cast<float>(m_viewport.height) / static_cast<float>(m_nScreenHeight);
        y *= t;
        height *= t;
    }
}

namespace {

// The basic effect's technique, the screen matrix and the texture, then its pass begins. Stage 0
// takes the texture too, for the device's own programs when no effect is loaded.
void BeginScreenPass(XGraphics& graphics, GfxBaseTexture* texture, bool alphaBlend)
{
    XEffect_Basic::SelectTechnique();
    XEffect_Basic::SetTransforms(graphics.GetScreenMatrix(), Mat4());
    XEffect_Basic::SetTexture(texture);
    graphics.SetTexture(0, texture);
    XEffect_Basic::BeginDraw(alphaBlend, true, false);
}

void SetScreenStates(XGraphics& graphics, bool alphaBlend, uint32_t fvf)
{
    graphics.SetRenderStateBlock(kScreenStateBlock);
    graphics.SetFVF(fvf);
    graphics.SetRenderState(XRS_CULLMODE, GFX_CULL_NONE);
    graphics.SetRenderState(XRS_ZENABLE, 0);
    graphics.SetBlendMode(alphaBlend ? 0 : -1, false);
}

void SetScreenSampler(XGraphics& graphics)
{
    graphics.SetSamplerState(0, GFX_SAMP_MIPFILTER - 1, GFX_TEXF_NONE);
    graphics.SetSamplerAddressMode(0, GFX_TADDRESS_WRAP, false);
}

}  // namespace

namespace {

// One quad from (x0, y0) to (x1, y1) with its texture rectangle, turned about its centre, drawn
// as a two-triangle strip.
void WriteQuadStrip(XGraphics& graphics, float x0, float y0, float x1, float y1, float uLeft, float uRight,
                    float vTop, float vBottom, int mirror, uint32_t colour, GfxBaseTexture* texture, bool alphaBlend,
                    float depth, float rotation)
{
    if (mirror == 1)
        std::swap(uLeft, uRight);
    else if (mirror == 2)
        std::swap(vTop, vBottom);
    XScreenVertex corners[4] = {
        {x0, y0, depth, colour, uLeft, vTop},
        {x1, y0, depth, colour, uRight, vTop},
        {x0, y1, depth, colour, uLeft, vBottom},
        {x1, y1, depth, colour, uRight, vBottom},
    };
    Rotate(corners, 4, (x0 + x1) * 0.5f, (y0 + y1) * 0.5f, rotation);
    SetScreenStates(graphics, alphaBlend, kScreenVertexFVF);
    SetScreenSampler(graphics);
    BeginScreenPass(graphics, texture, alphaBlend);
    graphics.DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, corners, sizeof(XScreenVertex));
    XEffect_Basic::EndDraw();
}

}  // namespace

void XGraphics::DrawTexturedQuad(float x, float y, float width, float height, uint32_t colour,
                                 GfxBaseTexture* texture, bool alphaBlend, float depth, float rotation, int mirror)
{
    AdjustForViewport(x, y, width, height);
    // Half a pixel up and left puts texel centres on pixel centres.
    const float x0 = x - 0.5f;
    const float y0 = y - 0.5f;
    WriteQuadStrip(*this, x0, y0, x0 + width, y0 + height, 0.0f, 1.0f, 0.0f, 1.0f, mirror, colour, texture,
                   alphaBlend, depth, rotation);
}

void XGraphics::DrawMapQuad(float x, float y, float width, float height, uint32_t colour, GfxBaseTexture* texture,
                            bool alphaBlend, bool selected)
{
    if (selected) {
        // The frame takes the icon's alpha, so it fades with it.
        const uint32_t frame = (colour & 0xFF000000u) | 0x00F2EEDCu;
        const float border = kMapSelectionFrame;
        DrawTexturedQuad(x - border, y - border, width + 2.0f * border, height + 2.0f * border, frame, nullptr, true);
    }
    DrawTexturedQuad(x, y, width, height, colour, texture, alphaBlend);
}

void XGraphics::DrawSpriteCell(float x, float y, float width, float height, uint32_t colour,
                               GfxBaseTexture* texture, bool alphaBlend, int columns, int rows, int column, int row,
                               float depth, float rotation, int mirror)
{
    AdjustForViewport(x, y, width, height);
    const float du = columns > 0 ? 1.0f / static_cast<float>(columns) : 1.0f;
    const float dv = rows > 0 ? 1.0f / static_cast<float>(rows) : 1.0f;
    const float uLeft = static_cast<float>(column) * du;
    const float vTop = static_cast<float>(row) * dv;
    WriteQuadStrip(*this, x, y, x + width, y + height, uLeft, uLeft + du, vTop, vTop + dv, mirror, colour, texture,
                   alphaBlend, depth, rotation);
}

void XGraphics::DrawFrame(float x, float y, float width, float height, float borderWidth, float borderHeight,
                          uint32_t colour, GfxBaseTexture* texture, bool alphaBlend, float depth, float rotation,
                          int mirror)
{
    AdjustForViewport(x, y, width, height);
    const float X[4] = {x, x + borderWidth, x + width - borderWidth, x + width};
    const float Y[4] = {y, y + borderHeight, y + height - borderHeight, y + height};
    float U[4] = {0.0f, 0.33333334f, 0.6666667f, 1.0f};
    float V[4] = {0.0f, 0.33333334f, 0.6666667f, 1.0f};
    if (mirror == 1) {
        std::swap(U[0], U[3]);
        std::swap(U[1], U[2]);
    } else if (mirror == 2) {
        std::swap(V[0], V[3]);
        std::swap(V[1], V[2]);
    }
    // One serpentine strip: down the left column, up the middle one, down the right one.
    static const int kWalk[22][2] = {
        {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3},
        {2, 3}, {1, 2}, {2, 2}, {1, 1}, {2, 1}, {1, 0}, {2, 0},
        {3, 0}, {2, 1}, {3, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3},
    };
    XScreenVertex vertices[22];
    for (int i = 0; i < 22; ++i) {
        const int c = kWalk[i][0];
        const int r = kWalk[i][1];
        vertices[i] = {X[c], Y[r], depth, colour, U[c], V[r]};
    }
    Rotate(vertices, 22, x + width * 0.5f, y + height * 0.5f, rotation);
    SetScreenStates(*this, alphaBlend, kScreenVertexFVF);
    SetScreenSampler(*this);
    BeginScreenPass(*this, texture, alphaBlend);
    DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 20, vertices, sizeof(XScreenVertex));
    XEffect_Basic::EndDraw();
}

void XGraphics::DrawLine2D(float x0, float y0, float x1, float y1, uint32_t colour)
{
    float width = 0.0f, height = 0.0f;
    AdjustForViewport(x0, y0, width, height);
    AdjustForViewport(x1, y1, width, height);
    const XLineVertex vertices[2] = {{x0, y0, 0.0f, colour}, {x1, y1, 0.0f, colour}};
    SetScreenStates(*this, false, kLineVertexFVF);
    BeginScreenPass(*this, nullptr, false);
    DrawPrimitiveUP(GFX_PT_LINELIST, 1, vertices, sizeof(XLineVertex));
    XEffect_Basic::EndDraw();
}

void XGraphics::DrawLine3D(const Vec3& from, const Vec3& to, uint32_t colour)
{
    SetRenderStateBlock(kLineStateBlock);
    SetUntexturedStageStates();
    SetBlendMode(0, false);
    SetRenderState(XRS_LIGHTING, 0);
    SetRenderState(XRS_FOGENABLE, 0);
    SetTexture(0, nullptr);
    // Without a world transform of its own the line would take the last object's.
    SetTransform(GFX_TS_WORLD, Mat4());
    SetFVF(kLineVertexFVF);
    const XLineVertex vertices[2] = {{from.x, from.y, from.z, colour}, {to.x, to.y, to.z, colour}};
    DrawPrimitiveUP(GFX_PT_LINELIST, 1, vertices, sizeof(XLineVertex));
}
