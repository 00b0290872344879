#include "core/XRefCounted.h"

int XRefCounted::AddRef()
{
    if (++m_refCount == 1)
        OnFirstRef();
    return m_refCount;
}

int XRefCounted::Release()
{
    if (m_refCount <= 0)
        return m_refCount;
    const int count = --m_refCount;
    // OnLastRelease may delete this object: nothing touches a member after it.
    if (count == 0)
        OnLastRelease();
    return count;
}

void XRefCounted::OnLastRelease()
{
    delete this;
}
