#pragma once
// XDestructibleModifier, the abstract base of the rule objects that scale the damage a
// destructible takes. A destructible multiplies each hit's damage by the factor of every one of
// its modifiers in list order; the base factor is 1, whatever the hit. A modifier is named by
// its object name (XNamedFileObject.h). Concrete modifiers add their members, their
// record body and a Clone that copies them.

#include "objects/XNamedFileObject.h"

class XAmmunitionBase;
class XSceneObject;
struct XRayHit;

class XDestructibleModifier : public XNamedFileObject {
    QDV_DECLARE_TYPE(XDestructibleModifier, TypeId::XDestructibleModifier)

public:
    virtual XDestructibleModifier* Clone() const = 0;
    // The factor for a hit on 'target' by 'ammunition' (null when the source is not ammunition).
    virtual float GetDamageFactor(XSceneObject* /*target*/, XAmmunitionBase* /*ammunition*/, const XRayHit* /*hit*/)
    {
        return 1.0f;
    }
};
