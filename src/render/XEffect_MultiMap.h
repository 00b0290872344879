#pragma once
// The multi-map effect ("Effect Type" 8, file "MultiMap"): up to three complete surface layers
// (red, green, blue) over one mesh, each with its own textures, tiling, offset, specular kind,
// environment reflection and texture-coordinate animation; the mask (the material's first
// texture) says channel by channel where each layer shows. The layers draw one after the other
// inside one effect begin, each with its light passes (one light, then four per pass), and a
// fog pass ends the draw. Techniques "MultiMap" and "Untextured" (glow occluders).
// Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "render/TEffect.h"
#include "render/XEffectRecord.h"

class XTextureBase;
struct XEffectHandles;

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

    XTextureBase* maskTexture = nullptr;
    // per channel: diffuse, normal, specular, detail
    XTextureBase* textures[kChannelCount][4] = {};
    XTextureBase* envMapTexture = nullptr;
};

class XEffect_MultiMap : public TEffect<XEffect_MultiMap, XEffect_MultiMap_Shared> {
    QDV_DECLARE_TYPE(XEffect_MultiMap, TypeId::XEffect_MultiMap)

public:
    const char* GetEnvMapTextureName() const override { return shared->envMapTextureName.Get().GetText(); }
    // The red channel's animation; the other two through GetChannelUVAnimation.
    XAnimationUV* GetUVAnimation() override { return &m_animations[0]; }
    void ResetUVAnimation() override;
    // Layer 0 red, 1 green, any other blue.
    XAnimationUV* GetChannelUVAnimation(int layer);
    // Kind 0 diffuse, 1 normal, 2 specular, 3 detail file name of layer 0 red, 1 green, 2 blue;
    // anything else gives the material's texture name of that kind.
    const char* GetChannelTextureName(int kind, int layer) const;
    // Slot 0 is the mask.
    void SetTexture(XTextureBase* texture, int slot) override;
    void LoadTextures(int pathKind) override;
    bool HasAlphaTexture() const override;
    void Render(XRenderItem& item, XRenderableMesh& mesh, int part) override;
    void RenderGlow(XRenderItem& item, XRenderableMesh& mesh, int part) override;

    // 1 pass up to one light, then one more for each four.
    static int GetPassCount(int lights);
    // The mask channels drawn, in order, for a "MultiMap.Channels" value; answers how many.
    static int GetLayerOrder(MULTIMAP_CHANNELS channels, int (&order)[3]);

    static XEffectRecord& Record();
    static void LoadEffect() { Record().Load(); }
    static void ReleaseEffect() { Record().Release(); }

protected:
    void OnBlockLoaded() override;

private:
    XAnimationUV m_animations[XEffect_MultiMap_Shared::kChannelCount];
};
