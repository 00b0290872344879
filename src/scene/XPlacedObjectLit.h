#pragma once
// XPlacedObjectLit, the placed objects that the scene's lights reach; it adds no members.

#include "scene/XPlacedObject.h"

class XPlacedObjectLit : public XPlacedObject {
    QDV_DECLARE_TYPE(XPlacedObjectLit, TypeId::XPlacedObjectLit)
};
