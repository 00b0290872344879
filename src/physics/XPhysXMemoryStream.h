#pragma once
// XPhysXMemoryStream: the bytes of one cooked mesh on their way from the mesh file to the
// physics system. Stores append to the buffer; reads take values from the read position in
// little-endian order and advance it. A read that would pass the end of the buffer fails,
// leaves the destination and the position alone, and so fails the mesh creation that asked.

#include "core/TArray.h"
#include "platform/physics/PhysStream.h"

#include <cstdint>

class XPhysXMemoryStream : public PhysStream {
public:
    XPhysXMemoryStream() = default;

    bool ReadByte(uint8_t& out) override;
    bool ReadWord(uint16_t& out) override;
    bool ReadDword(uint32_t& out) override;
    bool ReadFloat(float& out) override;
    bool ReadDouble(double& out) override;
    bool ReadBuffer(void* destination, uint32_t size) override;

    PhysStream& StoreByte(uint8_t value) override;
    PhysStream& StoreWord(uint16_t value) override;
    PhysStream& StoreDword(uint32_t value) override;
    PhysStream& StoreFloat(float value) override;
    PhysStream& StoreDouble(double value) override;
    PhysStream& StoreBuffer(const void* source, uint32_t size) override;

    // Appends n zero bytes (the mesh reader then fills them in place).
    void Grow(uint32_t n);
    uint8_t* GetData() { return m_buffer.GetData(); }
    const uint8_t* GetData() const { return m_buffer.GetData(); }
    uint32_t GetSize() const { return uint32_t(m_buffer.GetCount()); }
    uint32_t GetReadPosition() const { return m_readPosition; }
    void SetReadPosition(uint32_t position) { m_readPosition = position < GetSize() ? position : GetSize(); }

private:
    bool ReadLittleEndian(uint64_t& out, uint32_t size);
    PhysStream& StoreLittleEndian(uint64_t value, uint32_t size);

    TArray<uint8_t> m_buffer;
    uint32_t m_readPosition = 0;
};
