/*
 * Extends the base scene's life cycle: each override runs the XScene step first, then handles the
 * global camera, the interface lists, the party and the current area.
 */
#include "scene/XSceneWin32.h"

#include "core/XResourcePaths.h"
#include "resources/XResourceMgr.h"
#include "scene/XSceneLightList.h"

XSceneWin32::XSceneWin32() = default;

XSceneWin32::~XSceneWin32() = default;

void XSceneWin32::Initialize()
{
    XScene::Initialize();
    GetHost().CreateGlobalCamera();
}

void XSceneWin32::RestoreDefaults()
{
    XScene::RestoreDefaults();
    m_hudScreens.ClearChildren();
    m_frontEnds.ClearChildren();
    m_hudLights.ClearChildren();
    m_templates.ClearChildren();
    // The current area and region are forgotten before the region tree is emptied, so neither
    // pointer is left aimed at a child that has gone.
    m_currentArea = nullptr;
    m_currentRegion = nullptr;
    m_regions.ClearChildren();
    m_party->ClearChildren();
    m_worldSpawn.ClearChildren();
    // Sky and fog belong to an area, so these borrowed pointers must not outlast the regions
    // cleared above.
    m_skyBox = nullptr;
    m_fog = nullptr;
    // Runs after the clearing, so the lists are rebuilt from the emptied scene.
    RebuildLightLists();
    m_party->SetName("Party");
    m_regions.SetName("Regions");
    m_hudScreens.SetName("HudScreens");
    m_frontEnds.SetName("Interface");
    m_templates.SetName("Templates");
    GetHost().UseGlobalCamera();
}

void XSceneWin32::Deactivate()
{
    XScene::Deactivate();
    ReleaseArea();
    for (const TAutoPtr<XSceneObject>& screen : m_hudScreens.GetChildren())
        screen->Deactivate();
    m_party->Deactivate();
}

bool XSceneWin32::GetSceneSourcePath(XPath& out) const
{
    // Stands in while the resource manager has no path state, so a path can still be composed.
    static const XResourcePathState kDefaultPaths;
    const XResourcePathState* paths = XResourceMgr::GetInstance().GetPathState();
    return GetResourcePath(paths ? *paths : kDefaultPaths, out, RESOURCE_PATH_SCENE, "Scene.scn",
                           RESOURCE_SUBFOLDER_DESIGN);
}
