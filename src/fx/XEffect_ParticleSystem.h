#pragma once
// The particle-system effect ("Effect Type" 2, file "ParticleSystem"). Unlike the other
// material effects it belongs to a particle definition, not a material: the definition sets
// its textures and its blend, culling and scroll flags, the emitter writes the rest of its
// draw settings before every draw, and the effect then draws the emitter's quads with one of
// five techniques ("Simple", "AnimatedTextureSimple", "Normal", "AnimatedTextureNormal",
// "Refract"). Particles are drawn into neither the depth pass nor the shadow maps. Its block
// holds the two texture names ("Diffuse Map", "Normal Map") and their textures.
// Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "render/TEffect.h"
#include "render/XEffectFxKinds.h"
#include "render/XEffectRecord.h"
#include "render/XEffectShared.h"

class XSceneObject;
class XTextureBase;

class XEffect_ParticleSystem_Shared : public XEffectShared {
public:
    XEffect_ParticleSystem_Shared();
    XEffect_ParticleSystem_Shared(const XEffect_ParticleSystem_Shared&) = delete;
    XEffect_ParticleSystem_Shared& operator=(const XEffect_ParticleSystem_Shared& other);

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitString diffuseMap;
    XTraitString normalMap;
    XTextureBase* diffuseTexture = nullptr;
    XTextureBase* normalTexture = nullptr;
};

// What the definition and the emitter hand the effect for a draw; kept between draws.
struct XParticleDrawSettings {
    int blendMode = BLEND_MODE_NONE;
    bool cullBackface = false;
    bool refraction = false;        // the refraction vertex layout: normal map and screen copy
    bool scrolling = false;         // scroll offsets are set ("AnimatedTexture" techniques)
    float offsetU = 0.0f;
    float offsetV = 0.0f;
    float refractionIndex = 0.0f;
    float translucencyFactor = 0.0f;  // not 0 selects "Refract"
    int alphaRef = 0;
    bool glowEnable = false;
    float glowBright = 0.0f;
    bool glowOnly = false;
    bool glowOcclusion = false;
    bool noFog = false;
    bool proportionalY = false;  // the HUD remap scales heights by the vertical factor
    const XSceneObject* parent = nullptr;  // the object the emitter hangs from
};

class XEffect_ParticleSystem : public TEffect<XEffect_ParticleSystem, XEffect_ParticleSystem_Shared> {
    QDV_DECLARE_TYPE(XEffect_ParticleSystem, TypeId::XEffect_ParticleSystem)

public:
    enum Technique : int { kSimple, kAnimatedTextureSimple, kNormal, kAnimatedTextureNormal, kRefract };

    // A new instance through the effect factory (null when the kind is not registered).
    static XEffect_ParticleSystem* Create();
    // Enters the kind in the effect factory; start-up and tests call it once or more.
    static void RegisterKind();

    void SetTextureName(const char* name, int index) override;
    const char* GetTextureName(int index) const override;
    void SetTexture(XTextureBase* texture, int index) override;
    void LoadTextures(int pathKind) override;
    bool HasAlphaTexture() const override { return true; }
    bool IsGlowEnabled() const override { return m_settings.glowEnable; }

    void Render(XRenderItem& item, XRenderableMesh& mesh, int) override { Draw(item, mesh, 0); }
    void RenderGlow(XRenderItem& item, XRenderableMesh& mesh, int) override { Draw(item, mesh, 1); }
    void RenderDepth(XRenderItem&, XRenderableMesh&, int) override {}
    void RenderShadow(XRenderItem&, XRenderableMesh&, int) override {}

    XParticleDrawSettings& Settings() { return m_settings; }
    const XParticleDrawSettings& Settings() const { return m_settings; }

    // The technique a draw of these settings uses.
    static Technique ChooseTechnique(const XParticleDrawSettings& settings);
    // Whether a pass (0 main, 1 glow) draws these settings at all; 'transparentOcclusion' is
    // the camera's "Cam.Glow.Transparent Occlusion".
    static bool DrawsInPass(const XParticleDrawSettings& settings, int kind, bool transparentOcclusion);

    // An interface item's world matrix from the 1280 x 720 layout to a back buffer of
    // width x height pixels: the horizontal factor across, and the vertical factor up when
    // 'proportionalY' is set, else the horizontal one.
    static void RemapToBackBuffer(Mat4& world, float width, float height, bool proportionalY);

    static XEffectRecord& Record();
    // The kind's copy of the render target, which refracting particles read; made with the
    // device's effects (or at the first refracting draw) and released with them.
    static XBackBufferCopy& Copy();
    static void LoadEffect()
    {
        Record().Load();
        Copy().Create();
    }
    static void ReleaseEffect()
    {
        Record().Release();
        Copy().Release();
    }

private:
    void Draw(XRenderItem& item, XRenderableMesh& mesh, int kind);

    XParticleDrawSettings m_settings;
};
