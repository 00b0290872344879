#pragma once
// A picture the program wrote with its "Picture" run option, read back with the engine's own
// image reader.

#include "platform/gfx/GfxImageFile.h"
#include "platform/os/File.h"
#include "support/PngWriter.h"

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
