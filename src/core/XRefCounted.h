#pragma once
// XRefCounted, the base of shared loaded data (mesh, material and effect data, sound emitters).
// The count starts at 0. AddRef calls OnFirstRef on each step from 0 to 1; Release calls
// OnLastRelease on the step from 1 to 0, which deletes the object unless a class overrides it.
// Release on a count of 0 or below changes nothing. A copy starts with its own count of 0.
// Not synchronised: a shared object belongs to the game thread.

#include <cstdint>

class XRefCounted {
public:
    XRefCounted() = default;
    XRefCounted(const XRefCounted&) {}
    XRefCounted& operator=(const XRefCounted&) { return *this; }
    virtual ~XRefCounted() = default;

    virtual int AddRef();
    // The new count, or the unchanged count when it was already 0 or below.
    virtual int Release();

    int GetRefCount() const { return m_refCount; }

protected:
    virtual void OnFirstRef() {}
    virtual void OnLastRelease();

private:
    int32_t m_refCount = 0;
};
