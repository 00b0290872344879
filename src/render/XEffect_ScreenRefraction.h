#pragma once
// The screen-refraction effect ("Effect Type" 5, file "ScreenRefraction"): objects that bend
// the picture behind them, drawn in the scene's deferred steps. Its block holds the traits
// below, four texture slots (0 diffuse, 1 normal, 2 specular, 3 detail) and the environment
// cube texture. It draws no glow mask and no depth, and always counts as having alpha.
//
// The scene runs three steps around its deferred items when screen refraction is on:
// BeginCapture (the picture so far is kept, the target cleared to black, and the refractive
// objects are lit into it), BeginDisplacement (the lit picture is kept, the target cleared to
// the neutral normal, and the objects draw their displacement), Composite (the displacement
// is kept and the three copies are put together over a cleared target with pass 4). The
// copies are render-target textures of the back buffer's size, made with the effect and made
// again whenever the back buffer's size has changed. Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "render/TEffect.h"
#include "render/XEffectRecord.h"

class GfxBaseTexture;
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
    // Capture on: the object lit in passes (two lights in pass 0, four in each pass 1 added on
    // top, then the fog pass 2). Capture off: its displacement with pass 3, blended.
    void Render(XRenderItem& item, XRenderableMesh& mesh, int part) override;

    // the scene's steps, in this order
    static void BeginCapture();
    static void BeginDisplacement();
    static void Composite();
    static bool IsCapturing();

    // The copies and the white texture; false when the device could not make them. Nothing is
    // made again while the back buffer keeps its size.
    static bool CreateTargets();
    static void ReleaseTargets();
    // What the copies are: 0 the scene, 1 the lit refraction, 2 the displacement.
    static GfxBaseTexture* GetTarget(int index);
    // The constant white 4 x 4 texture that stands for depth where none is read.
    static GfxBaseTexture* GetWhiteTexture();
    // Lighting passes for 'lights' lights in the capture step (without the fog pass).
    static int LightingPassCount(int lights);

    static XEffectRecord& Record();
    static void LoadEffect() { Record().Load(); }
    static void ReleaseEffect() { Record().Release(); }
};
