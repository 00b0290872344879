/*
 * Adds to an actor what it needs to fight: energy that refills each frame, a gun, a team with its
 * opponent, scores, and a filter on whose hits count. Its overrides wrap those of XActorObject,
 * and their order relative to the base call matters. Damage reaches the base class only after
 * passing the team filter. Entering the death state tells the zone's script once that a team has
 * no critical members left, then lets the actor's own handling go on.
 */
#include "game/actors/XCombatant.h"

#include "camera/XCombatZone.h"
#include "camera/XWaypoints.h"
#include "core/XRandom.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "core/XGlobalManagers.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XTraitObjectAttributes.h"
#include "physics/XSceneGraph.h"
#include "scene/XAmmunitionBase.h"
#include "scene/XScene.h"
#include "scene/XSceneHost.h"

#include <cmath>

XCombatant::XCombatant()
{
    SetTraitDefaults();
}

XCombatant::~XCombatant()
{
    // The party may hold pointers to this combatant, so they are dropped before it goes. The party
    // itself may already be gone.
    if (g_pParty)
        g_pParty->Forget(this);
}

const XTraitAttributeLink& XCombatant::ClassTraits()
{
    using C = XCombatant;
    // Built once, on the first call, and chained to the actor's table so that the inherited traits
    // are part of it.
    static const TTraitTable traits{XActorObject::ClassTraits(),
        TDefaultTraitAttributes{"Combatant.Ammunition Item", &C::m_ammunitionItem, nullptr},
        TDefaultTraitAttributes{"Combatant.Fire Rate Modifier Pct", &C::m_fireRateModifierPct, 0.0f},
        TDefaultTraitAttributes{"Combatant.Fire Rate Random Pct", &C::m_fireRateRandomPct, 25.0f},
        TDefaultTraitAttributes{"Combatant.Attack Delay Time", &C::m_attackDelayTime, 2.0f},
        TDefaultTraitAttributes{"Combatant.Energy Points", &C::m_energyPoints, 100},
        TDefaultTraitAttributes{"Combatant.Energy Replenishment", &C::m_energyReplenishment, 0.0f},
        XEnumTraitAttribute{"Combatant.Alive Icon", &C::m_aliveIcon, TRACKING_GROUP(0)},
        XboolTraitAttribute{"Combatant.Allow Infanticide", &C::m_allowInfanticide, false},
    };
    return traits.Link();
}

QDV_EVENT_TABLE(XCombatant, XActorObject,
    QDV_ON_STATE_MESSAGES(STATE_DEATH,
        QDV_ON_MESSAGE(MESSAGE_STATE_ENTER, &XCombatant::OnDeathEnterCombatant)),
    QDV_ON_STATE_MESSAGES(STATE_COMBAT_OVER,
        QDV_ON_MESSAGE(MESSAGE_STATE_ENTER, &XCombatant::OnCombatOver),
        QDV_ON_MESSAGE(MESSAGE_STATE_POPPED_TO, &XCombatant::OnCombatOver)))

void XCombatant::Activate()
{
    XActorObject::Activate();
    // Filled here rather than in the constructor, so a trait value set before activation counts.
    m_energy = float(m_energyPoints.Get());
}

void XCombatant::Reset(bool keepVisibility)
{
    XActorObject::Reset(keepVisibility);
    m_scores.Reset();
}

void XCombatant::Update()
{
    // Comes before the base update, which therefore sees this frame's energy.
    RegenerateEnergy();
    XActorObject::Update();
}

void XCombatant::RemoveAttachedObjects()
{
    XActorObject::RemoveAttachedObjects();
    // From here until SetGun supplies another gun, FireGun returns 0 and CanFire returns false.
    m_gun.Reset();
}

void XCombatant::SetGun(XGun* gun)
{
    m_gun.Reset(gun);
}

int XCombatant::FireGun(float x, float y, float z, int hand)
{
    return m_gun ? m_gun->Fire(x, y, z, hand) : 0;
}

// ---- energy --------------------------------------------------------------------------------

void XCombatant::AddEnergy(float amount)
{
    if (IsDead())
        return;
    SetEnergy(m_energy + amount);
}

void XCombatant::SetEnergy(float value)
{
    const float maximum = GetMaxEnergy();
    // Keeps energy between 0 and the maximum: with a maximum of 100, adding 10 to 95 gives 100,
    // and a cost larger than what is left gives 0.
    if (value > maximum)
        m_energy = maximum;
    else
        m_energy = value < 0.0f ? 0.0f : value;
}

void XCombatant::RegenerateEnergy()
{
    const float rate = GetEnergyReplenishment();
    // The rate is scaled by the frame step: a rate of 6 over a step of 0.5 adds 3. A negative rate
    // drains, and the dead are skipped in AddEnergy.
    if (rate != 0.0f)
        AddEnergy(rate * FrameStep());
}

bool XCombatant::CanFire()
{
    if (!m_gun)
        return false;
    XUpgradeValue modifier;
    modifier.value = m_fireRateModifierPct;
    const float spread = m_fireRateRandomPct;
    // With the defaults of 0 and 25 the modifier lands between -25 and 25. It is drawn anew on
    // each call, so two calls in a row may answer differently. A spread of practically 0 draws no
    // random number.
    if (std::fabs(spread) > 1e-6f)
        modifier.value += FastRandom::RandomRange(-spread, spread);
    if (modifier.value < kMinFireRatePercent)
        modifier.value = kMinFireRatePercent;
    return m_gun->CanFire(1, &modifier);
}

// ---- teams and damage ----------------------------------------------------------------------

void XCombatant::SetTeam(XTeam* team)
{
    m_team = team;
    if (!team)
        return;
    // Any team other than 0 opposes team 0; team 0 opposes the team of the current combat zone.
    // That zone is looked up only now, so a later change of zone does not reach m_opposingTeam by
    // itself.
    if (team->GetId() != 0) {
        m_opposingTeam = g_pParty ? g_pParty->FindTeam(0) : nullptr;
        return;
    }
    XCombatZone* zone = g_pActorHost ? g_pActorHost->GetCurrentCombatZone() : nullptr;
    m_opposingTeam = zone ? dynamic_cast<XTeam*>(zone->GetTeam()) : nullptr;
}

XWaypoints* XCombatant::GetZoneWaypointGrid() const
{
    const XCombatZone* zone = m_team ? m_team->GetZone() : nullptr;
    return zone ? zone->GetGrid() : nullptr;
}

// The order of the tests decides. A hit without a shooter passes. A target without a team is hurt
// only by team 0, even by splash, since that test precedes the radius one. Splash then passes
// whatever the teams.
bool XCombatant::PassesDamageFilter(const XAmmunitionBase* source) const
{
    const XCombatant* shooter = ShooterOf(source);
    if (!shooter)
        return true;
    const XTeam* shooterTeam = shooter->GetTeam();
    const int shooterId = shooterTeam ? shooterTeam->GetId() : -1;
    if (!m_team)
        return shooterId == 0;
    if (source->GetDamageMode() == XAmmunitionBase::DAMAGE_RADIUS)
        return true;
    // In single player one side must be team 0: team 1 cannot hurt team 2, while team 0 can hurt
    // its own members. In other modes only hits from the same team are refused, and a shooter
    // without a team passes.
    if (GetGameMode() == XActorHost::kSinglePlayer)
        return m_team->GetId() == 0 || shooterId == 0;
    return shooterTeam != m_team;
}

bool XCombatant::TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount)
{
    if (!PassesDamageFilter(source))
        return false;
    return XActorObject::TakeDamage(source, hit, amount);
}

bool XCombatant::PlanPathTo(float x, float y, float z)
{
    XWaypoints* grid = GetZoneWaypointGrid();
    const Vec3 goal{x, y, z};
    // A negative result means that no path was found; the target point then stays as it was.
    if (!grid || grid->FindPath(*this, goal) < 0.0f)
        return false;
    XPathStore& store = m_pathStore;
    // Points are taken from the end of the store: with a count of 3, points[2] becomes the target
    // and 2 remain for later legs. An empty store means going straight to the goal.
    SetTargetPointOfLeg(store.count > 0 ? store.points[--store.count] : goal);
    return true;
}

void XCombatant::OnKill(XActorObject*, XAmmunitionBase*)
{
    // Only the network host keeps score, so the same kill is not counted again on other machines.
    if (!IsNetworkHost())
        return;
    m_scores.AddValue(SCORE_KILLS, 1);
    g_pActorHost->SendScores();
}

void XCombatant::OnDeath()
{
    if (IsNetworkHost())
        m_scores.AddValue(SCORE_DEATHS, 1);
}

// Casts a ray to each candidate in turn and stops at the first that succeeds, leaving that point
// in pointOut. If all fail, pointOut holds the last one tried; with no target or scene graph it is
// not written.
bool XCombatant::HasLineOfSight(XPlacedObject* target, Vec3* pointOut, bool preferEye, bool allowPosition) const
{
    if (!target)
        return false;
    XScene* scene = XScene::Current();
    XSceneGraph* graph = scene ? scene->GetSceneGraph() : nullptr;
    if (!graph)
        return false;
    const auto* actor = XCast<XActorObject>(target);
    const Vec3 eye = target->GetTargetPoint();
    // A target that is not an actor has no target bone, so its first two candidates are the same
    // point.
    const Vec3 bone = actor ? actor->GetTargetBonePosition() : eye;
    Vec3 candidates[3] = {preferEye ? eye : bone, preferEye ? bone : eye, target->GetPosition()};
    const int count = allowPosition ? 3 : 2;
    Vec3 local;
    Vec3& out = pointOut ? *pointOut : local;
    XLineOfSightFilter filter;
    filter.target = target;
    // Without this the ray, which starts at this combatant's own target point, could be stopped by
    // its own body.
    filter.ignored = const_cast<XCombatant*>(this);
    filter.groupMask = kLineOfSightMask;
    const Vec3 from = GetTargetPoint();
    for (int i = 0; i < count; ++i) {
        out = candidates[i];
        if (graph->RayCastBetween(from, out, filter, nullptr))
            return true;
    }
    return false;
}

char XCombatant::GetAliveIconLetter() const
{
    const int icon = m_aliveIcon.Get();
    // An icon value outside the table falls back to the first letter.
    return (icon >= 0 && icon < kAliveIconCount) ? kAliveIconLetters[icon] : kAliveIconLetters[0];
}

// ---- states --------------------------------------------------------------------------------

bool XCombatant::OnDeathEnterCombatant(XSceneEvent&)
{
    XCombatZone* zone = m_team ? m_team->GetZone() : nullptr;
    // A zone here implies a team, so m_team needs no test of its own. The zone's flag keeps the
    // handler from being called again for later deaths.
    if (zone && !zone->IsTeamDeathReported() && m_team->CountLivingCritical() == 0) {
        XScene::Host().CallScriptHandler(*zone, "handleTeamDeath");
        zone->SetTeamDeathReported(true);
    }
    // A spawned combatant leaves the party's lists now; the object itself stays until its
    // corpse time has run, so the actor's death handling below still has it.
    if (IsSpawned() && g_pParty)
        g_pParty->RemoveCombatant(this, false);
    if (g_pActorHost)
        g_pActorHost->RefreshAliveIcons();
    // False leaves the message unhandled, so the actor's death handling receives it as well.
    return false;
}

bool XCombatant::OnCombatOver(XSceneEvent&)
{
    // The dead keep their pose; only the living return to idle.
    if (IsAlive()) {
        StopAllAnimations();
        PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE));
    }
    return true;
}
