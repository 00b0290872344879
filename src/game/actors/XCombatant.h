#pragma once
// XCombatant, an actor that fights: it owns a gun, belongs to a team and knows the opposing
// one, pays energy for shots and regains it over time, counts kills and deaths for network
// games, and tells its combat zone when its team has been wiped out. A hit goes through the
// team filter before the actor's damage entry. It is what a waypoint graph's path search plans
// for: its path store holds the points of the last path found. Game thread only.

#include "camera/XPathMover.h"
#include "game/actors/XActorObject.h"
#include "game/actors/XCombatantScore.h"
#include "game/actors/XGun.h"

class XTeam;
class XWaypoints;
struct XWaypointNode;

class XCombatant : public XActorObject, public XPathMover {
    QDV_DECLARE_TYPE(XCombatant, TypeId::XCombatant)
    QDV_DECLARE_EVENT_TABLE()

public:
    // One letter of the HUD's icon font for each TRACKING_GROUP.
    static constexpr const char* kAliveIconLetters = "ABBBBBBBBBKAANNPQBARSA";
    static constexpr int kAliveIconCount = 22;
    static constexpr float kMinFireRatePercent = -99.0f;
    static constexpr uint32_t kLineOfSightMask = 2358;
    enum ScoreIndex : int { SCORE_KILLS = 0, SCORE_DEATHS = 1 };

    XCombatant();
    ~XCombatant() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // the object model
    void Activate() override;
    void Reset(bool keepVisibility = false) override;
    void Update() override;
    void RemoveAttachedObjects() override;
    bool TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount) override;
    // A path over the zone's grid; the store's last point (or the goal itself) becomes the
    // point the combatant heads for. False without a grid or a path.
    bool PlanPathTo(float x, float y, float z) override;
    void OnKill(XActorObject* victim, XAmmunitionBase* source) override;
    void OnDeath() override;

    // the combatant's slots
    virtual const char* GetGunAttachName() const { return "Gun_third"; }
    virtual void OnWeaponChanged(int /*hand*/) {}
    virtual void ResumeIdle() {}
    virtual bool CanFire();
    virtual void RegenerateEnergy();
    virtual float GetEnergyReplenishment() const { return m_energyReplenishment; }
    virtual float GetMaxEnergy() const { return float(m_energyPoints.Get()); }
    virtual bool IsAlive() const { return !IsDead(); }

    // energy
    float GetEnergy() const { return m_energy; }
    // Within 0 and the maximum; nothing on a dead combatant.
    void AddEnergy(float amount);
    // The value within 0 and the maximum, alive or not.
    void SetEnergy(float value);
    bool IsFullHealth() const { return GetHealth() >= GetMaxHealth(); }
    bool IsFullArmor() const { return GetArmor() >= GetMaxArmor(); }
    bool IsFullEnergy() const { return m_energy >= GetMaxEnergy(); }

    // the gun: owned from SetGun on
    XGun* GetGun() const { return m_gun.Get(); }
    void SetGun(XGun* gun);
    // The gun's fire result; 0 without a gun.
    int FireGun(float x, float y, float z, int hand);

    // teams
    XTeam* GetTeam() const { return m_team; }
    XTeam* GetOpposingTeam() const { return m_opposingTeam; }
    void SetTeam(XTeam* team);
    // Forgets both teams (the party is about to delete them).
    void ClearTeams()
    {
        m_team = nullptr;
        m_opposingTeam = nullptr;
    }
    // The grid of the combat zone that owns the team; null without one.
    XWaypoints* GetZoneWaypointGrid() const;
    // Whether a hit from 'source' may hurt this combatant.
    bool PassesDamageFilter(const XAmmunitionBase* source) const;

    bool HasLineOfSight(XPlacedObject* target, Vec3* pointOut, bool preferEye, bool allowPosition) const;
    // A mine destroyed after it was set off, which advances the player's defuser award; no
    // other combatant is one.
    virtual bool IsDefused() const { return false; }
    char GetAliveIconLetter() const;
    float GetFireRateModifierPct() const { return m_fireRateModifierPct; }
    float GetAttackDelayTime() const { return m_attackDelayTime; }
    bool AllowsInfanticide() const { return m_allowInfanticide; }
    const char* GetAmmunitionItemName() const { return m_ammunitionItem.Get().GetText(); }

    // scores
    int GetScore(int index) const { return m_scores.GetValue(index); }
    void SetScore(int index, int value) { m_scores.SetValue(index, value); }
    XCombatantScore& GetCombatantScore() { return m_scores; }

    // the path search's view
    Vec3 GetMoverPosition() const override { return GetPosition(); }
    XPathStore& GetPathStore() override { return m_pathStore; }
    const XPathStore& GetPathStore() const { return m_pathStore; }

protected:
    bool OnDeathEnterCombatant(XSceneEvent& event);
    bool OnCombatOver(XSceneEvent& event);

    XTraitString m_ammunitionItem;
    XTraitFloat m_fireRateModifierPct;
    XTraitFloat m_fireRateRandomPct;
    XTraitFloat m_attackDelayTime;
    XTraitInt m_energyPoints;
    XTraitFloat m_energyReplenishment;
    XTraitEnum<TRACKING_GROUP> m_aliveIcon;
    XTraitbool m_allowInfanticide;

    TAutoPtr<XGun> m_gun;
    XTeam* m_team = nullptr;           // not owned
    XTeam* m_opposingTeam = nullptr;   // not owned
    XTimer m_attackTimer;
    uint32_t m_attackWord = 0;
    float m_energy = 0.0f;
    XCombatantScore m_scores;
    XPathStore m_pathStore;
};
