#include "camera/XAreaPositions.h"

#include "camera/XCameraGlobal.h"
#include "camera/XCameraMgr.h"
#include "core/XGlobalManagers.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "scene/XAreaBase.h"
#include "scene/XScene.h"

XAreaPositions::XAreaPositions()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XAreaPositions::ClassTraits()
{
    using C = XAreaPositions;
    static const TTraitTable traits{XCameraFixed::ClassTraits(),
        TArrayStructTraitAttributes{"Positions", &C::m_positions},
    };
    return traits.Link();
}

XAreaPositions* XAreaPositions::Of(const XAreaBase* area)
{
    return area ? XCast<XAreaPositions>(area->GetPositions()) : nullptr;
}

void XAreaPositions::ApplyPosition(int index)
{
    const int count = GetCount();
    if (count == 0)
        return;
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
    // The leader's camera turns from where the new view looks, and the leader with it: its own
    // placement's turn would otherwise be the view's once another camera (an intro) hands back.
    if (XCameraGlobal* global = g_pCameraMgr ? g_pCameraMgr->GetGlobalCamera() : nullptr) {
        global->ResetHeading();
        global->TurnPlayerToHeading();
    }
}
