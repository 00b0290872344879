#pragma once
// The fur effect ("Effect Type" 6, file "Fur"): a mesh drawn as a stack of shells pushed out
// along its normals, each showing a thinner cross-section of strands. The shell count falls
// with distance; strands are computed in the shader ("FurProgrammatic") or read from a strand
// texture made on the CPU ("FurTextured"); a damped spring lets the fur lag behind the owner's
// and a bone's movement, a constant acceleration and the wind. Lights come three to a pass and
// every pass redraws every shell. Game thread only.

#include "core/XVector.h"
#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitVector.h"
#include "render/TEffect.h"
#include "render/XEffectRecord.h"

#include <cstdint>

class GfxTexture;
class XSceneObject;
class XTextureBase;

// What the strand texture is made from.
struct XFurStrandSettings {
    int width = 256;
    int height = 256;
    int spacing = 10;                 // texels per strand
    float radius = 1.5f;              // texels
    float lengthVariation = 0.0f;
    float brightnessVariation = 0.2f;
    float sampleRadius = 0.0f;        // texels
    bool tiledHorizontal = false;
    bool tiledVertical = false;
    uint32_t defaultColour = 0xFF808080u;  // A8R8G8B8
};

class XEffect_Fur_Shared : public XEffectShared {
public:
    XEffect_Fur_Shared();
    XEffect_Fur_Shared(const XEffect_Fur_Shared&) = delete;
    XEffect_Fur_Shared& operator=(const XEffect_Fur_Shared& other);
    ~XEffect_Fur_Shared() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XFurStrandSettings GetStrandSettings() const;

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
    XTraitVec3 motionAcceleration;
    XTraitFloat motionDamping;
    XTraitFloat motionStiffness;
    XTraitFloat dragPositional;
    XTraitFloat dragSkeletal;
    XTraitString glowTextureName;
    XTraitbool glowEnable;
    XTraitbool glowOcclusion;
    XTraitFloat glowBright;
    XTraitbool glowOuterShellOnly;
    XTraitFloat fogScale;

    XTextureBase* texture = nullptr;      // diffuse
    XTextureBase* glowTexture = nullptr;
    // The strand texture, owned by the block (a copy of the block makes its own).
    GfxTexture* strandTexture = nullptr;
    int strandWidth = 0;
    int strandHeight = 0;
    int32_t boneIndex = -1;               // the tracked bone, -1 until found
};

class XEffect_Fur : public TEffect<XEffect_Fur, XEffect_Fur_Shared> {
    QDV_DECLARE_TYPE(XEffect_Fur, TypeId::XEffect_Fur)

public:
    // The spring's state, copied whole with the effect.
    struct Motion {
        Vec3 velocity;
        Vec3 displacement;
        Vec3 vector;                 // what the shader gets: the displacement in the owner's frame
        Vec3 previousOwnerPosition;
        Vec3 previousBonePosition;
        bool initialised = false;
    };

    void SetTexture(XTextureBase* texture, int slot) override;
    void LoadTextures(int pathKind) override;
    const char* GetGlowTextureName() const override { return shared->glowTextureName.Get().GetText(); }
    bool HasAlphaTexture() const override { return true; }
    bool IsGlowEnabled() const override { return shared->glowEnable; }
    void Render(XRenderItem& item, XRenderableMesh& mesh, int part) override;
    void RenderGlow(XRenderItem& item, XRenderableMesh& mesh, int part) override;

    const Motion& GetMotion() const { return m_motion; }
    // Advances the spring one frame step of 'frameStep' seconds at game time 'gameTime', for
    // 'owner' (world matrix 'world') or for none.
    void UpdateMotion(const XSceneObject* owner, const Mat4& world, float frameStep, float gameTime);
    // Shells drawn at 'distance' from the camera with far clip 'farClip': all up to the
    // "Maximum LOD Distance", falling linearly to 1 at the far clip; at least 1.
    int GetShellCount(float distance, float farClip) const;
    // Makes the strand texture when it does not exist, and fills it when just made or 'force'.
    void EnsureStrandTexture(bool force);

    // Fills 'out' (width x height A8R8G8B8 texels) with strands drawn from FastRandom's shared
    // state; the colours come from 'source' (sourceWidth x sourceHeight) or, when null, the
    // default colour.
    static void GenerateStrands(const XFurStrandSettings& settings, const uint32_t* source, int sourceWidth,
                                int sourceHeight, uint32_t* out);
    // 1 to 3 lights a pass: (n + 2) / 3, none without lights.
    static int GetPassCount(int lights) { return (lights + 2) / 3; }

    static XEffectRecord& Record();
    static void LoadEffect() { Record().Load(); }
    static void ReleaseEffect() { Record().Release(); }

private:
    Motion m_motion;
};
