#pragma once
// The basic effect ("Effect Type" 0, file "BasicHLSL"): the default lit material effect. Its
// block holds the traits below and the diffuse and second texture slots.
//
// Render draws a part lit by every light that reaches it, four lights a pass (the first pass
// with the ambient term and, when shadows are used, the shadowed light; further passes add
// theirs with ONE / ONE blending), then a fog pass when the area has fog; with no light and no
// fog nothing is drawn. RenderGlow draws the glow mask of a glowing material, or a part that
// occludes the glow. Both read the frame through g_pEffectView (XEffectView.h) and set their
// states through the graphics object's cache.
//
// The static helpers are the immediate-mode drawing of everything that is not a mesh (screen
// quads, lines, text, the sky box, billboards, decals), in this order: BeginDraw,
// SelectTechnique, SetTransforms, SetTexture, SetUVAnimation, CommitChanges, the caller's
// draw, EndDraw. Parameters that no draw sets keep the values of the effect file.
// Game thread only.

#include "core/XMatrix.h"
#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "render/TEffect.h"
#include "render/XEffectRecord.h"

class GfxBaseTexture;
class XAnimationUV;
class XTextureBase;

// The parameters "BasicHLSL" is asked for, which "SimpleHLSL" has too.
extern const char* const kBasicEffectParameters[];
extern const int kBasicEffectParameterCount;

// Indices of kBasicEffectParameters, for the effect record's Parameter.
enum XBasicEffectParameter : int {
    BASIC_VSTECHNIQUE, BASIC_PSTECHNIQUE, BASIC_WORLDVIEWPROJECTION, BASIC_WORLD, BASIC_VIEW,
    BASIC_WORLDMATRIXARRAY, BASIC_CAMERAPOSITION, BASIC_TEXTUREDIFFUSE, BASIC_TEXTUREENABLE,
    BASIC_VERTEXCOLORENABLE, BASIC_AMBIENT, BASIC_MATERIALDIFFUSE, BASIC_MATERIALEMISSIVE, BASIC_OPACITY,
    BASIC_MATERIALHIGHLIGHT, BASIC_FTIME, BASIC_FAMOUNT, BASIC_UVANIM_ENABLE, BASIC_OFFSETU, BASIC_OFFSETV,
    BASIC_SCALEU, BASIC_SCALEV, BASIC_LIGHTCOUNT, BASIC_LIGHTDIRINI, BASIC_LIGHTDIRNUM, BASIC_LIGHTPOINTINI,
    BASIC_LIGHTPOINTNUM, BASIC_LIGHTSPOTINI, BASIC_LIGHTSPOTNUM, BASIC_TEXTURESHADOW, BASIC_TEXTURESHADOWSTATIC,
    BASIC_STATICSHADOWBLOCKING, BASIC_SHADOWPROJECTION, BASIC_SHADOWBIAS, BASIC_SHADOWBLUR, BASIC_SHADOWMAPSIZE,
    BASIC_SHADOWBLURMAXDIST, BASIC_SHADOWFADENEAR, BASIC_SHADOWFADERANGE, BASIC_SHADOWDETAILENABLE,
    BASIC_TEXTURESHADOWDETAIL, BASIC_SHADOWPROJECTIONDETAIL, BASIC_SHADOWDETAILBLUR, BASIC_MINFILTER,
    BASIC_MAGFILTER, BASIC_MIPFILTER, BASIC_MIPMAPLODBIAS, BASIC_DOF_FOCALDIST, BASIC_DOF_NEARBLURDIST,
    BASIC_DOF_FARBLURDIST, BASIC_DOF_FARBLURLIMIT, BASIC_DOF_ENABLE, BASIC_GLOW_K, BASIC_GLOW_ENABLE,
    BASIC_GLOW_BRIGHT, BASIC_EMISSIVE_BRIGHT, BASIC_EMISSIVE_ENABLE, BASIC_FOG_ENABLE, BASIC_FOG_COLOR,
    BASIC_FOG_NEAR, BASIC_FOG_FAR, BASIC_LIGHTMAP_TEXTURE, BASIC_LIGHTMAP_ENABLE,
};

// Techniques of "BasicHLSL", and the members of its light array "lights[%i]".
enum XBasicEffectTechnique : int { BASIC_TECHNIQUE_BASIC, BASIC_TECHNIQUE_GLOWMASK, BASIC_TECHNIQUE_UNTEXTURED,
                                   BASIC_TECHNIQUE_BLACK };
enum XBasicEffectLightMember : int { BASIC_LIGHT_POS, BASIC_LIGHT_DIR, BASIC_LIGHT_AMBIENT, BASIC_LIGHT_DIFFUSE,
                                     BASIC_LIGHT_ATTENUATION, BASIC_LIGHT_SPOT };

// Render-state blocks of lit draws: 14 with alpha test, else none.
constexpr int kAlphaTestStateBlock = 14;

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
    void Render(XRenderItem& item, XRenderableMesh& mesh, int part) override;
    void RenderGlow(XRenderItem& item, XRenderableMesh& mesh, int part) override;

    // immediate-mode drawing
    // Neutral lighting and material, the technique variant (0 opaque; 15, or 16 with
    // 'variant', blended), the vertex colours, default filtering; begins the effect without
    // saving state and begins pass 0.
    static void BeginDraw(bool alphaBlend, bool vertexColour, bool variant);
    static void SelectTechnique();
    static void SetTransforms(const Mat4& worldViewProjection, const Mat4& world);
    // Null draws untextured.
    static void SetTexture(GfxBaseTexture* texture);
    static void SetUVAnimation(const XAnimationUV& animation);
    static void CommitChanges();
    static void EndDraw();

    static XEffectRecord& Record();
    static void LoadEffect() { Record().Load(); }
    static void ReleaseEffect() { Record().Release(); }
};
