#pragma once
// XPlacedObjectLit, the placed objects that the scene's lights reach; it adds no members.

#include "scene/XPlacedObjectSound.h"

class XPlacedObjectLit : public XPlacedObjectSound {
    QDV_DECLARE_TYPE(XPlacedObjectLit, TypeId::XPlacedObjectLit)
};
