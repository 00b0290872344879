#pragma once
// XResourceHandlerBase, the interface through which the resource manager turns bytes into a
// resource of one kind and destroys it again. A handler holds no state. CreateFromMemory
// reads an archive entry's unpacked bytes (the whole stream, from its start); LoadFromFile
// reads a loose file. Both return the new resource, or null when it cannot be made (no
// message); exceptions of the reading code pass through. Game thread only.

#include <cstdint>

class XFileBuffer;

class XResourceHandlerBase {
public:
    virtual ~XResourceHandlerBase() = default;

    virtual void* CreateFromMemory(XFileBuffer& stream) = 0;
    // 'extra' is the caller's, passed through (a particle's short name); 'outHash' is unused by
    // every handler.
    virtual void* LoadFromFile(const char* name, int pathKind, const char* extra, uint32_t* outHash) = 0;
    // Runs after a group has loaded, for resources that link to each other.
    virtual void PostLoad(void* resource) { (void)resource; }
    // Destroys the resource. The manager does not look at the answer.
    virtual bool Unload(void* resource) = 0;
};
