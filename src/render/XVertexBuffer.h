#pragma once
// Vertex buffers in three kinds of storage behind one interface: static buffers in the managed
// pool, filled once; a dynamic buffer filled by appending, which discards only when a range
// does not fit before its end and otherwise writes past what the GPU may still read; and
// immediate-mode buffers, plain 16-byte-aligned memory handed to the user-memory draws.
// A failed lock returns null and leaves the buffer unlocked; unlocking an unlocked buffer does
// nothing. A buffer whose device buffer could not be created returns null from every lock.
// Game thread only.

#include "platform/gfx/GfxDevice.h"

#include <cstdint>

class XVertexBufferBase {
public:
    XVertexBufferBase() = default;
    XVertexBufferBase(const XVertexBufferBase&) = delete;
    XVertexBufferBase& operator=(const XVertexBufferBase&) = delete;
    virtual ~XVertexBufferBase() = default;

    virtual int GetStride() const { return 0; }
    virtual void* Lock() = 0;
    virtual void Unlock() = 0;

    GfxVertexBuffer* GetD3DBuffer() const { return m_pBuffer; }
    int GetSize() const { return m_nSize; }
    bool IsLocked() const { return locked; }

protected:
    // Unlocks the device buffer when this object locked it.
    void UnlockDeviceBuffer();

    GfxVertexBuffer* m_pBuffer = nullptr;
    int m_nSize = 0;
    bool locked = false;
};

class XVertexBuffer : public XVertexBufferBase {
public:
    // With 'create', makes a write-only managed buffer of stride x count bytes at once.
    XVertexBuffer(int stride, int count, bool create);
    ~XVertexBuffer() override;

    int GetStride() const override { return m_nStride; }
    void* Lock() override;
    void Unlock() override;
    // Releases the current buffer (unlocking it; released only when owned) and keeps 'buffer',
    // which the caller goes on owning.
    void Attach(GfxVertexBuffer* buffer);

    int GetCount() const { return m_nCount; }

private:
    void Detach();

    int m_nCount = 0;
    int m_nStride = 0;
    bool ownsD3DBuffer = false;
};

class XVertexBufferDynamic : public XVertexBufferBase {
public:
    explicit XVertexBufferDynamic(int size);
    ~XVertexBufferDynamic() override;

    // The whole buffer, discarding it; the next append discards again.
    void* Lock() override;
    void Unlock() override;
    // Room for 'bytes' at the write offset aligned to 'alignment' (a power of two); 'offset'
    // receives where the range starts (0 when the lock fails).
    void* LockAppend(int bytes, int& offset, int alignment);

    int GetWriteOffset() const { return writeOffset; }

private:
    int writeOffset = 0;
    bool needsDiscard = true;
};

class XVertexBufferImmediateMode : public XVertexBufferBase {
public:
    XVertexBufferImmediateMode(int stride, int count);
    ~XVertexBufferImmediateMode() override;

    int GetStride() const override { return m_nStride; }
    void* Lock() override;
    void Unlock() override { locked = false; }

    void* GetMemory() const { return m_pMemory; }
    int GetCount() const { return m_nCount; }

private:
    int m_nCount = 0;
    int m_nStride = 0;
    void* m_pMemory = nullptr;
};

// Keeps a vertex buffer locked for a scope; leaving it, also by an exception, unlocks.
class XVertexBufferLock {
public:
    explicit XVertexBufferLock(XVertexBufferBase& buffer)
        : m_buffer(buffer)
        , m_pData(buffer.Lock())
    {
    }
    ~XVertexBufferLock() { m_buffer.Unlock(); }
    XVertexBufferLock(const XVertexBufferLock&) = delete;
    XVertexBufferLock& operator=(const XVertexBufferLock&) = delete;

    void* GetData() const { return m_pData; }

private:
    XVertexBufferBase& m_buffer;
    void* m_pData;
};
