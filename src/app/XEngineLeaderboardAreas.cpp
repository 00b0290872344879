/*
 * Asks whichever scene is current for the area at each call and keeps no name or pointer.
 */
#include "app/XEngineLeaderboardAreas.h"

#include "core/XGlobalManagers.h"
#include "scene/XArea.h"
#include "scene/XSceneWin32.h"

const char* XEngineLeaderboardAreas::GetAreaName(int index) const
{
    const XArea* area = g_pScene ? g_pScene->GetAreaByIndex(index) : nullptr;
    return area ? area->GetName() : nullptr;
}
