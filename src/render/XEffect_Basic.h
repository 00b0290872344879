#pragma once
// The basic effect ("Effect Type" 0, file "BasicHLSL"): the default lit material effect. Its
// block holds the traits below and the diffuse and second texture slots; the drawing of its
// main and glow passes is the basic effect's own (Render, RenderGlow). Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "render/TEffect.h"
#include "render/XEffectRecord.h"

class XTextureBase;

// The parameters "BasicHLSL" is asked for, which "SimpleHLSL" has too.
extern const char* const kBasicEffectParameters[];
extern const int kBasicEffectParameterCount;

class XEffect_Basic_Shared : public XEffectShared {
public:
    XEffect_Basic_Shared();
    XEffect_Basic_Shared(const XEffect_Basic_Shared&) = delete;
    XEffect_Basic_Shared& operator=(const XEffect_Basic_Shared& other);

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitInt alphaRef;
    XTraitbool additiveBlend;
    XTraitbool twoSided;
    XTraitbool lit;
    XTraitEnum<EMinMagFilterType> minFilter;
    XTraitEnum<EMinMagFilterType> magFilter;
    XTraitEnum<EMipFilterType> mipFilter;
    XTraitFloat lodBias;
    XTraitEnum<EAnimationUVType> animType;
    XTraitFloat animSpeed;
    XTraitInt animTilesU;
    XTraitInt animTilesV;
    XTraitbool glowEnable;
    XTraitbool glowOcclusion;
    XTraitFloat glowBright;
    XTraitbool glowOnly;
    XTraitFloat emissiveBright;
    XTraitFloat fogScale;

    XTextureBase* diffuseTexture = nullptr;
    XTextureBase* secondTexture = nullptr;
};

class XEffect_Basic : public TEffectAnimated<XEffect_Basic, XEffect_Basic_Shared> {
    QDV_DECLARE_TYPE(XEffect_Basic, TypeId::XEffect_Basic)

public:
    // slot 0 the diffuse texture, slot 3 the second slot; others ignored
    void SetTexture(XTextureBase* texture, int slot) override;
    void LoadTextures(int pathKind) override;
    bool HasAlphaTexture() const override;
    bool IsGlowEnabled() const override { return shared->glowEnable; }

    static XEffectRecord& Record();
    static void LoadEffect() { Record().Load(); }
    static void ReleaseEffect() { Record().Release(); }
};
