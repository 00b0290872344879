#pragma once
// The handler of raw resources: an archive entry's bytes (adopted from the streaming threads,
// or copied from a stream), or a whole loose file named by its full path. An empty archive
// entry makes nothing; an empty file makes an empty resource.

#include "resources/XResourceHandlerBase.h"

#include <cstdint>

// Owns its bytes (16-byte aligned).
struct XRawResource {
    uint8_t* data = nullptr;
    uint32_t size = 0;

    XRawResource() = default;
    XRawResource(const XRawResource&) = delete;
    XRawResource& operator=(const XRawResource&) = delete;
    ~XRawResource();
};

class XResourceHandlerRaw : public XResourceHandlerBase {
public:
    void* CreateFromMemory(XFileBuffer& stream) override;
    bool AdoptsBytes() const override { return true; }
    void* AdoptBytes(uint8_t* bytes, uint32_t size) override;
    // Files of 4 GiB or more make nothing: the size is a 32-bit field.
    void* LoadFromFile(const char* name, int pathKind, const char* extra, uint32_t* outHash) override;
    // Answers false, as it always has; the manager ignores it.
    bool Unload(void* resource) override;
};
