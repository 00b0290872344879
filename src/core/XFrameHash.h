#pragma once
// The frame-state hash: after each frame, one 64-bit value (FNV-1a) over the engine's state,
// so that two runs with the same seed and fixed steps can be compared frame by frame.
//
// Each subsystem adds its own state: it registers a contributor with the engine's
// XFrameStateHash (g_pFrameStateHash, XGlobalManagers.h) while that state lives and removes it
// before the state goes. Contributors run in registration order, each after its name; they
// add only what two equal runs must agree on (no pointers, no measured times).
//
//     g_pFrameStateHash->Register("camera", [](XFrameHasher& h, const void* c) {
//         h.AddFloat(static_cast<const XCameraMgr*>(c)->m_fov); }, this);
//
// Game thread only.

#include "core/TArray.h"

#include <cstddef>
#include <cstdint>

class XFrameHasher {
public:
    void AddBytes(const void* data, size_t size);
    void AddU32(uint32_t value);
    void AddI32(int32_t value) { AddU32(static_cast<uint32_t>(value)); }
    void AddU64(uint64_t value);
    void AddBool(bool value) { AddU32(value ? 1u : 0u); }
    // The float's bits: runs agree only when they computed exactly the same value.
    void AddFloat(float value);
    // The bytes and a terminator; null as the empty text.
    void AddText(const char* text);

    uint64_t GetValue() const { return m_value; }

private:
    uint64_t m_value = 0xcbf29ce484222325ull;
};

class XFrameStateHash {
public:
    using Contributor = void (*)(XFrameHasher& hasher, const void* context);

    // 'name' (kept, not copied: a literal) is hashed before what the contributor adds. A pair
    // registered already is not added again.
    void Register(const char* name, Contributor contributor, const void* context);
    // Nothing for a pair that is not registered.
    void Unregister(Contributor contributor, const void* context);
    int GetCount() const { return m_entries.GetCount(); }

    // Every contributor's state, in registration order.
    uint64_t Compute() const;

private:
    struct Entry {
        const char* name;
        Contributor contributor;
        const void* context;
    };
    TArray<Entry> m_entries;
};
