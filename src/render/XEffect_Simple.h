#pragma once
// The simple effect ("Effect Type" 1, file "SimpleHLSL", the default type of a new material):
// the basic effect with a specular term, a detail texture, an environment cube map and a glow
// texture that can also mask the emissive term. Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "render/TEffect.h"
#include "render/XEffectRecord.h"

class XTextureBase;

class XEffect_Simple_Shared : public XEffectShared {
public:
    XEffect_Simple_Shared();
    XEffect_Simple_Shared(const XEffect_Simple_Shared&) = delete;
    XEffect_Simple_Shared& operator=(const XEffect_Simple_Shared& other);

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitInt alphaRef;
    XTraitbool additiveBlend;
    XTraitbool twoSided;
    XTraitbool lit;
    XTraitbool specular;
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
    XTraitbool glowEnable;
    XTraitbool glowOcclusion;
    XTraitString glowTextureName;
    XTraitFloat glowBright;
    XTraitbool glowOnly;
    XTraitbool emissiveUseGlowMask;
    XTraitFloat emissiveBright;
    XTraitFloat fogScale;

    XTextureBase* diffuseTexture = nullptr;
    XTextureBase* detailTexture = nullptr;
    XTextureBase* envMapTexture = nullptr;
    XTextureBase* glowTexture = nullptr;
};

class XEffect_Simple : public TEffectAnimated<XEffect_Simple, XEffect_Simple_Shared> {
    QDV_DECLARE_TYPE(XEffect_Simple, TypeId::XEffect_Simple)

public:
    // slot 0 the diffuse texture, slot 3 the detail texture; others ignored
    void SetTexture(XTextureBase* texture, int slot) override;
    // Slot 3 reads "Detail texture filename" when it is set.
    const char* GetTextureName(int index) const override;
    const char* GetGlowTextureName() const override { return shared->glowTextureName.Get().GetText(); }
    const char* GetEnvMapTextureName() const override { return shared->envMapTextureName.Get().GetText(); }
    void LoadTextures(int pathKind) override;
    bool HasAlphaTexture() const override;
    bool IsGlowEnabled() const override { return shared->glowEnable; }

    // The basic main pass with technique "Simple", specular, detail, environment and the
    // glow mask of the emissive term: lights in groups of four (the first group's pass 0,
    // later ones pass 1 added on top), then the fog pass 2.
    void Render(XRenderItem& item, XRenderableMesh& mesh, int part) override;
    // The glow mask ("GlowMask") of a glowing material, or the black occluder ("Black").
    void RenderGlow(XRenderItem& item, XRenderableMesh& mesh, int part) override;

    static XEffectRecord& Record();
    static void LoadEffect() { Record().Load(); }
    static void ReleaseEffect() { Record().Release(); }
};
