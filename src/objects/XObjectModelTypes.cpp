#include "objects/XObjectModelTypes.h"

#include "objects/XContainer.h"
#include "objects/XPlacedObjectGroup.h"

void RegisterObjectModelTypes()
{
    XRuntimeType::Register<XObjectMgr>();
    XRuntimeType::Register<XContainer>();
    XRuntimeType::Register<XPlacedObjectGroup>();
    // The region base's record creates a plain manager.
    XRuntimeType::Register(TypeId::XRegionBase, [] { return static_cast<XFileObjectTyped*>(new XObjectMgr); });
}
