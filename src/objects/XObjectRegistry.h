#pragma once
// XObjectRegistry, what every scene object of one world shares: the table that gives each
// object its handle (XObjectHandle) and resolves handles back, and the pool its queued events
// live in. The engine owns one and publishes it in g_pObjectRegistry; a test makes its own.
//
// A scene object joins the registry published when it is built (getting the next free id)
// and leaves it when it is destroyed; an object built while none is published has the null
// handle and queues no events. The registry must outlive the objects that joined it. The id
// freed last is reused first, under the next generation (never 0). Game thread only.

#include "core/TArray.h"
#include "core/XBlockPool.h"
#include "objects/XObjectHandle.h"

#include <cstdint>

class XFrameHasher;
class XSceneObject;

class XObjectRegistry {
public:
    XObjectRegistry();
    ~XObjectRegistry();
    XObjectRegistry(const XObjectRegistry&) = delete;
    XObjectRegistry& operator=(const XObjectRegistry&) = delete;

    // handles
    XObjectHandle Join(XSceneObject* object);

    // Nothing for a handle that is not the object's own.
    void Leave(XSceneObject* object, XObjectHandle handle);
    XSceneObject* Resolve(XObjectHandle handle) const
    {
        // Inline: per-frame walks resolve hundreds of kept handles.
        const uint32_t id = handle.GetId();
        if (handle.IsNull() || id > static_cast<uint32_t>(m_slots.GetCount()))
            return nullptr;
        const Slot& slot = m_slots[static_cast<int>(id - 1)];
        return slot.generation == handle.GetGeneration() ? slot.object : nullptr;
    }
    // Objects that are not scene objects but reach scripts (particle definitions) take ids of
    // the same table; Resolve answers null for them. They do not count as objects.
    XObjectHandle JoinTyped(XFileObjectTyped* object);
    void LeaveTyped(XFileObjectTyped* object, XObjectHandle handle);
    XFileObjectTyped* ResolveTyped(XObjectHandle handle) const;
    int GetObjectCount() const { return m_objectCount; }
    // Changes whenever a handle that resolved may stop resolving (an id freed), and differs
    // between registries: objects resolved under one stamp still stand while it holds.
    uint64_t GetStamp() const { return m_stamp; }
    // Every live object's id and frame state (XSceneObject::AddFrameState), in id order.
    void AddFrameState(XFrameHasher& hasher) const;

    // queued events (XQueuedSceneEvent), XSceneObject::kEventsPerPoolBlock to a pool block
    void* AllocEvent() { return m_eventPool.Alloc(); }
    void FreeEvent(void* event) { m_eventPool.Free(event); }
    int GetQueuedEventCount() const { return m_eventPool.GetUsedCount(); }

    // The registry published in g_pObjectRegistry while this lives; the previous one again after.
    class Scope;

private:
    struct Slot {
        XSceneObject* object = nullptr;
        XFileObjectTyped* typed = nullptr;  // a joined object that is not a scene object
        uint32_t generation = 1;
        uint32_t nextFree = 0;   // the next free id when this one is free
    };

    XObjectHandle TakeId();
    void FreeId(uint32_t id);

    TArray<Slot> m_slots;        // id - 1
    uint32_t m_firstFree = 0;    // 0: none
    int m_objectCount = 0;
    uint64_t m_stamp;
    XBlockPool m_eventPool;
};

class XObjectRegistry::Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    XObjectRegistry& Get() { return m_registry; }

private:
    XObjectRegistry m_registry;
    XObjectRegistry* m_previous;
};
