#pragma once
// XMessageManager, the pool of network messages: one free list per message type, so that no
// message is built or destroyed per send. Acquire takes a message off its type's list (or has
// the factory build one) with one reference; Release drops a reference and, at 0, resets the
// message and puts it back on its list. Both may be called from any thread: one lock guards
// the lists. A message released more often than it was acquired is refused, never listed twice.

#include "core/TList.h"
#include "net/NetworkMessage.h"
#include "platform/os/CriticalSection.h"

class XMessageManager {
public:
    static XMessageManager& GetInstance();

    XMessageManager() = default;
    ~XMessageManager();  // deletes every pooled message
    XMessageManager(const XMessageManager&) = delete;
    XMessageManager& operator=(const XMessageManager&) = delete;

    // Null for a type without a class (0, 8, 16, above 40).
    NetworkMessage* AcquireMessage(int type);
    template <class T>
    T* Acquire(int type)
    {
        return static_cast<T*>(AcquireMessage(type));
    }
    // A message of a type outside 1 to 40 (the packed carriers) is destroyed at once. False
    // for null and for a message that holds no reference (already back in the pool).
    bool ReleaseMessage(NetworkMessage* message);

    // Messages waiting for reuse on one type's list.
    int GetFreeCount(int type) const;

private:
    mutable os::CriticalSection m_lock;
    TList<NetworkMessage*> m_freeLists[kNetworkMessageTypeCount];
};
