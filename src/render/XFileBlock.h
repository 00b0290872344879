#pragma once
// A whole file read into one 16-byte-aligned block of the engine's heap, freed with the
// object. Reading fails (false, nothing kept) when the file is missing, empty or cannot be
// read to its end; it never throws.

#include <cstddef>

class XFileBlock {
public:
    XFileBlock() = default;
    XFileBlock(const XFileBlock&) = delete;
    XFileBlock& operator=(const XFileBlock&) = delete;
    ~XFileBlock();

    bool Read(const char* path);

    const void* GetData() const { return m_pData; }
    size_t GetSize() const { return m_nSize; }

private:
    void Free();

    void* m_pData = nullptr;
    size_t m_nSize = 0;
};
