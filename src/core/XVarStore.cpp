/*
 * Keeps a tree of typed values in which each path component is one level of nodes, linked by first
 * child and next sibling. Component names are interned in a growing text buffer and found through
 * a hash index, so nodes compare integer ids instead of text. Writes go through SetValue, which
 * creates the nodes a path lacks, while GetValue only looks them up. Nodes come from the store's
 * own pool, index entries from a shared pool and string values from the heap. Init must run before
 * a value can be stored.
 */
#include "core/XVarStore.h"

#include <cstring>
#include <new>

struct XVarStore::Node {
    XVarValue record;
    int32_t nameId;
    uint32_t valueSize;  // bytes of an owned string, else 0
    Node* nextSibling;
    Node* firstChild;
};

// One link in a hash bucket's chain. It holds the name's offset in m_names, not a pointer, so it
// stays valid when that buffer is reallocated.
struct XVarStore::NameEntry {
    NameEntry* next;
    int32_t nameId;
};

namespace {

constexpr int kNameHeaderBytes = 4;
constexpr int kDefaultBucketCount = 16;

// Hashes at most the first 16 characters and ignores ASCII case: "ab" and "AB" both give 98 + 17 *
// 97 = 1747, which is bucket 3 of 16. Names that share a bucket are told apart by the strcmp in
// FindName.
uint32_t HashName(const char* name)
{
    uint32_t h = 0;
    for (int i = 0; i < 16 && name[i]; ++i) {
        const char c = name[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
        h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(lower))) + 17u * h;
    }
    return h;
}

// Splits 'path' into its non-empty components inside 'work'. Returns the component count, or
// -1 when the path does not fit the work buffer or has too many components.
int SplitPath(const char* path, char (&work)[XVarStore::kWorkBufferSize],
              const char* (&components)[XVarStore::kMaxComponents])
{
    const size_t length = std::strlen(path);
    if (length >= sizeof(work))
        return -1;
    std::memcpy(work, path, length + 1);
    int count = 0;
    char* cursor = work;
    while (*cursor) {
        while (*cursor == '/' || *cursor == '\\')
            *cursor++ = 0;
        if (!*cursor)
            break;
        if (count == XVarStore::kMaxComponents)
            return -1;
        components[count++] = cursor;
        while (*cursor && *cursor != '/' && *cursor != '\\')
            ++cursor;
    }
    return count;
}

void FreeString(XVarValue& record)
{
    if (record.type == XVAR_STRING) {
        delete[] record.value.s;
        record.value.s = nullptr;
    }
}

} // namespace

XVarStore::XVarStore() : m_nodePool(sizeof(Node), 256)
{
    m_nodePool.Init();
    m_root = new (m_nodePool.Alloc()) Node{{}, -1, 0, nullptr, nullptr};
}

XVarStore::~XVarStore()
{
    // String values live on the heap, outside the pool, so the tree is walked to free them before
    // FreeAll drops the nodes.
    RemoveChildren(m_root);
    m_nodePool.FreeAll();
    FreeNames();
}

XRESULT XVarStore::Init(int bufferSize, int growthStep, int maxGrowthStep, uint16_t bucketCount)
{
    RemoveAll();
    FreeNames();
    m_namesCapacity = bufferSize > 0 ? bufferSize : 64;
    m_growthStep = growthStep > 0 ? growthStep : 64;
    m_maxGrowthStep = maxGrowthStep > m_growthStep ? maxGrowthStep : m_growthStep;
    m_names = new char[m_namesCapacity];
    m_namesUsed = 1;
    // A bucket count of 0 would divide by zero on the first name.
    m_bucketCount = bucketCount ? bucketCount : kDefaultBucketCount;
    AcquireSharedNodePool(256);
    static_assert(sizeof(NameEntry) <= kSharedNodeSize);
    m_buckets = new NameEntry*[m_bucketCount]();
    return S_OK;
}

void XVarStore::FreeNames()
{
    // A non-null m_buckets also stands for the hold on the shared pool. The entries must go back
    // before that hold is released.
    if (m_buckets) {
        ClearNameIndex();
        delete[] m_buckets;
        m_buckets = nullptr;
        ReleaseSharedNodePool();
    }
    delete[] m_names;
    m_names = nullptr;
    m_namesCapacity = 0;
    m_namesUsed = 1;
}

void XVarStore::ClearNameIndex()
{
    XBlockPool* pool = GetSharedNodePool();
    for (int b = 0; b < m_bucketCount; ++b) {
        for (NameEntry* e = m_buckets[b]; e;) {
            NameEntry* next = e->next;
            pool->Free(e);
            e = next;
        }
        m_buckets[b] = nullptr;
    }
}

int XVarStore::FindName(const char* name) const
{
    if (!m_buckets)
        return -1;
    for (const NameEntry* e = m_buckets[HashName(name) % m_bucketCount]; e; e = e->next) {
        if (std::strcmp(m_names + e->nameId + kNameHeaderBytes, name) == 0)
            return e->nameId;
    }
    return -1;
}

// Returns the id of a name, adding the name when it is new. An id is the byte offset of a 4-byte
// size followed by the terminated text: with "boss" as the first name, id 1 covers bytes 1 to 9
// and the next id is 10.
int XVarStore::InternName(const char* name)
{
    const int existing = FindName(name);
    if (existing >= 0 || !m_buckets)
        return existing;
    const int length = static_cast<int>(std::strlen(name));
    const int needed = length + 1 + kNameHeaderBytes;
    if (m_namesUsed + needed > m_namesCapacity) {
        // The entry fits even when the buffer is full, since length + 5 equals 'needed'. With a
        // step of 256 and a limit of 512, the first growth adds 256 bytes beyond that and later
        // ones 512.
        const int capacity = m_namesCapacity + length + m_growthStep + 5;
        char* grown = new char[capacity];
        std::memcpy(grown, m_names, m_namesUsed);
        delete[] m_names;
        m_names = grown;
        m_namesCapacity = capacity;
        m_growthStep = m_growthStep * 2 < m_maxGrowthStep ? m_growthStep * 2 : m_maxGrowthStep;
    }
    const int id = m_namesUsed;
    const int32_t size = length + 1;
    std::memcpy(m_names + id, &size, sizeof(size));
    std::memcpy(m_names + id + kNameHeaderBytes, name, length + 1);
    m_namesUsed += needed;

    NameEntry* entry = static_cast<NameEntry*>(GetSharedNodePool()->Alloc());
    NameEntry*& bucket = m_buckets[HashName(name) % m_bucketCount];
    entry->next = bucket;
    entry->nameId = id;
    bucket = entry;
    return id;
}

XVarStore::Node* XVarStore::FindChild(const Node* parent, int nameId) const
{
    for (Node* child = parent->firstChild; child; child = child->nextSibling) {
        if (child->nameId == nameId)
            return child;
    }
    return nullptr;
}

XVarStore::Node* XVarStore::FindNode(const char* path) const
{
    char work[kWorkBufferSize];
    const char* components[kMaxComponents];
    const int count = SplitPath(path, work, components);
    if (count <= 0)
        return nullptr;
    const Node* node = m_root;
    for (int i = 0; i < count && node; ++i) {
        const int id = FindName(components[i]);
        node = id < 0 ? nullptr : FindChild(node, id);
    }
    return const_cast<Node*>(node);
}

XVarStore::Node* XVarStore::FindOrCreateNode(const char* path)
{
    char work[kWorkBufferSize];
    const char* components[kMaxComponents];
    const int count = SplitPath(path, work, components);
    if (count <= 0 || !m_buckets)
        return nullptr;
    Node* node = m_root;
    for (int i = 0; i < count; ++i) {
        const int id = InternName(components[i]);
        Node* child = FindChild(node, id);
        if (!child) {
            // A new child goes to the front of the list and has no value yet. An intermediate node
            // stays without one until a path ending at it is set.
            child = new (m_nodePool.Alloc()) Node{{}, id, 0, node->firstChild, nullptr};
            node->firstChild = child;
        }
        node = child;
    }
    return node;
}

// Frees the subtree depth-first, reading each next sibling before the node returns to the pool.
// The limit of 64 components per path bounds the recursion.
void XVarStore::RemoveChildren(Node* node)
{
    for (Node* child = node->firstChild; child;) {
        Node* next = child->nextSibling;
        RemoveChildren(child);
        FreeString(child->record);
        m_nodePool.Free(child);
        child = next;
    }
    node->firstChild = nullptr;
}

void XVarStore::RemoveAll()
{
    RemoveChildren(m_root);
    *m_root = Node{{}, -1, 0, nullptr, nullptr};
    if (m_buckets)
        ClearNameIndex();
    // Ids can start again from 1 only because the nodes and index entries that held the old ones
    // are gone.
    m_namesUsed = 1;
}

XRESULT XVarStore::SetFloat(const char* path, float value)
{
    if (!path)
        return E_INVALIDARG;
    XVarValue record;
    record.type = XVAR_FLOAT;
    record.value.f = value;
    return SetValue(path, &record, 0);
}

XRESULT XVarStore::SetString(const char* path, const char* text)
{
    if (!path || !text)
        return E_INVALIDARG;
    XVarValue record;
    record.type = XVAR_STRING;
    record.value.s = const_cast<char*>(text);
    return SetValue(path, &record, static_cast<uint32_t>(std::strlen(text) + 1));
}

XRESULT XVarStore::SetPointer(const char* path, void* pointer)
{
    if (!path || !pointer)
        return E_INVALIDARG;
    XVarValue record;
    record.type = XVAR_POINTER;
    record.value.p = pointer;
    return SetValue(path, &record, 0);
}

XRESULT XVarStore::SetValue(const char* path, const XVarValue* record, uint32_t size)
{
    if (!path || !*path || !record)
        return E_INVALIDARG;
    if (record->type == XVAR_STRING && !record->value.s)
        return E_INVALIDARG;
    if (std::strlen(path) >= kWorkBufferSize)
        return E_INVALIDARG;
    // Null here means that Init has not run, or that the path holds only separators or more than
    // 64 components.
    Node* node = FindOrCreateNode(path);
    if (!node)
        return E_FAIL;
    if (node->record.type != XVAR_NONE && node->record.type != record->type)
        return E_INVALIDARG;

    if (record->type == XVAR_STRING) {
        const char* text = record->value.s;
        // With a size of 3, "boss" is stored as "bos" with a valueSize of 4.
        const size_t length = size > 0 ? strnlen(text, size) : std::strlen(text);
        char* copy = new char[length + 1];
        std::memcpy(copy, text, length);
        copy[length] = 0;
        // The old text is freed only once the copy exists, so a failed allocation leaves the
        // stored value as it was.
        FreeString(node->record);
        node->record = *record;
        node->record.value.s = copy;
        node->valueSize = static_cast<uint32_t>(length + 1);
    } else {
        // After the type check above, the node cannot hold a string here, so there is no text to
        // free.
        node->record = *record;
        node->valueSize = 0;
    }
    return S_OK;
}

XRESULT XVarStore::GetValue(const char* path, XVarValue* record, uint32_t* size) const
{
    if (!path || !*path || (!record && !size))
        return E_INVALIDARG;
    if (std::strlen(path) >= kWorkBufferSize)
        return E_INVALIDARG;
    const Node* node = FindNode(path);
    if (!node)
        return E_NOT_FOUND;
    if (!record) {
        *size = node->record.type == XVAR_STRING ? node->valueSize : 0;
        return S_OK;
    }
    if (node->record.type == XVAR_STRING) {
        record->type = XVAR_STRING;
        // Read before *size is overwritten: for "boss", a caller offering 4 bytes gets the error
        // with 5 in *size, and can retry.
        const uint32_t given = size ? *size : 0;
        if (size)
            *size = node->valueSize;
        // Without a size the buffer's room is unknown: copying would be a guess.
        if (!record->value.s || !size || given < node->valueSize)
            return E_INSUFFICIENT_BUFFER;
        std::memcpy(record->value.s, node->record.value.s, node->valueSize);
        return S_OK;
    }
    *record = node->record;
    return S_OK;
}
