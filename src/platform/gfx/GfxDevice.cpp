#include "platform/gfx/GfxDevice.h"

GfxSystem* CreateGfxSystemNull();

uint32_t GfxResource::Release()
{
    const uint32_t left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

GfxSystem* GfxSystem::Create(GfxBackend backend)
{
    switch (backend) {
    case GfxBackend::Null: return CreateGfxSystemNull();
    }
    return nullptr;
}
