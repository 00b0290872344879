/*
 * Builds trait tables for a small class family, tying each trait name to a member and its default.
 * Each ClassTraits makes its table once, on the first call, and links it to the parent's, so the
 * parent's table is always built first.
 */
#include "ObjectModelTestClasses.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"

XTestPlaced::XTestPlaced()
{
    ++s_live;
    SetTraitDefaults();
}

const XTraitAttributeLink& XTestPlaced::ClassTraits()
{
    using C = XTestPlaced;
    static const TTraitTable traits{XSceneObject::ClassTraits(),
        XboolTraitAttribute{"Visibility.Visible At Start", &C::m_visible, true},
        XboolTraitAttribute{"AI.Has Behavior", &C::m_hasBehavior, false},
        TDefaultTraitAttributes{"Placed.Speed", &C::m_speed, 2.5f},
        TDefaultTraitAttributes{"Placed.Label", &C::m_label, "none"},
    };
    return traits.Link();
}

const XTraitAttributeLink& XTestMesh::ClassTraits()
{
    using C = XTestMesh;
    // Placed.Speed appears here again with its own member and default, 7.0 against 2.5 in the
    // parent's table.
    static const TTraitTable traits{XTestPlaced::ClassTraits(),
        TDefaultTraitAttributes{"Mesh.LOD", &C::m_lod, 3},
        TDefaultTraitAttributes{"Placed.Speed", &C::m_meshSpeed, 7.0f},
    };
    return traits.Link();
}

const XTraitAttributeLink& XTestLight::ClassTraits()
{
    using C = XTestLight;
    static const TTraitTable traits{XTestPlaced::ClassTraits(),
        XEnumTraitAttribute{"Light.Blend", &C::m_blend, BLEND_MODE_ADDITIVE},
    };
    return traits.Link();
}
