/*
 * Draws a textured object with as many lighting passes as its lights need, and separately draws it
 * into the glow mask. Render sends the block's traits, the item's state and the owner's material
 * to the effect, then adds up the lights four at a time and may finish with a fog pass. RenderGlow
 * decides whether the object glows or merely hides glow behind it, and picks technique and
 * blending to match. Both reach the effect through the same handles, bound to a record that joins
 * the basic effect's parameters with the ones listed here.
 */
#include "render/XEffect_Simple.h"

#include "render/XEffect_Basic.h"

#include "core/XGlobalManagers.h"
#include "render/XEffectTraitRows.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "render/XEffectView.h"
#include "render/XEffectHandles.h"
#include "render/XEffectSteps.h"
#include "render/XGraphics.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XRenderItem.h"
#include "render/XRenderLight.h"
#include "render/XRenderableMesh.h"
#include "render/XTexture.h"

#include <algorithm>

namespace {

// Only the names this effect adds; Record puts the basic effect's list in front of them.
const char* const kParameters[] = {"TEXTUREDETAIL", "DETAILTEXTURESCALE", "DETAILTEXTUREENABLE", "MATERIALSPECULAR", "MATERIALPOWER",
    "SPECULARENABLE", "ENVMAP_TEXTURE", "ENVMAP_K", "ENVMAP_ENABLE", "GLOW_TEXTURE", "GLOW_TEXTURED", "EMISSIVE_GLOW"};
// The order must match the Technique enum below, whose values are used as indices into this list.
const char* const kTechniques[] = {"Simple", "GlowMask", "Untextured", "Black"};
const char* const kLightMembers[] = {"vPos", "vDir", "vAmbient", "vDiffuse", "vAttenuation", "vSpot", "vSpecular"};
const XEffectLightArray kLights[] = {{"lights", 4, kLightMembers, 7}};

} // namespace

// The traits exist only once this body runs, so the defaults cannot be set from the base
// constructor.
XEffect_Simple_Shared::XEffect_Simple_Shared()
{
    SetTraitDefaults();
}

// The texture pointers are not traits, so they are copied one by one after CopyBlock. Both blocks
// then share the same textures.
XEffect_Simple_Shared& XEffect_Simple_Shared::operator=(const XEffect_Simple_Shared& other)
{
    CopyBlock(other);
    diffuseTexture = other.diffuseTexture;
    detailTexture = other.detailTexture;
    envMapTexture = other.envMapTexture;
    glowTexture = other.glowTexture;
    return *this;
}

// Built once, on the first call, and shared by all blocks of this class. A trait left out of the
// table would get no name and no default from it.
const XTraitAttributeLink& XEffect_Simple_Shared::ClassTraits()
{
    using C = XEffect_Simple_Shared;
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},
        TDefaultTraitAttributes{"Additive Blend", &C::additiveBlend, false},
        QDV_EFFECT_TWO_SIDED_TRAIT,
        TDefaultTraitAttributes{"Lit", &C::lit, true},
        TDefaultTraitAttributes{"Specular", &C::specular, true},
        QDV_EFFECT_MIPMAP_TRAITS(1),
        TDefaultTraitAttributes{"Detail texture filename", &C::detailTextureName, nullptr},
        TDefaultTraitAttributes{"Detail texture scale U", &C::detailScaleU, 4.0f},
        TDefaultTraitAttributes{"Detail texture scale V", &C::detailScaleV, 4.0f},
        QDV_EFFECT_ANIMATIONUV_TRAITS,
        TDefaultTraitAttributes{"Envmap.Texture filename", &C::envMapTextureName, nullptr},
        TDefaultTraitAttributes{"Envmap.Reflection factor", &C::envMapReflection, 0.5f},
        TDefaultTraitAttributes{"Glow.Enable", &C::glowEnable, false},
        TDefaultTraitAttributes{"Glow.Occlusion", &C::glowOcclusion, false},
        TDefaultTraitAttributes{"Glow.Texture filename", &C::glowTextureName, nullptr},
        TDefaultTraitAttributes{"Glow.Bright", &C::glowBright, 1.0f},
        TDefaultTraitAttributes{"Glow.Only", &C::glowOnly, false},
        TDefaultTraitAttributes{"Emissive.Use Glow Mask", &C::emissiveUseGlowMask, false},
        TDefaultTraitAttributes{"Emissive.Bright", &C::emissiveBright, 0.0f},
        TDefaultTraitAttributes{"Fog.Scale", &C::fogScale, 1.0f},
    };
    return traits.Link();
}

// Only slots 0 and 3 exist here; other numbers are ignored. The detail texture keeps number 3 so
// that it matches GetTextureName.
void XEffect_Simple::SetTexture(XTextureBase* texture, int slot)
{
    if (slot == 0)
        shared->diffuseTexture = texture;
    else if (slot == 3)
        shared->detailTexture = texture;
}

// The block's detail name wins for index 3 when it is set; in all other cases the base class
// answers.
const char* XEffect_Simple::GetTextureName(int index) const
{
    if (index == 3 && !shared->detailTextureName.Get().IsEmpty())
        return shared->detailTextureName.Get().GetText();
    return XEffect::GetTextureName(index);
}

// The diffuse name comes from the base class, the other three from the block's traits, so the
// environment and glow maps can be set only through their traits.
void XEffect_Simple::LoadTextures(int pathKind)
{
    LoadTexture(&shared->diffuseTexture, XEffect::GetTextureName(0), pathKind);
    LoadTexture(&shared->detailTexture, shared->detailTextureName.Get().GetText(), pathKind);
    LoadCubeTexture(&shared->envMapTexture, shared->envMapTextureName.Get().GetText(), pathKind);
    LoadTexture(&shared->glowTexture, shared->glowTextureName.Get().GetText(), pathKind);
}

// A block with no diffuse texture counts as having no alpha. Render and RenderGlow pass the answer
// to IsTranslucent.
bool XEffect_Simple::HasAlphaTexture() const
{
    return shared->diffuseTexture && shared->diffuseTexture->HasAlpha();
}

namespace {

enum Technique { kSimple, kGlowMask, kUntextured, kBlack };

// Shared by both render methods, which reach it through Handles so that it is bound before each
// use.
XEffectHandles s_handles;

// The handles of the loaded effect; null while it is not loaded.
const XEffectHandles* Handles()
{
    return s_handles.Bind(XEffect_Simple::Record()) ? &s_handles : nullptr;
}

} // namespace

void XEffect_Simple::Render(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    using namespace XEffectSteps;
    const XEffect_Simple_Shared& block = *shared;
    // This must come before the early returns, so that objects drawn only as glow are still
    // reported to the view.
    if (block.glowEnable)
        XEffectSteps::View().NoteGlowingObjects();
    if (block.glowOnly)
        return;
    const XEffectHandles* handles = Handles();
    if (!handles)
        return;
    const XEffectHandles& h = *handles;
    XEffectRecord& record = Record();
    GfxEffect* effect = h.effect;
    const void* self = static_cast<const XEffectShared*>(shared);
    // True when the previous draw used this very block, in which case the parameters that depend
    // on the block alone are not sent again.
    const bool samePrevious = FollowsSameBlock(self);
    const bool keepBound = KeepsTexturesBound(self);

    const bool translucent = IsTranslucent(item, mesh, HasAlphaTexture());
    // An alpha reference of 0, the default, means no alpha test, and an opaque object is never
    // tested whatever its reference.
    const bool alphaTest = translucent && block.alphaRef > 0;
    const bool fogPass = WantsFogPass(SetFog(h, block.fogScale, true), item);
    SetUVAnimation(h, &animation, true);
    SetTransforms(h, item, mesh, part);
    SetDepthOfField(h, !translucent && !block.additiveBlend, false);

    if (!samePrevious) {
        SetTextureParameter(effect, h.textureDiffuse, h.textureEnable, block.diffuseTexture);
        SetFilters(h, block.minFilter, block.magFilter, block.mipFilter, block.lodBias);
        SetTextureParameter(effect, h.textureDetail, h.detailTextureEnable, block.detailTexture);
        const float detailScale[2] = {block.detailScaleU, block.detailScaleV};
        effect->SetFloatArray(h.detailTextureScale, detailScale, 2);
        SetTextureParameter(effect, h.envMapTexture, h.envMapEnable, block.envMapTexture);
        effect->SetFloat(h.envMapK, block.envMapReflection);
    }
    // Set on every draw, even after the same block, because the lightmap belongs to the item's
    // mesh and two items may share a block.
    SetTextureParameter(effect, h.lightmapTexture, h.lightmapEnable, item.mesh ? item.mesh->GetLightmap() : nullptr);
    const Vec3 camera = View().GetCameraPosition();
    const float cameraPosition[3] = {camera.x, camera.y, camera.z};
    effect->SetFloatArray(h.cameraPosition, cameraPosition, 3);

    XColorFloat ambient;
    TArray<const XRenderLight*> lights;
    CollectLights(item, ambient, lights, -1, item.centre, item.radius);
    // The directional and point ranges are left empty. The pass loop puts the lights into the spot
    // range instead, apart from one that casts shadows.
    effect->SetInt(h.lightDirIni, 0);
    effect->SetInt(h.lightDirNum, 0);
    effect->SetInt(h.lightPointIni, 0);
    effect->SetInt(h.lightPointNum, 0);
    const float ambientRgb[3] = {ambient.r, ambient.g, ambient.b};
    effect->SetFloatArray(h.ambient, ambientRgb, 3);

    // A second test of the same condition, kept to values from the block. When the glow mask is
    // not used its texture is cleared, so that one from another block does not stay behind.
    if (!samePrevious) {
        if (block.emissiveUseGlowMask) {
            effect->SetBool(h.emissiveGlow, true);
            SetTextureParameter(effect, h.glowTexture, h.glowTextured, block.glowTexture);
        } else {
            effect->SetBool(h.emissiveGlow, false);
            effect->SetTexture(h.glowTexture, nullptr);
        }
        // Emission is off at the default brightness of 0, and negative values leave it off too.
        effect->SetBool(h.emissiveEnable, block.emissiveBright > 0.0f);
        effect->SetFloat(h.emissiveBright, block.emissiveBright);
    }
    effect->SetFloat(h.opacity, item.fadeAlpha);
    if (block.lit) {
        const XMaterialParameters none;
        const XMaterialParameters& surface = owner ? owner->GetParameters() : none;
        SetColour3(effect, h.materialEmissive, surface.emissive);
        SetColour3(effect, h.materialDiffuse, surface.diffuse);
        SetColour3(effect, h.materialSpecular, surface.specular);
        // Keeps the exponent above zero: a material with power 0 is sent as 0.01.
        effect->SetFloat(h.materialPower, std::max(surface.power, 0.01f));
        effect->SetBool(h.specularEnable, block.specular);
    } else {
        // An unlit object ignores its material. Emissive is set to full white, and diffuse and
        // specular to the default colour, so the owner's colours have no influence.
        SetColour3(effect, h.materialEmissive, XColorFloat(1.0f, 1.0f, 1.0f, 1.0f));
        SetColour3(effect, h.materialDiffuse, XColorFloat());
        SetColour3(effect, h.materialSpecular, XColorFloat());
        effect->SetFloat(h.materialPower, 0.001f);
        effect->SetBool(h.specularEnable, false);
    }

    const bool sharedFlag = block.GetSharedFlag();
    // Picks the vertex shader. Without the shared flag it is 0 for a rigid mesh and the mesh's own
    // index for a skinned one. With the flag it is 10 for a rigid mesh and the index plus 9 for a
    // skinned one, so index 1 gives 10 and index 3 gives 12.
    int variant;
    if (sharedFlag)
        variant = mesh.IsSkinned() ? mesh.GetVertexShaderIndex() + 9 : 10;
    else
        variant = mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0;
    const bool shadows = UsesShadows(item.owner, lights.IsEmpty() ? nullptr : lights[0]);
    // The shadowed variants lie 5 above the plain ones: a rigid mesh goes from 0 to 5, a skinned
    // one with index 2 to 7. Variants chosen by the shared flag get no offset.
    const int shadowOffset = shadows && !sharedFlag ? 5 : 0;
    effect->SetTechnique(record.Technique(kSimple));
    if (shadows)
        SetShadows(h, *lights[0]);

    SetSurfaceStates(h, alphaTest, !translucent && !block.additiveBlend, block.twoSided, mesh);
    if (g_pGraphics) {
        // Additive blending is tested first, so it wins over translucency. Only an object that is
        // neither of the two is drawn opaque and writes depth.
        if (block.additiveBlend) {
            g_pGraphics->SetBlendMode(1, false);
        } else if (translucent) {
            g_pGraphics->SetBlendMode(0, false);
            if (alphaTest)
                SetAlphaTest(block.alphaRef);
        } else {
            g_pGraphics->SetBlendMode(-1, true);
        }
        g_pGraphics->SetRenderState(XRS_ZWRITEENABLE, !translucent && !block.additiveBlend ? 1 : 0);
    }

    const int lightCount = lights.GetCount();
    // Rounds the lights up to groups of four, so 5 lights need (5 + 3) / 4 = 2 passes, and adds
    // one for fog.
    const int passes = (lightCount + 3) / 4 + (fogPass ? 1 : 0);
    if (passes > 0) {
        uint32_t techniquePasses = 0;
        effect->Begin(&techniquePasses, GFX_FX_DONOTSAVESTATE);
        for (int j = 0; j < passes; ++j) {
            const bool isFogPass = fogPass && j == passes - 1;
            // The fog pass is the last one, so leaving the loop skips nothing else.
            if (isFogPass && (sharedFlag || variant >= 10))
                break;
            // With 5 lights the first pass takes 4 and the second min(4, 5 - 4) = 1. The index 4 *
            // j + i below therefore stays inside the list.
            const int count = isFogPass ? 0 : std::min(4, lightCount - 4 * j);
            effect->SetInt(h.lightCount, count);
            for (int i = 0; i < count; ++i)
                SetLight(h, i, lights[4 * j + i]);
            // Only the first light can cast shadows, so only the first pass has a shadowed form.
            // Slot 0 is then left to the shadow shader and the spot range starts at 1: with 4
            // lights it covers slots 1 to 3, so the first light is not counted twice.
            const bool shadowed = j == 0 && shadows && count > 0;
            effect->SetInt(h.psTechnique, shadowed ? 1 : 0);
            effect->SetInt(h.lightSpotIni, shadowed ? 1 : 0);
            effect->SetInt(h.lightSpotNum, shadowed ? count - 1 : count);
            int pass;
            if (isFogPass) {
                if (g_pGraphics)
                    g_pGraphics->SetBlendMode(0, false);
                pass = 2;
            } else if (j == 0) {
                // The shadow offset applies to this pass alone. Later passes return to the plain
                // variant, since their lights have no shadows.
                effect->SetInt(h.vsTechnique, variant + shadowOffset);
                pass = 0;
            } else {
                // Both factors are one, so the light of this pass is added in full to what the
                // earlier passes left.
                SetBlendFactors(GFX_BLEND_ONE, GFX_BLEND_ONE);
                effect->SetInt(h.vsTechnique, variant);
                pass = 1;
            }
            DrawPass(effect, pass, mesh);
        }
        effect->End();
    }
    // A following draw that skips the block's parameters depends on these textures, so they are
    // cleared only when KeepsTexturesBound says no.
    if (!keepBound) {
        effect->SetTexture(h.textureDiffuse, nullptr);
        effect->SetTexture(h.textureDetail, nullptr);
        effect->SetTexture(h.textureShadow, nullptr);
        effect->SetTexture(h.textureShadowStatic, nullptr);
        effect->SetTexture(h.lightmapTexture, nullptr);
    }
}

void XEffect_Simple::RenderGlow(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    using namespace XEffectSteps;
    const XEffect_Simple_Shared& block = *shared;
    const float range = View().GetGlowRange();
    // The depth is compared with the square of the range, so it has to be a squared distance. With
    // a range of 50 the limit is 2500, and an object exactly at the limit is still drawn.
    if (item.depth > range * range)
        return;
    const bool translucent = IsTranslucent(item, mesh, HasAlphaTexture());
    const bool glowing = block.glowEnable;
    // An object that does not glow is drawn only to cover glow behind it. For that it must be
    // translucent, its block must ask for occlusion and the view must have the option on.
    if (!glowing && !(translucent && block.glowOcclusion && View().IsGlowTransparentOcclusion()))
        return;
    const XEffectHandles* handles = Handles();
    if (!handles)
        return;
    const XEffectHandles& h = *handles;
    XEffectRecord& record = Record();
    GfxEffect* effect = h.effect;
    const bool alphaTest = translucent && block.alphaRef > 0;

    SetFog(h, block.fogScale, false);
    SetTransforms(h, item, mesh, part);
    SetUVAnimation(h, &animation, false);
    // Sent on every call. This method never asks whether the previous draw used the same block, so
    // it cannot rely on earlier values.
    SetTextureParameter(effect, h.textureDiffuse, h.textureEnable, block.diffuseTexture);
    effect->SetBool(h.glowEnable, glowing);
    if (glowing) {
        effect->SetFloat(h.glowBright, block.glowBright);
        effect->SetFloat(h.opacity, item.fadeAlpha);
        if (owner)
            SetColour3(effect, h.materialDiffuse, owner->GetParameters().diffuse);
        SetTextureParameter(effect, h.glowTexture, h.glowTextured, block.glowTexture);
    }
    effect->SetInt(h.vsTechnique, mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0);
    // A glowing object is drawn with the glow mask technique, a mere occluder with the black one.
    // Both are drawn with their pass 0.
    effect->SetTechnique(record.Technique(glowing ? kGlowMask : kBlack));

    SetSurfaceStates(h, alphaTest, !translucent, block.twoSided, mesh);
    if (g_pGraphics) {
        // A glow texture makes an opaque glowing material blend like a translucent one.
        const bool blendsLikeTranslucent = translucent || (glowing && block.glowTexture);
        bool zWrite = !translucent;
        // Occlusion decides how the object meets the glow already drawn. With it, a blended object
        // uses mode 0 and an opaque one replaces what is there; without it, both use mode 1, the
        // mode that Render uses for additive blocks.
        if (blendsLikeTranslucent) {
            g_pGraphics->SetBlendMode(block.glowOcclusion ? 0 : 1, false);
        } else if (block.additiveBlend) {
            g_pGraphics->SetBlendMode(1, false);
        } else if (block.glowOcclusion) {
            g_pGraphics->SetBlendMode(-1, true);
        } else {
            g_pGraphics->SetBlendMode(1, false);
            // An opaque glow without occlusion must not write depth, or it would hide glow drawn
            // behind it later.
            zWrite = false;
        }
        if (alphaTest)
            SetAlphaTest(block.alphaRef);
        g_pGraphics->SetRenderState(XRS_ZWRITEENABLE, zWrite ? 1 : 0);
    }

    uint32_t techniquePasses = 0;
    effect->Begin(&techniquePasses, GFX_FX_DONOTSAVESTATE);
    DrawPass(effect, 0, mesh);
    effect->End();
    // Cleared without condition, in line with the parameters being sent afresh on each call.
    effect->SetTexture(h.textureDiffuse, nullptr);
    effect->SetTexture(h.textureDetail, nullptr);
    effect->SetTexture(h.textureShadow, nullptr);
    effect->SetTexture(h.glowTexture, nullptr);
}

// Built on first use. The parameter names come from two lists, the basic effect's and this one's,
// and the final 1 is the number of rows in kLights.
XEffectRecord& XEffect_Simple::Record()
{
    static XEffectRecord record("SimpleHLSL", {{kBasicEffectParameters, kBasicEffectParameterCount}, NameList(kParameters)},
                                NameList(kTechniques), kLights, 1);
    return record;
}
