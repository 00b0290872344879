#include "render/XVertexBuffer.h"

#include "core/XMemory.h"
#include "render/XGraphics.h"

void XVertexBufferBase::UnlockDeviceBuffer()
{
    if (!locked)
        return;
    if (m_pBuffer)
        m_pBuffer->Unlock();
    locked = false;
}

XVertexBuffer::XVertexBuffer(int stride, int count, bool create)
    : m_nCount(count)
    , m_nStride(stride)
{
    m_nSize = stride * count;
    if (create && g_pGfxDevice && m_nSize > 0 &&
        GfxSucceeded(g_pGfxDevice->CreateVertexBuffer(static_cast<uint32_t>(m_nSize), GFX_USAGE_WRITEONLY, 0,
                                                      GFX_POOL_MANAGED, &m_pBuffer)))
        ownsD3DBuffer = true;
}

XVertexBuffer::~XVertexBuffer() { Detach(); }

void XVertexBuffer::Detach()
{
    UnlockDeviceBuffer();
    if (ownsD3DBuffer)
        GfxRelease(m_pBuffer);
    m_pBuffer = nullptr;
    ownsD3DBuffer = false;
}

void XVertexBuffer::Attach(GfxVertexBuffer* buffer)
{
    Detach();
    m_pBuffer = buffer;
}

void* XVertexBuffer::Lock()
{
    void* data = nullptr;
    if (!m_pBuffer || locked || GfxFailed(m_pBuffer->Lock(0, 0, &data, 0)))
        return nullptr;
    locked = true;
    return data;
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
    void* data = nullptr;
    if (!m_pBuffer || locked || GfxFailed(m_pBuffer->Lock(0, 0, &data, GFX_LOCK_DISCARD)))
        return nullptr;
    writeOffset += m_nSize;
    locked = true;
    return data;
}

void XVertexBufferDynamic::Unlock() { UnlockDeviceBuffer(); }

void* XVertexBufferDynamic::LockAppend(int bytes, int& offset, int alignment)
{
    offset = 0;
    if (alignment > 0 && writeOffset % alignment != 0)
        writeOffset = (writeOffset + alignment) & -alignment;
    if (!m_pBuffer || bytes > m_nSize || bytes < 0 || locked)
        return nullptr;
    uint32_t flags = GFX_LOCK_NOOVERWRITE;
    // A range that would end exactly at the buffer's end wraps too.
    if (needsDiscard || bytes + writeOffset >= m_nSize) {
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
    locked = m_pMemory != nullptr;
    return m_pMemory;
}
