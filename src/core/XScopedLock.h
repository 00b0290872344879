#pragma once
// Holds a critical section for the lifetime of the scope.

#include "platform/os/CriticalSection.h"

class XScopedLock {
public:
    explicit XScopedLock(os::CriticalSection& section) : m_section(&section) { m_section->Enter(); }
    ~XScopedLock() { m_section->Leave(); }
    XScopedLock(const XScopedLock&) = delete;
    XScopedLock& operator=(const XScopedLock&) = delete;

private:
    os::CriticalSection* m_section;
};
