/*
 * Runs an enemy spawner as a state machine: it sleeps in STATE_SEARCH until a member of team 0
 * comes near or an opposing shooter hits it, then releases template copies or pickups at timed
 * intervals. While awake it rests in STATE_IDLE, turns in STATE_LOOK_AT and passes through
 * STATE_ANIM_SPAWN to STATE_SPAWN, where SpawnOne picks an entry, a position and an object.
 * Animated variants move on when a sequence ends, so OnSequenceEnd completes what Wake,
 * SleepAnimated and AnimSpawnState begin. The instance lists hold handles only; Update prunes
 * them, and LiveCount over them limits spawning and delays the spawner's own death.
 */
#include "game/enemies/XSpawnerObject.h"

#include "anim/XAnimController.h"
#include "anim/XAnimSequence.h"
#include "camera/XCombatZone.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "core/XTrace.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XAI.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/XObjectRegistry.h"
#include "objects/TTraitTable.h"
#include "objects/XRuntimeType.h"
#include "objects/XSpawnSetup.h"
#include "objects/XTraitObjectAttributes.h"
#include "render/XDecalMgr.h"
#include "render/XMeshObject.h"
#include "scene/XAmmunitionBase.h"
#include "scene/XArea.h"
#include "scene/XPlacedItem.h"
#include "scene/XPlacedObjectLit.h"
#include "scene/XPosition.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The unit direction from 'from' to 'to'; zero when they meet.
Vec3 DirectionTo(const Vec3& from, const Vec3& to)
{
    const Vec3 d = to - from;
    return d.LengthSquared() > 0.0f ? d.Normalized() : Vec3();
}

float DistanceSq(const Vec3& a, const Vec3& b)
{
    return (a - b).LengthSquared();
}

} // namespace

// The sequence end is bound for any state because the activation sequence ends in STATE_SEARCH,
// the spawn sequence in STATE_ANIM_SPAWN, and a recoil may play during either waking state.
QDV_EVENT_TABLE(XSpawnerObject, XCombatant,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_END, &XSpawnerObject::OnSequenceEnd)),
    QDV_ON_STATE(STATE_IDLE, &XSpawnerObject::IdleState),
    QDV_ON_STATE(STATE_SEARCH, &XSpawnerObject::SearchState),
    QDV_ON_STATE(STATE_LOOK_AT, &XSpawnerObject::LookAtState),
    QDV_ON_STATE(STATE_ANIM_SPAWN, &XSpawnerObject::AnimSpawnState),
    QDV_ON_STATE(STATE_SPAWN, &XSpawnerObject::SpawnState),
    QDV_ON_STATE(STATE_DEATH, &XSpawnerObject::DeathState))

XSpawnerObject::XSpawnerObject()
{
    SetTraitDefaults();
}

XSpawnerObject::~XSpawnerObject() = default;

const XTraitAttributeLink& XSpawnerObject::ClassTraits()
{
    using C = XSpawnerObject;
    // Built once, on the first call, and linked to the XCombatant table, so inherited traits are
    // reached through the same link.
    static const TTraitTable traits{XCombatant::ClassTraits(),
        XboolTraitAttribute{"Spawner.Invincible", &C::m_invincible, false},
        XboolTraitAttribute{"Spawner.Can Track Target", &C::m_canTrackTarget, false},
        XboolTraitAttribute{"Spawner.Animated Spawn", &C::m_animatedSpawn, false},
        XboolTraitAttribute{"Spawner.Animated Activation", &C::m_animatedActivation, false},
        TDefaultTraitAttributes{"Spawner.Detection Range", &C::m_detectionRange, 20.0f},
        TDefaultTraitAttributes{"Spawner.Deactivation Range", &C::m_deactivationRange, 50.0f},
        TDefaultTraitAttributes{"Spawner.Tracking Angle", &C::m_trackingAngle, 60.0f},
        TDefaultTraitAttributes{"Spawner.Tracking Hysteresis Angle", &C::m_trackingHysteresisAngle, 5.0f},
        TDefaultTraitAttributes{"Spawner.Rate", &C::m_rate, 10.0f},
        TDefaultTraitAttributes{"Spawner.Rate Variance", &C::m_rateVariance, 0.0f},
        TDefaultTraitAttributes{"Spawner.Fade In Time", &C::m_fadeInTime, 0.0f},
        // The text form names entry i by the key and i + 1.
        TStructTraitAttributes{"Spawner.Object1", &C::m_entry1},
        TStructTraitAttributes{"Spawner.Object2", &C::m_entry2},
        TStructTraitAttributes{"Spawner.Object3", &C::m_entry3},
    };
    return traits.Link();
}

float XSpawnerObject::DrawUnit()
{
    return FastRandom::Random01();
}

// ---- the object model ----------------------------------------------------------------------

void XSpawnerObject::ComputeTotals()
{
    // The probabilities are weights that need not add up to 1, since ChooseEntry divides each by
    // this total. Both totals must be computed again whenever the entries change.
    m_totalProbability = 0.0f;
    m_totalMaximum = 0;
    for (int i = 0; i < kEntries; ++i) {
        m_totalProbability += GetEntry(i).probability;
        m_totalMaximum += GetEntry(i).maximumInstances;
    }
}

// Forces CopyTemplate to look its templates up by name again, as a cached handle could still point
// to the object of a former name.
void XSpawnerObject::ClearTemplates()
{
    for (XObjectHandle& handle : m_templates)
        handle = XObjectHandle();
}

// Positions are collected here, so the XPosition objects have to be attached before activation.
// The spawner starts asleep, whatever its distance to the players.
void XSpawnerObject::Activate()
{
    XCombatant::Activate();
    FindSpawnPositions();
    ClearTemplates();
    for (TArray<XObjectHandle>& list : m_instances)
        list.Clear();
    ComputeTotals();
    StopAllAnimations();
    SetState(STATE_SEARCH, false);
}

// Unlike Activate, this keeps the cached templates and the spawn positions found earlier.
void XSpawnerObject::Reset(bool keepVisibility)
{
    XCombatant::Reset(keepVisibility);
    // The spawns are forgotten, not deleted: the area's object manager owns them.
    for (TArray<XObjectHandle>& list : m_instances)
        list.Clear();
    SetVisible(true);
    ComputeTotals();
    StopAllAnimations();
    SetState(STATE_SEARCH, false);
}

// The copied traits can bring other entry names, probabilities and maximums, so the values derived
// from them are renewed.
void XSpawnerObject::CopyTraitsFrom(const XFileObject& source)
{
    XCombatant::CopyTraitsFrom(source);
    ClearTemplates();
    ComputeTotals();
}

// Keeps the attached XPosition objects whose name contains "Spawn" or "spawn". The test is
// case-sensitive otherwise: "SpawnLeft" and "respawn1" match, "SPAWN" does not.
void XSpawnerObject::FindSpawnPositions()
{
    m_spawnPositions.Clear();
    for (XPlacedObject* attached : GetAttachedObjects()) {
        auto* position = XCast<XPosition>(attached);
        const char* name = position ? position->GetName() : nullptr;
        if (name && (std::strstr(name, "Spawn") || std::strstr(name, "spawn")))
            m_spawnPositions.Add(XObjectHandle::Of(position));
    }
}

// Prunes the instance lists, then watches for the moment the spawner stops being full.
void XSpawnerObject::Update()
{
    XCombatant::Update();
    for (TArray<XObjectHandle>& list : m_instances) {
        // Runs backwards so that RemoveAt does not shift entries still to be visited.
        for (int i = list.GetCount() - 1; i >= 0; --i) {
            XSceneObject* object = list[i].Resolve();
            if (!object) {
                list.RemoveAt(i);
            } else if (object->IsDeletePending()) {
                // Decals are looked up by the object itself, so they have to go while it still
                // resolves; once the handle is dead, only the list entry can be dropped.
                RemoveDecals(*object);
                list.RemoveAt(i);
            }
        }
    }
    // Falling from full to not full starts a new interval. Otherwise a timer that ran out while
    // the spawner was full would replace a killed spawn at once.
    const bool full = LiveCount() >= m_totalMaximum;
    if (m_full && !full)
        RestartSpawnInterval();
    m_full = full;
}

// A destroyed spawner does not count as dead until its last live spawn is gone too.
bool XSpawnerObject::IsDead() const
{
    return XCombatant::IsDead() && LiveCount() == 0;
}

// A sleeping spawner reports neither alive nor dead, so callers must not treat one as the opposite
// of the other.
bool XSpawnerObject::IsAlive() const
{
    return GetCurrentState() != STATE_SEARCH && !IsDead();
}

void XSpawnerObject::AddFrameState(XFrameHasher& hasher) const
{
    XCombatant::AddFrameState(hasher);
    hasher.AddBool(m_awake);
    hasher.AddBool(m_targetInView);
    hasher.AddBool(m_full);
    hasher.AddBool(m_wokenByDamage);
    hasher.AddFloat(m_spawnInterval);
    hasher.AddU32(m_target.GetId());
    for (const TArray<XObjectHandle>& list : m_instances) {
        // The count goes in ahead of the ids, so the same ids divided differently among the lists
        // do not produce the same sequence of values.
        hasher.AddI32(list.GetCount());
        for (const XObjectHandle& handle : list)
            hasher.AddU32(handle.GetId());
    }
}

// ---- spawned objects -----------------------------------------------------------------------

void XSpawnerObject::RemoveDecals(const XSceneObject& object) const
{
    if (g_pDecalMgr)
        g_pDecalMgr->RemoveObjectDecals(&object);
}

// Drops the object from whichever lists hold it, duplicates included, without waiting for Update
// to notice its deletion.
void XSpawnerObject::RemoveInstance(XSceneObject& object)
{
    RemoveDecals(object);
    const XObjectHandle handle = XObjectHandle::Of(&object);
    for (TArray<XObjectHandle>& list : m_instances)
        for (int i = list.GetCount() - 1; i >= 0; --i)
            if (list[i] == handle)
                list.RemoveAt(i);
}

// An entry index outside 0 to kEntries - 1 or a null object is ignored.
void XSpawnerObject::AddInstance(int entry, XSceneObject* object)
{
    if (entry >= 0 && entry < kEntries && object)
        m_instances[entry].Add(XObjectHandle::Of(object));
}

int XSpawnerObject::LiveCount() const
{
    // Counts actors that are not dead and other objects, such as pickups, that are visible. A
    // corpse waiting for deletion stays in its list but is not counted, so this can be lower than
    // the sum of the list lengths.
    int count = 0;
    for (const TArray<XObjectHandle>& list : m_instances) {
        for (const XObjectHandle& handle : list) {
            const XSceneObject* object = handle.Resolve();
            if (!object || object->IsDeletePending())
                continue;
            if (const auto* actor = XCast<XActorObject>(object))
                count += actor->IsDead() ? 0 : 1;
            else
                count += object->IsVisible() ? 1 : 0;
        }
    }
    return count;
}

// ---- the target and timing -----------------------------------------------------------------

XPlacedObject* XSpawnerObject::GetSpawnerTarget()
{
    // The handle is the authority here. Once it no longer resolves, the target kept by the base
    // class is cleared as well, so the two do not drift apart.
    auto* target = m_target.ResolveAs<XPlacedObject>();
    if (!target && GetTarget())
        ClearTarget();
    return target;
}

// Sets both the handle and the base class target; GetSpawnerTarget relies on them being set
// together.
void XSpawnerObject::SetSpawnerTarget(XPlacedObject* target)
{
    m_target = XObjectHandle::Of(target);
    SetTarget(target);
}

// Draws the next wait evenly around m_rate, up to m_rateVariance either way. With a rate of 10, a
// variance of 2 and a draw of 0.25 it is 10 + 2 * (0.5 - 1) = 9.
void XSpawnerObject::RestartSpawnInterval()
{
    m_spawnInterval = m_rate + m_rateVariance * (2.0f * DrawUnit() - 1.0f);
    m_spawnTimer.Start();
}

// A timer that is not running never counts as elapsed, which keeps a spawner whose timer was reset
// for sleep from spawning.
bool XSpawnerObject::HasSpawnIntervalElapsed() const
{
    return m_spawnTimer.IsRunning() && m_spawnTimer.GetElapsed() >= m_spawnInterval;
}

// Checks the total over all entries only; the maximum of a single entry is left to ChooseEntry.
bool XSpawnerObject::CanSpawnNow() const
{
    return HasSpawnIntervalElapsed() && LiveCount() < m_totalMaximum;
}

// Decides whether an awake spawner should go back to sleep. Losing the target is enough on its
// own.
bool XSpawnerObject::ShouldSleep()
{
    XPlacedObject* target = GetSpawnerTarget();
    if (!target)
        return true;
    // A spawner woken by a hit ignores distance, since the shooter may stand beyond
    // m_deactivationRange. It stays awake for as long as its team's zone is the current one.
    if (m_wokenByDamage) {
        const XCombatZone* current = g_pAI ? g_pAI->GetCurrentCombatZone() : nullptr;
        return !GetTeam() || current != GetTeam()->GetZone();
    }
    // The default deactivation range of 50 lies well beyond the detection range of 20, so a target
    // moving about the detection edge does not wake and sleep the spawner in turn.
    const float range = m_deactivationRange;
    return DistanceSq(target->GetPosition(), GetPosition()) > range * range;
}

// Tests whether the target lies in the tracking cone and remembers the answer in m_targetInView,
// which shapes the next test. Calling it therefore changes state.
bool XSpawnerObject::IsTargetInCone()
{
    XPlacedObject* target = GetSpawnerTarget();
    if (!target)
        return false;
    const Vec3 f = GetForwardVectorNormalized();
    const Vec3 d = DirectionTo(GetPosition(), target->GetPosition());
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN and
    // a target straight ahead would count as outside. A target at the spawner's own position gives
    // a zero direction, hence 90 degrees.
    const float a = std::fabs(std::acos(std::clamp(Dot(f, d), -1.0f, 1.0f)));
    // Entering the cone takes a smaller angle than staying in it, so a target on the edge does not
    // flip the state each frame. With the defaults of 60 and 5 it enters within 27.5 degrees of
    // forward and leaves at 30.
    const float degrees = m_targetInView ? m_trackingAngle : m_trackingAngle - m_trackingHysteresisAngle;
    m_targetInView = a < degrees * 0.5f * kDegreesToRadians;
    return m_targetInView;
}

// With an animated activation the spawner is not awake yet on return: OnSequenceEnd performs the
// same three steps when the sequence ends.
void XSpawnerObject::Wake()
{
    if (m_animatedActivation) {
        PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_ACTIVATE));
        return;
    }
    m_awake = true;
    RestartSpawnInterval();
    SetState(STATE_IDLE, false);
}

// Sleep begins at once, but STATE_SEARCH is entered only when the deactivation sequence ends.
// Meanwhile m_awake being false keeps IdleState and LookAtState from starting to sleep a second
// time.
void XSpawnerObject::SleepAnimated()
{
    m_awake = false;
    m_wokenByDamage = false;
    m_spawnTimer.Reset();
    StopAllAnimations();
    PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_DEACTIVATE));
}

// ---- states --------------------------------------------------------------------------------

bool XSpawnerObject::SearchState(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        m_awake = false;
        if (m_animatedActivation) {
            // Holds the activation sequence at its first frame as the sleeping pose. Speed and
            // jitter are both zero so that it does not advance to its end, which OnSequenceEnd
            // would take as waking up.
            XAnimArgs held(ANIM_CLASS_MOVE, ANIM_SEQ_ACTIVATE);
            held.m_startPosition = 0.0f;
            held.m_speed = 0.0f;
            held.m_speedJitter = 0.0f;
            PlayAnimationArgs(held);
        }
        return false;
    }
    if (event.message != MESSAGE_STATE_UPDATE)
        return false;
    const XTeam* players = g_pParty ? g_pParty->FindTeam(0) : nullptr;
    if (!players)
        return false;
    const float range = m_detectionRange;
    // Takes the first member in range in the team's order, not the nearest one. A member at
    // exactly the detection range does not wake the spawner.
    for (XCombatant* member : players->GetMembers()) {
        if (member && DistanceSq(member->GetPosition(), GetPosition()) < range * range) {
            Wake();
            SetSpawnerTarget(member);
            break;
        }
    }
    return false;
}

// The order of the checks is their priority: death, then sleep, then spawning, and turning to the
// target only when nothing else is due.
bool XSpawnerObject::IdleState(XSceneEvent& event)
{
    if (event.message != MESSAGE_STATE_UPDATE)
        return false;
    if (GetHealth() <= 0.0f) {
        SetState(STATE_DEATH, false);
    } else if (m_awake && ShouldSleep()) {
        if (m_animatedActivation) {
            SleepAnimated();
        } else {
            m_awake = false;
            m_spawnTimer.Reset();
            SetState(STATE_SEARCH, false);
        }
    } else if (CanSpawnNow()) {
        // IsTargetInCone comes before m_canTrackTarget in the last check so that m_targetInView is
        // kept current even for spawners that do not turn.
        SetState(STATE_ANIM_SPAWN, false);
    } else if (!IsTargetInCone() && m_canTrackTarget) {
        SetState(STATE_LOOK_AT, false);
    }
    return false;
}

// Plays shuffle steps until the target is inside the cone. Spawning is possible from here too, so
// a target that keeps circling does not hold it off.
bool XSpawnerObject::LookAtState(XSceneEvent& event)
{
    if (event.message != MESSAGE_STATE_UPDATE || !m_awake)
        return false;
    if (IsTargetInCone()) {
        SetState(STATE_IDLE, false);
        return false;
    }
    if (XPlacedObject* target = GetSpawnerTarget()) {
        const Vec3 d = DirectionTo(GetPosition(), target->GetPosition());
        const Vec3 s = GetSideVectorNormalized();
        // An angle to the side vector below 90 degrees means the target is on that side: a target
        // straight along it gives 0 and picks ANIM_SEQ_SHUFFLEL, one directly opposite gives 180
        // and picks ANIM_SEQ_SHUFFLER.
        const bool left = std::acos(std::clamp(Dot(s, d), -1.0f, 1.0f)) < 1.5707964f;
        PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, left ? ANIM_SEQ_SHUFFLEL : ANIM_SEQ_SHUFFLER));
    }
    if (ShouldSleep())
        SleepAnimated();
    else if (CanSpawnNow())
        SetState(STATE_ANIM_SPAWN, false);
    return false;
}

// Without an animated spawn this state is only passed through on the way to STATE_SPAWN.
bool XSpawnerObject::AnimSpawnState(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        if (!m_animatedSpawn) {
            SetState(STATE_SPAWN, false);
        } else {
            StopAllAnimations();
            PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_SPAWN));
        }
    } else if (event.message == MESSAGE_STATE_EXIT) {
        // Restarting on exit counts the next interval from the end of the spawn animation, and
        // does so even if SpawnOne then places nothing.
        RestartSpawnInterval();
    }
    return false;
}

bool XSpawnerObject::SpawnState(XSceneEvent& event)
{
    if (event.message != MESSAGE_STATE_ENTER)
        return false;
    SpawnOne();
    // An animated spawner is returned to idle by OnSequenceEnd instead.
    if (!m_animatedSpawn)
        SetState(STATE_IDLE, false);
    return false;
}

bool XSpawnerObject::DeathState(XSceneEvent& event)
{
    if (event.message != MESSAGE_STATE_ENTER)
        return false;
    m_awake = false;
    m_spawnTimer.Reset();
    // Only spawned combatants that allow it die with their spawner. The rest live on, and IsDead
    // stays false until they are gone.
    for (const TArray<XObjectHandle>& list : m_instances)
        for (const XObjectHandle& handle : list)
            if (auto* combatant = handle.ResolveAs<XCombatant>(); combatant && combatant->AllowsInfanticide())
                combatant->SetState(STATE_DEATH, false);
    return false;
}

bool XSpawnerObject::OnSequenceEnd(XSceneEvent& event)
{
    // The event carries the sequence that ended; without one, none of the branches applies.
    const auto* sequence = static_cast<const XAnimSequence*>(event.argument);
    const int seq = sequence ? sequence->GetSequence() : ANIM_SEQ_NONE;
    if (seq == ANIM_SEQ_ACTIVATE) {
        m_awake = true;
        RestartSpawnInterval();
        SetState(STATE_IDLE, false);
    } else if (seq == ANIM_SEQ_DEACTIVATE) {
        SetState(STATE_SEARCH, false);
    } else if (seq == ANIM_SEQ_SPAWN) {
        // An animated spawn places its object as the sequence ends.
        if (GetCurrentState() == STATE_ANIM_SPAWN)
            SetState(STATE_SPAWN, false);
        if (!IsDead())
            SetState(STATE_IDLE, false);
    }
    return true;
}

// ---- damage --------------------------------------------------------------------------------

bool XSpawnerObject::TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount)
{
    // An invincible spawner returns before the waking code, so hits do not wake it either.
    if (m_invincible)
        return false;
    // While asleep it accepts damage only from a combatant of another team, and only while its own
    // team's zone is the current one. Such a hit wakes it without the activation sequence and then
    // counts as normal damage below.
    if (!m_awake) {
        auto* shooter = source && g_pObjectRegistry ? XCast<XCombatant>(g_pObjectRegistry->Resolve(source->GetShooter()))
                                                    : nullptr;
        const XCombatZone* current = g_pAI ? g_pAI->GetCurrentCombatZone() : nullptr;
        if (!shooter || !GetTeam() || shooter->GetTeam() == GetTeam() || !current || current != GetTeam()->GetZone())
            return false;
        m_awake = true;
        m_wokenByDamage = true;
        RestartSpawnInterval();
        SetState(STATE_IDLE, false);
        SetSpawnerTarget(shooter);
    }
    if (XAnimController* controller = GetAnimController()) {
        const XAnimSequence* playing = controller->GetSequence();
        const int seq = playing ? playing->GetSequence() : ANIM_SEQ_NONE;
        const int state = GetCurrentState();
        // A plain recoil would replace the spawn sequence, whose end places the object. The
        // sequence is therefore restarted where it was, with the recoil blended in at half weight.
        if (state == STATE_ANIM_SPAWN || state == STATE_SPAWN) {
            if (seq == ANIM_SEQ_SPAWN) {
                const float duration = playing->GetDuration();
                // The start position is a fraction of the sequence and has to be read before the
                // animations are stopped: 1.5 into a duration of 2 resumes at 0.75. A zero
                // duration starts from the beginning.
                const float position = duration > 0.0f ? controller->GetSequenceTime() / duration : 0.0f;
                StopAllAnimations();
                XAnimArgs args(ANIM_CLASS_MOVE, ANIM_SEQ_SPAWN);
                args.m_startPosition = position;
                args.m_blendId = XAnimId(ANIM_CLASS_MOVE, ANIM_SEQ_RECOIL_WEAK);
                args.m_blendWeight = 0.5f;
                PlayAnimationArgs(args);
            }
        } else if (playing && seq != ANIM_SEQ_RECOIL_WEAK && seq != ANIM_SEQ_RECOIL_STRONG) {
            // Reached only when no recoil is playing, so rapid hits do not keep restarting it.
            XAnimArgs recoil(ANIM_CLASS_MOVE, ANIM_SEQ_RECOIL_WEAK);
            recoil.m_priority = 1;
            recoil.m_resume = true;
            recoil.m_resumePosition = -1.0f;
            PlayAnimationArgs(recoil);
        }
    }
    return XCombatant::TakeDamage(source, hit, amount);
}

// ---- spawning ------------------------------------------------------------------------------

int XSpawnerObject::ChooseEntry()
{
    bool initial[kEntries];
    for (int i = 0; i < kEntries; ++i) {
        const SPAWN_INFO& entry = GetEntry(i);
        // An entry with no probability or with neither name is closed for the whole choice. If
        // only the names are empty, its weight still takes up its share, and a draw that lands
        // there is repeated.
        initial[i] = entry.probability == 0.0f || (!entry.templateName.GetText()[0] && !entry.pickupItemName.GetText()[0]);
    }
    // An entry found at its maximum stays blocked for the whole choice: set back to its initial
    // flag before each draw, it would be drawn again for ever.
    bool full[kEntries] = {false, false, false};
    // A draw that keeps missing the open entries gives up rather than hold the frame.
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        bool blocked[kEntries];
        for (int i = 0; i < kEntries; ++i)
            blocked[i] = initial[i] || full[i];
        const float u = DrawUnit();
        float sum = 0.0f;
        int picked = -1;
        for (int i = 0; i < kEntries; ++i) {
            // The shares are added up until they reach the draw. Weights 1, 1 and 2 give bounds of
            // 0.25, 0.5 and 1, so a draw of 0.6 picks the third entry.
            sum += GetEntry(i).probability / m_totalProbability;
            if (u <= sum) {
                picked = i;
                break;
            }
        }
        if (picked < 0)
            return 0;
        if (!blocked[picked]) {
            // Compares the list length, not the live count, so a corpse holds its entry's slot
            // until it is deleted.
            if (m_instances[picked].GetCount() < GetEntry(picked).maximumInstances)
                return picked;
            full[picked] = true;
            blocked[picked] = true;
        }
        // With every entry closed no further draw can succeed, and SpawnOne places nothing this
        // time.
        if (blocked[0] && blocked[1] && blocked[2])
            return -1;
    }
    return -1;
}

XSceneObject* XSpawnerObject::SpawnOne()
{
    // Nothing more is released against a target that is already dead.
    if (auto* target = XCast<XTargetObject>(GetSpawnerTarget()); target && target->IsDead())
        return nullptr;
    const int entry = ChooseEntry();
    if (entry < 0)
        return nullptr;
    const SPAWN_INFO& info = GetEntry(entry);
    XPosition* position = nullptr;
    int positions = 0;
    for (const XObjectHandle& handle : m_spawnPositions) {
        auto* candidate = handle.ResolveAs<XPosition>();
        if (!candidate)
            continue;
        // Counts only positions that still resolve, because the random pick below steps through
        // the same ones.
        ++positions;
        if (!position && std::strcmp(candidate->GetName(), info.positionName.GetText()) == 0)
            position = candidate;
    }
    if (positions == 0)
        return nullptr;
    if (!position) {
        // Used when no position bears the entry's name. The index counts down over live positions:
        // with a pick of 1 the first lowers it to 0, the second matches, and later ones see
        // negative values.
        int pick = int(NextRandom() % uint32_t(positions));
        for (const XObjectHandle& handle : m_spawnPositions)
            if (auto* candidate = handle.ResolveAs<XPosition>(); candidate && pick-- == 0)
                position = candidate;
    }
    XSceneObject* spawned = nullptr;
    // The template name wins when an entry has both names set.
    if (info.templateName.GetText()[0])
        spawned = CopyTemplate(entry, *position);
    else if (info.pickupItemName.GetText()[0])
        spawned = PlacePickup(entry, *position);
    if (!spawned)
        return nullptr;
    // Listed before Activate, so an object that ends itself there is already known, and Update can
    // remove its decals and its entry.
    m_instances[entry].Add(XObjectHandle::Of(spawned));
    TraceMessage("spawner %s spawned %s", GetName(), spawned->GetName());
    spawned->Activate();
    // An object deleted by its own activation must not stay in the party, which CopyTemplate may
    // have added it to.
    if (spawned->IsDeletePending()) {
        if (auto* combatant = XCast<XCombatant>(spawned); combatant && g_pParty)
            g_pParty->RemoveCombatant(combatant, false);
        return spawned;
    }
    if (auto* lit = XCast<XPlacedObjectLit>(spawned)) {
        lit->SetLightEnvironmentIn(g_pScene ? g_pScene->GetCurrentArea() : nullptr, "Default");
        if (m_fadeInTime > 0.0f) {
            // Hiding a target object drops its target: the copy keeps the one it was handed.
            lit->SetVisible(false);
            if (auto* combatant = XCast<XCombatant>(spawned))
                combatant->SetTarget(GetSpawnerTarget());
            lit->GetFadeState().Start(true, m_fadeInTime, false);
        }
    }
    return spawned;
}

// Builds a new object of the template's type at the position and hands it the spawner's target and
// side. Returns null without a current area or a matching template.
XSceneObject* XSpawnerObject::CopyTemplate(int entry, XPosition& position)
{
    XArea* area = g_pScene ? g_pScene->GetCurrentArea() : nullptr;
    if (!area)
        return nullptr;
    auto* templ = m_templates[entry].ResolveAs<XPlacedObjectMesh>();
    // The search by name runs on first use and again whenever the cached template no longer
    // resolves.
    if (!templ) {
        templ = XCast<XPlacedObjectMesh>(g_pScene->FindSceneObject(GetEntry(entry).templateName.GetText()));
        m_templates[entry] = XObjectHandle::Of(templ);
    }
    if (!templ)
        return nullptr;
    auto* copy = XCast<XPlacedObjectMesh>(CreateObjectByTypeId(templ->GetTypeId()));
    if (!copy)
        return nullptr;
    area->GetSpawnContainer().AddChild(copy);
    // Made at run time, as spawned objects are: its corpse is deleted rather than kept, so it
    // leaves the instance list and the spawner can replace it.
    XPlacement placement;
    placement.matrix = position.GetWorldMatrix();
    XSpawnSetup setup;
    setup.placement = &placement;
    setup.definition = templ->GetMeshObject();
    copy->InitSpawn(setup);
    copy->SetName(templ->GetName());
    copy->ApplyTemplate(*templ, true);
    copy->SetMeshName(templ->GetModelName());
    copy->RefreshMesh();
    copy->SetTransform(position.GetWorldMatrix(), true);
    copy->CreateCollidable(0, false, nullptr);
    // Names this spawner as the fade-out requester, which is where XScourgling::GetSpawner finds
    // it.
    copy->ScheduleFadeOut(true, 0.0f, this);
    copy->SetStartMatrix(position.GetWorldMatrix());
    if (auto* combatant = XCast<XCombatant>(copy)) {
        XPlacedObject* target = GetSpawnerTarget();
        combatant->SetTarget(target);
        auto* opponent = XCast<XCombatant>(target);
        // The copy joins the team opposing its target's, so the team, trait and party steps need a
        // combatant target that has such a team.
        if (XTeam* opposing = opponent ? opponent->GetOpposingTeam() : nullptr) {
            // Set after ApplyTemplate, so it overrides the value copied from the template.
            combatant->SetTraitText("AI.Level Critical", "false");
            combatant->SetTeam(opposing);
            if (g_pParty)
                g_pParty->AddMember(combatant);
        }
    }
    return copy;
}

// Builds a pickup from its item name alone, with no template object in the scene.
XSceneObject* XSpawnerObject::PlacePickup(int entry, XPosition& position)
{
    XArea* area = g_pScene ? g_pScene->GetCurrentArea() : nullptr;
    if (!area)
        return nullptr;
    const char* name = GetEntry(entry).pickupItemName.GetText();
    auto* pickup = new XPlacedItem();
    area->GetSpawnContainer().AddChild(pickup);
    XPlacement placement;
    placement.matrix = position.GetWorldMatrix();
    pickup->ResetToPlacement(placement);
    pickup->SetTraitText("PlacedItem.Item", name);
    pickup->SetName(name);
    XAnimArgs spawn(ANIM_CLASS_MOVE, ANIM_SEQ_SPAWN);
    pickup->PlayAnimationArgs(spawn);
    XAnimArgs idle(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE);
    // Queued so that the idle sequence follows the spawn sequence instead of cutting it off.
    idle.m_queue = true;
    pickup->PlayAnimationArgs(idle);
    return pickup;
}
