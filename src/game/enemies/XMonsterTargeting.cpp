// The monster's perception, target memory, aiming and firing, and its attack on holograms.

#include "game/enemies/XMonster.h"

#include "anim/XSkeleton.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "core/XTrace.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XAI.h"
#include "game/items/XHologram.h"
#include "game/items/XHologramMgr.h"
#include "game/items/XItemAmmo.h"
#include "physics/XSceneGraph.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "scene/XDestructible.h"
#include "scene/XSceneWin32.h"

#include <cmath>
#include <strings.h>

namespace {

// A negative bone index means the skeleton lacks the bone; a missing mesh or skeleton gives the
// same answer.
bool HasChestBone(const XHumanoid& humanoid)
{
    const XMeshObject* mesh = humanoid.GetMeshObject();
    const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    return skeleton && skeleton->GetNamedBone(XNamedBones::kUpperControl3P) >= 0;
}

float HorizontalLength(const Vec3& a, const Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool IsLocalPlayer(const XSceneObject* object)
{
    return object && XCast<XPlayerUser>(object) != nullptr;
}

} // namespace

// ---- perception ----------------------------------------------------------------------------

void XMonster::GetVisionFoci(const Vec3& eye, Vec3& nearFocus, Vec3& farFocus) const
{
    // The field of view is an ellipse along the look direction, with half-length d and foci kd
    // either side of its centre. It starts backOffset behind the eye: distance 40, focus 0.9 and
    // offset 2 put the foci at 2 and 74 and the ends at -2 and 78.
    const float d = m_vision.distance;
    const float kd = m_vision.focus * d;
    nearFocus = eye + m_lookDirection * (d - kd - m_vision.backOffset);
    farFocus = eye + m_lookDirection * (d + kd - m_vision.backOffset);
}

bool XMonster::IsInsideVision(const Vec3& point, const Vec3& nearFocus, const Vec3& farFocus) const
{
    // A point is inside an ellipse when its distances to both foci add up to less than the full
    // length. With the numbers above, 30 units straight ahead gives 28 + 44 = 72, under 80. Height
    // is ignored.
    return HorizontalLength(point, nearFocus) + HorizontalLength(point, farFocus) < 2.0f * m_vision.distance;
}

bool XMonster::CanPerceive(XHumanoid* candidate, const Vec3& eye, const Vec3& nearFocus, const Vec3& farFocus,
                           Vec3& point, bool allowFeet)
{
    if (!candidate || candidate->IsDead())
        return false;
    const Vec3 position = candidate->GetPosition();
    // Inside the close radius an opponent is noticed whatever the look direction and without a
    // sight test.
    if (HorizontalDistanceSq(position, eye) < m_vision.closeRadius * m_vision.closeRadius) {
        // A figure without the chest bone is remembered where it is aimed at, not at the world's
        // origin, which the bone's position answers for it.
        point = HasChestBone(*candidate) ? candidate->GetTargetBonePosition() : candidate->GetTargetPoint();
        return true;
    }
    if (!IsInsideVision(position, nearFocus, farFocus))
        return false;
    // The combatant's sight test, from the eye the search already holds.
    const Vec3 targetPoint = candidate->GetTargetPoint();
    const Vec3 bone = candidate->GetTargetBonePosition();
    const bool eyeFirst = m_aiLevel.Get() == AI_LEVEL_4;
    // Points are tried in order and the first visible one becomes the remembered aim point.
    // AI_LEVEL_4 tries the target point before the bone; the candidate's position comes last and
    // only with allowFeet.
    const Vec3 ends[3] = {eyeFirst ? targetPoint : bone, eyeFirst ? bone : targetPoint, position};
    const int count = allowFeet ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        if (SightClear(eye, ends[i], candidate, this, kSightMask)) {
            point = ends[i];
            return true;
        }
    }
    return false;
}

// Tests the line to the other's muzzle from both the body and the target bone. Both must be clear,
// so a monster half hidden by cover does not count as exposed. Without a gun the answer is false.
bool XMonster::CanBeShotBy(XHumanoid* other)
{
    XGun* gun = other ? other->GetGun() : nullptr;
    XPlacedObject* muzzle = gun ? gun->GetMuzzleObject() : nullptr;
    if (!muzzle)
        return false;
    const Vec3 end = muzzle->GetPosition();
    XCollidable* collidable = GetCollidable();
    const Vec3 start = collidable ? collidable->GetPosition() : GetPosition();
    return SightClear(start, end, other, nullptr, kSightMask) &&
           SightClear(GetTargetBonePosition(), end, other, nullptr, kSightMask);
}

// Keeps the memory ordered from oldest to newest with one entry per target. Seeing a known target
// again removes its old entry and appends the new one, which GetNewestSighting() relies on.
void XMonster::Remember(const MonsterSighting& sighting)
{
    for (int i = 0; i < m_memoryCount; ++i) {
        if (m_memory[i].target == sighting.target) {
            for (int j = i; j + 1 < m_memoryCount; ++j)
                m_memory[j] = m_memory[j + 1];
            --m_memoryCount;
            break;
        }
    }
    // A full memory forgets its oldest sighting rather than writing past its slots.
    if (m_memoryCount == kMemorySlots) {
        for (int j = 0; j + 1 < m_memoryCount; ++j)
            m_memory[j] = m_memory[j + 1];
        --m_memoryCount;
    }
    m_memory[m_memoryCount++] = sighting;
}

const MonsterSighting* XMonster::GetNewestSighting() const
{
    return m_memoryCount > 0 ? &m_memory[m_memoryCount - 1] : nullptr;
}

void XMonster::FindTargets()
{
    if (IsDormant() || IsDead() || (g_pParty && g_pParty->IsLevelOver()) || !WantsStateUpdates())
        return;
    XTeam* opponents = GetOpposingTeam();
    if (!opponents)
        return;
    const Vec3 eye = GetTargetPoint();
    Vec3 nearFocus;
    Vec3 farFocus;
    GetVisionFoci(eye, nearFocus, farFocus);

    // Kept between turns so that a turn allocates nothing.
    TArray<XHumanoid*>& candidates = m_candidates;
    candidates.Clear();
    opponents->GetHumanoids(candidates);
    // Sorted nearest first, so the two sightings collected below are the two nearest opponents
    // that can be perceived.
    XAI::SortByDistance(candidates, GetPosition());

    const bool destroying = GetCurrentState() == STATE_DESTROY_HOLOGRAM;
    // While shooting at a hologram, a monster below AI_LEVEL_4 is harder to distract: an opponent
    // of whom only the feet are visible goes unnoticed.
    const bool allowFeet = !(destroying && m_aiLevel.Get() < AI_LEVEL_4);
    MonsterSighting found[2];
    int foundCount = 0;
    for (int i = 0; i < candidates.GetCount() && foundCount < 2; ++i) {
        Vec3 point;
        if (!CanPerceive(candidates[i], eye, nearFocus, farFocus, point, allowFeet))
            continue;
        MonsterSighting& s = found[foundCount++];
        s.target = XObjectHandle::Of(candidates[i]);
        s.point = point;
        s.velocity = candidates[i]->GetVelocity();
        s.time = Now();
        XHologram* hologram = GetHologramTarget();
        // Seeing a real opponent breaks off the attack on a hologram unless the target is
        // confirmed. State and hologram are read afresh for each candidate, because the pop clears
        // them.
        if (GetCurrentState() == STATE_DESTROY_HOLOGRAM && hologram && hologram->IsDeployed() && !m_hologramConfirmed)
            PopStateThrough(STATE_DESTROY_HOLOGRAM);
    }
    // Stored in reverse so that the nearest opponent goes in last and becomes the newest sighting.
    for (int i = foundCount - 1; i >= 0; --i)
        Remember(found[i]);

    if (m_memoryCount > 1 && foundCount == 2) {
        XHumanoid* a = m_memory[m_memoryCount - 2].Resolve();
        XHumanoid* b = m_memory[m_memoryCount - 1].Resolve();
        // Here a is the farther and b the nearer opponent. The farther one is preferred when it
        // can shoot this monster and the nearer cannot, except that a farther local player does
        // not displace a nearer opponent who is not one.
        if (a && b && (!IsLocalPlayer(a) || IsLocalPlayer(b)) && CanBeShotBy(a) && !CanBeShotBy(b)) {
            // This has to be a copy: Remember() shifts the slots, and a reference into m_memory
            // would then show the other sighting.
            const MonsterSighting preferred = m_memory[m_memoryCount - 2];
            Remember(preferred);
        }
    }

    if (const MonsterSighting* newest = GetNewestSighting()) {
        XHumanoid* target = newest->Resolve();
        const Vec3 position = GetPosition();
        const bool still = IsStill(newest->velocity);
        // An opponent within 8 units, standing still and higher than the monster is tall, leads to
        // a request to move away. OnMove() decides by state whether to follow it.
        if (target && HorizontalDistanceSq(position, newest->point) < 64.0f &&
            target->GetPosition().z - position.z > GetHeight() && still)
            RaiseEventOnSelf(MESSAGE_MOVE, nullptr, false, nullptr, 0.0f);
    }
}

// Looks up the newest entry for the current target whose object still exists. On false, out is
// left unchanged.
bool XMonster::FindSighting(MonsterSighting& out) const
{
    const XPlacedObject* target = GetTarget();
    if (!target)
        return false;
    const XObjectHandle handle = XObjectHandle::Of(target);
    for (int i = m_memoryCount - 1; i >= 0; --i) {
        if (m_memory[i].target == handle && m_memory[i].Resolve()) {
            out = m_memory[i];
            return true;
        }
    }
    return false;
}

Vec3 XMonster::GetAimPoint() const
{
    MonsterSighting sighting;
    return FindSighting(sighting) ? sighting.point : m_fallbackAimPoint;
}

Vec3 XMonster::GetOtherRecentSightingPoint(const XPlacedObject* excluded) const
{
    // Searches from the newest back for someone other than the excluded target, seen in the last
    // 15 seconds. Callers read the zero vector as nobody.
    const float now = Now();
    for (int i = m_memoryCount - 1; i >= 0; --i) {
        const XHumanoid* target = m_memory[i].Resolve();
        if (target && target != excluded && now - m_memory[i].time < 15.0f)
            return m_memory[i].point;
    }
    return Vec3{};
}

Vec3 XMonster::GetMuzzlePosition() const
{
    XGun* gun = GetGun();
    XPlacedObject* muzzle = gun ? gun->GetMuzzleObject() : nullptr;
    return muzzle ? muzzle->GetPosition() : Vec3{};
}

bool XMonster::HasClearShot(const MonsterSighting* sighting)
{
    // With a sighting given, it must be at most 0.2 seconds old; null asks about the line of sight
    // alone.
    if (sighting && Now() - sighting->time > 0.2f)
        return false;
    return SightClear(GetMuzzlePosition(), GetAimPoint(), GetTarget(), nullptr, kSightMask);
}

XHologram* XMonster::GetHologramTarget() const
{
    return m_hologramTarget.ResolveAs<XHologram>();
}

void XMonster::SetHologramTarget(XHologram* hologram, bool confirmed)
{
    m_hologramTarget = XObjectHandle::Of(hologram);
    // Without a hologram the flag is forced to false, so that no confirmation outlives its target.
    m_hologramConfirmed = hologram && confirmed;
}

bool XMonster::CanSeeHologram(XHologram* hologram, const Vec3& eye, const Vec3& nearFocus, const Vec3& farFocus)
{
    XMeshObject* mesh = hologram ? hologram->GetMeshObject() : nullptr;
    if (!mesh)
        return false;
    const XSphere sphere = mesh->GetWorldSphere(hologram->GetWorldMatrix());
    const Vec3 c = sphere.centre;
    if (!IsInsideVision(c, nearFocus, farFocus))
        return false;
    const Vec3 up(0.0f, 0.0f, sphere.radius);
    // The centre and the top and bottom of the bounding sphere are tried, so a hologram partly
    // behind cover is still seen. Only the centre has to lie within the field of view.
    for (const Vec3& point : {c, c + up, c - up})
        if (SightClear(eye, point, hologram, this, kSightMask))
            return true;
    return false;
}

// The slots form a ring. When more alerts are pending than there are slots, the oldest point is
// overwritten, and TakeCheckOutPoint() then answers false for its serial.
void XMonster::QueueCheckOutPoint(int32_t serial, const Vec3& point)
{
    PendingPoint& slot = m_pendingPoints[m_nextPendingPoint];
    slot.serial = serial;
    slot.point = point;
    m_nextPendingPoint = (m_nextPendingPoint + 1) % kPendingPoints;
}

bool XMonster::TakeCheckOutPoint(int32_t serial, Vec3& point)
{
    for (PendingPoint& slot : m_pendingPoints) {
        // Serial 0 marks an empty slot. Zeroing it after the copy means each point can be taken
        // once.
        if (slot.serial != 0 && slot.serial == serial) {
            point = slot.point;
            slot.serial = 0;
            return true;
        }
    }
    return false;
}

void XMonster::AlertTeammates(const Vec3& point)
{
    XTeam* team = GetTeam();
    if (!team)
        return;
    TArray<XHumanoid*> humanoids;
    team->GetHumanoids(humanoids);
    const Vec3 position = GetPosition();
    for (int i = 0; i < humanoids.GetCount(); ++i) {
        auto* other = XCast<XMonster>(humanoids[i]);
        if (!other || other == this || other->IsDead() || !other->IsVisible())
            continue;
        // Only teammates within 90 units (8100 squared) are alerted.
        if (HorizontalDistanceSq(other->GetPosition(), position) >= 8100.0f)
            continue;
        // The receiver keeps the point by value under the event's serial: this monster may be
        // gone by the time the event arrives.
        const float delay = 0.4f + 1.5f * FastRandom::Random01();
        // No other event may be created between this peek and the post below, or the serial would
        // go to that event and the receiver would not find its point.
        const int32_t serial = XSceneEvent::PeekNextSerial();
        other->QueueCheckOutPoint(serial, point);
        other->PostDelayedEvent(MESSAGE_CHECK_OUT_AREA, this, nullptr, false, nullptr, delay);
    }
}

// ---- firing --------------------------------------------------------------------------------

float XMonster::MissFactor(int aiLevel, bool targetIsLocalPlayer)
{
    static constexpr float kPlayerFactors[] = {2.5f, 1.75f, 1.25f, 0.5f};
    if (!targetIsLocalPlayer)
        return 1.8f;
    return kPlayerFactors[std::clamp(aiLevel, 0, 3)];
}

float XMonster::MissWindow(bool targetIsLocalPlayer) const
{
    // Seconds during which shots go wide. Accuracy 0.6 gives 0.4 * 0.75 + 0.35 = 0.65, which
    // becomes 0.81 against the local player at level value 2 and 1.17 against others.
    return ((1.0f - m_accuracy) * 0.75f + 0.35f) * MissFactor(m_aiLevel.Get(), targetIsLocalPlayer);
}

void XMonster::Fire(int hand)
{
    if (!m_fireRequest || IsDead())
        return;
    XTeam* opponents = GetOpposingTeam();
    if (!opponents || opponents->CountLiving() == 0)
        return;
    if (!CanFire()) {
        // The request is dropped here, so the states must ask again once the gun is ready. The
        // early returns for a missing or blocked muzzle below leave it standing.
        m_fireRequest = false;
        return;
    }
    XGun* gun = GetGun();
    // A gun left on the other hand's attachment (the hand changed without it) is seated again,
    // so the shot leaves the gun that shows.
    if (gun) {
        const char* seated = gun->GetMeshName();
        if (strcasecmp(seated ? seated : "", GetGunAttachName()) != 0)
            gun->SetOwner(this, false);
    }
    XPlacedObject* muzzle = gun ? gun->GetMuzzleObject() : nullptr;
    if (!muzzle)
        return;
    const Vec3 muzzlePosition = muzzle->GetPosition();
    // A muzzle touching something within 0.1 units holds the shot back, as it would start inside
    // the obstacle.
    if (SphereTouches(muzzlePosition, 0.1f, kSphereMask))
        return;

    const Vec3 forward = muzzle->GetForwardVectorNormalized();
    Vec3 aim = GetAimPoint();
    const float distance = std::sqrt(HorizontalDistanceSq(GetPosition(), aim));
    const XItemAmmo* ammunition = gun->GetAmmunition(1);
    const float speed = ammunition ? ammunition->GetVelocity() : 0.0f;
    // Without a positive speed there is no flight time to lead by.
    const float flight = speed > 0.0f ? distance / speed : 0.0f;

    MonsterSighting sighting;
    const bool hasSighting = FindSighting(sighting);
    const float now = Now();
    if (hasSighting) {
        const bool hadAim = !m_lastAim.target.IsNull();
        // The aim lags when the target has changed, or has reappeared more than 2 units away after
        // over half a second unseen. This shot still goes to the old point and the settling time
        // starts over; m_lastAim is updated below, so the next shot uses the new place.
        if (hadAim && (m_lastAim.target != sighting.target ||
                       (now - m_lastAim.time > 0.5f && now - sighting.time < 0.1f &&
                        DistanceSquared(sighting.point, m_lastAim.point) > 4.0f))) {
            m_aimSettleTimer.Start();
            aim = m_lastAim.point;
        }
        // Leads a target seen within the last 0.4 seconds. At distance 30 and shot speed 60 the
        // flight takes 0.5 seconds, so a target moving at 4 units per second is led by 2 units.
        if (now - sighting.time < 0.4f)
            aim += sighting.velocity * flight;
    }

    Vec3 direction = (aim - muzzlePosition).Normalized();
    // More than about 21.6 degrees off the barrel, the shot leaves along the barrel instead, and
    // the wanted pitch is stored for the aim to catch up.
    if (Dot(direction, forward) < 0.93f) {
        direction = forward;
        float z = (aim - muzzlePosition).Normalized().z;
        // Within 10 units the pitch is scaled down with distance, which avoids steep tilts close
        // up: at 5 units a z of 0.4 becomes 0.2.
        if (distance / 10.0f < 1.0f)
            z *= distance / 10.0f;
        m_targetAimPitch = std::asin(std::clamp(z, -1.0f, 1.0f));
    }

    XScene* scene = XScene::Current();
    const float dolly = scene ? scene->GetCameraTuning().firstPersonDolly : 10.0f;
    Vec3 shot = muzzlePosition + direction * dolly;

    if (hasSighting) {
        XHumanoid* target = sighting.Resolve();
        const float window = MissWindow(IsLocalPlayer(target));
        // A timer that is not running counts as settled, so the shot gets no sideways error.
        const float elapsed = m_aimSettleTimer.IsRunning() ? m_aimSettleTimer.GetElapsed() : window;
        if (elapsed < window && window > 0.0f) {
            // A horizontal vector at right angles to the shot. It is flipped if necessary so that
            // the miss falls on the side the target is moving to, or facing when it stands still.
            Vec3 side(direction.y, -direction.x, 0.0f);
            side.Normalize();
            const Vec3& v = sighting.velocity;
            const Vec3 along = (std::fabs(v.x) > 0.1f || std::fabs(v.y) > 0.1f || std::fabs(v.z) > 0.1f)
                                   ? v
                                   : (target ? target->GetForwardVector() : Vec3{});
            if (Dot(side, along) < 0.0f)
                side = -side;
            // The error shrinks evenly from 0.5 to 0 over the window: after 0.2 of 0.8 seconds it
            // is 0.75 * 0.5 = 0.375. It is applied at the dolly distance from the muzzle and so
            // grows with range.
            const float miss = (1.0f - elapsed / window) * 0.5f;
            shot.x += side.x * miss;
            shot.y += side.y * miss;
        }
        m_lastAim = sighting;
    }
    FireGun(shot.x, shot.y, shot.z, hand);
    TraceMessage("monster %s fires at %.3f %.3f %.3f", GetName(), double(shot.x), double(shot.y), double(shot.z));
    m_fireRequest = false;
}

// ---- holograms -----------------------------------------------------------------------------

bool XMonster::ShootHologramPart()
{
    XHologram* hologram = GetHologramTarget();
    XHologramMgr* holograms = g_pActorHost ? g_pActorHost->GetHologramMgr() : nullptr;
    // The manager must still list the hologram; otherwise false ends the attack.
    if (!hologram || !holograms || !holograms->HasHologram(hologram))
        return false;
    // Not ready to fire is no failure: true keeps OnDestroyHologram() in its state.
    if (!CanFire())
        return true;
    XMeshObject* mesh = hologram->GetMeshObject();
    if (!mesh)
        return false;
    // A working list of plain pointers, so that parts can be struck off while the hologram keeps
    // its own.
    TArray<XDestructible*> parts;
    for (const TAutoPtr<XDestructible>& part : hologram->GetDestructibles())
        parts.Add(part.Get());
    const bool inOrder = m_aiLevel.Get() >= AI_LEVEL_3;
    const Vec3 muzzle = GetMuzzlePosition();
    while (parts.GetCount() > 0) {
        // From AI_LEVEL_3 up the parts are tried in their stored order, below that in random
        // order. Each is removed once tried, so the loop ends after at most one pass.
        const int index = inOrder ? 0 : int(NextRandom() % uint32_t(parts.GetCount()));
        XDestructible* part = parts[index];
        parts.RemoveAt(index);
        if (part->IsDestroyed() || hologram->CountsAsDestroyed(*part))
            continue;
        const auto* subMesh = XCast<XMesh>(mesh->FindSubMesh(part->GetSubmesh(), true));
        if (!subMesh)
            continue;
        const Vec3 centre = Vec3TransformCoord(subMesh->GetShared().bounds.centre, hologram->GetWorldMatrix());
        if (SightClear(muzzle, centre, hologram, this, kHologramShotMask)) {
            FireGun(centre.x, centre.y, centre.z, 1);
            // One shot per call; the next part waits for a later update.
            return true;
        }
    }
    return false;
}
