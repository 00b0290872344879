#pragma once
// A graphics object started on the OpenGL backend for one test, drawing without a display
// (EGL's surfaceless platform on Mesa's software rasteriser), published as g_pGraphics, with
// its back buffer read back as A8R8G8B8 and saved as PNG into the build folder.

#include "platform/gfx/GfxDevice.h"
#include "render/XGraphicsWin32.h"
#include "support/PngWriter.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The pixels of the device's back buffer as A8R8G8B8, top row first (empty when it cannot be
// read).
inline std::vector<uint32_t> ReadBackBuffer(GfxDevice& device, uint32_t& width, uint32_t& height)
{
    std::vector<uint32_t> pixels;
    GfxSurface* target = nullptr;
    width = height = 0;
    if (GfxFailed(device.GetRenderTarget(0, &target)) || !target)
        return pixels;
    const GfxSurfaceDesc desc = target->GetDesc();
    GfxLockedRect locked;
    if (GfxSucceeded(target->LockRect(locked, nullptr, GFX_LOCK_READONLY))) {
        width = desc.width;
        height = desc.height;
        pixels.resize(static_cast<size_t>(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(&pixels[y * width], static_cast<const uint8_t*>(locked.bits) + y * locked.pitch, width * 4);
        target->UnlockRect();
    }
    target->Release();
    return pixels;
}

class GLGraphics {
public:
    explicit GLGraphics(int width = 1280, int height = 720)
    {
        m_graphics = std::make_unique<XGraphicsWin32>(GfxBackend::OpenGL, GfxBackendOptions{});
        g_pGraphics = m_graphics.get();
        m_created = m_graphics->Create({{}, width, height}) && m_graphics->GetBackend() == GfxBackend::OpenGL;
    }

    // Started on OpenGL (not fallen back to the null backend).
    bool Created() const { return m_created; }
    XGraphicsWin32& Graphics() { return *m_graphics; }
    GfxDevice& Device() { return *g_pGfxDevice; }

    // The last frame's back buffer.
    std::vector<uint32_t> Pixels()
    {
        m_pixels = ReadBackBuffer(Device(), m_width, m_height);
        return m_pixels;
    }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    // Saves what Pixels read last as <pictures>/<name>.png.
    bool Save(const std::string& folder, const std::string& name) const
    {
        std::filesystem::create_directories(folder);
        return png::Write(folder + "/" + name + ".png", m_pixels.data(), m_width, m_height);
    }

private:
    std::unique_ptr<XGraphicsWin32> m_graphics;
    bool m_created = false;
    std::vector<uint32_t> m_pixels;
    uint32_t m_width = 0, m_height = 0;
};
