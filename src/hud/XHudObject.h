#pragma once
// XHudObject, a 3D mesh shown as part of a HUD (gauges, dials, icons): a placed object with its
// own clone of a mesh of the global mesh table, an animation controller over it, a timed fade,
// and the texture offset and atlas cell of its mesh parts' UV animations. It carries HUD logics
// like every interface element. Orthographic objects are laid out on the 1280 x 720 virtual
// screen around its centre and converted to back-buffer pixels once, at load.
//
// The clone and the controller exist from activation to deactivation. An atlas cell outside
// the part's grid (or a grid of no columns or rows) selects nothing. Game thread only.

#include "anim/XAnimOwner.h"
#include "core/TAutoPtr.h"
#include "hud/XHudLogic.h"
#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitVector.h"
#include "scene/XFadeState.h"
#include "scene/XPlacedObject.h"

class XAnimController;
class XAnimationUV;
class XMesh;
class XMeshObject;
struct XTileRect;

// Selects the atlas cell (column, row) of a UV animation's grid: its texture rectangle becomes
// that cell's. False, and nothing changed, for a grid of no columns or rows or a cell outside.
bool SelectAtlasCell(XAnimationUV& animation, int32_t column, int32_t row);

// The texture offset of the UV animation of the effect of the material 'material' on the part
// 'part' of 'mesh' (names compared without regard to case); false when any of them is missing.
bool SetPartMaterialUVOffset(XMeshObject* mesh, const char* part, const char* material, float u, float v);

class XHudObject : public XPlacedObject, public XHudLogicMgr, public XAnimOwner {
    QDV_DECLARE_TYPE(XHudObject, TypeId::XHudObject)
    QDV_DECLARE_EVENT_TABLE()

public:
    XHudObject();
    ~XHudObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // the scene-object protocol
    void PostLoad() override;
    void Activate() override;
    void Deactivate() override;
    void DoUpdate() override;
    void Update() override;
    // A skinned mesh's skeleton takes the pose the frame's animation left.
    void PostUpdate() override;
    void SetupPrimitives() override;
    void RenderHudObj() override;
    XMeshObject* GetMeshObject() const override { return m_mesh.Get(); }
    XHudLogicMgr* GetHudLogicMgr() const override { return const_cast<XHudObject*>(this); }
    void InitSpawned(XFileObjectTyped* definition, const XPlacement* placement, bool applyTemplate) override;
    bool IsOrthographic() const override { return m_orthographic.Get(); }

    // the HUD logics
    XHudLogicList& GetLogics() override
    {
        XHudLogic::NoteBehaviorsChanged();
        return m_hudLogics.Get();
    }
    const XHudLogicList& GetLogics() const override { return m_hudLogics.Get(); }

    // animation and fade
    XAnimController* CreateAnimController() override;
    XAnimController* GetAnimController() const { return m_controller.Get(); }
    bool PlayAnimation(const char* name) override;
    bool PlayAnimationId(XAnimId id) override;
    bool PlayAnimationArgs(const XAnimArgs& request) override;
    bool IsAnimating() const override;
    void StopAllAnimations() override;
    float GetFadeAlpha() const override { return m_fade.GetAlpha(); }
    void StartFade(bool fadeIn, float duration) { m_fade.Start(fadeIn, duration, false); }
    const XFadeState& GetFadeState() const { return m_fade; }

    // mesh parts' texture offsets and atlas cells
    void SetMeshUVOffset(XMesh* part, float u, float v);
    void SetSubmeshUVOffset(int part, float u, float v);
    void SetMeshFrame(XMesh* part, int32_t column, int32_t row);
    void SetSubmeshFrame(int part, int32_t column, int32_t row);

    // the HUD manager's visibility store
    bool GetFlymodeVisibility() const { return m_flymodeVisible.Get(); }
    bool GetSavedVisibility() const { return m_savedVisible; }
    void SetSavedVisibility(bool visible) { m_savedVisible = visible; }
    void SetModelName(const char* name) { m_modelName = name; }

    // the animation's view of this object
    XSceneObject* GetAnimEventTarget() override { return this; }
    Mat4 GetAnimWorldMatrix() const override { return GetWorldMatrix(); }
    void SetAnimWorldMatrix(const Mat4&) override {}
    bool IsAnimMoveable() const override { return false; }
    bool AllowsAnimLOD() const override { return false; }
    float GetAnimLODPixelErrorOverride() const override { return 0.0f; }
    bool IsAnimLODKind() const override { return false; }
    bool AlwaysAnimates() const override { return true; }
    bool IsAnimInView() const override { return true; }
    float GetAnimCameraDistance() const override { return 0.0f; }

    // The position (x, y) of an orthographic object converted from the virtual screen around
    // its centre to back-buffer pixels around the centre.
    static Vec3 VirtualToBackBuffer(const Vec3& position, float scaleX, float scaleY, int width, int height,
                                    bool proportionalY);
    // The drawn placement: with the widescreen flag clear, the standard-definition offset is
    // added and the scale multiplied.
    XPlacement DrawPlacement(bool wideScreen) const;

private:
    bool OnHudMessage(XSceneEvent& event);
    // The clone of the table's mesh of "Model.Name" and a controller over it.
    void CreateModel();
    XMesh* SubMesh(int index) const;

    XTraitString m_modelName;
    XTraitEnum<INTERFACE_ALIGN> m_alignX;
    XTraitEnum<INTERFACE_ALIGN> m_alignY;
    XTraitbool m_flymodeVisible;
    XTraitbool m_splitscreenAdjust;
    XTraitPlacement m_horizontalSplitPlacement;
    XTraitVec3 m_standardDefOffset;
    XTraitFloat m_standardDefScale;
    XTraitbool m_orthographic;
    XTraitbool m_proportionalY;
    XTraitList<XHudLogic> m_hudLogics;

    TAutoPtr<XMeshObject> m_mesh;
    TAutoPtr<XAnimController> m_controller;
    XFadeState m_fade;
    bool m_savedVisible = true;
};
