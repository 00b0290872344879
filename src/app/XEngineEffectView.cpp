/*
 * Supplies effects with the camera, fog, shadow, glow, wind and HUD values they draw with, read
 * from the current managers at each call. Camera values all pass through Camera(), so they follow
 * a camera switch at once. When a source is absent, a method falls back to a default-constructed
 * value, null, false or the base class's answer, so effects can ask in any state.
 */
#include "app/XEngineEffectView.h"

#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "core/XGlobalManagers.h"
#include "fx/XPostProcessMgr.h"
#include "hud/XHudObject.h"
#include "hud/XHudObjectMgr.h"
#include "scene/XPlacedObject.h"
#include "scene/XSceneWin32.h"
#include "scene/XSkyBox.h"
#include "scene/XWind.h"

const XCamera* XEngineEffectView::Camera()
{
    return g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
}

Mat4 XEngineEffectView::GetViewProjection() const
{
    const XCamera* camera = Camera();
    return camera ? camera->GetViewProjection() : Mat4();
}

Mat4 XEngineEffectView::GetView() const
{
    const XCamera* camera = Camera();
    return camera ? camera->GetViewMatrix() : Mat4();
}

Vec3 XEngineEffectView::GetCameraPosition() const
{
    const XCamera* camera = Camera();
    return camera ? camera->GetEyePosition() : Vec3();
}

XEffectDepthOfField XEngineEffectView::GetDepthOfField() const
{
    // Without a camera the structure goes back with its own defaults.
    XEffectDepthOfField dof;
    if (const XCamera* camera = Camera()) {
        dof.enable = camera->IsDepthOfFieldEnabled();
        dof.focalDistance = camera->GetDepthOfFieldFocalDistance();
        dof.aperture = camera->GetDepthOfFieldAperture();
    }
    return dof;
}

bool XEngineEffectView::IsGlowTransparentOcclusion() const
{
    const XCamera* camera = Camera();
    return camera && camera->IsGlowTransparentOcclusion();
}

bool XEngineEffectView::GetFog(XEffectFog& fog) const
{
    const XFogObject* object = g_pScene ? g_pScene->GetFog() : nullptr;
    // On false the caller's fog is left unwritten, so its values must not be used.
    if (!object)
        return false;
    fog.nearDistance = object->GetNear();
    fog.farDistance = object->GetFar();
    // The colour is packed with alpha in the top byte, while XColorFloat is given red, green, blue
    // and then alpha. 0x80FF0000 becomes red 1, green 0, blue 0 and alpha 128/255, about 0.5.
    const uint32_t argb = object->GetColor();
    constexpr float k = 1.0f / 255.0f;
    fog.colour = XColorFloat(static_cast<float>(argb >> 16 & 0xFF) * k, static_cast<float>(argb >> 8 & 0xFF) * k,
                             static_cast<float>(argb & 0xFF) * k, static_cast<float>(argb >> 24 & 0xFF) * k);
    return true;
}

bool XEngineEffectView::ReceivesShadows(const XSceneObject* owner) const
{
    // The const is cast away only for XCast; the object is just read.
    const XPlacedObject* placed = XCast<XPlacedObject>(const_cast<XSceneObject*>(owner));
    // An owner that is not a placed object counts as receiving shadows.
    return !placed || placed->ReceivesShadows();
}

const XEffectShadowMaps* XEngineEffectView::GetShadowMaps() const
{
    const XPostProcessMgr* passes = XPostProcessMgr::Get();
    return passes ? passes->GetShadowMaps() : nullptr;
}

float XEngineEffectView::GetGlowRange() const
{
    const XPostProcessMgr* passes = XPostProcessMgr::Get();
    // Until the post-process passes have been created, the base class's range is used.
    return passes && passes->IsCreated() ? passes->GetGlowRange() : XEffectView::GetGlowRange();
}

void XEngineEffectView::NoteGlowingObjects()
{
    // Only leaves a request with the scene; nothing is drawn here.
    if (g_pScene)
        g_pScene->RequestGlow();
}

void XEngineEffectView::GetNormalFog(float& nearDistance, float& range) const
{
    // The base class fills both values first, so they are set even without a camera; a camera then
    // replaces the two together.
    XEffectView::GetNormalFog(nearDistance, range);
    if (const XCamera* camera = Camera()) {
        nearDistance = camera->GetNormalFogNear();
        range = camera->GetNormalFogRange();
    }
}

Vec3 XEngineEffectView::GetWindForce(const Vec3& position, float time) const
{
    // Carries the inputs and the running total through the walk's void pointer, since the callback
    // captures nothing.
    struct Sum {
        Vec3 position;
        float time;
        Vec3 force;
    } sum{position, time, Vec3()};
    if (!g_pScene)
        return Vec3();
    // Walks the XWind objects of the current area and adds up the forces of those in reach, so
    // overlapping winds combine.
    g_pScene->ForEachObject(
        [](XSceneObject* object, void* data) {
            auto& s = *static_cast<Sum*>(data);
            if (const XWind* wind = XCast<XWind>(object)) {
                const float range = wind->GetRange();
                // Squared lengths are compared, which saves a square root. With a range of 10, a
                // point 6 away counts (36 < 100) and one exactly 10 away does not.
                if ((wind->GetPosition() - s.position).LengthSquared() < range * range)
                    s.force = s.force + wind->GetWindVector(s.time, true);
            }
            return false;
        },
        &sum, WALK_CURRENT_AREA, TypeId::XWind);
    return sum.force;
}

bool XEngineEffectView::IsHudObject(const XSceneObject* owner) const
{
    // Tests the owner's type by id, so objects derived from XHudObject should count too.
    return DynamicCast(owner, TypeId::XHudObject) != nullptr;
}

Mat4 XEngineEffectView::GetHudOrthographicProjection() const
{
    // The projections belong to XHudObjectMgr, hence the cast. A dynamic_cast of null gives null,
    // so a missing HUD and one of another type both end in the default matrix.
    const auto* hud = dynamic_cast<const XHudObjectMgr*>(g_pMainHud);
    return hud ? hud->GetOrthographicProjection() : Mat4();
}

Mat4 XEngineEffectView::GetHudPerspectiveProjection() const
{
    const auto* hud = dynamic_cast<const XHudObjectMgr*>(g_pMainHud);
    return hud ? hud->GetPerspectiveProjection() : Mat4();
}
