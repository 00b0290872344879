/*
 * Holds the contents of an area (terrains, lights, placed and spawned objects, sky and fog) and
 * takes them through loading, activation, updating, drawing and walking. Activate opens the
 * resource group, loads into it, starts the script and then activates the contents; Deactivate
 * stops the contents first, then frees the script and, unless the area is kept resident, releases
 * the group. The scene's host does the script and camera work. While an activation runs, the
 * static s_activating points at the area concerned.
 */
#include "scene/XAreaBase.h"

#include "core/XFileBuffer.h"
#include "core/XResourcePaths.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XTraitObjectAttributes.h"
#include "render/XLightmapLoader.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"
#include "scene/XRegion.h"
#include "scene/XScene.h"

#include <cstdio>

XAreaBase::XAreaBase()
{
    SetTraitDefaults();
    m_hasBehavior = true;
    m_visible = false;
    // m_spawn hangs below m_objects, unlike its siblings, which get the area itself as embedding
    // object further down.
    m_spawn.SetParentMgr(&m_objects);
    // What the area holds finds the area on its way up (its links, splines and waypoints).
    m_terrains.SetEmbeddingObject(this);
    // Creation by type id can yield null, hence the check before the object is used.
    m_positions.Reset(static_cast<XSceneObject*>(CreateEmbeddedObjectByTypeId(TypeId::XAreaPositions)));
    if (m_positions)
        m_positions->SetEmbeddingObject(this);
    m_lights.SetEmbeddingObject(this);
    m_objects.SetEmbeddingObject(this);
}

XAreaBase::~XAreaBase()
{
    // Its objects go while the area still stands: a waypoint list that leaves walks the area
    // for its followers.
    m_objects.ClearChildren();
}

const XTraitAttributeLink& XAreaBase::ClassTraits()
{
    using C = XAreaBase;
    static const TTraitTable traits{XSceneObject::ClassTraits(),
        TColorTraitAttributes{"Background.Color", &C::m_backgroundColor, XColorDWord(0xFF8080FFu)},
        XStringCmdTraitAttribute{"Reflections.Environment Map", &C::m_environmentMapName, "environment_maps\\no-env-map"},
        XboolTraitAttribute{"DynGamma.Enable", &C::m_dynGammaEnable, false},
        TDefaultTraitAttributes{"DynGamma.Gamma", &C::m_dynGamma, 0.0f},
        TDefaultTraitAttributes{"DynGamma.Brightness", &C::m_dynBrightness, 0.0f},
        TDefaultTraitAttributes{"DynGamma.Contrast", &C::m_dynContrast, 0.0f},
        XboolTraitAttribute{"Resources.KeepResident", &C::m_keepResident, false},
        XboolTraitAttribute{"Resources.PreloadNextArea", &C::m_preloadNextArea, false},
        TDefaultTraitAttributes{"SplitScreen.FadeDistOverride", &C::m_splitScreenFadeDist, 150.0f},
        XTraitPtrAttributes{"SkyBox", &C::m_skyBox, TypeId::XSkyBox},
        XTraitPtrAttributes{"Fog", &C::m_fog, TypeId::XFogObject},
        XTraitTypedAttributes{"Terrains", &C::m_terrains},
        XTraitMadeEmbeddedAttributes{"Area_Positions", &C::m_positions, TypeId::XAreaPositions},
        XTraitTypedAttributes{"Lights", &C::m_lights},
        XTraitTypedAttributes{"Objects", &C::m_objects},
        XboolTraitAttribute{"Cam.HDR.Enable", &C::m_hdrEnable, false},
        TDefaultTraitAttributes{"Cam.HDR.Bloom Scale", &C::m_hdrBloomScale, 1.5f},
        TDefaultTraitAttributes{"Cam.HDR.Hot Level", &C::m_hdrHotLevel, 0.5f},
        TDefaultTraitAttributes{"Cam.HDR.Blend Ratio", &C::m_hdrBlendRatio, 0.0f},
        XboolTraitAttribute{"Cam.Glow.Enable", &C::m_glowEnable, true},
        TDefaultTraitAttributes{"Cam.Glow.Bloom", &C::m_glowBloom, 0.5f},
        TDefaultTraitAttributes{"Cam.Glow.Scale", &C::m_glowScale, 3.0f},
        TDefaultTraitAttributes{"Cam.Glow.Blend Ratio", &C::m_glowBlendRatio, 0.0f},
        XboolTraitAttribute{"Cam.Glow.Transparent Occlusion", &C::m_glowTransparentOcclusion, true},
        TDefaultTraitAttributes{"Cam.Normal Fog.Near", &C::m_normalFogNear, 8.0f},
        TDefaultTraitAttributes{"Cam.Normal Fog.Range", &C::m_normalFogRange, 4.0f},
        TDefaultTraitAttributes{"Cam.Settings.Near Clip", &C::m_nearClip, 0.05f},
        TDefaultTraitAttributes{"Cam.Settings.Far Clip", &C::m_farClip, 3000.0f},
    };
    return traits.Link();
}

void XAreaBase::Load(XFile& stream)
{
    XSceneObject::Load(stream);
    // Passes over the block that Save writes after the object's own data; the two calls must stay
    // in the same order in both methods, or what follows in the stream would be misread.
    SkipTextFileSupport(stream);
}

void XAreaBase::Save(XFileBuffer& buffer) const
{
    XSceneObject::Save(buffer);
    WriteTextFileSupport(buffer);
}

void XAreaBase::PostLoad()
{
    XSceneObject::PostLoad();
    // Set again after the base class has finished loading, so an area starts hidden whatever was
    // loaded.
    m_visible = false;
}

XRegionBase* XAreaBase::GetRegion() const
{
    // Null when the parent is not a region; callers then do without a folder prefix and without a
    // content archive.
    return XCast<XRegionBase>(GetParentMgr());
}

bool XAreaBase::GetFolderPath(XPath& out) const
{
    const XRegionBase* region = GetRegion();
    XString relative(region ? region->GetFileName() : "");
    // The names are joined without adding a separator, so the region's file name must bring its
    // own: "north\" and "keep" give "north\keep", but "north" and "keep" give "northkeep".
    relative += m_fileName.GetText();
    return XScene::GetSceneFilePath(out, relative.GetText());
}

void XAreaBase::Activate()
{
    // A group that already holds resources makes a repeated call return here, before the script or
    // any object is touched.
    if (m_group.HasResources())
        return;
    XResourceMgr& resources = XResourceMgr::GetInstance();
    // An activation cut short by the engine exception leaves no current group and no loading
    // flag behind; the scene then deactivates the area again.
    struct Scope {
        XAreaBase& area;
        XAreaBase* outer;
        // Remembers the area that was being activated, so a nested activation puts the outer one
        // back when it ends instead of clearing the pointer.
        explicit Scope(XAreaBase& a) : area(a), outer(s_activating)
        {
            area.m_loading = true;
            s_activating = &a;
        }
        ~Scope()
        {
            // Runs on an exception as well as on a normal return. In the normal case the group has
            // already been ended at the bottom of Activate, so End has to accept a second call.
            area.m_group.End();
            area.m_loading = false;
            s_activating = outer;
        }
    } scope(*this);

    XPath folder;
    GetFolderPath(folder);
    XString groupName;
    resources.GetAreaGroupName(groupName, GetName());
    m_group.Begin(groupName.GetText());
    // Asked again after Begin: if the group has its resources by now, neither the lightmaps nor
    // the area's resources are loaded a second time.
    if (!m_group.HasResources()) {
        XLightmapLoader().Load(GetName(), resources);
        const XRegionBase* region = GetRegion();
        const int archive = region ? region->GetContentArchiveId() : 0;
        // Only a positive id selects a content archive; an area without a region counts as 0 and
        // loads from the ordinary resources. The id is passed on as text, and 16 characters hold
        // any 32-bit int.
        if (archive > 0) {
            char number[16];
            std::snprintf(number, sizeof(number), "%d", archive);
            resources.LoadAreaResourcesFromContentArchive(GetName(), number);
        } else {
            resources.LoadAreaResources(GetName());
        }
    }
    XPath bundle = folder;
    // An empty folder means no path was found, and the script is then left out while the rest of
    // the activation goes on. The script is set up before Reset and before the objects are
    // activated, so it is there when they start.
    if (folder.GetLength() > 0 && bundle.Append("lua.bin"))
        XScene::Host().InitAreaScript(*this, bundle.GetText());
    Reset();
    if (XSkyBox* sky = GetSkyBox())
        ActivateObject(sky);
    if (XFogObject* fog = GetFog())
        ActivateObject(fog);
    const char* environmentMap = m_environmentMapName.Get().GetText();
    if (*environmentMap) {
        m_environmentMap = resources.LoadResource(RESOURCE_CUBE_TEXTURE, environmentMap, RESOURCE_PATH_TEXTURES,
                                                  nullptr, &m_environmentMapHash);
    }
    // The light environments are looked up by name and set before the objects are activated below,
    // so activation already finds them in place. An empty or unknown name gives null, which clears
    // an earlier one.
    m_objects.SetLightEnv(FindLightEnv(m_objects.GetLightEnvName()));
    m_spawn.SetLightEnv(FindLightEnv(m_spawn.GetLightEnvName()));
    ActivateObject(&m_terrains);
    ActivateObject(&m_objects);
    ActivateObject(&m_spawn);
    // Ended before the host copies the camera settings, so that call runs outside the group;
    // m_loading stays set until the scope is left.
    m_group.End();
    XScene::Host().CopyAreaCameraSettings(*this);
}

XObjectMgr* XAreaBase::FindLightEnv(const char* name)
{
    if (!name || !*name)
        return nullptr;
    // The cast relies on the type id given to the search, which limits the result to light
    // environments.
    return static_cast<XObjectMgr*>(m_lights.FindObject(name, 0, TypeId::XLightEnv));
}

void XAreaBase::Deactivate()
{
    if (XSkyBox* sky = GetSkyBox())
        sky->Deactivate();
    if (XFogObject* fog = GetFog())
        fog->Deactivate();
    // The texture reference and its hash are dropped together, before the group that was open when
    // the texture was loaded is released.
    m_environmentMap = nullptr;
    m_environmentMapHash = 0;
    XSceneObject::Deactivate();
    m_terrains.Deactivate();
    m_terrains.DeleteSubMgr();
    m_objects.Deactivate();
    m_objects.DeleteSubMgr();
    m_spawn.Deactivate();
    m_spawn.ClearChildren();
    // Freed only after the objects have been deactivated, the reverse of Activate, so the script
    // outlives the objects that may call it.
    XScene::Host().FreeAreaScript(*this);
    // Comes last because the contents deactivated above may use the group's resources until then.
    // A resident area skips the release and keeps them loaded.
    if (!m_keepResident)
        m_group.Release(true);
}

void XAreaBase::Update()
{
    // Terrains are updated one by one with a direct Update, while the other managers go through
    // DoUpdate; terrains have no part in PostUpdate.
    for (const TAutoPtr<XSceneObject>& terrain : m_terrains.GetChildren())
        terrain->Update();
    m_objects.DoUpdate();
    m_lights.DoUpdate();
    m_spawn.DoUpdate();
}

void XAreaBase::PostUpdate()
{
    m_objects.DoPostUpdate();
    m_lights.DoPostUpdate();
    m_spawn.DoPostUpdate();
}

void XAreaBase::SetupPrimitives()
{
    m_terrains.SetupPrimitives();
    // Hiding m_objects hides the spawned objects too, as both depend on this one flag; terrains
    // are set up regardless.
    if (m_objects.IsVisible()) {
        m_spawn.SetupPrimitives();
        m_objects.SetupPrimitives();
    }
    // The lights are set up only when the current scene asks to draw them, so without a scene they
    // are left out.
    if (XScene* scene = XScene::Current(); scene && scene->DrawsLights())
        m_lights.SetupPrimitives();
}

bool XAreaBase::ForEachObject(XObjectCallback callback, void* userData, uint32_t flags, int typeId)
{
    // A true result means that the callback ended the walk, and each step below passes it on at
    // once. A hidden area is skipped for walks of the current region, which reads as "not ended",
    // so the caller goes on to other areas.
    if ((flags & WALK_CURRENT_REGION) && !IsVisible())
        return false;
    if (XSceneObject::ForEachObject(callback, userData, flags, typeId))
        return true;
    // Such a walk stops after what the base class visits and never enters the terrains, lights,
    // sky, fog or objects.
    if (flags & WALK_AREA_ONLY)
        return false;
    if (m_terrains.ForEachObject(callback, userData, flags, typeId) || m_lights.ForEachObject(callback, userData, flags, typeId))
        return true;
    if (XSkyBox* sky = GetSkyBox(); sky && sky->ForEachObject(callback, userData, flags, typeId))
        return true;
    if (XFogObject* fog = GetFog(); fog && fog->ForEachObject(callback, userData, flags, typeId))
        return true;
    return m_objects.ForEachObject(callback, userData, flags, typeId);
}
