/*
 * Keeps a humanoid's stance, gun hand, winged jumps, pickups and item levels, respawn placement
 * and replicated state. Jumps, drops, raises and hand switches are requested by raising an event
 * on self; the handler starts a sequence, and OnSequenceEnd carries the action on when that
 * sequence ends. m_stance and m_leftHand select the animation ids, so a change to either needs
 * BuildAnimationSet before the stored ids match. m_actionLock marks a drop, raise or ground switch
 * in progress, while m_wingsOpen, m_landing and m_reJumpCount follow a jump until ClearWingState
 * ends it.
 */
#include "game/actors/XHumanoid.h"

#include "camera/XAreaPositions.h"

#include "anim/XAnimController.h"
#include "anim/XAnimSequence.h"
#include "anim/XSkeleton.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XGun.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "objects/TTraitTable.h"
#include "objects/XTraitObjectAttributes.h"
#include "render/XMeshObject.h"
#include "scene/XAttachmentPoint.h"
#include "scene/XParticleEffector.h"
#include "scene/XPlacedItem.h"
#include "scene/XScene.h"
#include "scene/XSceneHost.h"
#include "scene/XSceneMeshView.h"

#include <cmath>

XHumanoid::XHumanoid()
{
    SetTraitDefaults();
    // The id has no sequence name yet; BuildAnimationSet adds it once the sequence can be found.
    m_idleId.Set(ANIM_CLASS(m_stance), ANIM_SEQ_IDLE, m_leftHand, nullptr);
}

XHumanoid::~XHumanoid()
{
    // The party's member list holds plain pointers, which ChooseRespawnPoint follows, so the
    // humanoid must leave it before it is gone.
    if (g_pParty)
        g_pParty->Forget(this);
}

const XTraitAttributeLink& XHumanoid::ClassTraits()
{
    using C = XHumanoid;
    // Built once, on the first call, and shared by all humanoids. It starts from the combatant's
    // own traits, and the last value of an entry is its default.
    static const TTraitTable traits{XCombatant::ClassTraits(),
        TDefaultTraitAttributes{"Jump.Max Angle", &C::m_jumpMaxAngle, 90.0f},
        TDefaultTraitAttributes{"Jump.Min Angle", &C::m_jumpMinAngle, 40.0f},
        TDefaultTraitAttributes{"Jump.Stationary Speed", &C::m_jumpStationarySpeed, 5.0f},
        TDefaultTraitAttributes{"Jump.Speed Modifier", &C::m_jumpSpeedModifier, 0.35f},
        TDefaultTraitAttributes{"Jump.Gravity Modifier", &C::m_jumpGravityModifier, 1.0f},
        TDefaultTraitAttributes{"Jump.In Air Re-Jump Window", &C::m_reJumpWindow, 0.2f},
        TDefaultTraitAttributes{"Jump.In Air Re-Jump Window Increment", &C::m_reJumpWindowIncrement, 0.05f},
        TDefaultTraitAttributes{"Jump.Landing Radius", &C::m_landingRadius, 0.5f},
        TDefaultTraitAttributes{"Jump.Drift Repel Factor", &C::m_driftRepelFactor, 1.0f},
        TDefaultTraitAttributes{"Jump.Drift Repel Max Time", &C::m_driftRepelMaxTime, 1.0f},
        XboolTraitAttribute{"Actor.Each Hand Has Gun", &C::m_eachHandHasGun, false},
        TDefaultTraitAttributes{"Hologram.Location Offset", &C::m_hologramOffset, Vec3{}},
        TDefaultTraitAttributes{"Hologram.Jump Location Offset.Horizontal", &C::m_hologramJumpOffsetHorizontal, 0.0f},
        TDefaultTraitAttributes{"Hologram.Jump Location Offset.Vertical", &C::m_hologramJumpOffsetVertical, 0.0f},
    };
    return traits.Link();
}

QDV_EVENT_TABLE(XHumanoid, XCombatant,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_END, &XHumanoid::OnSequenceEnd),
        QDV_ON_MESSAGE(MESSAGE_HUMANOID_DROP, &XHumanoid::OnDrop),
        QDV_ON_MESSAGE(MESSAGE_HUMANOID_RAISE, &XHumanoid::OnRaise),
        QDV_ON_MESSAGE(MESSAGE_HUMANOID_SWITCH, &XHumanoid::OnSwitch),
        QDV_ON_MESSAGE(MESSAGE_HUMANOID_JUMP, &XHumanoid::OnJump),
        QDV_ON_MESSAGE(MESSAGE_WEAPON_SWITCH, &XHumanoid::OnWeaponSwitch)),
    QDV_ON_STATE_MESSAGES(STATE_DEATH,
        QDV_ON_MESSAGE(MESSAGE_STATE_ENTER, &XHumanoid::OnDeathNotify)))

// ---- the object model ----------------------------------------------------------------------

void XHumanoid::Activate()
{
    XCombatant::Activate();
    // A humanoid whose data names an ammunition item carries a simple gun of it, made once its
    // gun attachments stand.
    const char* ammunition = GetAmmunitionItemName();
    if (ammunition && *ammunition)
        XGunSimple::EquipCombatant(*this);
    UpdateGunVisibility();
}

void XHumanoid::PostUpdate()
{
    XCombatant::PostUpdate();
    // The placed object's post-update leaves a humanoid's attachments to it: they are placed
    // at its bones, which its own update has just posed.
    if (!GetParent())
        UpdateAttachments();
}

void XHumanoid::ResetBody()
{
    m_directionClass = DIR_FORWARD;
    m_bodyHeadingOffset = 0.0f;
    XMeshObject* mesh = GetMeshObject();
    if (XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr) {
        const Quaternion identity;
        // The skeleton keeps separate rotations for the third person and first person poses, so
        // both are set back.
        for (bool firstPerson : {false, true}) {
            skeleton->SetTwistRotation(identity, firstPerson);
            skeleton->SetUpperControlRotation(identity, firstPerson);
        }
    }
}

// Order matters here. Stance and hand go back first, so that BuildAnimationSet later makes ids for
// a standing, right-handed humanoid, and the aim and shuffle headings are read after the base
// reset. The idle is started through XActorObject directly, because the override in this class
// would also clear the wing state and play m_idleId.
void XHumanoid::Reset(bool keepVisibility)
{
    m_stance = STANCE_STAND;
    m_previousStance = STANCE_STAND;
    ResetHand();
    XCombatant::Reset(keepVisibility);
    ResetBody();
    m_actionLock = false;
    m_snapAmount = 0.0f;
    m_snapRequested = m_snapActive = m_snapFinished = m_snapUp = m_snapSettled = false;
    m_wingsOpen = m_landing = m_reJumpRefused = false;
    m_reJumpCount = 0;
    m_flightDirection = Vec3{};
    m_flightSpeed = 0.0f;
    m_driftTimer.Reset();
    SetLightEnvironmentByName("Default");
    BuildAnimationSet();
    m_shuffleThreshold = kShuffleThreshold;
    m_shuffleActive = false;
    m_aimPitch = m_targetAimPitch = 0.0f;
    m_aimHeading = m_shuffleHeading = GetHeading();
    XActorObject::PlayIdleAnimation(0.0f, false);
    SetVisible(true);
}

bool XHumanoid::IsInView() const
{
    const XTeam* team = GetTeam();
    if (!team)
        return false;
    XCombatZone* zone = team->GetZone();
    // A team in the host's current combat zone counts as in view whatever the base test says. The
    // null test on the zone keeps a team without a zone from matching a host that has no current
    // zone.
    if (zone && g_pActorHost && zone == g_pActorHost->GetCurrentCombatZone())
        return true;
    return XCombatant::IsInView();
}

void XHumanoid::SetupPrimitives()
{
    XCombatant::SetupPrimitives();
    if (IsShown())
        SubmitSecondaryMesh();
}

void XHumanoid::SetSecondaryMesh(XMeshObject* mesh)
{
    m_secondaryMesh.Reset(mesh);
}

bool XHumanoid::SubmitSecondaryMesh()
{
    // In the shadow pass a humanoid that casts no shadows submits nothing, and the false result
    // tells the caller that nothing was drawn.
    if (!m_secondaryMesh || (XSceneMeshView::IsShadowPass() && !CastsShadows()))
        return false;
    XMeshDrawRequest request;
    request.fade = GetFadeAlpha();
    request.exemptFromOcclusion = IgnoresOccluders();
    return XSceneMeshView::DrawMeshObject(this, *m_secondaryMesh, GetPoseMatrix(), request);
}

bool XHumanoid::SetVisible(bool visible, bool force)
{
    const bool changed = XCombatant::SetVisible(visible, force);
    // Runs only on a real change from hidden to shown, so repeated calls leave the attached
    // objects as they are.
    if (changed && visible && GetMeshObject())
        UpdateAttachmentVisibility();
    return changed;
}

void XHumanoid::UpdateAttachmentVisibility()
{
    for (XPlacedObject* attached : GetAttachedObjects()) {
        const XAttachmentPoint* point = attached->GetAttachmentPoint();
        // An object without an attachment point counts as shown. One on a point that is not
        // visible stays hidden even while the humanoid itself is visible.
        const bool shown = !point || point->GetVisibility() == XAttachmentPoint::VISIBILITY_VISIBLE;
        attached->SetVisible(IsVisible() && shown, false);
    }
}

void XHumanoid::Teleport(const Mat4& matrix)
{
    XCombatant::Teleport(matrix);
    // Both headings are kept apart from the placement, so without this they would still hold the
    // heading from before the teleport.
    m_aimHeading = m_shuffleHeading = GetHeading();
}

void XHumanoid::Stop()
{
    SetMoveSpeed(0.0f);
}

// Judged by the sequence the controller holds, not by speed: any sequence numbered from
// ANIM_SEQ_WALKS to ANIM_SEQ_BACKF counts as moving. Code that stops or replaces the animation can
// therefore change the answer for tests that come after it.
bool XHumanoid::IsMoving() const
{
    const XAnimController* controller = GetAnimController();
    if (!controller)
        return false;
    const XAnimSequence* sequence = controller->GetSequence();
    return sequence && sequence->GetSequence() >= ANIM_SEQ_WALKS && sequence->GetSequence() <= ANIM_SEQ_BACKF;
}

void XHumanoid::PlayIdleAnimation(float blendTime, bool stopFirst)
{
    XActorObject::PlayIdleAnimation(blendTime, stopFirst);
    ResetBody();
    // Has to be tested before ClearWingState, which drops m_wingsOpen; the gun would otherwise
    // miss its closing animation.
    if (m_wingsOpen)
        CloseWings();
    ClearWingState(true);
}

void XHumanoid::PlayIdleArgs()
{
    XAnimArgs args(m_idleId);
    args.m_loopCount = 0;
    args.m_maskSlot = 0;
    args.m_maskKind = 0;
    PlayAnimationArgs(args);
}

void XHumanoid::ResumeIdle()
{
    BuildAnimationSet();
    PlayIdleArgs();
}

Vec3 XHumanoid::GetTargetPoint() const
{
    const XMeshObject* mesh = GetMeshObject();
    const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    Vec3 point;
    if (skeleton && skeleton->GetNamedBone(XNamedBones::kHead3P) >= 0) {
        point = skeleton->GetHeadPosition();
    } else {
        point = GetPosition();
        point.z = GetHeight() - 0.5f;
    }
    return point + GetForwardVector() * 0.5f;
}

// Shows the gun of the hand named by m_leftHand, or both when m_eachHandHasGun is set. It reads
// the flag at the time of the call, which is why FlipHand calls it after turning the flag over.
void XHumanoid::UpdateGunVisibility()
{
    EnableAttachment("Gun_third_l", m_leftHand || m_eachHandHasGun, nullptr);
    EnableAttachment("Gun_third_r", !m_leftHand || m_eachHandHasGun, nullptr);
}

void XHumanoid::ResetHand()
{
    m_leftHand = false;
}

// The ids are keyed by stance, so the set is rebuilt along with it. No animation is started here;
// the callers see to that.
void XHumanoid::SetStance(int stance)
{
    m_stance = stance;
    BuildAnimationSet();
}

void XHumanoid::SetRank(int column, int rank)
{
    if (column >= 0 && column < kRankColumns)
        m_ranks[column] = rank;
}

int XHumanoid::GetRank(int column) const
{
    return (column >= 0 && column < kRankColumns) ? m_ranks[column] : 0;
}

// ---- the animation set ---------------------------------------------------------------------

void XHumanoid::BuildAnimationSet()
{
    const ANIM_CLASS stance = ANIM_CLASS(m_stance);
    m_idleId.Set(stance, ANIM_SEQ_IDLE, m_leftHand, nullptr);
    if (const XAnimSequence* idle = FindAnimation(m_idleId))
        m_idleId.SetName(idle->GetName());
    for (int i = 0; i < kMoveEntries; ++i) {
        m_moveIds[i].Set(stance, ANIM_SEQ(ANIM_SEQ_WALKS + i), m_leftHand, nullptr);
        // Zeroed first, so a move that has no sequence for this stance and hand keeps a speed of 0
        // rather than that of the previous set.
        m_groundSpeeds[i] = 0.0f;
        const XAnimSequence* sequence = FindAnimation(m_moveIds[i]);
        if (!sequence)
            continue;
        float duration = sequence->GetDuration();
        // Keeps the division below from dividing by zero.
        if (duration <= 0.0f)
            duration = kMinAnimDuration;
        m_moveIds[i].SetName(sequence->GetName());
        // Speed over ground is the distance the sequence moves its root divided by its duration,
        // times its playing speed: 3 units in 1.5 seconds at speed 1 give 2 units per second.
        m_groundSpeeds[i] = sequence->GetRootMotion().Length() / duration * sequence->GetSpeed();
    }
    XAnimId snap;
    snap.Set(stance, ANIM_SEQ_SNAP, m_leftHand, nullptr);
    // A stance without a snap sequence leaves the earlier transition time in place.
    if (const XAnimSequence* sequence = FindAnimation(snap))
        m_snapTransitionTime = sequence->GetDuration();
}

// Uses the stance and hand as they are at the call. OnDrop depends on this: it plays the drop with
// the stance the humanoid still has, and the new stance is set only when that sequence ends.
void XHumanoid::PlayStanceAnim(ANIM_SEQ seq, int maskSlot, int maskKind)
{
    XAnimArgs args;
    args.m_id.Set(ANIM_CLASS(m_stance), seq, m_leftHand, nullptr);
    args.m_priority = 1;
    args.m_resumePosition = -1.0f;
    args.m_resume = false;
    args.m_maskSlot = maskSlot;
    args.m_maskKind = maskKind;
    PlayAnimationArgs(args);
}

// ---- jumps ---------------------------------------------------------------------------------

Vec3 XHumanoid::JumpDirection(const Vec3& v, float speed, float fastSpeed, float maxAngle, float minAngle)
{
    // A velocity this small has no usable direction, and dividing by its length could divide by
    // zero, so the jump goes straight up.
    if (std::fabs(v.x) <= 0.1f && std::fabs(v.y) <= 0.1f && std::fabs(v.z) <= 0.1f)
        return Vec3{0.0f, 0.0f, 1.0f};
    const float length = v.Length();
    const Vec3 d = v * (1.0f / length);
    // Without a fast speed the jump counts as one at full speed, never a division by zero.
    const float full = 0.999f * fastSpeed;
    const float t = full > 0.0f ? speed / full : 1.0f;
    // Blends from the maximum angle at rest to the minimum at full speed, in degrees turned to
    // radians. With 90 and 40 at half of full speed the angle is 65 degrees; for a level velocity
    // along x that gives (1, 0, 2.14), normalized to about (0.42, 0, 0.91).
    const float angle = ((1.0f - t) * maxAngle + t * minAngle) * 0.017453292f;
    Vec3 direction{d.x, d.y, std::tan(angle)};
    direction.Normalize();
    return direction;
}

bool XHumanoid::RequestJump(const XUpgradeValue* upgrade)
{
    // One jump is the base that an upgrade may change. The count includes the first jump, so an
    // allowance of 2 means one re-jump.
    const int allowed = upgrade ? upgrade->Apply(1) : 1;
    if (m_reJumpCount >= allowed)
        return false;
    if (m_reJumpCount > 0) {
        // A re-jump is accepted only while the flight direction is close to level, and the window
        // narrows with each one: 0.2 for the first re-jump and 0.15 for the second with the
        // default traits. A mistimed request sets m_reJumpRefused, which refuses the later ones as
        // well until the wing state is cleared.
        const float window = m_reJumpWindow - m_reJumpWindowIncrement * float(m_reJumpCount - 1);
        if (window < std::fabs(m_flightDirection.z) || m_reJumpRefused) {
            m_reJumpRefused = true;
            return false;
        }
    }
    RaiseEventOnSelf(MESSAGE_HUMANOID_JUMP, nullptr, false, nullptr, 0.0f);
    return true;
}

bool XHumanoid::OnJump(XSceneEvent&)
{
    m_wingsOpen = true;
    m_landing = false;
    m_shuffleActive = false;
    StopAllAnimations();
    m_lastFlightTime = g_pActorHost ? g_pActorHost->GetGameTime() : 0.0f;
    m_flightSpeed = m_groundSpeed;
    m_flightDirection = JumpDirection(GetVelocity(), m_groundSpeed, GetGroundSpeed(m_directionClass + 2),
                                      m_jumpMaxAngle, m_jumpMinAngle);
    // The count still holds the jumps made before this one, so 0 means a take-off from the ground
    // and anything else a re-jump. It may be raised only after the gun has chosen its animation by
    // the same test.
    PlayStanceAnim(m_reJumpCount != 0 ? ANIM_SEQ_RE_JUMP : ANIM_SEQ_JUMP);
    if (XGun* gun = GetGun()) {
        gun->StartBarrelTimers();
        gun->PlayAnimation(m_reJumpCount != 0 ? "WingsFlap" : "WingsOpen");
    }
    ++m_reJumpCount;
    return true;
}

// Plays the gun's animation and nothing else; m_wingsOpen stays set until ClearWingState drops it.
void XHumanoid::CloseWings()
{
    if (XGun* gun = GetGun())
        gun->PlayAnimation("WingsClose");
}

// Ends the jump and makes RequestJump start again from zero. Pass false when the caller is about
// to play a sequence of its own, as OnSwitch does.
void XHumanoid::ClearWingState(bool playIdle)
{
    m_wingsOpen = false;
    m_landing = false;
    m_reJumpRefused = false;
    m_reJumpCount = 0;
    if (playIdle)
        PlayIdleArgs();
}

void XHumanoid::Land(bool)
{
    m_fallVelocity = Vec3{};
    m_driftTimer.Reset();
    StopAllAnimations();
    CloseWings();
    // With air control in use the landing sequence is skipped and the humanoid goes straight to
    // idle. Otherwise m_wingsOpen stays set beside m_landing until OnSequenceEnd sees the landing
    // finish, so "in the air" has to be tested as wings open and not landing.
    if (std::fabs(m_airControl) > 1e-6f) {
        ClearWingState(true);
        return;
    }
    m_landing = true;
    PlayStanceAnim(ANIM_SEQ_LAND);
}

// ---- drop, raise and hands -----------------------------------------------------------------

void XHumanoid::OnCollision(XPlacedObject* other)
{
    XCombatant::OnCollision(other);
    if (IsMoving())
        RaiseEventOnSelf(MESSAGE_HUMANOID_COLLISION, nullptr, false, other, 0.0f);
}

void XHumanoid::AnimDrop()
{
    RaiseEventOnSelf(MESSAGE_HUMANOID_DROP, nullptr, false, nullptr, 0.0f);
}

void XHumanoid::AnimRaise()
{
    RaiseEventOnSelf(MESSAGE_HUMANOID_RAISE, nullptr, false, nullptr, 0.0f);
}

void XHumanoid::SwitchHands()
{
    if (m_wingsOpen)
        CloseWings();
    RaiseEventOnSelf(MESSAGE_HUMANOID_SWITCH, nullptr, false, nullptr, 0.0f);
}

bool XHumanoid::OnDrop(XSceneEvent&)
{
    // When not yet crouched, a humanoid that is moving or busy with another action changes stance
    // at once, without the drop sequence. In the other cases the lock is held and the stance
    // changes in FinishDrop when the sequence ends.
    if (m_stance != STANCE_CROUCH && (IsMoving() || m_actionLock)) {
        FinishDrop();
        return true;
    }
    PlayStanceAnim(ANIM_SEQ_DROP);
    m_actionLock = true;
    return true;
}

bool XHumanoid::OnRaise(XSceneEvent&)
{
    m_shuffleThreshold = kShuffleThreshold;
    // Moving or locked, the humanoid stands up at once; otherwise FinishRaise waits for the end of
    // the raise sequence.
    if (IsMoving() || m_actionLock) {
        FinishRaise();
        return true;
    }
    PlayStanceAnim(ANIM_SEQ_RAISE);
    m_actionLock = true;
    return true;
}

void XHumanoid::FinishDrop()
{
    m_actionLock = false;
    SetStance(STANCE_CROUCH);
    if (!IsMoving())
        UpdateGroundMovement();
}

void XHumanoid::FinishRaise()
{
    m_actionLock = false;
    SetStance(STANCE_STAND);
    if (!IsMoving())
        UpdateGroundMovement();
}

// Turns the hand over but leaves the animation set to the callers' side: OnSwitch rebuilds it at
// once in flight, and on the ground CompleteSwitch does so when the sequence ends.
void XHumanoid::FlipHand()
{
    m_leftHand = !m_leftHand;
    UpdateGunVisibility();
    if (XGun* gun = GetGun())
        gun->SetOwner(this, false);
}

bool XHumanoid::OnSwitch(XSceneEvent&)
{
    // A drop or raise in progress is completed first, so that the switch is played for the new
    // stance. Any other locked sequence, such as a switch already running, makes this request do
    // nothing.
    if (m_actionLock) {
        const XAnimController* controller = GetAnimController();
        const XAnimSequence* current = controller ? controller->GetSequence() : nullptr;
        if (current) {
            const ANIM_SEQ seq = current->GetSequence();
            if (seq == ANIM_SEQ_DROP)
                FinishDrop();
            else if (seq == ANIM_SEQ_RAISE)
                FinishRaise();
            else
                return true;
        }
    }
    // While running or in the air the switch plays on its own mask slot, so the rest of the body
    // keeps its movement. Standing still or landing, it replaces all animations.
    const bool upperOnly = IsMoving() || (m_wingsOpen && !m_landing);
    XAnimArgs args;
    args.m_id.Set(ANIM_CLASS(m_stance), ANIM_SEQ_SWITCH, m_leftHand, nullptr);
    if (upperOnly) {
        args.m_maskSlot = 1;
        args.m_maskKind = 4;
        if (m_wingsOpen) {
            m_actionLock = false;
            PlayStanceAnim(ANIM_SEQ_HANG, 0, 3);
            // With m_landing set this branch is reached only by a humanoid that is also moving.
            // Clearing the state drops m_wingsOpen, so the test after PlayAnimationArgs then takes
            // the ground path.
            if (m_landing)
                ClearWingState(false);
        }
    } else {
        StopAllAnimations();
    }
    if (PlayAnimationArgs(args)) {
        // In flight the hand changes now and no lock is taken. On the ground the lock is held, the
        // hand changes on MESSAGE_WEAPON_SWITCH, and CompleteSwitch releases the lock.
        if (m_wingsOpen) {
            FlipHand();
            BuildAnimationSet();
        } else {
            m_actionLock = true;
        }
    }
    return true;
}

bool XHumanoid::OnWeaponSwitch(XSceneEvent&)
{
    // In flight OnSwitch has already turned the hand over; doing it here again would put the gun
    // back in the old one.
    if (!m_wingsOpen)
        FlipHand();
    return true;
}

void XHumanoid::CompleteSwitch()
{
    m_actionLock = false;
    // On the ground the hand has changed since the last build, so the ids are made again before
    // any idle or hang is played from them.
    BuildAnimationSet();
    // A moving humanoid keeps its current movement. Otherwise it returns to what it was doing:
    // idle on the ground, hanging in the air, and idle with the wing state cleared if it was
    // landing.
    if (!IsMoving()) {
        if (!m_wingsOpen) {
            PlayIdleArgs();
        } else if (!m_landing) {
            StopAllAnimations();
            PlayStanceAnim(ANIM_SEQ_HANG);
        } else {
            ClearWingState(true);
        }
    }
    if (XGun* gun = GetGun())
        gun->StartBarrelTimers();
}

bool XHumanoid::OnSequenceEnd(XSceneEvent& event)
{
    const auto* sequence = static_cast<const XAnimSequence*>(event.argument);
    const int seq = sequence ? sequence->GetSequence() : ANIM_SEQ_NONE;
    // Under the lock only the three sequences that can end a locked action are handled. A switch
    // begun in flight takes no lock, so its end is handled by the cases further down.
    if (m_actionLock) {
        if (seq == ANIM_SEQ_SWITCH) {
            CompleteSwitch();
            return m_wingsOpen;
        }
        if (seq == ANIM_SEQ_DROP) {
            FinishDrop();
            return true;
        }
        if (seq == ANIM_SEQ_RAISE) {
            FinishRaise();
            return true;
        }
        return false;
    }
    switch (seq) {
    case ANIM_SEQ_SWITCH:
        CompleteSwitch();
        return true;
    case ANIM_SEQ_JUMP:
    case ANIM_SEQ_RE_JUMP:
        // The jump sequence is usually shorter than the flight, so the hang takes over from it
        // until Land or another jump replaces it.
        PlayStanceAnim(ANIM_SEQ_HANG);
        return true;
    case ANIM_SEQ_LAND:
        ClearWingState(true);
        return false;
    default:
        return false;
    }
}

bool XHumanoid::OnDeathNotify(XSceneEvent&)
{
    if (GetGameMode() != XActorHost::kSinglePlayer)
        return false;
    TArray<XHumanoid*> humanoids;
    if (XTeam* opposing = GetOpposingTeam())
        opposing->GetHumanoids(humanoids);
    for (int i = 0; i < humanoids.GetCount(); ++i)
        if (humanoids[i]->IsMonster() && humanoids[i]->IsAlive())
            humanoids[i]->PostDelayedEvent(MESSAGE_OPPONENT_DIED, this, nullptr, false, nullptr, kOpponentDiedDelay);
    // The array is used again for the own team. Without this, a humanoid that has no team would
    // send the teammate message to its opponents.
    humanoids.Clear();
    if (XTeam* own = GetTeam())
        own->GetHumanoids(humanoids);
    for (int i = 0; i < humanoids.GetCount(); ++i)
        if (humanoids[i] != this && humanoids[i]->IsMonster() && humanoids[i]->IsAlive())
            humanoids[i]->PostDelayedEvent(MESSAGE_TEAMMATE_DIED, this, nullptr, false, nullptr, kTeammateDiedDelay);
    return IsPlayerUser();
}

// ---- pickups and item levels ---------------------------------------------------------------

bool XHumanoid::CollectPickup(XPlacedItem& item)
{
    if (g_pActorHost && g_pActorHost->IsLevelOver())
        return false;
    const XPickupItemInfo* info = item.GetItem();
    XPickupGrant grant;
    // The grant is applied before the item hears of it. A refused one, such as health at full
    // health, returns here, so OnCollected is not called and the item does not count as collected.
    if (!info || !info->GetPickupGrant(grant) || !CollectGrant(grant))
        return false;
    // Energy flies to a humanoid that carries a magnet: the particles of the pickup's effect
    // head for its effector.
    if (grant.type == PICKUP_TYPE_ENERGY) {
        XMeshObject* mesh = GetMeshObject();
        if (auto* magnet = mesh ? XCast<XParticleEffector>(mesh->FindAttachment("energy_magnet")) : nullptr)
            item.SetEmitterAttractor(magnet, kEnergyMagnetMode, kEnergyMagnetGravity);
    }
    info->OnCollected(*this);
    return true;
}

// The result tells CollectPickup whether the item is used up, so a grant that would change nothing
// because health, energy or armor is full returns false.
bool XHumanoid::CollectGrant(const XPickupGrant& grant)
{
    switch (grant.type) {
    case PICKUP_TYPE_HEALTH:
        if (IsFullHealth())
            return false;
        AddHealth(grant.amount);
        return true;
    case PICKUP_TYPE_ENERGY:
        if (IsFullEnergy())
            return false;
        AddEnergy(grant.amount);
        return true;
    case PICKUP_TYPE_HOLOGRAM:
        // Reports no result, so the pickup is used up even when there is no emitter or the level
        // is already at its maximum.
        AddHologramLevel(1);
        return true;
    case PICKUP_TYPE_ARMOR:
        if (IsFullArmor()) {
            if (g_pActorHost)
                g_pActorHost->PlayInterfaceCue(kArmorFullCue);
            return false;
        }
        AddArmor(grant.amount);
        return true;
    case PICKUP_TYPE_POWERUP:
        return ApplyPowerUp(grant.kind, grant.level, grant.duration);
    case PICKUP_TYPE_SKILL:
        if (!ApplySkillLevel(grant.kind, grant.level))
            return false;
        // Skill kinds below SKILL_BARRELS serve directly as the index of the gun barrel to unlock.
        if (grant.kind < SKILL_BARRELS)
            if (XGun* gun = GetGun())
                gun->UnlockBarrel(grant.kind);
        return true;
    case PICKUP_TYPE_SCORE:
    // Accepted without changing anything on the humanoid; the item's OnCollected still runs.
    case PICKUP_TYPE_TIME:
        return true;
    default:
        return false;
    }
}

void XHumanoid::SetItemLevel(int kind, int level)
{
    if (kind >= 0 && kind < kSkillTypes)
        m_skillLevels[kind] = level;
}

bool XHumanoid::ApplySkillLevel(int kind, int level)
{
    // Kinds come from item data: one outside the table is refused.
    if (kind < 0 || kind >= kSkillTypes || level <= m_skillLevels[kind])
        return false;
    SetItemLevel(kind, level);
    return true;
}

bool XHumanoid::ApplyPowerUp(int kind, int level, float duration)
{
    // Unlike a skill, a power-up of the same level is accepted: with level 2 active, another 2
    // sets a new duration and starts the timer again, while a 1 is refused.
    if (kind < 0 || kind >= kPowerupTypes || level < m_powerupLevels[kind])
        return false;
    m_powerupLevels[kind] = level;
    m_powerupDurations[kind] = duration;
    m_powerupTimers[kind].Start();
    return true;
}

// Ends the first power-up whose time has run out and returns its kind, or -1 if there is none. One
// call ends at most one, so when several run out together the call has to be repeated.
int XHumanoid::AllocTimedEffectSlot()
{
    for (int i = 0; i < kPowerupTypes; ++i) {
        if (m_powerupTimers[i].IsRunning() && m_powerupTimers[i].HasElapsed(m_powerupDurations[i])) {
            m_powerupTimers[i].Reset();
            m_powerupLevels[i] = 0;
            return i;
        }
    }
    return -1;
}

void XHumanoid::ClearTimedEffects()
{
    for (int i = 0; i < kPowerupTypes; ++i) {
        m_powerupTimers[i].Reset();
        m_powerupLevels[i] = 0;
    }
}

void XHumanoid::PausePowerUps(bool pause)
{
    // Only running timers are paused and only paused ones resumed, so a power-up that was never
    // started stays that way through a pause.
    for (XTimer& timer : m_powerupTimers) {
        if (pause && timer.IsRunning())
            timer.Pause();
        else if (!pause && timer.IsPaused())
            timer.Resume();
    }
}

// Sets a level outright, where AddHologramLevel adds to it; both stop at the host's maximum.
// Asking for level 5 with a maximum of 3 stores 3. Without a host there is no limit.
bool XHumanoid::RaiseHologramLevel(int level)
{
    if (!m_hologramEmitter || level <= m_hologramLevel)
        return false;
    const int maximum = g_pActorHost ? g_pActorHost->GetMaxHologramLevel() : level;
    m_hologramLevel = level < maximum ? level : maximum;
    return true;
}

void XHumanoid::AddHologramLevel(int amount)
{
    if (!m_hologramEmitter)
        return;
    const int maximum = g_pActorHost ? g_pActorHost->GetMaxHologramLevel() : m_hologramLevel + amount;
    const int level = m_hologramLevel + amount;
    m_hologramLevel = level < maximum ? level : maximum;
}

// ---- respawn -------------------------------------------------------------------------------

int XHumanoid::ChooseRespawnPoint(const Mat4* points, int count)
{
    // An area without spawn points places nothing.
    if (!points || count <= 0)
        return -1;
    // The score and order arrays have a fixed length, so points beyond it are left out of the
    // choice.
    if (count > kMaxRespawnPositions)
        count = kMaxRespawnPositions;
    int scores[kMaxRespawnPositions] = {};
    int order[kMaxRespawnPositions];
    const TArray<XCombatant*>* members = g_pParty ? &g_pParty->GetMembers() : nullptr;
    const int memberCount = members ? members->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        order[i] = i;
        const Vec3 at = points[i].GetRow(3);
        int sum = 0;
        for (int m = 0; m < memberCount; ++m)
            if ((*members)[m] != this)
                sum += int(((*members)[m]->GetPosition() - at).Length());
        // The score is the mean distance to the other party members, with each distance cut to a
        // whole number: three members including this one, at 10.4 and 21.9, give (10 + 21) / 2 =
        // 15. With one member or none the sum stands, which avoids dividing by zero.
        scores[i] = memberCount > 1 ? sum / (memberCount - 1) : sum;
    }
    // An insertion sort of the indices with the farthest point first. The strict comparison leaves
    // points of equal score in their given order.
    for (int i = 1; i < count; ++i) {
        const int entry = order[i];
        int j = i - 1;
        while (j >= 0 && scores[order[j]] < scores[entry]) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = entry;
    }
    // The choice falls among the farthest 30 percent, and at least one point: 7 points give 2
    // candidates, while 2 points give 0, raised to 1.
    int best = int(float(count) * 0.3f);
    if (best < 1)
        best = 1;
    const int pick = g_pActorHost ? g_pActorHost->RandomBelow(best) : 0;
    // Falls back to the farthest point if the random number lies outside the candidates. The value
    // used and returned is an index into 'points', not a rank in the sorted order.
    const int index = order[(pick >= 0 && pick < best) ? pick : 0];
    PlaceAtPoint(points[index]);
    return index;
}

void XHumanoid::SetHasHologramEmitter(bool has)
{
    if (!has) {
        m_hologramEmitter.Reset();
        return;
    }
    // Turning it on twice keeps the existing emitter, and with it any preview it holds.
    if (!m_hologramEmitter) {
        m_hologramEmitter.Reset(new XHologramEmitter());
        m_hologramEmitter->Init(this);
    }
}

// ---- replication -----------------------------------------------------------------------------

void XHumanoid::AddReplicatedVariables(XDistributedVariableListener* listener)
{
    XDistributedObject& object = GetDistributed();
    // Variables wrapped in this report to the listener when there is one; the others are added
    // without it.
    const auto listen = [listener](XDistributedVariable* variable) {
        if (listener)
            variable->SetListener(listener);
    };
    // What a peer sends keeps to what a player can hold: a direction class or stance outside
    // its table reads as forward or standing, and the floats clamp to their ranges.
    listen(object.AddPlacementVariable(&m_placement.Get()));
    object.AddFloatVariable(&m_aimPitch, {-8.0f, 8.0f});
    object.AddFloatVariable(&m_groundSpeed, {-100.0f, 100.0f});
    object.AddIntegerVariable(&m_directionClass, {DIR_FORWARD, DIR_BACKWARD, DIR_FORWARD});
    object.AddIntegerVariable(&m_stance, {ANIM_CLASS_NONE, ANIM_CLASS_PRONE, STANCE_STAND});
    listen(object.AddFloatVariable(&m_snapAmount, {-10.0f, 10.0f}));
    listen(object.AddBoolVariable(&m_snapActive));
    object.AddBoolVariable(&m_snapUp);
    object.AddBoolVariable(&m_snapRequested);
    object.AddBoolVariable(&m_snapFinished);
    object.AddFloatVariable(&m_airControl, {-100.0f, 100.0f});
    listen(object.AddBoolVariable(&m_leftHand));
}

int XHumanoid::ChooseAreaRespawnPoint()
{
    XScene* scene = XScene::Current();
    XAreaPositions* positions = XAreaPositions::Of(scene ? scene->GetCurrentArea() : nullptr);
    if (!positions)
        return -1;
    Mat4 points[kMaxRespawnPositions];
    // Copies no more entries than the local array holds. They are copied in order from the first,
    // so the index returned also fits the area's own entries.
    const int count = positions->GetCount() < kMaxRespawnPositions ? positions->GetCount() : kMaxRespawnPositions;
    for (int i = 0; i < count; ++i)
        points[i] = positions->GetEntry(i).position;
    return ChooseRespawnPoint(points, count);
}

// Repeats a jump already decided elsewhere, so the limits of RequestJump are not tested. A count
// of 2 is stored as 1, which makes OnJump play the re-jump and bring it back to 2; the count
// therefore has to be set before the event is raised.
void XHumanoid::ApplyNetJump(int reJumpCount)
{
    StopAllAnimations();
    // The owner counts its jump before it sends; this jump counts it here once more.
    m_reJumpCount = reJumpCount > 0 ? reJumpCount - 1 : 0;
    m_wingsOpen = true;
    RaiseEventOnSelf(MESSAGE_HUMANOID_JUMP, nullptr, false, nullptr, 0.0f);
}
