#pragma once
// The two refracting kinds: water ("Effect Type" 7, file "Water") and refraction maps (4,
// "RefractionMap"). Both draw a translucent surface whose normal map bends a copy of the
// render target taken just before the item, with a reflective cube map and a Fresnel term,
// an optional specular map, a detail texture, texture-coordinate animation, fog (its own pass),
// shadow receiving, a glow mask and lights by additive passes. Water adds two normal layers
// that scroll over time; its first pass carries one light and each later one three, where a
// refraction map's carry two and four. Each kind keeps its own copy of the render target,
// made with its effect. Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "render/TEffect.h"
#include "render/XEffectRecord.h"

class GfxSurface;
class GfxTexture;
class XTextureBase;
struct XEffectHandles;

// A render-target copy of the back buffer's size: what a refracting item reads of the picture
// behind it.
class XBackBufferCopy {
public:
    // Nothing when it exists; false when the device has no target or cannot make the copy, and
    // then no new attempt until Release.
    bool Create();
    void Release();
    // Copies the current render target 0 whole into the copy (point filtering); false without
    // a copy or a target.
    bool Take();
    GfxTexture* GetTexture() const { return m_texture; }

    // The size of render target 0; false without a device or a target.
    static bool GetBackBufferSize(uint32_t& width, uint32_t& height);

private:
    GfxTexture* m_texture = nullptr;
    GfxSurface* m_surface = nullptr;
    bool m_failed = false;
};

// What the two blocks share, in the order the drawing reads them.
class XEffectRefractiveShared : public XEffectShared {
public:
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
    XTraitFloat refractionIndex;
    XTraitFloat translucency;
    XTraitbool glowEnable;
    XTraitbool glowOcclusion;
    XTraitString glowTextureName;
    XTraitFloat glowBright;
    XTraitFloat fogScale;

    XTextureBase* textures[4] = {};  // diffuse, normal, specular, detail
    XTextureBase* glowTexture = nullptr;
    XTextureBase* envMapTexture = nullptr;

protected:
    void CopyRefractive(const XEffectRefractiveShared& other);
};

class XEffect_Water_Shared : public XEffectRefractiveShared {
public:
    XEffect_Water_Shared();
    XEffect_Water_Shared(const XEffect_Water_Shared&) = delete;
    XEffect_Water_Shared& operator=(const XEffect_Water_Shared& other);

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitFloat layerAScale;
    XTraitFloat layerASpeedU;
    XTraitFloat layerASpeedV;
    XTraitFloat layerBScale;
    XTraitFloat layerBSpeedU;
    XTraitFloat layerBSpeedV;
};

class XEffect_RefractionMap_Shared : public XEffectRefractiveShared {
public:
    XEffect_RefractionMap_Shared();
    XEffect_RefractionMap_Shared(const XEffect_RefractionMap_Shared&) = delete;
    XEffect_RefractionMap_Shared& operator=(const XEffect_RefractionMap_Shared& other);

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
};

// How a refracting kind differs from the other.
struct XRefractiveKind {
    XEffectRecord& (*record)();
    XBackBufferCopy& (*copy)();
    int firstLights;        // lights of the first pass
    int laterLights;        // lights of each later pass
    bool animateWhenNone;   // UVANIM_ENABLE on (offsets 0) for animation type "None"
    bool glowDepthLast;     // the glow pass sets depth states after blending: never writes depth
};

// The drawing both refracting kinds share.
class XEffectRefractive {
public:
    // Slot 3 is "Detail texture filename" when it is set.
    static const char* GetTextureName(const XEffect& effect, const XEffectRefractiveShared& block, int index);
    static void SetTexture(XEffectRefractiveShared& block, XTextureBase* texture, int slot);
    static void LoadTextures(const XEffect& effect, XEffectRefractiveShared& block, int pathKind);
    // The main draw of one item: its light passes and the fog pass. 'layers' sets a kind's own
    // values after the animation (water's scrolling layers), may be null.
    static void Render(const XRefractiveKind& kind, const XEffect& effect, XEffectRefractiveShared& block,
                       XAnimationUV& animation, XRenderItem& item, XRenderableMesh& mesh, int part,
                       void (*layers)(const XEffectHandles&, XEffect&), XEffect& self);
    static void RenderGlow(const XRefractiveKind& kind, const XEffect& effect, XEffectRefractiveShared& block,
                           XAnimationUV& animation, XRenderItem& item, XRenderableMesh& mesh, int part);
};

// The XEffect operations of a refracting kind, over its block and its one animation.
template <class Kind, class Block>
class TEffectRefractive : public TEffectAnimated<Kind, Block> {
public:
    const char* GetTextureName(int index) const override
    {
        return XEffectRefractive::GetTextureName(*this, *this->shared, index);
    }
    const char* GetGlowTextureName() const override { return this->shared->glowTextureName.Get().GetText(); }
    const char* GetEnvMapTextureName() const override { return this->shared->envMapTextureName.Get().GetText(); }
    void SetTexture(XTextureBase* texture, int slot) override
    {
        XEffectRefractive::SetTexture(*this->shared, texture, slot);
    }
    void LoadTextures(int pathKind) override { XEffectRefractive::LoadTextures(*this, *this->shared, pathKind); }
    void RenderGlow(XRenderItem& item, XRenderableMesh& mesh, int part) override
    {
        XEffectRefractive::RenderGlow(Kind::Describe(), *this, *this->shared, this->animation, item, mesh, part);
    }
    // Not drawn into the ambient-occlusion depth.
    void RenderDepth(XRenderItem&, XRenderableMesh&, int) override {}
    // Every refracting item counts as translucent.
    bool HasAlphaTexture() const override { return true; }
    bool IsGlowEnabled() const override { return this->shared->glowEnable; }
    // The animation is not exposed.
    XAnimationUV* GetUVAnimation() override { return nullptr; }
    const XAnimationUV& GetAnimation() const { return this->animation; }

    // The effect and the kind's copy of the render target; drawing without the copy leaves
    // out the refraction.
    static void LoadEffect()
    {
        Kind::Record().Load();
        Kind::Copy().Create();
    }
    static void ReleaseEffect()
    {
        Kind::Record().Release();
        Kind::Copy().Release();
    }
    static XBackBufferCopy& Copy()
    {
        static XBackBufferCopy copy;
        return copy;
    }
};

class XEffect_Water : public TEffectRefractive<XEffect_Water, XEffect_Water_Shared> {
    QDV_DECLARE_TYPE(XEffect_Water, TypeId::XEffect_Water)

public:
    void Render(XRenderItem& item, XRenderableMesh& mesh, int part) override;
    void ResetUVAnimation() override;

    // Layer A's and B's accumulated scroll (U, V).
    float GetLayerOffset(int layer, int axis) const { return m_offsets[layer & 1][axis & 1]; }

    static int GetPassCount(int lights);
    static const XRefractiveKind& Describe();
    static XEffectRecord& Record();

private:
    static void SetLayers(const XEffectHandles& h, XEffect& self);

    float m_offsets[2][2] = {};  // [layer A, B][U, V]
};

class XEffect_RefractionMap : public TEffectRefractive<XEffect_RefractionMap, XEffect_RefractionMap_Shared> {
    QDV_DECLARE_TYPE(XEffect_RefractionMap, TypeId::XEffect_RefractionMap)

public:
    void Render(XRenderItem& item, XRenderableMesh& mesh, int part) override;

    static int GetPassCount(int lights);
    static const XRefractiveKind& Describe();
    static XEffectRecord& Record();
};
