/*
 * Lists a container's members for loading and defaults, and adds conditions around the inherited
 * behaviour: the script starts after the base activation, a visibility call that changes nothing
 * stops early, and a visible-only walk ends at a hidden container.
 */
#include "objects/XContainer.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"

XContainer::XContainer()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XContainer::ClassTraits()
{
    using C = XContainer;
    // Object files hold the members in this order, so moving an entry changes how saved containers
    // are read.
    static const TTraitTable traits{XFileObjectMgr::ClassTraits(),
        XboolTraitAttribute{"Visibility.Visible At Start", &C::m_visible, true},
        TDefaultTraitAttributes{"Lighting.Environment", &C::m_lightEnvName, ""},
    };
    return traits.Link();
}

void XContainer::Activate()
{
    XFileObjectMgr::Activate();
    InitScript(true);
}

bool XContainer::SetVisible(bool visible)
{
    if (IsVisible() == visible)
        return false;
    return XFileObjectMgr::SetVisible(visible);
}

bool XContainer::ForEachObject(XObjectCallback callback, void* userData, uint32_t flags, int typeId)
{
    if ((flags & WALK_VISIBLE_ONLY) && !IsVisible())
        return false;
    return XFileObjectMgr::ForEachObject(callback, userData, flags, typeId);
}
