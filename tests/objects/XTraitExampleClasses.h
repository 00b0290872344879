#pragma once
// The example of how a data-driven class declares its members, kept in the tests as the model
// for every later class. XExampleRoot stands where the object model's root class stands: it
// answers the empty chain and gives every object its defaults at construction. Each class that
// declares members has a static ClassTraits() listing them once, in file order, with their
// keys and defaults (XTraitExampleClasses.cpp), and answers it from GetTraitAttributes.

#include "objects/TArrayTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XTraitChain.h"
#include "objects/XTraitCollection.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitVector.h"

class XExampleRoot {
public:
    virtual ~XExampleRoot() = default;

    static const XTraitAttributeLink& ClassTraits() { return XTraitAttributeLink::Empty(); }
    virtual const XTraitAttributeLink& GetTraitAttributes() const { return ClassTraits(); }

    void SetTraitDefaults() { SetChainDefaults(GetTraitAttributes(), this); }
};

// A placed object: scalars, a string, an enumeration and a placement.
class XExamplePlaced : public XExampleRoot {
public:
    XExamplePlaced() { SetTraitDefaults(); }

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitbool m_visible;
    XTraitFloat m_velocity;
    XTraitAngle m_turnRate;
    XTraitString m_path;
    XTraitEnum<WAYPOINT_FOLLOW_TYPE> m_follow;
    XTraitPlacement m_placement;
};

// A light: a plain record, colours, a ranged vector, a fixed array and a growable array.
class XExampleLight : public XExamplePlaced {
public:
    XExampleLight() { SetTraitDefaults(); }

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitStruct<D3DLIGHT8EX> m_settings;
    XTraitColorFloat m_diffuse;
    XTraitFloat m_intensity;
    XTraitVec3 m_shadowOffset;
    XTraitColorDWord m_ambient;
    XTraitStringArrayFixed<4> m_music;
    XTraitArray<Vec3> m_points;
};

// A class that declares no members of its own: it reaches its base's chain directly.
class XExampleSilentLight : public XExampleLight {
};

// Another branch under the placed object, for copies between classes.
class XExampleCounter : public XExamplePlaced {
public:
    XExampleCounter() { SetTraitDefaults(); }

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitInt m_count;
    XTraitUInt m_flags;
    // Declares a key its base declares too: the most derived class's member answers to it.
    XTraitFloat m_fastVelocity;
};
