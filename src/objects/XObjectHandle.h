#pragma once
// XObjectHandle, how anything that remembers a scene object past the current call names it
// (queued events, scripts, sound cues, network objects): the object's id in the published
// object registry (g_pObjectRegistry, XObjectRegistry.h) and the generation of that id. An id
// is used again once its object is destroyed, under a new generation, so an old handle never
// reaches the new object. Id 0 is the null handle. Game thread only.
//
//     XObjectHandle target = XObjectHandle::Of(object);   // remember
//     ...
//     if (XSceneObject* live = target.Resolve()) ...       // null once the object is destroyed

#include "objects/XFileObjectTyped.h"

#include <cstdint>

class XSceneObject;

class XObjectHandle {
public:
    constexpr XObjectHandle() = default;
    constexpr XObjectHandle(uint32_t id, uint32_t generation) : m_id(id), m_generation(generation) {}

    // The object's handle; null for a null object or one built while no registry was published.
    static XObjectHandle Of(const XSceneObject* object);
    // The object, or null when the handle is null or its object was destroyed.
    XSceneObject* Resolve() const;
    // The joined object that is not a scene object (XObjectRegistry::JoinTyped), or null.
    XFileObjectTyped* ResolveTyped() const;
    // Resolve, when the object is of kind T; null otherwise.
    template <class T>
    T* ResolveAs() const
    {
        return XCast<T>(Resolve());
    }

    bool IsNull() const { return m_id == 0; }
    explicit operator bool() const { return m_id != 0; }
    uint32_t GetId() const { return m_id; }
    uint32_t GetGeneration() const { return m_generation; }
    friend bool operator==(const XObjectHandle&, const XObjectHandle&) = default;

private:
    uint32_t m_id = 0;
    uint32_t m_generation = 0;
};
