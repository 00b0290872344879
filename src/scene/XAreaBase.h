#pragma once
// XAreaBase, one playable level: its terrains, lights, placed objects (the "Objects"
// container), the container of objects spawned at run time, start positions, optional sky box
// and fog, camera and post-processing settings, and the resource group its content loads
// into. An area is loaded with its region but activated only when it becomes current:
// activation opens its resource group, loads its lightmaps and resources (from the region's
// content archive when the region names one) and its script, and activates what it holds;
// deactivation releases all of it unless the area keeps its resources resident. An area whose
// group still holds resources counts as activated already.
//
// Its record: the name, the members (most derived class first), then the one string of the
// text-file support (read and discarded). Game thread only.

#include "core/XPath.h"
#include "core/XString.h"
#include "objects/TTrait.h"
#include "objects/XContainer.h"
#include "objects/XFileObjectMgr.h"
#include "objects/XTraitCollection.h"
#include "objects/XTraitVector.h"
#include "resources/XResourceGroup.h"
#include "scene/XSkyBox.h"

class XRegionBase;

// Walk flags that areas read.
constexpr uint32_t WALK_CURRENT_REGION = 0x40;  // also: an invisible area ends its branch
constexpr uint32_t WALK_AREA_ONLY = 0x80;       // the area itself, nothing it holds

class XAreaBase : public XSceneObject, public XObjectMgrTextFileSupport {
    QDV_DECLARE_TYPE(XAreaBase, TypeId::XAreaBase)

public:
    XAreaBase();
    ~XAreaBase() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    void PostLoad() override;

    void Activate() override;
    void Deactivate() override;
    void Update() override;
    void PostUpdate() override;
    void SetupPrimitives() override;
    bool ForEachObject(XObjectCallback callback, void* userData, uint32_t flags, int typeId) override;
    virtual bool IsLoading() const { return m_loading; }
    // The area whose activation is running (its objects look up what it holds), or null.
    static XAreaBase* GetActivating() { return s_activating; }
    // The light environment of that name among the area's lights, or null.
    XObjectMgr* FindLightEnv(const char* name);

    // The region this area belongs to (its parent manager), or null.
    XRegionBase* GetRegion() const;
    // The name the region file gave for this area's file ("Dock\"); its folder inside the
    // region's folder.
    const char* GetFileName() const { return m_fileName.GetText(); }
    void SetFileName(const char* name) { m_fileName = name; }
    // The scene folder's path of the area's folder (the region's file name, then the area's).
    bool GetFolderPath(XPath& out) const;

    XObjectMgr& GetTerrains() { return m_terrains; }
    XObjectMgr& GetLights() { return m_lights; }
    XContainer& GetObjects() { return m_objects; }
    XContainer& GetSpawnContainer() { return m_spawn; }
    // The start positions (an XAreaPositions, whose class the camera layer builds and the
    // type-id factory makes); null when no maker is registered.
    XSceneObject* GetPositions() const { return m_positions.Get(); }
    XSkyBox* GetSkyBox() const { return m_skyBox.Get().Get(); }
    XFogObject* GetFog() const { return m_fog.Get().Get(); }
    // Takes the sky box or fog object (replacing and deleting the one held).
    void SetSkyBox(XSkyBox* sky) { m_skyBox.Get().Reset(sky); }
    void SetFog(XFogObject* fog) { m_fog.Get().Reset(fog); }
    XResourceGroup& GetResourceGroup() { return m_group; }
    XColorDWord GetBackgroundColor() const { return m_backgroundColor; }
    bool KeepsResident() const { return m_keepResident; }
    void* GetEnvironmentMap() const { return m_environmentMap; }
    uint32_t GetEnvironmentMapHash() const { return m_environmentMapHash; }

private:
    XTraitColorDWord m_backgroundColor;
    XTraitString m_environmentMapName;
    XTraitbool m_dynGammaEnable;
    XTraitFloat m_dynGamma;
    XTraitFloat m_dynBrightness;
    XTraitFloat m_dynContrast;
    XTraitbool m_keepResident;
    XTraitbool m_preloadNextArea;
    XTraitFloat m_splitScreenFadeDist;
    XTraitPtr<XSkyBox> m_skyBox;
    XTraitPtr<XFogObject> m_fog;
    XObjectMgr m_terrains;
    TAutoPtr<XSceneObject> m_positions;
    XObjectMgr m_lights;
    XContainer m_objects;
    // The player camera takes over the render settings below.
    friend class XCameraGlobal;
    XTraitbool m_hdrEnable;
    XTraitFloat m_hdrBloomScale;
    XTraitFloat m_hdrHotLevel;
    XTraitFloat m_hdrBlendRatio;
    XTraitbool m_glowEnable;
    XTraitFloat m_glowBloom;
    XTraitFloat m_glowScale;
    XTraitFloat m_glowBlendRatio;
    XTraitbool m_glowTransparentOcclusion;
    XTraitFloat m_normalFogNear;
    XTraitFloat m_normalFogRange;
    XTraitFloat m_nearClip;
    XTraitFloat m_farClip;

    XContainer m_spawn;
    XResourceGroup m_group;
    void* m_environmentMap = nullptr;
    uint32_t m_environmentMapHash = 0;
    XString m_fileName;
    bool m_loading = false;
    static inline XAreaBase* s_activating = nullptr;
};
