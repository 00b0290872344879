/*
 * Creates, locks and releases vertex storage, either device buffers or plain memory. Locking sets
 * a shared flag that unlocking and destruction consult. The dynamic buffer also keeps a write
 * offset that moves forward with each append and returns to 0 when the contents are discarded.
 */
#include "render/XVertexBuffer.h"

#include "core/XMemory.h"
#include "render/XDeviceBuffer.h"

void XVertexBufferBase::UnlockDeviceBuffer()
{
    ::UnlockDeviceBuffer(m_pBuffer, locked);
}

XVertexBuffer::XVertexBuffer(int stride, int count, bool create)
    : m_nCount(count)
    , m_nStride(stride)
{
    m_nSize = stride * count;
    ownsD3DBuffer = CreateDeviceBuffer(create, m_nSize, m_pBuffer, [](GfxDevice& device, uint32_t size, GfxVertexBuffer** out) {
        return device.CreateVertexBuffer(size, GFX_USAGE_WRITEONLY, 0, GFX_POOL_MANAGED, out);
    });
}

XVertexBuffer::~XVertexBuffer() { Detach(); }

void XVertexBuffer::Detach()
{
    DetachDeviceBuffer(m_pBuffer, ownsD3DBuffer, locked);
}

// Size, count and stride keep their constructor values, so the attached buffer should match them.
void XVertexBuffer::Attach(GfxVertexBuffer* buffer)
{
    Detach();
    m_pBuffer = buffer;
}

void* XVertexBuffer::Lock()
{
    return LockDeviceBuffer(m_pBuffer, locked, 0);
}

void XVertexBuffer::Unlock() { UnlockDeviceBuffer(); }

XVertexBufferDynamic::XVertexBufferDynamic(int size)
{
    m_nSize = size;
    if (g_pGfxDevice && size > 0)
        g_pGfxDevice->CreateVertexBuffer(static_cast<uint32_t>(size), GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY, 0,
                                         GFX_POOL_DEFAULT, &m_pBuffer);
}

XVertexBufferDynamic::~XVertexBufferDynamic()
{
    UnlockDeviceBuffer();
    GfxRelease(m_pBuffer);
}

void* XVertexBufferDynamic::Lock()
{
    void* data = LockDeviceBuffer(m_pBuffer, locked, GFX_LOCK_DISCARD);
    // Pushes the offset to the end or beyond, so the next append fails the fit test and starts
    // over with a discard.
    if (data)
        writeOffset += m_nSize;
    return data;
}

void XVertexBufferDynamic::Unlock() { UnlockDeviceBuffer(); }

void* XVertexBufferDynamic::LockAppend(int bytes, int& offset, int alignment)
{
    offset = 0;
    // Rounds up to the next multiple: offset 20 with alignment 16 becomes 36 & -16 = 32.
    if (alignment > 0 && writeOffset % alignment != 0)
        writeOffset = (writeOffset + alignment) & -alignment;
    if (!m_pBuffer || bytes > m_nSize || bytes < 0 || locked)
        return nullptr;
    uint32_t flags = GFX_LOCK_NOOVERWRITE;
    // A range that would end exactly at the buffer's end wraps too.
    if (needsDiscard || bytes + writeOffset >= m_nSize) {
        // In a buffer of 1000 bytes at offset 900, 99 bytes still fit, while 100 start again at 0.
        writeOffset = 0;
        needsDiscard = false;
        flags = GFX_LOCK_DISCARD;
    }
    void* data = nullptr;
    if (GfxFailed(m_pBuffer->Lock(static_cast<uint32_t>(writeOffset), static_cast<uint32_t>(bytes), &data, flags)))
        return nullptr;
    locked = true;
    offset = writeOffset;
    writeOffset += bytes;
    return data;
}

XVertexBufferImmediateMode::XVertexBufferImmediateMode(int stride, int count)
    : m_nCount(count)
    , m_nStride(stride)
{
    m_nSize = stride * count;
    m_pMemory = m_nSize > 0 ? EngineAlloc(static_cast<size_t>(m_nSize)) : nullptr;
}

XVertexBufferImmediateMode::~XVertexBufferImmediateMode() { EngineFree(m_pMemory); }

void* XVertexBufferImmediateMode::Lock()
{
    // There is no device buffer here; the flag alone records the lock, and each lock returns the
    // same memory with its contents kept.
    locked = m_pMemory != nullptr;
    return m_pMemory;
}
