#pragma once
// XPlex, a block of container nodes. The block starts with a link to the block allocated before
// it, then holds its nodes; the owner keeps the chain's newest block and frees the whole chain
// at once. The link takes one pointer (8 bytes here), or the nodes' alignment when that is
// larger, so nodes stay aligned. Blocks come from operator new[]; a failed allocation throws
// QDV_EXCEPTION_TYPE 0.

#include <cstddef>

struct XPlex {
    XPlex* previous;

    // Allocates a block of 'count' nodes, puts it at the front of 'chain' and returns it.
    static XPlex* Create(XPlex*& chain, size_t count, size_t nodeSize, size_t nodeAlignment = alignof(void*));
    // Frees every block of 'chain' (null allowed) and nulls it.
    static void FreeDataChain(XPlex*& chain);

    static constexpr size_t HeaderBytes(size_t nodeAlignment)
    {
        return nodeAlignment > sizeof(XPlex) ? nodeAlignment : sizeof(XPlex);
    }
    template <class Node>
    Node* Nodes()
    {
        return reinterpret_cast<Node*>(reinterpret_cast<char*>(this) + HeaderBytes(alignof(Node)));
    }

    // A new block of 'count' nodes chained through their 'next' links, lowest address first, so
    // that nodes are handed out in memory order. Only the links are written: each value is
    // constructed when its node is taken.
    template <class Node>
    static Node* CreateFreeNodes(XPlex*& chain, int count)
    {
        Node* nodes = Create(chain, static_cast<size_t>(count), sizeof(Node), alignof(Node))->Nodes<Node>();
        Node* free = nullptr;
        for (int i = count - 1; i >= 0; --i) {
            nodes[i].next = free;
            free = nodes + i;
        }
        return free;
    }
};

// Blocks in a chain, newest first.
int CountPlexBlocks(const XPlex* chain);
