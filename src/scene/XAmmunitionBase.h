#pragma once
// XAmmunitionBase, a shot as the world's objects see it when it hits them: who fired it (by
// handle, so a shooter gone since does not dangle), how much damage it does at a point, its
// damage kind (AMMO_TYPE), the share of it that armour takes, the damage over time it leaves
// behind, whether it hurts by radius, whether it may destroy destructibles, and the push of an
// explosion. The shots implement it; placed meshes and actors read it in TakeDamage.
// Game thread only.

#include "core/XVector.h"
#include "objects/XObjectHandle.h"

class XAmmunitionBase {
public:
    // The damage modes.
    enum DamageMode : int { DAMAGE_DIRECT = 0, DAMAGE_RADIUS = 1 };

    virtual XObjectHandle GetShooter() const = 0;
    // The damage the shot does to something standing at 'point'.
    virtual float GetDamage(const Vec3& point) const = 0;
    // AMMO_TYPE; a kind outside 0..7 is possible (a changed definition) and readers check it.
    virtual int GetAmmoType() const = 0;
    // The share of the damage armour takes, 0 to 1.
    virtual float GetArmorRatio() const = 0;
    // Damage over time left behind: per second at 'point', for how long, and whether it stuns.
    virtual float GetResidualRate(const Vec3& point) const = 0;
    virtual float GetResidualDuration() const = 0;
    virtual bool ResidualCausesStun() const = 0;
    virtual int GetDamageMode() const = 0;
    virtual bool CausesDestruction() const = 0;
    virtual float GetExplosiveForce() const = 0;

protected:
    ~XAmmunitionBase() = default;
};
