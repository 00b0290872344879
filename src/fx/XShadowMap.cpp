/*
 * Draws the scene's depth from a light into one texture. FromLight takes a snapshot of the light,
 * DetailCopy optionally narrows it around the camera, and RenderShadowMap builds the matrices,
 * binds the target and starts the scene pass, which calls back into RenderObject for its meshes.
 * RenderObject relies on m_viewProjection being set by the RenderShadowMap call in progress. Init
 * has to succeed first, and readers should check IsDrawn, since a skipped light leaves an old
 * picture in the texture.
 */
#include "fx/XShadowMap.h"

#include "core/TArray.h"
#include "core/XGlobalManagers.h"
#include "platform/gfx/GfxDevice.h"
#include "render/XEffect.h"
#include "render/XEffectSteps.h"
#include "render/XGraphics.h"
#include "render/XRenderTexture.h"
#include "scene/XLight.h"
#include "scene/XScene.h"

// The values are copied out so that DetailCopy can change them without touching the light itself.
XShadowLight XShadowLight::FromLight(const XLight& light)
{
    XShadowLight s;
    const XRenderLightDesc& desc = light.GetLightDesc();
    s.caster = light.CastsShadow();
    s.type = desc.type;
    s.position = light.GetLightPosition();
    s.direction = desc.direction;
    s.outerAngle = desc.phi;
    s.nearClip = light.GetShadowNearClip();
    s.farClip = light.GetShadowFarClip();
    s.area = light.GetDirectionalShadowArea();
    s.slopeBias = light.GetShadowSlopeBias();
    s.detailEnable = light.IsShadowDetailEnabled();
    s.detailZoom = light.GetShadowDetailZoom();
    s.detailTargetOffset = light.GetShadowDetailTargetOffset();
    return s;
}

XShadowLight XShadowLight::DetailCopy(const Vec3& cameraPosition) const
{
    XShadowLight copy = *this;
    const Vec3 target = cameraPosition + detailTargetOffset;
    // A directional light's eye slides across its beam to line up with the target but keeps its
    // distance along the beam, so the near and far clips still fit. With direction (0,0,-1),
    // position (0,0,50) and target (10,20,0) the dot is 50 and the eye becomes (10,20,50). An area
    // of 100 at zoom 0.2 shrinks to 20.
    if (type == 3) {
        const float lengthSquared = Dot(direction, direction);
        if (lengthSquared > 0.0f)
            copy.position = target - direction * (Dot(direction, target - position) / lengthSquared);
        copy.area = area * detailZoom;
    } else {
        // Other lights keep their position and turn to the target with a narrower angle, 1.0
        // radian becoming 0.2 at zoom 0.2. A target exactly at the light gives a zero direction,
        // which BuildMatrices refuses.
        copy.direction = target - position;
        copy.outerAngle = outerAngle * detailZoom;
    }
    return copy;
}

bool XShadowMap::Init()
{
    Release();
    m_effect = XEffect::LoadEffectFile("ShadowMap");
    m_worldViewProjection = m_effect->GetParameterBySemantic(0, "WORLDVIEWPROJECTION");
    m_vsTechnique = m_effect->GetParameterBySemantic(0, "VSTECHNIQUE");
    m_worldMatrixArray = m_effect->GetParameterBySemantic(0, "WORLDMATRIXARRAY");
    m_slopeBias = m_effect->GetParameterBySemantic(0, "SHADOWSLOPEBIAS");
    m_technique = m_effect->GetTechniqueByName("RenderShadow");
    m_effect->SetTechnique(m_technique);
    if (!g_pGfxDevice)
        return false;
    // The tests run left to right and stop at the first failure, so GetSurfaceLevel is called only
    // on a texture that exists.
    if (GfxFailed(g_pGfxDevice->CreateTexture(kSize, kSize, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_R32F, GFX_POOL_DEFAULT,
                                              &m_texture)) || !m_texture ||
        GfxFailed(m_texture->GetSurfaceLevel(0, &m_surface)) || !m_surface ||
        GfxFailed(g_pGfxDevice->CreateDepthStencilSurface(kSize, kSize, GFX_FMT_D24S8, &m_depth)) || !m_depth) {
        m_texture = nullptr;
        m_surface = nullptr;
        m_depth = nullptr;
        return false;
    }
    return true;
}

void XShadowMap::Release()
{
    GfxRelease(m_surface);
    GfxRelease(m_texture);
    GfxRelease(m_depth);
    GfxRelease(m_effect);
    // Clearing the flags stops readers from taking the map as drawn once its texture is gone.
    m_drawn = m_drawing = false;
}

bool XShadowMap::BuildMatrices(const XShadowLight& light, Mat4& view, Mat4& projection, Vec3& side)
{
    const Vec3& d = light.direction;
    // Written as a negated comparison so that a NaN direction is refused along with a zero one.
    if (!(Dot(d, d) > 0.0f))
        return false;
    side = Cross(Vec3(0.0f, 0.0f, 1.0f), d);
    // The tiny term avoids dividing zero by zero when the light points straight up or down.
    side = side / (side.Length() + 1.1754944e-38f);
    // A vertical light leaves side at zero, so the X axis stands in. For d = (0,0,-1) that gives
    // up = (0,-1,0).
    if (Dot(side, side) < 0.9f)
        side = Vec3(1.0f, 0.0f, 0.0f);
    const Vec3 up = Cross(d, side);
    view.MakeLookAtRH(light.position, light.position + d, up);
    if (light.type == 3)
        projection.MakeOrthoRH(light.area, light.area, light.nearClip, light.farClip);
    else
        projection.MakePerspectiveFovRH(light.outerAngle, 1.0f, light.nearClip, light.farClip);
    return true;
}

void XShadowMap::RenderShadowMap(XScene& scene, const XShadowLight* light, int mask)
{
    // Cleared before the checks, so a light that is skipped this time does not leave the last
    // picture marked as drawn.
    m_drawn = false;
    if (!light || !light->caster || !m_effect || !m_surface || !g_pGfxDevice)
        return;
    Vec3 side;
    if (!BuildMatrices(*light, m_view, m_projection, side))
        return;
    m_effect->SetFloat(m_slopeBias, light->slopeBias);
    m_viewProjection = m_view * m_projection;
    m_drawing = true;

    XRenderTargetBinding binding;
    binding.Bind(m_surface, m_depth);
    XSceneHost::LightCamera camera;
    camera.eye = light->position;
    camera.target = light->position + light->direction;
    // The same cross product as in BuildMatrices, so the host's camera and m_view agree on up.
    camera.up = Cross(light->direction, side);
    camera.projection = m_projection;
    camera.nearClip = light->nearClip;
    camera.farClip = light->farClip;
    camera.orthographic = light->type == 3;
    scene.GetHost().BeginLightCamera(camera);
    scene.SetCurrentShadowMap(this);
    // Texels that no caster covers keep 1.0, the far end of the depth range.
    g_pGfxDevice->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFFFFFFFFu, 1.0f, 0);
    g_pGfxDevice->BeginScene();
    XEffectPartRenderer* previous = XEffect::s_pShadowRenderer;
    XEffect::s_pShadowRenderer = this;
    scene.RenderPass(mask, 3);
    XEffect::s_pShadowRenderer = previous;
    for (uint32_t stage = 0; stage < 4; ++stage)
        g_pGfxDevice->SetTexture(stage, nullptr);
    g_pGfxDevice->EndScene();
    // The set-up is undone in reverse: shadow map, light camera, then the render targets.
    scene.SetCurrentShadowMap(nullptr);
    scene.GetHost().EndLightCamera();
    binding.Restore();
    m_drawing = false;
    m_drawn = true;
}

void XShadowMap::RenderObject(const Mat4& world, XRenderableMesh& mesh, int part)
{
    if (!m_effect)
        return;
    if (mesh.IsSkinned()) {
        // The world argument is not used for a skinned mesh, so its placement has to come from the
        // bone matrices.
        m_effect->SetMatrix(m_worldViewProjection, &m_viewProjection.m[0][0]);
        const int count = mesh.GetBoneCount();
        // Without bones there is no bones[0] to take the address of, so the upload is skipped.
        if (count > 0) {
            TArray<Mat4> bones;
            bones.SetSize(count);
            mesh.GetBoneMatrices(part, bones.GetData());
            m_effect->SetMatrixArray(m_worldMatrixArray, &bones[0].m[0][0], static_cast<uint32_t>(count));
        }
        m_effect->SetInt(m_vsTechnique, mesh.GetVertexShaderIndex());
    } else {
        const Mat4 worldViewProjection = world * m_viewProjection;
        m_effect->SetMatrix(m_worldViewProjection, &worldViewProjection.m[0][0]);
        m_effect->SetInt(m_vsTechnique, 0);
    }
    if (XGraphics* graphics = g_pGraphics) {
        graphics->SetRenderStateBlock(0);
        graphics->SetBlendMode(-1, true);
        graphics->SetRenderState(XRS_ZENABLE, 1);
        graphics->SetRenderState(XRS_CULLMODE, GFX_CULL_CCW);
    }
    m_effect->SetTechnique(m_technique);
    uint32_t passes = 0;
    if (GfxSucceeded(m_effect->Begin(&passes, GFX_FX_DONOTSAVESTATE))) {
        for (uint32_t pass = 0; pass < passes; ++pass)
            XEffectSteps::DrawPass(m_effect, static_cast<int>(pass), mesh);
        m_effect->End();
    }
}
