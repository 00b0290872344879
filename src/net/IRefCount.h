#pragma once
// A bare reference count for objects whose lifetime a pool or an owner manages: the count is
// only counted here; whoever holds the object decides what reaching 0 means (the message pool
// resets and keeps a message, it never deletes it).

class IRefCount {
public:
    virtual ~IRefCount() = default;

    int AddRef() { return ++m_refCount; }
    int DropRef() { return --m_refCount; }
    int GetRefCount() const { return m_refCount; }

protected:
    int m_refCount = 0;
};
