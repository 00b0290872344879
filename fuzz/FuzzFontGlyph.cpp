// libFuzzer target: one rendered glyph as the font builder takes it from FreeType. The first
// eight bytes give the pixel mode, width, rows, pitch and grey levels; the rest is the bitmap,
// held in a buffer of exactly its size so that a read past it is caught. A glyph that is taken
// has one coverage byte a pixel; a 1-bit glyph has only none and full coverage.

#include "fontbuilder/FontBuilder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    fontbuild::GlyphBitmap bitmap;
    bitmap.pixelMode = data[0] & 7;
    bitmap.width = unsigned(data[1] | (data[2] & 0x0F) << 8);
    bitmap.rows = unsigned(data[3] | (data[4] & 0x0F) << 8);
    bitmap.pitch = int(int8_t(data[5])) * (data[4] & 0x80 ? 16 : 1);
    bitmap.grays = data[6] | (data[7] & 1) << 8;
    const std::vector<uint8_t> pixels(data + 8, data + size);
    bitmap.buffer = pixels.empty() ? nullptr : pixels.data();
    bitmap.bufferSize = pixels.size();
    std::vector<uint8_t> coverage;
    std::string why;
    if (!fontbuild::CopyGlyphCoverage(bitmap, coverage, &why)) {
        if (why.empty())
            std::abort();
        return 0;
    }
    if (coverage.size() != size_t(bitmap.width) * bitmap.rows)
        std::abort();
    if (bitmap.pixelMode == 1)
        for (uint8_t level : coverage)
            if (level != 0 && level != 255)
                std::abort();
    return 0;
}
