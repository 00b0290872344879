#pragma once
// XEffect, what every material draws through: an object that owns nothing but a pointer to a
// reference-counted parameter block of its kind (TEffect.h) and, for most kinds, a
// texture-coordinate animation. Each kind has one device effect, loaded from its effect file
// (XEffectFile.h) and shared by every instance, with its handles looked up once
// (XEffectRecord.h).
//
// Kinds by "Effect Type" (EFFECT_TYPE, the material's trait):
//   0 Basic 204 "BasicHLSL"       3 NormalMap 89 "NormalMap"              6 Fur 160 "Fur"
//   1 Simple 85 "SimpleHLSL"      4 RefractionMap 90 "RefractionMap"      7 Water 171 "Water"
//   2 ParticleSystem 86 "ParticleSystem"  5 ScreenRefraction 91 "ScreenRefraction"
//   8 MultiMap 177 "MultiMap"
//
// This class also holds what all kinds share: loading and releasing every kind's effect with
// the graphics object, the full-screen quad, light selection for lit effects, texture loading
// into blocks, and the sampler filter mapping. Game thread only.

#include "core/TArray.h"
#include "core/XColor.h"
#include "core/XVector.h"
#include "objects/XFileObjectTyped.h"

class GfxEffect;
class XAnimationUV;
class XEffectRecord;
class XEffectShared;
class XEffectPartRenderer;
class XMaterial;
class XRenderableMesh;
class XRenderLight;
class XTextureBase;
struct XRenderItem;

constexpr int kEffectKindCount = 9;
constexpr int kTextureNameSlots = 4;

// What lives and dies with the device's effects above the rendering core (the shadow maps and
// the post-processing passes): made after every kind's effect, released before them, and
// released and made again around a device reset.
class XDeviceEffectSet {
public:
    virtual ~XDeviceEffectSet() = default;
    virtual void Create() = 0;
    virtual void Release() = 0;
};

class XEffect : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XEffect, TypeId::XEffect)

public:
    XEffect() = default;
    XEffect(const XEffect& other) : XFileObjectTyped(other), owner(other.owner) {}
    XEffect& operator=(const XEffect&) = delete;

    // The effect's values live in its parameter block, which the kind loads.
    void Load(XFile&) override {}

    // texture names, kept in the owning material's shared data
    // Slot 0..3; a higher slot is ignored; null stores the empty string.
    virtual void SetTextureName(const char* name, int index);
    // A slot above 3 reads slot 0; empty without an owner.
    virtual const char* GetTextureName(int index) const;
    virtual const char* GetGlowTextureName() const { return nullptr; }
    virtual const char* GetEnvMapTextureName() const { return nullptr; }
    virtual void SetTexture(XTextureBase* /*texture*/, int /*slot*/) {}
    // (Re)loads every texture the material and the block name, from that resource path kind.
    virtual void LoadTextures(int /*pathKind*/) {}

    // the four render kinds: 0 main, 1 glow mask, 2 ambient-occlusion depth, 3 shadow map
    virtual void Render(XRenderItem& /*item*/, XRenderableMesh& /*mesh*/, int /*part*/) {}
    virtual void RenderGlow(XRenderItem& /*item*/, XRenderableMesh& /*mesh*/, int /*part*/) {}
    // Hand the part to the pass that is drawing depth or the shadow map, when there is one.
    virtual void RenderDepth(XRenderItem& item, XRenderableMesh& mesh, int part);
    virtual void RenderShadow(XRenderItem& item, XRenderableMesh& mesh, int part);
    // Draws the main pass of list[index] and of the items after it (before 'count') that it
    // can batch with, and answers the index of the last item drawn; -1 for a kind that draws
    // one item at a time through its owner (the caller then does).
    virtual int RenderObjs(XRenderItem* const* /*list*/, int /*index*/, int /*count*/) { return -1; }

    // the parameter block
    // A new effect of the same kind sharing this one's block.
    virtual XEffect* Clone() const { return new XEffect(*this); }
    virtual XEffectShared* GetShared() const { return nullptr; }
    virtual bool IsShared() const { return false; }
    // Gives the effect a private copy of a shared block (copy on write).
    virtual void MakeUnique() {}
    virtual bool HasAlphaTexture() const { return false; }
    virtual bool IsGlowEnabled() const { return false; }
    virtual bool GetSharedFlag() const { return false; }
    virtual void SetSharedFlag(bool) {}
    virtual void ResetUVAnimation() {}
    virtual XAnimationUV* GetUVAnimation() { return nullptr; }
    // Answers 1 for the screen-refraction kind.
    virtual int IsScreenRefraction() const { return 0; }

    XMaterial* GetOwner() const { return owner; }
    void SetOwner(XMaterial* material) { owner = material; }

    // kinds
    // A new effect of type 0..8; null for a kind above the rendering core that has not
    // entered itself yet.
    static XEffect* CreateEffectOfType(int effectType);
    // Enters a kind that lives above the rendering core (the particle system).
    static void RegisterKind(int effectType, int typeId, XEffect* (*create)(), XEffectRecord& (*record)());
    static int GetEffectTypeId(int effectType);
    // The effect type of a kind's type id; -1 for an id that is no effect kind.
    static int GetEffectTypeOfId(int typeId);
    static const char* GetEffectFileName(int effectType);
    // The named effect made on g_pGfxDevice with its first valid technique (XEffectFile.h says
    // where it is read from and how a failure is reported); throws QDV_EXCEPTION_TYPE 1.
    static GfxEffect* LoadEffectFile(const char* name);

    // lifecycle with the graphics object
    // Loads every kind's effect in order (basic, simple, particle system, normal map,
    // refraction map, screen refraction, fur, water, multi-map), then the full-screen quad.
    // Throws QDV_EXCEPTION_TYPE 1 when an effect file is missing or bad.
    static void LoadAllEffects();
    static void ReleaseAllEffects();
    // Default-pool objects go before a device reset and come back after it.
    static void OnDeviceLost();
    static void OnDeviceReset();
    // Vertex format 2, the quad on stream 0 (stride 24), a two-triangle strip. The quad is
    // made again first when it is missing.
    static void DrawFullScreenQuad();
    static bool HasFullScreenQuad();

    // lights
    // Fills 'lights' with up to 'maxCount' lights that reach the sphere, best first, (-1: every
    // candidate) and 'ambient' with the light environment's ambient colour (unchanged without
    // one). The scene (g_pRenderScene) provides environments and the global lists.
    static void CollectLights(const XRenderItem& item, XColorFloat& ambient, TArray<const XRenderLight*>& lights,
                              int maxCount, const Vec3& centre, float radius);

    // textures into a block's slot: an empty name clears it; one leading backslash is dropped.
    static void LoadTexture(XTextureBase** slot, const char* name, int pathKind);
    static void LoadCubeTexture(XTextureBase** slot, const char* name, int pathKind);

    // sampler filters: EMinMagFilterType / EMipFilterType to the device filter numbers
    static uint32_t ToD3DMinMagFilter(int filter);
    static uint32_t ToD3DMipFilter(int filter);

    // The passes the framework hands render kinds 2 and 3 to (set by their owners).
    static XEffectPartRenderer* s_pDepthRenderer;
    static XEffectPartRenderer* s_pShadowRenderer;
    // The set the effect lifecycle above makes and releases (set by its owner), or null.
    static XDeviceEffectSet* s_pDeviceEffects;

protected:
    XMaterial* owner = nullptr;
};
