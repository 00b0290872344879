#pragma once
// The multi-map effect ("Effect Type" 8, file "MultiMap"): up to three texture sets blended by
// the channels of a mask, each with its own texture-coordinate animation. Its class, block and
// copy on write; its drawing belongs to the special-effects layer. Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "render/TEffect.h"
#include "render/XEffectRecord.h"

class XTextureBase;

// The nineteen members of one channel (red, green or blue), declared for each.
#define QDV_MULTIMAP_CHANNEL_MEMBERS(c)    \
    XTraitFloat c##ScaleU;                 \
    XTraitFloat c##ScaleV;                 \
    XTraitString c##DiffuseName;           \
    XTraitString c##NormalName;            \
    XTraitString c##SpecularName;          \
    XTraitString c##DetailName;            \
    XTraitFloat c##DetailScaleU;           \
    XTraitFloat c##DetailScaleV;           \
    XTraitEnum<EAnimationUVType> c##AnimType; \
    XTraitFloat c##AnimSpeed;              \
    XTraitInt c##AnimTilesU;               \
    XTraitInt c##AnimTilesV;               \
    XTraitEnum<SPECULAR_TYPE> c##SpecularType; \
    XTraitFloat c##OffsetU;                \
    XTraitFloat c##OffsetV;                \
    XTraitFloat c##EnvMapReflection;       \
    XTraitbool c##EnvMapMaskUseSpecular;   \
    XTraitFloat c##EnvMapRefractionIndex;  \
    XTraitbool c##EnvMapActive;

class XEffect_MultiMap_Shared : public XEffectShared {
public:
    static constexpr int kChannelCount = 3;

    XEffect_MultiMap_Shared();
    XEffect_MultiMap_Shared(const XEffect_MultiMap_Shared&) = delete;
    XEffect_MultiMap_Shared& operator=(const XEffect_MultiMap_Shared& other);

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitbool additiveBlend;
    XTraitInt alphaRef;
    XTraitbool twoSided;
    XTraitbool decal;
    XTraitEnum<EMinMagFilterType> minFilter;
    XTraitEnum<EMinMagFilterType> magFilter;
    XTraitEnum<EMipFilterType> mipFilter;
    XTraitFloat lodBias;
    XTraitbool glowOcclusion;
    XTraitFloat fogScale;
    XTraitbool normalFogUseLocal;
    XTraitFloat normalFogNear;
    XTraitFloat normalFogRange;
    XTraitFloat textureScaleU;
    XTraitFloat textureScaleV;
    XTraitEnum<MULTIMAP_CHANNELS> channels;
    QDV_MULTIMAP_CHANNEL_MEMBERS(red)
    QDV_MULTIMAP_CHANNEL_MEMBERS(green)
    QDV_MULTIMAP_CHANNEL_MEMBERS(blue)
    XTraitString envMapTextureName;

    // per channel: diffuse, normal, specular, detail
    XTextureBase* textures[kChannelCount][4] = {};
    XTextureBase* envMapTexture = nullptr;
};

class XEffect_MultiMap : public TEffect<XEffect_MultiMap, XEffect_MultiMap_Shared> {
    QDV_DECLARE_TYPE(XEffect_MultiMap, TypeId::XEffect_MultiMap)

public:
    const char* GetEnvMapTextureName() const override { return shared->envMapTextureName.Get().GetText(); }
    // The red channel's animation; the other two through GetChannelAnimation.
    XAnimationUV* GetUVAnimation() override { return &m_animations[0]; }
    void ResetUVAnimation() override;
    // Channel 0 red, 1 green, 2 blue; null for another number.
    XAnimationUV* GetChannelAnimation(int channel);

    static XEffectRecord& Record();
    static void LoadEffect() { Record().Load(); }
    static void ReleaseEffect() { Record().Release(); }

protected:
    void OnBlockLoaded() override;

private:
    XAnimationUV m_animations[XEffect_MultiMap_Shared::kChannelCount];
};
