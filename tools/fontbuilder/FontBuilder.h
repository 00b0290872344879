#pragma once
// The font builder: renders a TrueType face through FreeType at one pixel size into the two
// files a bitmap font is: a glyph page (32-bit uncompressed TGA, white with the coverage as
// alpha, top row first) and its metrics (".abc", big-endian, version 5). Every glyph cell is
// the face's full line height (ascender to descender) so that glyph quads line up on the
// baseline; glyph 0 is the fallback, a copy of "?". The metrics' line height is the pixel size.
// The game's texts write a star (a result's stars, a record's rating) as "&": the star code is
// drawn with the face's star (U+2605) when the face has one.

#include <cstdint>
#include <string>
#include <vector>

namespace fontbuild {

struct FontSpec {
    std::string facePath;  // a .ttf file
    int pixelSize = 24;
    uint32_t firstCode = 32;   // the character codes drawn, inclusive
    uint32_t lastCode = 255;
    int pageWidth = 512;
    uint32_t starCode = '&';   // 0: every code keeps its own glyph
};

struct BuiltFont {
    std::vector<uint8_t> tga;
    std::vector<uint8_t> abc;
    int pageWidth = 0;
    int pageHeight = 0;
    int glyphCount = 0;
};

bool BuildFont(const FontSpec& spec, BuiltFont& out, std::string* error);

// One rendered glyph as FreeType hands it over: its pixel mode (FT_Pixel_Mode), size, pitch
// (negative for rows stored bottom-up) and the grey levels of a grey bitmap, over a buffer of
// 'bufferSize' bytes.
struct GlyphBitmap {
    int pixelMode = 0;
    unsigned width = 0;
    unsigned rows = 0;
    int pitch = 0;
    int grays = 256;
    const uint8_t* buffer = nullptr;
    size_t bufferSize = 0;
};

// The glyph as one coverage byte a pixel (0..255), top row first, width x rows bytes. 1-, 2-,
// 4- and 8-bit grey and 32-bit colour (its alpha) are converted; any other mode, a row that
// its pitch cannot hold, or rows past the buffer are refused with the reason in 'why'.
bool CopyGlyphCoverage(const GlyphBitmap& bitmap, std::vector<uint8_t>& coverage, std::string* why);

}  // namespace fontbuild
