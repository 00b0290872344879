#include "platform/gfx/GfxDevice.h"

#include "platform/gfx/GfxDeviceNull.h"

uint32_t GfxResource::Release()
{
    const uint32_t left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

GfxSystem* GfxSystem::Create(GfxBackend backend, const GfxBackendOptions& options)
{
    switch (backend) {
    case GfxBackend::Null: return options.null.failSystemCreate ? nullptr : new GfxSystemNull(options.null);
    }
    return nullptr;
}
