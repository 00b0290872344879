/*
 * Runs queued HUD behaviours one at a time: EnqueueBehavior starts one that finds the queue empty,
 * UpdateBehaviorQueue replaces the head when its lifespan is over, and both first drop heads whose
 * element is gone.
 */
#include "hud/XHudObjectMgrBase.h"

#include "hud/XHudObject.h"

XHudObjectMgrBase::~XHudObjectMgrBase() = default;

void XHudObjectMgrBase::ResetHud()
{
    m_bDisplay = true;
    m_behaviorQueue.RemoveAll();
}

void XHudObjectMgrBase::Update()
{
    XFileObjectMgr::Update();
    UpdateBehaviorQueue();
}

void XHudObjectMgrBase::EnqueueBehavior(XHudQueuedBehavior* behavior)
{
    if (!behavior)
        return;
    // Otherwise dead entries alone would make the queue look busy and the new behaviour would wait
    // behind them.
    DropDeadHeads();
    const bool first = m_behaviorQueue.IsEmpty();
    m_behaviorQueue.AddTail(XQueuedEntry{behavior, behavior->GetQueueContext(), XTimer()});
    if (first)
        RunHead();
}

void XHudObjectMgrBase::UpdateBehaviorQueue()
{
    if (DropDeadHeads()) {
        // A dead head left this frame; its successor takes over now.
        if (!m_behaviorQueue.IsEmpty())
            RunHead();
        // The new head's timer has only just started, so no expiry is tested this frame.
        return;
    }
    auto* head = m_behaviorQueue.GetHead();
    if (!head || !head->value.timer.IsExpired(head->value.behavior->GetQueueLifespan()))
        return;
    m_behaviorQueue.RemoveNode(head);
    DropDeadHeads();
    if (!m_behaviorQueue.IsEmpty())
        RunHead();
}

bool XHudObjectMgrBase::DropDeadHeads()
{
    bool dropped = false;
    while (auto* head = m_behaviorQueue.GetHead()) {
        // Tested before the behaviour pointer is used, because the behaviour does not outlive its
        // element.
        if (head->value.context.Resolve())
            break;
        m_behaviorQueue.RemoveNode(head);
        dropped = true;
    }
    return dropped;
}

void XHudObjectMgrBase::RunHead()
{
    XQueuedEntry& head = m_behaviorQueue.GetHead()->value;
    head.timer.Start();
    head.behavior->RunActions();
}

XSceneObject* XHudObjectMgrBase::CreateHudObject()
{
    return new XHudObject();
}
