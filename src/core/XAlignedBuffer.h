#pragma once
// The holder of one 16-byte aligned block that buffer-owning objects embed. It owns the block:
// ReleaseAlignedBuffer (and the destructor) frees it with operator delete[].

#include <cstddef>
#include <utility>

struct XAlignedBuffer {
    void* block = nullptr;

    XAlignedBuffer() = default;
    XAlignedBuffer(const XAlignedBuffer&) = delete;
    XAlignedBuffer& operator=(const XAlignedBuffer&) = delete;
    XAlignedBuffer(XAlignedBuffer&& other) noexcept : block(std::exchange(other.block, nullptr)) {}
    ~XAlignedBuffer() { ReleaseAlignedBuffer(); }

    // Frees the block held and allocates one of 'bytes' bytes; throws kind 0 on failure.
    void* Allocate(size_t bytes)
    {
        ReleaseAlignedBuffer();
        block = ::operator new[](bytes);
        return block;
    }
    void ReleaseAlignedBuffer()
    {
        ::operator delete[](block);
        block = nullptr;
    }
};
