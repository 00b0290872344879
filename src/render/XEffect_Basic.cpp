/*
 * Draws meshes with the "BasicHLSL" effect: a lit main render, a glow-mask render, and an
 * immediate mode for callers that supply their own geometry. The two mesh renders follow one path:
 * shared values, textures, technique and device states are set first, then passes are drawn
 * between Begin and End. Parameters live in one effect record common to all instances, so a value
 * set by one draw stays until another overwrites it. Render relies on this to skip block values
 * when the previous draw used the same block, and both renders and EndDraw clear what must not
 * leak. In immediate mode SelectTechnique comes before BeginDraw, and EndDraw closes the pass that
 * BeginDraw leaves open.
 */
#include "render/XEffect_Basic.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "render/XEffectTraitRows.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "render/XEffectHandles.h"
#include "render/XEffectSteps.h"
#include "render/XEffectView.h"
#include "render/XGraphics.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XRenderItem.h"
#include "render/XRenderLight.h"
#include "render/XRenderableMesh.h"
#include "render/XTexture.h"

#include <algorithm>
#include <cmath>

// The BASIC_ parameter constants are used as positions in this list, so a name added, removed or
// moved here needs the same change in those constants.
const char* const kBasicEffectParameters[] = {"VSTECHNIQUE", "PSTECHNIQUE", "WORLDVIEWPROJECTION", "WORLD", "VIEW",
    "WORLDMATRIXARRAY", "CAMERAPOSITION", "TEXTUREDIFFUSE", "TEXTUREENABLE", "VERTEXCOLORENABLE", "AMBIENT",
    "MATERIALDIFFUSE", "MATERIALEMISSIVE", "OPACITY", "MATERIALHIGHLIGHT", "fTime", "fAmount", "UVANIM_ENABLE",
    "OFFSETU", "OFFSETV", "SCALEU", "SCALEV", "LIGHTCOUNT", "iLightDirIni", "iLightDirNum", "iLightPointIni",
    "iLightPointNum", "iLightSpotIni", "iLightSpotNum", "TEXTURESHADOW", "TEXTURESHADOWSTATIC",
    "STATICSHADOWBLOCKING", "SHADOWPROJECTION", "SHADOWBIAS", "SHADOWBLUR", "SHADOWMAPSIZE", "SHADOWBLURMAXDIST",
    "SHADOWFADENEAR", "SHADOWFADERANGE", "SHADOWDETAILENABLE", "TEXTURESHADOWDETAIL", "SHADOWPROJECTIONDETAIL",
    "SHADOWDETAILBLUR", "MINFILTER", "MAGFILTER", "MIPFILTER", "MIPMAPLODBIAS", "DOF_FOCALDIST", "DOF_NEARBLURDIST",
    "DOF_FARBLURDIST", "DOF_FARBLURLIMIT", "DOF_ENABLE", "GLOW_K", "GLOW_ENABLE", "GLOW_BRIGHT", "EMISSIVE_BRIGHT",
    "EMISSIVE_ENABLE", "FOG_ENABLE", "FOG_COLOR", "FOG_NEAR", "FOG_FAR", "LIGHTMAP_TEXTURE", "LIGHTMAP_ENABLE"};
const int kBasicEffectParameterCount = static_cast<int>(std::size(kBasicEffectParameters));

namespace {

// Selected by position through the BASIC_TECHNIQUE_ constants, so the order matters.
const char* const kTechniques[] = {"Basic", "GlowMask", "Untextured", "Black"};
// The order must match the BASIC_LIGHT_ member constants that FillLight passes to Fx::Member.
const char* const kLightMembers[] = {"vPos", "vDir", "vAmbient", "vDiffuse", "vAttenuation", "vSpot"};
// The 4 elements are the ceiling for kLightsPerPass: FillLight writes elements 0 to kLightsPerPass
// - 1.
const XEffectLightArray kLights[] = {{"lights", 4, kLightMembers, 6}};

} // namespace

XEffect_Basic_Shared::XEffect_Basic_Shared()
{
    SetTraitDefaults();
}

// The two textures are assigned by hand beside CopyBlock, so a new member of that kind needs its
// own line here.
XEffect_Basic_Shared& XEffect_Basic_Shared::operator=(const XEffect_Basic_Shared& other)
{
    CopyBlock(other);
    diffuseTexture = other.diffuseTexture;
    secondTexture = other.secondTexture;
    return *this;
}

const XTraitAttributeLink& XEffect_Basic_Shared::ClassTraits()
{
    using C = XEffect_Basic_Shared;
    // Built on the first call and then kept. Moving or inserting a row changes the order in which
    // stored records are read.
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},
        TDefaultTraitAttributes{"Additive Blend", &C::additiveBlend, false},
        QDV_EFFECT_TWO_SIDED_TRAIT,
        TDefaultTraitAttributes{"Lit", &C::lit, true},
        QDV_EFFECT_MIPMAP_TRAITS(1),
        QDV_EFFECT_ANIMATIONUV_TRAITS,
        TDefaultTraitAttributes{"Glow.Enable", &C::glowEnable, false},
        TDefaultTraitAttributes{"Glow.Occlusion", &C::glowOcclusion, false},
        TDefaultTraitAttributes{"Glow.Bright", &C::glowBright, 1.0f},
        TDefaultTraitAttributes{"Glow.Only", &C::glowOnly, false},
        TDefaultTraitAttributes{"Emissive.Bright", &C::emissiveBright, 0.0f},
        TDefaultTraitAttributes{"Fog.Scale", &C::fogScale, 1.0f},
    };
    return traits.Link();
}

// Slots other than 0 and 3 are ignored. The texture goes into the shared block, so every effect
// pointing at that block sees the change.
void XEffect_Basic::SetTexture(XTextureBase* texture, int slot)
{
    if (slot == 0)
        shared->diffuseTexture = texture;
    else if (slot == 3)
        shared->secondTexture = texture;
}

void XEffect_Basic::LoadTextures(int pathKind)
{
    LoadTexture(&shared->diffuseTexture, GetTextureName(0), pathKind);
}

// A block without a diffuse texture counts as having no alpha.
bool XEffect_Basic::HasAlphaTexture() const
{
    return shared->diffuseTexture && shared->diffuseTexture->HasAlpha();
}

XEffectRecord& XEffect_Basic::Record()
{
    // Created on first use. Fx, the shared handles and the light members all resolve through this
    // one record.
    static XEffectRecord record("BasicHLSL", {NameList(kBasicEffectParameters)}, NameList(kTechniques), kLights, 1);
    return record;
}

// ---- drawing ----------------------------------------------------------------------------------

namespace {

// Lights beyond this number are drawn in further additive passes.
constexpr int kLightsPerPass = 4;
// The technique variants of the immediate draws and of the alternative vertex-shader set.
constexpr int kBlendedVariant = 15;
constexpr int kBlendedVariantFlagged = 16;
// Added to a skinned mesh's vertex shader index when the block's shared flag is set: index 2 gives
// variant 11.
constexpr int kSharedSkinnedBase = 9;
constexpr int kSharedVariant = 10;
// Added to the variant for the first pass of a shadowed draw: variant 0 becomes 5. Later light
// passes and the fog pass use the variant without it.
constexpr int kShadowVariantOffset = 5;
constexpr float kShadowMapSize = 1024.0f;
constexpr float kDirectionalDistance = -10000.0f;
constexpr float kFarBlurLimit = 0.95f;

// Every call goes to the loaded effect; without one nothing happens.
struct Fx {
    GfxEffect* effect = XEffect_Basic::Record().GetEffect();

    // The setters use the effect pointer without checking it, so callers test this before the
    // first one.
    explicit operator bool() const { return effect != nullptr; }
    static GfxEffectHandle H(int parameter) { return XEffect_Basic::Record().Parameter(parameter); }
    void Int(int parameter, int value) const { effect->SetInt(H(parameter), value); }
    void Bool(int parameter, bool value) const { effect->SetBool(H(parameter), value); }
    void Float(int parameter, float value) const { effect->SetFloat(H(parameter), value); }
    void Floats(int parameter, const float* values, uint32_t count) const
    {
        effect->SetFloatArray(H(parameter), values, count);
    }
    void Rgb(int parameter, const XColorFloat& c) const
    {
        const float v[3] = {c.r, c.g, c.b};
        Floats(parameter, v, 3);
    }
    void Vec(int parameter, const Vec3& v) const
    {
        const float f[3] = {v.x, v.y, v.z};
        Floats(parameter, f, 3);
    }
    void Matrix(int parameter, const Mat4& m) const { effect->SetMatrix(H(parameter), &m.m[0][0]); }
    void Texture(int parameter, GfxBaseTexture* texture) const { effect->SetTexture(H(parameter), texture); }
    void Technique(int technique) const { effect->SetTechnique(XEffect_Basic::Record().Technique(technique)); }
    void Member(int element, int member, const float* values, uint32_t count) const
    {
        effect->SetFloatArray(XEffect_Basic::Record().LightMember(0, element, member), values, count);
    }
};

// A null texture gives null, which unbinds the parameter when it is set.
GfxBaseTexture* DeviceTexture(const XTextureBase* texture) { return texture ? texture->GetD3DTexture(0) : nullptr; }

// Without engine clocks the step is 0, so animations stand still.
float FrameStep() { return g_pEngineClocks ? g_pEngineClocks->m_fFrameStep : 0.0f; }

// The handles the steps the lit kinds share look up, in the loaded basic effect.
const XEffectHandles& Handles(const Fx& fx)
{
    static XEffectHandles handles;
    // Bind runs on every call while an effect is loaded, not just on the first, since the handles
    // outlive a single draw.
    if (fx)
        handles.Bind(XEffect_Basic::Record());
    return handles;
}

void SetUVAnimationValues(const Fx& fx, const XAnimationUV& animation)
{
    // SetUVAnimation takes a pointer to mutable values, so it is given a copy and the caller's
    // animation stays as it was.
    XAnimationUV values = animation;
    XEffectSteps::SetUVAnimation(Handles(fx), &values, false);
}

// What the main and glow passes share: translucency, alpha test, the transforms and fog.
struct CommonValues {
    bool translucent = false;
    bool alphaTest = false;
    bool fog = false;
};

CommonValues SetCommonValues(const Fx& fx, const XEffect_Basic_Shared& block, const XEffect_Basic& effect,
                             const XRenderItem& item, XRenderableMesh& mesh, int part)
{
    CommonValues common;
    common.translucent = XEffectSteps::IsTranslucent(item, mesh, effect.HasAlphaTexture());
    // The alpha test passes values greater than or equal to the reference, so a reference of 0
    // would reject nothing and the test is left off.
    common.alphaTest = common.translucent && block.alphaRef > 0;
    const XEffectHandles& h = Handles(fx);
    XEffectSteps::SetTransforms(h, item, mesh, part);
    common.fog = XEffectSteps::SetFog(h, block.fogScale, true);
    return common;
}

const XMaterialParameters* MaterialOf(const XEffect& effect, const XRenderItem& item)
{
    // The effect's owner material wins over the item's. With neither the result is null, and
    // callers fall back to a default colour. The pointer refers into the material's shared data,
    // so it must not outlive it.
    const XMaterial* material = effect.GetOwner() ? effect.GetOwner() : item.material;
    return material ? &material->GetShared().parameters : nullptr;
}

void SetTransparencyStates(XGraphics& graphics, const XEffect_Basic_Shared& block, bool alphaTest)
{
    // Returns without switching the test off; the state block chosen by the caller beforehand
    // covers that case.
    if (!alphaTest)
        return;
    graphics.SetRenderState(XRS_ALPHATESTENABLE, 1);
    graphics.SetRenderState(XRS_ALPHAREF, static_cast<uint32_t>(block.alphaRef.Get()));
    graphics.SetRenderState(XRS_ALPHAFUNC, GFX_CMP_GREATEREQUAL);
}

// Depth, vertex colours, culling and sampler addressing, as both passes end their states.
void SetSurfaceStates(const Fx& fx, XGraphics& graphics, const XEffect_Basic_Shared& block, XRenderableMesh& mesh,
                      bool depthWrites)
{
    graphics.SetRenderState(XRS_ZENABLE, 1);
    graphics.SetRenderState(XRS_ZWRITEENABLE, depthWrites ? 1 : 0);
    fx.Bool(BASIC_VERTEXCOLORENABLE, mesh.HasVertexColors());
    graphics.SetRenderState(XRS_CULLMODE, block.twoSided ? GFX_CULL_NONE : GFX_CULL_CCW);
    for (int sampler = 0; sampler < 3; ++sampler)
        graphics.SetSamplerAddressMode(sampler, GFX_TADDRESS_WRAP, false);
}

// Writes one light in a single layout for all types. Render passes every light through the
// effect's spot range, so directional and point lights get values that make them behave as spots
// without a cone.
void FillLight(const Fx& fx, int element, const XRenderLight& light)
{
    const XRenderLightDesc& desc = light.GetLightDesc();
    const bool directional = desc.type == XLIGHT_DIRECTIONAL;
    const Vec3 position = directional ? desc.direction * kDirectionalDistance : light.GetLightPosition();
    const float pos[3] = {position.x, position.y, position.z};
    const float dir[3] = {desc.direction.x, desc.direction.y, desc.direction.z};
    const float ambient[4] = {desc.ambient.r, desc.ambient.g, desc.ambient.b, desc.ambient.a};
    const float diffuse[4] = {desc.diffuse.r, desc.diffuse.g, desc.diffuse.b, desc.diffuse.a};
    float attenuation[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    if (!directional) {
        attenuation[0] = desc.attenuation0;
        attenuation[1] = desc.attenuation1;
        attenuation[2] = desc.attenuation2;
        attenuation[3] = desc.range;
    }
    // Read as cosines of cone half-angles, -1 and -1.1 enclose the whole sphere, since no cosine
    // is below -1. The outer value stays below the inner one, so their difference is never zero.
    float spot[3] = {-1.0f, -1.1f, 1.0f};
    if (desc.type == XLIGHT_SPOT) {
        // theta and phi are full cone angles in radians, hence the halving: a 60 degree theta
        // gives cos 30, about 0.866, and a 90 degree phi gives cos 45, about 0.707.
        spot[0] = std::cos(desc.theta * 0.5f);
        spot[1] = std::cos(desc.phi * 0.5f);
        spot[2] = desc.falloff;
    }
    fx.Member(element, BASIC_LIGHT_POS, pos, 3);
    fx.Member(element, BASIC_LIGHT_DIR, dir, 3);
    fx.Member(element, BASIC_LIGHT_AMBIENT, ambient, 4);
    fx.Member(element, BASIC_LIGHT_DIFFUSE, diffuse, 4);
    fx.Member(element, BASIC_LIGHT_ATTENUATION, attenuation, 4);
    fx.Member(element, BASIC_LIGHT_SPOT, spot, 3);
}

// Expects the light that casts the shadow, which Render takes as the first collected light.
void SetShadowValues(const Fx& fx, const XEffectShadowMaps& maps, const XRenderLight& light)
{
    fx.Texture(BASIC_TEXTURESHADOW, maps.dynamicMap);
    fx.Texture(BASIC_TEXTURESHADOWSTATIC, maps.staticMap);
    fx.Bool(BASIC_STATICSHADOWBLOCKING, false);
    fx.Matrix(BASIC_SHADOWPROJECTION, maps.projection);
    const XRenderShadowSettings settings = light.GetShadowSettings();
    fx.Float(BASIC_SHADOWBIAS, settings.bias);
    // Blur is given in texels and turned into texture coordinates: 2 texels become 2 / 1024, about
    // 0.002.
    fx.Float(BASIC_SHADOWBLUR, settings.blur / kShadowMapSize);
    fx.Bool(BASIC_SHADOWDETAILENABLE, settings.detailEnable);
    fx.Float(BASIC_SHADOWDETAILBLUR, settings.detailBlur / kShadowMapSize);
    fx.Float(BASIC_SHADOWFADENEAR, settings.fadeClipNear);
    fx.Float(BASIC_SHADOWFADERANGE, settings.fadeClipFar);
    fx.Float(BASIC_SHADOWMAPSIZE, kShadowMapSize);
    fx.Texture(BASIC_TEXTURESHADOWDETAIL, maps.detailMap);
    fx.Matrix(BASIC_SHADOWPROJECTIONDETAIL, maps.detailProjection);
}

void DrawPass(const Fx& fx, XRenderableMesh& mesh, uint32_t pass)
{
    // A pass that failed to begin must not be ended, so this leaves before both the drawing and
    // EndPass.
    if (GfxFailed(fx.effect->BeginPass(pass)))
        return;
    fx.effect->CommitChanges();
    mesh.BindGeometry();
    mesh.DrawGeometry();
    fx.effect->EndPass();
}

} // namespace

void XEffect_Basic::Render(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    const Fx fx;
    XGraphics* graphics = g_pGraphics;
    if (!fx || !graphics)
        return;
    XEffect_Basic_Shared& block = *shared;
    XEffectView* view = g_pEffectView;
    // Reported before the glow-only return, because an object that draws nothing here still needs
    // the glow render to run.
    if (block.glowEnable && view)
        view->NoteGlowingObjects();
    if (block.glowOnly)
        return;

    // Shared blocks are compared by pointer. If the previous draw used this block, its texture,
    // filter and emissive values are still in the effect and are not sent again.
    const bool sameAsPrevious = graphics->previousEffectBlock == shared;
    // Textures stay bound only when the next draw uses the same block and no unbinding is asked
    // for.
    const bool keepBound = graphics->nextEffectBlock == shared && !graphics->unbindEffectTextures;

    const CommonValues common = SetCommonValues(fx, block, *this, item, mesh, part);
    const bool hudMesh = item.meshObject && item.meshObject->GetShared().GetMeshType() == MESH_TYPE_HUD;
    // HUD meshes get no fog pass even when the area has fog.
    const bool fogPass = common.fog && !hudMesh;

    if (block.animType == ANIMUV_NONE) {
        fx.Bool(BASIC_UVANIM_ENABLE, false);
    } else {
        // An animation with zero speed is not advanced, but its current values are still sent
        // below.
        if (animation.speed > 0.0f)
            animation.Update(FrameStep(), false);
        SetUVAnimationValues(fx, animation);
    }

    const XEffectDepthOfField dof = view ? view->GetDepthOfField() : XEffectDepthOfField{};
    // The fallback value has enable false, so view is not null inside this branch. Translucent and
    // additive surfaces draw without depth of field.
    if (dof.enable && !common.translucent && !block.additiveBlend) {
        fx.Matrix(BASIC_VIEW, view->GetView());
        fx.Float(BASIC_DOF_FOCALDIST, dof.focalDistance);
        // The blur limits lie one aperture either side of the focus: distance 10 with aperture 3
        // gives 7 and 13.
        fx.Float(BASIC_DOF_NEARBLURDIST, dof.focalDistance - dof.aperture);
        fx.Float(BASIC_DOF_FARBLURDIST, dof.focalDistance + dof.aperture);
        fx.Float(BASIC_DOF_FARBLURLIMIT, kFarBlurLimit);
        fx.Bool(BASIC_DOF_ENABLE, true);
    } else {
        fx.Bool(BASIC_DOF_ENABLE, false);
    }

    if (!sameAsPrevious) {
        fx.Texture(BASIC_TEXTUREDIFFUSE, DeviceTexture(block.diffuseTexture));
        fx.Bool(BASIC_TEXTUREENABLE, block.diffuseTexture != nullptr);
        fx.Int(BASIC_MINFILTER, static_cast<int>(ToD3DMinMagFilter(block.minFilter)));
        fx.Int(BASIC_MAGFILTER, static_cast<int>(ToD3DMinMagFilter(block.magFilter)));
        fx.Int(BASIC_MIPFILTER, static_cast<int>(ToD3DMipFilter(block.mipFilter)));
        fx.Float(BASIC_MIPMAPLODBIAS, block.lodBias);
    }
    // The lightmap belongs to the item's mesh and not to the block, so it is set even when the
    // block is unchanged.
    const XTextureBase* lightmap = item.mesh ? item.mesh->GetLightmap() : nullptr;
    fx.Texture(BASIC_LIGHTMAP_TEXTURE, DeviceTexture(lightmap));
    fx.Bool(BASIC_LIGHTMAP_ENABLE, lightmap != nullptr);
    fx.Vec(BASIC_CAMERAPOSITION, view ? view->GetCameraPosition() : Vec3());

    XColorFloat ambient(0.0f, 0.0f, 0.0f, 1.0f);
    TArray<const XRenderLight*> lights;
    CollectLights(item, ambient, lights, -1, item.centre, item.radius);
    // The directional and point ranges stay empty, because all collected lights go through the
    // spot range set for each pass.
    fx.Int(BASIC_LIGHTDIRINI, 0);
    fx.Int(BASIC_LIGHTDIRNUM, 0);
    fx.Int(BASIC_LIGHTPOINTINI, 0);
    fx.Int(BASIC_LIGHTPOINTNUM, 0);
    fx.Rgb(BASIC_AMBIENT, ambient);

    const XEffectShadowMaps* maps = view ? view->GetShadowMaps() : nullptr;
    // The order of the tests matters: maps is non-null only with a view, and lights[0] may be read
    // only once the count is known to be above 0. Only the first light can cast the shadow.
    const bool shadows = maps && view->ReceivesShadows(item.owner) && lights.GetCount() > 0 &&
                         lights[0]->IsShadowCaster();

    if (!sameAsPrevious) {
        fx.Bool(BASIC_EMISSIVE_ENABLE, block.emissiveBright > 0.0f);
        fx.Float(BASIC_EMISSIVE_BRIGHT, block.emissiveBright);
    }
    fx.Float(BASIC_OPACITY, item.fadeAlpha);
    // An unlit block ignores the material and takes a fixed white emissive colour.
    if (block.lit) {
        const XMaterialParameters* material = MaterialOf(*this, item);
        fx.Rgb(BASIC_MATERIALEMISSIVE, material ? material->emissive : XColorFloat());
        fx.Rgb(BASIC_MATERIALDIFFUSE, material ? material->diffuse : XColorFloat());
    } else {
        fx.Rgb(BASIC_MATERIALEMISSIVE, XColorFloat(1.0f, 1.0f, 1.0f, 1.0f));
        fx.Rgb(BASIC_MATERIALDIFFUSE, XColorFloat());
    }

    // A plain skinned mesh uses its vertex shader index and an unskinned one 0. With the shared
    // flag these become the index plus 9, and 10.
    int variant;
    if (block.GetSharedFlag())
        variant = mesh.IsSkinned() ? mesh.GetVertexShaderIndex() + kSharedSkinnedBase : kSharedVariant;
    else
        variant = mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0;
    const int firstVariant = variant + (shadows ? kShadowVariantOffset : 0);
    fx.Technique(BASIC_TECHNIQUE_BASIC);
    if (shadows)
        SetShadowValues(fx, *maps, *lights[0]);

    graphics->SetRenderStateBlock(common.alphaTest ? kAlphaTestStateBlock : 0);
    bool depthWrites = false;
    // Additive is tested first, so it wins for a block that is also translucent. Only the opaque
    // case writes depth.
    if (block.additiveBlend) {
        graphics->SetBlendMode(1, false);
    } else if (common.translucent) {
        graphics->SetBlendMode(0, false);
        SetTransparencyStates(*graphics, block, common.alphaTest);
    } else {
        graphics->SetBlendMode(-1, true);
        depthWrites = true;
    }
    SetSurfaceStates(fx, *graphics, block, mesh, depthWrites);

    const int lightCount = lights.GetCount();
    // Rounds up: 4 lights need one pass, 5 need two, and no lights need none. Fog adds one pass
    // after them.
    const int lightPasses = (lightCount + kLightsPerPass - 1) / kLightsPerPass;
    const int passCount = lightPasses + (fogPass ? 1 : 0);
    // With this flag the effect does not save and restore device state around its passes, so
    // states changed while drawing persist and later draws must set their own.
    if (passCount > 0 && !GfxFailed(fx.effect->Begin(nullptr, GFX_FX_DONOTSAVESTATE))) {
        for (int j = 0; j < passCount; ++j) {
            if (j == lightPasses) {
                // The fog pass: the alternative vertex shaders have none.
                if (block.GetSharedFlag() || variant >= kSharedVariant)
                    break;
                // Fog is blended over the lit result in effect pass 2, without lights and without
                // the shadow offset.
                fx.Int(BASIC_LIGHTCOUNT, 0);
                fx.Int(BASIC_VSTECHNIQUE, variant);
                graphics->SetBlendMode(0, false);
                DrawPass(fx, mesh, 2);
                continue;
            }
            const int first = j * kLightsPerPass;
            // The last light pass takes what is left: with 6 lights the second pass starts at
            // light 4 and holds 2.
            const int count = std::min(kLightsPerPass, lightCount - first);
            fx.Int(BASIC_LIGHTCOUNT, count);
            for (int i = 0; i < count; ++i)
                FillLight(fx, i, *lights[first + i]);
            // Only the first pass is shadowed. Light 0 is then left out of the spot range: 4
            // lights give start 1 and count 3, while an unshadowed pass gives start 0 and count 4.
            const bool shadowed = j == 0 && shadows;
            fx.Int(BASIC_PSTECHNIQUE, shadowed ? 1 : 0);
            fx.Int(BASIC_LIGHTSPOTINI, shadowed ? 1 : 0);
            fx.Int(BASIC_LIGHTSPOTNUM, shadowed ? count - 1 : count);
            if (j == 0) {
                fx.Int(BASIC_VSTECHNIQUE, firstVariant);
                DrawPass(fx, mesh, 0);
            } else {
                // Later light passes are added with ONE and ONE onto the first, so they accumulate
                // light instead of replacing it.
                graphics->SetRenderState(XRS_ALPHABLENDENABLE, 1);
                graphics->SetRenderState(XRS_SRCBLEND, GFX_BLEND_ONE);
                graphics->SetRenderState(XRS_DESTBLEND, GFX_BLEND_ONE);
                fx.Int(BASIC_VSTECHNIQUE, variant);
                DrawPass(fx, mesh, 1);
            }
        }
        fx.effect->End();
    }
    // Immediate draws that set no animation of their own draw unanimated.
    fx.Bool(BASIC_UVANIM_ENABLE, false);
    // If the next draw shares the block it skips setting the diffuse texture, so that texture has
    // to stay bound for it.
    if (!keepBound) {
        fx.Texture(BASIC_TEXTUREDIFFUSE, nullptr);
        fx.Texture(BASIC_TEXTURESHADOW, nullptr);
        fx.Texture(BASIC_TEXTURESHADOWSTATIC, nullptr);
        fx.Texture(BASIC_LIGHTMAP_TEXTURE, nullptr);
    }
}

// Draws an object into the glow mask, either as a glowing surface or as a black translucent
// occluder. It collects no lights and draws a single pass.
void XEffect_Basic::RenderGlow(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    const Fx fx;
    XGraphics* graphics = g_pGraphics;
    if (!fx || !graphics)
        return;
    XEffect_Basic_Shared& block = *shared;
    const XEffectView* view = g_pEffectView;
    // Measured from the item's centre, and without a view there is no range limit.
    if (view && (item.centre - view->GetCameraPosition()).Length() > view->GetGlowRange())
        return;
    const bool glowing = block.glowEnable;
    const bool translucent = item.fadeAlpha < 1.0f || mesh.IsTranslucent() || HasAlphaTexture();
    // A surface that does not glow is drawn only if it is translucent, its block asks for
    // occlusion and the current camera allows it.
    if (!glowing && !(translucent && block.glowOcclusion && view && view->IsGlowTransparentOcclusion()))
        return;

    const CommonValues common = SetCommonValues(fx, block, *this, item, mesh, part);
    SetUVAnimationValues(fx, animation);
    fx.Texture(BASIC_TEXTUREDIFFUSE, DeviceTexture(block.diffuseTexture));
    fx.Bool(BASIC_TEXTUREENABLE, block.diffuseTexture != nullptr);
    fx.Bool(BASIC_GLOW_ENABLE, glowing);
    if (glowing) {
        fx.Float(BASIC_GLOW_BRIGHT, block.glowBright);
        fx.Float(BASIC_OPACITY, item.fadeAlpha);
        const XMaterialParameters* material = MaterialOf(*this, item);
        fx.Rgb(BASIC_MATERIALDIFFUSE, material ? material->diffuse : XColorFloat());
    }
    fx.Int(BASIC_VSTECHNIQUE, mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0);
    // GlowMask adds the object's own glow, while Black hides glow behind an occluder.
    fx.Technique(glowing ? BASIC_TECHNIQUE_GLOWMASK : BASIC_TECHNIQUE_BLACK);

    graphics->SetRenderStateBlock(common.alphaTest ? kAlphaTestStateBlock : 0);
    bool depthWrites = !common.translucent;
    if (!common.translucent) {
        if (block.additiveBlend) {
            graphics->SetBlendMode(1, false);
        } else if (block.glowOcclusion) {
            // An opaque occluding surface replaces what is in the mask. Without occlusion, the
            // branch below adds to the mask and writes no depth, so it does not hide glow drawn
            // later.
            graphics->SetBlendMode(-1, true);
        } else {
            graphics->SetBlendMode(1, false);
            depthWrites = false;
        }
    } else {
        graphics->SetBlendMode(block.glowOcclusion ? 0 : 1, false);
        SetTransparencyStates(*graphics, block, common.alphaTest);
    }
    SetSurfaceStates(fx, *graphics, block, mesh, depthWrites);

    if (!GfxFailed(fx.effect->Begin(nullptr, GFX_FX_DONOTSAVESTATE))) {
        DrawPass(fx, mesh, 0);
        fx.effect->End();
    }
    fx.Bool(BASIC_UVANIM_ENABLE, false);
    fx.Texture(BASIC_TEXTUREDIFFUSE, nullptr);
    fx.Texture(BASIC_TEXTURESHADOW, nullptr);
}

// ---- immediate-mode drawing -------------------------------------------------------------------

void XEffect_Basic::BeginDraw(bool alphaBlend, bool vertexColour, bool variant)
{
    const Fx fx;
    if (!fx)
        return;
    fx.Int(BASIC_LIGHTCOUNT, 0);
    for (int p : {BASIC_LIGHTDIRINI, BASIC_LIGHTDIRNUM, BASIC_LIGHTPOINTINI, BASIC_LIGHTPOINTNUM,
                  BASIC_LIGHTSPOTINI, BASIC_LIGHTSPOTNUM})
        fx.Int(p, 0);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    fx.Floats(BASIC_AMBIENT, white, 4);
    fx.Float(BASIC_OPACITY, 1.0f);
    fx.Rgb(BASIC_MATERIALDIFFUSE, XColorFloat(1.0f, 1.0f, 1.0f, 1.0f));
    fx.Rgb(BASIC_MATERIALEMISSIVE, XColorFloat());
    // variant counts only together with alphaBlend: opaque gives 0, blended 15, and blended with
    // variant 16.
    fx.Int(BASIC_VSTECHNIQUE, !alphaBlend ? 0 : variant ? kBlendedVariantFlagged : kBlendedVariant);
    fx.Int(BASIC_PSTECHNIQUE, alphaBlend ? 2 : 0);
    fx.Bool(BASIC_VERTEXCOLORENABLE, vertexColour);
    fx.Int(BASIC_MINFILTER, GFX_TEXF_LINEAR);
    fx.Int(BASIC_MAGFILTER, GFX_TEXF_LINEAR);
    fx.Int(BASIC_MIPFILTER, GFX_TEXF_POINT);
    fx.Float(BASIC_MIPMAPLODBIAS, 0.0f);
    if (!GfxFailed(fx.effect->Begin(nullptr, GFX_FX_DONOTSAVESTATE)))
        fx.effect->BeginPass(0);
}

// Also resets the vertex shader variant to 0, so calling it after BeginDraw would undo the variant
// chosen there.
void XEffect_Basic::SelectTechnique()
{
    const Fx fx;
    if (!fx)
        return;
    fx.Technique(BASIC_TECHNIQUE_BASIC);
    fx.Int(BASIC_VSTECHNIQUE, 0);
}

// Inside an open pass, new values reach the device only after CommitChanges. The same holds for
// SetTexture and SetUVAnimation.
void XEffect_Basic::SetTransforms(const Mat4& worldViewProjection, const Mat4& world)
{
    const Fx fx;
    if (!fx)
        return;
    fx.Matrix(BASIC_WORLDVIEWPROJECTION, worldViewProjection);
    fx.Matrix(BASIC_WORLD, world);
}

void XEffect_Basic::SetTexture(GfxBaseTexture* texture)
{
    const Fx fx;
    if (!fx)
        return;
    fx.Texture(BASIC_TEXTUREDIFFUSE, texture);
    // A null texture also turns texturing off, so untextured geometry needs no other call.
    fx.Bool(BASIC_TEXTUREENABLE, texture != nullptr);
}

void XEffect_Basic::SetUVAnimation(const XAnimationUV& animation)
{
    const Fx fx;
    if (fx)
        SetUVAnimationValues(fx, animation);
}

// Call this after changing parameters between BeginDraw and EndDraw, and before issuing the
// geometry that uses them.
void XEffect_Basic::CommitChanges()
{
    const Fx fx;
    if (fx)
        fx.effect->CommitChanges();
}

// The pass is closed before the effect, the reverse of how BeginDraw opened them. Textures are
// then released from the effect and UV animation is switched off, so the next immediate draw
// starts without either.
void XEffect_Basic::EndDraw()
{
    const Fx fx;
    if (!fx)
        return;
    fx.effect->EndPass();
    fx.effect->End();
    fx.Texture(BASIC_TEXTUREDIFFUSE, nullptr);
    fx.Texture(BASIC_TEXTURESHADOW, nullptr);
    fx.Bool(BASIC_UVANIM_ENABLE, false);
}
