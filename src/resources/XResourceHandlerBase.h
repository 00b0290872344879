#pragma once
// XResourceHandlerBase, the interface through which the resource manager turns bytes into a
// resource of one kind and destroys it again. A handler holds no state. CreateFromMemory
// reads an archive entry's unpacked bytes (the whole stream, from its start; the bytes stay
// where they are, so a handler that keeps none copies nothing); LoadFromFile reads a loose
// file. Both return the new resource, or null when it cannot be made (no
// message); exceptions of the reading code pass through. Game thread only.

#include "core/XMemory.h"

#include <cstdint>

class XFileBuffer;

class XResourceHandlerBase {
public:
    virtual ~XResourceHandlerBase() = default;

    virtual void* CreateFromMemory(XFileBuffer& stream) = 0;
    // A handler whose resource is an entry's bytes as they are answers true: the streaming
    // threads then inflate the entry straight into a buffer of its own, and AdoptBytes makes
    // the resource of that buffer without a copy. AdoptBytes always takes the buffer
    // (EngineAlloc, 'size' bytes): it frees it when it makes nothing.
    virtual bool AdoptsBytes() const { return false; }
    virtual void* AdoptBytes(uint8_t* bytes, uint32_t size)
    {
        (void)size;
        EngineFree(bytes);
        return nullptr;
    }
    // 'extra' is the caller's, passed through (a particle's short name); 'outHash' is unused by
    // every handler.
    virtual void* LoadFromFile(const char* name, int pathKind, const char* extra, uint32_t* outHash) = 0;
    // Runs after a group has loaded, for resources that link to each other.
    virtual void PostLoad(void* resource) { (void)resource; }
    // Destroys the resource. The manager does not look at the answer.
    virtual bool Unload(void* resource) = 0;
};
