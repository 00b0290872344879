#pragma once
// The engine's allocator and its one exception type.
// Every form of the global allocation operators goes through EngineAlloc/EngineFree: 16-byte
// aligned blocks, no header, no tracking. A failed allocation throws QDV_EXCEPTION_TYPE 0
// (out of memory) rather than std::bad_alloc; the nothrow forms return null instead.

#include <cstddef>

// The engine exception, thrown and caught by value as its integer kind.
enum QDV_EXCEPTION_TYPE : int {
    QDV_EXCEPTION_OUT_OF_MEMORY = 0,
    QDV_EXCEPTION_FILE_ERROR = 1,
    QDV_EXCEPTION_AREA_NOT_FOUND = 2,
    QDV_EXCEPTION_WRONG_VERSION = 3,
    QDV_EXCEPTION_STREAMING_SLOT_EXHAUSTED = 4,
};

[[noreturn]] void ThrowEngineException(int kind);

// Never returns null: throws QDV_EXCEPTION_TYPE 0 when the heap cannot give the block.
void* EngineAlloc(size_t size);
// Null is allowed.
void EngineFree(void* block);
// Blocks never grow in place; containers allocate anew and move.
inline bool TryExpandInPlace(void*, size_t) { return false; }

constexpr size_t kEngineAllocAlignment = 16;
