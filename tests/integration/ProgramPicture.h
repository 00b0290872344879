#pragma once
// A picture the program wrote with its "Picture" run option, read back with the engine's own
// image reader.

#include "platform/gfx/GfxImageFile.h"
#include "platform/os/File.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
