/*
 * Holds 16-bit indices either in a device index buffer or in a block of the engine's heap, both
 * reached through the same Lock and Unlock pair. The device variant hands creation, locking and
 * detaching to the shared device-buffer helpers, which work on its buffer pointer and lock flag.
 */
#include "render/XIndexBuffer.h"

#include "core/XMemory.h"
#include "render/XDeviceBuffer.h"

XIndexBuffer::XIndexBuffer(int count, bool create)
{
    m_nCount = count;
    // Two bytes per index, so 300 indices take 600 bytes.
    m_nSize = count * 2;
    ownsD3DBuffer = CreateDeviceBuffer(create, m_nSize, m_pBuffer, [](GfxDevice& device, uint32_t size, GfxIndexBuffer** out) {
        return device.CreateIndexBuffer(size, GFX_USAGE_WRITEONLY, GFX_FMT_INDEX16, GFX_POOL_MANAGED, out);
    });
}

XIndexBuffer::~XIndexBuffer() { Detach(); }

void XIndexBuffer::Detach()
{
    DetachDeviceBuffer(m_pBuffer, ownsD3DBuffer, locked);
}

void XIndexBuffer::Attach(GfxIndexBuffer* buffer)
{
    Detach();
    m_pBuffer = buffer;
}

uint16_t* XIndexBuffer::Lock()
{
    return static_cast<uint16_t*>(LockDeviceBuffer(m_pBuffer, locked, GFX_LOCK_NOSYSLOCK));
}

void XIndexBuffer::Unlock()
{
    UnlockDeviceBuffer(m_pBuffer, locked);
}

XIndexBufferImmediateMode::XIndexBufferImmediateMode(int count)
{
    m_nCount = count;
    m_nSize = count * 2;
    // A count of zero or less allocates nothing; Lock then returns null and leaves the locked flag
    // false.
    m_pMemory = m_nSize > 0 ? static_cast<uint16_t*>(EngineAlloc(static_cast<size_t>(m_nSize))) : nullptr;
}

XIndexBufferImmediateMode::~XIndexBufferImmediateMode() { EngineFree(m_pMemory); }

uint16_t* XIndexBufferImmediateMode::Lock()
{
    locked = m_pMemory != nullptr;
    return m_pMemory;
}
