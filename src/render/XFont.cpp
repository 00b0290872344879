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

// The glyph tables, held in locals by the loops over a text's characters so that the quads they
// write cannot make them reload.
struct GlyphTables {
    const uint16_t* table;
    int tableCount;
    const XFontGlyph* glyphs;
    int glyphCount;

    // The glyph record of 'code': record 0 for a code without one or a table entry past the records.
    int Index(char16_t code) const
    {
        const int index = code < tableCount ? table[code] : 0;
        return index < glyphCount ? index : 0;
    }
};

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
    const float texW = m_textureWidth > 0 ? static_cast<float>(m_textureWidth) : 1.0f;
    const float texH = m_textureHeight > 0 ? static_cast<float>(m_textureHeight) : 1.0f;
    m_glyphQuads.SetSize(m_glyphs.GetCount());
    for (int i = 0; i < m_glyphs.GetCount(); ++i) {
        const XFontGlyph& glyph = m_glyphs[i];
        m_glyphQuads[i] = {static_cast<float>(glyph.lead),
                           static_cast<float>(glyph.width),
                           static_cast<float>(glyph.advance),
                           static_cast<float>(glyph.lead + glyph.advance),
                           glyph.x0 / texW,
                           glyph.y0 / texH,
                           glyph.x1 / texW,
                           glyph.y1 / texH};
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
    return GlyphTables{m_table.GetData(), m_table.GetCount(), m_glyphs.GetData(), m_glyphs.GetCount()}.Index(code);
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
    const GlyphTables tables{m_table.GetData(), m_table.GetCount(), m_glyphs.GetData(), m_glyphs.GetCount()};
    const GlyphQuad* const quads = m_glyphQuads.GetData();
    const char16_t* p = text;
    while (*p) {
        // Plain characters up to the next tag or line feed. The line's bottom only moves at a
        // line feed, which already took it into the lowest.
        bool overflowed = false;
        for (char16_t c; (c = *p) != 0 && c != u'\n' && !CouldStartTag(c);) {
            const char16_t* before = p++;
            if (c == u' ')
                lastBreak = p;
            if (tables.glyphCount > 0)
                lineWidth += quads[tables.Index(c)].extent;
            if (maxWidth != 0.0f && lineWidth > maxWidth) {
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
            const float u0 = quadOf.u0, v0 = quadOf.v0, u1 = quadOf.u1, v1 = quadOf.v1;
            // Straight into the batch: a quad built aside and copied makes each wide load of
            // the copy wait on the narrow stores that built it.
            if (XScreenVertex* quad = NextQuad()) {
                quad[0] = {left - 0.5f, top + lineQuadHeight - 0.5f, 0.0f, colour, u0, v1};
                quad[1] = {left + slant - 0.5f, top - 0.5f, 0.0f, colour, u0, v0};
                quad[2] = {left + w - 0.5f, top + lineQuadHeight - 0.5f, 0.0f, colour, u1, v1};
                quad[3] = {left + slant + w - 0.5f, top - 0.5f, 0.0f, colour, u1, v0};
            }
        }
        pen = left + adv;
        return left;
    };

    // Without spacing, an ellipsis or an underline, a run of characters up to the next tag, line
    // feed or full batch makes its quads in a tighter loop: the batch's write position and the
    // tables in locals, nothing else to decide a glyph.
    const bool plainRuns = spacing == 0.0f && (flags & TEXT_ELLIPSIS) == 0;
    const GlyphTables tables{m_table.GetData(), m_table.GetCount(), m_glyphs.GetData(), m_glyphs.GetCount()};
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
            const float slant = m_styles[TEXT_STYLE_ITALIC] ? slantAngle : 0.0f;
            const float lower = top + lineQuadHeight - 0.5f;
            const float upper = top - 0.5f;
            XScreenVertex* write = m_pBatchWrite;
            int room = XFontSystem::kBatchQuads - quadCount;
            for (char16_t c; (c = *p) != 0 && c != u'\n' && !CouldStartTag(c); ++p) {
                if (c != u' ' && room == 0)
                    break;   // the general path below draws the full batch first
                const GlyphQuad& glyph = quads[tables.Index(c)];
                const float adv = glyph.advance * g;
                const float left = pen + glyph.lead * g;
                if (c != u' ') {
                    const float w = glyph.width * g;
                    write[0] = {left - 0.5f, lower, 0.0f, colour, glyph.u0, glyph.v1};
                    write[1] = {left + slant - 0.5f, upper, 0.0f, colour, glyph.u0, glyph.v0};
                    write[2] = {left + w - 0.5f, lower, 0.0f, colour, glyph.u1, glyph.v1};
                    write[3] = {left + slant + w - 0.5f, upper, 0.0f, colour, glyph.u1, glyph.v0};
                    write += 4;
                    --room;
                }
                pen = left + adv;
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
    height = savedHeight;
    DrawUnderlines(colour);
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
    TArray<char16_t> line;
    for (const char16_t* p = text; *p;) {
        float h = 0.0f;
        const int n = FitLine(p, width, &h);
        line.SetSize(n + 1);
        std::memcpy(line.GetData(), p, static_cast<size_t>(n) * sizeof(char16_t));
        line[n] = 0;
        DrawText(static_cast<float>(rect.x), static_cast<float>(y), colour, line.GetData(), flags, 0.0f, scaleToScreen,
                 spacing, spacingMode);
        y = ToPixels(static_cast<float>(y) + std::ceil(h));
        p += n;
    }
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
