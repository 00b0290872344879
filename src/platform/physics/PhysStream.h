#pragma once
// The byte stream through which cooked meshes pass: the cooker stores into one, the system's
// mesh creation reads from one. Values are little-endian and packed. A read past the end fails
// (answers false) and leaves the destination as it was; stores append.

#include <cstdint>

class PhysStream {
public:
    virtual ~PhysStream() = default;

    virtual bool ReadByte(uint8_t& out) = 0;
    virtual bool ReadWord(uint16_t& out) = 0;
    virtual bool ReadDword(uint32_t& out) = 0;
    virtual bool ReadFloat(float& out) = 0;
    virtual bool ReadDouble(double& out) = 0;
    virtual bool ReadBuffer(void* destination, uint32_t size) = 0;

    virtual PhysStream& StoreByte(uint8_t value) = 0;
    virtual PhysStream& StoreWord(uint16_t value) = 0;
    virtual PhysStream& StoreDword(uint32_t value) = 0;
    virtual PhysStream& StoreFloat(float value) = 0;
    virtual PhysStream& StoreDouble(double value) = 0;
    virtual PhysStream& StoreBuffer(const void* source, uint32_t size) = 0;
};
