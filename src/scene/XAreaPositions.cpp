/*
 * Holds an area's start positions as one array trait and, on request, places the leader and the
 * global camera at one of them through the scene host.
 */
#include "scene/XAreaPositions.h"

#include "objects/TArrayTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "scene/XScene.h"

XAreaPositions::XAreaPositions()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XAreaPositions::ClassTraits()
{
    using C = XAreaPositions;
    static const TTraitTable traits{XSceneObject::ClassTraits(),
        TArrayStructTraitAttributes{"Positions", &C::m_positions},
    };
    return traits.Link();
}

void XAreaPositions::ApplyPosition(int index)
{
    const int count = GetCount();
    if (count == 0)
        return;
    // An index past the end takes the last entry, a negative one the first: with 3 entries, 7
    // becomes 2 and -1 becomes 0.
    if (index >= count)
        index = count - 1;
    if (index < 0)
        index = 0;
    ApplyPositionData(GetEntry(index));
}

void XAreaPositions::ApplyPositionData(const AREA_POS_DATA& entry)
{
    XSceneHost& host = XScene::Host();
    host.ResetControls();
    host.UseGlobalCamera();
    host.PlaceLeader(entry.position);
    const Vec3 view[5] = {entry.viewCenter, entry.viewAt, entry.viewFront, entry.viewUp, entry.viewRight};
    host.SetGlobalCameraView(view, entry.viewAt);
}
