/*
 * Turns an impact at a world position into controller rumble and camera shake that weaken linearly
 * with distance. The rumble measures from the local player's object and the shake from the camera,
 * so one impact can be felt at different strengths in the two. Both read the same range trait, and
 * neither keeps any state between calls. The local player is looked up afresh for each rumble.
 */
#include "game/items/XItemImpactEffect.h"

#include "camera/XCamera.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "input/XControlMgrWin32.h"
#include "input/XControllerRumble.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XElementKeyTraitAttribs.h"
#include "objects/XObjectMgr.h"
#include "scene/XScene.h"

XItemImpactEffect::XItemImpactEffect()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XItemImpactEffect::ClassTraits()
{
    using C = XItemImpactEffect;
    static const TTraitTable traits{XItem::ClassTraits(),
        XCameraShakeInfoTraitAttrib{"Camera Shake", &C::m_cameraShake},
        TStructTraitAttributes{"Rumble", &C::m_rumble},
        TDefaultTraitAttributes{"Rumble.Duration", &C::m_rumbleDuration, 0.5f},
        TDefaultTraitAttributes{"Impact.Range", &C::m_range, 30.0f},
    };
    return traits.Link();
}

float XItemImpactEffect::GetFalloff(float distance) const
{
    const float range = m_range;
    // Written as negated comparisons so that a range or distance that is not a number also gives
    // 0. With a range of 30, a distance of 7.5 gives 22.5 / 30 = 0.75.
    if (!(range > 0.0f) || !(distance < range))
        return 0.0f;
    return (range - distance) / range;
}

void XItemImpactEffect::ApplyRumble(const Vec3& point) const
{
    const XSceneObject* player = GetLocalPlayerObject();
    if (!player || !g_pControlMgr)
        return;
    const float scale = GetFalloff((player->GetPosition() - point).Length());
    if (scale <= 0.0f)
        return;
    // The distance scales both motor strengths but not the duration, so a far impact rumbles more
    // weakly for just as long.
    if (XControllerRumble* rumble = g_pControlMgr->GetHost().GetPlayerRumble(0))
        rumble->Start(m_rumbleDuration, m_rumble.Get().heavyValue * scale, m_rumble.Get().lightValue * scale);
}

void ApplyImpactCameraShake(const XItemImpactEffect& effect, XCamera& camera, const Vec3& position)
{
    const float range = effect.GetRange();
    const float distance = (camera.GetPosition() - position).Length();
    // A distance equal to the range passes: the scale is then 0 and the axes are shaken with
    // amplitude 0.
    if (!(range > 0.0f) || distance > range)
        return;
    const float scale = (range - distance) / range;
    // Indexed by Axis, so the letters must stay in the order of that enum.
    static const char kAxes[XItemImpactEffect::AXIS_COUNT] = {'U', 'R', 'F'};
    for (int axis = 0; axis < XItemImpactEffect::AXIS_COUNT; ++axis) {
        const CameraShakeInfo& shake = effect.GetCameraShake(axis);
        if (!(shake.maxShakeAmount > 0.0f))
            continue;
        // Drawn anew for each axis. A minimum of 2 and a maximum of 4 at half the range give an
        // amplitude between 1 and 2.
        const float amplitude = FastRandom::RandomRange(shake.minShakeAmount, shake.maxShakeAmount) * scale;
        camera.ShakeAxis(kAxes[axis], amplitude, shake.oscillationStep, shake.stepAmount, 1.0f / 60.0f,
                         shake.peakShakeTime);
    }
}

XSceneObject* GetLocalPlayerObject()
{
    const XScene* scene = XScene::Current();
    if (!scene)
        return nullptr;
    // Returns in its first pass; the loop form only covers an empty party, which falls through to
    // null.
    for (const auto& member : scene->GetParty().GetChildren())
        return member.Get();
    return nullptr;
}
