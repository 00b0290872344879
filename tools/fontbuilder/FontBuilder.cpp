/*
 * Renders a range of a font's characters with FreeType onto one page image and writes the metrics
 * that locate them. BuildFont checks the spec, renders "?" and then each code of the range, lays
 * the cells out in rows, and fills a TGA image and a big-endian metrics stream. CopyGlyphCoverage
 * brings each FreeType bitmap to one byte a pixel first. The order of rendering ties the stages
 * together: the code table holds indices into the glyph list, and the metrics are written in that
 * same order.
 */
#include "fontbuilder/FontBuilder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace fontbuild {

namespace {

// The Unicode black star, drawn for spec.starCode when the face has it.
constexpr uint32_t kStar = 0x2605;

// Frees FreeType's objects on every return path. The face goes first, because closing the library
// destroys the faces still open in it. The null tests cover a start that failed halfway.
struct Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Library()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

struct Glyph {
    uint32_t code = 0;
    int left = 0;      // bitmap left of the pen
    int top = 0;       // bitmap top above the baseline
    int width = 0;     // bitmap width
    int rows = 0;
    int advance = 0;   // whole pixels
    // One byte a pixel, width x rows, top row first, without padding.
    std::vector<uint8_t> coverage;
    // Set by the layout, after all glyphs are rendered. y is the top of the cell, not of the
    // bitmap inside it.
    int x = 0, y = 0;  // cell on the page
};

// High byte first: 0x1234 becomes 0x12, 0x34. PutU32 and PutFloat go through here, so the whole
// metrics stream has this order.
void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, static_cast<uint16_t>(v >> 16));
    PutU16(out, static_cast<uint16_t>(v));
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    PutU32(out, bits);
}

// Returns false so that a caller can refuse in one return statement; a null 'error' drops the
// text.
bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

}  // namespace

// All checks come before the first write, so a refused bitmap leaves 'coverage' as it was. The
// result runs top row first with values 0 to 255, whatever the source's depth or row direction.
bool CopyGlyphCoverage(const GlyphBitmap& bitmap, std::vector<uint8_t>& coverage, std::string* why)
{
    int bits = 0;
    switch (bitmap.pixelMode) {
    case FT_PIXEL_MODE_MONO: bits = 1; break;
    case FT_PIXEL_MODE_GRAY2: bits = 2; break;
    case FT_PIXEL_MODE_GRAY4: bits = 4; break;
    case FT_PIXEL_MODE_GRAY: bits = 8; break;
    case FT_PIXEL_MODE_BGRA: bits = 32; break;
    default: return Fail(why, "a glyph's pixel mode " + std::to_string(bitmap.pixelMode) + " is not grey or colour");
    }
    if (bitmap.width > 4096 || bitmap.rows > 4096)
        return Fail(why, "a glyph is larger than 4096 pixels");
    // grays - 1 is the divisor when levels are scaled below, so a single level would divide by
    // zero.
    if (bits == 8 && (bitmap.grays < 2 || bitmap.grays > 256))
        return Fail(why, "a grey glyph has " + std::to_string(bitmap.grays) + " levels");
    // Rounded up to whole bytes: 10 mono pixels take (10 + 7) / 8 = 2.
    const size_t rowBytes = (size_t(bitmap.width) * bits + 7) / 8;
    // Widened before the sign change, because the lowest int has no positive counterpart.
    const size_t stride = bitmap.pitch < 0 ? size_t(-int64_t(bitmap.pitch)) : size_t(bitmap.pitch);
    if (bitmap.rows > 0 && rowBytes > stride)
        return Fail(why, "a glyph's row is wider than its pitch");
    // The last row needs only its pixels, not its padding: 3 rows with a stride of 4 and 2 used
    // bytes need 4 * 2 + 2 = 10. The test on rows also keeps rows - 1 from wrapping.
    if (bitmap.rows > 0 && (!bitmap.buffer || stride * (bitmap.rows - 1) + rowBytes > bitmap.bufferSize))
        return Fail(why, "a glyph's rows run past its bitmap");
    coverage.assign(size_t(bitmap.width) * bitmap.rows, 0);
    // The value of full coverage: 1, 3 and 15 for 1, 2 and 4 bits, grays - 1 for grey, 255 for
    // colour.
    const int maxLevel = bits == 8 ? bitmap.grays - 1 : (1 << std::min(bits, 8)) - 1;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        // Rows stored bottom-up start with the last row.
        const size_t first = bitmap.pitch < 0 ? size_t(bitmap.rows - 1 - r) * stride : size_t(r) * stride;
        const uint8_t* row = bitmap.buffer + first;
        uint8_t* out = coverage.data() + size_t(r) * bitmap.width;
        for (unsigned c = 0; c < bitmap.width; ++c) {
            int level;
            if (bits == 32) {
                // The fourth byte of a BGRA pixel is its alpha; the colour is dropped.
                level = row[size_t(c) * 4 + 3];
            } else if (bits == 8) {
                // A byte above the stated levels would scale past 255 and wrap.
                level = std::min<int>(row[c], maxLevel);
            } else {
                // Pixels are packed from the high bits down. At 2 bits, pixel 5 starts at bit 10:
                // byte 1, shifted right by 8 - 2 - 2 = 4.
                const size_t bit = size_t(c) * bits;
                level = (row[bit / 8] >> (8 - bits - int(bit % 8))) & maxLevel;
            }
            // Scales to 0..255, rounding to nearest: level 7 of 15 gives (1785 + 7) / 15 = 119.
            out[c] = bits == 32 || maxLevel == 255 ? uint8_t(level) : uint8_t((level * 255 + maxLevel / 2) / maxLevel);
        }
    }
    return true;
}

// 'out' is written only after the last check, so a refusal leaves it unchanged.
bool BuildFont(const FontSpec& spec, BuiltFont& out, std::string* error)
{
    if (spec.pixelSize < 4 || spec.pixelSize > 256 || spec.lastCode < spec.firstCode || spec.lastCode > 0xFFFF ||
        spec.pageWidth < 64 || spec.pageWidth > 4096)
        return Fail(error, spec.facePath + ": a size of 4 to 256 pixels, codes up to 0xFFFF, a page 64 to 4096 wide");
    struct stat info {};
    if (stat(spec.facePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Fail(error, spec.facePath + ": not a regular file");   // a FIFO or device would block the reader
    Library ft;
    if (FT_Init_FreeType(&ft.library) != 0)
        return Fail(error, "FreeType cannot start");
    if (FT_New_Face(ft.library, spec.facePath.c_str(), 0, &ft.face) != 0)
        return Fail(error, spec.facePath + ": not a font FreeType can read");
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(spec.pixelSize)) != 0)
        return Fail(error, spec.facePath + ": the size cannot be set");
    // FreeType's metrics are in 1/64 pixel and are rounded up here: an ascender of 1000 gives 16.
    // The descender is negative below the baseline, hence the sign change: -250 gives 4.
    const int ascent = static_cast<int>((ft.face->size->metrics.ascender + 63) >> 6);
    const int descent = static_cast<int>((-ft.face->size->metrics.descender + 63) >> 6);
    const int cellHeight = ascent + descent;

    std::vector<Glyph> glyphs;
    std::string refusal;
    // Adds one glyph to the list. A false with 'refusal' empty means the code has no usable glyph
    // and can fall back; with 'refusal' set the whole build must stop.
    auto render = [&](uint32_t code) -> bool {
        FT_UInt index = FT_Get_Char_Index(ft.face, code);
        // A starCode of 0 turns the replacement off. Without a star in the face, the code keeps
        // its own glyph.
        if (code == spec.starCode && code != 0) {
            if (const FT_UInt star = FT_Get_Char_Index(ft.face, kStar))
                index = star;
        }
        // Index 0 is the face's missing-glyph shape. Only "?" may use it, so that there is a
        // fallback even in a face without "?".
        if (index == 0 && code != '?')
            return false;
        if (FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER) != 0)
            return false;
        // The slot belongs to the face and the next load overwrites it, so everything needed is
        // copied out.
        const FT_GlyphSlot slot = ft.face->glyph;
        Glyph g;
        g.code = code;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        GlyphBitmap bitmap;
        bitmap.pixelMode = slot->bitmap.pixel_mode;
        bitmap.width = slot->bitmap.width;
        bitmap.rows = slot->bitmap.rows;
        bitmap.pitch = slot->bitmap.pitch;
        bitmap.grays = slot->bitmap.num_grays;
        // FreeType's bitmap is rows x |pitch| bytes from its start, whichever way its rows run.
        bitmap.buffer = slot->bitmap.buffer;
        bitmap.bufferSize = size_t(slot->bitmap.rows) * size_t(std::abs(slot->bitmap.pitch));
        if (!CopyGlyphCoverage(bitmap, g.coverage, &refusal))
            return false;
        glyphs.push_back(std::move(g));
        return true;
    };
    // glyph 0: the fallback
    if (!render('?'))
        return Fail(error, spec.facePath + (refusal.empty() ? ": no \"?\" to fall back on" : ": " + refusal));
    // Indexed by the code itself, from 0. Codes below the range and those without a glyph keep 0,
    // the fallback.
    std::vector<uint16_t> table(spec.lastCode + 1, 0);
    for (uint32_t code = spec.firstCode; code <= spec.lastCode; ++code) {
        if (render(code))
            table[code] = static_cast<uint16_t>(glyphs.size() - 1);
        else if (!refusal.empty())
            return Fail(error, spec.facePath + ": " + refusal);
    }

    // Rows of cells, one pixel apart so that filtering never reaches a neighbour.
    int x = 1, y = 1;
    for (Glyph& g : glyphs) {
        // An empty bitmap, such as a space, still gets a cell one pixel wide.
        const int w = std::max(g.width, 1);
        if (w + 2 > spec.pageWidth)
            return Fail(error, spec.facePath + ": a glyph is wider than the page");
        // On a page 64 wide, cells of 20 go to x = 1, 22 and 43; the last ends at 43 + 21 = 64 and
        // fits, and the fourth starts a new row.
        if (x + w + 1 > spec.pageWidth) {
            x = 1;
            y += cellHeight + 1;
        }
        g.x = x;
        g.y = y;
        x += w + 1;
    }
    // The height is the smallest power of two that holds the last row and a free line below it: y
    // = 43 with cells 20 high needs 64.
    int pageHeight = 1;
    while (pageHeight < y + cellHeight + 1)
        pageHeight *= 2;
    if (pageHeight > 4096)
        return Fail(error, spec.facePath + ": the glyphs do not fit a page of 4096 rows");

    // The page: BGRA, white, coverage as alpha.
    const int width = spec.pageWidth;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * pageHeight * 4, 0);
    // Empty pixels are white too, so filtering at a glyph's edge blends alpha without darkening
    // the colour.
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 0xFF;
    for (const Glyph& g : glyphs) {
        // The baseline lies 'ascent' below the cell's top. With an ascent of 16 and a bitmap top
        // of 12, drawing starts at row 4.
        const int top = g.y + ascent - g.top;
        for (int r = 0; r < g.rows; ++r) {
            const int py = top + r;
            // Rows beyond the cell are cut off, since they would land in the rows of cells above
            // or below.
            if (py < g.y || py >= g.y + cellHeight)
                continue;
            // The bitmap starts at the cell's left edge; its offset from the pen goes into the
            // metrics instead.
            for (int c = 0; c < g.width; ++c)
                pixels[(static_cast<size_t>(py) * width + g.x + c) * 4 + 3] = g.coverage[static_cast<size_t>(r) * g.width + c];
        }
    }
    out.tga.assign(18, 0);
    out.tga[2] = 2;  // uncompressed true colour
    // TGA stores sizes low byte first, the opposite of the metrics stream.
    out.tga[12] = static_cast<uint8_t>(width);
    out.tga[13] = static_cast<uint8_t>(width >> 8);
    out.tga[14] = static_cast<uint8_t>(pageHeight);
    out.tga[15] = static_cast<uint8_t>(pageHeight >> 8);
    out.tga[16] = 32;
    out.tga[17] = 0x28;  // 8 alpha bits, top row first
    out.tga.insert(out.tga.end(), pixels.begin(), pixels.end());

    out.abc.clear();
    PutU32(out.abc, 5);
    PutFloat(out.abc, static_cast<float>(cellHeight));
    PutFloat(out.abc, static_cast<float>(ascent));
    PutFloat(out.abc, static_cast<float>(descent));
    PutFloat(out.abc, static_cast<float>(spec.pixelSize));
    PutU16(out.abc, static_cast<uint16_t>(table.size()));
    for (uint16_t entry : table)
        PutU16(out.abc, entry);
    PutU16(out.abc, 0);
    PutU32(out.abc, static_cast<uint32_t>(glyphs.size()));
    for (const Glyph& g : glyphs) {
        PutU16(out.abc, static_cast<uint16_t>(g.x));
        PutU16(out.abc, static_cast<uint16_t>(g.y));
        // Right and bottom are one past the cell's last pixel.
        PutU16(out.abc, static_cast<uint16_t>(g.x + std::max(g.width, 1)));
        PutU16(out.abc, static_cast<uint16_t>(g.y + cellHeight));
        // Passing through int16_t keeps a negative offset as two's complement: -1 is stored as
        // 0xFFFF.
        PutU16(out.abc, static_cast<uint16_t>(static_cast<int16_t>(g.left)));
        PutU16(out.abc, static_cast<uint16_t>(static_cast<int16_t>(std::max(g.width, 1))));
        // Measured from the bitmap's left edge, with the width not taken off: left 1 and advance 9
        // give 8, and the two add up to the advance again.
        PutU16(out.abc, static_cast<uint16_t>(static_cast<int16_t>(g.advance - g.left)));
        PutU16(out.abc, 0);
    }
    out.pageWidth = width;
    out.pageHeight = pageHeight;
    out.glyphCount = static_cast<int>(glyphs.size());
    return true;
}

}  // namespace fontbuild
