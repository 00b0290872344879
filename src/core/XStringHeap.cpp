#include "core/XStringHeap.h"

#include "core/XMemory.h"
#include "platform/os/PrivateHeap.h"

namespace {

os::PrivateHeap& StringHeap()
{
    // A function-local static: its first construction is safe from any thread.
    static os::PrivateHeap heap;
    return heap;
}

} // namespace

void EnsureStringHeap()
{
    StringHeap();
}

void* StringHeapAlloc(size_t bytes)
{
    void* block = StringHeap().Alloc(bytes);
    if (!block)
        ThrowEngineException(QDV_EXCEPTION_OUT_OF_MEMORY);
    return block;
}

void StringHeapFree(void* block)
{
    StringHeap().Free(block);
}

long StringHeapLiveBlocks()
{
    return StringHeap().LiveBlocks();
}
