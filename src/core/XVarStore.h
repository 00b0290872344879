#pragma once
// XVarStore, a tree of named, typed values addressed by paths such as "level/boss/health".
// Scripts of different objects and levels share values through the one global store. Paths
// split at "/" and "\", empty components are skipped, names are case-sensitive. Results are
// XRESULT codes; nothing throws but an allocation failure. Game thread only: no lock.

#include "core/XBlockPool.h"
#include "core/XResult.h"

#include <cstdint>

enum XVAR_TYPE : int32_t {
    XVAR_NONE = 0,
    XVAR_INT = 22,
    XVAR_POINTER = 26,
    XVAR_STRING = 30,
    XVAR_FLOAT = 31,
};

// A value passed in and out of the store: 16 bytes, type first.
struct XVarValue {
    int32_t type = XVAR_NONE;
    int32_t reserved = 0;
    union {
        int32_t i;
        float f;
        void* p;
        char* s;  // string: the caller's buffer on reads, the text on writes
    } value{};
};
static_assert(sizeof(XVarValue) == 16);

class XVarStore {
public:
    XVarStore();
    ~XVarStore();
    XVarStore(const XVarStore&) = delete;
    XVarStore& operator=(const XVarStore&) = delete;

    // Sizes the name buffer and the name index; 0 picks 64 for the buffer and the growth step.
    // The engine calls it with 1024, 256, 512 and 16. Returns 0.
    XRESULT Init(int bufferSize, int growthStep, int maxGrowthStep, uint16_t bucketCount);

    // writing
    XRESULT SetFloat(const char* path, float value);
    XRESULT SetString(const char* path, const char* text);
    XRESULT SetPointer(const char* path, void* pointer);
    // A node that already holds a value accepts only the same type. For a string record,
    // 'size' bounds the text read (0: up to its terminator).
    XRESULT SetValue(const char* path, const XVarValue* record, uint32_t size);

    // reading
    // With no record, 'size' receives the string size (length + 1; 0 for other types). For a
    // string, the text is copied into the buffer record->value.s points to, which holds *size
    // bytes; too small (or no size given) gives E_INSUFFICIENT_BUFFER with *size set to what
    // is needed. A node that exists without a value reads as type XVAR_NONE.
    XRESULT GetValue(const char* path, XVarValue* record, uint32_t* size) const;

    // Removes every value and name; the store stays initialised and reuses its buffers.
    void RemoveAll();

    static constexpr int kMaxComponents = 64;
    static constexpr int kWorkBufferSize = 576;  // the longest path is one less

private:
    struct Node;
    struct NameEntry;

    int FindName(const char* name) const;
    int InternName(const char* name);
    Node* FindChild(const Node* parent, int nameId) const;
    Node* FindNode(const char* path) const;
    Node* FindOrCreateNode(const char* path);
    void RemoveChildren(Node* node);
    void ClearNameIndex();
    void FreeNames();

    char* m_names = nullptr;
    int m_namesCapacity = 0;
    int m_namesUsed = 1;  // offset 0 is never a name id
    int m_growthStep = 64;
    int m_maxGrowthStep = 64;
    NameEntry** m_buckets = nullptr;
    int m_bucketCount = 0;
    XBlockPool m_nodePool;
    Node* m_root = nullptr;
};
