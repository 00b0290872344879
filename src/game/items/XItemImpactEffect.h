#pragma once
// XItemImpactEffect, what an impact does besides its damage: a camera shake on each of the
// camera's three axes and controller rumble for the local player, both fading with distance
// over "Impact.Range". Game thread only.

#include "core/XVector.h"
#include "game/items/XItem.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"

class XCamera;
class XSceneObject;

class XItemImpactEffect : public XItem {
    QDV_DECLARE_TYPE(XItemImpactEffect, TypeId::XItemImpactEffect)

public:
    // The shake axes, in trait order.
    enum Axis : int { AXIS_UP_DOWN, AXIS_SIDE_SIDE, AXIS_BACK_FORTH, AXIS_COUNT };

    XItemImpactEffect();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetKind() const override { return KIND_IMPACT_EFFECT; }

    const CameraShakeInfo& GetCameraShake(int axis) const { return m_cameraShake[axis]; }
    void SetCameraShake(int axis, const CameraShakeInfo& shake) { m_cameraShake[axis] = shake; }
    const RumbleValues& GetRumble() const { return m_rumble.Get(); }
    float GetRumbleDuration() const { return m_rumbleDuration; }
    float GetRange() const { return m_range; }

    // The strength (0 to 1) at 'distance' from the impact: (range - d) / range inside the range,
    // 0 at and beyond it or without a range.
    float GetFalloff(float distance) const;
    // Rumbles the local player's controller for an impact at 'point', scaled by its distance.
    void ApplyRumble(const Vec3& point) const;

private:
    XTraitStructArrayFixed<CameraShakeInfo, AXIS_COUNT> m_cameraShake;
    XTraitStruct<RumbleValues> m_rumble;
    XTraitFloat m_rumbleDuration;
    XTraitFloat m_range;
};

// The effect's camera shake on 'camera' for an impact at 'position': each axis whose maximum is
// positive shakes with a random amplitude between its minimum and maximum, scaled by the
// distance from the camera over "Impact.Range"; nothing beyond the range.
void ApplyImpactCameraShake(const XItemImpactEffect& effect, XCamera& camera, const Vec3& position);

// The local player as an object: the first member of the scene's party, or null.
XSceneObject* GetLocalPlayerObject();
