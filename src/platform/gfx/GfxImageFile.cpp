/*
 * Turns DDS and TGA bytes held in memory into packed levels, and writes a 32-bit surface back out
 * as TGA. Both public readers go through Read, which chooses the parser from the first four bytes.
 * The parser fills the info from the header first, then uses it to bound every access to the pixel
 * data. A null image pointer asks for the info alone, so the same header checks serve both
 * readers.
 */
#include "platform/gfx/GfxImageFile.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxPixelFormat.h"

#include <cstring>

namespace {

// Built byte by byte, so the pointer needs no alignment and the host's byte order does not matter.
// The top byte is widened before its shift because as an int a value of 0x80 or more would run
// into the sign bit.
uint32_t Load32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// ---- DDS

constexpr uint32_t kDdsMagic = 0x20534444;  // "DDS "
// The 4 magic bytes and the 124-byte header that ReadDds checks for; field offsets below count
// from the start of the file.
constexpr size_t kDdsHeaderBytes = 128;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_ALLFACES = 0xFC00;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;

// One uncompressed RGB layout; a file matches it only when the bit count and all four masks agree.
struct MaskFormat {
    uint32_t bits, r, g, b, a;
    GfxFormat format;
};
const MaskFormat kMaskFormats[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, GFX_FMT_A8R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, GFX_FMT_X8R8G8B8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, GFX_FMT_A8B8G8R8},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, GFX_FMT_R8G8B8},
    {16, 0xF800, 0x7E0, 0x1F, 0, GFX_FMT_R5G6B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, GFX_FMT_A1R5G5B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0, GFX_FMT_X1R5G5B5},
    {16, 0xF00, 0xF0, 0xF, 0xF000, GFX_FMT_A4R4G4B4},
};

GfxFormat DdsFormat(const uint8_t* h)
{
    const uint32_t flags = Load32(h + 80), fourCC = Load32(h + 84), bits = Load32(h + 88);
    const uint32_t r = Load32(h + 92), g = Load32(h + 96), b = Load32(h + 100);
    // The alpha mask counts only when a flag announces it. A 32-bit file with a leftover mask but
    // no flag therefore matches the X8R8G8B8 row, whose alpha mask is 0.
    const uint32_t a = (flags & DDPF_ALPHAPIXELS) || (flags & DDPF_ALPHA) ? Load32(h + 104) : 0;
    if (flags & DDPF_FOURCC) {
        switch (fourCC) {
        case GFX_FMT_DXT1:
        case GFX_FMT_DXT3:
        case GFX_FMT_DXT5:
        case GFX_FMT_G16R16F:
        case GFX_FMT_A16B16G16R16F:
        case GFX_FMT_R32F:
        // These enumerators have the same numeric values as the codes in the file, so the cast is
        // the whole conversion.
        case GFX_FMT_A32B32G32R32F: return static_cast<GfxFormat>(fourCC);
        default: return GFX_FMT_UNKNOWN;
        }
    }
    if (flags & DDPF_RGB) {
        for (const MaskFormat& m : kMaskFormats)
            if (m.bits == bits && m.r == r && m.g == g && m.b == b && m.a == a)
                return m.format;
        return GFX_FMT_UNKNOWN;
    }
    if ((flags & DDPF_LUMINANCE) && bits == 8)
        return GFX_FMT_L8;
    if ((flags & DDPF_LUMINANCE) && bits == 16 && a == 0xFF00)
        return GFX_FMT_A8L8;
    if ((flags & DDPF_ALPHA) && bits == 8)
        return GFX_FMT_A8;
    return GFX_FMT_UNKNOWN;
}

// Checks the header, then walks every level of every face even without an image, so a success also
// means that the pixel data is all there.
GfxResult ReadDds(const uint8_t* data, size_t size, GfxImageInfo& info, GfxImage* image)
{
    if (size < kDdsHeaderBytes || Load32(data) != kDdsMagic || Load32(data + 4) != 124)
        return GFX_E_INVALIDDATA;
    const uint32_t flags = Load32(data + 8);
    info.height = Load32(data + 12);
    info.width = Load32(data + 16);
    info.depth = 1;
    info.fileFormat = GfxImageFileFormat::Dds;
    const uint32_t caps2 = Load32(data + 112);
    if (info.width == 0 || info.height == 0 || info.width > kGfxMaxImageSize || info.height > kGfxMaxImageSize ||
        (caps2 & DDSCAPS2_VOLUME))
        return GFX_E_INVALIDDATA;
    info.format = DdsFormat(data);
    if (info.format == GFX_FMT_UNKNOWN)
        return GFX_E_INVALIDDATA;
    const uint32_t mipCount = Load32(data + 28);
    info.mipLevels = (flags & DDSD_MIPMAPCOUNT) && mipCount > 0 ? mipCount : 1;
    // Bounds the level loop, since the count comes straight from the file. A 256 x 64 texture may
    // have at most 9 levels.
    if (info.mipLevels > GfxFullChainLength(info.width, info.height))
        return GFX_E_INVALIDDATA;
    info.resourceType = GFX_RTYPE_TEXTURE;
    if (caps2 & DDSCAPS2_CUBEMAP) {
        // Only whole, square cube maps are read.
        if ((caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES || info.width != info.height)
            return GFX_E_INVALIDDATA;
        info.resourceType = GFX_RTYPE_CUBETEXTURE;
    }
    const uint32_t faces = info.resourceType == GFX_RTYPE_CUBETEXTURE ? 6 : 1;
    size_t offset = kDdsHeaderBytes;
    if (image)
        image->levels.clear();
    for (uint32_t face = 0; face < faces; ++face) {
        uint32_t w = info.width, h = info.height;
        for (uint32_t level = 0; level < info.mipLevels; ++level) {
            const size_t bytes = GfxSurfaceBytes(info.format, w, h);
            // The offset starts at 128, which the size check covers, and grows only by amounts
            // that passed this test. It never exceeds size, so the subtraction cannot wrap.
            if (bytes > size - offset)
                return GFX_E_INVALIDDATA;
            if (image) {
                GfxImageLevel out;
                out.width = w;
                out.height = h;
                out.bytes.assign(data + offset, data + offset + bytes);
                // Faces are the outer loop, which gives the order that GfxImage::Level indexes:
                // face 2, level 1 of a 4-level cube is entry 9.
                image->levels.push_back(std::move(out));
            }
            offset += bytes;
            // Each side stops at 1 while the other goes on halving: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    return GFX_OK;
}

// ---- TGA

constexpr size_t kTgaHeaderBytes = 18;

// Unpacks the pixels in file order first, then copies them row by row into top-down, left-to-right
// order.
GfxResult ReadTga(const uint8_t* data, size_t size, GfxImageInfo& info, GfxImage* image)
{
    if (size < kTgaHeaderBytes)
        return GFX_E_INVALIDDATA;
    const uint32_t idLength = data[0], colourMapType = data[1], imageType = data[2];
    const uint32_t mapLength = Load16(data + 5), mapEntryBits = data[7];
    info.width = Load16(data + 12);
    info.height = Load16(data + 14);
    const uint32_t depth = data[16], descriptor = data[17];
    const bool rle = imageType == 10;
    if ((imageType != 2 && imageType != 10) || colourMapType > 1 || (depth != 24 && depth != 32) ||
        info.width == 0 || info.height == 0 || info.width > kGfxMaxImageSize || info.height > kGfxMaxImageSize)
        return GFX_E_INVALIDDATA;
    info.depth = 1;
    info.mipLevels = 1;
    info.resourceType = GFX_RTYPE_TEXTURE;
    info.fileFormat = GfxImageFileFormat::Tga;
    // The low four descriptor bits give the number of alpha bits. A 32-bit file that declares
    // anything but 8 is read as having no alpha.
    info.format = depth == 24 ? GFX_FMT_R8G8B8 : (descriptor & 15) == 8 ? GFX_FMT_A8R8G8B8 : GFX_FMT_X8R8G8B8;
    // True colour needs no colour map, but one may be present and has to be skipped. Its entries
    // round up to whole bytes: 256 entries of 15 bits take 512 bytes.
    size_t offset = kTgaHeaderBytes + idLength + (colourMapType ? static_cast<size_t>(mapLength) * ((mapEntryBits + 7) / 8) : 0);
    if (offset > size)
        return GFX_E_INVALIDDATA;
    const size_t pixelBytes = depth / 8;
    // The size limit keeps this at or below 2^28, so the byte count of at most 2^30 fits even a
    // 32-bit size_t.
    const size_t pixels = static_cast<size_t>(info.width) * info.height;
    // A run packet of two bytes or more stands for at most 128 pixels: a header claiming
    // more pixels than that cannot be backed by the file, so it is refused before allocating.
    if (rle ? pixels > (size - offset) * 64 : pixels * pixelBytes > size - offset)
        return GFX_E_INVALIDDATA;
    // The run-length packets have not been walked at this point, so a packet cut short is found
    // only when an image is asked for.
    if (!image)
        return GFX_OK;
    std::vector<uint8_t> raw(pixels * pixelBytes);
    if (!rle) {
        std::memcpy(raw.data(), data + offset, raw.size());
    } else {
        size_t done = 0;
        while (done < pixels) {
            if (offset >= size)
                return GFX_E_INVALIDDATA;
            const uint8_t header = data[offset++];
            // The low seven bits hold the count less one, so each packet advances by at least one
            // pixel and the loop ends. A last packet reaching past the picture is clipped: header
            // 0x83 is a run of 4, but with 2 pixels left it writes 2.
            const size_t count = std::min<size_t>((header & 0x7F) + 1, pixels - done);
            if (header & 0x80) {
                if (pixelBytes > size - offset)
                    return GFX_E_INVALIDDATA;
                for (size_t i = 0; i < count; ++i)
                    std::memcpy(raw.data() + (done + i) * pixelBytes, data + offset, pixelBytes);
                offset += pixelBytes;
            } else {
                // The unclipped length: a raw packet must be present in full, and the offset
                // passes all of it even when fewer pixels are copied.
                const size_t bytes = ((header & 0x7F) + 1) * pixelBytes;
                if (bytes > size - offset)
                    return GFX_E_INVALIDDATA;
                std::memcpy(raw.data() + done * pixelBytes, data + offset, count * pixelBytes);
                offset += bytes;
            }
            done += count;
        }
    }
    GfxImageLevel level;
    level.width = info.width;
    level.height = info.height;
    level.bytes.resize(raw.size());
    const size_t row = info.width * pixelBytes;
    const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
    for (uint32_t y = 0; y < info.height; ++y) {
        // Without the top-down bit the first stored row is the bottom one: at height 4, target row
        // 0 comes from stored row 3.
        const uint8_t* source = raw.data() + (topDown ? y : info.height - 1 - y) * row;
        uint8_t* target = level.bytes.data() + y * row;
        if (!rightToLeft) {
            std::memcpy(target, source, row);
            continue;
        }
        for (uint32_t x = 0; x < info.width; ++x)
            std::memcpy(target + x * pixelBytes, source + (info.width - 1 - x) * pixelBytes, pixelBytes);
    }
    image->levels.clear();
    image->levels.push_back(std::move(level));
    return GFX_OK;
}

GfxResult Read(const void* data, size_t size, GfxImageInfo& info, GfxImage* image)
{
    // Reset first, so no field from an earlier read survives a failure.
    info = {};
    if (!data)
        return GFX_E_INVALIDCALL;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // DDS files announce themselves; TGA files have no magic and are tried second.
    if (size >= 4 && Load32(bytes) == kDdsMagic)
        return ReadDds(bytes, size, info, image);
    return ReadTga(bytes, size, info, image);
}

} // namespace

GfxResult GfxReadImageInfo(const void* data, size_t size, GfxImageInfo& out) { return Read(data, size, out, nullptr); }

// The info passed on is a member of the same image, so header and levels are filled together. A
// failure midway can leave some levels behind, hence the reset of the whole image.
GfxResult GfxReadImage(const void* data, size_t size, GfxImage& out)
{
    const GfxResult result = Read(data, size, out.info, &out);
    if (GfxFailed(result))
        out = {};
    return result;
}

// Width and height must fit the header's 16-bit fields. The surface is locked read-only, and its
// rows are copied one at a time because the pitch may be wider than a packed row.
GfxResult GfxEncodeSurfaceAsTga(GfxSurface* surface, std::vector<uint8_t>& out)
{
    out.clear();
    if (!surface)
        return GFX_E_INVALIDCALL;
    const GfxSurfaceDesc desc = surface->GetDesc();
    if ((desc.format != GFX_FMT_A8R8G8B8 && desc.format != GFX_FMT_X8R8G8B8) || desc.width == 0 ||
        desc.height == 0 || desc.width > 0xFFFF || desc.height > 0xFFFF)
        return GFX_E_INVALIDCALL;
    GfxLockedRect locked;
    if (GfxFailed(surface->LockRect(locked, nullptr, GFX_LOCK_READONLY)) || !locked.bits)
        return GFX_E_INVALIDCALL;
    const size_t row = static_cast<size_t>(desc.width) * 4;
    out.assign(kTgaHeaderBytes, 0);
    out[2] = 2;  // uncompressed true colour
    out[12] = static_cast<uint8_t>(desc.width);
    out[13] = static_cast<uint8_t>(desc.width >> 8);
    out[14] = static_cast<uint8_t>(desc.height);
    out[15] = static_cast<uint8_t>(desc.height >> 8);
    out[16] = 32;
    out[17] = 0x20 | 8;  // top row first, 8 alpha bits
    out.resize(kTgaHeaderBytes + row * desc.height);
    // A8R8G8B8 in memory is B, G, R, A: a TGA pixel's byte order.
    for (uint32_t y = 0; y < desc.height; ++y)
        std::memcpy(out.data() + kTgaHeaderBytes + y * row, static_cast<const uint8_t*>(locked.bits) + y * locked.pitch,
                    row);
    surface->UnlockRect();
    return GFX_OK;
}
