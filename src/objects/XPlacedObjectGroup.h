#pragma once
// XPlacedObjectGroup, a plain group of placed objects: a manager whose update runs the event
// pass whether or not it has behaviour.

#include "objects/XObjectMgr.h"

class XPlacedObjectGroup : public XObjectMgr {
    QDV_DECLARE_TYPE(XPlacedObjectGroup, TypeId::XPlacedObjectGroup)

public:
    bool RunsEventPass() const override { return true; }
};
