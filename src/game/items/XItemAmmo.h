/*
 * Keeps one ammunition's values as trait members, filled by the constructor and the inherited
 * Load, and answers them through const getters. There are no setters: a value changes through its
 * row in the ClassTraits table. Most getters return the member as it is, without checking whether
 * the feature it belongs to is switched on. Callers therefore test flags such as IsChargeCapable,
 * IsScopeCapable, IsSpiral and CreatesImpactLight themselves before they use the values that go
 * with them.
 */
#pragma once
// XItemAmmo, the whole definition of one ammunition: how it flies, what it costs, the damage
// it does, its sounds, particles, decals and tracer, charging and the scope, its trajectory,
// the light an impact makes and the hit effect of each material. The ammunition code reads it;
// the string accessors answer null for an empty value. Game thread only.

#include "game/items/XItem.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"

// Forward declarations are enough, as both types appear here only as references.
class XLight;
struct XPlacement;

class XItemAmmo : public XItemRTG {
    QDV_DECLARE_TYPE(XItemAmmo, TypeId::XItemAmmo)

public:
    // Sets the length of m_hitEffects and so the range of GetHitEffect's index, 0 to 12. It has to
    // follow MATERIAL_TYPE when a material is added or removed.
    static constexpr int kHitEffectCount = 13;   // one per MATERIAL_TYPE

    XItemAmmo();

    // The static form lets a derived class's table name this one as its parent without an object;
    // the virtual form below finds the right table through a base pointer.
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // Decides the inventory list: KIND_AMMO is 1, and XInventory keeps kind 1 in m_lists[0], since
    // the pickups have a list of their own.
    int GetKind() const override { return KIND_AMMO; }

    // kind, cost and flight
    AMMO_TYPE GetAmmoType() const { return m_type; }
    uint32_t GetProjectileCount() const { return m_projectileCount; }
    uint32_t GetEnergyCost() const { return m_energyCost; }
    float GetVelocity() const { return m_velocity; }
    float GetExplosiveForce() const { return m_explosiveForce; }
    float GetAccuracy() const { return m_accuracy; }
    float GetRange() const { return m_range; }
    float GetFireRate() const { return m_fireRate; }
    // Separate from GetFireRate, and 0.0 by default. A caller that divides by it must allow for
    // zero.
    float GetAutomaticFireRate() const { return m_fireRateAutomatic; }
    float GetDetectionRadius() const { return m_detectionRadius; }
    float GetArmorRatio() const { return m_armorRatio; }
    float GetDissipationRate() const { return m_dissipationRate; }
    // The flag and the automatic rate are independent traits: the flag can be true while the rate
    // is still 0.0.
    bool IsAutomaticFireMode() const { return m_automaticFire; }
    const RumbleValues& GetFireRumble() const { return m_fireRumble.Get(); }

    // damage
    float GetMaximumDamage() const { return m_damageMax; }
    float GetRadiusDamage() const { return m_damageRadiusAmount; }
    // Radius and intercept values, amounts as well as ranges, are 0.0 unless the record sets them.
    float GetRadiusRange() const { return m_damageRadiusRange; }
    float GetInterceptDamage() const { return m_damageInterceptAmount; }
    float GetInterceptRange() const { return m_damageInterceptRange; }
    float GetResidualRate() const { return m_residualRate; }
    float GetResidualDuration() const { return m_residualDuration; }
    bool ResidualCausesStun() const { return m_residualStun; }
    float GetContagionRange() const { return m_contagionRange; }
    float GetDetonationDelay() const { return m_detonationDelay; }
    // The one flag in this class that starts as true, so a record must switch it off explicitly.
    bool CausesDestruction() const { return m_causesDestruction; }
    int GetInterceptPoints() const { return m_interceptPoints; }

    // particles, decals and sounds: null when empty
    const char* GetFireParticle() const { return TextOrNull(m_fireParticle); }
    // A string trait left at its nullptr default counts as empty, so callers must expect null from
    // this group. GetRtgName in XItemRTG differs: it returns the text without that test.
    const char* GetHitParticle() const { return TextOrNull(m_hitParticle); }
    const char* GetInterceptParticle() const { return TextOrNull(m_interceptParticle); }
    // 'multiplier' 1 to 3; the plain score particle for any other.
    const char* GetInterceptScoreParticle(int multiplier = 1) const;
    const char* GetHitDecal() const { return TextOrNull(m_hitDecal); }
    const char* GetHitDecalGlow() const { return TextOrNull(m_hitDecalGlow); }
    const char* GetFireCue() const { return TextOrNull(m_fireCue); }
    const char* GetHitCue() const { return TextOrNull(m_hitCue); }
    const char* GetHitSubwooferCue() const { return TextOrNull(m_hitSubwooferCue); }
    const char* GetInFlightCue() const { return TextOrNull(m_inFlightCue); }
    const char* GetInterceptCue() const { return TextOrNull(m_interceptCue); }
    const char* GetDynamicCollisionCue() const { return TextOrNull(m_dynamicCollisionCue); }
    // The threshold is answered even when GetDynamicCollisionCue gives null.
    float GetDynamicCollisionThreshold() const { return m_dynamicCollisionThreshold; }
    const char* GetChargeCue() const { return TextOrNull(m_chargeCue); }
    const char* GetImpactEffectName() const { return TextOrNull(m_impactEffect); }
    // The index is not checked, so 'material' must be 0 to 12.
    const XHitEffect& GetHitEffect(int material) const { return m_hitEffects[material]; }

    // tracer
    float GetTracerDuration() const { return m_tracerDuration; }
    float GetTracerFadeOutTime() const { return m_tracerFadeOut; }
    float GetTracerResetPeriod() const { return m_tracerResetPeriod; }
    // Unsigned and 0 by default, so test it before dividing by it.
    uint32_t GetTracerFrequency() const { return m_tracerFrequency; }

    // charge and scope
    bool IsChargeCapable() const { return m_chargeCapable; }
    // The charge values have defaults even for ammunition that cannot charge: sizes 5.0 and 1.0,
    // growth time 1.0, burn rate 5.0. A nonzero value here does not mean charging is possible.
    float GetChargeMaximumSize() const { return m_chargeMaxSize; }
    float GetChargeMinimumSize() const { return m_chargeMinSize; }
    float GetChargeGrowthTime() const { return m_chargeGrowthTime; }
    float GetChargeEnergyBurnRate() const { return m_chargeBurnRate; }
    bool IsScopeCapable() const { return m_scopeCapable; }
    // The default 1.134464 is 65 degrees: 65 * pi / 180.
    float GetScopeZoomValue() const { return m_scopeZoomValue; }   // radians
    // The default is pi, which is 180 degrees a second.
    float GetScopeZoomRate() const { return m_scopeZoomRate; }     // radians a second

    // trajectory
    AMMO_TRAJECTORY GetTrajectoryType() const { return m_trajectory; }
    float GetBlastConeAngle() const { return m_blastConeAngle; }
    bool IsDynamicOnImpact() const { return m_dynamicOnImpact; }
    float GetDynamicRestitution() const { return m_dynamicRestitution; }
    float GetDynamicFriction() const { return m_dynamicFriction; }
    // By default 1.5, above the dynamic factor's 1.0. The two are separate traits, and nothing
    // here keeps them in that order.
    float GetStaticFriction() const { return m_staticFriction; }
    bool IsSpiral() const { return m_spiral; }
    float GetSpiralPeriod() const { return m_spiralPeriod; }
    float GetSpreadRadiusInitial() const { return m_spreadInitial; }
    float GetSpreadRadiusFinal() const { return m_spreadFinal; }
    float GetSpreadRadiusMax() const { return m_spreadMax; }
    // Both this and the convergence time default to 0.0, so a caller that divides by either must
    // handle zero.
    float GetDivergenceTime() const { return m_divergenceTime; }
    float GetConvergenceTime() const { return m_convergenceTime; }
    float GetDevianceFactor() const { return m_devianceFactor; }
    float GetMalfunctionRate() const { return m_malfunctionRate; }
    float GetCatastrophicRatio() const { return m_catastrophicRatio; }
    // The heat seek values are independent, with defaults of 25.0 blind, 30.0 targeting, 20.0
    // acquisition and 3.0 lock. Changing one does not adjust the others.
    float GetSeekBlindRange() const { return m_seekBlindRange; }
    float GetSeekTargetingRange() const { return m_seekTargetingRange; }
    float GetSeekAcquisitionRange() const { return m_seekAcquisitionRange; }
    float GetSeekAttractStrength() const { return m_seekAttractStrength; }
    float GetSeekLockRange() const { return m_seekLockRange; }

    // the impact light
    bool CreatesImpactLight() const { return m_lightCreate; }
    // The whole light record. SetupImpactLight takes the light type from it and also passes it on
    // complete.
    const D3DLIGHT8EX& GetImpactLightParms() const { return m_lightParms.Get(); }
    float GetImpactLightFadeOutTime() const { return m_lightFadeOut; }
    // Sets 'light' up at 'placement' as this ammunition's impact light, named after it, and
    // starts its fade-out (removed when done).
    void SetupImpactLight(XLight& light, const XPlacement& placement) const;

private:
    // Enum, number and flag traits convert to their plain value, so the getters return them
    // directly; struct traits are read through Get().
    XTraitEnum<AMMO_TYPE> m_type;
    XTraitUInt m_projectileCount;
    XTraitUInt m_energyCost;
    XTraitString m_fireParticle;
    XTraitString m_hitParticle;
    XTraitString m_hitDecal;
    XTraitString m_hitDecalGlow;
    XTraitFloat m_velocity;
    XTraitFloat m_explosiveForce;
    XTraitFloat m_accuracy;
    XTraitFloat m_range;
    XTraitFloat m_damageMax;
    XTraitFloat m_damageRadiusAmount;
    XTraitFloat m_damageRadiusRange;
    XTraitFloat m_damageInterceptAmount;
    XTraitFloat m_damageInterceptRange;
    XTraitFloat m_residualRate;
    XTraitFloat m_residualDuration;
    XTraitbool m_residualStun;
    XTraitFloat m_contagionRange;
    XTraitFloat m_detonationDelay;
    XTraitbool m_causesDestruction;
    XTraitFloat m_fireRate;
    XTraitFloat m_fireRateAutomatic;
    XTraitFloat m_detectionRadius;
    XTraitFloat m_armorRatio;
    XTraitString m_fireCue;
    XTraitString m_hitCue;
    XTraitString m_hitSubwooferCue;
    XTraitString m_inFlightCue;
    XTraitString m_interceptCue;
    XTraitString m_dynamicCollisionCue;
    // A plain float beside the cue's name; an empty cue does not reset it.
    XTraitFloat m_dynamicCollisionThreshold;
    XTraitStruct<RumbleValues> m_fireRumble;
    XTraitString m_impactEffect;
    XTraitFloat m_tracerDuration;
    XTraitFloat m_tracerFadeOut;
    XTraitFloat m_tracerResetPeriod;
    XTraitUInt m_tracerFrequency;
    XTraitFloat m_dissipationRate;
    XTraitbool m_automaticFire;
    XTraitbool m_chargeCapable;
    XTraitFloat m_chargeMaxSize;
    XTraitFloat m_chargeMinSize;
    XTraitFloat m_chargeGrowthTime;
    XTraitFloat m_chargeBurnRate;
    XTraitString m_chargeCue;
    XTraitbool m_scopeCapable;
    // The two scope values are the angle traits of this class; the blast cone angle is an
    // XTraitFloat.
    XTraitAngle m_scopeZoomValue;
    XTraitAngle m_scopeZoomRate;
    XTraitString m_interceptParticle;
    // The plain score particle, used for every multiplier except 2 and 3, which have the two
    // traits below.
    XTraitString m_interceptScoreParticle;
    XTraitString m_interceptScoreParticle2x;
    XTraitString m_interceptScoreParticle3x;
    // Signed, unlike the projectile count and the energy cost, so a record can hold negative
    // points.
    XTraitInt m_interceptPoints;
    XTraitFloat m_blastConeAngle;
    XTraitbool m_dynamicOnImpact;
    XTraitFloat m_dynamicRestitution;
    XTraitFloat m_dynamicFriction;
    XTraitFloat m_staticFriction;
    XTraitEnum<AMMO_TRAJECTORY> m_trajectory;
    XTraitbool m_spiral;
    XTraitFloat m_spiralPeriod;
    XTraitFloat m_spreadInitial;
    XTraitFloat m_spreadFinal;
    XTraitFloat m_spreadMax;
    XTraitFloat m_divergenceTime;
    XTraitFloat m_convergenceTime;
    XTraitFloat m_devianceFactor;
    XTraitFloat m_malfunctionRate;
    XTraitFloat m_catastrophicRatio;
    XTraitFloat m_seekBlindRange;
    XTraitFloat m_seekTargetingRange;
    XTraitFloat m_seekAcquisitionRange;
    XTraitFloat m_seekAttractStrength;
    XTraitFloat m_seekLockRange;
    XTraitbool m_lightCreate;
    XTraitStruct<D3DLIGHT8EX> m_lightParms;
    // Flicker, its speed, the intensity and the shadow flag have no getters; SetupImpactLight
    // passes them to the light.
    XTraitFloat m_lightFlicker;
    XTraitFloat m_lightFlickerSpeed;
    XTraitFloat m_lightIntensity;
    XTraitbool m_lightShadowCaster;
    XTraitFloat m_lightFadeOut;
    // The length is part of the type, so there are always 13 entries and GetHitEffect has one for
    // each valid index.
    XTraitStructArrayFixedNoList<XHitEffect, kHitEffectCount> m_hitEffects;
};
