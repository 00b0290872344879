#include "game/actors/XShotPool.h"

#include <new>

namespace {

// Slots start on cache lines: a shot's frame reads the fewest lines.
constexpr std::size_t kSlotAlign = 64;

// A free slot holds the link to the next one.
std::size_t RoundedSlot(std::size_t size)
{
    if (size < sizeof(void*))
        size = sizeof(void*);
    return (size + kSlotAlign - 1) / kSlotAlign * kSlotAlign;
}

} // namespace

XShotPool::XShotPool(std::size_t slotSize) : m_slotSize(RoundedSlot(slotSize)) {}

XShotPool::~XShotPool()
{
    for (unsigned char* block : m_blocks)
        ::operator delete(block, std::align_val_t(kSlotAlign));
}

void* XShotPool::Allocate()
{
    if (FreeSlot* slot = m_free) {
        m_free = slot->next;
        ++m_live;
        return slot;
    }
    if (m_nextSlot == kSlotsPerBlock) {
        ++m_nextBlock;
        m_nextSlot = 0;
    }
    if (m_nextBlock == m_blocks.GetCount()) {
        auto* block = static_cast<unsigned char*>(::operator new(m_slotSize * kSlotsPerBlock, std::align_val_t(kSlotAlign)));
        try {
            m_blocks.Add(block);
        } catch (...) {
            ::operator delete(block, std::align_val_t(kSlotAlign));
            throw;
        }
    }
    ++m_live;
    return m_blocks[m_nextBlock] + m_slotSize * std::size_t(m_nextSlot++);
}

void XShotPool::Free(void* slot)
{
    if (!slot)
        return;
    if (--m_live == 0) {
        // Everything is free: hand the slots out in order again.
        m_free = nullptr;
        m_nextBlock = 0;
        m_nextSlot = 0;
        return;
    }
    m_free = new (slot) FreeSlot{m_free};
}
