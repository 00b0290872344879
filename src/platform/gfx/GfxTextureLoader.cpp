/*
 * Turns image files held in memory into filled textures and cube maps, and copies one surface into
 * another with a change of format, size or colour key. Pixels travel through ArgbImage: Decode
 * unpacks a stored format into it, ApplyColorKey and Resize change it, and Encode packs it into
 * locked memory. The texture paths check the file's header against the device, create the
 * resource, then let FillFace walk down the mip chain, where a finished level is the source for
 * the next one if the file has none that fits. Bytes that need no change are copied as they are.
 */
#include "platform/gfx/GfxTextureLoader.h"

#include "platform/gfx/GfxDxt.h"
#include "platform/gfx/GfxPixelFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// An uncompressed working copy of one level.
struct ArgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    // Rows run without padding, so pixel (x, y) is pixels[y * width + x], held as 0xAARRGGBB.
    std::vector<uint32_t> pixels;
};

// Unpacks 'bits' into 'out', dropping any row padding that 'pitch' includes. Returns false for a
// format that is neither compressed nor convertible; 'out' then has the right size but only zero
// pixels, so callers discard it.
bool Decode(GfxFormat format, const uint8_t* bits, size_t pitch, uint32_t width, uint32_t height, ArgbImage& out)
{
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    if (GfxIsCompressed(format)) {
        const uint32_t unit = GfxFormatUnitBytes(format);
        uint32_t block[16];
        // Sizes round up to whole blocks: an image 6 pixels wide has (6 + 3) / 4 = 2 blocks in a
        // row. Here 'pitch' steps one row of blocks, not one row of pixels.
        for (uint32_t by = 0; by < (height + 3) / 4; ++by)
            for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
                GfxDecodeDxtBlock(format, bits + by * pitch + bx * unit, block);
                for (uint32_t i = 0; i < 16; ++i) {
                    const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    // A block always yields 16 pixels, even where the image ends inside it. In a
                    // 6-wide image, entry 2 of block 1 falls on x = 6 and must be dropped, or it
                    // would land in the next row.
                    if (x < width && y < height)
                        out.pixels[y * width + x] = block[i];
                }
            }
        return true;
    }
    if (!GfxCanConvertPixels(format))
        return false;
    const uint32_t unit = GfxFormatUnitBytes(format);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            out.pixels[y * width + x] = GfxReadPixelArgb(format, bits + y * pitch + x * unit);
    return true;
}

// The reverse of Decode. 'bits' must have room for the whole image at 'pitch', counted in blocks
// for a compressed format. An unsupported format returns false before any byte is written.
bool Encode(const ArgbImage& image, GfxFormat format, uint8_t* bits, size_t pitch)
{
    if (GfxIsCompressed(format)) {
        const uint32_t unit = GfxFormatUnitBytes(format);
        uint32_t block[16];
        // An image with no width or no height runs no block at all, so the 'width - 1' and 'height
        // - 1' below cannot wrap around.
        for (uint32_t by = 0; by < (image.height + 3) / 4; ++by)
            for (uint32_t bx = 0; bx < (image.width + 3) / 4; ++bx) {
                for (uint32_t i = 0; i < 16; ++i) {
                    // Pixels past the edge repeat the last row and column.
                    const uint32_t x = std::min(bx * 4 + i % 4, image.width - 1);
                    // In a 6-wide image block 1 reads columns 4, 5, 5, 5, so the padding brings no
                    // foreign colour into the block being compressed.
                    const uint32_t y = std::min(by * 4 + i / 4, image.height - 1);
                    block[i] = image.pixels[y * image.width + x];
                }
                GfxEncodeDxtBlock(format, block, bits + by * pitch + bx * unit);
            }
        return true;
    }
    if (!GfxCanConvertPixels(format))
        return false;
    const uint32_t unit = GfxFormatUnitBytes(format);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            GfxWritePixelArgb(format, bits + y * pitch + x * unit, image.pixels[y * image.width + x]);
    return true;
}

// Higher bits of the argument are dropped, so 0x80002 gives 2, point filtering. GFX_X_DEFAULT is
// tested first because its own low byte, 0xFF, is none of the named filters.
uint32_t FilterKind(uint32_t filter)
{
    // The low byte names the filter; GFX_X_DEFAULT means box filtering.
    return filter == GFX_X_DEFAULT ? GFX_X_FILTER_BOX : (filter & 0xFF);
}

// Scales by finding the source cells a target pixel covers. Point takes the first cell and none
// copies without scaling; any other kind averages the covered cells, so linear, triangle and box
// give the same result here.
ArgbImage Resize(const ArgbImage& source, uint32_t width, uint32_t height, uint32_t filter)
{
    ArgbImage out;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    const uint32_t kind = FilterKind(filter);
    if (kind == GFX_X_FILTER_NONE) {
        // No filtering: the overlapping part is copied, the rest stays black.
        for (uint32_t y = 0; y < std::min(height, source.height); ++y)
            for (uint32_t x = 0; x < std::min(width, source.width); ++x)
                out.pixels[y * width + x] = source.pixels[y * source.width + x];
        return out;
    }
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The product is taken in 64 bits so that large sizes cannot overflow before the
            // division. Shrinking 8 columns to 4, target column 1 starts at 1 * 8 / 4 = 2.
            const uint32_t x0 = static_cast<uint32_t>(uint64_t(x) * source.width / width);
            const uint32_t y0 = static_cast<uint32_t>(uint64_t(y) * source.height / height);
            if (kind == GFX_X_FILTER_POINT) {
                out.pixels[y * width + x] = source.pixels[y0 * source.width + x0];
                continue;
            }
            // The end is exclusive: 8 columns to 4 gives column 1 the cells 2 and 3. When
            // enlarging 2 columns to 4, column 0 would end at 1 * 2 / 4 = 0, so the maximum keeps
            // at least one cell and 'n' never becomes zero.
            const uint32_t x1 = std::max(x0 + 1, static_cast<uint32_t>(uint64_t(x + 1) * source.width / width));
            const uint32_t y1 = std::max(y0 + 1, static_cast<uint32_t>(uint64_t(y + 1) * source.height / height));
            // One sum per channel, blue first and alpha last, averaged independently. 64 bits are
            // needed: 8192 x 8192 cells reduced to one pixel can add up to about 17 billion.
            uint64_t sum[4] = {};
            for (uint32_t sy = y0; sy < y1; ++sy)
                for (uint32_t sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += source.pixels[sy * source.width + sx] >> (8 * c) & 255;
            const uint64_t n = uint64_t(x1 - x0) * (y1 - y0);
            uint32_t pixel = 0;
            // Adding half the divisor rounds to nearest: a sum of 10 over 4 cells gives (10 + 2) /
            // 4 = 3 rather than 2.
            for (int c = 0; c < 4; ++c)
                pixel |= static_cast<uint32_t>((sum[c] + n / 2) / n) << (8 * c);
            out.pixels[y * width + x] = pixel;
        }
    return out;
}

// The comparison covers all 32 bits, alpha included, so a key of 0xFFFF00FF leaves 0x80FF00FF
// alone. Zero means no key, which is why transparent black itself cannot be one.
void ApplyColorKey(ArgbImage& image, uint32_t colorKey)
{
    if (colorKey == 0)
        return;
    for (uint32_t& pixel : image.pixels)
        if (pixel == colorKey)
            pixel = 0;
}

// 300 becomes 512, 256 stays 256 and 0 gives 1. The value must not exceed 2^31, the largest power
// of two in 32 bits; callers pass image sizes already held within the device's limits.
uint32_t RoundUpPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

// Any explicit size comes back unchanged and unchecked, so callers compare the result with the
// device's limits afterwards.
uint32_t ChooseSize(uint32_t requested, uint32_t imageSize)
{
    if (requested == 0 || requested == GFX_X_DEFAULT)
        return RoundUpPowerOfTwo(imageSize);
    if (requested == GFX_X_DEFAULT_NONPOW2)
        return imageSize;
    return requested;
}

// The swap to X8R8G8B8 happens only when the caller leaves the format open; an explicit request
// for R8G8B8 goes on to the device as it is.
GfxFormat ChooseFormat(GfxFormat requested, GfxFormat fileFormat)
{
    if (requested != GFX_FMT_UNKNOWN)
        return requested;
    return fileFormat == GFX_FMT_R8G8B8 ? GFX_FMT_X8R8G8B8 : fileFormat;
}

// A 256 x 64 texture has nine levels, 256 down to 1, so a request for 12 gives 9 and a request for
// 4 gives 4.
uint32_t ChooseLevels(uint32_t requested, uint32_t width, uint32_t height)
{
    const uint32_t full = GfxFullChainLength(width, height);
    return requested == 0 || requested == GFX_X_DEFAULT ? full : std::min(requested, full);
}

// Locks, writes and unlocks one level of whatever container 'lock' and 'unlock' reach.
template <class Lock, class Unlock>
GfxResult WriteLevel(const GfxImageLevel* fileLevel, GfxFormat fileFormat, const ArgbImage& argb, GfxFormat format,
                     bool copyRaw, Lock lock, Unlock unlock)
{
    GfxLockedRect locked;
    GfxResult result = lock(locked);
    // Nothing is locked after a failure, so this path must leave without calling unlock.
    if (GfxFailed(result))
        return result;
    auto* bits = static_cast<uint8_t*>(locked.bits);
    bool ok = true;
    if (copyRaw) {
        // 'copyRaw' requires a non-null 'fileLevel' of the target's format and size; FillFace sets
        // it only then. Rows are copied singly because the file's are tightly packed while the
        // locked pitch may be wider. A 64 x 64 DXT1 level is 16 rows of 128 bytes.
        const size_t row = GfxRowBytes(fileFormat, fileLevel->width);
        for (uint32_t y = 0; y < GfxRowCount(fileFormat, fileLevel->height); ++y)
            std::memcpy(bits + y * locked.pitch, fileLevel->bytes.data() + y * row, row);
    } else {
        ok = Encode(argb, format, bits, locked.pitch);
    }
    // Unlocking comes before the result is reported, so a failed Encode does not leave the level
    // locked.
    unlock();
    return ok ? GFX_OK : GFX_E_NOTAVAILABLE;
}

// Fills every level of one face: 'lock'(level, rect out) and 'unlock'(level) reach the face.
template <class Lock, class Unlock>
GfxResult FillFace(const GfxImage& image, uint32_t face, uint32_t width, uint32_t height, uint32_t levels,
                   GfxFormat format, uint32_t filter, uint32_t mipFilter, uint32_t colorKey, Lock lock, Unlock unlock)
{
    // The last level in uncompressed form, with the colour key already applied. Filtering from it
    // avoids decoding what was just compressed.
    ArgbImage previous;
    for (uint32_t level = 0; level < levels; ++level) {
        // The shorter side reaches 1 first and stays there: 256 x 64 at level 7 is 2 x 1, where
        // the plain shift would give a height of 0.
        const uint32_t w = std::max(width >> level, 1u), h = std::max(height >> level, 1u);
        const GfxImageLevel* fileLevel = level < image.info.mipLevels ? &image.Level(face, level) : nullptr;
        const bool sameSize = fileLevel && fileLevel->width == w && fileLevel->height == h;
        // Raw bytes can be used only without a colour key, because applying one means looking at
        // decoded pixels.
        const bool copyRaw = sameSize && format == image.info.format && colorKey == 0;
        ArgbImage current;
        // A level copied raw is still decoded when another follows, since that one may have to be
        // filtered from it. Only a raw last level skips the work and leaves 'current' empty.
        if (!copyRaw || level + 1 < levels) {
            if (sameSize) {
                if (!Decode(image.info.format, fileLevel->bytes.data(), GfxRowBytes(image.info.format, w), w, h, current))
                    return GFX_E_NOTAVAILABLE;
                ApplyColorKey(current, colorKey);
            } else if (level == 0) {
                // Level 0 has no level above it to filter from, so it is scaled from the file's
                // own top level, using 'filter' rather than 'mipFilter'.
                const GfxImageLevel& top = image.Level(face, 0);
                ArgbImage source;
                if (!Decode(image.info.format, top.bytes.data(), GfxRowBytes(image.info.format, top.width), top.width,
                            top.height, source))
                    return GFX_E_NOTAVAILABLE;
                // The key has to be applied before scaling: averaging mixes key-coloured pixels
                // with their neighbours, and the exact comparison would no longer find them.
                ApplyColorKey(source, colorKey);
                current = Resize(source, w, h, filter);
            } else {
                current = Resize(previous, w, h, mipFilter);
            }
        }
        const GfxResult result = WriteLevel(
            fileLevel, image.info.format, current, format, copyRaw,
            [&](GfxLockedRect& locked) { return lock(level, locked); }, [&] { unlock(level); });
        if (GfxFailed(result))
            return result;
        // Moved only after WriteLevel has finished reading 'current'.
        previous = std::move(current);
    }
    return GFX_OK;
}

// Accepts the same formats as Decode and Encode, so callers can refuse a format before they create
// or lock anything.
bool CanStore(GfxFormat format) { return GfxIsCompressed(format) || GfxCanConvertPixels(format); }

// Reads the image only when its header fits the device: a header may declare far more pixels
// than the file holds (run-length data), and decoding it would allocate them all first.
GfxResult ReadImageForDevice(const GfxDevice& device, const void* data, size_t size, GfxImage& image, GfxCaps& caps)
{
    // The limits are handed back through 'caps' as well, because callers need them again for the
    // size they finally choose.
    GfxResult result = device.GetDeviceCaps(caps);
    if (GfxFailed(result))
        return result;
    GfxImageInfo header;
    result = GfxReadImageInfo(data, size, header);
    if (GfxFailed(result))
        return result;
    // The level count is bounded too, by the longest chain the device's largest texture could
    // have.
    if (header.width > caps.maxTextureWidth || header.height > caps.maxTextureHeight
        || header.mipLevels > GfxFullChainLength(caps.maxTextureWidth, caps.maxTextureHeight))
        return GFX_E_INVALIDDATA;
    return GfxReadImage(data, size, image);
}

} // namespace

// On success the caller owns the texture and must release it; on any failure '*out' is null.
GfxResult GfxCreateTextureFromMemoryEx(GfxDevice* device, const void* data, size_t size, uint32_t width,
                                       uint32_t height, uint32_t mipLevels, uint32_t usage, GfxFormat format,
                                       GfxPool pool, uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                       GfxImageInfo* info, GfxTexture** out)
{
    *out = nullptr;
    if (!device)
        return GFX_E_INVALIDCALL;
    GfxImage image;
    GfxCaps caps;
    GfxResult result = ReadImageForDevice(*device, data, size, image, caps);
    if (GfxFailed(result))
        return result;
    // Written as soon as the file is read, so 'info' describes the image even when a later step
    // fails.
    if (info)
        *info = image.info;
    width = ChooseSize(width, image.info.width);
    height = ChooseSize(height, image.info.height);
    format = ChooseFormat(format, image.info.format);
    // The header passed the limits earlier, but a size asked for by the caller has not been
    // checked until now.
    if (width == 0 || height == 0 || width > caps.maxTextureWidth || height > caps.maxTextureHeight || !CanStore(format))
        return GFX_E_INVALIDCALL;
    const uint32_t levels = ChooseLevels(mipLevels, width, height);
    GfxTexture* texture = nullptr;
    result = device->CreateTexture(width, height, levels, usage, format, pool, &texture);
    if (GfxFailed(result))
        return result;
    result = FillFace(
        image, 0, width, height, levels, format, filter, mipFilter, colorKey,
        [&](uint32_t level, GfxLockedRect& locked) { return texture->LockRect(level, locked, nullptr, 0); },
        [&](uint32_t level) { texture->UnlockRect(level); });
    if (GfxFailed(result)) {
        // A partly filled texture is given up here and never reaches the caller.
        texture->Release();
        return result;
    }
    *out = texture;
    return GFX_OK;
}

GfxResult GfxCreateTextureFromMemory(GfxDevice* device, const void* data, size_t size, GfxTexture** out)
{
    return GfxCreateTextureFromMemoryEx(device, data, size, GFX_X_DEFAULT, GFX_X_DEFAULT, GFX_X_DEFAULT, 0,
                                        GFX_FMT_UNKNOWN, GFX_POOL_MANAGED, GFX_X_DEFAULT, GFX_X_DEFAULT, 0, nullptr,
                                        out);
}

GfxResult GfxCreateCubeTextureFromMemoryEx(GfxDevice* device, const void* data, size_t size, uint32_t edge,
                                           uint32_t mipLevels, uint32_t usage, GfxFormat format, GfxPool pool,
                                           uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                           GfxImageInfo* info, GfxCubeTexture** out)
{
    *out = nullptr;
    if (!device)
        return GFX_E_INVALIDCALL;
    GfxImage image;
    GfxCaps caps;
    GfxResult result = ReadImageForDevice(*device, data, size, image, caps);
    if (GfxFailed(result))
        return result;
    // Tested before 'info' is written, so a file that is no cube map leaves 'info' untouched. The
    // loop below asks the image for faces 0 to 5.
    if (image.info.resourceType != GFX_RTYPE_CUBETEXTURE)
        return GFX_E_INVALIDDATA;
    if (info)
        *info = image.info;
    edge = ChooseSize(edge, image.info.width);
    format = ChooseFormat(format, image.info.format);
    // The faces are square, so the edge has to fit the smaller of the two limits.
    if (edge == 0 || edge > std::min(caps.maxTextureWidth, caps.maxTextureHeight) || !CanStore(format))
        return GFX_E_INVALIDCALL;
    const uint32_t levels = ChooseLevels(mipLevels, edge, edge);
    GfxCubeTexture* cube = nullptr;
    result = device->CreateCubeTexture(edge, levels, usage, format, pool, &cube);
    if (GfxFailed(result))
        return result;
    // Stops at the first face that fails and keeps its result for the check below.
    for (uint32_t face = 0; face < kGfxCubeFaceCount && GfxSucceeded(result); ++face) {
        const auto cubeFace = static_cast<GfxCubeFace>(face);
        result = FillFace(
            image, face, edge, edge, levels, format, filter, mipFilter, colorKey,
            [&](uint32_t level, GfxLockedRect& locked) { return cube->LockRect(cubeFace, level, locked, nullptr, 0); },
            [&](uint32_t level) { cube->UnlockRect(cubeFace, level); });
    }
    if (GfxFailed(result)) {
        cube->Release();
        return result;
    }
    *out = cube;
    return GFX_OK;
}

GfxResult GfxCreateCubeTextureFromMemory(GfxDevice* device, const void* data, size_t size, GfxCubeTexture** out)
{
    return GfxCreateCubeTextureFromMemoryEx(device, data, size, GFX_X_DEFAULT, GFX_X_DEFAULT, 0, GFX_FMT_UNKNOWN,
                                            GFX_POOL_MANAGED, GFX_X_DEFAULT, GFX_X_DEFAULT, 0, nullptr, out);
}

namespace {

// Resolves a null rectangle to the whole surface, then accepts only a non-empty one that lies
// fully inside. A surface without area is refused either way.
bool RectOf(const GfxSurfaceDesc& desc, const GfxRect* rect, GfxRect& out)
{
    out = rect ? *rect : GfxRect{0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
    return out.left >= 0 && out.top >= 0 && out.left < out.right && out.top < out.bottom &&
           out.right <= static_cast<int32_t>(desc.width) && out.bottom <= static_cast<int32_t>(desc.height);
}

// Whole blocks only: a compressed surface is read or written from a rectangle at block edges.
bool BlockAligned(GfxFormat format, const GfxRect& rect, const GfxSurfaceDesc& desc)
{
    if (!GfxIsCompressed(format))
        return true;
    // The right and bottom edges may also end at the surface's own edge, where the last block is
    // partial: with a width of 10, 8 and 10 pass and 9 does not.
    auto aligned = [](int32_t v, uint32_t limit) { return v % 4 == 0 || static_cast<uint32_t>(v) == limit; };
    return rect.left % 4 == 0 && rect.top % 4 == 0 && aligned(rect.right, desc.width) && aligned(rect.bottom, desc.height);
}

// Takes the image by value, so callers can move theirs in and Resize can replace it.
GfxResult StoreArgb(GfxSurface* target, const GfxRect* targetRect, ArgbImage image, uint32_t filter)
{
    const GfxSurfaceDesc desc = target->GetDesc();
    GfxRect rect;
    // CanStore is settled before locking, which is why Encode's result needs no check further
    // down.
    if (!RectOf(desc, targetRect, rect) || !BlockAligned(desc.format, rect, desc) || !CanStore(desc.format))
        return GFX_E_INVALIDCALL;
    const uint32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (image.width != w || image.height != h)
        image = Resize(image, w, h, filter);
    GfxLockedRect locked;
    // Encode writes from the start of 'locked.bits', so it relies on a lock with a rectangle
    // pointing at that rectangle's corner.
    GfxResult result = target->LockRect(locked, targetRect ? &rect : nullptr, 0);
    if (GfxFailed(result))
        return result;
    Encode(image, desc.format, static_cast<uint8_t*>(locked.bits), locked.pitch);
    target->UnlockRect();
    return GFX_OK;
}

} // namespace

GfxResult GfxLoadSurfaceFromSurface(GfxSurface* target, const GfxRect* targetRect, GfxSurface* source,
                                    const GfxRect* sourceRect, uint32_t filter, uint32_t colorKey)
{
    if (!target || !source)
        return GFX_E_INVALIDCALL;
    const GfxSurfaceDesc desc = source->GetDesc();
    GfxRect rect;
    if (!RectOf(desc, sourceRect, rect) || !BlockAligned(desc.format, rect, desc))
        return GFX_E_INVALIDCALL;
    GfxLockedRect locked;
    GfxResult result = source->LockRect(locked, sourceRect ? &rect : nullptr, GFX_LOCK_READONLY);
    if (GfxFailed(result))
        return result;
    ArgbImage image;
    const bool decoded = Decode(desc.format, static_cast<const uint8_t*>(locked.bits), locked.pitch,
                                rect.right - rect.left, rect.bottom - rect.top, image);
    // Released before the decode result is looked at, so both outcomes unlock, and before
    // StoreArgb locks the target, so the two locks never overlap.
    source->UnlockRect();
    if (!decoded)
        return GFX_E_NOTAVAILABLE;
    ApplyColorKey(image, colorKey);
    return StoreArgb(target, targetRect, std::move(image), filter);
}

GfxResult GfxLoadSurfaceFromMemory(GfxSurface* target, const void* data, size_t size, uint32_t filter,
                                   uint32_t colorKey)
{
    if (!target)
        return GFX_E_INVALIDCALL;
    GfxImage file;
    GfxResult result = GfxReadImage(data, size, file);
    if (GfxFailed(result))
        return result;
    const GfxImageLevel& top = file.Level(0, 0);
    ArgbImage image;
    if (!Decode(file.info.format, top.bytes.data(), GfxRowBytes(file.info.format, top.width), top.width, top.height,
                image))
        return GFX_E_NOTAVAILABLE;
    ApplyColorKey(image, colorKey);
    // The null rectangle means the image is scaled to cover the whole target, whatever its
    // proportions.
    return StoreArgb(target, nullptr, std::move(image), filter);
}
