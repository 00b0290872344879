/*
 * Serves as both ends of a round trip in memory: the typed calls all pass through Read and Store,
 * which copy raw bytes in the machine's own order. Stores leave the read position alone, so what
 * was stored in a fresh stream can be read back from the start at once.
 */
#pragma once
// A PhysStream over a std::vector for the physics layer's tests: stores append, reads advance
// a position and fail past the end.

#include "platform/physics/PhysStream.h"

#include <cstring>
#include <vector>

class PhysByteStream : public PhysStream {
public:
    PhysByteStream() = default;
    explicit PhysByteStream(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}

    bool ReadByte(uint8_t& out) override { return Read(&out, 1); }
    bool ReadWord(uint16_t& out) override { return Read(&out, 2); }
    bool ReadDword(uint32_t& out) override { return Read(&out, 4); }
    bool ReadFloat(float& out) override { return Read(&out, 4); }
    bool ReadDouble(double& out) override { return Read(&out, 8); }
    bool ReadBuffer(void* destination, uint32_t size) override { return Read(destination, size); }

    PhysStream& StoreByte(uint8_t value) override { return Store(&value, 1); }
    PhysStream& StoreWord(uint16_t value) override { return Store(&value, 2); }
    PhysStream& StoreDword(uint32_t value) override { return Store(&value, 4); }
    PhysStream& StoreFloat(float value) override { return Store(&value, 4); }
    PhysStream& StoreDouble(double value) override { return Store(&value, 8); }
    PhysStream& StoreBuffer(const void* source, uint32_t size) override { return Store(source, size); }

    std::vector<uint8_t> bytes;
    size_t position = 0;

private:
    bool Read(void* out, size_t n)
    {
        // Subtracting avoids an overflowing sum, but needs position never to exceed the size. With
        // 10 bytes and position 8, a read of 4 fails and moves nothing, while a read of 2
        // succeeds.
        if (n > bytes.size() - position)
            return false;
        // An empty read may involve null pointers, which memcpy must not be given.
        if (n)
            std::memcpy(out, bytes.data() + position, n);
        position += n;
        return true;
    }
    PhysStream& Store(const void* in, size_t n)
    {
        const uint8_t* p = static_cast<const uint8_t*>(in);
        bytes.insert(bytes.end(), p, p + n);
        return *this;
    }
};
