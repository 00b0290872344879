#pragma once
// Destructibles: the data-driven reaction of a placed mesh to damage, to state changes and to
// named requests. A placed mesh owns an ordered list of XDestructible ("Destructibles"); each
// has a run-time health, an optional guarded sub-mesh, damage modifiers and rules. A rule
// (XDestructibleRule) fires when the health reaches its threshold, when the owner enters its
// state, or by name; firing runs its actions at once or after a delay (game clock), may start a
// cool-down (real clock) in which triggers are ignored, and announces itself to the world as
// MESSAGE_TRACK_DESTRUCTIBLE with the tracking group as the event's argument.
//
// A delayed trigger keeps a copy of what the actions read of the shot (XAmmunitionRecord) and
// the target by handle, never the shot itself, which may end before the delay has passed.
// Game thread only.

#include "core/XString.h"
#include "core/XTimer.h"
#include "core/TAutoPtr.h"
#include "anim/XRayHit.h"
#include "objects/XDestructibleAction.h"
#include "objects/XDestructibleModifier.h"
#include "objects/XObjectHandle.h"
#include "objects/XTraitCollection.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitStruct.h"
#include "scene/XAmmunitionBase.h"

#include <cstdint>

class XFrameHasher;
class XMesh;
class XSceneObject;

// What a shot was when it hit: its values copied, so a delayed action may read them after
// the shot is gone. The damage is that at the target when the copy was made.
class XAmmunitionRecord final : public XAmmunitionBase {
public:
    XAmmunitionRecord() = default;
    XAmmunitionRecord(const XAmmunitionBase& shot, const Vec3& at);

    XObjectHandle GetShooter() const override { return m_shooter; }
    float GetDamage(const Vec3&) const override { return m_damage; }
    int GetAmmoType() const override { return m_ammoType; }
    float GetArmorRatio() const override { return m_armorRatio; }
    float GetResidualRate(const Vec3&) const override { return m_residualRate; }
    float GetResidualDuration() const override { return m_residualDuration; }
    bool ResidualCausesStun() const override { return m_residualStun; }
    int GetDamageMode() const override { return m_damageMode; }
    bool CausesDestruction() const override { return m_causesDestruction; }
    float GetExplosiveForce() const override { return m_explosiveForce; }

private:
    XObjectHandle m_shooter;
    float m_damage = 0.0f;
    int m_ammoType = -1;
    float m_armorRatio = 0.0f;
    float m_residualRate = 0.0f;
    float m_residualDuration = 0.0f;
    bool m_residualStun = false;
    int m_damageMode = DAMAGE_DIRECT;
    bool m_causesDestruction = true;
    float m_explosiveForce = 0.0f;
};

class XDestructibleRule : public XNamedFileObject {
    QDV_DECLARE_TYPE(XDestructibleRule, TypeId::XDestructibleRule)

public:
    static constexpr int kAmmoKinds = 8;

    XDestructibleRule();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

    // The traits, the name and clones of the actions; unspent, timers stopped, nothing pending.
    XDestructibleRule* Clone() const;
    virtual void Preload();

    // Cooling down: ignored, no event. A delay (re)starts and replaces the pending trigger;
    // else the actions run now. An accepted trigger broadcasts the tracking event.
    void Trigger(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition);
    // Per frame: ends a cool-down that has run out; runs a due delayed trigger.
    void Update();
    // Back to how it was loaded: unspent, timers stopped, nothing pending.
    void ResetState();
    void ResetTimers();

    // A null shot (splash, scripts) is always accepted.
    bool AcceptsAmmo(const XAmmunitionBase* ammunition) const;
    // -1 is no shot; kinds outside 0..7 are refused.
    bool AcceptsAmmoType(int kind) const;

    // the traits
    int GetThreshold() const { return m_threshold.Get(); }
    void SetThreshold(int value) { m_threshold = value; }
    const char* GetOnState() const { return m_onState.Get().GetText(); }
    void SetOnState(const char* state) { m_onState = state; }
    bool IsTriggerOnce() const { return m_triggerOnce.Get(); }
    void SetTriggerOnce(bool once) { m_triggerOnce = once; }
    float GetTimeDelay() const { return m_timeDelay.Get(); }
    void SetTimeDelay(float seconds) { m_timeDelay = seconds; }
    float GetRetriggerTime() const { return m_retriggerTime.Get(); }
    void SetRetriggerTime(float seconds) { m_retriggerTime = seconds; }
    int GetAmmoFilter(int kind) const { return m_ammoFilter[kind]; }
    void SetAmmoFilter(int kind, int value) { m_ammoFilter[kind] = value; }
    int GetTrackingGroup() const { return m_trackingGroup.Get(); }
    void SetTrackingGroup(int group) { m_trackingGroup = static_cast<TRACKING_GROUP>(group); }
    bool IsTrackingAttackMode() const { return m_trackingAttackMode.Get(); }
    // The rule owns the action from the call on.
    void AddAction(XDestructibleAction* action);
    const TList<TAutoPtr<XDestructibleAction>>& GetActions() const { return m_actions.Get(); }

    // run-time state
    bool IsSpent() const { return m_spent; }
    void SetSpent(bool spent) { m_spent = spent; }
    bool IsDelaying() const { return m_delaying; }
    bool IsCoolingDown() const { return m_coolingDown; }
    void AddFrameState(XFrameHasher& hasher) const;

private:
    void RunActions(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition);
    void StartCoolDown();

    bool m_spent = false;
    // A timer started while its clock reads 0 would read as stopped: the flags say it runs.
    XTimer m_delayTimer;
    bool m_delaying = false;
    XRealTimer m_coolDownTimer;
    bool m_coolingDown = false;
    // the pending trigger
    XObjectHandle m_pendingTarget;
    XString m_pendingSubMesh;
    XRayHit m_pendingHit;
    bool m_pendingHasHit = false;
    XAmmunitionRecord m_pendingAmmo;
    bool m_pendingHasAmmo = false;

    XTraitInt m_threshold;
    XTraitString m_onState;
    XTraitbool m_triggerOnce;
    XTraitFloat m_timeDelay;
    XTraitFloat m_retriggerTime;
    XTraitIntArrayFixed<kAmmoKinds> m_ammoFilter;
    XTraitEnum<TRACKING_GROUP> m_trackingGroup;
    XTraitbool m_trackingAttackMode;
    XTraitList<XDestructibleAction> m_actions;
};

class XDestructible : public XNamedFileObject {
    QDV_DECLARE_TYPE(XDestructible, TypeId::XDestructible)

public:
    XDestructible();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // The header, the name, the traits; the health starts at "Health".
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

    // Traits, name, health at "Health", clones of every modifier and rule in order.
    XDestructible* Clone() const;
    void Preload();
    bool IsDestroyed() const { return m_health <= 0.0f; }
    // The health back to "Health" and every rule as loaded.
    void ResetState();
    void ResetTimers();
    // Every rule's timers.
    void Update();

    float GetHealth() const { return m_health; }
    void SetHealth(float health) { m_health = health; }
    const char* GetSubmesh() const { return m_submesh.Get().GetText(); }
    void SetSubmesh(const char* name) { m_submesh = name; }
    bool IsDestructible() const { return m_destructible.Get(); }
    void SetDestructible(bool on) { m_destructible = on; }
    bool NonDestructibleAmmoCanDestroy() const { return m_nonDestructibleAmmo.Get(); }
    void SetNonDestructibleAmmoCanDestroy(bool on) { m_nonDestructibleAmmo = on; }
    bool UsesAiHealth() const { return m_useAiHealth.Get(); }
    void SetUsesAiHealth(bool on) { m_useAiHealth = on; }
    bool BlocksAiDamage() const { return m_blocksAiDamage.Get(); }
    void SetBlocksAiDamage(bool on) { m_blocksAiDamage = on; }
    int GetStartHealth() const { return m_startHealth.Get(); }
    // Also the current health.
    void SetStartHealth(int health);
    // The destructible owns what is added from the call on.
    void AddModifier(XDestructibleModifier* modifier);
    void AddRule(XDestructibleRule* rule);
    const TList<TAutoPtr<XDestructibleModifier>>& GetModifiers() const { return m_modifiers.Get(); }
    const TList<TAutoPtr<XDestructibleRule>>& GetRules() const { return m_rules.Get(); }
    void AddFrameState(XFrameHasher& hasher) const;

private:
    float m_health = 100.0f;
    XTraitString m_submesh;
    XTraitbool m_destructible;
    XTraitbool m_nonDestructibleAmmo;
    XTraitbool m_useAiHealth;
    XTraitbool m_blocksAiDamage;
    XTraitInt m_startHealth;
    XTraitList<XDestructibleModifier> m_modifiers;
    XTraitList<XDestructibleRule> m_rules;
};
