#pragma once
// The fur effect ("Effect Type" 6, file "Fur"): its class, parameter block and copy on write.
// Its drawing, which uses the drawing state below, belongs to the special-effects layer.
// Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitVector.h"
#include "render/TEffect.h"
#include "render/XEffectRecord.h"

#include <cstdint>

class XTextureBase;

class XEffect_Fur_Shared : public XEffectShared {
public:
    XEffect_Fur_Shared();
    XEffect_Fur_Shared(const XEffect_Fur_Shared&) = delete;
    XEffect_Fur_Shared& operator=(const XEffect_Fur_Shared& other);

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitbool additiveBlend;
    XTraitInt alphaRef;
    XTraitbool twoSided;
    XTraitbool lit;
    XTraitEnum<EMinMagFilterType> minFilter;
    XTraitEnum<EMinMagFilterType> magFilter;
    XTraitEnum<EMipFilterType> mipFilter;
    XTraitFloat lodBias;
    XTraitbool programmatic;
    XTraitInt shellLayers;
    XTraitFloat shellThickness;
    XTraitFloat shellMaxLodDistance;
    XTraitFloat strandRadius;
    XTraitInt strandSpacing;
    XTraitFloat strandLengthVariation;
    XTraitFloat strandBrightnessVariation;
    XTraitInt textureWidthPower;
    XTraitInt textureHeightPower;
    XTraitbool tiledHorizontal;
    XTraitbool tiledVertical;
    XTraitFloat sampleRadius;
    XTraitFloat innerDarknessRamp;
    XTraitColorDWord defaultColor;
    XTraitbool motionEnabled;
    XTraitString motionNode;
    XTraitFloat motionTimeScale;

    XTextureBase* texture = nullptr;
    int32_t drawState = -1;
};

class XEffect_Fur : public TEffect<XEffect_Fur, XEffect_Fur_Shared> {
    QDV_DECLARE_TYPE(XEffect_Fur, TypeId::XEffect_Fur)

public:
    // The drawing state of the fur layer: two groups of six floats and three further words,
    // and a flag; copied whole with the effect.
    struct DrawState {
        float first[6] = {};
        float second[6] = {};
        uint32_t words[3] = {};
        bool flag = false;
    };

    void SetTexture(XTextureBase* texture, int slot) override;
    const DrawState& GetDrawState() const { return m_drawState; }
    DrawState& GetDrawState() { return m_drawState; }

    static XEffectRecord& Record();
    static void LoadEffect() { Record().Load(); }
    static void ReleaseEffect() { Record().Release(); }

private:
    DrawState m_drawState;
};
