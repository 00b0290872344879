/*
 * Turns handles back into objects through the object registry or the mesh table, giving null while
 * the one needed is not published.
 */
#include "objects/XObjectHandle.h"

#include "core/XGlobalManagers.h"
#include "objects/XMeshLookup.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneObject.h"

XObjectHandle XObjectHandle::Of(const XSceneObject* object)
{
    return object ? object->GetHandle() : XObjectHandle();
}

XSceneObject* XObjectHandle::Resolve() const
{
    // An id such as 0x80000005 carries mesh serial 5, which means nothing to the registry.
    if (IsMeshHandle())
        return nullptr;
    return g_pObjectRegistry ? g_pObjectRegistry->Resolve(*this) : nullptr;
}

XFileObjectTyped* XObjectHandle::ResolveTyped() const
{
    if (IsMeshHandle())
        return nullptr;
    return g_pObjectRegistry ? g_pObjectRegistry->ResolveTyped(*this) : nullptr;
}

XFileObjectTyped* XObjectHandle::ResolveMesh() const
{
    return IsMeshHandle() && g_pMeshTable ? g_pMeshTable->ResolveMeshHandle(*this) : nullptr;
}
