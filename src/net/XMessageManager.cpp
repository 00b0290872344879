/*
 * Recycles network messages by type. Acquiring and releasing work under one lock on the list that
 * the message's type picks, and a message is reset on its way in, so whatever comes off a list has
 * already been cleared.
 */
#include "net/XMessageManager.h"

#include "core/XGlobalManagers.h"
#include "core/XScopedLock.h"
#include "net/NetworkMessages.h"

XMessageManager& XMessageManager::GetInstance()
{
    static XMessageManager instance;
    return g_pMessageMgr ? *g_pMessageMgr : instance;
}

XMessageManager::~XMessageManager()
{
    for (auto& list : m_freeLists)
        for (NetworkMessage* message : list)
            delete message;
}

NetworkMessage* XMessageManager::AcquireMessage(int type)
{
    if (type < 1 || type >= kNetworkMessageTypeCount)
        return nullptr;
    XScopedLock lock(m_lock);
    auto& list = m_freeLists[type];
    NetworkMessage* message;
    if (auto* head = list.GetHead()) {
        message = head->value;
        list.RemoveNode(head);
    } else {
        message = CreateNetworkMessage(type);
        if (!message)
            return nullptr;
    }
    // A listed message rests at a count of 0, so the reference added here is the caller's.
    message->AddRef();
    return message;
}

bool XMessageManager::ReleaseMessage(NetworkMessage* message)
{
    if (!message)
        return false;
    // A type without a list is destroyed whatever its reference count, before the lock is taken.
    const int type = message->GetType();
    if (type < 1 || type >= kNetworkMessageTypeCount) {
        delete message;
        return true;
    }
    XScopedLock lock(m_lock);
    // A count already at 0 means the message is on its free list (or was never acquired):
    // listing it again would hand one message to two owners.
    if (message->GetRefCount() <= 0)
        return false;
    if (message->DropRef() == 0) {
        message->Reset();
        m_freeLists[type].AddTail(message);
    }
    return true;
}

int XMessageManager::GetFreeCount(int type) const
{
    // Type 0 passes this check but reads 0: releasing such a message deletes it, so its list stays
    // empty.
    if (type < 0 || type >= kNetworkMessageTypeCount)
        return 0;
    XScopedLock lock(m_lock);
    return m_freeLists[type].GetCount();
}
