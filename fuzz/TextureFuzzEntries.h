#pragma once
// The entry steps the texture fuzz targets drive. Each takes one input and must never crash,
// overrun or leak, whatever the bytes; a refused file is the expected answer.

#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "platform/gfx/GfxDeviceNull.h"
#include "platform/gfx/GfxTextureLoader.h"
#include "render/XLightmapLoader.h"

#include <cstddef>
#include <cstdint>

namespace fuzzing {

inline GfxDevice* NullDevice()
{
    static GfxDevice* device = [] {
        GfxDevice* created = nullptr;
        // The null system itself: GfxSystem::Create links every backend, and with them the
        // window libraries this target stays free of.
        GfxSystem* system = new GfxSystemNull(GfxNullSettings{});
        system->CreateDevice(0, GFX_DEVTYPE_HAL, 0, {}, &created);
        delete system;  // the device does not need it
        return created;
    }();
    return device;
}

// One image file through the reader and every way a texture is made from it.
inline void RunImage(const uint8_t* data, size_t size)
{
    GfxDevice* device = NullDevice();
    GfxTexture* texture = nullptr;
    if (GfxSucceeded(GfxCreateTextureFromMemoryEx(device, data, size, GFX_X_DEFAULT, GFX_X_DEFAULT, 4, 0,
                                                   GFX_FMT_UNKNOWN, GFX_POOL_DEFAULT, GFX_X_DEFAULT, GFX_X_DEFAULT, 0,
                                                   nullptr, &texture)))
        texture->Release();
    if (GfxSucceeded(GfxCreateTextureFromMemoryEx(device, data, size, GFX_X_DEFAULT_NONPOW2, GFX_X_DEFAULT_NONPOW2, 1,
                                                   0, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, GFX_X_FILTER_POINT,
                                                   GFX_X_DEFAULT, 0xFF000000u, nullptr, &texture)))
        texture->Release();
    GfxCubeTexture* cube = nullptr;
    if (GfxSucceeded(GfxCreateCubeTextureFromMemoryEx(device, data, size, GFX_X_DEFAULT, 1, 0, GFX_FMT_DXT5,
                                                       GFX_POOL_DEFAULT, GFX_X_DEFAULT, GFX_X_DEFAULT, 0, nullptr, &cube)))
        cube->Release();
}

// One area bundle, each record made into a texture.
inline void RunBundle(const uint8_t* data, size_t size)
{
    XFileBuffer stream;
    stream.OpenMemory(const_cast<uint8_t*>(data), size);
    try {
        ReadLightmapBundle(stream, [](uint32_t, XFileBuffer& record) {
            RunImage(record.GetBuffer(), static_cast<size_t>(record.GetSize()));
        });
    } catch (QDV_EXCEPTION_TYPE) {
        // A short bundle fails its load.
    }
}

} // namespace fuzzing
