/*
 * Links each new block in front of the chain, so freeing walks from newest to oldest.
 */
#include "core/XPlex.h"

#include "core/XMemory.h"

#include <cstdint>

XPlex* XPlex::Create(XPlex*& chain, size_t count, size_t nodeSize, size_t nodeAlignment)
{
    // Dividing avoids overflow in the test itself; a wrapped product would allocate too little for
    // the nodes.
    if (nodeSize != 0 && count > (SIZE_MAX - HeaderBytes(nodeAlignment)) / nodeSize)
        ThrowEngineException(QDV_EXCEPTION_OUT_OF_MEMORY);
    auto* block = static_cast<XPlex*>(::operator new[](HeaderBytes(nodeAlignment) + count * nodeSize));
    block->previous = chain;
    chain = block;
    return block;
}

void XPlex::FreeDataChain(XPlex*& chain)
{
    XPlex* block = chain;
    chain = nullptr;
    while (block) {
        // The link lives inside the block, so read it before the delete.
        XPlex* previous = block->previous;
        ::operator delete[](block);
        block = previous;
    }
}

int CountPlexBlocks(const XPlex* chain)
{
    int blocks = 0;
    for (; chain; chain = chain->previous)
        ++blocks;
    return blocks;
}
