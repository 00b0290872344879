/*
 * Holds the loaded world and drives it: it reads the scene file, switches areas, runs the update
 * and answers lookups. LoadScene fills the members and the regions from files; SetCurrentArea then
 * makes one area current, and Update runs the world around it. Switching to an area also rebuilds
 * the trigger, combatant and occluder lists, plain pointers that later updates walk. Matters of
 * the running game, such as cameras, menus and the requested area name, go through the host, with
 * a default host standing in when none is set.
 */
#include "scene/XScene.h"

#include "anim/XAnimWorld.h"
#include "anim/XSkeleton.h"
#include "core/XFileBuffer.h"
#include "core/XGlobalManagers.h"
#include "core/XMemory.h"
#include "core/XResourcePaths.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XElementKeyTraitAttribs.h"
#include "objects/XHudScreen.h"
#include "objects/XObjectFileHeader.h"
#include "objects/XTraitObjectAttributes.h"
#include "physics/XSceneGraphPhysX.h"
#include "render/XFontSystem.h"
#include "render/XGraphics.h"
#include "render/XMeshObject.h"
#include "render/XMeshTable.h"
#include "render/XRenderItem.h"
#include "resources/XResourceMgr.h"
#include "scene/XOccluder.h"
#include "scene/XPlacedObject.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneCamera.h"
#include "scene/XAbsentSceneHost.h"
#include "scene/XSceneLightList.h"
#include "scene/XSceneWin32.h"

#include <cstring>

namespace {

// Built on the first call and shared afterwards, so a scene without a host, or code running
// without a scene, still has one to call.
XSceneHost& DefaultHost()
{
    static XAbsentSceneHost host;
    return host;
}

// A whole object record embedded in the scene file: its type id is read and ignored, and the
// body loads into the object the member points at (a linked object or its stand-in) or is.
// 'templates' marks the templates, read with the scene's loading-templates flag set.
template <class Object, bool Linked, bool Templates = false>
class XSceneRecordAttributes : public TTraitAttributes {
public:
    using Member = std::conditional_t<Linked, Object*, Object>;

    XSceneRecordAttributes(const char* key, Member XScene::* member) : TTraitAttributes(key, MemberOffset(member)) {}

    void Read(XFile& stream, void* owner) const override
    {
        // The owner arrives untyped and is taken to be an XScene, so these records belong in
        // XScene's table only.
        XScene& scene = *static_cast<XScene*>(owner);
        if constexpr (Templates)
            scene.SetLoadingTemplates(true);
        try {
            XFileObjectTyped::LoadFromStream(Target(owner), stream);
        } catch (...) {
            // The flag must not stay set after a failed load, because the exception travels on to
            // LoadScene and the scene object lives on.
            scene.SetLoadingTemplates(false);
            throw;
        }
        if constexpr (Templates)
            scene.SetLoadingTemplates(false);
    }
    void Write(XFileBuffer& buffer, const void* owner) const override
    {
        Target(const_cast<void*>(owner)).Save(buffer);
    }

private:
    Object& Target(void* owner) const
    {
        // A linked member holds a pointer, so the record goes into whichever object it points at
        // when the file is read, such as one put there by SetParty or SetMainCamera.
        if constexpr (Linked)
            return *At<Object*>(owner);
        else
            return At<Object>(owner);
    }
};

template <class Object>
using XEmbeddedRecord = XSceneRecordAttributes<Object, false>;
template <class Object>
using XLinkedRecord = XSceneRecordAttributes<Object, true>;

using XHitEffectsAttributes = TArrayStructTraitAttributes<XTraitStructArrayFixed<XHitEffect, XScene::kHitEffectCount>>;

// A callback that returns false lets the walk go on; true would end it. The collectors here return
// false so that they see every object.
bool CollectInto(XSceneObject* object, void* list)
{
    static_cast<TArray<XSceneObject*>*>(list)->Add(object);
    return false;
}

bool CollectCombatant(XSceneObject* object, void* list)
{
    if (object->IsCombatant())
        static_cast<TArray<XSceneObject*>*>(list)->Add(object);
    return false;
}

bool RemoveTimers(XSceneObject* object, void*)
{
    object->RemoveIGCTimers();
    return false;
}

bool RestartObject(XSceneObject* object, void*)
{
    object->OnAllTraitsChanged();
    object->Reset();
    // A placed mesh that lost its collidable (a destroyed crate, say) gets a new one.
    if (auto* mesh = XCast<XPlacedObjectMesh>(object); mesh && !mesh->GetCollidable())
        mesh->CreateCollidable(0, false, nullptr);
    return false;
}

// The party's objects outlive the areas whose resources hold their meshes: one whose mesh the
// new area brings, or another area took away, starts again with the mesh the table now holds
// (its attachments, collidable and what it builds on them), or without one.
bool ActivateWithAreaMesh(XSceneObject* object, void*)
{
    auto* mesh = XCast<XPlacedObjectMesh>(object);
    if (!mesh || !*mesh->GetModelName())
        return false;
    const XMeshObject* found = XMeshTable::FindMeshObject(mesh->GetModelName());
    const XMeshObject* held = mesh->GetMeshObject();
    // Nothing is done when the held mesh and the table's mesh share the same data, or when there
    // is neither. The other cases, a different mesh, a lost one or a newly found one, go on to the
    // restart below.
    if (held ? found && &held->GetShared() == &found->GetShared() : !found)
        return false;
    // Deactivating comes first in each of these cases. An object whose mesh is no longer in the
    // table stays deactivated until a later area brings the mesh back.
    mesh->Deactivate();
    if (found)
        mesh->Activate();
    return false;
}

}  // namespace

XScene::XScene()
    : m_mainCamera(&m_defaultMainCamera), m_party(&m_defaultParty), m_sceneGraph(new XSceneGraphPhysX())
{
    SetTraitDefaults();
    m_defaultParty.SetName("Party");
    m_defaultMainCamera.SetName("Main Camera");
    // Name lookups of the world's objects look among the current scene's party first.
    XSceneObject::SetPartyLookup([]() -> XObjectMgr* { return Current() ? &Current()->GetParty() : nullptr; });
}

XScene::~XScene()
{
    // Update registers the scene here. Only this scene's own entry is withdrawn, so another scene
    // that has updated since keeps its place.
    if (XAnimWorld::Get().world == this)
        XAnimWorld::Get().world = nullptr;
    // Both pointers refer to objects inside the regions cleared below, so they are dropped before
    // those go.
    m_currentArea = nullptr;
    m_currentRegion = nullptr;
    m_worldSpawn.ClearChildren();
    m_attachedSpawn.ClearChildren();
    // The areas' objects may still hold bodies of the scene graph, which goes before them.
    m_regions.ClearChildren();
}

void XScene::InitFonts()
{
    if (!g_pTextBatch)
        return;
    // These pointers refer to the strings inside m_fontNames, which must stay unchanged while Init
    // reads them.
    const char* names[kFontCount];
    for (int i = 0; i < kFontCount; ++i)
        names[i] = m_fontNames[i].GetText();
    g_pTextBatch->SetItalicSlantAngle(m_italicSlantAngle);
    g_pTextBatch->Init(names, kFontCount);
}

const XTraitAttributeLink& XScene::ClassTraits()
{
    using C = XScene;
    using XVec2Range = TRangeTraitAttributes<XTraitVec2>;
    // One table is built on the first call and serves every scene, tying each key to a member and
    // often to a default. The linked and embedded records near the end carry whole objects instead
    // of single values, which is how reading the scene's members also fills the main camera,
    // party, templates and front ends.
    static const TTraitTable traits{XSceneObject::ClassTraits(),
        TColorTraitAttributes{"Color.Menu Text.Normal", &C::m_menuTextNormal, XColorDWord(0xFFC0C0C0u)},
        TColorTraitAttributes{"Color.Menu Text.Selected", &C::m_menuTextSelected, XColorDWord(0xFFFFFFFFu)},
        TColorTraitAttributes{"Color.Menu Text.Disabled", &C::m_menuTextDisabled, XColorDWord(0xFF303030u)},
        TDefaultTraitAttributes{"Text.Italic Slant Angle", &C::m_italicSlantAngle, 0.0f},
        TDefaultTraitAttributes{"Text.Num Debug W's", &C::m_debugWs, 0u},
        TDefaultTraitAttributes{"Text.Debug Text", &C::m_debugText, nullptr},
        XUIColorsTraitAttrib{"UI Colors", &C::m_uiColors},
        TArrayTraitAttributes{"UI Music", &C::m_uiMusic, nullptr},
        TDefaultTraitAttributes{"Trigger.Hysteresis.Dist", &C::m_triggerHysteresis, 0.05f},
        XHitEffectsAttributes{"Default Hit Effects", &C::m_defaultHitEffects},
        XHitEffectsAttributes{"Footfall Effects", &C::m_footfallEffects},
        TArrayTraitAttributes{"Font.Name", &C::m_fontNames, nullptr},
        XboolTraitAttribute{"Cam.First Person.Enable", &C::m_firstPersonEnable, true},
        TDefaultTraitAttributes{"Cam.Collision.Radius", &C::m_collisionRadius, 2.0f},
        TDefaultTraitAttributes{"Cam.Third Person.Dolly", &C::m_thirdPersonDolly, 20.0f},
        TDefaultTraitAttributes{"Cam.First Person.Dolly", &C::m_firstPersonDolly, 10.0f},
        XboolTraitAttribute{"Cam.Collision.Enable", &C::m_collisionEnable, false},
        TDefaultTraitAttributes{"Cam.Third Person.Angle.Low Bound", &C::m_angleLowBound, 1.5707964f},
        TDefaultTraitAttributes{"Cam.Third Person.Angle.High Bound", &C::m_angleHighBound, 2.3561945f},
        XVec2Range{"Cam.User Control.First Person.Speed", &C::m_firstPersonSpeed, Vec2(1.0f, 1.0f), Vec2(0.0f, 0.0f),
                   Vec2(5.0f, 5.0f)},
        XVec2Range{"Cam.User Control.Third Person.Speed", &C::m_thirdPersonSpeed, Vec2(3.14159f, 1.5708f),
                   Vec2(0.0f, 0.0f), Vec2(5.0f, 5.0f)},
        TDefaultTraitAttributes{"Cam.Third Person.Speed.Follow", &C::m_followSpeed, 0.25f},
        TDefaultTraitAttributes{"Cam.Third Person.Speed.Reset", &C::m_resetSpeed, 0.25f},
        TDefaultTraitAttributes{"Cam.Third Person.Dead Zone.In Front", &C::m_deadZoneFront, 0.34906584f},
        TDefaultTraitAttributes{"Cam.Third Person.Dead Zone.Behind", &C::m_deadZoneBehind, 0.34906584f},
        TDefaultTraitAttributes{"Cam.Third Person.Speed.Lerp From First", &C::m_lerpFromFirst, 2.0f},
        TDefaultTraitAttributes{"Cam.Third Person.OffsetZ", &C::m_thirdPersonOffsetZ, 0.0f},
        TDefaultTraitAttributes{"Cam.First Person.OffsetZ", &C::m_firstPersonOffsetZ, 5.0f},
        TDefaultTraitAttributes{"Cam.Third Person.OffsetZ.Player Head", &C::m_playerHeadOffsetZ, 12.0f},
        TDefaultTraitAttributes{"Cam.Collision.Speed.Dolly In", &C::m_dollyInSpeed, 250.0f},
        TDefaultTraitAttributes{"Cam.Collision.Speed.Dolly Out", &C::m_dollyOutSpeed, 30.0f},
        TDefaultTraitAttributes{"Cam.Collision.Width.Look At", &C::m_lookAtWidth, 1.8f},
        TDefaultTraitAttributes{"Cam.Collision.Width.Eye", &C::m_eyeWidth, 1.8f},
        TDefaultTraitAttributes{"Cam.First Person.Timed Zoom.Lerp In Pct", &C::m_zoomLerpIn, 0.25f},
        TDefaultTraitAttributes{"Cam.First Person.Timed Zoom.Lerp Out Pct", &C::m_zoomLerpOut, 0.5f},
        TDefaultTraitAttributes{"Cam.User Control.Yaw Speed Boost", &C::m_yawBoost, 1.0f},
        TDefaultTraitAttributes{"Cam.User Control.Yaw Speed Boost.Time", &C::m_yawBoostTime, 0.5f},
        TDefaultTraitAttributes{"Cam.User Control.Sensitivity Factor", &C::m_sensitivity, 8.5f},
        TDefaultTraitAttributes{"Cam.User Control.Snap Sensitivity", &C::m_snapSensitivity, 2.5f},
        XboolTraitAttribute{"Cam.User Control.Smooth Controller", &C::m_smoothController, true},
        TDefaultTraitAttributes{"Cam.Fly Mode.Fly Speed Modifier", &C::m_flySpeed, 1.0f},
        TDefaultTraitAttributes{"Physics.Max Incline Angle", &C::m_maxInclineAngle, 30},
        TDefaultTraitAttributes{"Animation.LOD.Allowed Pixel Error", &C::m_lodPixelError, 5.0f},
        XboolTraitAttribute{"Animation.LOD", &C::m_animationLod, true},
        TListTraitAttributes{"Control Sets", &C::m_controlSets},
        XLinkedRecord<XSceneObject>{"Main Camera", &C::m_mainCamera},
        XSceneRecordAttributes<XObjectMgr, true>{"Party", &C::m_party},
        XEmbeddedRecord<XLightEnv>{"HudLights", &C::m_hudLights},
        XSceneRecordAttributes<XObjectMgr, false, true>{nullptr, &C::m_templates},
        XTraitHudScreenAttributes{nullptr, &C::m_hudScreens},
        XEmbeddedRecord<XObjectMgr>{nullptr, &C::m_frontEnds},
    };
    return traits.Link();
}

// ---- the scene and its collaborators ----------------------------------------------------------

XScene* XScene::Current()
{
    return g_pScene;
}

XSceneCameraTuning XScene::GetCameraTuning() const
{
    // The result is a copy made now, so a later change to a camera member shows only in the next
    // call.
    XSceneCameraTuning t;
    t.thirdPersonDolly = m_thirdPersonDolly;
    t.firstPersonEnable = m_firstPersonEnable;
    t.firstPersonDolly = m_firstPersonDolly;
    t.thirdPersonOffsetZ = m_thirdPersonOffsetZ;
    t.firstPersonOffsetZ = m_firstPersonOffsetZ;
    t.playerHeadOffsetZ = m_playerHeadOffsetZ;
    t.followSpeed = m_followSpeed;
    t.resetSpeed = m_resetSpeed;
    t.deadZoneFront = m_deadZoneFront;
    t.deadZoneBehind = m_deadZoneBehind;
    t.lerpFromFirst = m_lerpFromFirst;
    t.angleHighBound = m_angleHighBound;
    t.angleLowBound = m_angleLowBound;
    t.firstPersonSpeed = m_firstPersonSpeed.Get();
    t.thirdPersonSpeed = m_thirdPersonSpeed.Get();
    t.dollyInSpeed = m_dollyInSpeed;
    t.dollyOutSpeed = m_dollyOutSpeed;
    t.lookAtWidth = m_lookAtWidth;
    t.eyeWidth = m_eyeWidth;
    t.yawBoost = m_yawBoost;
    t.yawBoostTime = m_yawBoostTime;
    t.sensitivity = m_sensitivity;
    t.snapSensitivity = m_snapSensitivity;
    return t;
}

XSceneHost& XScene::Host()
{
    XScene* scene = Current();
    return scene ? scene->GetHost() : DefaultHost();
}

XSceneHost& XScene::GetHost() const
{
    return m_host ? *m_host : DefaultHost();
}

void XScene::SetParty(XObjectMgr* party)
{
    // Null brings back the built-in party, so the walks and updates can use m_party without
    // testing it. Only the pointer changes; the former party's objects are not moved over.
    m_party = party ? party : &m_defaultParty;
}

void XScene::SetMainCamera(XSceneObject* camera)
{
    m_mainCamera = camera ? camera : &m_defaultMainCamera;
}

XSceneLightList* XScene::GetLightList() const
{
    // A list set on this scene wins over the global one. The result can still be null when neither
    // exists, so callers test it.
    return m_lightList ? m_lightList : g_pSceneLightList;
}

bool XScene::GetSceneFilePath(XPath& out, const char* relative)
{
    static const XResourcePathState kDefaultPaths;
    // A path state built with defaults is used while the resource manager has none.
    const XResourcePathState* paths = XResourceMgr::GetInstance().GetPathState();
    // The name is checked before a path is built, so a name that climbs out of the folder returns
    // with 'out' untouched.
    if (!relative || !IsContainedName(relative))
        return false;
    return GetResourcePath(paths ? *paths : kDefaultPaths, out, RESOURCE_PATH_SCENE, relative,
                           RESOURCE_SUBFOLDER_MEDIA_PC);
}

// ---- virtual operations -----------------------------------------------------------------------

void XScene::Initialize()
{
    m_queues.Reserve();
    m_combatants.Reserve(16);
    m_triggers.Reserve(12);
    m_occluders.Reserve(12);
    // The pointers are simply cleared and nothing is deactivated, so this is meant for a time when
    // no area is active.
    m_currentRegion = nullptr;
    m_currentArea = nullptr;
    m_skyBox = nullptr;
    m_fog = nullptr;
    // Named again because SetParty may have replaced the object that the constructor named.
    m_party->SetName("Party");
    // XMultiFileObjectMgr::Load skips the name stored in the file, so the one given here stays.
    m_regions.SetName("Regions");
    m_hudScreens.SetName("HudScreens");
    m_frontEnds.SetName("Interface");
    m_templates.SetName("Templates");
}

bool XScene::LoadScene()
{
    XPath path;
    // A path that cannot be made, a file that does not open and a header that does not match
    // return false without a report to the host. Only an engine exception thrown during the load
    // is reported.
    if (!GetSceneFilePath(path, kSceneFileName))
        return false;
    XFile file;
    if (!file.Open(path.GetText(), true, false))
        return false;
    try {
        XFileLoadScope loading(path.GetText());
        if (!ReadObjectFileHeader(file))
            return false;
        XFileObjectTyped::LoadFromStream(*this, file);
    } catch (QDV_EXCEPTION_TYPE kind) {
        // The region or area file that failed inside the scene file's load is the one named.
        GetHost().ReportException(kind, GetFailedFileName());
        return false;
    }
    return true;
}

void XScene::Load(XFile& stream)
{
    XSceneObject::Load(stream);
    LoadRegionList(stream);
    // The list above has already read the regions it names. Without m_loadAllRegions they give way
    // to the single region that the host's area name points to.
    if (!m_loadAllRegions)
        LoadSingleRegion();
}

void XScene::LoadRegionList(XFile& stream)
{
    // The file repeats each region's name and traits in front of the manager's record. They are
    // read into a scratch region and dropped, which brings the stream to that record; the values
    // in use come from the region files.
    const uint32_t count = ReadNameCount(stream);
    for (uint32_t i = 0; i < count; ++i) {
        XRegion scratch;
        XString name;
        stream.ReadString(name);
        scratch.LoadTraits(stream);
    }
    // The manager's Load only adds children, so regions from an earlier load have to go first or
    // they would appear twice.
    m_regions.ClearChildren();
    XFileObjectTyped::LoadFromStream(m_regions, stream);
}

void XScene::Save(XFileBuffer& buffer) const
{
    XSceneObject::Save(buffer);
    SaveRegionList(buffer);
}

void XScene::SaveRegionList(XFileBuffer& buffer) const
{
    // Writes in the order LoadRegionList reads. With two regions the stream holds 2, name, traits,
    // name, traits, and then the manager's own record.
    buffer.WriteValue(static_cast<int32_t>(m_regions.GetChildCount()));
    for (const TAutoPtr<XSceneObject>& child : m_regions.GetChildren()) {
        buffer.WriteString(XString(child->GetName()));
        // A child that is no XRegion still writes a set of default traits, because the reader
        // expects one block after each name.
        XRegion scratch;
        if (const XRegion* region = XCast<XRegion>(child.Get()))
            scratch.CopyTraitsFrom(*region);
        scratch.SaveTraits(buffer);
    }
    m_regions.Save(buffer);
}

void XScene::LoadSingleRegion()
{
    const char* areaName = GetHost().GetAreaName();
    // The host's area name serves as the region's folder: "Harbor" becomes "Harbor\", and
    // LoadRegionFile turns that into "Harbor\Region.bin".
    XString folder(areaName ? areaName : "");
    folder += "\\";
    // Read before the loaded regions go: a file that cannot be read leaves the world as it was.
    TAutoPtr<XRegionBase> region(XRegionBase::LoadRegionFile(folder.GetText(), true));
    // The current area, its region, the sky box and the fog may lie inside the regions about to be
    // deleted, so they are let go before the list is cleared.
    SetCurrentArea(nullptr, 0);
    m_regions.ClearChildren();
    // Ownership passes to the manager here; until then the auto pointer held the region.
    m_regions.AddChild(region.Detach());
}

void XScene::OnTraitChanged(void* member)
{
    // The argument is the address of the changed member, so members are told apart by address.
    // Only the two dolly distances need the host to work something out again.
    if (member == &m_thirdPersonDolly || member == &m_firstPersonDolly)
        GetHost().RecomputeCameraDolly();
}

void XScene::Start()
{
    XSceneHost& host = GetHost();
    if (XSceneObject* global = host.GetGlobalCamera()) {
        // The global camera takes over the settings loaded from the scene file. They are copied as
        // a block, so the camera is told afterwards that all of them changed.
        global->CopyTraitsFrom(*m_mainCamera);
        global->OnAllTraitsChanged();
    }
    const XObjectMgr::ChildList& screens = m_hudScreens.GetChildren();
    // Only the first screen is considered. If it is no XMainHud, g_pMainHud keeps its former
    // value.
    if (screens.GetHead() && DynamicCast(screens.GetHead()->value.Get(), TypeId::XMainHud))
        g_pMainHud = static_cast<XHudScreen*>(screens.GetHead()->value.Get());
    host.ShowOnlyMainHud();
    host.LinkLeaderAndCamera();
    if (!host.IsArchiveMode())
        XResourceMgr::GetInstance().LoadInterfaceResources();
    ActivateObject(this);
    // This overrides whatever the scene file stored as precedent for the default hit effects; the
    // footfall effects keep theirs.
    for (int i = 0; i < kHitEffectCount; ++i) {
        m_defaultHitEffects[i].particlePrecedent = HIT_FX_PRECEDENT_MATERIAL;
        m_defaultHitEffects[i].soundPrecedent = HIT_FX_PRECEDENT_MATERIAL;
        m_defaultHitEffects[i].decalPrecedent = HIT_FX_PRECEDENT_MATERIAL;
    }
}

void XScene::Activate()
{
    Reset();
    // Screens and party are activated here, but no region or area is; that is left to
    // SetCurrentArea.
    for (const TAutoPtr<XSceneObject>& screen : m_hudScreens.GetChildren())
        ActivateObject(screen.Get());
    ActivateObject(m_party);
}

// ---- areas ------------------------------------------------------------------------------------

void XScene::ClearSpawned()
{
    // In each container the objects are deactivated while they still exist, and only then deleted.
    m_worldSpawn.Deactivate();
    m_worldSpawn.ClearChildren();
    m_attachedSpawn.Deactivate();
    m_attachedSpawn.ClearChildren();
    if (m_currentArea) {
        m_currentArea->GetSpawnContainer().Deactivate();
        m_currentArea->GetSpawnContainer().ClearChildren();
    }
}

void XScene::RestoreAreaObjects(XArea* area)
{
    if (area)
        area->ForEachObject(RestartObject, nullptr, 0, TypeId::XSceneObject);
}

// Makes 'area' current, or no area when it is null. The comparisons below tell apart a change of
// region, a change of area within the region, and the same area again, where the activation is
// skipped and the clean-up and refresh still run. The result is false only when activation throws
// an engine exception, and then no area is current.
bool XScene::SetCurrentArea(XArea* area, int flags)
{
    XSceneHost& host = GetHost();
    XRegionBase* region = area ? area->GetRegion() : nullptr;
    const bool same = area == m_currentArea;
    const bool regionChanges = region != m_currentRegion;

    if (!same)
        host.StopAllSound();
    host.ClearShots();
    host.RemoveHolograms();
    // Particles go when a region or an area is left, or on a restart. Entering a first area from
    // nothing, without the restart flag, keeps them.
    if ((regionChanges && m_currentRegion) || (m_currentArea && !same) || (flags & AREA_CHANGE_RESTART))
        host.ClearParticleSystems();
    // Runs while m_currentArea is still the old area, because that area's spawn container must be
    // emptied too.
    ClearSpawned();
    if (regionChanges) {
        // Leaving a region deactivates it as a whole and hides the old area. Moving within a
        // region deactivates and hides every area except the new one, while the region and its
        // common resources stay.
        if (m_currentRegion)
            m_currentRegion->Deactivate();
        if (m_currentArea)
            m_currentArea->SetVisible(false);
    } else if (m_currentArea && !same && m_currentRegion) {
        m_currentRegion->DeactivateAreasExcept(area);
    }

    if (!same) {
        m_queues.ClearAll();
        // The new area and region are set before they are activated, so code that runs during
        // activation already finds them as current. The handler below takes this back on failure.
        m_currentArea = area;
        m_currentRegion = region;
        // Sky box and fog were taken from the old area, so the pointers are dropped now and
        // fetched again near the end.
        m_skyBox = nullptr;
        if (m_fog) {
            m_fog->SetActive(false);
            m_fog = nullptr;
        }
        if (g_pGraphics)
            g_pGraphics->SetRenderState(XRS_FOGENABLE, 0);
        if (XSceneLightList* lights = GetLightList())
            lights->Clear();
        if (!area)
            return true;
        try {
            // The region goes first because its activation loads the resources its areas have in
            // common.
            if (regionChanges)
                ActivateObject(region);
            ActivateObject(area);
        } catch (QDV_EXCEPTION_TYPE kind) {
            // Nothing half activated stays current: the area (and a region that came with it)
            // is deactivated again and no area is current.
            try {
                // An engine exception thrown while backing out is swallowed, so the first failure
                // is the one reported.
                area->Deactivate();
                if (regionChanges)
                    region->Deactivate();
            } catch (QDV_EXCEPTION_TYPE) {
            }
            area->SetVisible(false);
            m_currentArea = nullptr;
            m_currentRegion = nullptr;
            // The file that failed to load (a mesh, a texture) is named, not the area.
            const char* failed = GetFailedFileName();
            host.ReportException(kind, *failed ? failed : area->GetName());
            return false;
        }
        // The area is shown only once its activation has succeeded.
        area->SetVisible(true);
    }
    // Reached without an area when null is passed and none was current; there is nothing to
    // refresh then.
    if (!m_currentArea)
        return true;

    // Passing the current area with this flag restarts it in place: nothing is loaded again, but
    // each object of the area and the party has its traits applied and is reset.
    if (flags & AREA_CHANGE_RESTART) {
        host.ResetPartyLists();
        m_currentArea->MarkForRestart();
        RestoreAreaObjects(m_currentArea);
        m_party->ForEachObject(RestartObject, nullptr, 0, TypeId::XSceneObject);
        host.StopLeaderAnimations();
    }
    // Must follow the area's activation, since it compares the party's meshes with those the table
    // holds now.
    m_party->ForEachObject(ActivateWithAreaMesh, nullptr, 0, TypeId::XPlacedObjectMesh);
    if (!same)
        host.ForgetCombatZone();
    host.UseGlobalCamera();
    host.LeaveCinemaMode();

    m_skyBox = m_currentArea->GetSkyBox();
    m_fog = m_currentArea->GetFog();
    if (m_fog)
        m_fog->SetActive(true);
    RebuildLightLists();
    host.SetAmmunitionLightEnv(XCast<XLightEnv>(m_currentArea->GetLights().FindObject("Default", 0, TypeId::XLightEnv)));
    host.EmptyDecals();
    // The static shadow counts as not done after each pass through here, even when the area stays
    // the same.
    m_staticShadowDone = false;
    // These walks go through the current area and the party, so they wait until both have settled.
    // The lists keep plain pointers and have to be gathered again when objects come or go.
    RefreshLists();
    RebuildOccluders();

    // The world is set running as the last step but one. The returns above skip it, so a failed
    // change or a change to no area does not start it.
    host.SetWorldRunning(true);
    host.RefreshPartyForArea();
    return true;
}

// ---- the world update -------------------------------------------------------------------------

void XScene::Update()
{
    XSceneHost& host = GetHost();
    // Done on each update, so lights that changed since the last one are taken up before anything
    // else runs.
    RebuildLightLists();
    XAnimWorld& animation = XAnimWorld::Get();
    // The animation code reads shared settings, so this scene's values are put there on each
    // update. The destructor removes the 'world' pointer again.
    animation.lodEnabled = m_animationLod;
    animation.lodPixelError = m_lodPixelError;
    animation.world = this;
    XSkeleton::SetLODView(host.GetCameraFieldOfView());
    host.UpdateGameMgr();
    // Fetched after the game manager's update, so the occlusion planes are built for the camera it
    // leaves in place. IsSphereOccluded depends on these planes.
    const XSceneCamera* camera = host.GetCurrentCamera();
    for (XSceneObject* object : m_occluders) {
        if (XOccluder* occluder = XCast<XOccluder>(object))
            occluder->BuildOcclusionPlanes(camera);
    }
    g_bWorldPass = true;
    // Physics steps before the objects update, so they work with this step's results.
    if (m_currentRegion && m_sceneGraph)
        m_sceneGraph->Simulate();
    host.UpdateAmmunition();
    if (m_currentArea)
        m_party->Update();
    if (m_fog)
        m_fog->DoUpdate();
    if (m_currentArea)
        m_currentArea->DoUpdate();
    m_worldSpawn.Update();
    // The post-updates start only after party, fog, area and spawned objects have finished their
    // updates. The update goes to the current area alone, but the post-update goes to the whole
    // region.
    if (m_currentArea) {
        m_party->PostUpdate();
        if (m_fog)
            m_fog->DoPostUpdate();
        if (m_currentRegion)
            m_currentRegion->DoPostUpdate();
        m_worldSpawn.PostUpdate();
    }
    // Triggers are tested after the post-updates, when the objects have reached their places for
    // this update.
    RunTriggerPass();
    if (!host.IsInterfaceMenuMode()) {
        // A message box holds back the screens but not the host's interface post-update; the
        // interface menu mode skips both.
        if (!host.IsMessageBoxShown()) {
            for (const TAutoPtr<XSceneObject>& child : m_hudScreens.GetChildren()) {
                XSceneObject* screen = child.Get();
                const XHudScreen* hud = XCast<XHudScreen>(screen);
                // An inactive HUD screen skips Update but still gets PostUpdate. A child that is
                // no XHudScreen gets both.
                if (!hud || hud->IsActive())
                    screen->Update();
                screen->PostUpdate();
            }
        }
        host.PostUpdateInterface();
    }
    if (m_skyBox) {
        m_skyBox->Update();
        // The camera is asked for again here instead of reusing the earlier pointer, since the
        // updates above may have switched to another one.
        m_skyBox->FollowCamera(host.GetCurrentCamera());
    }
}

void XScene::RunTriggerPass()
{
    XSceneHost& host = GetHost();
    // The flag also works as a stop signal. If a trigger causes an area change, RefreshLists
    // rebuilds both lists and clears the flag, and the two loops end before they index the new
    // lists with old positions.
    m_triggerPass = true;
    for (int i = 0; i < m_triggers.GetCount() && m_triggerPass; ++i) {
        XSceneObject* trigger = m_triggers[i];
        if (!trigger->IsVisible())
            continue;
        // Each visible trigger is paired with each combatant: 3 triggers and 5 combatants give up
        // to 15 tests. Combatants that are hidden or cannot move are passed over.
        for (int j = 0; j < m_combatants.GetCount() && m_triggerPass; ++j) {
            XSceneObject* object = m_combatants[j];
            const XPlacedObject* placed = XCast<XPlacedObject>(object);
            if (!placed || !placed->IsMoveable() || !object->IsVisible())
                continue;
            host.TestTrigger(*trigger, *object);
        }
    }
    m_triggerPass = false;
}

// ---- walks and lists --------------------------------------------------------------------------

bool XScene::ForEachObject(XObjectCallback callback, void* userData, uint32_t flags, int typeId)
{
    // Returns true as soon as a callback does, so later groups are not visited. WALK_WHOLE_SCENE
    // takes in party, spawned objects, screens and all regions, in that order; the interface
    // screen needs its own flag.
    if (flags & (WALK_PARTY | WALK_WHOLE_SCENE)) {
        if (m_party->ForEachObject(callback, userData, flags, typeId))
            return true;
        XSceneObject* camera = GetHost().GetGlobalCamera();
        if (camera && camera->ForEachObject(callback, userData, flags, typeId))
            return true;
    }
    if (flags & (WALK_SPAWNED | WALK_WHOLE_SCENE)) {
        if (m_worldSpawn.ForEachObject(callback, userData, flags, typeId)
            || m_attachedSpawn.ForEachObject(callback, userData, flags, typeId))
            return true;
        if (m_currentArea && m_currentArea->GetSpawnContainer().ForEachObject(callback, userData, flags, typeId))
            return true;
    }
    if (flags & (WALK_SCREENS | WALK_WHOLE_SCENE)) {
        if (m_hudScreens.ForEachObject(callback, userData, flags, typeId)
            || m_frontEnds.ForEachObject(callback, userData, flags, typeId))
            return true;
    }
    if (flags & WALK_INTERFACE_SCREEN) {
        XSceneObject* screen = GetHost().GetCurrentScreen();
        if (screen && screen->ForEachObject(callback, userData, flags, typeId))
            return true;
    }
    // The last three choices exclude each other. A walk with both the region and the area flag
    // visits the region only, and either of them keeps WALK_WHOLE_SCENE from reaching the other
    // regions.
    if (flags & WALK_CURRENT_REGION)
        return m_currentRegion && m_currentRegion->ForEachObject(callback, userData, flags, typeId);
    if (flags & WALK_CURRENT_AREA)
        return m_currentArea && m_currentArea->ForEachObject(callback, userData, flags, typeId);
    if (flags & WALK_WHOLE_SCENE)
        return m_regions.ForEachObject(callback, userData, flags, typeId);
    return false;
}

namespace {

bool CollectMesh(XSceneObject* object, void* data)
{
    // The cast has no check of its own and relies on the walk being limited to XPlacedObjectMesh.
    static_cast<TArray<XPlacedObjectMesh*>*>(data)->Add(static_cast<XPlacedObjectMesh*>(object));
    return false;
}

} // namespace

const TArray<XPlacedObjectMesh*>& XScene::GetReachableMeshes()
{
    // The gathered list is reused while the tree revision, area, party and global camera are the
    // same as last time. The last three are compared by address because the walk starts from them.
    // The returned reference shows new contents after a later gathering, so callers should not
    // keep it across changes to the tree.
    ReachableMeshes& r = m_reachable;
    const uint64_t revision = GetTreeRevision();
    const XSceneObject* camera = GetHost().GetGlobalCamera();
    if (r.gathered && r.treeRevision == revision && r.area == m_currentArea && r.party == m_party
        && r.globalCamera == camera)
        return r.meshes;
    r.meshes.Clear();
    ForEachObject(CollectMesh, &r.meshes, WALK_PARTY | WALK_SPAWNED | WALK_CURRENT_AREA | WALK_SUB_MANAGERS,
                  TypeId::XPlacedObjectMesh);
    r.treeRevision = revision;
    r.area = m_currentArea;
    r.party = m_party;
    r.globalCamera = camera;
    r.gathered = true;
    return r.meshes;
}

void XScene::RebuildLightLists()
{
    // Without a current area the list is rebuilt with null.
    if (XSceneLightList* lights = GetLightList())
        lights->Rebuild(m_currentArea);
}

void XScene::RefreshLists()
{
    m_triggers.Clear();
    ForEachObject(CollectInto, &m_triggers, 0x243, TypeId::XTrigger);
    // Ends a trigger pass that is still running, because its loop positions mean nothing in the
    // rebuilt lists.
    m_triggerPass = false;
    m_combatants.Clear();
    // The walk offers every target object, and the callback keeps only those that are combatants
    // at this moment. A later change of that status shows after the next refresh.
    ForEachObject(CollectCombatant, &m_combatants, 0x43, TypeId::XTargetObject);
}

bool XScene::IsSphereOccluded(const Vec3& centre, float radius) const
{
    // One visible occluder is enough for a yes, and each is asked on its own. The answer rests on
    // the planes built in the last update, so a camera moved since then is not taken into account.
    for (const XSceneObject* object : m_occluders) {
        const XOccluder* occluder = XCast<XOccluder>(object);
        if (occluder && occluder->IsVisible() && occluder->IsSphereOccluded(centre, radius))
            return true;
    }
    return false;
}

void XScene::RebuildOccluders()
{
    m_occluders.Clear();
    ForEachObject(CollectInto, &m_occluders, 0x204, TypeId::XOccluder);
}

void XScene::RemoveAllIGCTimers()
{
    ForEachObject(RemoveTimers, nullptr, 0x43, TypeId::XSceneObject);
}

// ---- lookups ----------------------------------------------------------------------------------

namespace {

template <class Visit>
bool ForEachArea(const XMultiFileObjectMgr& regions, Visit visit)
{
    // Areas are visited region by region, which fixes their index: if the first region has 3
    // areas, the first area of the second has index 3. Children of other types are passed over and
    // not counted. A visitor that returns true ends the search.
    for (const TAutoPtr<XSceneObject>& regionNode : regions.GetChildren()) {
        const XRegionBase* region = XCast<XRegionBase>(regionNode.Get());
        if (!region)
            continue;
        for (const TAutoPtr<XSceneObject>& areaNode : region->GetChildren()) {
            if (XArea* area = XCast<XArea>(areaNode.Get()); area && visit(area))
                return true;
        }
    }
    return false;
}

}  // namespace

XArea* XScene::FindArea(const char* name) const
{
    XArea* found = nullptr;
    // The single '=' is intended: it stores the match and, being non-null, also makes the visitor
    // return true. Letter case does not matter, unlike in the region lookup.
    if (name)
        ForEachArea(m_regions, [&](XArea* area) { return XString(area->GetName()).CompareNoCase(name) == 0 && (found = area); });
    return found;
}

XArea* XScene::GetAreaByIndex(int index) const
{
    XArea* found = nullptr;
    int i = 0;
    // The counter moves on for each area, matching or not. A negative index or one past the end
    // matches nothing and gives null.
    ForEachArea(m_regions, [&](XArea* area) { return i++ == index && (found = area); });
    return found;
}

int XScene::FindAreaIndex(const char* name) const
{
    return GetAreaIndex(FindArea(name));
}

int XScene::GetAreaIndex(const XAreaBase* target) const
{
    int i = 0;
    int found = -1;
    if (target)
        ForEachArea(m_regions, [&](XArea* area) {
            // 'found' is taken before the counter moves on, so it holds the index of the match. A
            // null target or an area outside the loaded regions gives -1.
            if (area == target)
                found = i;
            ++i;
            return found >= 0;
        });
    return found;
}

XRegionBase* XScene::FindRegion(const char* name) const
{
    const int index = FindRegionIndex(name);
    if (index < 0)
        return nullptr;
    int i = 0;
    for (const TAutoPtr<XSceneObject>& node : m_regions.GetChildren()) {
        // The index counts every child of the region manager, as FindRegionIndex does, so the two
        // must count alike. A child of that name that is no region gives null.
        if (i++ == index)
            return XCast<XRegionBase>(node.Get());
    }
    return nullptr;
}

int XScene::FindRegionIndex(const char* name) const
{
    if (!name)
        return -1;
    int i = 0;
    for (const TAutoPtr<XSceneObject>& node : m_regions.GetChildren()) {
        // Letter case counts here, and the first region of that name wins.
        if (std::strcmp(node->GetName(), name) == 0)
            return i;
        ++i;
    }
    return -1;
}

int XScene::GetRegionIndex(const XRegionBase* region) const
{
    int i = 0;
    for (const TAutoPtr<XSceneObject>& node : m_regions.GetChildren()) {
        // Compares addresses, so a region that shares the name but is not in this list gives -1.
        if (node.Get() == region)
            return i;
        ++i;
    }
    return -1;
}

XSceneObject* XScene::FindTemplate(const char* name) const
{
    if (!name)
        return nullptr;
    // Only the direct children of the template manager are searched, by exact name.
    for (const TAutoPtr<XSceneObject>& node : m_templates.GetChildren()) {
        if (std::strcmp(node->GetName(), name) == 0)
            return node.Get();
    }
    return nullptr;
}

XSceneObject* XScene::FindSceneObject(const char* name)
{
    if (!name || !*name)
        return nullptr;
    // The walk takes a plain function pointer, so the name and the result travel through the user
    // data in this small record.
    struct Search {
        const char* name;
        XSceneObject* found;
    } search{name, nullptr};
    ForEachObject(
        [](XSceneObject* object, void* data) {
            auto* s = static_cast<Search*>(data);
            if (std::strcmp(object->GetName(), s->name) != 0)
                return false;
            s->found = object;
            // Ends the walk at the first exact match. Party and global camera come first, then
            // spawned objects and screens, and the regions last, so a party member wins over an
            // area object of the same name.
            return true;
        },
        &search, WALK_WHOLE_SCENE | WALK_SUB_MANAGERS, TypeId::XSceneObject);
    return search.found;
}

bool XScene::GotoArea(const char* name)
{
    const char* areaName = name ? name : "";
    // An empty name is let through. Any other must stay inside the scene folder, because
    // LoadSingleRegion makes a folder name of it.
    if (*areaName && !IsContainedName(areaName))
        return false;
    XSceneHost& host = GetHost();
    // The area does not change here: the host only stores the name and restarts its timer. True
    // means the request was taken, not that such an area exists.
    host.SetAreaName(areaName);
    host.RestartAreaChangeTimer();
    return true;
}
