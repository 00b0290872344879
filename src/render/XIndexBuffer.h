#pragma once
// 16-bit index buffers: a static one in the managed pool and an immediate-mode one in plain
// 16-byte-aligned memory for the user-memory draws. Locks and failures behave as the vertex
// buffers' do. Game thread only.

#include "platform/gfx/GfxDevice.h"

#include <cstdint>

class XIndexBufferBase {
public:
    XIndexBufferBase() = default;
    XIndexBufferBase(const XIndexBufferBase&) = delete;
    XIndexBufferBase& operator=(const XIndexBufferBase&) = delete;
    virtual ~XIndexBufferBase() = default;

    virtual uint16_t* Lock() = 0;
    virtual void Unlock() = 0;

    GfxIndexBuffer* GetD3DBuffer() const { return m_pBuffer; }
    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nSize; }
    bool IsLocked() const { return locked; }

protected:
    GfxIndexBuffer* m_pBuffer = nullptr;
    int m_nCount = 0;
    int m_nSize = 0;
    bool locked = false;
};

class XIndexBuffer : public XIndexBufferBase {
public:
    XIndexBuffer(int count, bool create);
    ~XIndexBuffer() override;

    uint16_t* Lock() override;
    void Unlock() override;
    void Attach(GfxIndexBuffer* buffer);

private:
    void Detach();

    bool ownsD3DBuffer = false;
};

class XIndexBufferImmediateMode : public XIndexBufferBase {
public:
    explicit XIndexBufferImmediateMode(int count);
    ~XIndexBufferImmediateMode() override;

    uint16_t* Lock() override;
    void Unlock() override { locked = false; }

    uint16_t* GetMemory() const { return m_pMemory; }

private:
    uint16_t* m_pMemory = nullptr;
};
