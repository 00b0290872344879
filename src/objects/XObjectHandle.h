#pragma once
// XObjectHandle, how anything that remembers a scene object past the current call names it
// (queued events, scripts, sound cues, network objects): the object's id in the published
// object registry (g_pObjectRegistry, XObjectRegistry.h) and the generation of that id. An id
// is used again once its object is destroyed, under a new generation, so an old handle never
// reaches the new object. Id 0 is the null handle. Mesh objects, which the mesh table keeps
// outside the registry, have handles of their own kind: the id's top bit set and the rest the
// serial number the table gave the object, never used again; they resolve through the mesh
// table (g_pMeshTable) only. Game thread only.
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
    // The object, or null when the handle is null, of a mesh or its object was destroyed.
    XSceneObject* Resolve() const;
    // The joined object that is not a scene object (XObjectRegistry::JoinTyped), or null.
    XFileObjectTyped* ResolveTyped() const;
    // A mesh object's handle from its table's serial number; null for 0 or one past 31 bits.
    static constexpr XObjectHandle OfMeshSerial(uint32_t serial)
    {
        return serial != 0 && serial < kMeshKindBit ? XObjectHandle(kMeshKindBit | serial, 0) : XObjectHandle();
    }
    bool IsMeshHandle() const { return (m_id & kMeshKindBit) != 0; }
    uint32_t GetMeshSerial() const { return IsMeshHandle() ? m_id & ~kMeshKindBit : 0; }
    // The mesh object, or null when the handle is of another kind or the table let it go.
    XFileObjectTyped* ResolveMesh() const;
    static constexpr uint32_t kMeshKindBit = 0x80000000u;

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
