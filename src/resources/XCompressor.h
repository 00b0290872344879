#pragma once
// XCompressor, the engine's whole-buffer compression interface. Both directions take the
// destination's capacity in 'length' and never write past it; on success 'length' receives
// the number of bytes produced, on failure it is left as it was (the destination's contents
// are then undefined). An implementation is not safe for concurrent calls.

#include <cstdint>

class XCompressor {
public:
    virtual ~XCompressor() = default;

    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    virtual bool Compress(void* destination, uint32_t& length, const void* source, uint32_t sourceLength) = 0;
    virtual bool Uncompress(void* destination, uint32_t& length, const void* source, uint32_t sourceLength) = 0;
};
