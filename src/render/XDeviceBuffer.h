#pragma once
// What the vertex and index buffers share about their device buffer (GfxVertexBuffer or
// GfxIndexBuffer): making a write-only managed one, locking the whole of it once at a time,
// and letting go of it, released only when the object made it itself (an attached buffer
// stays its giver's). Game thread only.

#include "core/XGlobalManagers.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>

// With 'create', 'size' bytes made by 'make(device, size, out)' on the published device; false
// (and 'out' left null) without a device, for no bytes or when the device refuses.
template <class TBuffer, class TMake>
bool CreateDeviceBuffer(bool create, int size, TBuffer*& out, TMake make)
{
    return create && g_pGfxDevice && size > 0 && GfxSucceeded(make(*g_pGfxDevice, static_cast<uint32_t>(size), &out));
}

// The whole buffer with 'flags'; null when there is none, it is locked already or the lock fails.
template <class TBuffer>
void* LockDeviceBuffer(TBuffer* buffer, bool& locked, uint32_t flags)
{
    void* data = nullptr;
    if (!buffer || locked || GfxFailed(buffer->Lock(0, 0, &data, flags)))
        return nullptr;
    locked = true;
    return data;
}

// Nothing unless this object locked it.
template <class TBuffer>
void UnlockDeviceBuffer(TBuffer* buffer, bool& locked)
{
    if (!locked)
        return;
    if (buffer)
        buffer->Unlock();
    locked = false;
}

// Unlocks, releases an owned buffer and forgets it.
template <class TBuffer>
void DetachDeviceBuffer(TBuffer*& buffer, bool& owned, bool& locked)
{
    UnlockDeviceBuffer(buffer, locked);
    if (owned)
        GfxRelease(buffer);
    buffer = nullptr;
    owned = false;
}
