/*
 * Turns an item, its mesh, its lights and the current view into effect parameters and device
 * states, one independent step at a time. The steps write through the handle table, which must be
 * bound to a loaded effect first, and take frame data from View. Light passes work together:
 * PassCount says how many to draw, SetPassLights fills the slots of one, and DrawPass draws it.
 * States and parameters stay set after a step, so a step that returns early leaves earlier values
 * in place.
 */
#include "render/XEffectSteps.h"

#include "core/TArray.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/XSceneObject.h"
#include "render/XAnimationUV.h"
#include "render/XEffect.h"
#include "render/XEffectHandles.h"
#include "render/XEffectView.h"
#include "render/XGraphics.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XRenderItem.h"
#include "render/XRenderLight.h"
#include "render/XRenderableMesh.h"
#include "render/XTexture.h"

#include <cmath>

namespace XEffectSteps {

namespace {

class DefaultView final : public XEffectView {
public:
    Mat4 GetViewProjection() const override { return Mat4(); }
    Mat4 GetView() const override { return Mat4(); }
    Vec3 GetCameraPosition() const override { return Vec3(); }
};

void SetFloats(GfxEffect* effect, GfxEffectHandle handle, std::initializer_list<float> values)
{
    effect->SetFloatArray(handle, values.begin(), static_cast<uint32_t>(values.size()));
}

} // namespace

// Asks for the global view on each call, so a changed view takes effect at the next step. The
// fallback overrides the matrices and camera position and inherits the rest.
XEffectView& View()
{
    static DefaultView defaults;
    return g_pEffectView ? *g_pEffectView : defaults;
}

bool IsTranslucent(const XRenderItem& item, const XRenderableMesh& mesh, bool alphaTexture)
{
    return item.fadeAlpha < 1.0f || mesh.IsTranslucent() || alphaTexture;
}

Mat4 ProjectionOf(const XRenderItem& item)
{
    const XEffectView& view = View();
    // The item's own flag comes first, so a flagged item gets the orthographic projection even if
    // its owner is a HUD object.
    if (item.hud)
        return view.GetHudOrthographicProjection();
    if (item.owner && view.IsHudObject(item.owner))
        return view.GetHudPerspectiveProjection();
    return view.GetViewProjection();
}

// Leaves before gathering matrices when the effect has no array to take them. The count test also
// guards the access to bones[0].
void SetBones(const XEffectHandles& h, XRenderableMesh& mesh, int part)
{
    if (!mesh.IsSkinned() || !h.worldMatrixArray)
        return;
    const int count = mesh.GetBoneCount();
    if (count <= 0)
        return;
    TArray<Mat4> bones;
    bones.SetSize(count);
    mesh.GetBoneMatrices(part, bones.GetData());
    h.effect->SetMatrixArray(h.worldMatrixArray, &bones[0].m[0][0], static_cast<uint32_t>(count));
}

void SetTransforms(const XEffectHandles& h, const XRenderItem& item, XRenderableMesh& mesh, int part)
{
    const Mat4 projection = ProjectionOf(item);
    // The bone matrices take the place of the item's world matrix here, so the world parameter is
    // not written.
    if (mesh.IsSkinned()) {
        h.effect->SetMatrix(h.worldViewProjection, &projection.m[0][0]);
        SetBones(h, mesh, part);
        return;
    }
    const Mat4 worldViewProjection = item.world * projection;
    h.effect->SetMatrix(h.worldViewProjection, &worldViewProjection.m[0][0]);
    h.effect->SetMatrix(h.world, &item.world.m[0][0]);
}

// Without fog the enable flag is the one value written; distances and colour keep what they had.
bool SetFog(const XEffectHandles& h, float fogScale, bool colour)
{
    XEffectFog fog;
    const bool on = View().GetFog(fog);
    h.effect->SetBool(h.fogEnable, on);
    if (!on)
        return false;
    h.effect->SetFloat(h.fogNear, fog.nearDistance * fogScale);
    h.effect->SetFloat(h.fogFar, fog.farDistance * fogScale);
    if (colour)
        SetColour3(h.effect, h.fogColor, fog.colour);
    return true;
}

// An item without a mesh object counts as ordinary and gets the pass.
bool WantsFogPass(bool fog, const XRenderItem& item)
{
    return fog && !(item.meshObject && item.meshObject->GetShared().GetMeshType() == MESH_TYPE_HUD);
}

// Distances are in units of the item's radius. With radius 10, near 3 and range 5, the start is 30
// - 10 = 20, the length 10 x 7 = 70 and the end 90; a centre farther than 90 from the camera
// answers true.
bool GetNormalFog(const XRenderItem& item, bool useLocal, float localNear, float localRange, float& nearDistance,
                  float& range)
{
    float fogNear = localNear;
    float fogRange = localRange;
    if (!useLocal)
        View().GetNormalFog(fogNear, fogRange);
    const float r = item.radius;
    nearDistance = r * fogNear - r;
    range = r * (fogRange + 2.0f);
    const float end = nearDistance + range;
    return (item.centre - View().GetCameraPosition()).LengthSquared() > end * end;
}

void SetUVAnimation(const XEffectHandles& h, XAnimationUV* animation, bool update)
{
    if (!animation || animation->type == ANIMUV_NONE) {
        h.effect->SetBool(h.uvAnimEnable, false);
        return;
    }
    // The record itself is advanced, so passing 'update' for several parts that share it in one
    // frame moves it several times. Without clocks the step is 0.
    if (update && animation->speed > 0.0f)
        animation->Update(g_pEngineClocks ? g_pEngineClocks->m_fFrameStep : 0.0f, false);
    h.effect->SetBool(h.uvAnimEnable, true);
    h.effect->SetFloat(h.scaleU, static_cast<float>(animation->tilesU));
    h.effect->SetFloat(h.scaleV, static_cast<float>(animation->tilesV));
    const bool tiled = animation->type == ANIMUV_TILED;
    h.effect->SetFloat(h.offsetU, tiled ? animation->tileRect.u0 : animation->offsetU);
    h.effect->SetFloat(h.offsetV, tiled ? animation->tileRect.v0 : animation->offsetV);
}

void SetDepthOfField(const XEffectHandles& h, bool allowed, bool alwaysView)
{
    const XEffectView& view = View();
    const XEffectDepthOfField dof = view.GetDepthOfField();
    const bool on = allowed && dof.enable;
    // The view matrix is written before the early return, because some callers need it even with
    // depth of field off.
    if (on || alwaysView) {
        const Mat4 matrix = view.GetView();
        h.effect->SetMatrix(h.view, &matrix.m[0][0]);
    }
    h.effect->SetBool(h.dofEnable, on);
    if (!on)
        return;
    h.effect->SetFloat(h.dofFocalDist, dof.focalDistance);
    // The aperture is a distance to either side of the focus: focal distance 50 with aperture 20
    // gives 30 and 70.
    h.effect->SetFloat(h.dofNearBlurDist, dof.focalDistance - dof.aperture);
    h.effect->SetFloat(h.dofFarBlurDist, dof.focalDistance + dof.aperture);
    h.effect->SetFloat(h.dofFarBlurLimit, 0.95f);
}

void SetFilters(const XEffectHandles& h, int minFilter, int magFilter, int mipFilter, float lodBias)
{
    h.effect->SetInt(h.minFilter, static_cast<int32_t>(XEffect::ToD3DMinMagFilter(minFilter)));
    h.effect->SetInt(h.magFilter, static_cast<int32_t>(XEffect::ToD3DMinMagFilter(magFilter)));
    h.effect->SetInt(h.mipFilter, static_cast<int32_t>(XEffect::ToD3DMipFilter(mipFilter)));
    h.effect->SetFloat(h.mipLodBias, lodBias);
}

void SetTextureParameter(GfxEffect* effect, GfxEffectHandle texture, GfxEffectHandle enable, XTextureBase* source)
{
    GfxBaseTexture* device = source ? source->GetD3DTexture(0) : nullptr;
    effect->SetTexture(texture, device);
    // The flag follows the device texture, so a source that has none yet also switches texturing
    // off.
    if (enable)
        effect->SetBool(enable, device != nullptr);
}

void SetColour3(GfxEffect* effect, GfxEffectHandle handle, const XColorFloat& colour)
{
    SetFloats(effect, handle, {colour.r, colour.g, colour.b});
}

void SetColour4(GfxEffect* effect, GfxEffectHandle handle, const XColorFloat& colour)
{
    SetFloats(effect, handle, {colour.r, colour.g, colour.b, colour.a});
}

void SetLight(const XEffectHandles& h, int element, const XRenderLight* light, float directionalDistance)
{
    if (element < 0 || element >= kEffectLightElements)
        return;
    GfxEffect* effect = h.effect;
    const GfxEffectHandle* e = h.lights[element];
    const GfxEffectHandle* ps = h.lightsPS[element];
    // Black colours are enough to silence the slot, so position, direction and attenuation keep
    // their old values.
    if (!light) {
        const XColorFloat none(0.0f, 0.0f, 0.0f, 1.0f);
        SetColour4(effect, e[XEffectHandles::kAmbient], none);
        SetColour4(effect, e[XEffectHandles::kDiffuse], none);
        SetColour4(effect, e[XEffectHandles::kSpecular], none);
        SetColour4(effect, ps[XEffectHandles::kPixelDiffuse], none);
        SetColour4(effect, ps[XEffectHandles::kPixelSpecular], none);
        return;
    }
    const XRenderLightDesc& desc = light->GetLightDesc();
    const bool directional = desc.type == XLIGHT_DIRECTIONAL;
    // With the default distance of -10000, a light shining along (0, -1, 0) is placed at (0,
    // 10000, 0), far up against its direction.
    const Vec3 position = directional ? desc.direction * directionalDistance : light->GetLightPosition();
    SetFloats(effect, e[XEffectHandles::kPos], {position.x, position.y, position.z});
    SetFloats(effect, e[XEffectHandles::kDir], {desc.direction.x, desc.direction.y, desc.direction.z});
    SetColour4(effect, e[XEffectHandles::kAmbient], desc.ambient);
    SetColour4(effect, e[XEffectHandles::kDiffuse], desc.diffuse);
    SetColour4(effect, e[XEffectHandles::kSpecular], desc.specular);
    // Constant term 1 with no linear or quadratic term means no falloff with distance.
    if (directional)
        SetFloats(effect, e[XEffectHandles::kAttenuation], {1.0f, 0.0f, 0.0f, 0.0f});
    else
        SetFloats(effect, e[XEffectHandles::kAttenuation],
                  {desc.attenuation0, desc.attenuation1, desc.attenuation2, desc.range});
    // Theta and phi are full cone angles, hence the halves: phi of 60 degrees gives cos 30, about
    // 0.866. For other types, no cosine falls below -1, so all directions lie inside the inner
    // cone, and -1.1 keeps the two limits 0.1 apart instead of equal.
    if (desc.type == XLIGHT_SPOT)
        SetFloats(effect, e[XEffectHandles::kSpot],
                  {std::cos(desc.theta * 0.5f), std::cos(desc.phi * 0.5f), desc.falloff});
    else
        SetFloats(effect, e[XEffectHandles::kSpot], {-1.0f, -1.1f, 1.0f});
    SetColour4(effect, ps[XEffectHandles::kPixelDiffuse], desc.diffuse);
    SetColour4(effect, ps[XEffectHandles::kPixelSpecular], desc.specular);
}

// Rounds up the lights left after the first pass. With 7 lights, 3 first and 2 later, (4 + 1) / 2
// + 1 = 3 passes. No lights still give one pass; 'later' must be above 0.
int PassCount(int lights, int first, int later)
{
    return lights <= first ? 1 : (lights - first + later - 1) / later + 1;
}

void SetPassLights(const XEffectHandles& h, const TArray<const XRenderLight*>& lights, int pass, int first, int later,
                   bool fogPass, float directionalDistance)
{
    const int capacity = pass == 0 ? first : later;
    // With 3 first and 2 later, pass 2 starts at light 5, so 7 lights leave it 2. A pass beyond
    // the last light has a negative remainder and counts 0.
    const int start = pass == 0 ? 0 : first + (pass - 1) * later;
    int count = 0;
    if (!fogPass) {
        const int left = lights.GetCount() - start;
        count = left < 0 ? 0 : left < capacity ? left : capacity;
    }
    h.effect->SetInt(h.lightCount, count);
    if (fogPass)
        return;
    // Unused slots are darkened because they would otherwise still hold the lights of an earlier
    // pass or draw.
    for (int j = 0; j < capacity; ++j)
        SetLight(h, j, j < count ? lights[start + j] : nullptr, directionalDistance);
}

// A null light answers false before the view is asked. True implies that maps exist, which
// SetShadows needs to write anything.
bool UsesShadows(const XSceneObject* owner, const XRenderLight* heaviest)
{
    const XEffectView& view = View();
    return heaviest && view.GetShadowMaps() && view.ReceivesShadows(owner) && heaviest->IsShadowCaster();
}

// Without a graphics object the answer is false, so the caller does not count on the textures
// staying bound.
bool KeepsTexturesBound(const void* block)
{
    return g_pGraphics && g_pGraphics->nextEffectBlock == block && !g_pGraphics->unbindEffectTextures;
}

// False without a graphics object, which makes the caller set its textures and filters again.
bool FollowsSameBlock(const void* block)
{
    return g_pGraphics && g_pGraphics->previousEffectBlock == block;
}

void SetShadows(const XEffectHandles& h, const XRenderLight& heaviest)
{
    const XEffectShadowMaps* maps = View().GetShadowMaps();
    if (!maps)
        return;
    GfxEffect* effect = h.effect;
    effect->SetTexture(h.textureShadow, maps->dynamicMap);
    effect->SetTexture(h.textureShadowStatic, maps->staticMap);
    effect->SetBool(h.staticShadowBlocking, false);
    effect->SetMatrix(h.shadowProjection, &maps->projection.m[0][0]);
    const XRenderShadowSettings settings = heaviest.GetShadowSettings();
    effect->SetFloat(h.shadowBias, settings.bias);
    // Blur is given in texels of a 1024-wide map and becomes a fraction of its width: 2 texels are
    // about 0.002. The divisor must match the size passed as shadowMapSize.
    effect->SetFloat(h.shadowBlur, settings.blur / 1024.0f);
    effect->SetBool(h.shadowDetailEnable, settings.detailEnable);
    effect->SetFloat(h.shadowDetailBlur, settings.detailBlur / 1024.0f);
    effect->SetFloat(h.shadowFadeNear, settings.fadeClipNear);
    effect->SetFloat(h.shadowFadeRange, settings.fadeClipFar);
    effect->SetFloat(h.shadowMapSize, 1024.0f);
    effect->SetTexture(h.textureShadowDetail, maps->detailMap);
    effect->SetMatrix(h.shadowProjectionDetail, &maps->detailProjection.m[0][0]);
}

// The vertex colour flag is an effect parameter, so it is written even without a graphics object;
// the states after it are not.
void SetSurfaceStates(const XEffectHandles& h, bool alphaTest, bool opaque, bool twoSided,
                      const XRenderableMesh& mesh)
{
    XGraphics* graphics = g_pGraphics;
    h.effect->SetBool(h.vertexColorEnable, mesh.HasVertexColors());
    if (!graphics)
        return;
    // The block goes first so that the individual states below have the last word over whatever it
    // sets.
    graphics->SetRenderStateBlock(alphaTest ? 14 : 0);
    graphics->SetRenderState(XRS_ZENABLE, 1);
    // Translucent parts leave depth alone, so that what is drawn behind them later is not
    // rejected.
    graphics->SetRenderState(XRS_ZWRITEENABLE, opaque ? 1 : 0);
    graphics->SetRenderState(XRS_CULLMODE, twoSided ? GFX_CULL_NONE : GFX_CULL_CCW);
    for (int sampler = 0; sampler < 3; ++sampler)
        graphics->SetSamplerAddressMode(sampler, GFX_TADDRESS_WRAP, false);
}

// A reference of 128 lets alpha 128 and above through. This sets the comparison, not whether
// testing is enabled.
void SetAlphaTest(int alphaRef)
{
    if (!g_pGraphics)
        return;
    g_pGraphics->SetRenderState(XRS_ALPHAREF, static_cast<uint32_t>(alphaRef));
    g_pGraphics->SetRenderState(XRS_ALPHAFUNC, GFX_CMP_GREATEREQUAL);
}

// Blending stays on afterwards; nothing here turns it off again.
void SetBlendFactors(uint32_t source, uint32_t destination)
{
    if (!g_pGraphics)
        return;
    g_pGraphics->SetRenderState(XRS_ALPHABLENDENABLE, 1);
    g_pGraphics->SetRenderState(XRS_SRCBLEND, source);
    g_pGraphics->SetRenderState(XRS_DESTBLEND, destination);
}

void DrawPass(GfxEffect* effect, int pass, XRenderableMesh& mesh)
{
    // A pass that failed to begin must not be ended, so this leaves before EndPass and draws
    // nothing. Beginning and ending the technique around the passes is left to the caller.
    if (GfxFailed(effect->BeginPass(static_cast<uint32_t>(pass))))
        return;
    effect->CommitChanges();
    mesh.BindGeometry();
    mesh.DrawGeometry();
    effect->EndPass();
}

} // namespace XEffectSteps
