#pragma once
// XFont, one bitmap font: a glyph page (".tga") and its metrics (".abc", big-endian: version 5,
// the quad height, two unused floats, the line height that sizes are divided by, a character
// table of glyph indices and 16-byte glyph records). It measures, wraps and fits wide text
// with button and style tags, and draws it into the text batch of its font system as one
// indexed draw per call, flushing and going on when a text has more glyphs than the batch
// holds. Sizes are in pixels of the 1280 x 720 layout; 'scaleToScreen' maps them to the real
// screen. A font without metrics draws nothing. Game thread only.

#include "core/TArray.h"
#include "core/XResult.h"
#include "platform/gfx/GfxDevice.h"
#include "render/XFontTags.h"

#include <cstddef>
#include <cstdint>

class XFontSystem;
struct XScreenVertex;

// Draw flags.
enum XTextFlags : uint8_t {
    TEXT_RIGHT = 0x01,
    TEXT_CENTRE = 0x02,
    TEXT_VCENTRE = 0x04,
    TEXT_ELLIPSIS = 0x08,
    TEXT_WRAP = 0x10,
};

struct XFontGlyph {
    uint16_t x0, y0, x1, y1;  // rectangle in texture pixels
    int16_t lead;             // pen to the glyph's left edge
    int16_t width;            // drawn width
    int16_t advance;          // pen advance after the lead
    uint16_t unused;
};

struct XTextRect {
    int32_t x, y, width, height;
};

class XFont {
public:
    static constexpr uint32_t kMetricsVersion = 5;

    XFont() = default;
    ~XFont();
    XFont(const XFont&) = delete;
    XFont& operator=(const XFont&) = delete;

    // Loads "<fonts folder>/<name>.tga" and its ".abc"; S_OK, or E_FAIL with the font reset.
    XRESULT Load(const char* name);
    // Takes 'texture' (one reference, may be null) and the metrics in 'bytes'. A file of another
    // version, with counts that run past its bytes or with a size that is not a finite number
    // gives unit metrics, no glyphs and E_FAIL.
    XRESULT SetMetrics(const uint8_t* bytes, size_t size, GfxTexture* texture);
    void Reset();
    bool IsLoaded() const { return !m_glyphs.IsEmpty(); }

    void SetSize(int pixels) { SetSizeFloat(static_cast<float>(pixels)); }
    void SetSizeFloat(float pixels);
    void SetScale(float x, float y);
    void SetPosition(float x, float y);

    float GetHeight() const { return height; }
    float GetLineHeight() const { return lineHeight; }
    float GetScaleX() const { return scaleX; }
    float GetScaleY() const { return scaleY; }
    float GetPenX() const { return penX; }
    float GetPenY() const { return penY; }
    int GetUnderlineWeight() const { return underlineWeight; }
    void SetUnderlineWeight(int weight) { underlineWeight = weight; }
    int GetCharCount() const { return m_table.GetCount(); }
    const XFontGlyph& GetGlyph(char16_t code) const;
    bool HasGlyph(char16_t code) const;
    // Lead plus advance of the code's glyph, in font units.
    int GetAdvance(char16_t code) const;
    bool GetStyle(int style) const { return style >= 0 && style < TEXT_STYLE_COUNT && m_styles[style]; }

    // Measures 'text' in pixels of the current scale; the result is the number of characters
    // consumed: all of them, up to and with the first line feed ('stopAtNewline'), or up to
    // the last space (else the overflowing character) of a line wider than 'maxWidth' (0: no
    // limit).
    int MeasureText(const char16_t* text, float& width, float& height, bool stopAtNewline = false,
                    float maxWidth = 0.0f);
    void GetTextExtent(const char16_t* text, int& width, int& height);
    float MeasureWidth(const char16_t* text);

    void DrawText(float x, float y, uint32_t colour, const char16_t* text, uint8_t flags = 0, float maxWidth = 0.0f,
                  bool scaleToScreen = false, float spacing = 0.0f, int spacingMode = 0);
    void DrawTextInt(int x, int y, uint32_t colour, const char16_t* text, uint8_t flags = 0, float maxWidth = 0.0f,
                     bool scaleToScreen = false);
    void DrawTextBox(const XTextRect& rect, uint32_t colour, const char16_t* text, uint8_t flags = 0,
                     bool scaleToScreen = false, float spacing = 0.0f, int spacingMode = 0);

    // The largest size from 'startSize' down whose text fits 'rect' in at most 'maxLines' lines
    // (0: any), with single-line text kept above a floor between 'minSize' and the start size.
    // False when the text needed more lines than allowed.
    bool FitTextSize(const XTextRect& rect, const char16_t* text, int& size, int startSize, int minSize,
                     float singleLineFactor, int maxLines, int startLines, bool scaleToScreen);
    // The largest size from 'startSize' up whose text still fits one line of the width.
    void FitSingleLineSize(const XTextRect& rect, const char16_t* text, int& size, int startSize, bool scaleToScreen);
    // Lowers 'size' by 1 while the extent's width is at least 'maxWidth'; the last width.
    int ShrinkToWidth(const char16_t* text, int maxWidth, int& size);

    // the batch, for the font system and nested draws
    void BeginBatch();
    void FlushBatch();
    XRESULT EndBatch();
    int GetBatchDepth() const { return batchDepth; }
    int GetQuadCount() const { return quadCount; }
    int GetUnderlineRunCount() const { return m_underlines.GetCount(); }

private:
    struct UnderlineRun {
        int32_t x = 0;
        int32_t y = 0;
        TArray<char16_t> characters;
    };

    XFontSystem* System() const;
    // Room for the next glyph quad's four vertices (a full batch is drawn first); null when the
    // batch has no vertices.
    XScreenVertex* NextQuad();
    void DrawQuads();
    // Number of characters of the line at 'text' that fit 'width' (at least one).
    int FitLine(const char16_t* text, float width, float* lineHeight);
    // DrawText's work after its batch begins, at (x, y) on the screen with the screen factors;
    // flushes the batch.
    void DrawInBatch(float x, float y, float fx, float fy, uint32_t colour, const char16_t* text, uint8_t flags,
                     float maxWidth, bool scaleToScreen, float spacing, int spacingMode);
    // One line of wrapped text at (x, y): the characters at 'text' that fit 'width', drawn as
    // DrawText draws their copy in 'line'; returns how many they are, with the line's height.
    int DrawLineCopy(int x, int y, uint32_t colour, const char16_t* text, float width, uint8_t flags,
                     bool scaleToScreen, float spacing, int spacingMode, TArray<char16_t>& line, float& h);
    static void CopyLine(const char16_t* text, int n, TArray<char16_t>& line);
    // The same for a line without spacing or alignment: one of plain characters is measured
    // while its quads are written, in a single walk; any other goes the way of its copy.
    int DrawWrappedLine(int x, int y, uint32_t colour, const char16_t* text, float width, uint8_t flags,
                        bool scaleToScreen, TArray<char16_t>& line, float& h);
    // Writes the quads of the line at 'text' into the open batch, measuring it as FitLine
    // does: the characters up to the last space that fits 'width', else up to the first that
    // does not (at least one), or up to and with a line feed. Sets the pen where DrawText
    // leaves it. 0, with nothing written, at a tag or when the batch has no room for the line.
    int WritePlainLine(float x, float y, float fx, float fy, uint32_t colour, const char16_t* text, float width);
    bool FitsInLines(const char16_t* text, float width, int lines);
    void DrawUnderlines(uint32_t colour);
    bool IsButtonActive(const char16_t* tag) const;
    // The glyph record of 'code' (a code without a glyph gets record 0); only with records.
    int GlyphIndex(char16_t code) const;

    float height = 1.0f;
    float unusedA = 1.0f;
    float unusedB = 1.0f;
    float lineHeight = 1.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float penX = 0.0f;
    float penY = 0.0f;
    // How many line thicknesses high an underline is.
    int32_t underlineWeight = 1;
    TArray<uint16_t> m_table;
    TArray<XFontGlyph> m_glyphs;
    // Each glyph's metrics as floats and its texture rectangle in texture coordinates, made once
    // with the metrics for the loops that lay text out. The coordinates stand in the pairs the
    // quad's corners take, so that a quad is written with a few shuffles.
    struct GlyphQuad {
        float lead, width, advance;
        float extent;     // lead plus advance
        float bottom[4];  // u0 v1 u1 v1: the bottom-left and bottom-right corners
        float top[4];     // u0 v0 u1 v0: the top-left and top-right corners
    };
    TArray<GlyphQuad> m_glyphQuads;
    // Each code's glyph record for the loops over runs of plain characters, kRunEnd for the codes
    // that end a run (the terminator, the line feed, the starts of tags); long enough to hold
    // all of those, codes past it take record 0. Empty without glyphs.
    static constexpr uint16_t kRunEnd = 0xFFFF;
    static constexpr int kRunCodes = 128;
    TArray<uint16_t> m_runTable;
    bool m_styles[TEXT_STYLE_COUNT] = {};
    TArray<UnderlineRun> m_underlines;
    GfxTexture* m_pTexture = nullptr;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    int32_t batchDepth = 0;
    int32_t quadCount = 0;
    XScreenVertex* m_pBatchStart = nullptr;
    XScreenVertex* m_pBatchWrite = nullptr;
};
