#pragma once
// XGun, the weapon a combatant owns and fires through XCombatant::FireGun: it turns a request
// to fire a hand at an aim point into shots (the definition, the energy, jitter and spread, one
// ammunition object per shot through the ammunition manager, the fire particles, sound,
// animations and rumble). XGunSimple is the monsters' gun: one barrel with one muzzle and the
// owner's "Combatant.Ammunition Item". XGunComplex is the player's gun: two hands, each with a
// list of barrels from the inventory whose ammunition follows the owner's skill level. Guns are
// plain engine objects, not file objects. A hand is primary when non-zero. Game thread only.
//
// XGunPlayer is what the gun asks of the local player (controls, settings, power-ups, counters,
// rumble, the camera mode); the local player implements it beside its humanoid base, and the
// gun finds it by a cross cast of its owner.

#include "core/TArray.h"
#include "core/XTimer.h"
#include "core/XVector.h"

#include <cstdint>

class XAmmunition;
class XBarrel;
class XCombatant;
class XHumanoid;
class XItemAmmo;
class XItemBarrel;
class XItemUpgrade;
class XPlacedObject;
class XPlacedObjectMesh;

// An upgrade as the actors hand it on: an UPGRADE_METHOD and its value (the fire-rate change
// a combatant passes to CanFire, the extra jumps of a wings power-up, a power-up level).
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
    float ApplyTo(float base) const { return method == kAddValue ? base + value : base + value / 100.0f * base; }
    static XUpgradeValue Of(const XItemUpgrade& item);
};

class XGunPlayer {
public:
    static constexpr int kInterceptScoreCategory = 12;
    static constexpr int kPowerupDamage = 0;     // POWERUP_TYPE
    static constexpr int kPowerupFireRate = 1;

    virtual ~XGunPlayer() = default;
    // The weapon-cycle controls: pair 0 is the first pair (the hand-swap hand), 1 the other.
    virtual bool TestWeaponCycle(int pair, bool forward) = 0;
    // Weapon key 0 to 7 pressed this frame.
    virtual bool IsWeaponKeyPressed(int key) = 0;
    virtual bool IsGamepadActive() const = 0;
    // The mouse wheel this frame: negative, 0 or positive.
    virtual int GetWheelDirection() const = 0;
    virtual bool IsScrollSettingOn() const = 0;
    // The hand-swap flag: true when the first cycle pair drives the primary hand.
    virtual bool GetHandSwap() const = 0;
    // The current level of the power-up (kPowerupDamage, kPowerupFireRate); 0 for none.
    virtual int GetPowerupLevel(int powerup) const = 0;
    // One more shot of the weapon of that SKILL_TYPE.
    virtual void CountShot(int skillType) = 0;
    virtual void StartRumble(float duration, float left, float right) = 0;
    virtual bool IsFirstPersonMode() const = 0;
    virtual void AddScore(int category, int points, bool hudEvent) = 0;
    virtual int GetScoreMultiplierLevel() const = 0;
    // The scope: seconds before zooming in and out, and the field of view in degrees.
    virtual float GetScopeStartDelay() const = 0;
    virtual float GetScopeEndDelay() const = 0;
    virtual float GetFieldOfView() const = 0;
};

// One barrel: its item, its mesh on the gun, its charger and its muzzles.
class XBarrel {
public:
    // Muzzles looked for on one barrel mesh; a larger "Barrel.Num Weapon Tips" is cut here.
    static constexpr uint32_t kMaxMuzzles = 16;

    explicit XBarrel(const XItemBarrel* definition = nullptr) : m_definition(definition) {}
    virtual ~XBarrel() = default;
    XBarrel(const XBarrel&) = delete;
    XBarrel& operator=(const XBarrel&) = delete;

    const XItemBarrel* GetDefinition() const { return m_definition; }
    XPlacedObject* GetMesh() const { return m_mesh; }
    void SetMesh(XPlacedObject* mesh) { m_mesh = mesh; }
    XPlacedObject* GetCharger() const { return m_charger; }
    void SetCharger(XPlacedObject* charger) { m_charger = charger; }
    void AddMuzzle(XPlacedObject* muzzle) { m_muzzles.Add(muzzle); }
    int GetMuzzleCount() const { return m_muzzles.GetCount(); }
    XPlacedObject* GetMuzzle(int index) const;
    // The "weapon_tip<n>" markers of 'holder', n below the item's count (capped).
    void FindMuzzles(XPlacedObject& holder, uint32_t count);
    bool IsOwned() const { return m_owned; }
    void SetOwned(bool owned) { m_owned = owned; }
    void SetChargerVisible(bool visible);
    void SetChargerScale(float scale);
    void PlayDeploy(bool deploy, bool force);
    void PlayFire();
    void UpdateFidget();
    XTimer& FidgetTimer() { return m_fidgetTimer; }

private:
    const XItemBarrel* m_definition;   // not owned; null for a simple gun's barrel
    XPlacedObject* m_mesh = nullptr;     // not owned
    XPlacedObject* m_charger = nullptr;  // not owned
    TArray<XPlacedObject*> m_muzzles;    // XPosition markers, not owned
    XTimer m_fidgetTimer;
    bool m_owned = false;
};

class XGun {
public:
    static constexpr float kTwoPi = 6.2831855f;
    // Shots per muzzle per fire; a larger "Ammo.Projectile Count" from data is cut here.
    static constexpr uint32_t kMaxProjectileCount = 64;
    static uint32_t ProjectileCount(const XItemAmmo& definition);

    XGun() = default;
    virtual ~XGun() = default;
    XGun(const XGun&) = delete;
    XGun& operator=(const XGun&) = delete;

    // the slots, in order
    // Takes the owner and its gun mesh.
    virtual void SetOwner(XCombatant* owner, bool deploy);
    virtual void Update() {}
    virtual void StartBarrelTimers() {}
    virtual void StopBarrelTimers() {}
    virtual void SetTriggerHeld(bool /*held*/, int /*hand*/) {}
    virtual bool IsTriggerHeld(int /*hand*/) const { return false; }
    // The number of shots launched.
    virtual int Fire(float /*x*/, float /*y*/, float /*z*/, int /*hand*/) { return 0; }
    virtual XPlacedObject* GetMuzzleObject() const;
    virtual XItemAmmo* GetAmmunition(int /*hand*/) const { return m_ammunition; }
    virtual XBarrel* GetBarrel(int /*hand*/) const { return m_barrel; }
    virtual void UnlockBarrel(int /*skillType*/) {}
    virtual bool IsChargeCapable(int hand) const;
    virtual bool IsScopeCapable(int hand) const;
    // Whether the hand may fire now, with the fire rate changed by 'modifier' (may be null).
    virtual bool CanFire(int hand, const XUpgradeValue* modifier) const;
    virtual void SendFire(float /*x*/, float /*y*/, float /*z*/, int /*hand*/) {}
    virtual void SendSwitchWeapons(int /*hand*/, bool /*forward*/) {}
    virtual void ShowCharger(int /*hand*/, bool /*visible*/) {}
    virtual void SetChargerScale(int /*hand*/, float /*scale*/) {}
    virtual void PlayChargeSound(const XItemAmmo* /*definition*/, bool /*play*/) {}
    virtual void RequestScope(bool /*on*/) {}
    virtual void StopScope() {}

    // Plays the animation of that name on the gun mesh; nothing without one.
    void PlayAnimation(const char* name);
    const char* GetMeshName() const;
    bool HasEnergyFor(int hand) const;
    void PutAwaySecondary();

    XCombatant* GetOwner() const { return m_owner; }
    XPlacedObjectMesh* GetGunMesh() const { return m_gunMesh; }
    void SetAmmunition(XItemAmmo* ammunition) { m_ammunition = ammunition; }
    uint32_t GetTracerCounter() const { return m_tracerCounter; }
    XTimer& FireTimer(int hand) { return hand ? m_primaryFireTimer : m_secondaryFireTimer; }
    const XTimer& FireTimer(int hand) const { return hand ? m_primaryFireTimer : m_secondaryFireTimer; }
    XTimer& ChargeTimer() { return m_chargeTimer; }

    // The aim point jittered in place by up to (1 - accuracy) x 3 % of its distance per axis.
    static void ApplyAimJitter(float accuracy, const Vec3& origin, Vec3& aim);
    // The trajectory override and start angle of shot 'index' of the definition's volley.
    static void SpreadOf(const XItemAmmo& definition, uint32_t index, int& trajectory, float& angle);
    // A new shot of the definition through the ammunition manager; null without one.
    static XAmmunition* CreateAmmunition(const XItemAmmo& definition, uint32_t index);
    // Whether the next shot of the hand is a tracer (moves the counter).
    bool ShouldShowTracer(int hand);
    // The owner as the local player, or null.
    XGunPlayer* GetLocalPlayer() const;

protected:
    void PlayFireEffect(const XItemAmmo& definition, XPlacedObject* attach, XPlacedObject* muzzle);
    void PlayFireSound(const XItemAmmo& definition);

    XPlacedObjectMesh* m_gunMesh = nullptr;   // not owned
    XCombatant* m_owner = nullptr;            // not owned
    XBarrel* m_barrel = nullptr;
    XItemAmmo* m_ammunition = nullptr;        // not owned
    XTimer m_primaryFireTimer;
    XTimer m_secondaryFireTimer;
    XTimer m_chargeTimer;
    uint32_t m_tracerCounter = 0;
};

class XGunSimple : public XGun {
public:
    XGunSimple() = default;
    ~XGunSimple() override;

    void SetOwner(XCombatant* owner, bool deploy) override;
    int Fire(float x, float y, float z, int hand) override;

    // Puts a simple gun in the owner's empty gun slot and takes its "Combatant.Ammunition Item"
    // from the inventory (again at every activation).
    static void EquipCombatant(XCombatant& owner);
};

class XGunComplex : public XGun {
public:
    XGunComplex() = default;
    ~XGunComplex() override;

    void SetOwner(XCombatant* owner, bool deploy) override;
    void Update() override;
    void StartBarrelTimers() override;
    void StopBarrelTimers() override;
    void SetTriggerHeld(bool held, int hand) override { m_triggerHeld[Index(hand)] = held; }
    bool IsTriggerHeld(int hand) const override { return m_triggerHeld[Index(hand)]; }
    int Fire(float x, float y, float z, int hand) override;
    XItemAmmo* GetAmmunition(int hand) const override { return hand ? m_ammunition : m_secondaryAmmunition; }
    XBarrel* GetBarrel(int hand) const override { return hand ? m_barrel : m_secondaryBarrel; }
    void UnlockBarrel(int skillType) override;
    bool IsChargeCapable(int hand) const override;
    bool IsScopeCapable(int hand) const override;
    bool CanFire(int hand, const XUpgradeValue* modifier) const override;
    void ShowCharger(int hand, bool visible) override;
    void SetChargerScale(int hand, float scale) override;
    void PlayChargeSound(const XItemAmmo* definition, bool play) override;
    void RequestScope(bool on) override;
    void StopScope() override;
    // Only in a network game, and never for a peer's copy of a player.
    void SendFire(float x, float y, float z, int hand) override;
    void SendSwitchWeapons(int hand, bool forward) override;
    // The scope step of the frame: zooms in (or out) once the request has waited its delay.
    void UpdateScope();
    bool IsScopeRequested() const { return m_scopeRequested; }
    bool IsScopeActive() const { return m_scopeActive; }

    bool IsBarrelOwned(const XItemBarrel& item) const;
    int CountOwnedBarrels(int hand) const;
    int GetOwnedCount(int hand) const { return m_ownedCount[Index(hand)]; }
    void RecountOwnedBarrels();
    void SelectFirstOwnedBarrels();
    // Nothing for an index outside the hand's list.
    void SelectBarrel(int hand, int index);
    void CycleBarrel(int hand, bool forward);
    int GetSelectedBarrelIndex(int i) const { return (i == 0 || i == 1) ? m_selected[i] : 0; }
    void RefreshHandAmmunition(int hand);
    void PlayBarrelDeploy(int hand, bool deploy);
    void PlayBarrelFire(int hand);
    XPlacedObject* GetBarrelMesh(int hand) const;
    bool AllowsGunRecoil(int hand) const;
    const TArray<XBarrel*>& GetBarrels(int hand) const { return m_barrels[Index(hand)]; }
    XPlacedObject* GetBaseMarker() const { return m_baseMarker; }

    static int Index(int hand) { return hand ? 0 : 1; }

private:
    void DeleteBarrels();
    void UpdateWeaponSelection();
    void UpdateFidgets();
    // Whether this gun's messages go to the peers.
    bool SendsMessages() const;
    // The hand's power-up of that kind as an upgrade, when the owner is the local player.
    bool PowerupOf(int powerup, XUpgradeValue& out) const;

    XHumanoid* m_humanoid = nullptr;
    TArray<XBarrel*> m_barrels[2];   // owned
    XBarrel* m_secondaryBarrel = nullptr;
    XItemAmmo* m_secondaryAmmunition = nullptr;
    int m_selected[2] = {0, 0};
    int m_ownedCount[2] = {0, 0};
    bool m_triggerHeld[2] = {false, false};
    XTimer m_scopeTimer;      // since the last press
    XTimer m_scopeEndTimer;   // since the last release
    bool m_zoomInPending = false;
    bool m_zoomOutPending = false;
    bool m_scopeRequested = false;
    bool m_scopeActive = false;
    XPlacedObject* m_baseMarker = nullptr;
};
