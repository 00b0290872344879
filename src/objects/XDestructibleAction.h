#pragma once
// XDestructibleAction, the abstract base of the rule objects that a destructible's rules run
// when they fire. Preload takes what an action needs at run time ahead of use and Execute does
// the action's effect; the base does nothing in either, so an action without its own does
// nothing. An action is named by its object name (XNamedFileObject.h). Concrete
// actions add their members, their record body and a Clone that copies them.

#include "objects/XNamedFileObject.h"

class XAmmunitionBase;
class XMesh;
class XSceneObject;
struct XRayHit;

class XDestructibleAction : public XNamedFileObject {
    QDV_DECLARE_TYPE(XDestructibleAction, TypeId::XDestructibleAction)

public:
    virtual XDestructibleAction* Clone() const = 0;
    virtual void Preload() {}
    // 'target' is the placed mesh object that owns the rule; the others may be null.
    virtual void Execute(XSceneObject* /*target*/, XMesh* /*subMesh*/, const XRayHit* /*hit*/,
                         XAmmunitionBase* /*ammunition*/)
    {
    }
};
