/*
 * Runs a gun that finds a player, turns towards them and fires until they are out of range, dead
 * or long unseen. Animations carry the cycle: finding a target plays the activate sequence, whose
 * end starts the attack, and losing it plays the deactivate sequence, whose end returns to the
 * search. While attacking, the aim code sets desired angles, and each Update moves the current
 * ones towards them at the turn rate, with fire held until the yaw has nearly caught up. m_engaged
 * is set when the attack starts and cleared when the target is given up, and it gates both damage
 * and the attack updates.
 */
#include "game/enemies/XTurret.h"

#include "anim/XAnimController.h"
#include "anim/XAnimSequence.h"
#include "anim/XSkeleton.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XQuaternion.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "game/items/XItemAmmo.h"
#include "objects/TTraitTable.h"
#include "objects/XTraitObjectAttributes.h"
#include "physics/XSceneGraph.h"
#include "render/XMeshObject.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kHalfTurn = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

// Anything that is not an XTargetObject has no death to report and counts as not dead.
bool IsDeadTarget(const XPlacedObject* object)
{
    const auto* target = XCast<XTargetObject>(object);
    return target && target->IsDead();
}

} // namespace

QDV_EVENT_TABLE(XTurret, XCombatant,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_END, &XTurret::OnSequenceEnd)),
    QDV_ON_STATE(STATE_SEARCH, &XTurret::OnSearch),
    QDV_ON_STATE(STATE_ATTACK, &XTurret::OnAttack))

XTurret::XTurret()
{
    SetTraitDefaults();
}

XTurret::~XTurret() = default;

const XTraitAttributeLink& XTurret::ClassTraits()
{
    using C = XTurret;
    // Turn rate and fire range are in degrees and converted where used, while the rotation
    // threshold is compared directly with a difference in radians: 0.01 is a little over half a
    // degree. The table is static because the function returns a reference into it.
    static const TTraitTable traits{XCombatant::ClassTraits(),
        XboolTraitAttribute{"Turret.Allow Yaw Rotation", &C::m_allowYaw, true},
        XboolTraitAttribute{"Turret.Allow Pitch Rotation", &C::m_allowPitch, true},
        XboolTraitAttribute{"Turret.Intermitent Fire", &C::m_intermittentFire, false},
        XboolTraitAttribute{"Turret.Intermitent Fire.Start On", &C::m_intermittentStartOn, true},
        TDefaultTraitAttributes{"Turret.Pivot Bone Yaw", &C::m_pivotYaw, ""},
        TDefaultTraitAttributes{"Turret.Pivot Bone Pitch", &C::m_pivotPitch, ""},
        TDefaultTraitAttributes{"Turret.Acquisition Range", &C::m_acquisitionRange, 100.0f},
        TDefaultTraitAttributes{"Turret.Rotation Turn Rate", &C::m_turnRate, 90.0f},
        TDefaultTraitAttributes{"Turret.No Sight Sleep Time", &C::m_noSightSleepTime, 20.0f},
        TDefaultTraitAttributes{"Turret.No Sight Fire Time", &C::m_noSightFireTime, 10.0f},
        TDefaultTraitAttributes{"Turret.Angular Fire Range", &C::m_angularFireRange, 10.0f},
        XboolTraitAttribute{"Turret.Animated Turn", &C::m_animatedTurn, false},
        TDefaultTraitAttributes{"Turret.Animated Turn.Hysteresis Time", &C::m_turnHysteresisTime, 0.75f},
        TDefaultTraitAttributes{"Turret.Animated Turn.Rotation Threshold", &C::m_turnThreshold, 0.01f},
        TDefaultTraitAttributes{"Turret.Intermittent Fire.Period", &C::m_intermittentPeriod, 2.0f},
        TDefaultTraitAttributes{"Turret.Num Inaccurate Shots", &C::m_inaccurateShots, 2},
    };
    return traits.Link();
}

// ---- the object model ----------------------------------------------------------------------

void XTurret::Activate()
{
    XCombatant::Activate();
    FindPivotBones();
    XGunSimple::EquipCombatant(*this);
    m_desiredYaw = m_desiredPitch = m_currentYaw = m_currentPitch = 0.0f;
    SetTurretTarget(nullptr);
    SetState(STATE_SEARCH, false);
    m_engaged = false;
}

void XTurret::Reset(bool keepVisibility)
{
    XCombatant::Reset(keepVisibility);
    m_desiredYaw = m_desiredPitch = m_currentYaw = m_currentPitch = 0.0f;
    // Forgetting the marker lets GetTargetPoint look for the attachment again.
    m_sightMarker = XObjectHandle();
    SetVisible(true);
    // The old target is still set at this point; the first search update clears it.
    SetState(STATE_SEARCH, false);
}

void XTurret::Update()
{
    XCombatant::Update();
    // Runs in each state, and the desired angles are not cleared when a target is lost, so the
    // turret carries on to its last aim while it deactivates or searches.
    UpdatePivotBones();
}

void XTurret::AddFrameState(XFrameHasher& hasher) const
{
    XCombatant::AddFrameState(hasher);
    hasher.AddBool(m_engaged);
    hasher.AddBool(m_fireWindow);
    hasher.AddI32(m_shotsFired);
    hasher.AddFloat(m_desiredYaw);
    hasher.AddFloat(m_desiredPitch);
    hasher.AddFloat(m_currentYaw);
    hasher.AddFloat(m_currentPitch);
    // The id stands for the target, since an address could differ between two otherwise equal
    // runs.
    hasher.AddU32(m_target.GetId());
}

bool XTurret::HasFireAnimation() const
{
    const XMeshObject* mesh = GetMeshObject();
    return mesh && mesh->FindAnimSequence(XAnimId("Fire"));
}

void XTurret::FindPivotBones()
{
    // Bones are looked up by the names in the traits at activation. Without a skeleton the indices
    // stay as they were.
    XMeshObject* mesh = GetMeshObject();
    XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    if (!skeleton)
        return;
    m_yawBone = skeleton->FindBone(m_pivotYaw.Get().GetText());
    m_pitchBone = skeleton->FindBone(m_pivotPitch.Get().GetText());
}

bool XTurret::TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount)
{
    // Hits do nothing before the attack starts or once the target has been given up.
    return m_engaged && XCombatant::TakeDamage(source, hit, amount);
}

bool XTurret::CanFire()
{
    // Only yaw is compared, so a pitch that is still catching up does not hold fire. The default
    // of 10 degrees is about 0.175 radians.
    return XCombatant::CanFire() && std::fabs(m_desiredYaw - m_currentYaw) < m_angularFireRange * kDegreesToRadians;
}

// Leaves out untouched on failure, which is why the aiming code first fills it with the turret's
// own position.
bool XTurret::GetMuzzlePosition(Vec3& out) const
{
    XGun* gun = GetGun();
    XPlacedObject* muzzle = gun ? gun->GetMuzzleObject() : nullptr;
    if (!muzzle)
        return false;
    out = muzzle->GetPosition();
    return true;
}

Vec3 XTurret::GetTargetPoint() const
{
    auto* marker = m_sightMarker.ResolveAs<XPlacedObject>();
    // The lookup runs only while no marker is stored. A stored one that no longer exists is not
    // replaced until Reset, and the muzzle serves in its place.
    if (!marker && m_sightMarker.IsNull()) {
        marker = FindAttachment("LOS");
        const_cast<XTurret*>(this)->m_sightMarker = XObjectHandle::Of(marker);
    }
    if (marker)
        return marker->GetPosition();
    Vec3 muzzle;
    if (GetMuzzlePosition(muzzle))
        return muzzle;
    return XCombatant::GetTargetPoint();
}

// ---- targets -------------------------------------------------------------------------------

void XTurret::SetTurretTarget(XPlacedObject* target)
{
    // The handle kept here and the combatant's own target must change together, so targets are set
    // through this method.
    m_target = XObjectHandle::Of(target);
    if (target)
        SetTarget(target);
    else
        ClearTarget();
}

// Null stands for the current target. A target exactly at the range counts as outside it.
bool XTurret::IsTargetInRange(XPlacedObject* object) const
{
    if (!object)
        object = GetTurretTarget();
    if (!object)
        return false;
    const float range = m_acquisitionRange;
    return (object->GetPosition() - GetPosition()).LengthSquared() < range * range;
}

bool XTurret::HasLineOfSight(XPlacedObject* object) const
{
    if (!object)
        object = GetTurretTarget();
    // A turret without a muzzle has no line of sight, and therefore finds no target.
    Vec3 muzzle;
    if (!object || !GetMuzzlePosition(muzzle))
        return false;
    XScene* scene = XScene::Current();
    XSceneGraph* graph = scene ? scene->GetSceneGraph() : nullptr;
    if (!graph)
        return false;
    XLineOfSightFilter filter;
    filter.target = object;
    filter.ignored = const_cast<XTurret*>(this);
    filter.groupMask = kSightMask;
    // Sight of either the target point or the position is enough; the second ray is cast only when
    // the first fails.
    return graph->RayCastBetween(muzzle, object->GetTargetPoint(), filter, nullptr) ||
           graph->RayCastBetween(muzzle, object->GetPosition(), filter, nullptr);
}

void XTurret::SearchForTarget()
{
    // The state stays STATE_SEARCH until the activate sequence ends, so this runs again on each
    // update until then and picks the target afresh.
    SetTurretTarget(nullptr);
    const XTeam* players = g_pParty ? g_pParty->FindTeam(0) : nullptr;
    if (!players)
        return;
    for (XCombatant* member : players->GetMembers()) {
        // Takes the first member in team order who qualifies, not the nearest. The ray casts come
        // last, after the cheaper tests.
        if (member && IsTargetInRange(member) && !member->IsDead() && HasLineOfSight(member)) {
            SetTurretTarget(member);
            PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_ACTIVATE));
            return;
        }
    }
}

// ---- aiming --------------------------------------------------------------------------------

void XTurret::ComputeAimAngles(XPlacedObject* object)
{
    if (!object)
        object = GetTurretTarget();
    if (!object)
        return;
    const Vec3 aim = object->GetTargetPoint() - Vec3(0.0f, 0.0f, 1.0f);
    Vec3 muzzle = GetPosition();
    GetMuzzlePosition(muzzle);
    Mat4 frame = GetWorldMatrix();
    Vec3 translation = frame.GetTranslation();
    // Measuring from the muzzle's height, but on the turret's own axis, gives an aim point level
    // with the muzzle a pitch of 0.
    translation.z = muzzle.z;
    frame.SetTranslation(translation);
    if (m_allowYaw) {
        Mat4 inverse;
        if (Mat4::Inverse(inverse, frame)) {
            const Vec3 local = Vec3TransformCoord(aim, inverse);
            const float length = std::sqrt(local.x * local.x + local.y * local.y);
            // Straight above or below the pivot there is no direction to turn to.
            if (length > 0.0f) {
                const float y = std::clamp(local.y / length, -1.0f, 1.0f);
                // Yaw 0 looks along the local -y axis and the sign follows x: an offset of (0, -5)
                // gives 0, (3, 0) gives 1.57, (-3, 0) gives -1.57 and (0, 5) a half turn.
                m_desiredYaw = (local.x >= 0.0f ? 1.0f : -1.0f) * std::acos(-y);
            }
        }
    } else {
        m_desiredYaw = 0.0f;
    }
    if (m_allowPitch) {
        Mat4 turned = frame;
        // Turning the frame by the desired yaw first brings the aim point into the y-z plane, so
        // that pitch is pure elevation. Using the desired yaw means pitch does not wait for the
        // turret to come round.
        turned.RotateZ(m_desiredYaw);
        Mat4 inverse;
        if (Mat4::Inverse(inverse, turned)) {
            const Vec3 local = Vec3TransformCoord(aim, inverse);
            // A level aim point gives acos(0) less a quarter turn, which is 0. One as high as it
            // is far, y -3 and z 3, gives 0.785 - 1.571 = -0.785, so looking up is negative.
            const float length = std::sqrt(local.y * local.y + local.z * local.z);
            if (length > 0.0f)
                m_desiredPitch = std::acos(std::clamp(local.z / length, -1.0f, 1.0f)) - kHalfPi;
        }
    } else {
        m_desiredPitch = 0.0f;
    }
}

// Gives 0 when there is no gun or ammunition, which LeadPoint takes as no lead.
float XTurret::AmmoVelocity() const
{
    XGun* gun = GetGun();
    const XItemAmmo* ammo = gun ? gun->GetAmmunition(1) : nullptr;
    return ammo ? ammo->GetVelocity() : 0.0f;
}

Vec3 XTurret::LeadPoint(const Vec3& point, const Vec3& velocity, float distance, float ammoVelocity)
{
    // Written as a negation so that NaN is caught along with zero and negative speeds before the
    // division.
    if (!(ammoVelocity > 0.0f))
        return point;
    // The flight time comes from the present distance: 20 units at a speed of 40 take 0.5, so a
    // target moving at 6 is led by 3.
    return point + velocity * (distance / ammoVelocity);
}

Vec3 XTurret::GetAimPoint() const
{
    XPlacedObject* target = GetTurretTarget();
    if (!target)
        return Vec3();
    Vec3 muzzle = GetPosition();
    GetMuzzlePosition(muzzle);
    // A gun that cannot yaw shoots straight ahead wherever the target is, so neither lead nor
    // deliberate miss applies.
    if (!m_allowYaw)
        return muzzle + GetForwardVectorNormalized() * 10.0f;
    Vec3 point = target->GetTargetPoint();
    if (!m_allowPitch)
        point.z = muzzle.z;
    const Vec3 velocity = target->GetVelocity();
    point = LeadPoint(point, velocity, (point - muzzle).Length(), AmmoVelocity());
    const int inaccurate = m_inaccurateShots;
    // The first shots fall behind a moving target by a shrinking share of its speed. With 2
    // inaccurate shots and a speed of 6 they are set back by 6 and then 3, and the third goes to
    // the lead point. A count of 0 skips the division.
    if (m_shotsFired < inaccurate) {
        Vec3 d = velocity.LengthSquared() > 0.0f ? velocity.Normalized() : Vec3();
        float m = velocity.Length();
        // A normalised vector has at least one component above 0.5, so this holds only for the
        // zero vector of a target at rest. The miss then lies along the turret's own forward.
        if (std::fabs(d.x) <= 0.1f && std::fabs(d.y) <= 0.1f && std::fabs(d.z) <= 0.1f) {
            d = GetForwardVectorNormalized();
            m = kStandingMiss;
        }
        point = point - d * (m * (1.0f - float(m_shotsFired) / float(inaccurate)));
    }
    return point;
}

float XTurret::StepAngle(float current, float desired, float step, bool wrap)
{
    const float delta = desired - current;
    if (wrap && (desired >= 0.0f) != (current >= 0.0f) && std::fabs(delta) > kHalfTurn)
        current = -current;
    if (std::fabs(delta) > 0.000001f) {
        // Taking the smaller of gap and step lets the last move land on the goal: from 0 to 0.5
        // with a step of 0.2 goes 0.2, 0.4, 0.5.
        const float move = std::min(std::fabs(delta), std::fabs(step));
        current += delta > 0.0f ? move : -move;
        current = std::clamp(current, -kTwoPi, kTwoPi);
    }
    return current;
}

void XTurret::UpdatePivotBones()
{
    // The angles turn with or without bones: aiming and firing follow them either way.
    const float step = m_turnRate * kDegreesToRadians * FrameStep();
    // Taken before the angles move, so the animation choice below sees the gap this update started
    // with.
    const float delta = m_desiredYaw - m_currentYaw;
    m_currentYaw = StepAngle(m_currentYaw, m_desiredYaw, step, true);
    m_currentPitch = StepAngle(m_currentPitch, m_desiredPitch, step, false);

    XAnimController* controller = GetAnimController();
    if (m_animatedTurn && !IsDead() && controller) {
        const bool idle = controller->IsPlayingIdle();
        // Two thresholds prevent flicker: a shuffle starts above the full threshold, the idle
        // returns at or below half of it, and both wait out the hysteresis time. With 0.01, a gap
        // of 0.007 keeps whatever is playing.
        if (idle && std::fabs(delta) > m_turnThreshold) {
            if (m_turnTimer.HasElapsed(m_turnHysteresisTime)) {
                XAnimArgs shuffle(ANIM_CLASS_MOVE, delta > 0.0f ? ANIM_SEQ_SHUFFLEL : ANIM_SEQ_SHUFFLER);
                shuffle.m_priority = 1;
                shuffle.m_resume = true;
                shuffle.m_resumePosition = -1.0f;
                PlayAnimationArgs(shuffle);
                m_turnTimer.Start();
            }
        } else if (!idle && std::fabs(delta) <= m_turnThreshold * 0.5f && m_turnTimer.HasElapsed(m_turnHysteresisTime)) {
            m_turnTimer.Start();
            XAnimArgs rest(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE);
            rest.SetBlend(0.1f, true);
            PlayAnimationArgs(rest);
        }
    }

    XMeshObject* mesh = GetMeshObject();
    XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    // Without a yaw bone the pitch bone is left alone as well.
    if (!skeleton || m_yawBone < 0)
        return;
    const Quaternion yaw = QuaternionRotationAxis(Vec3(0, 0, 1), m_currentYaw);
    const Quaternion pitch = QuaternionRotationAxis(Vec3(1, 0, 0), m_currentPitch);
    // One bone that serves both pivots gets a single combined rotation.
    if (m_pitchBone == m_yawBone) {
        Quaternion both;
        QuaternionMultiply(both, yaw, pitch);
        skeleton->RotateBone(m_yawBone, both);
        return;
    }
    skeleton->RotateBone(m_yawBone, yaw);
    if (m_pitchBone >= 0)
        skeleton->RotateBone(m_pitchBone, pitch);
}

// ---- states --------------------------------------------------------------------------------

bool XTurret::OnSearch(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        StopAllAnimations();
        // At speed 0 the activate sequence holds its first frame as a resting pose. If it ran to
        // its end, OnSequenceEnd would start the attack without a target having been found.
        XAnimArgs rest(ANIM_CLASS_MOVE, ANIM_SEQ_ACTIVATE);
        rest.m_startPosition = 0.0f;
        rest.m_speed = 0.0f;
        rest.m_speedJitter = 0.0f;
        PlayAnimationArgs(rest);
    } else if (event.message == MESSAGE_STATE_UPDATE) {
        SearchForTarget();
    }
    return false;
}

bool XTurret::OnSequenceEnd(XSceneEvent& event)
{
    const auto* sequence = static_cast<const XAnimSequence*>(event.argument);
    // An event without a sequence becomes ANIM_SEQ_NONE, which changes no state.
    const int seq = sequence ? sequence->GetSequence() : ANIM_SEQ_NONE;
    if (seq == ANIM_SEQ_ACTIVATE)
        SetState(STATE_ATTACK, false);
    else if (seq == ANIM_SEQ_DEACTIVATE)
        SetState(STATE_SEARCH, false);
    return true;
}

void XTurret::FireAt(const Vec3& point)
{
    FireGun(point.x, point.y, point.z, 1);
}

bool XTurret::OnAttack(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        // Started again on each update with sight, so it measures the time since the target was
        // last seen.
        m_sightTimer.Start();
        // Each new attack begins with the inaccurate shots again.
        m_shotsFired = 0;
        m_engaged = true;
        XAnimArgs rest(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE);
        rest.SetBlend(0.1f, true);
        PlayAnimationArgs(rest);
        m_turnTimer.Start();
        if (m_intermittentFire) {
            m_intermittentTimer.Start();
            m_fireWindow = m_intermittentStartOn;
        }
        return false;
    }
    // After the target is given up, this state lasts until the deactivate sequence ends. Without
    // the m_engaged test, each update until then would start that sequence again.
    if (event.message != MESSAGE_STATE_UPDATE || !m_engaged)
        return false;
    if (m_intermittentFire && m_intermittentTimer.HasElapsed(m_intermittentPeriod)) {
        m_intermittentTimer.Start();
        // Fire is allowed for one period and held for the next.
        m_fireWindow = !m_fireWindow;
    }
    XPlacedObject* target = GetTurretTarget();
    if (target && IsTargetInRange(target) && !m_sightTimer.HasElapsed(m_noSightSleepTime) && !IsDeadTarget(target)) {
        // Comes before the sight test, so the turret goes on tracking a target it cannot see.
        ComputeAimAngles(target);
        // With the defaults, an unseen target may still be shot at until the timer reaches 10, and
        // is then only tracked until 20, when the condition above fails.
        if (HasLineOfSight(target))
            m_sightTimer.Start();
        else if (!m_sightTimer.IsRunningWithin(m_noSightFireTime))
            return false;
        if (CanFire() && (!m_intermittentFire || m_fireWindow)) {
            FireAt(GetAimPoint());
            ++m_shotsFired;
            // With animated turning the fire sequence is left out, so it does not compete with the
            // shuffles.
            if (!m_animatedTurn && HasFireAnimation()) {
                StopAllAnimations();
                XAnimArgs fire("Fire");
                fire.SetBlend(0.1f, true);
                PlayAnimationArgs(fire);
                XAnimArgs rest(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE);
                rest.SetBlend(0.1f, true);
                // Queued so that the idle follows the fire sequence instead of cutting it off.
                rest.m_queue = true;
                PlayAnimationArgs(rest);
            }
        }
        return false;
    }
    // STATE_SEARCH is not set here; it follows when the deactivate sequence ends.
    StopAllAnimations();
    SetTurretTarget(nullptr);
    PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_DEACTIVATE));
    m_engaged = false;
    return true;
}
