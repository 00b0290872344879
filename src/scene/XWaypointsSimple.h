#pragma once
// XWaypointsSimple, a named set of waypoints placed in an area: each waypoint has a name, a
// script event, a local placement (row 3 its position in the set's frame) and the indices of
// the waypoints it links to. World positions go through the set's own placement. Objects find
// a set by name in their area and follow it (XPlacedObject). Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitCollection.h"
#include "objects/XTraitRecords.h"
#include "scene/XPlacedObject.h"

class XWaypointsSimple : public XPlacedObject {
    QDV_DECLARE_TYPE(XWaypointsSimple, TypeId::XWaypointsSimple)

public:
    XWaypointsSimple();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetCount() const { return m_waypoints.Get().GetCount(); }
    const XWaypointSimple& GetWaypoint(int index) const { return m_waypoints.Get()[index]; }
    TArray<XWaypointSimple>& GetWaypoints() { return m_waypoints.Get(); }
    // All digits: that index when below the count; otherwise the first waypoint of that name
    // (no case). -1 when none.
    int FindWaypoint(const char* nameOrNumber) const;
    // The waypoint's matrix in the world (its local matrix x the set's); identity outside.
    Mat4 GetWorldMatrix(int index) const;
    Vec3 GetWorldPosition(int index) const { return GetWorldMatrix(index).GetTranslation(); }
    // The index of link 'link' of the waypoint; -1 when either is outside its list or the
    // link names no waypoint of the set (links come from data).
    int GetLink(int index, int link) const;
    int GetLinkCount(int index) const;

private:
    XTraitArray<XWaypointSimple> m_waypoints;
};
