#include "scene/XWaypointsSimple.h"

#include "objects/TArrayTraitAttributes.h"
#include "objects/TTraitTable.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

XWaypointsSimple::XWaypointsSimple()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XWaypointsSimple::ClassTraits()
{
    using C = XWaypointsSimple;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TArrayStructTraitAttributes{"Waypoints", &C::m_waypoints},
    };
    return traits.Link();
}

int XWaypointsSimple::FindWaypoint(const char* nameOrNumber) const
{
    if (!nameOrNumber || !*nameOrNumber)
        return -1;
    bool digits = true;
    for (const char* c = nameOrNumber; *c; ++c)
        digits = digits && std::isdigit(static_cast<unsigned char>(*c));
    if (digits) {
        const long n = std::strtol(nameOrNumber, nullptr, 10);
        return (n >= 0 && n < GetCount()) ? static_cast<int>(n) : -1;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (strcasecmp(GetWaypoint(i).name.GetText(), nameOrNumber) == 0)
            return i;
    }
    return -1;
}

Mat4 XWaypointsSimple::GetWorldMatrix(int index) const
{
    if (index < 0 || index >= GetCount())
        return Mat4::Identity();
    return GetWaypoint(index).position.matrix * GetPlacement().matrix;
}

int XWaypointsSimple::GetLinkCount(int index) const
{
    return (index >= 0 && index < GetCount()) ? GetWaypoint(index).connections.GetCount() : 0;
}

int XWaypointsSimple::GetLink(int index, int link) const
{
    if (link < 0 || link >= GetLinkCount(index))
        return -1;
    const int target = GetWaypoint(index).connections[link];
    return target < GetCount() ? target : -1;
}
