#pragma once
// XGun, the weapon a combatant owns and fires through XCombatant::FireGun. This is the shared
// interface of the monsters' simple gun and the player's gun with two hands of barrels: the
// virtual slots in their fixed order and the state every gun keeps (its mesh, owner, current
// barrel and ammunition, three timers, the tracer counter). The base fires nothing; the gun
// kinds fill the slots. Guns are plain engine objects, not file objects. Game thread only.

#include "core/XTimer.h"

#include <cstdint>

class XBarrel;
class XCombatant;
class XItemAmmo;
class XPlacedObjectMesh;

// An upgrade as the actors hand it on: an UPGRADE_METHOD and its value (the fire-rate change
// a combatant passes to CanFire, the extra jumps of a wings power-up).
struct XUpgradeValue {
    static constexpr int kAddValue = 0;        // UPGRADE_METHOD "Add Value"
    static constexpr int kAddPercentage = 1;   // UPGRADE_METHOD "Add Percentage"
    int method = kAddPercentage;
    float value = 0.0f;
    // 'base' changed by the upgrade, truncated to an integer.
    int Apply(int base) const
    {
        return method == kAddValue ? base + int(value) : base + int(float(base) * value / 100.0f);
    }
};

class XGun {
public:
    XGun() = default;
    virtual ~XGun() = default;
    XGun(const XGun&) = delete;
    XGun& operator=(const XGun&) = delete;

    // the slots, in order
    // Takes the owner; the base only stores it (the gun kinds attach their mesh).
    virtual void SetOwner(XCombatant* owner, bool deploy);
    virtual void Update() {}
    virtual void StartBarrelTimers() {}
    virtual void StopBarrelTimers() {}
    virtual void SetTriggerHeld(bool /*held*/, int /*hand*/) {}
    virtual bool IsTriggerHeld(int /*hand*/) const { return false; }
    // The fire result; the base fires nothing.
    virtual int Fire(float /*x*/, float /*y*/, float /*z*/, int /*hand*/) { return 0; }
    virtual XPlacedObjectMesh* GetMuzzleObject() const { return nullptr; }
    virtual XItemAmmo* GetAmmunition(int /*hand*/) const { return m_ammunition; }
    virtual XBarrel* GetBarrel(int /*hand*/) const { return m_barrel; }
    virtual void UnlockBarrel(int /*skillType*/) {}
    virtual bool IsChargeCapable(int /*hand*/) const { return false; }
    virtual bool IsScopeCapable(int /*hand*/) const { return false; }
    // Whether the hand may fire now, with the fire rate changed by 'modifier' (may be null).
    virtual bool CanFire(int /*hand*/, const XUpgradeValue* /*modifier*/) const { return false; }
    virtual void SendFire(float /*x*/, float /*y*/, float /*z*/, int /*hand*/) {}
    virtual void SendSwitchWeapons(int /*hand*/, bool /*forward*/) {}
    virtual void ShowCharger(int /*hand*/, bool /*visible*/) {}
    virtual void SetChargerScale(int /*hand*/, float /*scale*/) {}
    virtual void PlayChargeSound(const XItemAmmo* /*definition*/, bool /*play*/) {}
    virtual void RequestScope(bool /*on*/) {}
    virtual void StopScope() {}

    // Plays the animation of that name on the gun mesh; nothing without one.
    void PlayAnimation(const char* name);

    XCombatant* GetOwner() const { return m_owner; }
    XPlacedObjectMesh* GetGunMesh() const { return m_gunMesh; }

protected:
    XPlacedObjectMesh* m_gunMesh = nullptr;   // not owned
    XCombatant* m_owner = nullptr;            // not owned
    XBarrel* m_barrel = nullptr;
    XItemAmmo* m_ammunition = nullptr;        // not owned
    XTimer m_primaryFireTimer;
    XTimer m_secondaryFireTimer;
    XTimer m_chargeTimer;
    uint32_t m_tracerCounter = 0;
};
