#pragma once
// The screen-refraction effect ("Effect Type" 5, file "ScreenRefraction"): objects that bend
// the picture behind them, drawn in the scene's deferred steps. Its block holds the traits
// below, four texture slots (0 diffuse, 1 normal, 2 specular, 3 detail) and the environment
// cube texture. It draws no glow mask and no depth, and always counts as having alpha.
// Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "render/TEffect.h"
#include "render/XEffectRecord.h"

class XTextureBase;

class XEffect_ScreenRefraction_Shared : public XEffectShared {
public:
    XEffect_ScreenRefraction_Shared();
    XEffect_ScreenRefraction_Shared(const XEffect_ScreenRefraction_Shared&) = delete;
    XEffect_ScreenRefraction_Shared& operator=(const XEffect_ScreenRefraction_Shared& other);

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitInt alphaRef;
    XTraitEnum<SPECULAR_TYPE> specularType;
    XTraitbool twoSided;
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
    XTraitFloat envMapRefractionIndex;
    XTraitFloat fogScale;
    XTraitFloat refractionIndex;
    XTraitFloat translucency;

    XTextureBase* textures[4] = {};
    XTextureBase* envMapTexture = nullptr;
};

class XEffect_ScreenRefraction
    : public TEffectAnimated<XEffect_ScreenRefraction, XEffect_ScreenRefraction_Shared> {
    QDV_DECLARE_TYPE(XEffect_ScreenRefraction, TypeId::XEffect_ScreenRefraction)

public:
    void SetTexture(XTextureBase* texture, int slot) override;
    // Slot 3 reads "Detail texture filename" when it is set.
    const char* GetTextureName(int index) const override;
    const char* GetEnvMapTextureName() const override { return shared->envMapTextureName.Get().GetText(); }
    void LoadTextures(int pathKind) override;
    bool HasAlphaTexture() const override { return true; }
    void RenderGlow(XRenderItem&, XRenderableMesh&, int) override {}
    void RenderDepth(XRenderItem&, XRenderableMesh&, int) override {}
    int IsScreenRefraction() const override { return 1; }

    static XEffectRecord& Record();
    static void LoadEffect() { Record().Load(); }
    static void ReleaseEffect() { Record().Release(); }
};
