#pragma once
// A fired shot. XAmmunition carries the definition that made it, who fired it (by handle, so
// a shooter deleted in flight counts for nobody), its damage and the guidance that moves it;
// each world frame it moves, tests the segment it covered and applies what it hit.
// XProjectileAmmo flies visibly and may own a mesh (XProjectile) that other shots can hit;
// XNonProjectileAmmo covers its whole range in one step (instant hits, with an optional
// tracer mesh). The ammunition manager owns every shot. Game thread only.

#include "core/XTimer.h"
#include "core/XVector.h"
#include "game/actors/XGuidanceSystem.h"
#include "scene/XAmmunitionBase.h"
#include "scene/XPlacedObjectMesh.h"

#include <new>

class XCombatant;
class XItemAmmo;
class XProjectile;
struct XHitEffect;
struct XRayHit;
struct XUpgradeValue;

class XAmmunition : public XAmmunitionBase {
public:
    static constexpr int kMaterialCount = 13;         // MATERIAL_TYPE
    static constexpr float kMaxFlightTime = 15.0f;
    static constexpr uint32_t kShotMask = 0xB3E;       // groups 1-5, 8, 9, 11
    static constexpr uint32_t kSplashSightMask = 0x936; // groups 1, 2, 4, 5, 8, 11
    enum : int { DAMAGE_INTERCEPT = 2 };

    virtual ~XAmmunition();
    XAmmunition(const XAmmunition&) = delete;
    XAmmunition& operator=(const XAmmunition&) = delete;

    // what the hit objects read
    XObjectHandle GetShooter() const override { return m_shooter; }
    float GetDamage(const Vec3& point) const override;
    int GetAmmoType() const override;
    float GetArmorRatio() const override;
    float GetResidualRate(const Vec3& point) const override;
    float GetResidualDuration() const override;
    bool ResidualCausesStun() const override;
    int GetDamageMode() const override { return m_damageMode; }
    bool CausesDestruction() const override;
    float GetExplosiveForce() const override;

    virtual float GetLaunchTime() const;
    virtual float GetDamageRange() const;
    virtual float GetContagionRange() const;
    virtual int GetTrajectoryType() const;
    virtual bool IsMalfunctioning() const;
    virtual bool IsCloserThan(float distance) const;
    virtual void ScaleDamage(float factor) { m_damage *= factor; }
    // SKILL_TYPE of the weapon that fired the shot; -1 once the shooter's counters have it.
    virtual int GetWeaponSkill() const;
    // Origin and target are world points; the upgrades may be null.
    virtual void Launch(XCombatant* shooter, const Vec3& origin, const Vec3& target, const XUpgradeValue* damageUpgrade,
                        const XUpgradeValue* secondUpgrade, float chargeSeconds, bool tracer);
    virtual bool IsProjectile() const = 0;
    // Whether the hit counted.
    virtual bool HandleHit(const XRayHit& hit);
    // Whether the shot moved this frame. May delete the shot (through the manager).
    virtual bool Update();
    // Update at game time 'now' without a virtual call: the manager's walk, once a shot a
    // frame. Defined in XShotFlight.h.
    [[gnu::always_inline]] inline bool Advance(float now);
    virtual void Expire(XAmmunition* /*other*/, const XRayHit* /*hit*/) { m_expired = true; }

    // A negative trajectory takes the definition's.
    void CreateGuidanceSystem(int trajectory, float startAngle);
    XGuidanceSystem* GetGuidance() const { return m_hasGuidance ? Guidance() : nullptr; }
    const XItemAmmo& GetDefinition() const { return m_definition; }
    // The shooter while it exists.
    XCombatant* ResolveShooter() const;
    XProjectile* GetProjectile() const { return m_projectile; }
    bool IsMeshFading() const;
    bool IsExpired() const { return m_expired; }
    void MarkExpired() { m_expired = true; }
    bool IsDynamic() const { return m_dynamic; }
    bool IsTracer() const { return m_tracer; }
    bool IsChargeExempt() const { return m_chargeExempt; }
    bool IsCounted() const { return m_counted != 0; }
    void SetCounted() { m_counted = 1; }
    float GetDamageValue() const { return m_damage; }

    // The material record index of a hit: 0 for anything outside the records.
    static int ClampMaterial(int material);
    static int GetHitMaterial(const XRayHit* hit);
    // Splash damage falloff: 1 at the centre, 0 at and beyond the range; 0 for no range.
    static float Falloff(float distance, float range);

protected:
    XAmmunition(const XItemAmmo& definition, bool projectile);

    // Particles, sounds, decal, light, radius damage and impact effect of a hit (or of the shot
    // exploding where it is, without one).
    void Impact(const XRayHit* hit);
    void SpawnHitParticles(const XRayHit* hit);
    // A material record's name, or the world scene's default record's where it names nothing.
    static const XString& MaterialHitName(const XHitEffect& record, XString XHitEffect::*name, int material);
    // The spawned hit emitter turns its up axis onto 'up' (when given) and takes the hit object
    // as its owner.
    static void OwnHitEmitter(XSceneObject* spawned, const Vec3* up, XPlacedObject* owner);
    void PlayHitSounds(const XRayHit* hit);
    // Damages everything around the centre in the current damage mode.
    void ApplySplashDamage(const XRayHit* hit, bool includeParty);
    bool ApplySplashDamageTo(XPlacedObjectMesh& object, const Vec3& centre, float range);
    Vec3 CurrentPoint(const XRayHit* hit) const;
    // Removes and deletes the mesh with its decals.
    void DestroyMesh();
    void DestroyGuidance();
    // The guidance in its room; only once it has been created.
    XGuidanceSystem* Guidance() const
    {
        return std::launder(reinterpret_cast<XGuidanceSystem*>(const_cast<unsigned char*>(m_guidanceRoom)));
    }
    // The frame's step shared by the kinds: expiry, the guidance's move, the party's warning.
    [[gnu::always_inline]] inline bool Fly(float now);
    bool RemoveExpired();
    bool UpdateDynamic();
    void WarnParty();

    // What every frame reads comes first, then the guidance: a shot's frame touches few lines.
    const XItemAmmo& m_definition;
    XProjectile* m_projectile = nullptr;   // owned; in the scene's object manager
    bool m_expired = false;
    bool m_tracer = false;
    bool m_dynamic = false;
    bool m_chargeExempt = false;
    const bool m_projectileKind;   // IsProjectile, kept for the walk
    bool m_hasGuidance = false;    // the guidance is made in the room below, owned
    alignas(kGuidanceAlign) unsigned char m_guidanceRoom[kGuidanceRoom];
    XObjectHandle m_shooter;
    const XPlacedObject* m_passedActor = nullptr;   // compared only: the actor a bouncing shot flew on through
    const XRayHit* m_splashHit = nullptr;   // borrowed for one damage pass
    XTimer m_detonationTimer;
    float m_damage = 0.0f;
    int m_counted = 0;
    int m_damageMode = DAMAGE_DIRECT;
};

class XProjectileAmmo final : public XAmmunition {
public:
    explicit XProjectileAmmo(const XItemAmmo& definition) : XAmmunition(definition, true) {}

    float GetDamage(const Vec3& point) const override;
    float GetDamageRange() const override;
    void Launch(XCombatant* shooter, const Vec3& origin, const Vec3& target, const XUpgradeValue* damageUpgrade,
                const XUpgradeValue* secondUpgrade, float chargeSeconds, bool tracer) override;
    bool IsProjectile() const override { return true; }
    bool Update() override;
    // Update's body, for the walk as well.
    [[gnu::always_inline]] inline bool Frame(float now);
    void Expire(XAmmunition* other, const XRayHit* hit) override;

    float GetFade() const { return m_fade; }
    float GetChargeFraction() const { return m_chargeFraction; }
    // clamp(seconds, 0, growth) / growth; a growth time of 0 or less counts as full charge.
    static float ChargeFraction(float seconds, float growthTime);

private:
    // 'rate' is the definition's dissipation rate, above 0.
    void UpdateDissipation(float rate);
    // The segment flown this frame against the scene: a hit ends the shot or sets it bouncing.
    void TestFlightSegment();

    float m_fade = 1.0f;
    float m_fadeStart = 0.0f;
    float m_chargeFraction = 0.0f;
};

class XNonProjectileAmmo final : public XAmmunition {
public:
    explicit XNonProjectileAmmo(const XItemAmmo& definition) : XAmmunition(definition, false) {}

    void Launch(XCombatant* shooter, const Vec3& origin, const Vec3& target, const XUpgradeValue* damageUpgrade,
                const XUpgradeValue* secondUpgrade, float chargeSeconds, bool tracer) override;
    bool IsProjectile() const override { return false; }
    bool Update() override;
    // Update's body, for the walk as well.
    [[gnu::always_inline]] inline bool Frame(float now);
    // Y scale of a tracer mesh of 'radius' and 'scale' stretched over 'length'; 0 for a mesh
    // without extent (no tracer is drawn).
    static float TracerScale(float length, float radius, float scale);

private:
    void UpdateTracer();
    void FireInstant();
    void CreateTracer(float length);

    XRealTimer m_tracerTimer;
    bool m_tracerFading = false;
};

// The flying mesh of one projectile shot; another shot that hits it intercepts it.
class XProjectile : public XPlacedObjectMesh {
    QDV_DECLARE_TYPE(XProjectile, TypeId::XProjectile)

public:
    XProjectile() = default;
    explicit XProjectile(XAmmunition* ammunition) : m_ammunition(ammunition) {}

    // The interception entry: true when this hit intercepted the projectile now.
    bool TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount) override;

    XAmmunition* GetAmmunition() const { return m_ammunition; }
    void SetAmmunition(XAmmunition* ammunition) { m_ammunition = ammunition; }
    bool IsFading() const { return m_fading; }
    void SetFading() { m_fading = true; }
    bool IsIntercepted() const { return m_intercepted; }

private:
    XAmmunition* m_ammunition = nullptr;   // owns this mesh
    bool m_fading = false;
    bool m_intercepted = false;
};

inline bool XAmmunition::IsMeshFading() const { return m_projectile && m_projectile->IsFading(); }

inline bool XGuidanceSystem::IsOutOfRange() const
{
    if (m_rangeTestedInFull) [[unlikely]] {
        if (m_malfunction && m_malfunctionTravel > m_maxRange)
            return true;
        if (m_owner.IsMeshFading())
            return false;
        if (m_maxRange < 0.0f)
            return true;
    }
    // Squared: no root for the test every shot makes every frame. A fading mesh stays in
    // range; only a shot past it asks.
    return (CentreOfTravel() - m_startPoint).LengthSquared() > m_maxRangeSquared && !m_owner.IsMeshFading();
}
