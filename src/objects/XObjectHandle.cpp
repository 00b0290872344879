#include "objects/XObjectHandle.h"

#include "core/XGlobalManagers.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneObject.h"

XObjectHandle XObjectHandle::Of(const XSceneObject* object)
{
    return object ? object->GetHandle() : XObjectHandle();
}

XSceneObject* XObjectHandle::Resolve() const
{
    return g_pObjectRegistry ? g_pObjectRegistry->Resolve(*this) : nullptr;
}

XFileObjectTyped* XObjectHandle::ResolveTyped() const
{
    return g_pObjectRegistry ? g_pObjectRegistry->ResolveTyped(*this) : nullptr;
}
