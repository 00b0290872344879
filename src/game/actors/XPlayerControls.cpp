// The local player's controls: the frame's readings, the input handler, movement with its
// inertia filter, air control, firing (with the secondary's charge), jumping and landing.

#include "game/actors/XPlayerUser.h"

#include "anim/XSkeleton.h"
#include "audio/XGameSound.h"
#include "camera/XCameraGlobal.h"
#include "camera/XCameraMgr.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XItemUpgrades.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemBarrel.h"
#include "input/XControlMgrWin32.h"
#include "objects/XObjectScript.h"
#include "physics/XSceneGraph.h"
#include "render/XMeshObject.h"
#include "scene/XScene.h"

#include <cmath>

namespace {

// An analog trigger at or below this counts as let go, which keeps a tiny residual reading from
// holding a gun's trigger or the snap.
constexpr float kTriggerEpsilon = 1e-6f;
constexpr float kAxisRest = 0.02f;
constexpr float kMinMoveSpeed = 0.015f;
constexpr float kAirControlScale = 0.1f;
constexpr int kWingsPowerup = 4;   // POWERUP_TYPE "Wings" among the humanoid's power-ups
constexpr int kJumpLandingAward = 39;   // "Sky Is The Limit": every landing after a jump counts
constexpr int kFullFlightAward = 0;     // "Hologram Rider": a landing after four jumps of one flight
constexpr int kFullFlightReJumps = 4;
constexpr int kWingFlapPoints[] = {0, 250, 500, 1000};

// Zero counts as positive. SmoothMoveAxes never depends on that, because an input of 0 is caught
// earlier by its magnitude test.
float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

}  // namespace

// ---- the frame's readings --------------------------------------------------------------------

XPlayerControls XPlayerUser::PollControls() const
{
    // Without a control manager or a controller state the default-constructed readings go back, so
    // callers need no check of their own.
    XPlayerControls c;
    XControlMgrWin32* mgr = g_pControlMgr;
    if (!mgr || !m_controllerState)
        return c;
    const XControllerState& state = *m_controllerState;
    const XControllerState& global = mgr->GetGlobalState();
    c.gamepad = mgr->IsGamepadActive();
    for (int a = 0; a < XPlayerControls::kActionCount; ++a) {
        c.pressed[a] = mgr->IsActionPressed(a, state);
        c.down[a] = mgr->IsActionDown(a, state);
        c.onTrigger[a] = mgr->IsActionOnTrigger(a, state);
        // An action on an analog trigger keeps its reading; any other is reduced to 1 or 0. Code
        // that reads value can then compare both kinds with the same thresholds.
        c.value[a] = c.onTrigger[a] ? state.GetActionValue(a) : (c.down[a] ? 1.0f : 0.0f);
        // On a pad the binding comes from the user's own state, on the keyboard from the manager.
        // UpdateJump relies on this flag before it honours the snap-up action.
        c.bound[a] = c.gamepad ? state.GetActionControl(a) != XGAMEPAD_CONTROL_NONE : mgr->GetBinding(a) != 0;
    }
    c.released = mgr->GetReleasedAction(state);
    c.startPressed = mgr->IsStartPressed();
    c.hologramDownGlobal = mgr->IsActionDown(ACTION_HOLOGRAM, global);
    c.pairedSnap = mgr->HasPairedActions();
    // The keys move the global state; a pad its user's own.
    const XControllerState& moves = c.gamepad ? state : global;
    c.moveX = moves.moveX;
    c.moveY = moves.moveY;
    // The four entries are two pairs, each forward then back: 0 and 1 for the first pair, 2 and 3
    // for the second. IsWeaponCyclePressed computes its index from this layout, so the two must
    // change together. On a pad a single event code is compared, so at most one entry can be set
    // in a frame.
    for (int i = 0; i < 4; ++i)
        c.cyclePressed[i] = c.gamepad ? state.controlEvent == kFirstCyclePadCode + i
                                      : mgr->IsActionPressed(kFirstCycleControl + i, state);
    if (!c.gamepad)
        for (int key = 0; key < 8; ++key)
            if (mgr->IsActionPressed(kFirstWeaponKeyControl + key, state)) {
                // The lowest key wins when several are pressed in one frame, since the loop stops
                // at the first match.
                c.weaponKey = key;
                break;
            }
    return c;
}

bool XPlayerUser::IsWeaponCyclePressed(bool firstPair, bool forward) const
{
    // For example, the second pair going back gives 2 + 1 = 3.
    return m_controls.cyclePressed[(firstPair ? 0 : 2) + (forward ? 0 : 1)];
}

bool XPlayerUser::GetPressedWeaponKey(int& index) const
{
    // A negative key means none was pressed; index is then left untouched, so the caller must test
    // the result before using it.
    if (m_controls.weaponKey < 0)
        return false;
    index = m_controls.weaponKey;
    return true;
}

// ---- the input handler -----------------------------------------------------------------------

void XPlayerUser::UpdateInput(const XPlayerControls& controls)
{
    // Stored before any of the early returns below, so the accessors and UpdateAirControl see this
    // frame's readings even when the handler itself does nothing.
    m_controls = controls;
    XActorHost* host = g_pActorHost;
    const int gameState = host ? host->GetGameState() : 1;
    const bool paused = host && host->IsInterfacePaused();
    // 1. the intro skip
    if (host && gameState == 1 && !host->IsLevelRunning() && !paused &&
        (controls.skipRequested || controls.pressed[ACTION_CAMERA_ZOOM])) {
        if (XObjectScript* script = GetScript())
            script->CallHandler("handleSkipIntro");
        if (XScene* scene = XScene::Current())
            scene->RemoveAllIGCTimers();
        // The press that skipped the intro is cleared and input locked out, so that the same press
        // does not go on to act as a game control.
        if (g_pControlMgr) {
            g_pControlMgr->ResetInput();
            g_pControlMgr->StartInputLockout();
        }
        return;
    }
    // 2. and 3. The pause stays open to a dead player, whose control is off until the
    // level ends or restarts: it offers the retry and the quit.
    if (paused || gameState == 2)
        return;
    // The disable count normally blocks the pause, and death is the exception. A dead player gets
    // the menu here and is then stopped by the count test below.
    if (controls.startPressed && host && (m_disableCount == 0 || IsDead())) {
        host->PlayInterfaceCue(XGameSound::kMenuSelectCue);
        host->OpenPauseMenu();
    }
    if (m_disableCount > 0)
        return;
    // The handlers run in a fixed order. Snap, jump, side and stance only record some of their
    // wishes in m_snapUpRequest, m_requestedSide and m_targetStance; ApplyStanceAndSide comes last
    // so that it acts on this frame's requests rather than the previous frame's.
    UpdateFirePrimary(controls);
    UpdateFireSecondary(controls);
    UpdateSnap(controls);
    UpdateJump(controls);
    UpdateSideSwitch(controls);
    UpdateStance(controls);
    ApplyStanceAndSide();
}

void XPlayerUser::UpdateFirePrimary(const XPlayerControls& controls)
{
    XGun* gun = GetGun();
    if (!gun)
        return;
    const int a = ACTION_FIRE_PRIMARY;
    // The held flag lives in the gun, not in the player, and it is what turns a continuous trigger
    // reading into a press and a release.
    const bool held = gun->IsTriggerHeld(1);
    bool pressed, released;
    if (controls.onTrigger[a]) {
        // A trigger has no press event here, so a press is a positive reading while the gun is not
        // yet held, and a release is a reading back at rest while it is.
        pressed = controls.value[a] > 0.0f && !held;
        released = held && controls.value[a] <= kTriggerEpsilon;
    } else {
        pressed = controls.pressed[a];
        released = controls.released == a;
    }
    const bool scope = gun->IsScopeCapable(1);
    if (pressed) {
        // A scoped gun works the other way round from a plain one: the press raises the scope,
        // holding does nothing, and the release fires. A plain gun fires on the press and keeps
        // trying while held.
        if (scope)
            gun->RequestScope(true);
        else
            Fire(1);
        gun->SetTriggerHeld(true, 1);
    } else if (released) {
        if (scope) {
            // The shot goes before the scope is dropped, so it is fired while the scope is still
            // requested.
            Fire(1);
            gun->RequestScope(false);
        }
        gun->SetTriggerHeld(false, 1);
    } else if (held && !scope) {
        // Called on each frame of the hold; CanFire inside Fire decides which of these calls
        // becomes a shot.
        Fire(1);
    }
}

void XPlayerUser::UpdateFireSecondary(const XPlayerControls& controls)
{
    XGun* gun = GetGun();
    if (!gun)
        return;
    const int a = ACTION_FIRE_SECONDARY;
    const bool down = controls.onTrigger[a] ? controls.value[a] > 0.0f : controls.down[a];
    const bool charge = gun->IsChargeCapable(0);
    const XItemAmmo* definition = gun->GetAmmunition(0);
    XTimer& timer = gun->ChargeTimer();
    // While a chargeable secondary is held, the running timer marks a charge in progress. The
    // first frame with energy starts it, later frames drain energy and grow the charger, and the
    // shot follows on release or when energy runs out.
    if (down && charge && definition) {
        if (gun->HasEnergyFor(0)) {
            if (!timer.IsRunning()) {
                timer.Start();
                gun->ShowCharger(0, true);
                gun->PlayChargeSound(definition, true);
            }
            const float t = timer.GetElapsed();
            const float growth = definition->GetChargeGrowthTime();
            // Drain and growth both stop once the growth time is reached, so a full charge can be
            // held without further cost. The size runs linearly from minimum to maximum: with 0.2,
            // 1.0 and a growth time of 2 seconds, 1 second gives 0.2 + 0.8 * 1 / 2 = 0.6.
            if (t < growth) {
                AddEnergy(-definition->GetChargeEnergyBurnRate() * FrameStep());
                const float minimum = definition->GetChargeMinimumSize();
                gun->SetChargerScale(0, minimum + (definition->GetChargeMaximumSize() - minimum) * t / growth);
            }
        } else if (timer.IsRunning()) {
            // The energy ran out during the charge: the shot goes with one point handed back.
            AddEnergy(1.0f);
            gun->SetTriggerHeld(false, 0);
            gun->ShowCharger(0, false);
            Fire(0);
            gun->PlayChargeSound(definition, false);
        } else if (g_pActorHost) {
            g_pActorHost->PlayInterfaceCue(kNoEnergyCue);
            g_pActorHost->PostHudEvent(kHudEventCustom, kHudArgumentNoEnergy);
        }
        return;
    }
    if (down) {
        // A secondary without charge fires on each held frame that CanFire allows. One that can
        // charge but has no ammunition definition reaches this point too and does nothing.
        if (!charge) {
            Fire(0);
            gun->SetTriggerHeld(true, 0);
        }
        return;
    }
    // The button is up while the timer still runs, so this is the release that ends a charge.
    if (charge && timer.IsRunning()) {
        gun->ShowCharger(0, false);
        Fire(0);
        gun->PlayChargeSound(definition, false);
    }
    gun->SetTriggerHeld(false, 0);
}

int XPlayerUser::SnapAction(const XPlayerControls& controls) const
{
    if (!controls.pairedSnap)
        return ACTION_SNAP;
    // With paired actions each side has its own snap control, and the one that counts follows the
    // hand the player is on: 1 is left.
    return m_targetHand == 1 ? ACTION_SNAP_LEFT : ACTION_SNAP_RIGHT;
}

float XPlayerUser::SnapValue(const XPlayerControls& controls, int action) const
{
    if (controls.onTrigger[action])
        return controls.value[action];
    return controls.down[action] ? 1.0f : 0.0f;
}

bool XPlayerUser::IsHeadClear() const
{
    XSceneGraph* graph = XScene::Current() ? XScene::Current()->GetSceneGraph() : nullptr;
    if (!graph)
        return true;
    // The test sphere sits on the animated head bone, which follows leaning and crouching; the
    // position plus the height is only the fallback. With no scene graph the head counts as clear.
    Vec3 head = GetPosition();
    Mat4 bone;
    if (GetHeadBoneMatrix(bone))
        head = bone.GetTranslation();
    else
        head.z += GetHeight();
    return !graph->CheckOverlapSphere(head, kCameraMask, m_headCheckRadius);
}

void XPlayerUser::UpdateSnap(const XPlayerControls& controls)
{
    float value = SnapValue(controls, SnapAction(controls));
    // Only letting go of the control lifts the block. Until then m_headBlocked stays set even
    // after the head is clear again.
    if (value <= kTriggerEpsilon)
        m_headBlocked = false;
    if (!IsHeadClear()) {
        m_headBlocked = true;
        const float w = m_snapAmount;
        // The target is pulled a little below the current amount, so the snap backs out in steps
        // while the head overlaps something. With an amount of 0.5 and a correction of 0.1 it is
        // 0.5 - (0.05 + 0.005) = 0.445. The fmin keeps a lower value asked for by the player.
        value = std::fmin(value, w - (w * m_headCheckCorrection + (1.0f - w) * 0.01f));
    }
    // Once blocked, the amount may fall but not rise. Without this the snap would push back into
    // the obstacle as soon as the head came clear, and the view would swing to and fro while the
    // control is held.
    if (!(m_headBlocked && m_snapAmount <= value))
        ApproachSnapAmount(value, m_snapMaxVelocity, m_snapSmoothingFactor, m_snapSmoothingRange);
    if (value > 0.0f && !(m_snapUpRequest && m_stance == STANCE_STAND))
        RequestSnap();
}

void XPlayerUser::UpdateJump(const XPlayerControls& controls)
{
    XActorHost* host = g_pActorHost;
    // A pressed snap-up uses up the frame whatever the stance, so a jump pressed with it is
    // ignored. It only takes effect from a crouch.
    if (controls.bound[ACTION_SNAP_UP] && controls.pressed[ACTION_SNAP_UP]) {
        if (m_stance == STANCE_CROUCH) {
            m_snapUpRequest = true;
            if (host)
                host->UpdateHudSnapDirection();
        }
        return;
    }
    if (!controls.pressed[ACTION_JUMP])
        return;
    if (m_actionLock || m_snapActive) {
        if (host)
            host->PlayInterfaceCue(kBlockedCue);
        return;
    }
    // From a crouch the jump control only asks to stand up, which ApplyStanceAndSide carries out;
    // the jump itself needs another press.
    if (m_stance == STANCE_CROUCH) {
        m_targetStance = STANCE_STAND;
        m_snapUpRequest = false;
        if (host)
            host->UpdateHudSnapDirection();
        return;
    }
    const int wings = XHumanoid::GetPowerupLevel(kWingsPowerup);
    XUpgradeValue upgrade;
    // Without a wings upgrade a null pointer is passed. A refused jump ends here, so neither the
    // animation message nor the score goes out for it.
    if (!RequestJump(PowerupUpgradeValue(kWingsPowerup, wings, upgrade) ? &upgrade : nullptr))
        return;
    SendAnimJump();
    if (const int points = WingFlapPoints(GetReJumpCount()))
        AddScore(kWingFlapScoreCategory, points, true);
}

int XPlayerUser::WingFlapPoints(int reJumpCount)
{
    // The first, second and third re-jumps earn 250, 500 and 1000 points; a count of 0 or of 4 and
    // more earns nothing. The range test also keeps the index inside the table.
    return (reJumpCount >= 1 && reJumpCount <= 3) ? kWingFlapPoints[reJumpCount] : 0;
}

void XPlayerUser::UpdateSideSwitch(const XPlayerControls& controls)
{
    // Side 1 is left and 0 is right, as in m_targetHand; -1 means no request. Left wins when both
    // are pressed.
    int side = -1;
    if (controls.pressed[ACTION_SWITCH_LEFT] || (controls.pairedSnap && controls.pressed[ACTION_SNAP_LEFT]))
        side = 1;
    else if (controls.pressed[ACTION_SWITCH_RIGHT] || (controls.pairedSnap && controls.pressed[ACTION_SNAP_RIGHT]))
        side = 0;
    if (side < 0 || m_actionLock)
        return;
    // The wish is kept even when a snap is active and the hands can't change yet;
    // ApplyStanceAndSide makes the switch once the snap and any action lock are over.
    m_requestedSide = side;
    m_snapUpRequest = false;
    if (!m_snapActive && m_requestedSide != m_targetHand) {
        m_targetHand = m_requestedSide;
        SwitchHands();
        SendSwitchHands();
    }
    if (g_pActorHost)
        g_pActorHost->UpdateHudSnapDirection();
}

void XPlayerUser::UpdateStance(const XPlayerControls& controls)
{
    if (!controls.pressed[ACTION_STANCE] || m_wingsOpen)
        return;
    if (g_pActorHost && !g_pActorHost->IsLevelRunning())
        return;
    // Only the target changes here. Standing up also withdraws a pending snap-up, which is meant
    // for a crouch.
    if (m_stance == STANCE_STAND) {
        m_targetStance = STANCE_CROUCH;
    } else {
        m_targetStance = STANCE_STAND;
        m_snapUpRequest = false;
    }
    if (g_pActorHost)
        g_pActorHost->UpdateHudSnapDirection();
}

void XPlayerUser::ApplyStanceAndSide()
{
    // During a snap neither stance nor side may change. The snap direction is taken over only once
    // the snap has finished.
    if (m_snapActive) {
        if (m_snapFinished)
            m_snapUp = m_snapUpRequest;
        return;
    }
    m_snapUp = m_snapUpRequest;
    if (m_actionLock)
        return;
    // Stance goes before side: a side request waits until target and current stance agree, so that
    // a hand switch and a stance change never start in the same call.
    if (m_targetStance == m_stance) {
        if (m_requestedSide != m_targetHand) {
            m_targetHand = m_requestedSide;
            SwitchHands();
            SendSwitchHands();
        }
        return;
    }
    TakeStancePair();
    // The stance values are ordered, and the higher one is the lower posture: a greater target
    // plays the drop, a smaller one the raise.
    if (m_targetStance > m_stance) {
        AnimDrop();
        SendAnimDrop();
    } else {
        AnimRaise();
        SendAnimRaise();
    }
    if (g_pActorHost)
        g_pActorHost->UpdateHudSnapDirection();
}

// ---- movement --------------------------------------------------------------------------------

float XPlayerUser::SmoothMoveAxes(float x, float y)
{
    // With both axes at rest the filter is cleared at once, so the player stops without a glide
    // and the next start ramps from zero.
    if (std::fabs(x) <= kAxisRest && std::fabs(y) <= kAxisRest) {
        m_smoothed = Vec2{};
        return 0.0f;
    }
    if (!m_inertia)
        return Vec2{x, y}.Length();
    const float ramp = m_inertiaRampDuration;
    const float factor = m_inertiaSmoothingFactor;
    // A ramp or smoothing factor of 0 or less would divide by zero: the axes take the input.
    if (ramp <= 0.0f || factor <= 0.0f) {
        m_smoothed = Vec2{x, y};
    } else {
        // The largest change of an axis this frame. With a frame step of 0.02, a maximum velocity
        // of 2 and a ramp of 0.5 it is 0.08.
        const float maxStep = FrameStep() * m_inertiaMaxVelocity / ramp;
        const auto approach = [&](float& smoothed, float input) {
            // Only speeding up is filtered. An input no larger than the smoothed value is taken
            // directly, so easing off the stick responds at once.
            if (std::fabs(smoothed) >= std::fabs(input)) {
                smoothed = input;
                return;
            }
            const float gap = std::fabs(input - smoothed);
            // Far from the input the axis moves by the fixed step, within the smoothing range by a
            // fraction of the gap. A gap of 0.3 with a factor of 10 moves it by 0.03.
            smoothed += Sign(input) * (gap > m_inertiaSmoothingRange ? maxStep : gap / factor);
        };
        approach(m_smoothed.x, x);
        approach(m_smoothed.y, y);
    }
    for (float* axis : {&m_smoothed.x, &m_smoothed.y}) {
        if (std::fabs(*axis) <= kAxisRest)
            *axis = 0.0f;
        *axis = std::fmax(-1.0f, std::fmin(1.0f, *axis));
    }
    const float speed = m_smoothed.Length();
    // Past the cutoff the filter turns itself off and later calls return the raw length. The speed
    // returned now is still the smoothed one, while UpdateMoveInput already takes its direction
    // from the raw axes.
    if (speed > m_inertiaCutoff)
        m_inertia = false;
    return speed;
}

void XPlayerUser::UpdateMoveInput(const XPlayerControls& controls)
{
    if (IsControlDisabled() || !m_camera)
        return;
    if (g_pActorHost && (!g_pActorHost->IsHudScreenCurrent() || g_pActorHost->GetGameState() == 2))
        return;
    float speed = SmoothMoveAxes(controls.moveX, controls.moveY);
    // Below the threshold only the speed is zeroed; the last movement direction is kept.
    if (speed <= kMinMoveSpeed) {
        speed = 0.0f;
    } else {
        // A full diagonal of (1, 1) has a length of about 1.41 and is capped, so it is no faster
        // than straight ahead.
        speed = std::fmin(speed, 1.0f);
        const float x = m_inertia ? m_smoothed.x : controls.moveX;
        const float y = m_inertia ? m_smoothed.y : controls.moveY;
        const CAMERA_VIEW& view = m_camera->GetView();
        // The camera's axes are flattened to the ground and normalized again, so looking up or
        // down does not shorten the forward part of the movement.
        Vec3 right{view.right.x, view.right.y, 0.0f};
        Vec3 front{view.front.x, view.front.y, 0.0f};
        right.Normalize();
        front.Normalize();
        Vec3 movement = right * x + front * y;
        movement.z = 0.0f;
        movement.Normalize();
        SetMovement(movement);
    }
    SetMoveSpeed(speed);
}

void XPlayerUser::UpdateAirControl()
{
    const float s = Vec2{m_controls.moveX, m_controls.moveY}.Length() * kAirControlScale;
    m_airControl = s;
    if (s <= 1e-6f)
        return;
    const float step = FrameStep();
    const Vec3 candidate = m_flightDirection + GetMovement() * (step * m_jumpDriftModifier * s);
    // The candidate's ground speed: its horizontal length is a per-step distance, so it is divided
    // by the step. A step of 0 is replaced by 1 to avoid dividing by zero.
    const float horizontal = Vec2{candidate.x, candidate.y}.Length() * m_stepScale / (step > 0.0f ? step : 1.0f);
    // A candidate at or over the limit is dropped whole, not shortened, so the flight keeps its
    // previous direction.
    if (horizontal < m_jumpMaximumSpeed)
        m_flightDirection = candidate;
}

// ---- firing and landing ----------------------------------------------------------------------

void XPlayerUser::Fire(int hand)
{
    XGun* gun = GetGun();
    if (!gun)
        return;
    const int fireRate = XHumanoid::GetPowerupLevel(kPowerupFireRate);
    XUpgradeValue modifier;
    // The gate for every shot of both hands. The handlers may call Fire each frame because a
    // refusal leaves before anything is traced or fired.
    if (!gun->CanFire(hand, PowerupUpgradeValue(kPowerupFireRate, fireRate, modifier) ? &modifier : nullptr))
        return;
    if (m_camera) {
        // The view the shot is fired from, so that whole-program runs can see where it aimed.
        const CAMERA_VIEW& view = m_camera->GetView();
        TraceMessage("player %s fires looking from %.3f %.3f %.3f toward %.3f %.3f %.3f", GetName(),
                     double(view.center.x), double(view.center.y), double(view.center.z), double(view.at.x),
                     double(view.at.y), double(view.at.z));
    }
    FireGun(m_aimPoint.x, m_aimPoint.y, m_aimPoint.z, hand);
    const XBarrel* barrel = gun->GetBarrel(hand);
    const XItemBarrel* item = barrel ? barrel->GetDefinition() : nullptr;
    // The camera is nudged only after the shot, and only for a barrel with aim assist and a
    // non-zero offset, so the shot itself uses the aim point as it was.
    if (item && item->UsesAimAssist() && (m_aimAssistOffset.x != 0.0f || m_aimAssistOffset.y != 0.0f) && m_camera)
        m_camera->NudgeHeading(m_aimAssistOffset.x, m_aimAssistOffset.y, m_aimTargetHeight);
}

void XPlayerUser::Land(bool onHologram)
{
    // Both values are read before the base class lands the player, so nothing that call resets can
    // cost the awards below.
    const bool afterJump = m_wingsOpen;
    const int reJumps = GetReJumpCount();
    XHumanoid::Land(onHologram);
    const RumbleValues& rumble = m_landingRumble.Get();
    m_rumble.Start(kLandingRumbleTime, rumble.heavyValue, rumble.lightValue);
    if (afterJump) {
        PostAward(kJumpLandingAward);
        if (reJumps == kFullFlightReJumps)
            PostAward(kFullFlightAward);
    }
    ClearAerialChain();
    if (afterJump)
        SendAnimJumpLand();
}
