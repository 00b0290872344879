#include "render/XVertexBuffer.h"

#include "core/XMemory.h"
#include "render/XGraphics.h"

void XVertexBufferBase::UnlockDeviceBuffer()
{
    if (!m_bLocked)
        return;
    if (m_pBuffer)
        m_pBuffer->Unlock();
    m_bLocked = false;
}

XVertexBuffer::XVertexBuffer(int stride, int count, bool create)
    : m_nCount(count)
    , m_nStride(stride)
{
    m_nSize = stride * count;
    if (create && g_pGfxDevice && m_nSize > 0 &&
        GfxSucceeded(g_pGfxDevice->CreateVertexBuffer(static_cast<uint32_t>(m_nSize), GFX_USAGE_WRITEONLY, 0,
                                                      GFX_POOL_MANAGED, &m_pBuffer)))
        m_bOwnsD3DBuffer = true;
}

XVertexBuffer::~XVertexBuffer() { Detach(); }

void XVertexBuffer::Detach()
{
    UnlockDeviceBuffer();
    if (m_bOwnsD3DBuffer)
        GfxRelease(m_pBuffer);
    m_pBuffer = nullptr;
    m_bOwnsD3DBuffer = false;
}

void XVertexBuffer::Attach(GfxVertexBuffer* buffer)
{
    Detach();
    m_pBuffer = buffer;
}

void* XVertexBuffer::Lock()
{
    void* data = nullptr;
    if (!m_pBuffer || m_bLocked || GfxFailed(m_pBuffer->Lock(0, 0, &data, 0)))
        return nullptr;
    m_bLocked = true;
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
    if (!m_pBuffer || m_bLocked || GfxFailed(m_pBuffer->Lock(0, 0, &data, GFX_LOCK_DISCARD)))
        return nullptr;
    m_nWriteOffset += m_nSize;
    m_bLocked = true;
    return data;
}

void XVertexBufferDynamic::Unlock() { UnlockDeviceBuffer(); }

void* XVertexBufferDynamic::LockAppend(int bytes, int& offset, int alignment)
{
    offset = 0;
    if (alignment > 0 && m_nWriteOffset % alignment != 0)
        m_nWriteOffset = (m_nWriteOffset + alignment) & -alignment;
    if (!m_pBuffer || bytes > m_nSize || bytes < 0 || m_bLocked)
        return nullptr;
    uint32_t flags = GFX_LOCK_NOOVERWRITE;
    // A range that would end exactly at the buffer's end wraps too.
    if (m_bNeedsDiscard || bytes + m_nWriteOffset >= m_nSize) {
        m_nWriteOffset = 0;
        m_bNeedsDiscard = false;
        flags = GFX_LOCK_DISCARD;
    }
    void* data = nullptr;
    if (GfxFailed(m_pBuffer->Lock(static_cast<uint32_t>(m_nWriteOffset), static_cast<uint32_t>(bytes), &data, flags)))
        return nullptr;
    m_bLocked = true;
    offset = m_nWriteOffset;
    m_nWriteOffset += bytes;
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
    m_bLocked = m_pMemory != nullptr;
    return m_pMemory;
}
