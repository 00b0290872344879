/*
 * Converts single 4 x 4 blocks in both directions without keeping any state between calls. The two
 * public functions choose the layout: DXT1 is eight bytes of colour, while DXT3 and DXT5 put eight
 * bytes of alpha first and the colour at byte 8. The colour encoder picks two end colours, runs
 * the decoder on them to get the palette, then gives each pixel its nearest entry, so a change to
 * DecodeColours carries over to it. The alpha encoder computes its own palette, which must be kept
 * in step with DecodeAlpha5 by hand.
 */
#include "platform/gfx/GfxDxt.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Rgb {
    int r, g, b;
};

// Repeats the top bits of each channel at its bottom so the full range is reached: 31 becomes 248
// | 7 = 255, and 16 becomes 128 | 4 = 132. A plain shift would leave white at 248.
Rgb Unpack565(uint16_t c)
{
    const int r = c >> 11, g = c >> 5 & 63, b = c & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Rounds to the nearest step, so a colour from Unpack565 packs back to the same bits: red 132
// gives (4092 + 127) / 255 = 16. Channels must lie in 0 to 255, or they spill into their
// neighbours.
uint16_t Pack565(int r, int g, int b)
{
    return static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

uint32_t ToArgb(int a, const Rgb& c)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
           static_cast<uint32_t>(c.b);
}

// The weights must add up to div. Division drops the fraction: ends 255 and 0 give 170 with
// weights 2 and 1, and 85 with 1 and 2.
Rgb Mix(const Rgb& a, const Rgb& b, int wa, int wb, int div)
{
    return {(a.r * wa + b.r * wb) / div, (a.g * wa + b.g * wb) / div, (a.b * wa + b.b * wb) / div};
}

uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The top byte is cast before its shift because, as an int, a value of 128 or more would move into
// the sign bit.
uint32_t Load32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
void Store16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Store32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The colour half of every format; 'allowTransparent' is DXT1's three-colour mode.
void DecodeColours(const uint8_t* block, bool allowTransparent, uint32_t pixels[16])
{
    const uint16_t c0 = Load16(block), c1 = Load16(block + 2);
    const Rgb e0 = Unpack565(c0), e1 = Unpack565(c1);
    Rgb palette[4] = {e0, e1, {}, {}};
    int alpha[4] = {255, 255, 255, 255};
    // The order of the two ends is the mode flag, so swapping them changes the meaning of indices
    // 2 and 3. DXT3 and DXT5 pass false and get four colours in either order.
    if (c0 > c1 || !allowTransparent) {
        palette[2] = Mix(e0, e1, 2, 1, 3);
        palette[3] = Mix(e0, e1, 1, 2, 3);
    } else {
        palette[2] = Mix(e0, e1, 1, 1, 2);
        palette[3] = {0, 0, 0};
        alpha[3] = 0;
    }
    const uint32_t indices = Load32(block + 4);
    for (int i = 0; i < 16; ++i) {
        // Pixel 0 sits in the lowest two bits and pixel 15 in the highest.
        const int index = indices >> (2 * i) & 3;
        pixels[i] = ToArgb(alpha[index], palette[index]);
    }
}

void EncodeColours(const uint32_t pixels[16], bool punchThrough, uint8_t* block)
{
    // The ends are the two colours farthest apart, so blocks of one or two colours are exact.
    int hi[3] = {0, 0, 0}, lo[3] = {0, 0, 0};
    bool anyTransparent = false, anyOpaque = false;
    int bestDistance = -1;
    auto channels = [](uint32_t p, int c[3]) {
        c[0] = static_cast<int>(p >> 16 & 255);
        c[1] = static_cast<int>(p >> 8 & 255);
        c[2] = static_cast<int>(p & 255);
    };
    for (int i = 0; i < 16; ++i) {
        // Alpha below 128 counts as transparent. Such pixels stay out of the search, so a colour
        // nobody sees cannot pull the ends away from the visible ones.
        if (punchThrough && (pixels[i] >> 24) < 128) {
            anyTransparent = true;
            continue;
        }
        anyOpaque = true;
        // Starting at i compares a pixel with itself, so a single opaque pixel still sets both
        // ends: its distance 0 beats the initial -1.
        for (int j = i; j < 16; ++j) {
            if (punchThrough && (pixels[j] >> 24) < 128)
                continue;
            int a[3], b[3];
            channels(pixels[i], a);
            channels(pixels[j], b);
            const int distance = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
            if (distance > bestDistance) {
                bestDistance = distance;
                std::copy(a, a + 3, hi);
                std::copy(b, b + 3, lo);
            }
        }
    }
    if (!anyOpaque)
        hi[0] = hi[1] = hi[2] = lo[0] = lo[1] = lo[2] = 0;
    uint16_t c0 = Pack565(hi[0], hi[1], hi[2]), c1 = Pack565(lo[0], lo[1], lo[2]);
    // One transparent pixel puts the whole block in three-colour mode, the only one with a
    // transparent entry.
    const bool threeColour = anyTransparent;
    // Four-colour mode needs c0 > c1, three-colour mode c0 <= c1.
    if (threeColour ? c0 > c1 : c0 < c1)
        std::swap(c0, c1);
    // Equal ends would read as three-colour mode in DXT1, so one is moved by a single step. When
    // both are 0 there is nothing below, and c0 goes up to 1 instead. The other end keeps the
    // wanted colour.
    if (!threeColour && c0 == c1 && c1 > 0)
        --c1;
    else if (!threeColour && c0 == c1)
        ++c0;
    Store16(block, c0);
    Store16(block + 2, c1);
    uint32_t palette[4];
    const uint8_t header[8] = {block[0], block[1], block[2], block[3], 0, 0, 0, 0};
    uint32_t decoded[16];
    // The palette is whatever the decoder makes of these ends.
    for (int index = 0; index < 4; ++index) {
        uint8_t probe[8];
        std::copy(header, header + 8, probe);
        // Multiplying by 0x55555555 puts the same index in all sixteen fields (2 gives
        // 0xAAAAAAAA), so any decoded pixel is that palette entry.
        Store32(probe + 4, index * 0x55555555u);
        DecodeColours(probe, threeColour, decoded);
        palette[index] = decoded[0];
    }
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        if (threeColour && (pixels[i] >> 24) < 128) {
            best = 3;
        } else {
            int bestDistance = 1 << 30;
            // An opaque pixel may not take index 3 in three-colour mode, however dark it is,
            // because it would decode as transparent.
            for (int index = 0; index < (threeColour ? 3 : 4); ++index) {
                int distance = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const int d = static_cast<int>(pixels[i] >> shift & 255) - static_cast<int>(palette[index] >> shift & 255);
                    distance += d * d;
                }
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = index;
                }
            }
        }
        indices |= static_cast<uint32_t>(best) << (2 * i);
    }
    Store32(block + 4, indices);
}

// With a0 > a1 the palette holds six steps between the ends: 255 and 0 give 1530 / 7 = 218 at
// index 2. Otherwise it holds four steps, and indices 6 and 7 are fixed at 0 and 255.
void DecodeAlpha5(const uint8_t* block, uint8_t alpha[16])
{
    const int a0 = block[0], a1 = block[1];
    int palette[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i)
            palette[1 + i] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i <= 4; ++i)
            palette[1 + i] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // The sixteen 3-bit indices form one 48-bit little-endian number, and some of them straddle
    // two bytes, so the bytes are joined before any is read.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        alpha[i] = static_cast<uint8_t>(palette[bits >> (3 * i) & 7]);
}

void EncodeAlpha5(const uint32_t pixels[16], uint8_t* block)
{
    int lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        const int a = static_cast<int>(pixels[i] >> 24);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    if (hi == lo) {
        // a0 > a1 is needed for the eight-value palette; equal ends use index 0 throughout.
        block[0] = static_cast<uint8_t>(hi);
        block[1] = static_cast<uint8_t>(lo);
        std::fill(block + 2, block + 8, 0);
        return;
    }
    // The larger value goes first, which selects the eight-value palette that the loop below
    // reproduces.
    block[0] = static_cast<uint8_t>(hi);
    block[1] = static_cast<uint8_t>(lo);
    int values[8] = {hi, lo};
    for (int i = 1; i <= 6; ++i)
        values[1 + i] = ((7 - i) * hi + i * lo) / 7;
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        const int a = static_cast<int>(pixels[i] >> 24);
        int best = 0;
        for (int index = 1; index < 8; ++index)
            if (std::abs(values[index] - a) < std::abs(values[best] - a))
                best = index;
        bits |= static_cast<uint64_t>(best) << (3 * i);
    }
    for (int i = 0; i < 6; ++i)
        block[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
}

} // namespace

bool GfxDecodeDxtBlock(GfxFormat format, const uint8_t* block, uint32_t pixels[16])
{
    switch (format) {
    case GFX_FMT_DXT1: DecodeColours(block, true, pixels); return true;
    case GFX_FMT_DXT3:
        DecodeColours(block + 8, false, pixels);
        for (int i = 0; i < 16; ++i) {
            // Each byte holds two pixels, the even one in the low half. Multiplying by 17 spreads
            // 0 to 15 over 0 to 255: 8 becomes 136.
            const uint32_t a4 = block[i / 2] >> (4 * (i & 1)) & 15;
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | (a4 * 17) << 24;
        }
        return true;
    case GFX_FMT_DXT5: {
        DecodeColours(block + 8, false, pixels);
        uint8_t alpha[16];
        DecodeAlpha5(block, alpha);
        for (int i = 0; i < 16; ++i)
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | static_cast<uint32_t>(alpha[i]) << 24;
        return true;
    }
    default: return false;
    }
}

bool GfxEncodeDxtBlock(GfxFormat format, const uint32_t pixels[16], uint8_t* block)
{
    switch (format) {
    case GFX_FMT_DXT1: EncodeColours(pixels, true, block); return true;
    case GFX_FMT_DXT3:
        for (int i = 0; i < 8; ++i) {
            // Rounds to the nearest of sixteen levels, the inverse of the decoder's multiplication
            // by 17: 136 gives 2167 / 255 = 8.
            const uint32_t a0 = ((pixels[2 * i] >> 24) * 15 + 127) / 255;
            const uint32_t a1 = ((pixels[2 * i + 1] >> 24) * 15 + 127) / 255;
            block[i] = static_cast<uint8_t>(a0 | a1 << 4);
        }
        EncodeColours(pixels, false, block + 8);
        return true;
    case GFX_FMT_DXT5:
        EncodeAlpha5(pixels, block);
        EncodeColours(pixels, false, block + 8);
        return true;
    default: return false;
    }
}
