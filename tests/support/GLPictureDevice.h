#pragma once
// A device on the OpenGL backend drawing without a display (EGL, Mesa's software rasteriser),
// with the helpers picture tests share: screen-space quads, the back buffer read back as
// A8R8G8B8, pictures saved as PNG into the build folder, and a per-channel comparison.

#include "platform/gfx/GfxDeviceGL.h"
#include "support/PngWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kScreenVertexFvf = GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;

// True when every channel of 'a' and 'b' differs by at most 'tolerance'.
inline bool Near(uint32_t a, uint32_t b, int tolerance = 1)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

class GLPictureDevice {
public:
    // A device whose back buffer is width x height A8R8G8B8 with a D24S8 depth surface.
    bool Open(uint32_t width, uint32_t height, const GfxGLOptions& options = {})
    {
        m_width = width;
        m_height = height;
        GfxBackendOptions backend;
        backend.gl = options;
        m_system = GfxSystem::Create(GfxBackend::OpenGL, backend);
        if (!m_system) {
            ADD_FAILURE() << "no OpenGL system: " << GfxLastSystemError();
            return false;
        }
        GfxPresentParameters parameters;
        parameters.backBufferWidth = width;
        parameters.backBufferHeight = height;
        parameters.backBufferFormat = GFX_FMT_A8R8G8B8;
        parameters.enableAutoDepthStencil = true;
        parameters.autoDepthStencilFormat = GFX_FMT_D24S8;
        parameters.windowed = true;
        GfxDevice* device = nullptr;
        if (GfxFailed(m_system->CreateDevice(0, GFX_DEVTYPE_HAL, 0, parameters, &device))) {
            ADD_FAILURE() << "no OpenGL device";
            return false;
        }
        m_device = static_cast<GfxDeviceGL*>(device);
        return true;
    }
    void Close()
    {
        GfxRelease(m_device);
        delete m_system;
        m_system = nullptr;
    }
    ~GLPictureDevice() { Close(); }

    GfxDeviceGL* operator->() const { return m_device; }
    GfxDeviceGL* Get() const { return m_device; }
    GfxSystem* System() const { return m_system; }

    // Stage 0 passes the diffuse colour; no stage after it.
    void Untextured()
    {
        m_device->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
        m_device->SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
        m_device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG2);
        m_device->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
        m_device->SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
    }
    // Stage 0 passes the texture, colour and alpha.
    void TextureOnly()
    {
        m_device->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        m_device->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        m_device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
        m_device->SetTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
        m_device->SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
    }

    // A quad covering the pixels [x0, x1) x [y0, y1) exactly, with texture coordinates 0..1,
    // drawn clockwise on screen.
    GfxResult Quad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f)
    {
        const ScreenVertex v[4] = {
            {x0 - 0.5f, y0 - 0.5f, z, 1.0f, colour, 0.0f, 0.0f},
            {x1 - 0.5f, y0 - 0.5f, z, 1.0f, colour, 1.0f, 0.0f},
            {x0 - 0.5f, y1 - 0.5f, z, 1.0f, colour, 0.0f, 1.0f},
            {x1 - 0.5f, y1 - 0.5f, z, 1.0f, colour, 1.0f, 1.0f},
        };
        m_device->SetFVF(kScreenVertexFvf);
        return m_device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
    }

    // The pixels of a colour surface as A8R8G8B8, top row first; the back buffer when null.
    std::vector<uint32_t> Pixels(GfxSurface* surface = nullptr)
    {
        GfxSurface* target = surface;
        if (!target)
            m_device->GetRenderTarget(0, &target);
        else
            target->AddRef();
        const GfxSurfaceDesc desc = target->GetDesc();
        std::vector<uint32_t> pixels(static_cast<size_t>(desc.width) * desc.height);
        GfxLockedRect locked;
        if (GfxSucceeded(target->LockRect(locked, nullptr, GFX_LOCK_READONLY))) {
            for (uint32_t y = 0; y < desc.height; ++y)
                std::memcpy(&pixels[y * desc.width], static_cast<const uint8_t*>(locked.bits) + y * locked.pitch,
                            desc.width * 4);
            target->UnlockRect();
        }
        target->Release();
        return pixels;
    }
    uint32_t Pixel(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) const
    {
        return pixels[y * m_width + x];
    }

    // The depth of a pixel of the depth surface (D24S8: depth in the high 24 bits), 0..1.
    double Depth(uint32_t x, uint32_t y)
    {
        GfxSurface* depth = nullptr;
        if (GfxFailed(m_device->GetDepthStencilSurface(&depth)))
            return -1.0;
        GfxLockedRect locked;
        uint32_t value = 0;
        if (GfxSucceeded(depth->LockRect(locked, nullptr, GFX_LOCK_READONLY))) {
            std::memcpy(&value, static_cast<const uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
            depth->UnlockRect();
        }
        depth->Release();
        return static_cast<double>(value >> 8) / 16777215.0;
    }

    // Saves the back buffer as <build>/pictures/<name>.png.
    void Save(const std::string& name)
    {
        const std::vector<uint32_t> pixels = Pixels();
        std::filesystem::create_directories(QDV_PICTURES_DIR);
        EXPECT_TRUE(png::Write(std::string(QDV_PICTURES_DIR) + "/" + name + ".png", pixels.data(), m_width, m_height));
    }

private:
    GfxSystem* m_system = nullptr;
    GfxDeviceGL* m_device = nullptr;
    uint32_t m_width = 0, m_height = 0;
};
