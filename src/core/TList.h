#pragma once
// TList, the engine's doubly linked list. Nodes {next, prev, value} come from XPlex blocks of
// 'blockSize' nodes (10 in every list the program builds), so one allocation serves ten nodes;
// freed nodes go back to a free list and all blocks are released together when the last node
// is freed. Values are constructed in their node and destroyed (for a list of TAutoPtr: the
// object deleted) when the node is freed. Not synchronised.

#include "core/TElementTraits.h"
#include "core/XPlex.h"

#include <new>
#include <utility>

template <class T, class Traits = TElementTraits<T>>
class TList {
public:
    struct Node {
        Node* next;
        Node* prev;
        T value;
    };

    static constexpr int kDefaultBlockSize = 10;

    explicit TList(int blockSize = kDefaultBlockSize) : m_blockSize(blockSize > 0 ? blockSize : 1) {}
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    ~TList() { RemoveAll(); }

    // content
    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    Node* GetHead() const { return m_head; }
    Node* GetTail() const { return m_tail; }
    int GetBlockSize() const { return m_blockSize; }
    int GetBlockCount() const { return CountPlexBlocks(m_blocks); }

    // The node at zero-based position 'index' from the head; null when there is none.
    Node* FindIndex(int index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* node = m_head;
        while (index-- > 0)
            node = node->next;
        return node;
    }

    // changes
    template <class V>
    Node* AddTail(V&& value)
    {
        AllocateNodeBlock();
        Node* node = m_freeList;
        new (&node->value) T(std::forward<V>(value));
        m_freeList = node->next;
        node->next = nullptr;
        node->prev = m_tail;
        if (m_tail)
            m_tail->next = node;
        else
            m_head = node;
        m_tail = node;
        ++m_count;
        return node;
    }

    template <class V>
    Node* AddHead(V&& value)
    {
        AllocateNodeBlock();
        Node* node = m_freeList;
        new (&node->value) T(std::forward<V>(value));
        m_freeList = node->next;
        node->prev = nullptr;
        node->next = m_head;
        if (m_head)
            m_head->prev = node;
        else
            m_tail = node;
        m_head = node;
        ++m_count;
        return node;
    }

    void RemoveNode(Node* node)
    {
        if (!node)
            return;
        if (node->prev)
            node->prev->next = node->next;
        else
            m_head = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            m_tail = node->prev;
        FreeNode(node);
    }

    void RemoveAll()
    {
        for (Node* node = m_head; node;) {
            Node* next = node->next;
            Traits::Destroy(&node->value, 1);
            node = next;
        }
        m_head = nullptr;
        m_tail = nullptr;
        m_count = 0;
        ReleaseBlocks();
    }

    // range-for over the values, head to tail
    class Iterator {
    public:
        explicit Iterator(Node* node) : m_node(node) {}
        T& operator*() const { return m_node->value; }
        Iterator& operator++()
        {
            m_node = m_node->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_node != other.m_node; }

    private:
        Node* m_node;
    };
    Iterator begin() const { return Iterator(m_head); }
    Iterator end() const { return Iterator(nullptr); }

private:
    // Makes sure the free list holds a node.
    void AllocateNodeBlock()
    {
        if (!m_freeList)
            m_freeList = XPlex::CreateFreeNodes<Node>(m_blocks, m_blockSize);
    }

    void FreeNode(Node* node)
    {
        Traits::Destroy(&node->value, 1);
        node->next = m_freeList;
        m_freeList = node;
        if (--m_count == 0)
            ReleaseBlocks();
    }

    void ReleaseBlocks()
    {
        XPlex::FreeDataChain(m_blocks);
        m_freeList = nullptr;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
    XPlex* m_blocks = nullptr;
    Node* m_freeList = nullptr;
    int m_blockSize;
};
