/*
 * Routes the world render's and the menu screens' requests to shadow maps and screen passes that
 * it owns. Install publishes the manager through two static pointers, Create builds the passes and
 * Release drops them; until Create has finished, the render methods return without drawing.
 * RunPass finds the main light through the scene's light list and picks the pass. The maps it
 * draws reach the effects through GetShadowMaps, which has nothing to give before the dynamic map
 * is drawn.
 */
#include "fx/XPostProcessMgr.h"

#include "core/XTrace.h"
#include "fx/XEffect_ParticleSystem.h"
#include "fx/XShadowMap.h"
#include "scene/XLight.h"
#include "scene/XScene.h"
#include "scene/XSceneLightList.h"

#include <cmath>

XPostProcessMgr* XPostProcessMgr::s_installed = nullptr;

XPostProcessMgr::~XPostProcessMgr()
{
    // Uninstalling first means neither static pointer still leads here while the passes are
    // dropped.
    Uninstall();
    Release();
}

void XPostProcessMgr::Install()
{
    s_installed = this;
    XEffect::s_pDeviceEffects = this;
    // With the quad already there, the passes are made at once; the m_created test keeps a
    // repeated Install from rebuilding them.
    if (XEffect::HasFullScreenQuad() && !m_created)
        Create();
}

void XPostProcessMgr::Uninstall()
{
    // Each pointer is cleared only if it still names this manager, so a later installed one keeps
    // its place.
    if (XEffect::s_pDeviceEffects == this)
        XEffect::s_pDeviceEffects = nullptr;
    if (s_installed == this)
        s_installed = nullptr;
}

void XPostProcessMgr::Create()
{
    // Lets Create be called again: the old passes get their Release call before new ones replace
    // them.
    Release();
    for (TAutoPtr<XShadowMap>& map : m_shadowMaps) {
        map.Reset(new XShadowMap);
        map->Init();
    }
    m_ambientOcclusion.Reset(new XScreenSpaceAmbientOcclusion);
    m_depthOfField.Reset(new XDepthOfField);
    m_depthOfField->Init();
    m_fakeHdr.Reset(new XFakeHdr);
    m_fakeHdr->Init();
    m_glow.Reset(new XGlow);
    m_glow->Init();
    XEffect_ParticleSystem::Copy().Create();
    // Set only after every pass exists, because the render methods test this flag alone and then
    // use the pointers unchecked.
    m_created = true;
    for (bool& traced : m_tracedMaps)
        traced = false;
    m_tracedGlow = false;
}

void XPostProcessMgr::Release()
{
    for (TAutoPtr<XShadowMap>& map : m_shadowMaps) {
        // The pointers are null before the first Create and after an earlier Release, and both
        // cases come through here.
        if (map)
            map->Release();
        map.Reset();
    }
    auto drop = [](auto& pass) {
        if (pass)
            pass->Release();
        pass.Reset();
    };
    drop(m_ambientOcclusion);
    drop(m_depthOfField);
    drop(m_fakeHdr);
    drop(m_glow);
    XEffect_ParticleSystem::Copy().Release();
    m_created = false;
}

void XPostProcessMgr::RenderStaticShadowMap(XScene& scene, const XLight* mainLight)
{
    if (!m_created)
        return;
    const XShadowLight light = mainLight ? XShadowLight::FromLight(*mainLight) : XShadowLight{};
    // Without a main light the map is still called, with null in place of the default-built light.
    m_shadowMaps[kStatic]->RenderShadowMap(scene, mainLight ? &light : nullptr, 1);
    TraceFirstDraws();
}

void XPostProcessMgr::RenderDynamicShadowMaps(XScene& scene, const XLight* mainLight, const Vec3& cameraPosition)
{
    if (!m_created)
        return;
    const XShadowLight light = mainLight ? XShadowLight::FromLight(*mainLight) : XShadowLight{};
    m_shadowMaps[kDynamic]->RenderShadowMap(scene, mainLight ? &light : nullptr, 2);
    if (mainLight && light.detailEnable) {
        const XShadowLight detail = light.DetailCopy(cameraPosition);
        m_shadowMaps[kDetail]->RenderShadowMap(scene, &detail, 2);
    }
    TraceFirstDraws();
}

void XPostProcessMgr::RunGlow(XScene& scene, float scale, float bloom, float ratio)
{
    if (!m_created)
        return;
    m_glow->PreProcess(scene, scale, bloom, ratio);
    // Tested after PreProcess, so a glow that is not ready yet is tried again on the next call.
    if (!m_tracedGlow && m_glow->IsReady()) {
        m_tracedGlow = true;
        TraceMessage("XGlow drawn, largest glow depth %.3f", static_cast<double>(m_glow->GetLargestGlowDepth()));
    }
}

void XPostProcessMgr::TraceFirstDraws()
{
    // In the order of ShadowMapIndex, since the loop uses one index for names, flags and maps.
    static const char* const kNames[kShadowMapCount] = {"dynamic", "static", "detail"};
    for (int i = 0; i < kShadowMapCount; ++i) {
        if (!m_tracedMaps[i] && m_shadowMaps[i]->IsDrawn()) {
            m_tracedMaps[i] = true;
            TraceMessage("XShadowMap %s drawn", kNames[i]);
        }
    }
}

const XEffectShadowMaps* XPostProcessMgr::GetShadowMaps() const
{
    if (!m_created || !m_shadowMaps[kDynamic]->IsDrawn())
        return nullptr;
    // The one m_maps member is refilled on each call, so earlier returned pointers see the new
    // values. Release does not clear it; ask again instead of keeping the pointer.
    XEffectShadowMaps& maps = const_cast<XEffectShadowMaps&>(m_maps);
    const XShadowMap& dynamic = *m_shadowMaps[kDynamic];
    const XShadowMap& detail = *m_shadowMaps[kDetail];
    maps.dynamicMap = dynamic.GetTexture();
    maps.projection = dynamic.GetViewProjection();
    maps.staticMap = m_shadowMaps[kStatic]->GetTexture();
    maps.detailMap = detail.GetTexture();
    maps.detailProjection = detail.GetViewProjection();
    return &m_maps;
}

float XPostProcessMgr::GetGlowRange() const
{
    // A largest depth of 9 gives a range of 3; without a glow pass the range is 0.
    return m_glow ? std::sqrt(m_glow->GetLargestGlowDepth()) : 0.0f;
}

void XPostProcessMgr::RunScreenGlow(float scale, float range, float ratio)
{
    if (m_created)
        m_glow->PreProcessScreen(scale, range, ratio);
}

void XPostProcessMgr::RunScreenHdr(float bloomScale, float hotLevel, float ratio)
{
    // The second argument is fixed at 1.0, as in RunPass.
    if (m_created)
        m_fakeHdr->Process(bloomScale, 1.0f, hotLevel, ratio);
}

void XPostProcessMgr::RunPass(XScene& scene, XSceneHost::RenderPass pass, const XPostProcessCamera& camera)
{
    if (!m_created)
        return;
    const XSceneLightList* lights = scene.GetLightList();
    const XLight* mainLight = lights ? lights->GetShadowLight() : nullptr;
    switch (pass) {
    case XSceneHost::PASS_AMBIENT_OCCLUSION_DEPTH:
        // Set before every depth render, because the far clip arrives with each call's camera.
        m_ambientOcclusion->SetFarDistance(camera.farClip);
        m_ambientOcclusion->RenderDepthBuffer(scene);
        break;
    case XSceneHost::PASS_STATIC_SHADOW_MAP: RenderStaticShadowMap(scene, mainLight); break;
    case XSceneHost::PASS_DYNAMIC_SHADOW_MAP: RenderDynamicShadowMaps(scene, mainLight, camera.position); break;
    case XSceneHost::PASS_GLOW_PRE: RunGlow(scene, camera.glowScale, camera.glowBloom, camera.glowRatio); break;
    case XSceneHost::PASS_GLOW_POST:
        m_glow->PostProcess(scene, camera.glowScale, camera.glowBloom, camera.glowRatio);
        break;
    case XSceneHost::PASS_AMBIENT_OCCLUSION: m_ambientOcclusion->Composite(); break;
    case XSceneHost::PASS_DEPTH_OF_FIELD: m_depthOfField->Process(); break;
    case XSceneHost::PASS_FAKE_HDR:
        m_fakeHdr->Process(camera.hdrBloomScale, 1.0f, camera.hdrHotLevel, camera.hdrRatio);
        break;
    // Passes not handled here, such as the refraction steps, are ignored.
    default: break;
    }
}
