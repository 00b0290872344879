#include "render/XFont.h"

#include "render/XEffect_Basic.h"

#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "platform/gfx/GfxTextureLoader.h"
#include "render/XFileBlock.h"
#include "render/XFontSystem.h"
#include "render/XGraphics.h"
#include "render/XScreenVertex.h"
#include "render/XTextureResources.h"
#include "resources/XResourceMgr.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>  // SSE2, part of every x86-64 processor

namespace {

constexpr int kFontPathKind = 12;
constexpr int kFontSubFolder = 4;
constexpr int kTextStateBlock = 1;
constexpr uint32_t kAlphaTestReference = 8;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
float ReadFloat(const uint8_t* p)
{
    const uint32_t bits = ReadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

int Length(const char16_t* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// The screen factors a scaled call applies, 1 when it does not scale.
void ScreenFactors(bool scaleToScreen, float& fx, float& fy)
{
    fx = fy = 1.0f;
    if (scaleToScreen && g_pGraphics && !g_pGraphics->IsNativeResolution()) {
        fx = g_pGraphics->GetScreenScaleX();
        fy = g_pGraphics->GetScreenScaleY();
    }
}

// A pixel position or size as an integer, saturated: metrics and scales can be large enough to
// leave the range of int, and NaN counts as 0.
int32_t ToPixels(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The run table in a local: each code's glyph record, or kRunEnd where a run of plain
// characters ends.
struct RunTable {
    const uint16_t* codes;
    int count;

    uint16_t Of(char16_t code) const { return code < count ? codes[code] : 0; }
};

// What the glyph quads of one line share: the rows' y, the z of 0 with the colour, and the
// slant of the top corners.
struct QuadRows {
    __m128 lower;    // the bottom corners' y in every lane
    __m128 upper;    // the top corners' y in every lane
    __m128 zColour;  // 0, colour, 0, colour
    __m128 slant;    // slant, slant, 0, 0

    QuadRows(float lowerY, float upperY, uint32_t colour, float slantX)
        : lower(_mm_set1_ps(lowerY)),
          upper(_mm_set1_ps(upperY)),
          zColour(_mm_castsi128_ps(_mm_set_epi32(static_cast<int>(colour), 0, static_cast<int>(colour), 0))),
          slant(_mm_setr_ps(slantX, slantX, 0.0f, 0.0f))
    {
    }
};

// One glyph quad at 'left', 'w' wide, in six stores: bottom-left, top-left, bottom-right and
// top-right, the top ones slanted, every corner at (x - 0.5, y - 0.5). 'bottom' and 'top' are
// the texture coordinates of the bottom and the top corners. Each x is summed in the order
// left, slant, width, so the corners are the ones the scalar sums would give.
inline void WriteGlyphQuad(XScreenVertex* out, const QuadRows& rows, float left, float w, const float* bottom,
                           const float* top)
{
    const __m128 widths = _mm_unpacklo_ps(_mm_setzero_ps(), _mm_set1_ps(w));  // 0, w, 0, w
    // x of the top-left, top-right, bottom-left and bottom-right corners
    const __m128 xs = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_set1_ps(left), rows.slant), widths), _mm_set1_ps(0.5f));
    const __m128 upperXY = _mm_unpacklo_ps(xs, rows.upper);  // top-left x, y, top-right x, y
    const __m128 lowerXY = _mm_unpackhi_ps(xs, rows.lower);  // bottom-left x, y, bottom-right x, y
    const __m128 b = _mm_loadu_ps(bottom);
    const __m128 t = _mm_loadu_ps(top);
    static_assert(sizeof(XScreenVertex) == 6 * sizeof(float));
    float* f = reinterpret_cast<float*>(out);
    _mm_storeu_ps(f, _mm_movelh_ps(lowerXY, rows.zColour));
    _mm_storeu_ps(f + 4, _mm_movelh_ps(b, upperXY));
    _mm_storeu_ps(f + 8, _mm_movelh_ps(rows.zColour, t));
    _mm_storeu_ps(f + 12, _mm_shuffle_ps(lowerXY, rows.zColour, _MM_SHUFFLE(1, 0, 3, 2)));
    _mm_storeu_ps(f + 16, _mm_movehl_ps(upperXY, b));
    _mm_storeu_ps(f + 20, _mm_movehl_ps(t, rows.zColour));
}

}  // namespace

XFont::~XFont() { Reset(); }

XFontSystem* XFont::System() const { return g_pTextBatch; }

void XFont::Reset()
{
    GfxRelease(m_pTexture);
    m_textureWidth = m_textureHeight = 0;
    height = unusedA = unusedB = lineHeight = 1.0f;
    scaleX = scaleY = 1.0f;
    underlineWeight = 1;
    m_table.RemoveAll();
    m_glyphs.RemoveAll();
    m_glyphQuads.RemoveAll();
    m_runTable.RemoveAll();
    m_underlines.RemoveAll();
}

XRESULT XFont::Load(const char* name)
{
    Reset();
    XPath path;
    if (!name || !*name ||
        !GetResourcePath(PathStateOf(XResourceMgr::GetInstance()), path, kFontPathKind, name, kFontSubFolder))
        return E_FAIL;
    path.Append(".tga");
    XFileBlock image;
    if (!image.Read(path))
        return E_FAIL;
    GfxTexture* texture = nullptr;
    if (!g_pGfxDevice ||
        GfxFailed(GfxCreateTextureFromMemoryEx(g_pGfxDevice, image.GetData(), image.GetSize(), GFX_X_DEFAULT_NONPOW2,
                                               GFX_X_DEFAULT_NONPOW2, 1, 0, GFX_FMT_A4R4G4B4, GFX_POOL_DEFAULT,
                                               GFX_X_DEFAULT, GFX_X_DEFAULT, 0, nullptr, &texture)))
        return E_FAIL;
    SetFileExtension(path, ".abc");
    XFileBlock metrics;
    if (!metrics.Read(path)) {
        GfxRelease(texture);
        return E_FAIL;
    }
    const XRESULT result =
        SetMetrics(static_cast<const uint8_t*>(metrics.GetData()), static_cast<size_t>(metrics.GetSize()), texture);
    if (result != S_OK)
        Reset();
    return result;
}

XRESULT XFont::SetMetrics(const uint8_t* bytes, size_t size, GfxTexture* texture)
{
    Reset();
    m_pTexture = texture;
    GfxSurfaceDesc desc;
    if (m_pTexture && GfxSucceeded(m_pTexture->GetLevelDesc(0, desc))) {
        m_textureWidth = static_cast<int32_t>(desc.width);
        m_textureHeight = static_cast<int32_t>(desc.height);
    }
    if (!bytes || size < 22 || ReadU32(bytes) != kMetricsVersion)
        return E_FAIL;
    const float values[4] = {ReadFloat(bytes + 4), ReadFloat(bytes + 8), ReadFloat(bytes + 12), ReadFloat(bytes + 16)};
    for (float value : values) {
        if (!std::isfinite(value))
            return E_FAIL;
    }
    const size_t n = ReadU16(bytes + 20);
    const size_t countAt = 24 + 2 * n;
    if (size < countAt + 4)
        return E_FAIL;
    const uint32_t glyphCount = ReadU32(bytes + countAt);
    // The records must lie inside the file; the count is checked by division, never overflows.
    if (glyphCount > (size - countAt - 4) / 16)
        return E_FAIL;
    height = values[0];
    unusedA = values[1];
    unusedB = values[2];
    lineHeight = values[3];
    m_table.SetSize(static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
        m_table[static_cast<int>(i)] = ReadU16(bytes + 22 + 2 * i);
    m_glyphs.SetSize(static_cast<int>(glyphCount));
    for (uint32_t i = 0; i < glyphCount; ++i) {
        const uint8_t* record = bytes + countAt + 4 + 16 * static_cast<size_t>(i);
        XFontGlyph& glyph = m_glyphs[static_cast<int>(i)];
        glyph.x0 = ReadU16(record);
        glyph.y0 = ReadU16(record + 2);
        glyph.x1 = ReadU16(record + 4);
        glyph.y1 = ReadU16(record + 6);
        glyph.lead = static_cast<int16_t>(ReadU16(record + 8));
        glyph.width = static_cast<int16_t>(ReadU16(record + 10));
        glyph.advance = static_cast<int16_t>(ReadU16(record + 12));
        glyph.unused = ReadU16(record + 14);
    }
    // The run table: the records as the glyph lookup finds them, with the codes that stop a run;
    // a record that happens to be kRunEnd only sends its code through the general path.
    m_runTable.SetSize(n > kRunCodes ? static_cast<int>(n) : kRunCodes);
    for (int code = 0; code < m_runTable.GetCount(); ++code) {
        const auto c = static_cast<char16_t>(code);
        m_runTable[code] = c == 0 || c == u'\n' || CouldStartTag(c) ? kRunEnd : static_cast<uint16_t>(GlyphIndex(c));
    }
    const float texW = m_textureWidth > 0 ? static_cast<float>(m_textureWidth) : 1.0f;
    const float texH = m_textureHeight > 0 ? static_cast<float>(m_textureHeight) : 1.0f;
    m_glyphQuads.SetSize(m_glyphs.GetCount());
    for (int i = 0; i < m_glyphs.GetCount(); ++i) {
        const XFontGlyph& glyph = m_glyphs[i];
        const float u0 = glyph.x0 / texW, v0 = glyph.y0 / texH, u1 = glyph.x1 / texW, v1 = glyph.y1 / texH;
        m_glyphQuads[i] = {static_cast<float>(glyph.lead),
                           static_cast<float>(glyph.width),
                           static_cast<float>(glyph.advance),
                           static_cast<float>(glyph.lead + glyph.advance),
                           {u0, v1, u1, v1},
                           {u0, v0, u1, v0}};
    }
    return S_OK;
}

void XFont::SetSizeFloat(float pixels)
{
    if (lineHeight > 0.0f)
        scaleX = scaleY = pixels / lineHeight;
}

void XFont::SetScale(float x, float y)
{
    scaleX = x;
    scaleY = y;
}

void XFont::SetPosition(float x, float y)
{
    penX = std::floor(x);
    penY = std::floor(y);
}

int XFont::GlyphIndex(char16_t code) const
{
    // Record 0 for a code without one or a table entry past the records.
    const int index = code < m_table.GetCount() ? m_table[code] : 0;
    return index < m_glyphs.GetCount() ? index : 0;
}

const XFontGlyph& XFont::GetGlyph(char16_t code) const
{
    static const XFontGlyph kNone{};
    return m_glyphs.IsEmpty() ? kNone : m_glyphs[GlyphIndex(code)];
}

bool XFont::HasGlyph(char16_t code) const { return code < m_table.GetCount() && m_table[code] != 0; }

int XFont::GetAdvance(char16_t code) const
{
    const XFontGlyph& glyph = GetGlyph(code);
    return glyph.lead + glyph.advance;
}

bool XFont::IsButtonActive(const char16_t* tag) const
{
    const XFontSystem* system = System();
    return (system && system->IsGamepadActive()) || ContainsKeyboardTag(tag);
}

int XFont::MeasureText(const char16_t* text, float& widthOut, float& heightOut, bool stopAtNewline, float maxWidth)
{
    widthOut = 0.0f;
    heightOut = height;
    if (!text) {
        heightOut *= scaleY;
        return 0;
    }
    // The widest line and the lowest bottom so far, kept in locals: the outputs may be members.
    float widest = 0.0f;
    float lowest = height;
    float lineWidth = 1.0f;
    float lineBottom = height;
    const char16_t* lastBreak = text;
    if (scaleX != 0.0f)
        maxWidth /= scaleX;
    XFont* buttons = System() ? System()->GetFont(kButtonFont) : nullptr;
    // Without glyphs every character takes the general path, which adds nothing for it.
    const RunTable run{m_runTable.GetData(), m_glyphQuads.IsEmpty() ? 0 : m_runTable.GetCount()};
    const GlyphQuad* const quads = m_glyphQuads.GetData();
    const float limit = maxWidth != 0.0f ? maxWidth : INFINITY;
    const char16_t* p = text;
    while (*p) {
        // Plain characters up to the next tag or line feed. The line's bottom only moves at a
        // line feed, which already took it into the lowest.
        bool overflowed = false;
        for (uint16_t index; run.count > 0 && (index = run.Of(*p)) != kRunEnd;) {
            const char16_t* before = p++;
            if (*before == u' ')
                lastBreak = p;
            lineWidth += quads[index].extent;
            if (lineWidth > limit) {
                p = lastBreak != text ? lastBreak : before;
                overflowed = true;
                break;
            }
            if (lineWidth > widest)
                widest = lineWidth;
        }
        if (overflowed || !*p)
            break;
        const char16_t* before = p;
        char16_t glyph = 0;
        int style = 0;
        bool on = false;
        const bool tag = CouldStartTag(*p);
        int length = tag ? MatchButtonTag(p, glyph) : 0;
        if (length && buttons && buttons != this && IsButtonActive(p)) {
            if (buttons->height > 0.0f)
                lineWidth += (1.0f + static_cast<float>(buttons->GetAdvance(glyph))) * (height / buttons->height);
            p += length;
        } else if (tag && (length = MatchStyleTag(p, style, on)) != 0) {
            p += length;
        } else {
            const char16_t c = *p++;
            if (c == u'\n') {
                if (stopAtNewline)
                    break;
                lineWidth = 1.0f;
                lineBottom += lineHeight;
            } else {
                if (c == u' ')
                    lastBreak = p;
                lineWidth += static_cast<float>(GetAdvance(c));
            }
        }
        if (maxWidth != 0.0f && lineWidth > maxWidth) {
            p = lastBreak != text ? lastBreak : before;
            break;
        }
        if (lineWidth > widest)
            widest = lineWidth;
        if (lineBottom > lowest)
            lowest = lineBottom;
    }
    widthOut = widest * scaleX;
    heightOut = lowest * scaleY;
    return static_cast<int>(p - text);
}

void XFont::GetTextExtent(const char16_t* text, int& width, int& heightOut)
{
    float w = 0.0f, h = 0.0f;
    MeasureText(text, w, h);
    width = ToPixels(std::ceil(w));
    width = width < INT32_MAX ? width + 1 : width;
    heightOut = ToPixels(std::ceil(h));
}

float XFont::MeasureWidth(const char16_t* text)
{
    float w = 0.0f, h = 0.0f;
    MeasureText(text, w, h);
    return w;
}

void XFont::BeginBatch()
{
    XFontSystem* system = System();
    if (!system || !g_pGraphics)
        return;
    if (!g_pGraphics->SetRenderStateBlock(kTextStateBlock)) {
        g_pGraphics->SetBlendMode(0, false);
        g_pGraphics->SetRenderState(XRS_ALPHATESTENABLE, 1);
        g_pGraphics->SetRenderState(XRS_ALPHAREF, kAlphaTestReference);
        g_pGraphics->SetRenderState(XRS_ALPHAFUNC, GFX_CMP_GREATEREQUAL);
        g_pGraphics->SetRenderState(XRS_CULLMODE, GFX_CULL_NONE);
        g_pGraphics->SetRenderState(XRS_ZENABLE, 0);
        g_pGraphics->SetRenderState(XRS_FOGENABLE, 0);
        g_pGraphics->SetRenderState(XRS_LIGHTING, 0);
        g_pGraphics->SetRenderState(XRS_STENCILENABLE, 0);
    }
    m_pBatchStart = m_pBatchWrite = system->LockVertices();
    quadCount = 0;
    g_pGraphics->SetFVF(kScreenVertexFVF);
    // A nested batch keeps the technique and the pass of the open one.
    if (batchDepth == 0)
        XEffect_Basic::SelectTechnique();
    XEffect_Basic::SetTransforms(g_pGraphics->GetScreenMatrix(), Mat4());
    XEffect_Basic::SetTexture(m_pTexture);
    // Stage 0 too, for the device's own programs when no effect is loaded.
    g_pGraphics->SetTexture(0, m_pTexture);
    if (batchDepth == 0)
        XEffect_Basic::BeginDraw(true, true, false);
    ++batchDepth;
}

void XFont::DrawQuads()
{
    XFontSystem* system = System();
    if (!system)
        return;
    system->UnlockVertices();
    if (quadCount > 0 && m_pBatchStart && g_pGraphics) {
        // A nested batch set its values inside the open pass.
        XEffect_Basic::CommitChanges();
        g_pGraphics->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 0, 4 * quadCount, 2 * quadCount,
                                            system->GetIndices(), GFX_FMT_INDEX16, m_pBatchStart,
                                            sizeof(XScreenVertex));
    }
    quadCount = 0;
    m_pBatchWrite = m_pBatchStart;
}

void XFont::FlushBatch()
{
    DrawQuads();
    EndBatch();
}

XRESULT XFont::EndBatch()
{
    if (batchDepth <= 0)
        return E_FAIL;
    if (--batchDepth == 0)
        XEffect_Basic::EndDraw();
    return S_OK;
}

XScreenVertex* XFont::NextQuad()
{
    if (!m_pBatchWrite)
        return nullptr;
    // A full batch goes to the device and the text goes on in a fresh one.
    if (quadCount == XFontSystem::kBatchQuads) {
        DrawQuads();
        m_pBatchStart = m_pBatchWrite = System()->LockVertices();
        if (!m_pBatchWrite)
            return nullptr;
    }
    XScreenVertex* quad = m_pBatchWrite;
    m_pBatchWrite += 4;
    ++quadCount;
    return quad;
}

void XFont::DrawText(float x, float y, uint32_t colour, const char16_t* text, uint8_t flags, float maxWidth,
                     bool scaleToScreen, float spacing, int spacingMode)
{
    if (!text || !*text || m_glyphs.IsEmpty())
        return;
    float fx = 1.0f, fy = 1.0f;
    ScreenFactors(scaleToScreen, fx, fy);
    x *= fx;
    y *= fy;
    const float savedHeight = height;
    height *= fy;
    BeginBatch();
    DrawInBatch(x, y, fx, fy, colour, text, flags, maxWidth, scaleToScreen, spacing, spacingMode);
    height = savedHeight;
    DrawUnderlines(colour);
}

void XFont::DrawInBatch(float x, float y, float fx, float fy, uint32_t colour, const char16_t* text, uint8_t flags,
                        float maxWidth, bool scaleToScreen, float spacing, int spacingMode)
{
    bool batchOpen = true;
    m_underlines.Clear();
    // The counter only matters with spacing: the text is not walked for its length without.
    int counter = spacingMode <= 0 && spacing != 0.0f ? Length(text) : 0;
    penX = std::floor(x);
    penY = std::floor(y);
    const float ellipsisWidth = 3.0f * static_cast<float>(GetAdvance(u'.')) * scaleX;

    if ((flags & TEXT_ELLIPSIS) != 0) {
        float w = 0.0f, h = 0.0f;
        MeasureText(text, w, h, true, 0.0f);
        if (maxWidth <= 0.0f || w * fx <= maxWidth)
            flags = static_cast<uint8_t>(flags & ~TEXT_ELLIPSIS);
    }
    if ((flags & TEXT_VCENTRE) != 0) {
        float w = 0.0f, h = 0.0f;
        MeasureText(text, w, h);
        penY = std::floor(penY - h * 0.5f);
    }
    // The pen in locals through the loop (the quads' stores could alias the members); the
    // members get where it ends.
    float pen = penX;
    float top = penY;
    const float lineQuadHeight = scaleY * height;
    const float g = scaleX * fx;
    const float slantAngle = System() ? System()->GetItalicSlantAngle() : 0.0f;
    XFont* buttons = System() ? System()->GetFont(kButtonFont) : nullptr;
    bool lineStart = true;
    bool underlining = false;
    bool ended = false;

    // One glyph quad at the pen; returns where the glyph's left edge went.
    auto emit = [&](char16_t c, int index, float adv, float slant) -> float {
        const XFontGlyph& glyph = m_glyphs[index];
        const float left = pen + static_cast<float>(glyph.lead) * g;
        const float w = static_cast<float>(glyph.width) * g;
        if (c != u' ') {
            const GlyphQuad& quadOf = m_glyphQuads[index];
            if (XScreenVertex* quad = NextQuad())
                WriteGlyphQuad(quad, QuadRows(top + lineQuadHeight - 0.5f, top - 0.5f, colour, slant), left, w,
                               quadOf.bottom, quadOf.top);
        }
        pen = left + adv;
        return left;
    };

    // Without spacing, an ellipsis or an underline, a run of characters up to the next tag, line
    // feed or full batch makes its quads in a tighter loop: the batch's write position and the
    // tables in locals, nothing else to decide a glyph.
    const bool plainRuns = spacing == 0.0f && (flags & TEXT_ELLIPSIS) == 0;
    const RunTable run{m_runTable.GetData(), m_runTable.GetCount()};
    const GlyphQuad* const quads = m_glyphQuads.GetData();

    for (const char16_t* p = text; *p && !ended;) {
        if (lineStart && (flags & (TEXT_RIGHT | TEXT_CENTRE)) != 0) {
            float w = 0.0f, h = 0.0f;
            MeasureText(p, w, h, true, 0.0f);
            w *= fx;
            pen = (flags & TEXT_RIGHT) != 0 ? std::floor(x - w) : std::floor(x - w * 0.5f);
        }
        lineStart = false;
        if (plainRuns && !m_styles[TEXT_STYLE_UNDERLINE] && m_pBatchWrite) {
            const QuadRows rows(top + lineQuadHeight - 0.5f, top - 0.5f, colour,
                                m_styles[TEXT_STYLE_ITALIC] ? slantAngle : 0.0f);
            XScreenVertex* write = m_pBatchWrite;
            int room = XFontSystem::kBatchQuads - quadCount;
            for (uint16_t index; (index = run.Of(*p)) != kRunEnd; ++p) {
                const GlyphQuad& glyph = quads[index];
                const float left = pen + glyph.lead * g;
                if (*p != u' ') {
                    if (room == 0)
                        break;   // the general path below draws the full batch first
                    WriteGlyphQuad(write, rows, left, glyph.width * g, glyph.bottom, glyph.top);
                    write += 4;
                    --room;
                }
                pen = left + glyph.advance * g;
            }
            m_pBatchWrite = write;
            quadCount = XFontSystem::kBatchQuads - room;
            if (!*p)
                break;
        }
        char16_t button = 0;
        int style = 0;
        bool on = false;
        const bool tag = CouldStartTag(*p);
        int tagLength = tag ? MatchButtonTag(p, button) : 0;
        if (tagLength && buttons && buttons != this && buttons->IsLoaded() && IsButtonActive(p)) {
            DrawQuads();
            EndBatch();
            batchOpen = false;
            const float scale = buttons->height > 0.0f ? lineQuadHeight / (buttons->height * fy) : 1.0f;
            buttons->SetScale(scale, scale);
            const char16_t glyphText[2] = {button, 0};
            buttons->DrawText(pen / fx, top / fy, colour | 0x00FFFFFFu, glyphText, 0, 0.0f, scaleToScreen);
            pen = buttons->penX;
            p += tagLength;
            if (!*p) {
                ended = true;
            } else {
                BeginBatch();
                batchOpen = true;
            }
            continue;
        }
        if (tag && (tagLength = MatchStyleTag(p, style, on)) != 0) {
            m_styles[style] = on;
            if (style == TEXT_STYLE_UNDERLINE && !on)
                underlining = false;
            p += tagLength;
            continue;
        }
        const char16_t c = *p++;
        if (c == u'\n') {
            pen = x;
            // The line advance takes the screen scale the glyphs take.
            top += lineHeight * scaleY * fy;
            lineStart = true;
            continue;
        }
        const float slant = m_styles[TEXT_STYLE_ITALIC] ? slantAngle : 0.0f;
        const int index = GlyphIndex(c);
        const XFontGlyph& glyph = m_glyphs[index];
        float adv = static_cast<float>(glyph.advance) * g;
        if (spacing != 0.0f) {
            if (spacingMode == 0)
                adv *= 1.0f + spacing;
            else if (counter >= 0)
                adv *= spacing * static_cast<float>(counter) + 1.0f;
        }
        counter += spacingMode > 0 ? 1 : -1;
        if ((flags & TEXT_ELLIPSIS) != 0 &&
            x + maxWidth < pen + glyph.lead * g + glyph.width * g + ellipsisWidth + slant) {
            const float dotAdvance = static_cast<float>(GetGlyph(u'.').advance) * g;
            const int dot = GlyphIndex(u'.');
            for (int i = 0; i < 3; ++i)
                emit(u'.', dot, dotAdvance, slant);
            ended = true;
            break;
        }
        const float left = emit(c, index, adv, slant);
        if (m_styles[TEXT_STYLE_UNDERLINE]) {
            if (!underlining) {
                UnderlineRun* run = m_underlines.AddNew();
                run->x = ToPixels(left);
                run->y = ToPixels(top);
                underlining = true;
            }
            m_underlines[m_underlines.GetCount() - 1].characters.Add(c);
        }
    }
    penX = pen;
    penY = top;
    if (batchOpen)
        FlushBatch();
}

void XFont::DrawUnderlines(uint32_t colour)
{
    if (underlineWeight == 0 || !g_pGraphics)
        return;
    for (UnderlineRun& run : m_underlines) {
        run.characters.Add(0);
        float w = 0.0f, h = 0.0f;
        MeasureText(run.characters.GetData(), w, h, true, 0.0f);
        const float thickness = std::fmax(1.0f, std::floor(scaleY * height / 12.0f));
        g_pGraphics->DrawTexturedQuad(static_cast<float>(run.x), run.y + scaleY * height - thickness, w,
                                      static_cast<float>(underlineWeight) * thickness, colour, nullptr, true);
    }
}

void XFont::DrawTextInt(int x, int y, uint32_t colour, const char16_t* text, uint8_t flags, float maxWidth,
                        bool scaleToScreen)
{
    DrawText(static_cast<float>(x), static_cast<float>(y), colour, text, flags, maxWidth, scaleToScreen, 0.0f, 0);
}

int XFont::FitLine(const char16_t* text, float width, float* lineHeightOut)
{
    float w = 0.0f, h = 0.0f;
    int n = MeasureText(text, w, h, true, width);
    // A character wider than the whole line still takes a line of its own, so wrapping ends.
    if (n == 0 && *text)
        n = 1;
    if (lineHeightOut)
        *lineHeightOut = h;
    return n;
}

void XFont::DrawTextBox(const XTextRect& rect, uint32_t colour, const char16_t* text, uint8_t flags,
                        bool scaleToScreen, float spacing, int spacingMode)
{
    if (!text || !*text)
        return;
    if ((flags & TEXT_WRAP) == 0) {
        DrawText(static_cast<float>(rect.x), static_cast<float>(rect.y), colour, text, flags, 0.0f, scaleToScreen,
                 spacing, spacingMode);
        return;
    }
    const float width = static_cast<float>(rect.width);
    int y = rect.y;
    if ((flags & TEXT_VCENTRE) != 0) {
        int sum = 0;
        for (const char16_t* p = text; *p;) {
            float h = 0.0f;
            p += FitLine(p, width, &h);
            sum = ToPixels(static_cast<float>(sum) + std::ceil(h));
        }
        y = ToPixels(static_cast<float>(rect.y) + std::trunc((static_cast<float>(rect.height) - static_cast<float>(sum)) / 2.0f));
        flags = static_cast<uint8_t>(flags & ~TEXT_VCENTRE);
    }
    // Without alignment, spacing or an underline (and with no maximum width the ellipsis goes),
    // a line of plain characters is measured as its quads are written.
    const bool plainLines = (flags & (TEXT_RIGHT | TEXT_CENTRE)) == 0 && spacing == 0.0f && !m_glyphs.IsEmpty();
    TArray<char16_t> line;
    for (const char16_t* p = text; *p;) {
        float h = 0.0f;
        const int n = plainLines && !m_styles[TEXT_STYLE_UNDERLINE]
                          ? DrawWrappedLine(rect.x, y, colour, p, width, flags, scaleToScreen, line, h)
                          : DrawLineCopy(rect.x, y, colour, p, width, flags, scaleToScreen, spacing, spacingMode,
                                         line, h);
        y = ToPixels(static_cast<float>(y) + std::ceil(h));
        p += n;
    }
}

int XFont::DrawLineCopy(int x, int y, uint32_t colour, const char16_t* text, float width, uint8_t flags,
                        bool scaleToScreen, float spacing, int spacingMode, TArray<char16_t>& line, float& h)
{
    const int n = FitLine(text, width, &h);
    CopyLine(text, n, line);
    DrawText(static_cast<float>(x), static_cast<float>(y), colour, line.GetData(), flags, 0.0f, scaleToScreen, spacing,
             spacingMode);
    return n;
}

void XFont::CopyLine(const char16_t* text, int n, TArray<char16_t>& line)
{
    line.SetSize(n + 1);
    std::memcpy(line.GetData(), text, static_cast<size_t>(n) * sizeof(char16_t));
    line[n] = 0;
}

int XFont::DrawWrappedLine(int x, int y, uint32_t colour, const char16_t* text, float width, uint8_t flags,
                           bool scaleToScreen, TArray<char16_t>& line, float& h)
{
    float fx = 1.0f, fy = 1.0f;
    ScreenFactors(scaleToScreen, fx, fy);
    const float screenX = static_cast<float>(x) * fx;
    const float screenY = static_cast<float>(y) * fy;
    // The line's height as the measure gives it, from the height before the screen scale.
    h = height * scaleY;
    const float savedHeight = height;
    height *= fy;
    BeginBatch();
    m_underlines.Clear();
    int n = WritePlainLine(screenX, screenY, fx, fy, colour, text, width);
    if (n > 0) {
        FlushBatch();
    } else {
        // A tag, or more glyphs than the batch holds: the line is measured and drawn from its
        // copy in the batch already open, as DrawText draws it.
        height = savedHeight;
        n = FitLine(text, width, &h);
        height *= fy;
        CopyLine(text, n, line);
        DrawInBatch(screenX, screenY, fx, fy, colour, line.GetData(), flags, 0.0f, scaleToScreen, 0.0f, 0);
    }
    height = savedHeight;
    DrawUnderlines(colour);
    return n;
}

int XFont::WritePlainLine(float x, float y, float fx, float fy, uint32_t colour, const char16_t* text, float width)
{
    XScreenVertex* const start = m_pBatchWrite;
    if (!start)
        return 0;
    // The measure's limit in font units, as MeasureText takes it.
    float limit = width;
    if (scaleX != 0.0f)
        limit /= scaleX;
    if (limit == 0.0f)
        limit = INFINITY;
    const RunTable run{m_runTable.GetData(), m_runTable.GetCount()};
    const GlyphQuad* const quads = m_glyphQuads.GetData();
    const float g = scaleX * fx;
    float pen = std::floor(x);
    float top = std::floor(y);
    const float slant = m_styles[TEXT_STYLE_ITALIC] && System() ? System()->GetItalicSlantAngle() : 0.0f;
    const QuadRows rows(top + scaleY * height - 0.5f, top - 0.5f, colour, slant);
    XScreenVertex* write = start;
    XScreenVertex* const end = start + 4 * (XFontSystem::kBatchQuads - quadCount);
    float lineWidth = 1.0f;
    // The line so far up to just after its last space, where an overflow takes it back to.
    const char16_t* lastBreak = text;
    XScreenVertex* breakWrite = start;
    float breakPen = pen;
    const char16_t* p = text;
    for (;;) {
        const uint16_t index = run.Of(*p);
        if (index == kRunEnd) {
            if (*p != u'\n' && *p != 0)
                return 0;
            if (*p == u'\n') {
                // The line feed ends the line, and the pen goes where DrawText puts it.
                ++p;
                pen = x;
                top += lineHeight * scaleY * fy;
            }
            break;
        }
        const GlyphQuad& glyph = quads[index];
        const bool space = *p == u' ';
        lineWidth += glyph.extent;
        const float left = pen + glyph.lead * g;
        if (lineWidth > limit) {
            if (space) {
                // The line ends after this space.
                pen = left + glyph.advance * g;
                ++p;
                break;
            }
            if (lastBreak != text) {
                p = lastBreak;
                write = breakWrite;
                pen = breakPen;
                break;
            }
            // The word is wider than the line: it is cut before this character, and a first
            // character that is wider still takes the line alone.
            if (p == text && write != end) {
                WriteGlyphQuad(write, rows, left, glyph.width * g, glyph.bottom, glyph.top);
                write += 4;
                pen = left + glyph.advance * g;
                ++p;
            }
            break;
        }
        if (write == end)
            return 0;
        // A space's quad is written too and not kept (the next glyph's goes over it), and the
        // place after it kept without a branch: word lengths vary, such a branch mispredicts.
        WriteGlyphQuad(write, rows, left, glyph.width * g, glyph.bottom, glyph.top);
        pen = left + glyph.advance * g;
        ++p;
        write += space ? 0 : 4;
        lastBreak = space ? p : lastBreak;
        breakWrite = space ? write : breakWrite;
        breakPen = space ? pen : breakPen;
    }
    quadCount += static_cast<int>((write - start) / 4);
    m_pBatchWrite = write;
    penX = pen;
    penY = top;
    return static_cast<int>(p - text);
}

bool XFont::FitsInLines(const char16_t* text, float width, int lines)
{
    const char16_t* p = text;
    for (int i = 0; i < lines && *p; ++i) {
        float w = 0.0f, h = 0.0f;
        const int n = MeasureText(p, w, h, true, width);
        if (n == 0)
            return false;
        p += n;
    }
    return *p == 0;
}

bool XFont::FitTextSize(const XTextRect& rect, const char16_t* text, int& size, int startSize, int minSize,
                        float singleLineFactor, int maxLines, int startLines, bool scaleToScreen)
{
    float fx = 1.0f, fy = 1.0f;
    ScreenFactors(scaleToScreen, fx, fy);
    const float width = scaleToScreen ? std::ceil(static_cast<float>(rect.width) * fx) : static_cast<float>(rect.width);
    const int start = scaleToScreen ? ToPixels(std::round(static_cast<float>(startSize) * fy)) : startSize;
    size = start;
    int lines = startLines;
    bool result = true;
    bool hasSpace = false;
    for (const char16_t* p = text; p && *p && !hasSpace; ++p)
        hasSpace = *p == u' ';
    while (text && *text) {
        if (lines < 1)
            break;
        SetSize(size);
        if (FitsInLines(text, width, lines))
            break;
        float floor = static_cast<float>(minSize);
        if (lines == 1 && hasSpace)
            floor = static_cast<float>(minSize) + static_cast<float>(startSize - minSize) * singleLineFactor;
        floor *= fy;
        if (static_cast<float>(size) > floor && size > 1) {
            --size;
            continue;
        }
        ++lines;
        // Past the allowed lines, or past any count a text could need, the search stops.
        if ((maxLines != 0 && lines > maxLines) || lines > Length(text)) {
            result = false;
            break;
        }
    }
    if (scaleToScreen && fy != 0.0f)
        size = ToPixels(std::round(static_cast<float>(size) / fy));
    return result;
}

void XFont::FitSingleLineSize(const XTextRect& rect, const char16_t* text, int& size, int startSize,
                              bool scaleToScreen)
{
    float fx = 1.0f, fy = 1.0f;
    ScreenFactors(scaleToScreen, fx, fy);
    const float width = scaleToScreen ? std::ceil(static_cast<float>(rect.width) * fx) : static_cast<float>(rect.width);
    const int start = scaleToScreen ? ToPixels(std::round(static_cast<float>(startSize) * fy)) : startSize;
    size = start;
    // Bounded: an empty text fits at every size.
    constexpr int kLargestSize = 4096;
    const int length = text ? Length(text) : 0;
    while (size < kLargestSize) {
        SetSize(size);
        float w = 0.0f, h = 0.0f;
        if (MeasureText(text, w, h, true, width) < length || (length > 0 && text[length - 1] == u'\n'))
            break;
        ++size;
    }
    if (size > start)
        --size;
    if (scaleToScreen && fy != 0.0f)
        size = ToPixels(std::round(static_cast<float>(size) / fy));
}

int XFont::ShrinkToWidth(const char16_t* text, int maxWidth, int& size)
{
    int width = 0, h = 0;
    SetSize(size);
    GetTextExtent(text, width, h);
    while (width >= maxWidth && size > 1) {
        --size;
        SetSize(size);
        GetTextExtent(text, width, h);
    }
    return width;
}
