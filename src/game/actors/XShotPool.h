#pragma once
// XShotPool, the memory the ammunition manager makes its shots in: slots of one size in blocks
// that never move, so a shot's address stays valid while more blocks are added. Shots made one
// after another sit one after another, and the walk over them reads memory in order; once every
// slot is free the pool starts again from its first slot. Game thread only.

#include "core/TArray.h"

#include <cstddef>

class XShotPool {
public:
    static constexpr int kSlotsPerBlock = 64;

    // 'slotSize' is rounded up to whole 64-byte cache lines.
    explicit XShotPool(std::size_t slotSize);
    ~XShotPool();
    XShotPool(const XShotPool&) = delete;
    XShotPool& operator=(const XShotPool&) = delete;

    // Room for one object of the slot size, aligned to 64 bytes.
    void* Allocate();
    // 'slot' came from Allocate and its object has been destroyed.
    void Free(void* slot);
    int GetLiveCount() const { return m_live; }
    int GetBlockCount() const { return m_blocks.GetCount(); }

private:
    struct FreeSlot {
        FreeSlot* next;
    };

    TArray<unsigned char*> m_blocks;
    std::size_t m_slotSize;
    FreeSlot* m_free = nullptr;   // slots freed since the pool last started over
    int m_nextBlock = 0;          // the first slot never handed out since then
    int m_nextSlot = 0;
    int m_live = 0;
};
