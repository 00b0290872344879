#pragma once
// XScene, the one world object of the game (g_pScene): the root of the object tree. It holds
// the HUD screens, the front-end screens, the templates, the HUD lights, the region manager
// with every region and area, the managers of objects spawned at run time, and links to the
// party and the main-camera settings (objects of the subsystems above, which their owners
// link in; until they do, plain objects of the same record stand in, so the scene file reads
// and writes the same). It loads "Scene.bin", starts the interface, switches the current area
// (SetCurrentArea), runs the world update in its fixed order, draws (XSceneRender.cpp),
// answers lookups, walks its objects by flags, and keeps the scene-wide trigger, combatant,
// occluder and light lists.
//
// Everything above the scene is reached through its host (XSceneHost.h); a scene without a
// host uses one that does nothing. Failures: a scene file that is missing or of another
// version makes LoadScene answer false; an engine exception inside the load is reported
// through the host and answers false. An area that fails to activate is deactivated again
// and no area is current afterwards. Game thread only.

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/XPath.h"
#include "core/XString.h"
#include "objects/TTrait.h"
#include "objects/XObjectMgr.h"
#include "objects/XTraitCollection.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"
#include "objects/XTraitVector.h"
#include "physics/XSceneGraph.h"
#include "scene/XArea.h"
#include "scene/XLightEnv.h"
#include "scene/XRegion.h"
#include "scene/XSceneCameraTuning.h"
#include "scene/XSceneDrawQueues.h"
#include "scene/XSceneHost.h"
#include "scene/XSceneRenderScene.h"
#include "scene/XSceneViewport.h"

struct XResourcePathState;
class XSceneLightList;
class XPlacedObjectMesh;
class XShadowMap;

// Walk flags of the scene (see ForEachObject).
constexpr uint32_t WALK_PARTY = 0x01;             // the party, then the global camera
constexpr uint32_t WALK_CURRENT_AREA = 0x04;
constexpr uint32_t WALK_SCREENS = 0x10;           // the HUD screens, then the front ends
constexpr uint32_t WALK_WHOLE_SCENE = 0x20;
constexpr uint32_t WALK_SPAWNED = 0x100;          // the spawn managers
constexpr uint32_t WALK_INTERFACE_SCREEN = 0x800; // the interface's current screen

// Flags of SetCurrentArea.
enum XAreaChangeFlags : int {
    AREA_CHANGE_RESTART = 0x02,
};

// The scene's base: a scene object with the abstract initialisation. It answers the scene
// object's type id.
class XSceneBase : public XSceneObject {
public:
    virtual void Initialize() = 0;
};

class XScene : public XSceneBase {
    QDV_DECLARE_TYPE(XScene, TypeId::XScene)

public:
    static constexpr int kHitEffectCount = 13;
    static constexpr const char* kSceneFileName = "Scene.bin";

    XScene();
    ~XScene() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // the scene and its collaborators
    // The scene the engine runs (g_pScene), or null.
    static XScene* Current();
    // The current scene's host, or one that does nothing.
    static XSceneHost& Host();
    void SetHost(XSceneHost* host) { m_host = host; }
    XSceneHost& GetHost() const;
    // The objects of the party and of the main-camera settings; null restores the stand-ins.
    void SetParty(XObjectMgr* party);
    void SetMainCamera(XSceneObject* camera);
    XObjectMgr& GetParty() const { return *m_party; }
    XSceneObject& GetMainCamera() const { return *m_mainCamera; }
    // The light lists the scene fills (g_pSceneLightList unless set).
    void SetLightList(XSceneLightList* lights) { m_lightList = lights; }
    XSceneLightList* GetLightList() const;
    // The path of 'relative' in the scene folder of the resource manager's path state; false
    // for a name that would leave the folder.
    static bool GetSceneFilePath(XPath& out, const char* relative);

    // virtual operations of the scene, in slot order
    void Initialize() override;
    virtual bool ReleaseArea() { return SetCurrentArea(nullptr, 0); }
    virtual bool LoadScene();
    virtual void DrawObjects();
    virtual void RenderList(int flags, int kind) { (void)flags; (void)kind; }
    virtual void DrawDeferredItems();
    virtual void RunInterfaceFrame();
    // One frame of 'screen' alone over its 'underlay' (may be null), drawn and shown, with
    // nothing updated: the loading screen between the slices of an area's unseen first frame.
    void DrawScreenFrame(XSceneObject* underlay, XSceneObject* screen);

    // the scene object
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    void OnTraitChanged(void* member) override;
    void Activate() override;
    void Update() override;
    bool ForEachObject(XObjectCallback callback, void* userData, uint32_t flags, int typeId) override;

    // start-up and areas
    void Start();
    bool SetCurrentArea(XArea* area, int flags);
    // Every object of the area back as its file placed it: traits applied again, reset, and a
    // placed mesh that lost its collidable given a new one (as a restart does).
    void RestoreAreaObjects(XArea* area);
    void LoadSingleRegion();
    void ClearSpawned();
    void RemoveAllIGCTimers();
    XArea* GetCurrentArea() const { return m_currentArea; }
    XRegionBase* GetCurrentRegion() const { return m_currentRegion; }
    XSkyBox* GetSkyBox() const { return m_skyBox; }
    // The physics world of the scene, made with it; null when it has none.
    XSceneGraph* GetSceneGraph() const { return m_sceneGraph.Get(); }
    // Replaces the scene graph (tests install one over their own physics system).
    void SetSceneGraph(XSceneGraph* graph) { m_sceneGraph.Reset(graph); }
    XFogObject* GetFog() const { return m_fog; }
    // The player camera's tuning traits.
    XSceneCameraTuning GetCameraTuning() const;
    // The timed zoom's ramp fractions ("Cam.First Person.Timed Zoom.Lerp In Pct" and "... Out Pct").
    float GetZoomLerpIn() const { return m_zoomLerpIn.Get(); }
    float GetZoomLerpOut() const { return m_zoomLerpOut.Get(); }

    // lookups: regions in list order, then each region's areas in list order
    XArea* FindArea(const char* name) const;
    XArea* GetAreaByIndex(int index) const;
    int FindAreaIndex(const char* name) const;
    int GetAreaIndex(const XAreaBase* area) const;
    XRegionBase* FindRegion(const char* name) const;
    int FindRegionIndex(const char* name) const;
    int GetRegionIndex(const XRegionBase* region) const;
    XSceneObject* FindTemplate(const char* name) const;
    // The first object of the whole scene (hidden ones too) whose name is 'name', case and all;
    // null for an empty name or none.
    XSceneObject* FindSceneObject(const char* name);

    // script functions
    // "GotoArea": the name the game manager changes to; one that would leave the scene folder
    // is refused (false) and the previous name stays.
    bool GotoArea(const char* name);

    // the scene-wide lists
    void RebuildLightLists();
    // The trigger and combatant lists (the scene refresh).
    void RefreshLists();
    void RebuildOccluders();
    const TArray<XSceneObject*>& GetTriggers() const { return m_triggers; }
    // "Trigger.Hysteresis.Dist": the squared distance an object moves before the trigger that
    // last reported it tests it again.
    float GetTriggerHysteresis() const { return m_triggerHysteresis.Get(); }
    // Degrees: the steepest climb walkers take (actors may set their own).
    int GetMaxInclineAngle() const { return m_maxInclineAngle.Get(); }
    const TArray<XSceneObject*>& GetCombatants() const { return m_combatants; }
    const TArray<XSceneObject*>& GetOccluders() const { return m_occluders; }
    // The placed meshes that a walk of the party, the spawn managers and the current area (with
    // sub-managers) reaches, in the walk's order. Kept between calls and gathered again once an
    // object joined or left a manager, a placed mesh was destroyed, or the area, the party or
    // the global camera changed; valid until the next such change.
    const TArray<XPlacedObjectMesh*>& GetReachableMeshes();
    // True when a visible occluder of the list hides the sphere from the camera its planes
    // were built for (at the start of this frame's world update).
    bool IsSphereOccluded(const Vec3& centre, float radius) const;

    // the embedded managers
    XMultiFileObjectMgr& GetRegions() { return m_regions; }
    XObjectMgr& GetHudScreens() { return m_hudScreens; }
    // Makes the text batch's fonts from "Font.Name" (once) and gives it the italic slant;
    // the HUD screens' load and the engine's load after the scene call it.
    void InitFonts();
    const XString& GetFontName(int index) const { return m_fontNames[index]; }
    void SetFontName(int index, const char* name) { m_fontNames[index] = XString(name ? name : ""); }
    XObjectMgr& GetFrontEnds() { return m_frontEnds; }
    // The menu texts' normal, selected and disabled colours.
    uint32_t GetMenuTextNormal() const { return m_menuTextNormal.Get().value; }
    uint32_t GetMenuTextSelected() const { return m_menuTextSelected.Get().value; }
    uint32_t GetMenuTextDisabled() const { return m_menuTextDisabled.Get().value; }
    // The menu music cue of "UI Music" slot 'index' (0..3); null outside the slots.
    const char* GetUiMusic(int index) const
    {
        return index >= 0 && index < 4 ? m_uiMusic[index].GetText() : nullptr;
    }
    XObjectMgr& GetTemplates() { return m_templates; }
    // The scene's "Control Sets", in file order; the first is the default.
    const TList<TAutoPtr<XFileObjectTyped>>& GetControlSets() const { return m_controlSets.Get(); }
    // Tools fill the list before the scene is saved.
    TList<TAutoPtr<XFileObjectTyped>>& GetControlSets() { return m_controlSets.Get(); }
    XLightEnv& GetHudLights() { return m_hudLights; }
    XObjectMgr& GetWorldSpawnMgr() { return m_worldSpawn; }
    XObjectMgr& GetAttachedSpawnMgr() { return m_attachedSpawn; }
    const XHitEffect& GetDefaultHitEffect(int index) const { return m_defaultHitEffects[index]; }
    // The "Footfall Effects" entry of a material type (0 <= index < kHitEffectCount).
    const XHitEffect& GetFootfallEffect(int index) const { return m_footfallEffects[index]; }
    XHitEffect& GetFootfallEffect(int index) { return m_footfallEffects[index]; }

    // loading flags
    void SetLoadingTemplates(bool loading) { m_loadingTemplates = loading; }
    bool IsLoadingTemplates() const { return m_loadingTemplates; }
    void SetLoadAllRegions(bool all) { m_loadAllRegions = all; }
    float GetAnimationLodPixelError() const { return m_lodPixelError; }

    // drawing (XSceneRender.cpp)
    XSceneDrawQueues& GetQueues() { return m_queues; }
    void DoDrawScene();
    void DrawDeferredItem(XRenderItem* record, int pass);
    // The late overlay's records into their sorted list, far to near.
    void SortDeferredDraws();
    // A HUD manager or a menu screen; anything else answers false and draws nothing. True when
    // a HUD dialog was drawn.
    bool DrawScreen(XSceneObject* screen);
    // The world, its HUDs and the interface over it. Without 'present' the frame stays in the
    // back buffer, which the next frame clears: a frame drawn only so that the device has built
    // what drawing it needs.
    void RenderWorld(bool present = true);
    // Sets the frame's objects up again and draws the lists of 'mask' in pass 'kind' (the
    // shadow maps' and the ambient-occlusion depth pass).
    void RenderPass(int mask, int kind);
    void RunSecondaryPass();
    bool IsDrawingHud() const { return m_drawingHud; }
    // The interface sets it while it draws its screens.
    void SetDrawingHud(bool drawing) { m_drawingHud = drawing; }
    bool IsSecondaryPass() const { return m_secondaryPass; }
    void RequestGlow() { m_glowThisFrame = true; }
    bool DrawsLights() const { return m_drawLights; }
    void SetDrawLights(bool draw) { m_drawLights = draw; }
    bool IsStaticShadowMapDone() const { return m_staticShadowDone; }
    // The extra views drawn after the main one, in the order added.
    XSceneViewport& AddViewport(const XSceneViewport& viewport);
    // The viewport of that id, or null.
    XSceneViewport* FindViewport(int id);
    void RemoveViewport(int id);
    const TArray<XSceneViewport>& GetViewports() const { return m_viewports; }
    // Each enabled viewport whose camera is there: that camera current, the device viewport
    // set from its rectangle and cleared, the scene drawn again; then the full screen again.
    void DrawViewports();
    // The shadow map being drawn; null outside its pass.
    XShadowMap* GetCurrentShadowMap() const { return m_currentShadowMap; }
    void SetCurrentShadowMap(XShadowMap* map) { m_currentShadowMap = map; }
    // The interface colour of "UI Colors" at 'index' (0..3); 0 outside.
    uint32_t GetUIColor(int index) const
    {
        return index >= 0 && index < 4 ? m_uiColors[index].value : 0u;
    }
    // What the rendering core asks of the scene (g_pRenderScene while a frame is drawn).
    XSceneRenderScene& GetRenderScene() { return m_renderScene; }

protected:
    // Hands a run of opaque records that share their one effect to that effect: a kind that
    // batches draws as many as it can in one call (RenderObjs), the rest record by record.
    virtual void DrawEffectRun(XRenderItem* const* records, int count, int kind);
    // The effects before and after the records being drawn, for effects that skip redundant
    // state changes; 'last' marks the last record.
    void SetNeighbourEffects(const XEffect* previous, const XEffect* next, bool last);
    // The text drawn so far reaches the device.
    static void FlushTextBatch();

    void RunTriggerPass();
    // The scene's body after its attribute table: the discarded region list and the region
    // manager.
    void LoadRegionList(XFile& stream);
    void SaveRegionList(XFileBuffer& buffer) const;

    XTraitColorDWord m_menuTextNormal;
    XTraitColorDWord m_menuTextSelected;
    XTraitColorDWord m_menuTextDisabled;
    XTraitFloat m_italicSlantAngle;
    XTraitUInt m_debugWs;
    XTraitString m_debugText;
    XTraitColorArrayFixed<4> m_uiColors;
    XTraitStringArrayFixed<4> m_uiMusic;
    XTraitFloat m_triggerHysteresis;
    XTraitStructArrayFixed<XHitEffect, kHitEffectCount> m_defaultHitEffects;
    XTraitStructArrayFixed<XHitEffect, kHitEffectCount> m_footfallEffects;
    XTraitStringArrayFixed<12> m_fontNames;
    XTraitbool m_firstPersonEnable;
    XTraitFloat m_collisionRadius;
    XTraitFloat m_thirdPersonDolly;
    XTraitFloat m_firstPersonDolly;
    XTraitbool m_collisionEnable;
    XTraitAngle m_angleLowBound;
    XTraitAngle m_angleHighBound;
    XTraitVec2 m_firstPersonSpeed;
    XTraitVec2 m_thirdPersonSpeed;
    XTraitFloat m_followSpeed;
    XTraitFloat m_resetSpeed;
    XTraitAngle m_deadZoneFront;
    XTraitAngle m_deadZoneBehind;
    XTraitFloat m_lerpFromFirst;
    XTraitFloat m_thirdPersonOffsetZ;
    XTraitFloat m_firstPersonOffsetZ;
    XTraitFloat m_playerHeadOffsetZ;
    XTraitFloat m_dollyInSpeed;
    XTraitFloat m_dollyOutSpeed;
    XTraitFloat m_lookAtWidth;
    XTraitFloat m_eyeWidth;
    XTraitFloat m_zoomLerpIn;
    XTraitFloat m_zoomLerpOut;
    XTraitFloat m_yawBoost;
    XTraitFloat m_yawBoostTime;
    XTraitFloat m_sensitivity;
    XTraitFloat m_snapSensitivity;
    XTraitbool m_smoothController;
    XTraitFloat m_flySpeed;
    XTraitInt m_maxInclineAngle;
    XTraitFloat m_lodPixelError;
    XTraitbool m_animationLod;
    XTraitList<XFileObjectTyped> m_controlSets;

    XSceneObject* m_mainCamera;
    XObjectMgr* m_party;
    XLightEnv m_hudLights;
    XObjectMgr m_templates;
    XObjectMgr m_hudScreens;
    XObjectMgr m_frontEnds;
    XMultiFileObjectMgr m_regions;
    XObjectMgr m_worldSpawn;
    XObjectMgr m_attachedSpawn;

    XRegionBase* m_currentRegion = nullptr;
    XArea* m_currentArea = nullptr;
    XSkyBox* m_skyBox = nullptr;
    XFogObject* m_fog = nullptr;
    TArray<XSceneObject*> m_triggers;
    TArray<XSceneObject*> m_combatants;
    TArray<XSceneObject*> m_occluders;
    struct ReachableMeshes {
        TArray<XPlacedObjectMesh*> meshes;
        uint64_t treeRevision = 0;
        const void* area = nullptr;
        const void* party = nullptr;
        const void* globalCamera = nullptr;
        bool gathered = false;
    } m_reachable;
    bool m_triggerPass = false;
    XSceneDrawQueues m_queues;
    XSceneRenderScene m_renderScene{*this};

    XSceneHost* m_host = nullptr;
    TAutoPtr<XSceneGraph> m_sceneGraph;
    XSceneLightList* m_lightList = nullptr;
    bool m_loadingTemplates = false;
    bool m_loadAllRegions = false;
    bool m_drawLights = false;
    bool m_drawingHud = false;
    bool m_secondaryPass = false;
    bool m_glowThisFrame = false;
    bool m_staticShadowDone = false;
    XShadowMap* m_currentShadowMap = nullptr;
    TArray<XSceneViewport> m_viewports;
    const XEffect* m_previousEffect = nullptr;
    const XEffect* m_nextEffect = nullptr;
    bool m_lastRecord = false;

private:
    XSceneObject m_defaultMainCamera;
    XObjectMgr m_defaultParty;
};
