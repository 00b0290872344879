#pragma once
// The normal-map effect ("Effect Type" 3, file "NormalMap"): its class, parameter block, copy
// on write and drawing. Render draws one part: the first pass with up to two lights (the
// shadowed one first), further additive passes of up to four lights each, then a fog pass when
// the area has fog. RenderObjs draws a batch of consecutive single-material items of this
// effect type pass by pass, setting the per-material values only when the block changes.
// RenderGlow draws the glow mask, or a translucent occluder in black. Techniques "Normal",
// "GlowMask" and "Black"; the rest of the file's semantics are set as XEffectSteps.h says.
// Game thread only.

#include "core/TArray.h"
#include "core/XColor.h"
#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "render/TEffect.h"
#include "render/XEffectRecord.h"

class XRenderLight;
class XRenderableMesh;
class XTextureBase;
struct XEffectHandles;
struct XRenderItem;

// A group of render items the batched normal-map drawing puts together.
struct XNormalMapGroup {
    XRenderItem* const* items = nullptr;
    int count = 0;
};

class XEffect_NormalMap_Shared : public XEffectShared {
public:
    XEffect_NormalMap_Shared();
    XEffect_NormalMap_Shared(const XEffect_NormalMap_Shared&) = delete;
    XEffect_NormalMap_Shared& operator=(const XEffect_NormalMap_Shared& other);

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitEnum<SPECULAR_TYPE> specularType;
    XTraitInt alphaRef;
    XTraitbool twoSided;
    XTraitbool decal;
    XTraitbool modulatedBlending;
    XTraitEnum<EMinMagFilterType> minFilter;
    XTraitEnum<EMinMagFilterType> magFilter;
    XTraitEnum<EMipFilterType> mipFilter;
    XTraitFloat lodBias;
    XTraitString detailTextureName;
    XTraitFloat detailScaleU;
    XTraitFloat detailScaleV;
    XTraitEnum<EAnimationUVType> animType;
    XTraitFloat animSpeed;
    XTraitInt animTilesU;
    XTraitInt animTilesV;
    XTraitString envMapTextureName;
    XTraitFloat envMapReflection;
    XTraitbool envMapMaskUseSpecular;
    XTraitFloat envMapRefractionIndex;
    XTraitbool glowEnable;
    XTraitbool glowOcclusion;
    XTraitString glowTextureName;
    XTraitFloat glowBright;
    XTraitbool glowOnly;
    XTraitbool emissiveUseGlowMask;
    XTraitFloat emissiveBright;
    XTraitFloat fogScale;
    XTraitbool normalFogUseLocal;
    XTraitFloat normalFogNear;
    XTraitFloat normalFogRange;

    XTextureBase* textures[4] = {};  // diffuse, normal, specular, detail
    XTextureBase* envMapTexture = nullptr;
    XTextureBase* glowTexture = nullptr;
};

class XEffect_NormalMap : public TEffectAnimated<XEffect_NormalMap, XEffect_NormalMap_Shared> {
    QDV_DECLARE_TYPE(XEffect_NormalMap, TypeId::XEffect_NormalMap)

public:
    void SetTexture(XTextureBase* texture, int slot) override;
    // Slot 3 is "Detail texture filename" when it is set.
    const char* GetTextureName(int index) const override;
    void LoadTextures(int pathKind) override;
    void Render(XRenderItem& item, XRenderableMesh& mesh, int part) override;
    void RenderGlow(XRenderItem& item, XRenderableMesh& mesh, int part) override;
    int RenderObjs(XRenderItem* const* list, int index, int count) override;

    // One item as a pass sees it: its lights (strongest first), ambient, shadow flag and
    // vertex technique, gathered once for every pass.
    struct Prepared {
        XRenderItem* item = nullptr;
        XRenderableMesh* mesh = nullptr;
        int part = 0;
        TArray<const XRenderLight*> lights;
        XColorFloat ambient;
        bool shadowed = false;
        int vertexTechnique = 0;
    };

    // 1 pass for up to 2 lights, else (n + 1) / 4 + 1: the first carries 2, the others 4.
    static int GetPassCount(int lights);
    // The Fresnel reflectance at normal incidence for a refraction index n: with k = 1 / n,
    // (1 - k)^2 / (k + 1)^2.
    static float GetRZero(float refractionIndex);
    // The skinning index (5 more when shadowed), or 10 plus it with the block flag.
    int GetVertexTechnique(const XRenderableMesh& mesh, bool shadowed) const;
    // The specular variant (1 map, 2 normal-map alpha, else 0), plus 3 when shadowed and 6
    // beyond the normal fog in the first and the fog pass; 12 with the block flag.
    int GetPixelTechnique(bool firstOrFogPass, bool shadowed, bool beyondNormalFog) const;
    // The normal fog's start and length for an item of that radius; true when the item lies
    // beyond it.
    bool GetNormalFog(const XRenderItem& item, float& nearDistance, float& range) const;
    void Prepare(Prepared& out, XRenderItem& item, XRenderableMesh& mesh, int part) const;
    void SetMaterialParameters(const XEffectHandles& h) const;
    // False when the item is not drawn in this pass.
    bool SetObjectParameters(const XEffectHandles& h, Prepared& item, int pass, bool fogPass);
    // The lights of pass 'pass' into the light slots; the fog pass writes none.
    static void SetPassLights(const XEffectHandles& h, const Prepared& item, int pass, bool fogPass);
    const char* GetGlowTextureName() const override { return shared->glowTextureName.Get().GetText(); }
    const char* GetEnvMapTextureName() const override { return shared->envMapTextureName.Get().GetText(); }
    bool HasAlphaTexture() const override;
    bool IsGlowEnabled() const override { return shared->glowEnable; }

    // helpers of the batched drawing
    // The largest count among the groups; 0 for none.
    static int GetLargestGroupCount(const XNormalMapGroup* groups, int groupCount);
    // Whether the item after 'cursor' (before 'end') has exactly one material, whose effect
    // uses this effect's block.
    bool NextItemSharesBlock(XRenderItem* const* cursor, XRenderItem* const* end) const;

    static XEffectRecord& Record();
    static void LoadEffect() { Record().Load(); }
    static void ReleaseEffect() { Record().Release(); }
};
