/*
 * Draws refractive objects in two ways and then joins the results into the final picture. The
 * static step methods and Render share one set of file-wide targets: each step copies the current
 * render target away, clears it and sets the capturing flag, and that flag decides whether Render
 * lights an object in several passes or draws its displacement. Composite must come last, because
 * it reads all three copies while drawing a full-screen quad. The traits and texture pointers live
 * in the shared block, which Render turns into effect parameters through handles bound to the
 * record. CreateTargets rebuilds the copies when the size of the render target changes.
 */
#include "render/XEffect_ScreenRefraction.h"

#include "core/XGlobalManagers.h"
#include "render/XEffectTraitRows.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "platform/gfx/GfxDevice.h"
#include "render/XEffectView.h"
#include "render/XEffectHandles.h"
#include "render/XEffectSteps.h"
#include "render/XGraphics.h"
#include "render/XMaterial.h"
#include "render/XRenderItem.h"
#include "render/XRenderLight.h"
#include "render/XRenderableMesh.h"

#include <algorithm>
#include <cstring>

namespace {

const char* const kParameters[] = {"VSTECHNIQUE", "PSTECHNIQUE", "WORLDVIEWPROJECTION", "WORLD", "VIEW",
    "CAMERAPOSITION", "OPACITY", "TEXTUREDIFFUSE", "TEXTUREBACKBUFFER", "TEXTURENORMAL", "TEXTURESPECULAR",
    "TEXTUREDETAIL", "TEXTUREDISPLACEMENT", "TEXTURELIGHTING", "TEXTUREDEPTH", "DETAILTEXTURESCALE",
    "DETAILTEXTUREENABLE", "TOTALAMBIENT", "MATERIALDIFFUSE", "MATERIALSPECULAR", "MATERIALEMISSIVE",
    "MATERIALPOWER", "WORLDMATRIXARRAY", "LIGHTCOUNT", "TEXTURESHADOW", "TEXTURESHADOWSTATIC",
    "STATICSHADOWBLOCKING", "SHADOWPROJECTION", "SHADOWBIAS", "SHADOWBLUR", "SHADOWMAPSIZE", "SHADOWBLURMAXDIST",
    "SHADOWFADENEAR", "SHADOWFADERANGE", "SHADOWDETAILENABLE", "TEXTURESHADOWDETAIL", "SHADOWPROJECTIONDETAIL",
    "SHADOWDETAILBLUR", "MINFILTER", "MAGFILTER", "MIPFILTER", "MIPMAPLODBIAS", "DOF_FOCALDIST", "DOF_NEARBLURDIST",
    "DOF_FARBLURDIST", "DOF_FARBLURLIMIT", "DOF_ENABLE", "OFFSETU", "OFFSETV", "SCALEU", "SCALEV", "UVANIM_ENABLE",
    "ENVMAP_TEXTURE", "ENVMAP_K", "ENVMAP_ENABLE", "ENVMAP_USEREFRACTIONINDEX", "ENVMAP_RZERO", "REFRACTIONINDEX",
    "REFRACTION_K", "FOG_ENABLE", "FOG_COLOR", "FOG_NEAR", "FOG_FAR"};
// Render and Composite ask the record for technique 0, which is an index into this list.
const char* const kTechniques[] = {"ScreenRefraction"};
const char* const kLightMembers[] = {"vPos", "vDir", "vAmbient", "vDiffuse", "vSpecular", "vAttenuation", "vSpot"};
const char* const kPixelLightMembers[] = {"vDiffuse", "vSpecular"};
// Each row gives the array name, its element count, the member names and how many there are. The 4
// elements are the upper limit for one lighting pass in Render, and the last number must follow
// the length of the member list.
const XEffectLightArray kLights[] = {{"lights", 4, kLightMembers, 7}, {"lightsPS", 4, kPixelLightMembers, 2}};

} // namespace

// The defaults are set in this body and not by the base constructor, because the trait members are
// constructed only by the time it runs.
XEffect_ScreenRefraction_Shared::XEffect_ScreenRefraction_Shared()
{
    SetTraitDefaults();
}

// CopyBlock knows nothing of the members declared in this class that are not traits, so the
// texture pointers are copied by hand. Both blocks then point at the same textures, and no
// reference is taken here. A new texture member has to be added here too.
XEffect_ScreenRefraction_Shared& XEffect_ScreenRefraction_Shared::operator=(const XEffect_ScreenRefraction_Shared& other)
{
    CopyBlock(other);
    for (int i = 0; i < 4; ++i)
        textures[i] = other.textures[i];
    envMapTexture = other.envMapTexture;
    return *this;
}

// The table is a function-local static, so it is built on the first call and every block of this
// class shares it. Each row ties a name to a member and its default, so a new trait needs both the
// member and a row.
const XTraitAttributeLink& XEffect_ScreenRefraction_Shared::ClassTraits()
{
    using C = XEffect_ScreenRefraction_Shared;
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},
        XEnumTraitAttribute{"Specular Type", &C::specularType, SPECULAR_TYPE_OFF},
        QDV_EFFECT_TWO_SIDED_TRAIT,
        QDV_EFFECT_MIPMAP_TRAITS(2),
        TDefaultTraitAttributes{"Detail texture filename", &C::detailTextureName, nullptr},
        TDefaultTraitAttributes{"Detail texture scale U", &C::detailScaleU, 4.0f},
        TDefaultTraitAttributes{"Detail texture scale V", &C::detailScaleV, 4.0f},
        QDV_EFFECT_ANIMATIONUV_TRAITS,
        TDefaultTraitAttributes{"Envmap.Texture filename", &C::envMapTextureName, nullptr},
        TDefaultTraitAttributes{"Envmap.Reflection factor", &C::envMapReflection, 0.5f},
        TDefaultTraitAttributes{"Envmap.Refraction Index", &C::envMapRefractionIndex, 1.0f},
        TDefaultTraitAttributes{"Fog.Scale", &C::fogScale, 1.0f},
        TDefaultTraitAttributes{"Refraction.Refraction Index", &C::refractionIndex, 1.0f},
        TDefaultTraitAttributes{"Refraction.Translucency factor", &C::translucency, 1.0f},
    };
    return traits.Link();
}

// Slots outside 0 to 3 are ignored. The pointer goes into the shared block, so each effect that
// uses this block sees the change.
void XEffect_ScreenRefraction::SetTexture(XTextureBase* texture, int slot)
{
    if (slot >= 0 && slot < 4)
        shared->textures[slot] = texture;
}

// Only index 3 can be overridden by the block. An empty detail name falls through to the base
// class, as do all other indices.
const char* XEffect_ScreenRefraction::GetTextureName(int index) const
{
    if (index == 3 && !shared->detailTextureName.Get().IsEmpty())
        return shared->detailTextureName.Get().GetText();
    return XEffect::GetTextureName(index);
}

// Slots 0 to 2 take their names from the base class, while slot 3 and the cube map take theirs
// from the block's own traits. The base version is called by its qualified name, so the override
// above plays no part here.
void XEffect_ScreenRefraction::LoadTextures(int pathKind)
{
    for (int i = 0; i < 3; ++i)
        LoadTexture(&shared->textures[i], XEffect::GetTextureName(i), pathKind);
    LoadTexture(&shared->textures[3], shared->detailTextureName.Get().GetText(), pathKind);
    LoadCubeTexture(&shared->envMapTexture, shared->envMapTextureName.Get().GetText(), pathKind);
}

// The record is built on the first call and then shared by Render, Composite and the load and
// release helpers. The closing 2 is the number of rows in kLights and has to change with it.
XEffectRecord& XEffect_ScreenRefraction::Record()
{
    static XEffectRecord record("ScreenRefraction", {NameList(kParameters)}, NameList(kTechniques), kLights, 2);
    return record;
}

namespace {

constexpr int kCopies = 3;
// The values index the arrays in Targets and are also what callers pass to GetTarget, so their
// order is part of the public interface.
enum Copy { kSceneCopy, kLitCopy, kDisplacementCopy };
// The values are handed to the effect as pass numbers, so the order must match the passes of the
// technique; kComposite, for example, is pass 4.
enum Pass { kFirstLighting, kFurtherLighting, kFog, kDisplacement, kComposite };

// Shared by Render and Composite. Both call Bind first and give up if it fails, so no handle is
// read before the effect is there.
XEffectHandles s_handles;

// State shared by all refractive objects. The surfaces are level 0 of the textures with the same
// index, and width and height are the size the copies were made for, or 0 when there are none.
struct Targets {
    GfxTexture* textures[kCopies] = {};
    GfxSurface* surfaces[kCopies] = {};
    GfxTexture* white = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    bool capturing = false;
};
Targets s_targets;

// Measures whatever is bound as render target 0, so the caller must have the scene's target set at
// that moment. The outputs are meaningful only when the result is true; a missing device, a failed
// query or a zero dimension gives false.
bool BackBufferSize(uint32_t& width, uint32_t& height)
{
    GfxSurface* target = nullptr;
    if (!g_pGfxDevice || GfxFailed(g_pGfxDevice->GetRenderTarget(0, &target)) || !target)
        return false;
    const GfxSurfaceDesc desc = target->GetDesc();
    // GetRenderTarget hands out a reference that has to be given back. The description was copied
    // by value, so it can still be read afterwards.
    target->Release();
    width = desc.width;
    height = desc.height;
    return width > 0 && height > 0;
}

// Surfaces go before the textures they belong to. Zeroing the size makes the next CreateTargets
// see a mismatch. The white texture is left alone, since it does not depend on the size.
void ReleaseCopies()
{
    for (int i = 0; i < kCopies; ++i) {
        GfxRelease(s_targets.surfaces[i]);
        GfxRelease(s_targets.textures[i]);
    }
    s_targets.width = s_targets.height = 0;
}

// Returns at once when the texture exists. It uses the device without testing it, so callers must
// have made sure that there is one.
bool CreateWhite()
{
    if (s_targets.white)
        return true;
    if (GfxFailed(g_pGfxDevice->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &s_targets.white)) ||
        !s_targets.white) {
        s_targets.white = nullptr;
        return false;
    }
    GfxLockedRect locked;
    if (GfxSucceeded(s_targets.white->LockRect(0, locked, nullptr, 0))) {
        // Filled row by row because the pitch may be larger than the 16 bytes that four texels of
        // 4 bytes take up.
        for (int y = 0; y < 4; ++y)
            std::memset(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, 0xFF, 16);
        s_targets.white->UnlockRect(0);
    }
    return true;
}

// Copies the current render target into one copy (point filtering) and clears the target.
void KeepAndClear(int copy, uint32_t flags, uint32_t colour)
{
    GfxSurface* target = nullptr;
    // With no copy surface the transfer is skipped, but the clear below still runs, so the next
    // step starts from an empty target either way.
    if (s_targets.surfaces[copy] && GfxSucceeded(g_pGfxDevice->GetRenderTarget(0, &target)) && target) {
        g_pGfxDevice->StretchRect(target, nullptr, s_targets.surfaces[copy], nullptr, GFX_TEXF_POINT);
        target->Release();
    }
    g_pGfxDevice->Clear(flags, colour, 1.0f, 0);
}

} // namespace

bool XEffect_ScreenRefraction::CreateTargets()
{
    uint32_t width = 0, height = 0;
    // The order matters: BackBufferSize fails without a device, which keeps CreateWhite from
    // running without one.
    if (!BackBufferSize(width, height) || !CreateWhite())
        return false;
    // Testing the first surface is enough, because a failure part way releases all the copies:
    // there are either three or none.
    if (s_targets.surfaces[0] && width == s_targets.width && height == s_targets.height)
        return true;
    ReleaseCopies();
    for (int i = 0; i < kCopies; ++i) {
        if (GfxFailed(g_pGfxDevice->CreateTexture(width, height, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8,
                                                  GFX_POOL_DEFAULT, &s_targets.textures[i])) ||
            !s_targets.textures[i] || GfxFailed(s_targets.textures[i]->GetSurfaceLevel(0, &s_targets.surfaces[i]))) {
            s_targets.textures[i] = nullptr;
            ReleaseCopies();
            return false;
        }
    }
    // The size is stored only once all three copies exist, so a failed attempt is never taken for
    // a finished one.
    s_targets.width = width;
    s_targets.height = height;
    return true;
}

// Clearing the capturing flag means that a Render call after this draws displacement until
// BeginCapture runs again.
void XEffect_ScreenRefraction::ReleaseTargets()
{
    ReleaseCopies();
    GfxRelease(s_targets.white);
    s_targets.capturing = false;
}

// Gives null for an index outside 0 to 2, and also while the copies have not been made.
GfxBaseTexture* XEffect_ScreenRefraction::GetTarget(int index)
{
    return index >= 0 && index < kCopies ? s_targets.textures[index] : nullptr;
}

bool XEffect_ScreenRefraction::IsCapturing() { return s_targets.capturing; }

GfxBaseTexture* XEffect_ScreenRefraction::GetWhiteTexture() { return s_targets.white; }

// The first pass holds two lights and each later one four, so the count is rounded up after taking
// off the first two. 2 lights give 1 pass, 3 to 6 give 2, and 7 give (7 + 1) / 4 + 1 = 3. Render
// relies on this to have handed out every light by the last pass.
int XEffect_ScreenRefraction::LightingPassCount(int lights)
{
    return lights <= 2 ? 1 : (lights + 1) / 4 + 1;
}

void XEffect_ScreenRefraction::BeginCapture()
{
    if (!g_pGfxDevice)
        return;
    // Called every time so that a change of size is picked up before the copy is made. If it fails
    // there is no surface, and KeepAndClear only clears.
    CreateTargets();
    KeepAndClear(kSceneCopy, GFX_CLEAR_TARGET, 0xFF000000u);
    s_targets.capturing = true;
}

void XEffect_ScreenRefraction::BeginDisplacement()
{
    if (!g_pGfxDevice)
        return;
    // The target now holds the lit objects and has to be saved before it is cleared. Red and green
    // of 0x80 lie near the middle of their range, so untouched pixels stand for almost no sideways
    // shift.
    KeepAndClear(kLitCopy, GFX_CLEAR_TARGET, 0xFF8080FFu);
    s_targets.capturing = false;
}

void XEffect_ScreenRefraction::Composite()
{
    if (!g_pGfxDevice)
        return;
    // The displacement is saved before the effect is even bound, since the clear would otherwise
    // destroy it. This is the one step that clears depth as well.
    KeepAndClear(kDisplacementCopy, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u);
    XEffectRecord& record = Record();
    if (!s_handles.Bind(record))
        return;
    const XEffectHandles& h = s_handles;
    GfxEffect* effect = h.effect;
    if (g_pGraphics) {
        g_pGraphics->SetBlendMode(-1, true);
        g_pGraphics->SetRenderState(XRS_ZENABLE, 0);
        g_pGraphics->SetRenderState(XRS_CULLMODE, GFX_CULL_NONE);
    }
    effect->SetTexture(h.textureBackBuffer, s_targets.textures[kSceneCopy]);
    effect->SetTexture(h.textureDisplacement, s_targets.textures[kDisplacementCopy]);
    effect->SetTexture(h.textureLighting, s_targets.textures[kLitCopy]);
    effect->SetTexture(h.textureDepth, s_targets.white);
    effect->SetTechnique(record.Technique(0));
    uint32_t passes = 0;
    // Begin is told not to save device state, so changes made around the pass stay in force. That
    // is why depth testing is switched back on by hand at the end.
    if (GfxSucceeded(effect->Begin(&passes, GFX_FX_DONOTSAVESTATE))) {
        if (GfxSucceeded(effect->BeginPass(kComposite))) {
            effect->CommitChanges();
            DrawFullScreenQuad();
            effect->EndPass();
        }
        effect->End();
    }
    // The copies are taken out of the effect again so that it does not go on pointing at textures
    // that CreateTargets may release when the size changes.
    effect->SetTexture(h.textureBackBuffer, nullptr);
    effect->SetTexture(h.textureDisplacement, nullptr);
    effect->SetTexture(h.textureLighting, nullptr);
    effect->SetTexture(h.textureDepth, nullptr);
    effect->SetTexture(h.envMapTexture, nullptr);
    if (g_pGraphics)
        g_pGraphics->SetRenderState(XRS_ZENABLE, 1);
}

void XEffect_ScreenRefraction::Render(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    using namespace XEffectSteps;
    XEffectRecord& record = Record();
    if (!s_handles.Bind(record))
        return;
    const XEffect_ScreenRefraction_Shared& block = *shared;
    const XEffectHandles& h = s_handles;
    GfxEffect* effect = h.effect;
    // The block is identified by the address of its base part, so the same kind of pointer is
    // compared whichever effect drew before.
    const void* self = static_cast<const XEffectShared*>(shared);
    // When the previous draw used the same block, the parameters that depend only on the block are
    // still in place and can be skipped. That holds only if the earlier draw left its textures
    // bound, which is what keepBound decides at the end.
    const bool samePrevious = FollowsSameBlock(self);
    const bool keepBound = KeepsTexturesBound(self);
    // An object may be drawn before CreateTargets has run, and the depth slot below needs the
    // white texture.
    if (!s_targets.white && g_pGfxDevice)
        CreateWhite();

    const bool fogPass = WantsFogPass(SetFog(h, block.fogScale, true), item);
    SetUVAnimation(h, &animation, true);
    SetTransforms(h, item, mesh, part);
    SetDepthOfField(h, false, true);
    const Vec3 camera = View().GetCameraPosition();
    const float cameraPosition[3] = {camera.x, camera.y, camera.z};
    effect->SetFloatArray(h.cameraPosition, cameraPosition, 3);

    // Only values that come from the block alone belong in here. Anything that depends on the
    // item, the mesh or the owner must stay outside, or it would be carried over from the previous
    // object.
    if (!samePrevious) {
        SetFilters(h, block.minFilter, block.magFilter, block.mipFilter, block.lodBias);
        SetTextureParameter(effect, h.textureDiffuse, 0, block.textures[0]);
        effect->SetTexture(h.textureDepth, s_targets.white);
        SetTextureParameter(effect, h.textureNormal, 0, block.textures[1]);
        SetTextureParameter(effect, h.textureSpecular, 0,
                   block.specularType == SPECULAR_TYPE_USE_SPECULAR_MAP ? block.textures[2] : nullptr);
        SetTextureParameter(effect, h.textureDetail, h.detailTextureEnable, block.textures[3]);
        const float detailScale[2] = {block.detailScaleU, block.detailScaleV};
        effect->SetFloatArray(h.detailTextureScale, detailScale, 2);
        SetTextureParameter(effect, h.envMapTexture, h.envMapEnable, block.envMapTexture);
    }

    const float n = block.envMapRefractionIndex;
    effect->SetBool(h.envMapUseRefractionIndex, n > 1.0f);
    // Reflectance at head-on view for index n, (1 - n)² / (n + 1)². For n = 1.5 it is 0.25 / 6.25
    // = 0.04. At the default of 1.0 the flag above is false and the value is not sent.
    if (n > 1.0f)
        effect->SetFloat(h.envMapRZero, (1.0f - n) * (1.0f - n) / ((n + 1.0f) * (n + 1.0f)));
    effect->SetFloat(h.refractionIndex, block.refractionIndex);
    effect->SetFloat(h.envMapK, block.envMapReflection);
    effect->SetFloat(h.refractionK, block.translucency);

    XColorFloat ambient;
    TArray<const XRenderLight*> lights;
    CollectLights(item, ambient, lights, -1, item.centre, item.radius);
    effect->SetFloat(h.opacity, item.fadeAlpha);
    // Without an owning material the default parameters stand in, so the code below needs no null
    // test.
    const XMaterialParameters none;
    const XMaterialParameters& surface = owner ? owner->GetParameters() : none;
    // The lit ambient term: what the lights around the object give, on the material's colour.
    const XColorFloat totalAmbient(ambient.r * surface.diffuse.r, ambient.g * surface.diffuse.g,
                                   ambient.b * surface.diffuse.b, 1.0f);
    SetColour3(effect, h.totalAmbient, totalAmbient);
    SetColour3(effect, h.materialDiffuse, surface.diffuse);
    SetColour3(effect, h.materialEmissive, surface.emissive);
    effect->SetFloat(h.materialPower, surface.power);
    SetColour3(effect, h.materialSpecular,
               block.specularType == SPECULAR_TYPE_OFF ? XColorFloat() : surface.specular);

    const int variant = mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0;
    effect->SetInt(h.vsTechnique, variant);
    effect->SetInt(h.psTechnique, 0);
    effect->SetTechnique(record.Technique(0));
    SetSurfaceStates(h, false, false, block.twoSided, mesh);

    uint32_t techniquePasses = 0;
    effect->Begin(&techniquePasses, GFX_FX_DONOTSAVESTATE);
    if (s_targets.capturing) {
        // Seven lights, for example, give three passes with 2, 4 and 1 lights, and next moves from
        // 0 to 2, 6 and 7.
        const int lightCount = lights.GetCount();
        const int lightingPasses = LightingPassCount(lightCount);
        const int passes = lightingPasses + (fogPass ? 1 : 0);
        int next = 0;
        for (int j = 0; j < passes; ++j) {
            // The fog pass comes after all the lighting and uses no lights. It is dropped for
            // blocks with the shared flag and for vertex variants from 10 up.
            if (j == lightingPasses) {
                if (block.GetSharedFlag() || variant >= 10)
                    break;
                effect->SetInt(h.lightCount, 0);
                if (g_pGraphics)
                    g_pGraphics->SetBlendMode(0, false);
                DrawPass(effect, kFog, mesh);
                break;
            }
            const int room = j == 0 ? 2 : 4;
            // With no lights at all this is 0 in the first pass, which is still drawn and so gives
            // the object its ambient and emissive colour.
            const int count = std::min(room, lightCount - next);
            effect->SetInt(h.lightCount, count);
            // Runs over the whole room and not just the count, so that slots left from an earlier
            // pass or object are given null.
            for (int i = 0; i < room; ++i)
                SetLight(h, i, i < count ? lights[next + i] : nullptr);
            next += count;
            if (j == 0) {
                if (g_pGraphics)
                    g_pGraphics->SetBlendMode(-1, true);
                DrawPass(effect, kFirstLighting, mesh);
            } else {
                // Later passes add their light to what is already there, weighted by source alpha,
                // so the first pass must have been drawn before them.
                SetBlendFactors(GFX_BLEND_SRCALPHA, GFX_BLEND_ONE);
                DrawPass(effect, kFurtherLighting, mesh);
            }
        }
    } else if (g_pGraphics) {
        // Displacement is blended, so it must not write depth. Depth writing is turned on again
        // after the draw, because the effect does not restore state.
        g_pGraphics->SetRenderState(XRS_ZWRITEENABLE, 0);
        g_pGraphics->SetBlendMode(0, false);
        SetBlendFactors(GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA);
        DrawPass(effect, kDisplacement, mesh);
        g_pGraphics->SetRenderState(XRS_ZWRITEENABLE, 1);
    } else {
        DrawPass(effect, kDisplacement, mesh);
    }
    effect->End();

    // Textures stay bound only when KeepsTexturesBound allows it; otherwise they are cleared so
    // that none of them stays attached to the effect.
    if (!keepBound) {
        effect->SetTexture(h.textureDiffuse, nullptr);
        effect->SetTexture(h.textureBackBuffer, nullptr);
        effect->SetTexture(h.textureNormal, nullptr);
        effect->SetTexture(h.textureSpecular, nullptr);
        effect->SetTexture(h.textureDetail, nullptr);
        effect->SetTexture(h.textureShadow, nullptr);
        effect->SetTexture(h.textureShadowStatic, nullptr);
        effect->SetTexture(h.envMapTexture, nullptr);
    }
}
