#pragma once
// The normal-map effect ("Effect Type" 3, file "NormalMap"): its class, parameter block and
// copy on write. Its drawing belongs to the special-effects layer, which reaches it through the
// XEffect operations. Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "render/TEffect.h"
#include "render/XEffectRecord.h"

class XTextureBase;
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
