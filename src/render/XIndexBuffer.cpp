#include "render/XIndexBuffer.h"

#include "core/XMemory.h"
#include "render/XGraphics.h"

XIndexBuffer::XIndexBuffer(int count, bool create)
{
    m_nCount = count;
    m_nSize = count * 2;
    if (create && g_pGfxDevice && m_nSize > 0 &&
        GfxSucceeded(g_pGfxDevice->CreateIndexBuffer(static_cast<uint32_t>(m_nSize), GFX_USAGE_WRITEONLY,
                                                     GFX_FMT_INDEX16, GFX_POOL_MANAGED, &m_pBuffer)))
        ownsD3DBuffer = true;
}

XIndexBuffer::~XIndexBuffer() { Detach(); }

void XIndexBuffer::Detach()
{
    Unlock();
    if (ownsD3DBuffer)
        GfxRelease(m_pBuffer);
    m_pBuffer = nullptr;
    ownsD3DBuffer = false;
}

void XIndexBuffer::Attach(GfxIndexBuffer* buffer)
{
    Detach();
    m_pBuffer = buffer;
}

uint16_t* XIndexBuffer::Lock()
{
    void* data = nullptr;
    if (!m_pBuffer || locked || GfxFailed(m_pBuffer->Lock(0, 0, &data, GFX_LOCK_NOSYSLOCK)))
        return nullptr;
    locked = true;
    return static_cast<uint16_t*>(data);
}

void XIndexBuffer::Unlock()
{
    if (!locked)
        return;
    if (m_pBuffer)
        m_pBuffer->Unlock();
    locked = false;
}

XIndexBufferImmediateMode::XIndexBufferImmediateMode(int count)
{
    m_nCount = count;
    m_nSize = count * 2;
    m_pMemory = m_nSize > 0 ? static_cast<uint16_t*>(EngineAlloc(static_cast<size_t>(m_nSize))) : nullptr;
}

XIndexBufferImmediateMode::~XIndexBufferImmediateMode() { EngineFree(m_pMemory); }

uint16_t* XIndexBufferImmediateMode::Lock()
{
    locked = m_pMemory != nullptr;
    return m_pMemory;
}
