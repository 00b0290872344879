#pragma once
// Sending a game message from the actors: one of the type is taken from the message pool,
// filled, sent to every peer through the actor host and given back. Nothing is sent without a
// host or when the pool has none. Game thread only.

#include "core/XGlobalManagers.h"
#include "game/actors/XActorHost.h"
#include "net/XDistributedObjectManager.h"
#include "net/XMessageManager.h"

template <class Message, class Fill>
bool SendPooledToPeers(int type, bool reliable, Fill fill)
{
    if (!g_pActorHost)
        return false;
    XMessageManager& pool = g_pMessageMgr ? *g_pMessageMgr : XMessageManager::GetInstance();
    auto* message = pool.Acquire<Message>(type);
    if (!message)
        return false;
    fill(*message);
    message->SetFlags(reliable ? kMessageFlagReliable : 0);
    const bool sent = g_pActorHost->SendToPeers(*message, reliable);
    pool.ReleaseMessage(message);
    return sent;
}

// The same to one connection (handle > 0), or to every peer but 'except' (handle 0), through the
// distributed object manager.
template <class Message, class Fill>
bool SendPooledToPeer(int handle, int except, int type, bool reliable, Fill fill)
{
    if (!g_pDistributedObjectMgr || (handle <= 0 && except <= 0))
        return false;
    XMessageManager& pool = g_pMessageMgr ? *g_pMessageMgr : XMessageManager::GetInstance();
    auto* message = pool.Acquire<Message>(type);
    if (!message)
        return false;
    fill(*message);
    message->SetFlags(reliable ? kMessageFlagReliable : 0);
    const bool sent = handle > 0 ? g_pDistributedObjectMgr->Send(handle, *message, reliable)
                                 : g_pDistributedObjectMgr->SendToAllExcept(except, *message);
    pool.ReleaseMessage(message);
    return sent;
}
