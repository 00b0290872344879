/*
 * Runs the rules that answer damage, state changes and requests, and holds the health they depend
 * on. A destructible forwards Preload, Update and the resets to its rules; a rule takes a Trigger
 * and either runs its actions at once or stores the call for Update to finish. Update must
 * therefore keep being called, or delayed actions never run and cool-downs never end. Traits are
 * the authored settings, while health, the spent flag, timers and pending trigger are run-time
 * state that Save does not write itself and Clone starts afresh.
 */
#include "scene/XDestructible.h"

#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XFrameHash.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneObject.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "scene/XScene.h"

#include <cstdint>

// ---- the shot as it was ----------------------------------------------------------------------

XAmmunitionRecord::XAmmunitionRecord(const XAmmunitionBase& shot, const Vec3& at)
    : m_shooter(shot.GetShooter()),
      m_damage(shot.GetDamage(at)),
      m_ammoType(shot.GetAmmoType()),
      m_armorRatio(shot.GetArmorRatio()),
      m_residualRate(shot.GetResidualRate(at)),
      m_residualDuration(shot.GetResidualDuration()),
      m_residualStun(shot.ResidualCausesStun()),
      m_damageMode(shot.GetDamageMode()),
      m_causesDestruction(shot.CausesDestruction()),
      m_explosiveForce(shot.GetExplosiveForce())
{
}

// ---- rules -----------------------------------------------------------------------------------

XDestructibleRule::XDestructibleRule()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XDestructibleRule::ClassTraits()
{
    using C = XDestructibleRule;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Threshold", &C::m_threshold, 0},
        TDefaultTraitAttributes{"On State", &C::m_onState, ""},
        XboolTraitAttribute{"Trigger Once", &C::m_triggerOnce, true},
        TDefaultTraitAttributes{"Time Delay", &C::m_timeDelay, 0.0f},
        TDefaultTraitAttributes{"Minimum Retrigger Time", &C::m_retriggerTime, 0.0f},
        TArrayTraitAttributes{"Ammo Filter", &C::m_ammoFilter, 0},
        XEnumTraitAttribute{"Tracking Group", &C::m_trackingGroup, TRACKING_GROUP_GENERIC},
        XboolTraitAttribute{"Tracking.Attack Mode", &C::m_trackingAttackMode, false},
        TListTraitAttributes{"Actions", &C::m_actions},
    };
    return traits.Link();
}

void XDestructibleRule::Load(XFile& stream)
{
    // Header, name, traits: the same order as Save writes them. A change to one must be made in
    // the other, or the stream is read out of step.
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_objectName);
    LoadTraits(stream);
}

void XDestructibleRule::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_objectName);
    SaveTraits(buffer);
}

XDestructibleRule* XDestructibleRule::Clone() const
{
    auto* copy = new XDestructibleRule();
    copy->CopyTraitsFrom(*this);
    copy->m_objectName = m_objectName;
    // Each rule owns its actions, so they are cloned rather than shared. Null entries are skipped,
    // so the copy's list can be shorter.
    for (const TAutoPtr<XDestructibleAction>& action : m_actions.Get()) {
        if (action.Get())
            copy->AddAction(action->Clone());
    }
    return copy;
}

void XDestructibleRule::Preload()
{
    for (const TAutoPtr<XDestructibleAction>& action : m_actions.Get()) {
        if (action.Get())
            action->Preload();
    }
}

void XDestructibleRule::AddAction(XDestructibleAction* action)
{
    m_actions.Get().AddTail(TAutoPtr<XDestructibleAction>(action));
}

bool XDestructibleRule::AcceptsAmmo(const XAmmunitionBase* ammunition) const
{
    return !ammunition || AcceptsAmmoType(ammunition->GetAmmoType());
}

bool XDestructibleRule::AcceptsAmmoType(int kind) const
{
    if (kind == -1)
        return true;
    // A filter entry of 0 lets the kind through and any other value refuses it. The range is
    // tested first because kind is the array index: 7 is looked up, 8 and -2 are refused.
    return kind >= 0 && kind < kAmmoKinds && m_ammoFilter[kind] == 0;
}

void XDestructibleRule::StartCoolDown()
{
    // Without a positive retrigger time there is no cool-down, and the next trigger is taken at
    // once.
    if (m_retriggerTime.Get() > 0.0f) {
        m_coolDownTimer.Start();
        m_coolingDown = true;
    }
}

void XDestructibleRule::RunActions(XSceneObject* target, XMesh* subMesh, const XRayHit* hit,
                                   XAmmunitionBase* ammunition)
{
    // An action may run script or spawn objects; the list itself is not changed by them.
    for (const TAutoPtr<XDestructibleAction>& action : m_actions.Get()) {
        if (action.Get())
            action->Execute(target, subMesh, hit, ammunition);
    }
}

void XDestructibleRule::Trigger(XSceneObject* target, XMesh* subMesh, const XRayHit* hit,
                                XAmmunitionBase* ammunition)
{
    // The cool-down is the only test made here. Threshold, ammo filter and the spent flag are not
    // looked at, so the caller has to check them before triggering.
    if (m_coolingDown)
        return;
    // The cool-down does not start until the delay is over, so triggers in between are accepted
    // and restart it. With a delay of 2 seconds, triggers at 0 and 1.5 run the actions once, at
    // 3.5, with the second trigger's data.
    if (m_timeDelay.Get() > 0.0f) {
        m_delayTimer.Start();
        m_delaying = true;
        m_pendingTarget = XObjectHandle::Of(target);
        // Kept by name, not by pointer, and looked up again on the target when the delay ends.
        m_pendingSubMesh.Assign(subMesh ? subMesh->GetName() : "");
        m_pendingHasHit = hit != nullptr;
        m_pendingHit = hit ? *hit : XRayHit();
        m_pendingHasAmmo = ammunition != nullptr;
        // Damage and residual rate can depend on position, so they are fixed now, at the target's
        // present place or at the default position without a target.
        m_pendingAmmo = ammunition ? XAmmunitionRecord(*ammunition, target ? target->GetPosition() : Vec3())
                                   : XAmmunitionRecord();
    } else {
        // Started before the actions run, so an action that triggers this same rule again is
        // ignored when a retrigger time is set.
        StartCoolDown();
        RunActions(target, subMesh, hit, ammunition);
    }
    // Sent when the trigger is accepted, even if the actions still wait for their delay. A
    // negative group sends nothing.
    if (m_trackingGroup.Get() >= 0) {
        if (XScene* world = XScene::Current()) {
            // The group number itself travels in the pointer argument: a receiver must cast it
            // back to an integer and never dereference it.
            void* group = reinterpret_cast<void*>(static_cast<intptr_t>(m_trackingGroup.Get()));
            BroadcastEvent(*world, MESSAGE_TRACK_DESTRUCTIBLE, target, group, false, nullptr, 0.0f);
        }
    }
}

void XDestructibleRule::Update()
{
    if (m_coolingDown && m_coolDownTimer.GetElapsed() >= m_retriggerTime.Get()) {
        m_coolingDown = false;
        m_coolDownTimer.Reset();
    }
    // Here the rule is either not waiting or not yet due; the pending trigger stays as it is.
    if (!m_delaying || m_delayTimer.GetElapsed() < m_timeDelay.Get())
        return;
    // The waiting state is cleared before the actions run. An action may trigger this rule again,
    // and clearing afterwards would wipe out that new pending trigger.
    m_delaying = false;
    m_delayTimer.Reset();
    // Begins even if the target turns out to be gone.
    StartCoolDown();
    // The target may have gone during the delay; then nothing is left to act on.
    XSceneObject* target = m_pendingTarget.Resolve();
    m_pendingTarget = XObjectHandle();
    if (!target)
        return;
    XMesh* subMesh = nullptr;
    // subMesh stays null when the trigger named none or the target has no mesh object, and the
    // actions still run.
    if (!m_pendingSubMesh.IsEmpty() && target->GetMeshObject())
        subMesh = XCast<XMesh>(target->GetMeshObject()->FindSubMesh(m_pendingSubMesh.GetText(), true));
    // Local copies, because a new trigger from within an action would overwrite the pending
    // members while later actions still read them.
    XRayHit hit = m_pendingHit;
    XAmmunitionRecord ammunition = m_pendingAmmo;
    // The flags turn an absent hit or shot back into null, so delayed actions get the same kind of
    // arguments as immediate ones.
    RunActions(target, subMesh, m_pendingHasHit ? &hit : nullptr, m_pendingHasAmmo ? &ammunition : nullptr);
}

// Cancels a waiting trigger without running its actions. The spent flag is kept, which is the
// difference from ResetState. The stored hit, shot and sub-mesh name may stay, since they are read
// only while a delay is running.
void XDestructibleRule::ResetTimers()
{
    m_delayTimer.Reset();
    m_delaying = false;
    m_coolDownTimer.Reset();
    m_coolingDown = false;
    m_pendingTarget = XObjectHandle();
    m_pendingHasHit = false;
    m_pendingHasAmmo = false;
}

void XDestructibleRule::ResetState()
{
    ResetTimers();
    m_spent = false;
}

void XDestructibleRule::AddFrameState(XFrameHasher& hasher) const
{
    // The flags go in, but not the elapsed times.
    hasher.AddBool(m_spent);
    hasher.AddBool(m_delaying);
    hasher.AddBool(m_coolingDown);
}

// ---- destructibles ---------------------------------------------------------------------------

XDestructible::XDestructible()
{
    SetTraitDefaults();
    // Must follow the trait defaults, from which the starting value of 100 comes.
    m_health = static_cast<float>(m_startHealth.Get());
}

const XTraitAttributeLink& XDestructible::ClassTraits()
{
    using C = XDestructible;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Submesh", &C::m_submesh, ""},
        XboolTraitAttribute{"Destructible", &C::m_destructible, true},
        XboolTraitAttribute{"Non Destructible Ammo Can Destroy", &C::m_nonDestructibleAmmo, false},
        XboolTraitAttribute{"Use AI Health", &C::m_useAiHealth, false},
        XboolTraitAttribute{"Blocks AI Damage", &C::m_blocksAiDamage, false},
        TDefaultTraitAttributes{"Health", &C::m_startHealth, 100},
        TListTraitAttributes{"Modifiers", &C::m_modifiers},
        TListTraitAttributes{"Rules", &C::m_rules},
    };
    return traits.Link();
}

void XDestructible::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_objectName);
    LoadTraits(stream);
    // Taken again after the traits are read, or the health would still be the constructor's
    // default.
    m_health = static_cast<float>(m_startHealth.Get());
}

void XDestructible::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_objectName);
    SaveTraits(buffer);
}

XDestructible* XDestructible::Clone() const
{
    auto* copy = new XDestructible();
    copy->CopyTraitsFrom(*this);
    copy->m_objectName = m_objectName;
    // A copy starts undamaged: cloning one with 30 of 100 health left gives 100.
    copy->m_health = static_cast<float>(m_startHealth.Get());
    for (const TAutoPtr<XDestructibleModifier>& modifier : m_modifiers.Get()) {
        if (modifier.Get())
            copy->AddModifier(modifier->Clone());
    }
    for (const TAutoPtr<XDestructibleRule>& rule : m_rules.Get()) {
        if (rule.Get())
            copy->AddRule(rule->Clone());
    }
    return copy;
}

void XDestructible::SetStartHealth(int health)
{
    m_startHealth = health;
    m_health = static_cast<float>(health);
}

void XDestructible::AddModifier(XDestructibleModifier* modifier)
{
    // The list's TAutoPtr takes over the pointer, so the caller must not delete it or add it to a
    // second list.
    m_modifiers.Get().AddTail(TAutoPtr<XDestructibleModifier>(modifier));
}

void XDestructible::AddRule(XDestructibleRule* rule)
{
    m_rules.Get().AddTail(TAutoPtr<XDestructibleRule>(rule));
}

void XDestructible::Preload()
{
    for (const TAutoPtr<XDestructibleRule>& rule : m_rules.Get()) {
        if (rule.Get())
            rule->Preload();
    }
}

void XDestructible::Update()
{
    // Rules run in list order, and actions that have come due run inside this loop.
    for (const TAutoPtr<XDestructibleRule>& rule : m_rules.Get()) {
        if (rule.Get())
            rule->Update();
    }
}

// Stops delays and cool-downs but leaves the health and the rules' spent flags alone.
void XDestructible::ResetTimers()
{
    for (const TAutoPtr<XDestructibleRule>& rule : m_rules.Get()) {
        if (rule.Get())
            rule->ResetTimers();
    }
}

void XDestructible::ResetState()
{
    m_health = static_cast<float>(m_startHealth.Get());
    for (const TAutoPtr<XDestructibleRule>& rule : m_rules.Get()) {
        if (rule.Get())
            rule->ResetState();
    }
}

void XDestructible::AddFrameState(XFrameHasher& hasher) const
{
    // Health first, then the rules in list order, so two destructibles compare equal only if their
    // rules are ordered alike.
    hasher.AddFloat(m_health);
    for (const TAutoPtr<XDestructibleRule>& rule : m_rules.Get()) {
        if (rule.Get())
            rule->AddFrameState(hasher);
    }
}
