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

}  // namespace fontbuild
