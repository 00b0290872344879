/*
 * Backs the C++ allocation operators with posix_memalign and free. The throwing forms reach
 * AlignedAllocOrThrow, which turns a null result into the engine exception, while the nothrow
 * forms call AlignedAlloc directly and hand the null back. Every delete form ends in std::free,
 * which takes posix_memalign blocks of any alignment, so new and delete forms need not agree on
 * one.
 */
#include "core/XMemory.h"

#include "platform/os/HeapPolicy.h"

#include <cstdlib>
#include <new>

// The cast decides what a handler must name: the thrown object is the enum, so catch (int) does
// not match it.
void ThrowEngineException(int kind)
{
    throw static_cast<QDV_EXCEPTION_TYPE>(kind);
}

namespace {

// Before any thread: streamed resource buffers made on the loader thread then reuse the pages
// that the group's last load freed.
const bool kOneHeap = (os::UseOneHeapForAllThreads(), true);

void* AlignedAlloc(size_t size, size_t alignment) noexcept
{
    // Small requests are raised, so 8 becomes 16 while 64 stays 64. The floor also meets
    // posix_memalign's demand for at least pointer alignment; the value must still be a power of
    // two.
    if (alignment < kEngineAllocAlignment)
        alignment = kEngineAllocAlignment;
    void* block = nullptr;
    // A zero-byte request still gets a unique block, as operator new requires.
    if (posix_memalign(&block, alignment, size ? size : 1) != 0)
        return nullptr;
    return block;
}

void* AlignedAllocOrThrow(size_t size, size_t alignment)
{
    void* block = AlignedAlloc(size, alignment);
    if (!block)
        ThrowEngineException(QDV_EXCEPTION_OUT_OF_MEMORY);
    return block;
}

} // namespace

void* EngineAlloc(size_t size)
{
    return AlignedAllocOrThrow(size, kEngineAllocAlignment);
}

void EngineFree(void* block)
{
    std::free(block);
}

// The global allocation operators, every form.
void* operator new(size_t size) { return EngineAlloc(size); }
void* operator new[](size_t size) { return EngineAlloc(size); }
// The nothrow forms bypass AlignedAllocOrThrow because an exception leaving a noexcept function
// would end the process.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AlignedAlloc(size, kEngineAllocAlignment); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AlignedAlloc(size, kEngineAllocAlignment); }
void* operator new(size_t size, std::align_val_t al) { return AlignedAllocOrThrow(size, static_cast<size_t>(al)); }
void* operator new[](size_t size, std::align_val_t al) { return AlignedAllocOrThrow(size, static_cast<size_t>(al)); }
void* operator new(size_t size, std::align_val_t al, const std::nothrow_t&) noexcept { return AlignedAlloc(size, static_cast<size_t>(al)); }
void* operator new[](size_t size, std::align_val_t al, const std::nothrow_t&) noexcept { return AlignedAlloc(size, static_cast<size_t>(al)); }

void operator delete(void* block) noexcept { EngineFree(block); }
void operator delete[](void* block) noexcept { EngineFree(block); }
// Size and alignment arguments are ignored here and below, since free needs only the pointer.
void operator delete(void* block, size_t) noexcept { EngineFree(block); }
void operator delete[](void* block, size_t) noexcept { EngineFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { EngineFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { EngineFree(block); }
void operator delete(void* block, std::align_val_t) noexcept { EngineFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { EngineFree(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { EngineFree(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { EngineFree(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { EngineFree(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { EngineFree(block); }
