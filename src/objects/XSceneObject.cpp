/*
 * Runs the life of a scene object: its ticks, its state stack, its events and its place in the
 * tree. DoUpdate admits one run per tick and leads to UpdateEvents, which fires a due callback,
 * delivers the due events and then updates the current state. State messages, direct events and
 * due queued events meet in HandleEvent, where DispatchEvent matches them against the class's
 * tables and the state stack. Handlers run inside these calls and may change the stack or queue
 * further events, so the order of steps around a send matters.
 */
#include "objects/XSceneObject.h"

#include "core/HashNameNoCase.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XFileBuffer.h"
#include "core/XFrameHash.h"
#include "core/XMemEvent.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneEvent.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Undoes the placement new of QueueDelayedEvent: the destructor is called by hand because the
// memory belongs to the registry's pool.
void FreeEvent(XObjectRegistry& registry, XQueuedSceneEvent* event)
{
    event->~XQueuedSceneEvent();
    registry.FreeEvent(event);
}

// Orders the heap so that the earliest due time is on top.
bool DueLater(const XQueuedSceneEvent* a, const XQueuedSceneEvent* b)
{
    // The standard heap functions keep the greatest element on top, so a later event must count as
    // the smaller: of due times 3 and 5, the 3 comes out first.
    return a->event.delay > b->event.delay;
}

int32_t CurrentUpdate()
{
    // Without clocks the tick stays 0; m_lastUpdate starts at -1, so DoUpdate then runs once and
    // returns early afterwards.
    return g_pEngineClocks ? g_pEngineClocks->m_nTickCount : 0;
}

float CurrentGameTime()
{
    return g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f;
}

struct XNameSearch {
    const char* name;
    XSceneObject* found;
};

bool MatchName(XSceneObject* object, void* userData)
{
    auto* search = static_cast<XNameSearch*>(userData);
    const char* name = object->GetName();
    if (!name || !NamesEqualNoCase(name, search->name))
        return false;
    search->found = object;
    return true;
}

// Appends what fits of 'text' after the first 'used' characters; the buffer stays terminated.
size_t AppendCut(char* buffer, size_t size, size_t used, const char* text)
{
    // Needs 'used' below 'size'. With size 8 and "area/" in place, 'used' is 5; "door1" adds only
    // "do", and the terminator takes index 7.
    while (*text && used + 1 < size)
        buffer[used++] = *text++;
    buffer[used] = 0;
    return used;
}

bool QueueCopy(XSceneObject* object, void* userData)
{
    object->QueueDelayedEvent(*static_cast<const XSceneEvent*>(userData));
    return false;
}

}  // namespace

// The published registry is read once and kept, so that the object leaves, and returns its events
// to, the one it joined even if g_pObjectRegistry changes later.
XSceneObject::XSceneObject() : m_registry(g_pObjectRegistry)
{
    if (m_registry)
        m_handle = m_registry->Join(this);
    m_visible = true;
    m_hasBehavior = false;
    m_ignoreOccluders = false;
}

XSceneObject::~XSceneObject()
{
    ClearDelayedEvents();
    if (m_registry)
        m_registry->Leave(this, m_handle);
    if (m_script)
        m_script->Close();
    ClearTimedCallbacks();
}

const XEventHandlerTable* XSceneObject::ClassEventTable()
{
    static const XStateHandlerEntry noEntries[] = {XStateHandlerEntry{}};
    static const XEventHandlerTable table{nullptr, noEntries};
    return &table;
}

// ---- the record body --------------------------------------------------------------------------

void XSceneObject::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_name);
    LoadTraits(stream);
}

void XSceneObject::Save(XFileBuffer& buffer) const
{
    // Load reads these parts in the same order, so a change here must be matched there.
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_name);
    SaveTraits(buffer);
}

void XSceneObject::PostLoad()
{
    OnAllTraitsChanged();
    Reset();
}

// ---- the tree and the lifecycle ---------------------------------------------------------------

void XSceneObject::DeleteSelf()
{
    if (m_parent)
        m_parent->DestroyChild(this);
}

void XSceneObject::RestoreDefaults()
{
    SetTraitDefaults();
    OnTraitChanged(nullptr);
    Reset();
}

bool XSceneObject::InitScript(bool closeIfMissing)
{
    if (!m_script && g_pScriptFactory)
        m_script.Reset(g_pScriptFactory->CreateScript());
    return m_script && m_script->Init(this, closeIfMissing);
}

void XSceneObject::Deactivate()
{
    if (m_script)
        m_script->Close();
    ClearTimedCallbacks();
}

void XSceneObject::ActivateObject(XSceneObject* object)
{
    XMemEvent scope(object->GetName());
    object->Activate();
    object->ResolveLinks();
}

void XSceneObject::Reset(bool)
{
    // Old events and callbacks go before the state change, so that whatever the idle state's enter
    // handler queues survives the reset. Passing false makes SetState exit and enter idle again
    // even when it is already current.
    ClearDelayedEvents();
    ClearTimedCallbacks();
    SetState(STATE_IDLE, false);
}

// ---- the update protocol ----------------------------------------------------------------------

void XSceneObject::DoUpdate()
{
    const int32_t update = CurrentUpdate();
    if (m_lastUpdate == update)
        return;
    // Recorded before any work, so that a nested call in the same tick returns above.
    m_lastUpdate = update;
    if (m_deletePending) {
        // The object may be gone after this call, so nothing of it may be touched before
        // returning.
        DeleteSelf();
        return;
    }
    if (ShouldUpdate())
        Update();
    // Tested apart from ShouldUpdate: by default a hidden object with behaviour skips Update but
    // still receives its events.
    if (RunsEventPass())
        UpdateEvents();
}

void XSceneObject::DoPostUpdate()
{
    m_lastPostUpdate = CurrentUpdate();
    if (m_visible)
        PostUpdate();
}

void XSceneObject::AddFrameState(XFrameHasher& hasher) const
{
    hasher.AddI32(GetTypeId());
    hasher.AddText(m_name.GetText());
    hasher.AddBool(m_visible);
    hasher.AddBool(m_hasBehavior);
    hasher.AddBool(m_deletePending);
    hasher.AddI32(m_stateDepth);
    for (int i = 0; i < m_stateDepth; ++i)
        hasher.AddI32(m_stateStack[i]);
    hasher.AddI32(m_previousState);
    hasher.AddI32(m_lastUpdate);
    hasher.AddI32(m_delayedEvents.GetCount());
    // Walks the heap in array order, not due order, so two runs must also have queued their events
    // in the same sequence to agree. Serial and argument are not compared.
    for (const XQueuedSceneEvent* queued : m_delayedEvents) {
        hasher.AddI32(queued->event.message);
        hasher.AddI32(queued->event.targetState);
        hasher.AddFloat(queued->event.delay);
        hasher.AddU32(queued->sender.GetId());
        hasher.AddU32(queued->object.GetId());
    }
}

void XSceneObject::UpdateEvents()
{
    PreEventUpdate();
    if (m_script)
        m_script->Resume();
    const float now = CurrentGameTime();

    for (auto* node = m_timedCallbacks.GetHead(); node; node = node->next) {
        if (node->value->GetDueTime() <= now) {
            // Unlinked before it fires, so that the callback may add others.
            TAutoPtr<XTimerCallback> callback(node->value.Detach());
            m_timedCallbacks.RemoveNode(node);
            callback->Fire(this);
            // At most one callback fires per pass; others already due wait for the next. The
            // removed node must not be followed either.
            break;
        }
    }

    while (!m_delayedEvents.IsEmpty() && m_delayedEvents[0]->event.delay <= now) {
        std::pop_heap(m_delayedEvents.begin(), m_delayedEvents.end(), DueLater);
        XQueuedSceneEvent* queued = m_delayedEvents[m_delayedEvents.GetCount() - 1];
        m_delayedEvents.RemoveAt(m_delayedEvents.GetCount() - 1);
        // Resolved into a local copy and freed before the handler runs, so that the handler may
        // queue or clear events. One queued now with zero delay is due at once and is delivered by
        // this same loop.
        XSceneEvent event = queued->Resolve();
        FreeEvent(*m_registry, queued);
        HandleEvent(event);
    }

    // The state is read after the events above, so one that they entered gets its first update in
    // this same pass.
    if (WantsStateUpdates())
        SendStateMessage(MESSAGE_STATE_UPDATE, GetCurrentState());
}

void XSceneObject::DoRenderHudObj()
{
    if (m_visible)
        RenderHudObj();
}

// ---- visibility, names and lookups ------------------------------------------------------------

bool XSceneObject::SetVisible(bool visible)
{
    m_visible = visible;
    return true;
}

bool XSceneObject::AreParentsVisible() const
{
    // Climbs through parent managers only; unlike FindParentOfType, it does not go on to the
    // object that embeds a manager.
    for (const XSceneObject* parent = m_parent; parent; parent = parent->GetParentMgr()) {
        if (!parent->IsVisible())
            return false;
    }
    return true;
}

char* XSceneObject::GetPathName(char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return buffer;
    size_t used = 0;
    if (m_parent) {
        m_parent->GetPathName(buffer, size);
        used = AppendCut(buffer, size, std::strlen(buffer), "/");
    }
    AppendCut(buffer, size, used, m_name.GetText());
    return buffer;
}

bool XSceneObject::ForEachObject(XObjectCallback callback, void* userData, uint32_t flags, int typeId)
{
    if ((flags & WALK_VISIBLE_ONLY) && !IsVisible())
        return false;
    if (!DynamicCast(this, typeId))
        return false;
    return callback(this, userData);
}

XSceneObject* XSceneObject::FindObject(const char* name, uint32_t flags, int typeId)
{
    if (!name)
        return nullptr;
    XNameSearch search{name, nullptr};
    ForEachObject(MatchName, &search, flags, typeId);
    return search.found;
}

XSceneObject* XSceneObject::GetOwnerObject() const
{
    if (m_parent)
        return m_parent;
    return m_embeddingObject;
}

XSceneObject* XSceneObject::FindParentOfType(int typeId) const
{
    for (XSceneObject* parent = GetOwnerObject(); parent; parent = parent->GetOwnerObject()) {
        if (DynamicCast(parent, typeId))
            return parent;
    }
    return nullptr;
}

XSceneObject* XSceneObject::FindObjectByName(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    // The lookup may be uninstalled or answer null; either case, like a miss in the party, falls
    // through to the area. Flags of 0 let hidden objects match too.
    if (XObjectMgr* party = s_partyLookup ? s_partyLookup() : nullptr) {
        if (XSceneObject* found = party->FindObject(name, 0, TypeId::XPlacedObject))
            return found;
    }
    XSceneObject* area = FindParentOfType(TypeId::XAreaBase);
    return area ? area->FindObject(name, 0, TypeId::XPlacedObject) : nullptr;
}

// ---- the state stack --------------------------------------------------------------------------

void XSceneObject::SendStateMessage(int32_t message, int32_t state, void* argument)
{
    // DispatchEvent drops an event whose target state is not on top. Callers must therefore send
    // exit before dropping a state and enter after storing one.
    XSceneEvent event(message, this, argument, false, nullptr, 0.0f, state);
    HandleEvent(event);
}

void XSceneObject::DropTopState()
{
    if (m_stateDepth > 0)
        --m_stateDepth;
}

bool XSceneObject::SendToCurrentState(int32_t message)
{
    const int32_t current = GetCurrentState();
    if (current == STATE_NO_STATE)
        return false;
    SendStateMessage(message, current);
    return true;
}

bool XSceneObject::SendStateExit()
{
    return SendToCurrentState(MESSAGE_STATE_EXIT);
}

bool XSceneObject::SendStatePopOn()
{
    return SendToCurrentState(MESSAGE_STATE_POP_ON);
}

bool XSceneObject::SetState(int state, bool onlyIfDifferent)
{
    if (onlyIfDifferent && GetCurrentState() == state)
        return true;
    // With states 1 and 5 stacked, SetState(7) records 5 as previous, sends exit to 5, overwrites
    // its slot and sends enter to 7. On an empty stack the exit and the drop do nothing and the
    // state lands in slot 0.
    m_previousState = GetCurrentState();
    SendStateExit();
    DropTopState();
    m_stateStack[m_stateDepth++] = state;
    SendStateMessage(MESSAGE_STATE_ENTER, state);
    OnStateChanged();
    return false;
}

bool XSceneObject::PushState(int state)
{
    // The stack holds five states; a sixth is refused rather than written past its end.
    if (m_stateDepth >= kMaxStateDepth)
        return false;
    m_previousState = GetCurrentState();
    SendStatePopOn();
    // The pop-on handler may itself have changed the stack.
    if (m_stateDepth >= kMaxStateDepth)
        return false;
    m_stateStack[m_stateDepth++] = state;
    SendStateMessage(MESSAGE_STATE_ENTER, state);
    return true;
}

bool XSceneObject::PopState()
{
    if (!SendStateExit())
        return false;
    // Read after the exit message, whose handler may have changed the stack. The number itself
    // travels in the argument pointer below, so a handler must convert it back and not follow it.
    const int32_t dropped = GetCurrentState();
    DropTopState();
    m_previousState = dropped;
    SendStateMessage(MESSAGE_STATE_POPPED_TO, GetCurrentState(), reinterpret_cast<void*>(static_cast<intptr_t>(dropped)));
    return true;
}

bool XSceneObject::PopToState(int state)
{
    // When 'state' is not on the stack, this empties it and still answers true; PopStateThrough
    // then gets false from PopState. No popped-to message is sent and m_previousState stays as it
    // was.
    while (GetCurrentState() != state && SendStateExit())
        DropTopState();
    return true;
}

bool XSceneObject::PopStateThrough(int state)
{
    PopToState(state);
    return PopState();
}

bool XSceneObject::ResetToState(int state)
{
    if (GetCurrentState() == state)
        return true;
    // The stack is empty when PushState runs, so no pop-on is sent and the previous state becomes
    // STATE_NO_STATE.
    while (SendStateExit())
        DropTopState();
    return PushState(state);
}

// ---- events -----------------------------------------------------------------------------------

bool XSceneObject::HandleEvent(XSceneEvent& event)
{
    const XEventHandlerTable* table = GetEventHandlerTable();
    return table ? DispatchEvent(table, event) : false;
}

bool XSceneObject::DispatchEvent(const XEventHandlerTable* table, XSceneEvent& event)
{
    const int32_t current = GetCurrentState();
    if (event.targetState != STATE_ANY_STATE && event.targetState != current)
        return false;
    for (; table; table = table->base) {
        // Position in the stack of the state matched now; 0 for an empty stack.
        int position = m_stateDepth;
        // Each base table starts again from the state that was on top when the event arrived, even
        // if a handler has changed it since.
        int32_t state = current;
        bool topState = true;
        for (;;) {
            for (const XStateHandlerEntry* entry = table->entries; entry->state != STATE_NO_STATE; ++entry) {
                if (entry->state != STATE_ANY_STATE && entry->state != state)
                    continue;
                if (entry->messages) {
                    // Message lists serve only the top state; the states below are reached through
                    // entries that have a single handler.
                    if (!topState)
                        continue;
                    for (const XMessageHandlerEntry* m = entry->messages; m->message != -1; ++m) {
                        if (m->message == event.message) {
                            if ((this->*(m->handler))(event))
                                return true;
                            // A handler that declines ends this list only; later entries, lower
                            // states and base tables may still take the event.
                            break;
                        }
                    }
                } else if ((this->*(entry->handler))(event)) {
                    return true;
                }
            }
            // An event for any state is offered to the states below as well. A handler may
            // have shortened the stack meanwhile.
            if (event.targetState != STATE_ANY_STATE || position <= 1 || position - 1 > m_stateDepth)
                break;
            // With states 1, 4 and 7 stacked, 7 is tried first, then 4, then 1. If a handler
            // declines after popping two, the depth is 1 and the slot of 4 is stale, so the test
            // above stops the descent.
            --position;
            state = m_stateStack[position - 1];
            topState = false;
        }
    }
    return false;
}

int32_t XSceneObject::SendEvent(XSceneEvent& event)
{
    HandleEvent(event);
    return event.serial;
}

int32_t XSceneObject::SendEventNow(int32_t message, XSceneObject* sender, void* argument, bool value)
{
    XSceneEvent event(message, sender, argument, value);
    return SendEvent(event);
}

int32_t XSceneObject::PostDelayedEvent(int32_t message, XSceneObject* sender, void* argument, bool value,
                                       XSceneObject* object, float delay)
{
    return QueueDelayedEvent(XSceneEvent(message, sender, argument, value, object, delay));
}

int32_t XSceneObject::RaiseEventOnSelf(int32_t message, void* argument, bool value, XSceneObject* object,
                                       float delay)
{
    return PostDelayedEvent(message, this, argument, value, object, delay);
}

int32_t XSceneObject::QueueDelayedEvent(const XSceneEvent& event)
{
    if (!m_hasBehavior || !m_registry)
        return 0;
    auto* queued = new (m_registry->AllocEvent()) XQueuedSceneEvent(event);
    // The field changes from a span to a moment: a delay of 2 queued at game time 12.5 is stored
    // as 14.5.
    queued->event.delay = CurrentGameTime() + event.delay;
    try {
        m_delayedEvents.Add(queued);
    } catch (...) {
        FreeEvent(*m_registry, queued);
        throw;
    }
    std::push_heap(m_delayedEvents.begin(), m_delayedEvents.end(), DueLater);
    return queued->event.serial;
}

void XSceneObject::ClearDelayedEvents()
{
    // The array holds plain pointers, so each event is freed by hand. m_registry needs no check:
    // without it QueueDelayedEvent adds nothing, and this loop has nothing to visit.
    for (XQueuedSceneEvent* event : m_delayedEvents)
        FreeEvent(*m_registry, event);
    m_delayedEvents.RemoveAll();
}

// ---- timed callbacks --------------------------------------------------------------------------

void XSceneObject::AddTimedCallback(XTimerCallback* callback)
{
    // Owned before the list grows, so that the callback is deleted if adding it throws.
    TAutoPtr<XTimerCallback> owned(callback);
    m_timedCallbacks.AddTail(std::move(owned));
}

void XSceneObject::ClearTimedCallbacks()
{
    m_timedCallbacks.RemoveAll();
}

void XSceneObject::RemoveIGCTimers()
{
    for (auto* node = m_timedCallbacks.GetHead(); node;) {
        // Read first, because removing the node would leave nothing to continue from.
        auto* next = node->next;
        if (node->value->IsIGC())
            m_timedCallbacks.RemoveNode(node);
        node = next;
    }
}

// ---- script functions -------------------------------------------------------------------------

void XSceneObject::MoveToObjectOffset(XSceneObject* object, const XSceneObject* destination, const Vec3& offset)
{
    if (!object || !destination)
        return;
    object->SetPosition(destination->GetPosition() + offset, false);
    object->OnTeleport();
}

void XSceneObject::PostEvent(XSceneObject* object, const char* messageName, XString* argument)
{
    if (!object)
        return;
    const int message = MessageIdFromName(messageName);
    if (message != MESSAGE_ATTACHMENT_ENABLE && message != MESSAGE_ATTACHMENT_DISABLE)
        return;
    // Handled before this returns, so the argument is needed only for the length of the call.
    object->SendEventNow(message, object, argument);
}

// ---- broadcasts -------------------------------------------------------------------------------

void BroadcastEvent(XSceneObject& world, int32_t message, XSceneObject* sender, void* argument, bool value,
                    XSceneObject* object, float delay)
{
    BroadcastEventRecord(world, XSceneEvent(message, sender, argument, value, object, delay));
}

void BroadcastEventRecord(XSceneObject& world, const XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_NONE)
        return;
    // Copying draws no new number, so the events queued by one broadcast share a serial.
    XSceneEvent copy(event);
    world.ForEachObject(QueueCopy, &copy, kBroadcastWalkFlags, TypeId::XSceneObject);
}
