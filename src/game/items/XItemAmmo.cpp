/*
 * Ties the ammunition values to their data names and defaults, and implements the accessors that
 * need more than a plain read. The constructor sets the defaults, the inherited Load reads a
 * record's values over them, and from then on callers read the values through the const getters.
 * SetupImpactLight works the other way round: it hands the light values to an XLight passed in by
 * the caller. Apart from the constructor, the class's own methods leave the definition unchanged,
 * so many shots can share one object.
 */
#include "game/items/XItemAmmo.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XElementKeyTraitAttribs.h"
#include "objects/XEnumTraitAttribute.h"
#include "scene/XLight.h"

// The base constructors have set the defaults of their own traits, but while they run the
// ammunition members do not exist yet. This call covers them, so a new object already answers 1
// projectile, velocity 1.0 and range 20.0 before a record is loaded.
XItemAmmo::XItemAmmo()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XItemAmmo::ClassTraits()
{
    using C = XItemAmmo;
    // Built once, on the first call. It starts from XItemRTG's table, which starts from XItem's,
    // so the chain also covers the model name and the separator flag. A plain row gives the
    // trait's name, its member and a default in the member's own type: 1u for an XTraitUInt, 0 for
    // an XTraitInt, 1.0f for a float or an angle, nullptr for a string. The struct and hit effect
    // rows pass no default. A new trait needs both a field in the header and a row here, since the
    // table is what links the two.
    static const TTraitTable traits{XItemRTG::ClassTraits(),
        XEnumTraitAttribute{"Ammo.Type", &C::m_type, AMMO_TYPE(0)},
        TDefaultTraitAttributes{"Ammo.Projectile Count", &C::m_projectileCount, 1u},
        TDefaultTraitAttributes{"Ammo.Energy Cost", &C::m_energyCost, 0u},
        TDefaultTraitAttributes{"Ammo.Particle.Fire", &C::m_fireParticle, nullptr},
        TDefaultTraitAttributes{"Ammo.Particle.Hit", &C::m_hitParticle, nullptr},
        TDefaultTraitAttributes{"Ammo.Decal.Hit", &C::m_hitDecal, nullptr},
        TDefaultTraitAttributes{"Ammo.Decal.Hit.Glow", &C::m_hitDecalGlow, nullptr},
        TDefaultTraitAttributes{"Ammo.Velocity", &C::m_velocity, 1.0f},
        TDefaultTraitAttributes{"Ammo.Explosive Force", &C::m_explosiveForce, 50.0f},
        TDefaultTraitAttributes{"Ammo.Accuracy", &C::m_accuracy, 1.0f},
        TDefaultTraitAttributes{"Ammo.Range", &C::m_range, 20.0f},
        TDefaultTraitAttributes{"Damage.Maximum Amount", &C::m_damageMax, 1.0f},
        TDefaultTraitAttributes{"Damage.Radius Amount", &C::m_damageRadiusAmount, 0.0f},
        TDefaultTraitAttributes{"Damage.Radius Range", &C::m_damageRadiusRange, 0.0f},
        TDefaultTraitAttributes{"Damage.Intercept Amount", &C::m_damageInterceptAmount, 0.0f},
        TDefaultTraitAttributes{"Damage.Intercept Range", &C::m_damageInterceptRange, 0.0f},
        TDefaultTraitAttributes{"Damage.Residual Rate", &C::m_residualRate, 0.0f},
        TDefaultTraitAttributes{"Damage.Residual Duration", &C::m_residualDuration, 0.0f},
        XboolTraitAttribute{"Damage.Residual Causes Stun", &C::m_residualStun, false},
        TDefaultTraitAttributes{"Damage.Contagion Range", &C::m_contagionRange, 0.0f},
        TDefaultTraitAttributes{"Damage.Detonation Delay", &C::m_detonationDelay, 3.0f},
        XboolTraitAttribute{"Damage.Causes Destruction", &C::m_causesDestruction, true},
        TDefaultTraitAttributes{"Ammo.Fire Rate", &C::m_fireRate, 1.0f},
        TDefaultTraitAttributes{"Ammo.Fire Rate.Automatic", &C::m_fireRateAutomatic, 0.0f},
        TDefaultTraitAttributes{"Ammo.Detection Radius", &C::m_detectionRadius, 0.25f},
        TDefaultTraitAttributes{"Ammo.Armor Ratio", &C::m_armorRatio, 1.0f},
        TDefaultTraitAttributes{"Sound.Fire Cue", &C::m_fireCue, nullptr},
        TDefaultTraitAttributes{"Sound.Hit Cue", &C::m_hitCue, nullptr},
        TDefaultTraitAttributes{"Sound.Hit Subwoofer Cue", &C::m_hitSubwooferCue, nullptr},
        TDefaultTraitAttributes{"Sound.In Flight Cue", &C::m_inFlightCue, nullptr},
        TDefaultTraitAttributes{"Sound.Intercept Cue", &C::m_interceptCue, nullptr},
        TDefaultTraitAttributes{"Sound.Dynamic Collision Cue", &C::m_dynamicCollisionCue, nullptr},
        TDefaultTraitAttributes{"Sound.Dynamic Collision Cue.Force Threshold", &C::m_dynamicCollisionThreshold, 0.0f},
        TStructTraitAttributes{"Ammo.Fire Rumble", &C::m_fireRumble},
        TDefaultTraitAttributes{"Ammo.Impact Effect", &C::m_impactEffect, nullptr},
        TDefaultTraitAttributes{"Tracer.Duration", &C::m_tracerDuration, 0.5f},
        TDefaultTraitAttributes{"Tracer.Fade Out Time", &C::m_tracerFadeOut, 0.0f},
        TDefaultTraitAttributes{"Tracer.Reset Period", &C::m_tracerResetPeriod, 1.0f},
        TDefaultTraitAttributes{"Tracer.Frequency", &C::m_tracerFrequency, 0u},
        TDefaultTraitAttributes{"Ammo.Dissipation Rate", &C::m_dissipationRate, 0.0f},
        XboolTraitAttribute{"Ammo.Automatic Fire Mode", &C::m_automaticFire, false},
        XboolTraitAttribute{"Charge.Capable", &C::m_chargeCapable, false},
        TDefaultTraitAttributes{"Charge.Maximum Size", &C::m_chargeMaxSize, 5.0f},
        TDefaultTraitAttributes{"Charge.Minimum Size", &C::m_chargeMinSize, 1.0f},
        TDefaultTraitAttributes{"Charge.Growth Time", &C::m_chargeGrowthTime, 1.0f},
        TDefaultTraitAttributes{"Charge.Energy Burn Rate", &C::m_chargeBurnRate, 5.0f},
        TDefaultTraitAttributes{"Charge.Sound Cue", &C::m_chargeCue, nullptr},
        XboolTraitAttribute{"Scope.Capable", &C::m_scopeCapable, false},
        TDefaultTraitAttributes{"Scope.Zoom Value", &C::m_scopeZoomValue, 1.134464f},
        TDefaultTraitAttributes{"Scope.Zoom Rate", &C::m_scopeZoomRate, 3.1415927f},
        TDefaultTraitAttributes{"Ammo.Particle.Intercept", &C::m_interceptParticle, nullptr},
        TDefaultTraitAttributes{"Ammo.Particle.Intercept.Score", &C::m_interceptScoreParticle, nullptr},
        TDefaultTraitAttributes{"Ammo.Particle.Intercept.Score.2x", &C::m_interceptScoreParticle2x, nullptr},
        TDefaultTraitAttributes{"Ammo.Particle.Intercept.Score.3x", &C::m_interceptScoreParticle3x, nullptr},
        TDefaultTraitAttributes{"Ammo.Intercept Points", &C::m_interceptPoints, 0},
        TDefaultTraitAttributes{"Trajectory.Blast Cone Angle", &C::m_blastConeAngle, 0.0f},
        XboolTraitAttribute{"Trajectory.Is Dynamic On Impact", &C::m_dynamicOnImpact, false},
        TDefaultTraitAttributes{"Trajectory.Dynamic Restitution Factor", &C::m_dynamicRestitution, 0.5f},
        TDefaultTraitAttributes{"Trajectory.Dynamic Friction Factor", &C::m_dynamicFriction, 1.0f},
        TDefaultTraitAttributes{"Trajectory.Static Friction Factor", &C::m_staticFriction, 1.5f},
        XEnumTraitAttribute{"Trajectory.Type", &C::m_trajectory, AMMO_TRAJECTORY(0)},
        XboolTraitAttribute{"Trajectory.Sprial", &C::m_spiral, false},
        TDefaultTraitAttributes{"Trajectory.Spiral Period", &C::m_spiralPeriod, 0.5f},
        TDefaultTraitAttributes{"Trajectory.Spread Radius Initial", &C::m_spreadInitial, 1.0f},
        TDefaultTraitAttributes{"Trajectory.Spread Radius Final", &C::m_spreadFinal, 1.0f},
        TDefaultTraitAttributes{"Trajectory.Spread Radius Max", &C::m_spreadMax, 1.0f},
        TDefaultTraitAttributes{"Trajectory.Divergence Time", &C::m_divergenceTime, 0.0f},
        TDefaultTraitAttributes{"Trajectory.Convergence Time", &C::m_convergenceTime, 0.0f},
        TDefaultTraitAttributes{"Trajectory.Deviance Factor", &C::m_devianceFactor, 1.0f},
        TDefaultTraitAttributes{"Trajectory.Malfuction.Rate", &C::m_malfunctionRate, 0.0f},
        TDefaultTraitAttributes{"Trajectory.Malfuction.Catastrophic Ratio", &C::m_catastrophicRatio, 0.25f},
        TDefaultTraitAttributes{"Trajectory.Heat Seek.Blind Range", &C::m_seekBlindRange, 25.0f},
        TDefaultTraitAttributes{"Trajectory.Heat Seek.Targeting Range", &C::m_seekTargetingRange, 30.0f},
        TDefaultTraitAttributes{"Trajectory.Heat Seek.Aquisition Range", &C::m_seekAcquisitionRange, 20.0f},
        TDefaultTraitAttributes{"Trajectory.Heat Seek.Attract Strength", &C::m_seekAttractStrength, 15.0f},
        TDefaultTraitAttributes{"Trajectory.Heat Seek.Lock Range", &C::m_seekLockRange, 3.0f},
        XboolTraitAttribute{"Impact Light.Create", &C::m_lightCreate, false},
        TStructTraitAttributes{"Impact Light.Parms", &C::m_lightParms},
        TDefaultTraitAttributes{"Impact Light.Flicker", &C::m_lightFlicker, 0.0f},
        TDefaultTraitAttributes{"Impact Light.Flicker.Speed", &C::m_lightFlickerSpeed, 1.0f},
        TDefaultTraitAttributes{"Impact Light.Intensity", &C::m_lightIntensity, 1.0f},
        XboolTraitAttribute{"Impact Light.Shadow.Caster", &C::m_lightShadowCaster, false},
        TDefaultTraitAttributes{"Impact Light.Fade Out Time", &C::m_lightFadeOut, 1.0f},
        XHitEffectsTraitAttrib{"Ammo.Hit Effects", &C::m_hitEffects},
    };
    // The reference stays valid after the return because the table is static.
    return traits.Link();
}

// Chooses between three separate traits; the multiplier itself is not applied to anything here.
const char* XItemAmmo::GetInterceptScoreParticle(int multiplier) const
{
    switch (multiplier) {
    case 2:
        // There is no second choice: when the 2x trait is empty the answer is null, even if the
        // plain particle is set. The 3x case works the same way.
        return TextOrNull(m_interceptScoreParticle2x);
    case 3:
        return TextOrNull(m_interceptScoreParticle3x);
    // Takes 1, the default argument, and also 0, negative values and 4 or more. A multiplier of 5
    // therefore gives the plain particle, not the 3x one.
    default:
        return TextOrNull(m_interceptScoreParticle);
    }
}

// Does not look at m_lightCreate, so the caller asks CreatesImpactLight first when the definition
// is to decide whether there is a light. The method is const and works on the caller's light
// alone, so it can be used again for the next impact.
void XItemAmmo::SetupImpactLight(XLight& light, const XPlacement& placement) const
{
    // The light type comes from the same record that SetImpactSettings passes on below, which
    // keeps the two in agreement.
    light.Setup(placement, m_lightParms.Get().type);
    light.SetName(GetName());
    // These four single values have no getters of their own, so this call is the way they reach a
    // light.
    light.SetImpactSettings(m_lightParms.Get(), m_lightFlicker, m_lightFlickerSpeed, m_lightIntensity,
                            m_lightShadowCaster);
    // Comes after the name and the settings so that the light reacts to the new values; called
    // earlier, it would run before they were in place.
    light.OnAllTraitsChanged();
    // Last, so that the fade starts on a light that is completely set up. Its length is "Impact
    // Light.Fade Out Time", 1.0 unless the record gives another.
    light.StartFade(m_lightFadeOut, false, true, true);
}
