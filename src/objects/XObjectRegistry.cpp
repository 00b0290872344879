/*
 * Hands out handles made of an id and a generation, and checks both when a handle is resolved.
 * Joining takes an id through TakeId, and leaving clears the slot and returns the id through
 * FreeId, which makes old handles stale and renews the stamp. Scene objects and typed objects
 * share the slots and the free list but use separate pointers, so each kind resolves only through
 * its own method.
 */
#include "objects/XObjectRegistry.h"

#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "objects/XSceneEvent.h"
#include "objects/XSceneObject.h"

#include <atomic>
#include <cassert>

namespace {

// Shared by every registry, so that a registry built where another was never repeats its stamp.
std::atomic<uint64_t> s_lastStamp{0};

// The first stamp is 1, so 0 is never given out. Relaxed order is enough, as only uniqueness
// matters and no other data is published with the stamp.
uint64_t NextStamp() { return s_lastStamp.fetch_add(1, std::memory_order_relaxed) + 1; }

} // namespace

XObjectRegistry::XObjectRegistry()
    : m_stamp(NextStamp()), m_eventPool(static_cast<int>(sizeof(XQueuedSceneEvent)), XSceneObject::kEventsPerPoolBlock)
{
    m_eventPool.Init();
}

XObjectRegistry::~XObjectRegistry()
{
    assert(m_objectCount == 0 && "scene objects outlived their registry");
    m_eventPool.FreeAll();
}

XObjectHandle XObjectRegistry::Join(XSceneObject* object)
{
    if (!object)
        return {};
    const XObjectHandle handle = TakeId();
    m_slots[static_cast<int>(handle.GetId() - 1)].object = object;
    ++m_objectCount;
    return handle;
}

XObjectHandle XObjectRegistry::JoinTyped(XFileObjectTyped* object)
{
    if (!object)
        return {};
    const XObjectHandle handle = TakeId();
    m_slots[static_cast<int>(handle.GetId() - 1)].typed = object;
    return handle;
}

void XObjectRegistry::LeaveTyped(XFileObjectTyped* object, XObjectHandle handle)
{
    // A stale or foreign handle stops here; otherwise an id could enter the free list twice.
    if (!object || ResolveTyped(handle) != object)
        return;
    m_slots[static_cast<int>(handle.GetId() - 1)].typed = nullptr;
    FreeId(handle.GetId());
}

XFileObjectTyped* XObjectRegistry::ResolveTyped(XObjectHandle handle) const
{
    if (handle.IsNull() || handle.GetId() > static_cast<uint32_t>(m_slots.GetCount()))
        return nullptr;
    const Slot& slot = m_slots[static_cast<int>(handle.GetId() - 1)];
    return slot.generation == handle.GetGeneration() ? slot.typed : nullptr;
}

// Reuses the head of the free list or grows the table. If ids 1 to 3 are taken and 2 is freed at
// generation 1, the next call returns id 2 with generation 2, and the old handle no longer
// resolves.
XObjectHandle XObjectRegistry::TakeId()
{
    uint32_t id = m_firstFree;
    if (id) {
        m_firstFree = m_slots[static_cast<int>(id - 1)].nextFree;
    } else {
        m_slots.Add(Slot{});
        id = static_cast<uint32_t>(m_slots.GetCount());
    }
    Slot& slot = m_slots[static_cast<int>(id - 1)];
    slot.nextFree = 0;
    return XObjectHandle(id, slot.generation);
}

void XObjectRegistry::FreeId(uint32_t id)
{
    Slot& slot = m_slots[static_cast<int>(id - 1)];
    // Wraps past 0 to 1.
    if (++slot.generation == 0)
        slot.generation = 1;
    slot.nextFree = m_firstFree;
    m_firstFree = id;
    m_stamp = NextStamp();
}

void XObjectRegistry::Leave(XSceneObject* object, XObjectHandle handle)
{
    if (!object || Resolve(handle) != object)
        return;
    m_slots[static_cast<int>(handle.GetId() - 1)].object = nullptr;
    FreeId(handle.GetId());
    --m_objectCount;
}

void XObjectRegistry::AddFrameState(XFrameHasher& hasher) const
{
    // Ids are hashed along with the states, so equal objects in different slots give different
    // input. Typed objects are left out.
    hasher.AddI32(m_objectCount);
    for (int i = 0; i < m_slots.GetCount(); ++i) {
        if (const XSceneObject* object = m_slots[i].object) {
            hasher.AddU32(static_cast<uint32_t>(i + 1));
            object->AddFrameState(hasher);
        }
    }
}

XObjectRegistry::Scope::Scope() : m_previous(g_pObjectRegistry)
{
    g_pObjectRegistry = &m_registry;
}

XObjectRegistry::Scope::~Scope()
{
    // Unpublished before m_registry is destroyed. If another registry has been published
    // meanwhile, the pointer is left alone.
    if (g_pObjectRegistry == &m_registry)
        g_pObjectRegistry = m_previous;
}
