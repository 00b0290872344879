/*
 * Drops one reference; the count is returned from a local because the object may be gone.
 */
#include "platform/gfx/GfxDevice.h"

uint32_t GfxResource::Release()
{
    const uint32_t left = --m_references;
    if (left == 0)
        delete this;
    return left;
}
