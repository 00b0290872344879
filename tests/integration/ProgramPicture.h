#pragma once
// A picture the program wrote with its "Picture" run option, read back with the engine's own
// image reader.

#include "platform/gfx/GfxImageFile.h"
#include "platform/os/File.h"
#include "support/PngWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// One 8-bit channel of an ARGB pixel: 16 red, 8 green, 0 blue.
inline int Channel(uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFF);
}

// Each of red, green and blue within 24 of the given colour.
inline bool Near(uint32_t argb, int r, int g, int b)
{
    constexpr int kTolerance = 24;
    return std::abs(Channel(argb, 16) - r) <= kTolerance && std::abs(Channel(argb, 8) - g) <= kTolerance &&
           std::abs(Channel(argb, 0) - b) <= kTolerance;
}

struct WrittenPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;

    // The pixel at fractions of the width and height.
    uint32_t At(float x, float y) const
    {
        const auto px = static_cast<uint32_t>(x * static_cast<float>(width - 1));
        const auto py = static_cast<uint32_t>(y * static_cast<float>(height - 1));
        return pixels[static_cast<size_t>(py) * width + px];
    }

    // The pixel at (x, y) from the top left.
    uint32_t Pixel(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
    }

    // A PNG copy under the tests' pictures folder, for a person to look at.
    void Keep(const std::string& fileName) const
    {
        std::filesystem::create_directories(QDV_PICTURES_DIR);
        png::Write(std::string(QDV_PICTURES_DIR) + "/" + fileName, pixels.data(), width, height);
    }

    // False when the file is missing or not a 32-bit picture.
    bool Read(const std::string& path)
    {
        std::string bytes;
        GfxImage image;
        if (!os::ReadWholeFile(path.c_str(), bytes) || GfxFailed(GfxReadImage(bytes.data(), bytes.size(), image))
            || image.info.format != GFX_FMT_A8R8G8B8 || image.levels.empty())
            return false;
        width = image.info.width;
        height = image.info.height;
        pixels.resize(static_cast<size_t>(width) * height);
        std::memcpy(pixels.data(), image.levels[0].bytes.data(), pixels.size() * 4);
        return true;
    }
};

// The share of pixels of two pictures of one size, from the row at fraction 'fromY' of the
// height down, that differ by more than 'tolerance' in a channel: 1 when the sizes differ.
inline double ChangedShare(const WrittenPicture& a, const WrittenPicture& b, float fromY = 0.0f, int tolerance = 24)
{
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty())
        return 1.0;
    const size_t first = static_cast<size_t>(fromY * static_cast<float>(a.height)) * a.width;
    size_t changed = 0;
    for (size_t i = first; i < a.pixels.size(); ++i)
        for (int shift : {16, 8, 0})
            if (std::abs(Channel(a.pixels[i], shift) - Channel(b.pixels[i], shift)) > tolerance) {
                ++changed;
                break;
            }
    return first < a.pixels.size() ? static_cast<double>(changed) / static_cast<double>(a.pixels.size() - first) : 0.0;
}

// The share of the picture's pixels that are exactly 'argb'.
inline double ShareOfColour(const WrittenPicture& picture, uint32_t argb)
{
    size_t same = 0;
    for (uint32_t p : picture.pixels)
        same += (p | 0xFF000000u) == (argb | 0xFF000000u);
    return picture.pixels.empty() ? 0.0 : static_cast<double>(same) / static_cast<double>(picture.pixels.size());
}

// Pixels of the rectangle left..right, top..bottom (exclusive) that are near white in 'after'
// and were not in 'before': something bright appeared there.
inline int PixelsTurnedBrightIn(const WrittenPicture& before, const WrittenPicture& after, int left, int top,
                                int right, int bottom, int floor = 215)
{
    if (before.pixels.size() != after.pixels.size() || before.width != after.width)
        return 0;
    auto bright = [floor](uint32_t p) { return std::min({Channel(p, 16), Channel(p, 8), Channel(p, 0)}) > floor; };
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += bright(after.Pixel(x, y)) && !bright(before.Pixel(x, y));
    return count;
}

// The same over the whole picture.
inline int PixelsTurnedBright(const WrittenPicture& before, const WrittenPicture& after, int floor = 215)
{
    return PixelsTurnedBrightIn(before, after, 0, 0, int(after.width), int(after.height), floor);
}

// The sample's evening sky: blue well above red, and above green.
inline bool IsSky(uint32_t argb)
{
    return Channel(argb, 0) > Channel(argb, 16) + 30 && Channel(argb, 0) > Channel(argb, 8);
}

// The grass of its terrain: green above both red and blue.
inline bool IsGrass(uint32_t argb)
{
    return Channel(argb, 8) > Channel(argb, 16) + 10 && Channel(argb, 8) > Channel(argb, 0) + 10;
}

// Pixels of a rectangle (in pixels from the picture's top left) whose every channel is above
// 'floor': light text on the darker world or panels.
inline int PaleIn(const WrittenPicture& picture, int left, int top, int right, int bottom, int floor)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t p = picture.Pixel(x, y);
            count += std::min({Channel(p, 16), Channel(p, 8), Channel(p, 0)}) > floor;
        }
    return count;
}

// The near-white pixels of a rectangle (pixels from the top left): text drew there.
inline int WhitePixels(const WrittenPicture& picture, int left, int top, int width, int height)
{
    int count = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            count += Near(picture.Pixel(x, y), 240, 240, 240);
    return count;
}
