#pragma once
// XPosition, a named position marker placed in an area: scripts and cameras find it by name
// and read its placement. It adds no members; its script opens when it activates. Game thread
// only.

#include "scene/XPlacedObject.h"

class XPosition : public XPlacedObject {
    QDV_DECLARE_TYPE(XPosition, TypeId::XPosition)

public:
    void Activate() override;
};
