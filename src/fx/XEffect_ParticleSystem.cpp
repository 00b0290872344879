/*
 * Draws particle meshes in the main pass and, as occluders or glow sources, in the glow pass. Draw
 * decides whether the particle belongs in the pass, fills the effect parameters, sets the render
 * states, then runs the technique picked by ChooseTechnique. Settings of the single draw come from
 * m_settings, while texture names and loaded textures sit in the shared block. The effect record
 * and the back buffer copy are single objects used by all particle effects, so a parameter keeps
 * its value from one draw to the next unless Draw sets it again.
 */
#include "fx/XEffect_ParticleSystem.h"

#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "render/XEffectSteps.h"
#include "render/XEffect_ScreenRefraction.h"
#include "render/XEffectView.h"
#include "render/XGraphics.h"
#include "render/XRenderItem.h"
#include "render/XRenderableMesh.h"
#include "render/XTexture.h"

#include <cmath>

namespace {

// The values index kParameters, so both lists must keep the same order and a new entry goes into
// both at the same place.
enum Parameter : int {
    kWorldViewProj,
    kCameraPosition,
    kTextureDiffuse,
    kTextureNormal,
    kTextureBackBuffer,
    kTextureDepth,
    kPsTechnique,
    kFogEnable,
    kFogColor,
    kFogNear,
    kFogFar,
    kGlowEnable,
    kGlowBright,
    kRefractionIndex,
    kRefractionK,
    kMatWorld,
    kOffsetU,
    kOffsetV,
    kTextureEnable,
};

const char* const kParameters[] = {"WORLDVIEWPROJ", "CAMERAPOSITION", "TEXTUREDIFFUSE", "TEXTURENORMAL",
    "TEXTUREBACKBUFFER", "TEXTUREDEPTH", "PSTECHNIQUE", "FOG_ENABLE", "FOG_COLOR", "FOG_NEAR", "FOG_FAR",
    "GLOW_ENABLE", "GLOW_BRIGHT", "REFRACTIONINDEX", "REFRACTION_K", "matWorld", "fOffsetU", "fOffsetV", "TEXTUREENABLE"};
// Draw indexes these names with the result of ChooseTechnique, so their order has to follow the
// Technique enumeration.
const char* const kTechniques[] = {"Simple", "AnimatedTextureSimple", "Normal", "AnimatedTextureNormal", "Refract"};

// Render-state blocks of an alpha-tested and of a plain particle draw.
constexpr int kAlphaTestedStateBlock = 14;
constexpr int kPlainStateBlock = 3;
constexpr uint32_t kCullNone = 1;
constexpr uint32_t kCullCounterClockwise = 3;
constexpr uint32_t kCompareGreaterEqual = 7;
constexpr uint32_t kAddressWrap = 1;
constexpr float kSmallestNormal = 1.1754944e-38f;

GfxBaseTexture* DeviceTexture(XTextureBase* texture)
{
    return texture ? texture->GetD3DTexture(0) : nullptr;
}

} // namespace

// Moves a HUD matrix laid out for 1280 x 720, with the origin at the centre and y up, to the real
// screen size. At 1920 x 1080 the scale is 1.5, and x = 100 becomes 740 * 1.5 - 960 = 150.
void XEffect_ParticleSystem::RemapToBackBuffer(Mat4& world, float width, float height, bool proportionalY)
{
    const float sx = width / 1280.0f;
    const float k = proportionalY ? height / 720.0f : sx;
    world.m[3][0] = (world.m[3][0] + 640.0f) * sx - width * 0.5f;
    // Scales the distance from the top edge, so y = 360 always lands on the top. At 1024 x 768, y
    // = 100 gives 384 - 260 * 0.8 = 176, or about 106.7 with proportionalY, where k is 768 / 720.
    world.m[3][1] = height * 0.5f - (360.0f - world.m[3][1]) * k;
    const float scales[3] = {sx, k, k};
    for (int row = 0; row < 3; ++row) {
        const float length = std::sqrt(world.m[row][0] * world.m[row][0] + world.m[row][1] * world.m[row][1] +
                                       world.m[row][2] * world.m[row][2]);
        // The quotient is practically 1 for a normal row; the tiny addend only keeps a row of
        // zeros from dividing by zero.
        const float factor = scales[row] * length / (length + kSmallestNormal);
        for (int column = 0; column < 3; ++column)
            world.m[row][column] *= factor;
    }
}

XEffect_ParticleSystem_Shared::XEffect_ParticleSystem_Shared()
{
    SetTraitDefaults();
}

XEffect_ParticleSystem_Shared& XEffect_ParticleSystem_Shared::operator=(const XEffect_ParticleSystem_Shared& other)
{
    CopyBlock(other);
    // The loaded textures have no entry in ClassTraits and are assigned one by one.
    diffuseTexture = other.diffuseTexture;
    normalTexture = other.normalTexture;
    return *this;
}

const XTraitAttributeLink& XEffect_ParticleSystem_Shared::ClassTraits()
{
    using C = XEffect_ParticleSystem_Shared;
    // Built on the first call and kept, so the returned link stays valid.
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        TDefaultTraitAttributes{"Diffuse Map", &C::diffuseMap, nullptr},
        TDefaultTraitAttributes{"Normal Map", &C::normalMap, nullptr},
    };
    return traits.Link();
}

XEffect_ParticleSystem* XEffect_ParticleSystem::Create()
{
    // Registering first lets the factory find the kind even if nobody has called RegisterKind yet.
    RegisterKind();
    return XCast<XEffect_ParticleSystem>(XEffect::CreateEffectOfType(EFFECT_TYPE_PARTICLESYSTEM));
}

void XEffect_ParticleSystem::RegisterKind()
{
    XEffect::RegisterKind(EFFECT_TYPE_PARTICLESYSTEM, TypeId::XEffect_ParticleSystem,
                          []() -> XEffect* { return new XEffect_ParticleSystem; }, &XEffect_ParticleSystem::Record);
}

// Index 0 is the diffuse map and 1 the normal map; others are ignored. Null is stored as an empty
// name. Only the name changes here, and LoadTextures is what reads it.
void XEffect_ParticleSystem::SetTextureName(const char* name, int index)
{
    if (index == 0)
        shared->diffuseMap = name ? name : "";
    else if (index == 1)
        shared->normalMap = name ? name : "";
}

const char* XEffect_ParticleSystem::GetTextureName(int index) const
{
    if (index == 0)
        return shared->diffuseMap.Get().GetText();
    if (index == 1)
        return shared->normalMap.Get().GetText();
    return "";
}

void XEffect_ParticleSystem::SetTexture(XTextureBase* texture, int index)
{
    if (index == 0)
        shared->diffuseTexture = texture;
    else if (index == 1)
        shared->normalTexture = texture;
}

void XEffect_ParticleSystem::LoadTextures(int pathKind)
{
    LoadTexture(&shared->diffuseTexture, shared->diffuseMap.Get().GetText(), pathKind);
    LoadTexture(&shared->normalTexture, shared->normalMap.Get().GetText(), pathKind);
}

// The tests go by priority: any translucency factor other than 0 selects kRefract, even if
// refraction or scrolling is set too.
XEffect_ParticleSystem::Technique XEffect_ParticleSystem::ChooseTechnique(const XParticleDrawSettings& settings)
{
    if (settings.translucencyFactor != 0.0f)
        return kRefract;
    if (settings.refraction)
        return settings.scrolling ? kAnimatedTextureNormal : kNormal;
    return settings.scrolling ? kAnimatedTextureSimple : kSimple;
}

// Kind 0 is the main pass, which leaves out glow-only particles. The other pass needs occlusion
// enabled both in the view and on the particle, and then goes by blend mode: additive is drawn
// only with glow, subtractive only without it, and the remaining modes either way.
bool XEffect_ParticleSystem::DrawsInPass(const XParticleDrawSettings& settings, int kind, bool transparentOcclusion)
{
    if (kind == 0)
        return !settings.glowOnly;
    if (!transparentOcclusion || !settings.glowOcclusion)
        return false;
    if (!settings.glowEnable && settings.blendMode == BLEND_MODE_ADDITIVE)
        return false;
    return !(settings.glowEnable && settings.blendMode == BLEND_MODE_SUBTRACTIVE);
}

void XEffect_ParticleSystem::Draw(XRenderItem& item, XRenderableMesh& mesh, int kind)
{
    using namespace XEffectSteps;
    const XParticleDrawSettings& s = m_settings;
    XEffectView& view = View();
    const bool alphaTested = s.blendMode == BLEND_MODE_MODULATED && s.alphaRef > 0;
    // Reported before the early return, because a glow-only particle is not drawn in pass 0 but
    // must still be counted as glowing.
    if (kind == 0 && s.glowEnable)
        view.NoteGlowingObjects();
    if (!DrawsInPass(s, kind, view.IsGlowTransparentOcclusion()))
        return;
    XEffectRecord& record = Record();
    GfxEffect* effect = record.GetEffect();
    if (!effect)
        return;
    // Set for both kinds, since the effect still holds the value of the previous particle. In the
    // glow pass a particle without glow is drawn with the flag off.
    effect->SetBool(record.Parameter(kGlowEnable), kind == 1 && s.glowEnable);
    effect->SetInt(record.Parameter(kPsTechnique), kind == 1 ? 1 : 0);
    if (kind == 1)
        effect->SetFloat(record.Parameter(kGlowBright), s.glowBright);

    Mat4 projection;
    // The item's own HUD flag wins over its parent: flat HUD items use the orthographic
    // projection, children of HUD objects the perspective one.
    if (item.hud)
        projection = view.GetHudOrthographicProjection();
    else if (s.parent && view.IsHudObject(s.parent))
        projection = view.GetHudPerspectiveProjection();
    else
        projection = view.GetViewProjection();
    // Has to happen before the product below, so that both matrices sent to the effect carry the
    // remapped position. Items with a parent are left alone.
    if (g_pGraphics && !g_pGraphics->isNativeResolution && item.hud && !s.parent)
        RemapToBackBuffer(item.world, static_cast<float>(g_pGraphics->m_nScreenWidth),
                          static_cast<float>(g_pGraphics->m_nScreenHeight), s.proportionalY);
    const Mat4 worldViewProj = item.world * projection;
    effect->SetMatrix(record.Parameter(kWorldViewProj), &worldViewProj.m[0][0]);
    effect->SetMatrix(record.Parameter(kMatWorld), &item.world.m[0][0]);
    const Vec3 camera = view.GetCameraPosition();
    const float cameraPosition[3] = {camera.x, camera.y, camera.z};
    effect->SetFloatArray(record.Parameter(kCameraPosition), cameraPosition, 3);

    if (kind == 0 && s.refraction) {
        // The picture so far, copied whole: what the particle bends.
        XBackBufferCopy& copy = Copy();
        copy.Create();
        // If the copy could not be taken, null is bound rather than the picture of an earlier
        // draw.
        effect->SetTexture(record.Parameter(kTextureBackBuffer), copy.Take() ? copy.GetTexture() : nullptr);
        effect->SetTexture(record.Parameter(kTextureNormal), DeviceTexture(shared->normalTexture));
        // No scene depth is supplied here; a plain white texture fills the slot.
        effect->SetTexture(record.Parameter(kTextureDepth), XEffect_ScreenRefraction::GetWhiteTexture());
    }
    effect->SetTexture(record.Parameter(kTextureDiffuse), DeviceTexture(shared->diffuseTexture));
    // Tells the shader whether there is a diffuse map to sample, as the texture set above may be
    // null.
    effect->SetBool(record.Parameter(kTextureEnable), shared->diffuseTexture != nullptr);
    effect->SetFloat(record.Parameter(kRefractionIndex), s.refractionIndex);
    effect->SetFloat(record.Parameter(kRefractionK), s.translucencyFactor);
    if (s.scrolling) {
        effect->SetFloat(record.Parameter(kOffsetU), s.offsetU);
        effect->SetFloat(record.Parameter(kOffsetV), s.offsetV);
    }
    XEffectFog fog;
    if (!s.noFog && view.GetFog(fog)) {
        effect->SetBool(record.Parameter(kFogEnable), true);
        effect->SetFloat(record.Parameter(kFogNear), fog.nearDistance);
        effect->SetFloat(record.Parameter(kFogFar), fog.farDistance);
        const float colour[3] = {fog.colour.r, fog.colour.g, fog.colour.b};
        effect->SetFloatArray(record.Parameter(kFogColor), colour, 3);
    } else {
        // Fog has to be switched off explicitly, or a particle without it would inherit the fog of
        // the one drawn before.
        effect->SetBool(record.Parameter(kFogEnable), false);
    }

    if (XGraphics* graphics = g_pGraphics) {
        graphics->SetRenderState(XRS_ZENABLE, 1);
        // Depth is tested but not written: solid objects in front hide the particle, while
        // particles do not cut each other off.
        graphics->SetRenderState(XRS_ZWRITEENABLE, 0);
        // The block goes before the blend, alpha and cull settings, so that these have the last
        // word over whatever it contains.
        graphics->SetRenderStateBlock(alphaTested ? kAlphaTestedStateBlock : kPlainStateBlock);
        graphics->SetBlendMode(s.blendMode, false);
        if (alphaTested) {
            graphics->SetRenderState(XRS_ALPHAREF, static_cast<uint32_t>(s.alphaRef));
            // A pixel passes when its alpha is at least alphaRef: with 8, an alpha of 7 is dropped
            // and 8 is kept.
            graphics->SetRenderState(XRS_ALPHAFUNC, kCompareGreaterEqual);
        }
        graphics->SetRenderState(XRS_CULLMODE, s.cullBackface ? kCullCounterClockwise : kCullNone);
        graphics->SetSamplerAddressMode(0, kAddressWrap, false);
    }

    const Technique technique = ChooseTechnique(s);
    effect->SetTechnique(record.Technique(technique));
    uint32_t passes = 0;
    effect->Begin(&passes, GFX_FX_DONOTSAVESTATE);
    // The refracting technique runs one pass per call, chosen by the stage of the refraction list;
    // the others run all their passes at once.
    if (technique == kRefract) {
        // The first drawing of the refraction list (capture) takes pass 0, the second pass 1.
        DrawPass(effect, XEffect_ScreenRefraction::IsCapturing() ? 0 : 1, mesh);
    } else {
        for (uint32_t pass = 0; pass < passes; ++pass)
            DrawPass(effect, static_cast<int>(pass), mesh);
    }
    effect->End();
    // Clears the pointers so that the shared effect does not hold on to this particle's textures
    // after the draw.
    effect->SetTexture(record.Parameter(kTextureDiffuse), nullptr);
    effect->SetTexture(record.Parameter(kTextureNormal), nullptr);
}

// One copy serves all particle effects, so each Take replaces the picture of the last; it is valid
// only for the draw that took it.
XBackBufferCopy& XEffect_ParticleSystem::Copy()
{
    static XBackBufferCopy copy;
    return copy;
}

// Created on first use, which makes it independent of the order in which static objects are built.
// RegisterKind hands out this function's address, so other code reaches the same record.
XEffectRecord& XEffect_ParticleSystem::Record()
{
    static XEffectRecord record("ParticleSystem", {NameList(kParameters)}, NameList(kTechniques));
    return record;
}
