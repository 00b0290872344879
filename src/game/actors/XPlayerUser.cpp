/*
 * Runs the local player: set-up and camera ties, the frame update, aiming, death and respawn, and
 * the stepwise saving and loading of profiles. Update polls the controls and hands them to
 * UpdateWith, which goes through aim, input, shown values, combo, gun and heading in a fixed order
 * before the base update; PostUpdate then checks the line from player to camera. Control is a
 * counter of open disables: death raises it, Reset clears it, and UpdatePause follows its changes.
 * The profile walk keeps its position in static members and is called again until it reports true.
 */
#include "game/actors/XPlayerUser.h"

#include "anim/XRayHit.h"
#include "anim/XSkeleton.h"
#include "camera/XCameraGlobal.h"
#include "camera/XCameraMgr.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "fx/XParticleEmitter.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XAimPoint.h"
#include "game/actors/XItemUpgrades.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemLevels.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerProfile.h"
#include "game/actors/XTeam.h"
#include "input/XControlMgrWin32.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XObjectScript.h"
#include "physics/XSceneGraph.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "scene/XScene.h"
#include "scene/XSceneHost.h"
#include "scene/XWallObject.h"

#include <cmath>
#include <cstring>

// These hold the position of the profile walk and the state of the settings save. They belong to
// the class, not to one player, and save and load share the walk, so beginning one while the other
// is under way rewinds it.
int XPlayerUser::s_profilePlayer = 0;
int XPlayerUser::s_profileStep = 0;
bool XPlayerUser::s_profileStepStarted = false;
bool XPlayerUser::s_profileSaveRequested = false;
bool XPlayerUser::s_profileSaveStarted = false;

namespace {

constexpr int kFirstPersonMode = XCameraGlobal::MODE_FIRST_PERSON;

XActorHost* ActorHost() { return g_pActorHost; }

}  // namespace

XPlayerUser::XPlayerUser(bool copy)
{
    SetTraitDefaults();
    // The record's members have no initial values of their own, so this must run before the first
    // count.
    m_stats.Clear();
    // The registered object is a member of this player, which is why the destructor takes it back.
    GetDistributed().SetPlayer(&m_netActions);
    if (g_pControlMgr)
        m_controllerState = g_pControlMgr->GetControllerState(0);
    // The first player made becomes the party's first player; whoever creates it owns it until
    // it joins the party as a child after its load.
    if (!copy && g_pParty && !g_pParty->GetLocalPlayer())
        g_pParty->AddMember(this);
}

XPlayerUser::~XPlayerUser()
{
    GetDistributed().SetPlayer(nullptr);
    // The camera manager owns the player camera: the player only withdraws from it.
    if (m_camera && m_camera->GetPlayer() == this)
        m_camera->SetPlayer(nullptr);
    m_camera = nullptr;
}

const XTraitAttributeLink& XPlayerUser::ClassTraits()
{
    using C = XPlayerUser;
    // Built on the first call and shared by all players. Each entry ties a name used in the data
    // to a member, most with a default, so renaming an entry cuts it off from existing data.
    static const TTraitTable traits{XHumanoid::ClassTraits(),
        TDefaultTraitAttributes{"Fidget.Array.Count", &C::m_fidgetCount, 0},
        TArrayTraitAttributes{"Fidget.Array.Chance", &C::m_fidgetWeights, 1.0f},
        TDefaultTraitAttributes{"Snap.Trigger Maximum Velocity", &C::m_snapMaxVelocity, 1.25f},
        TDefaultTraitAttributes{"Snap.Trigger Smoothing Factor", &C::m_snapSmoothingFactor, 4.0f},
        TDefaultTraitAttributes{"Snap.Trigger Smoothing Range", &C::m_snapSmoothingRange, 0.2f},
        TDefaultTraitAttributes{"Player.Head Bone Camera Offset", &C::m_headBoneOffset, Vec3{}},
        TDefaultTraitAttributes{"Player.Combo Time Limit", &C::m_comboTimeLimit, 5.0f},
        TDefaultTraitAttributes{"Player.HUD Damage Min Repeat Time", &C::m_hudDamageRepeatTime, 0.6f},
        TDefaultTraitAttributes{"Player.Point Blank Distance Cutoff", &C::m_pointBlankCutoff, 6.0f},
        TDefaultTraitAttributes{"Player.Point Blank Damage Multiplier", &C::m_pointBlankMultiplier, 2.0f},
        TDefaultTraitAttributes{"Player.Combo Bonus XP Threshold", &C::m_comboBonusThreshold, 50},
        TDefaultTraitAttributes{"Player.Hud Event.2x Multiplier", &C::m_hudEvent2x, 0},
        TDefaultTraitAttributes{"Player.Hud Event.3x Multiplier", &C::m_hudEvent3x, 0},
        TDefaultTraitAttributes{"Player.Bonus Score.Max Scab Points", &C::m_maxScabPoints, 30000u},
        TDefaultTraitAttributes{"Player.Bonus Score.Max Accuracy Points", &C::m_maxAccuracyPoints, 30000u},
        TDefaultTraitAttributes{"Player.Stars.Combo Percentage", &C::m_starsCombo, 0.3f},
        TDefaultTraitAttributes{"Player.Stars.Time Percentage", &C::m_starsTime, 0.5f},
        TDefaultTraitAttributes{"Player.Stars.Scab Percentage", &C::m_starsScab, 0.9f},
        TDefaultTraitAttributes{"Player.Stars.Accuracy Percentage", &C::m_starsAccuracy, 0.5f},
        TArrayTraitAttributes{"Player.Stars.Bonus Points", &C::m_starsBonusPoints, 1},
        TDefaultTraitAttributes{"Player.Difficulty.Score Mult.Medium", &C::m_scoreMultMedium, 2.0f},
        TDefaultTraitAttributes{"Player.Difficulty.Score Mult.Hard", &C::m_scoreMultHard, 3.0f},
        TDefaultTraitAttributes{"Player.Difficulty.Damage Factor.Easy", &C::m_damageFactorEasy, 0.33f},
        TDefaultTraitAttributes{"Player.Difficulty.Damage Factor.Medium", &C::m_damageFactorMedium, 0.67f},
        TDefaultTraitAttributes{"Player.Difficulty.Extra Time Pct.Easy", &C::m_extraTimeEasy, 0.5f},
        TDefaultTraitAttributes{"Player.Difficulty.Extra Time Pct.Medium", &C::m_extraTimeMedium, 0.25f},
        TDefaultTraitAttributes{"Player.Delay After Round Loss", &C::m_delayAfterRoundLoss, 5.0f},
        TDefaultTraitAttributes{"Player.Delay After Bonus Round", &C::m_delayAfterBonusRound, 2.5f},
        TDefaultTraitAttributes{"Player.Scoped Ammo.Sensitivity Factor", &C::m_scopedSensitivity, 0.5f},
        TDefaultTraitAttributes{"Player.Scoped Ammo.Start Delay", &C::m_scopeStartDelay, 0.15f},
        TDefaultTraitAttributes{"Player.Scoped Ammo.End Delay", &C::m_scopeEndDelay, 0.25f},
        TDefaultTraitAttributes{"Player.Wall Collide Particle", &C::m_wallParticle, nullptr},
        TDefaultTraitAttributes{"Player.Replenishment Boost Factor", &C::m_replenishmentBoost, 0.5f},
        TDefaultTraitAttributes{"Jump.Drift Modifier", &C::m_jumpDriftModifier, 3.0f},
        TDefaultTraitAttributes{"Jump.Maximum Speed", &C::m_jumpMaximumSpeed, 20.0f},
        TDefaultTraitAttributes{"Move.Inertia.Cutoff Value", &C::m_inertiaCutoff, 0.5f},
        TDefaultTraitAttributes{"Move.Inertia.Reset Time", &C::m_inertiaResetTime, 0.5f},
        TDefaultTraitAttributes{"Move.Inertia.Ramp Duration", &C::m_inertiaRampDuration, 0.75f},
        TDefaultTraitAttributes{"Move.Inertia.Smoothing Factor", &C::m_inertiaSmoothingFactor, 4.0f},
        TDefaultTraitAttributes{"Move.Inertia.Max Velocity", &C::m_inertiaMaxVelocity, 2.0f},
        TDefaultTraitAttributes{"Move.Inertia.Smoothing Range", &C::m_inertiaSmoothingRange, 0.2f},
        TDefaultTraitAttributes{"Aim Assist.Minimum Speed", &C::m_aimMinimumSpeed, 0.01f},
        TDefaultTraitAttributes{"Aim Assist.Maximum Speed", &C::m_aimMaximumSpeed, 0.1f},
        TDefaultTraitAttributes{"Aim Assist.Default Step", &C::m_aimDefaultStep, 0.2f},
        TDefaultTraitAttributes{"Aim Assist.Dead Zone Percentage", &C::m_aimDeadZone, 0.05f},
        TDefaultTraitAttributes{"Aim Assist.Look Sensitivity", &C::m_aimLookSensitivity, 3.0f},
        TDefaultTraitAttributes{"Aim Assist.Ignore Minimum Distance", &C::m_aimIgnoreDistance, 3.0f},
        TDefaultTraitAttributes{"Snap.Head Check.Collide Radius", &C::m_headCheckRadius, 1.0f},
        TDefaultTraitAttributes{"Snap.Head Check.Correction Speed", &C::m_headCheckCorrection, 0.3f},
        TStructTraitAttributes{"Jump.Landing Rumble", &C::m_landingRumble},
    };
    return traits.Link();
}

// The death handler hangs on entering STATE_DEATH, so setting that state, as the fall-out check in
// UpdateWith does, is enough to run it; the other messages are taken in any state.
QDV_EVENT_TABLE(XPlayerUser, XHumanoid,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_PLAYER_CONTROL_ENABLE, &XPlayerUser::OnControlEnable),
        QDV_ON_MESSAGE(MESSAGE_PLAYER_CONTROL_DISABLE, &XPlayerUser::OnControlDisable),
        QDV_ON_MESSAGE(MESSAGE_HOLOGRAM_DEPLOYED, &XPlayerUser::OnConsumed),
        QDV_ON_MESSAGE(MESSAGE_TRACK_DESTRUCTIBLE, &XPlayerUser::OnTrackDestructibleEvent),
        QDV_ON_MESSAGE(MESSAGE_COMBAT_ZONE_ENTERED, &XPlayerUser::OnCombatZoneEntered)),
    QDV_ON_STATE_MESSAGES(STATE_DEATH,
        QDV_ON_MESSAGE(MESSAGE_STATE_ENTER, &XPlayerUser::OnDeathEnter)))

// ---- set-up ----------------------------------------------------------------------------------

void XPlayerUser::PostLoad()
{
    JoinParty();
    XHumanoid::PostLoad();
}

void XPlayerUser::JoinParty()
{
    if (!g_pParty)
        return;
    // A child of another manager stays its child (one owner only) and joins the lists alone.
    if (!GetParentMgr() || GetParentMgr() == g_pParty)
        g_pParty->AddPlayer(this);
    else
        g_pParty->AddMember(this);
    EnableBehaviorAndTerrainCollision();
}

void XPlayerUser::Activate()
{
    XHumanoid::Activate();
    ApplyProfile();
    // A gun given before activation, or kept from an earlier one, is not replaced.
    if (!GetGun()) {
        SetGun(new XGunComplex());
        GetGun()->SetOwner(this, true);
    }
    SetHasHologramEmitter(true);
    // The shown values start at the real ones, so the display does not fill up from 0.
    m_displayedHealth = GetHealth();
    m_displayedEnergy = GetEnergy();
}

void XPlayerUser::AttachCamera(XCameraGlobal* camera)
{
    // The old camera is released only if it still points at this player, as it may have been given
    // to another one since. Passing null detaches.
    if (m_camera && m_camera != camera && m_camera->GetPlayer() == this)
        m_camera->SetPlayer(nullptr);
    m_camera = camera;
    if (m_camera)
        m_camera->SetPlayer(this);
}

void XPlayerUser::SetProfile(XPlayerProfile* profile)
{
    m_profile = profile;
    ApplyProfile();
}

void XPlayerUser::ApplyProfile()
{
    if (!m_profile)
        return;
    // Preference 1 means the left hand. m_targetHand and m_requestedSide follow at once, so they
    // do not disagree with the new hand.
    m_leftHand = m_profile->GetHandPreference() == 1;
    m_targetHand = m_requestedSide = m_leftHand ? 1 : 0;
    ReloadControlSet();
}

void XPlayerUser::ReloadControlSet()
{
    if (!m_profile || !m_controllerState || !g_pControlMgr)
        return;
    m_controllerState->LoadControlSet(m_profile->GetControlSetId(), g_pControlMgr->GetHost());
    // The scheme's set would otherwise overwrite the player's own layout.
    m_profile->ApplyStoredControls();
}

const char* XPlayerUser::GetDisplayName() const
{
    if (m_profile)
        return m_profile->GetProfileName();
    // The returned text lives in m_displayName and is replaced by the next call, so copy it to
    // keep it. The plain name "Player" is swapped for the profile's default name.
    m_displayName = GetName();
    if (std::strcmp(m_displayName.GetText(), "Player") == 0)
        m_displayName = XPlayerProfile::kDefaultName;
    return m_displayName.GetText();
}

// ---- control ---------------------------------------------------------------------------------

float XPlayerUser::GetExtraTimeFactor(int difficulty) const
{
    if (difficulty == 0)
        return m_extraTimeEasy;
    return difficulty == 1 ? float(m_extraTimeMedium) : 0.0f;
}

void XPlayerUser::EnableControl(bool enable, bool animate)
{
    if (!enable) {
        // Disables are counted: two disables and one enable leave control off. Clearing the target
        // and going idle happen on the first disable, not on nested ones.
        if (m_disableCount++ == 0) {
            ClearTarget();
            PlayIdleAnimation(0.0f, true);
            m_actionLock = false;
            if (animate)
                SetState(STATE_IDLE, true);
        }
        return;
    }
    // More enables than disables leave control on; the count never goes below 0, so a later
    // disable still takes control away.
    if (m_disableCount == 0)
        return;
    // Control returns when the last open disable is matched; the enables before that only lower
    // the count.
    if (--m_disableCount == 0) {
        PlayIdleAnimation(0.0f, true);
        m_actionLock = false;
    }
}

bool XPlayerUser::OnControlEnable(XSceneEvent&)
{
    EnableControl(true);
    return true;
}

bool XPlayerUser::OnControlDisable(XSceneEvent&)
{
    EnableControl(false);
    return true;
}

bool XPlayerUser::OnConsumed(XSceneEvent&) { return true; }

bool XPlayerUser::OnCombatZoneEntered(XSceneEvent& event)
{
    XSceneObject* zone = event.sender;
    // Looks for a team, other than the player's own, whose zone this is. If there is none, the
    // previous opposing team stays; if there are several, the last in the party's list wins.
    for (int i = 0; zone && g_pParty && i < g_pParty->GetTeamCount(); ++i) {
        XTeam* team = g_pParty->GetTeam(i);
        if (team && team != GetTeam() && reinterpret_cast<XSceneObject*>(team->GetZone()) == zone)
            m_opposingTeam = team;
    }
    return true;
}

// ---- cinema ----------------------------------------------------------------------------------

void XPlayerUser::SetCinemaCallback(const char* name) { m_cinemaCallback = name ? name : ""; }

void XPlayerUser::RunCinemaCallback()
{
    if (XScene* scene = XScene::Current())
        scene->RemoveAllIGCTimers();
    if (!m_cinemaCallback.GetText()[0])
        return;
    // The name is copied and cleared before the call, because the handler may set a new callback;
    // clearing afterwards would wipe that one.
    const XString name = m_cinemaCallback;
    m_cinemaCallback = "";
    if (XObjectScript* script = GetScript())
        script->CallHandler(name.GetText());
}

void XPlayerUser::ClearCinemaCallback()
{
    // Drops the callback without running it, and the timers with it.
    if (XScene* scene = XScene::Current())
        scene->RemoveAllIGCTimers();
    m_cinemaCallback = "";
}

// ---- the frame -------------------------------------------------------------------------------

XCamera* XPlayerUser::CurrentCamera() const { return g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr; }

void XPlayerUser::Update()
{
    m_controls = PollControls();
    UpdateWith(m_controls);
}

void XPlayerUser::UpdateWith(const XPlayerControls& controls)
{
    // The controls come as an argument, so a caller may feed in ones that were not polled. They
    // are stored because TakeStancePair reads them later.
    m_controls = controls;
    XActorHost* host = ActorHost();
    OnUpdateStep(STEP_HOLOGRAM);
    if (GetHologramLevel() > 0 && GetHologramEmitter())
        GetHologramEmitter()->UpdateInput(controls.pressed[ACTION_HOLOGRAM], controls.hologramDownGlobal);
    OnUpdateStep(STEP_AIM);
    // Runs before the input step, so a shot started by this frame's input finds this frame's aim
    // point.
    UpdateAim(1);
    OnUpdateStep(STEP_INPUT);
    UpdateInput(controls);
    OnUpdateStep(STEP_DISPLAYED);
    UpdateDisplayedValues();
    OnUpdateStep(STEP_MAGNET);
    AttractPickups();
    OnUpdateStep(STEP_COMBO);
    UpdateCombo();
    OnUpdateStep(STEP_INDICATOR);
    UpdateIndicator();
    OnUpdateStep(STEP_GUN_VISIBILITY);
    if (CurrentCamera())
        UpdateGunVisibility();
    OnUpdateStep(STEP_GUN);
    if (XGun* gun = GetGun())
        gun->Update();
    OnUpdateStep(STEP_PAUSE);
    UpdatePause();
    OnUpdateStep(STEP_MATRIX);
    {
        // The position is saved and put back around the rotation, so turning to the aim heading
        // cannot move the player.
        Mat4 matrix = GetWorldMatrix();
        const Vec3 position = matrix.GetTranslation();
        matrix.SetRotationZ(m_aimHeading);
        matrix.SetTranslation(position);
        SetTransform(matrix, false);
    }
    OnUpdateStep(STEP_FALL_OUT);
    // Falling below the limit enters the death state directly, whatever the health. It is skipped
    // once the level is over and for a player already dead.
    if (!(host && host->IsLevelOver()) && IsAlive() && GetPosition().z < kFallOutHeight)
        SetState(STATE_DEATH, true);
    OnUpdateStep(STEP_MOVE);
    // Without a host the screen test passes, but modal input still stops movement. The rumble and
    // the base update below run either way.
    if (!(host && !host->IsHudScreenCurrent()) && !controls.modalInput) {
        UpdateMoveInput(controls);
        // The timer starts again on each moving frame, so it measures standing still. After
        // m_inertiaResetTime, 0.5 by default, m_inertia is set again and the timer is cleared
        // until the player moves.
        if (GetMovement().LengthSquared() > 0.0f)
            m_inertiaTimer.Start();
        else if (m_inertiaTimer.IsExpired(m_inertiaResetTime)) {
            m_inertiaTimer.Reset();
            m_inertia = true;
        }
    }
    m_rumble.Update(FrameStep());
    OnUpdateStep(STEP_HUMANOID);
    // Comes last, so the base works with the heading, aim and movement settled above.
    XHumanoid::Update();
}

void XPlayerUser::UpdateDisplayedValues()
{
    const float step = FrameStep();
    // The shown experience moves by at most a third of the frame step, up or down, and taking the
    // smaller of gap and step keeps it from overshooting: with a step of 0.03 a gap of 1 closes by
    // 0.01.
    m_displayedExperience += std::fmin(std::fabs(m_experience - m_displayedExperience), step / 3.0f) *
                             (m_experience >= m_displayedExperience ? 1.0f : -1.0f);
    // A loss shows at once, a gain climbs. With a step of 0.02 and the rate of 250 the value rises
    // by 5 a frame; with the matching power-up active the rate is 1000 and it rises by 20.
    const auto approach = [step](float& shown, float value, float rate) {
        if (shown > value) {
            shown = value;
            return;
        }
        shown = std::fmin(value, shown + step * rate);
    };
    approach(m_displayedEnergy, GetEnergy(), GetPowerupLevel(3) ? 1000.0f : 250.0f);
    approach(m_displayedHealth, GetHealth(), GetPowerupLevel(2) ? 1000.0f : 250.0f);
    if (m_displayedHealth < 0.0f)
        m_displayedHealth = 0.0f;
}

void XPlayerUser::UpdateIndicator()
{
    XPlacedObjectMesh* gunMesh = GetGun() ? GetGun()->GetGunMesh() : nullptr;
    if (!gunMesh)
        return;
    int state = 0;
    // State 0 is shown without power-up 4, 1 while no re-jump is possible and 2 while one is. The
    // upgrade works on a base of 1; without an upgrade value the limit stays 1 and state 2 cannot
    // occur.
    if (const int wings = GetPowerupLevel(4)) {
        XUpgradeValue upgrade;
        const int allowed = PowerupUpgradeValue(4, wings, upgrade) ? upgrade.Apply(1) : 1;
        // The window narrows with each re-jump: full at a count of 1, two increments smaller at 3.
        // The vertical part of the flight direction has to lie inside it.
        const float window = m_reJumpWindow - m_reJumpWindowIncrement * float(m_reJumpCount - 1);
        state = (m_reJumpCount >= 1 && m_reJumpCount < allowed && std::fabs(m_flightDirection.z) < window &&
                 !m_reJumpRefused)
                    ? 2
                    : 1;
    }
    m_indicatorState = state;
    // Found by name each frame: the gun's mesh instance may be made again under it.
    XMeshObject* mesh = gunMesh->GetMeshObject();
    if (auto* indicator = mesh ? XCast<XMesh>(mesh->FindSubMesh(kIndicatorPart, true)) : nullptr)
        indicator->SetState(uint8_t(state));
}

void XPlayerUser::UpdatePause()
{
    XActorHost* host = ActorHost();
    if (!host || host->GetGameState() != 1)
        return;
    // Acts on the change alone: m_pausedByControl remembers that the pause was applied, so the
    // frames in between do nothing. Outside game state 1 this method neither pauses nor resumes.
    if (IsControlDisabled() && !m_pausedByControl) {
        m_pausedByControl = true;
        host->PauseGameTimer(true);
        // Only a count-down that runs is held, so that only it is resumed with the control.
        m_hudClockPausedByControl = host->IsHudClockRunning();
        if (m_hudClockPausedByControl)
            host->SetHudClockPaused(true);
        m_comboTimer.Pause();
        PausePowerUps(true);
    } else if (!IsControlDisabled() && m_pausedByControl) {
        m_pausedByControl = false;
        // While the host's own pause timer runs, the game timer stays paused here; the combo clock
        // and the power-ups resume regardless.
        if (!host->IsGamePauseTimerRunning())
            host->PauseGameTimer(false);
        if (m_hudClockPausedByControl)
            host->SetHudClockPaused(false);
        m_hudClockPausedByControl = false;
        m_comboTimer.Resume();
        PausePowerUps(false);
    }
}

void XPlayerUser::PostUpdate()
{
    if (m_camera) {
        // Last frame's obstruction is dropped and the heading applied again first, so that the ray
        // below goes to the eye's unobstructed place and not to last frame's shifted one.
        if (m_obstructed) {
            m_obstructed = false;
            m_camera->ApplyHeading();
        }
        XSceneGraph* graph = XScene::Current() ? XScene::Current()->GetSceneGraph() : nullptr;
        XRayHit hit;
        XRayFilter filter;
        filter.ignored = this;
        filter.groupMask = kCameraMask;
        // Only a closest hit without an object counts, so an object standing nearest to the player
        // on this line does not obstruct the camera.
        if (graph && graph->RaycastSegmentClosest(GetPosition(), m_camera->GetEyePosition(), filter, &hit) &&
            !hit.m_object) {
            m_obstructionPoint = hit.m_point;
            m_obstructed = true;
            m_camera->ApplyHeading();
        }
    }
    XHumanoid::PostUpdate();
}

void XPlayerUser::UpdateAim(int hand)
{
    XActorHost* host = ActorHost();
    // Cleared before the camera test, so that a player without a camera is not left with last
    // frame's target.
    if (host)
        host->SetHudAimTarget(nullptr);
    m_aimTarget = nullptr;
    m_aimAssistOffset = Vec2{};
    m_aimTargetHeight = 0.0f;
    if (!m_camera)
        return;
    const XItemAmmo* ammo = GetGun() ? GetGun()->GetAmmunition(hand) : nullptr;
    const float range = ammo ? ammo->GetRange() : float(kAimRange);
    // The view's own eye and look-at point: the camera's look-at target is the player itself.
    const CAMERA_VIEW& view = m_camera->GetView();
    const Vec3 eye = view.center;
    Vec3 direction = view.at - eye;
    direction.Normalize();
    m_aimPoint = eye + direction * range;

    XSceneGraph* graph = XScene::Current() ? XScene::Current()->GetSceneGraph() : nullptr;
    TArray<XRayHit> hits;
    XRayFilter filter;
    filter.ignored = this;
    filter.groupMask = kAimMask;
    const bool anything = graph && graph->RaycastSegment(eye, m_aimPoint, filter, hits) && hits.GetCount() > 0;
    if (host)
        host->SetHudCrosshair(anything);
    // The far end of the ray only aims a shot from the eye; from the muzzle it would pass beside
    // (in third person far below) what the crosshair covers.
    const XBarrel* barrel = GetGun() ? GetGun()->GetBarrel(hand) : nullptr;
    const XPlacedObject* muzzle = barrel ? barrel->GetMuzzle(0) : nullptr;
    // How far ahead of the eye the muzzle lies, measured along the view. The dot product drops the
    // sideways part, so a muzzle 0.5 ahead and 0.3 to the side gives 0.5.
    const float muzzleDepth = muzzle ? Dot(muzzle->GetPosition() - eye, direction) : 0.0f;
    m_aimPoint = ViewRayAimPoint(eye, direction, range, muzzleDepth, hits);
    float best = 0.0f;
    const XRayHit* chosen = nullptr;
    XCombatant* chosenTarget = nullptr;
    Vec2 chosenScreen;
    const Mat4& viewProjection = m_camera->GetViewProjection();
    // Of the living combatants hit, the one nearest the middle of the screen wins, not the one
    // nearest the eye. Those closer than m_aimIgnoreDistance or out of sight are passed over.
    for (const XRayHit& hit : hits) {
        auto* target = XCast<XCombatant>(hit.m_object);
        if (!target || target == this || target->IsDead())
            continue;
        const Vec3 point = target->GetTargetPoint();
        if ((point - eye).Length() < m_aimIgnoreDistance)
            continue;
        if (!HasLineOfSight(target, nullptr, false, true))
            continue;
        // For a point behind the eye w is not positive, and dividing by it would mirror the point
        // onto the screen. After the division the screen's middle is (0, 0): clip x 2, y 1 and w
        // 10 give (0.2, 0.1), a distance of about 0.22.
        const Vec4 clip = Vec3Transform(point, viewProjection);
        if (clip.w <= 1e-6f)
            continue;
        const Vec2 screen{clip.x / clip.w, clip.y / clip.w};
        const float distance = screen.Length();
        if (!chosen || distance < best) {
            best = distance;
            chosen = &hit;
            chosenTarget = target;
            chosenScreen = screen;
        }
    }
    // The aim point becomes the spot the ray struck on the target, while the screen offset kept
    // for the aim assist comes from its target point.
    if (chosen) {
        m_aimAssistOffset = chosenScreen;
        m_aimTargetHeight = chosenTarget->GetHeight();
        m_aimTarget = chosenTarget;
        if (host)
            host->SetHudAimTarget(chosenTarget);
        m_aimPoint = chosen->m_point;
    }
}

// ---- lives -----------------------------------------------------------------------------------

void XPlayerUser::TakeStancePair()
{
    const bool pad = m_controls.gamepad;
    m_stancePair[0] = pad ? 1 : 0;
    m_stancePair[1] = m_targetStance;
}

void XPlayerUser::Reset(bool keepVisibility)
{
    XHumanoid::Reset(keepVisibility);
    m_smoothed = Vec2{};
    m_headBlocked = false;
    m_obstructed = false;
    m_inertia = true;
    m_targetStance = m_stance;
    m_targetHand = m_leftHand ? 1 : 0;
    m_snapUpRequest = false;
    // With keepVisibility the timed effects, the combo, the animation set and the secondary weapon
    // are not touched here; health, energy, life tracking and control are reset in both cases.
    if (!keepVisibility) {
        ClearTimedEffects();
        EndCombo();
        BuildAnimationSet();
        if (XGun* gun = GetGun())
            gun->PutAwaySecondary();
    }
    SetHealth(GetMaxHealth());
    SetEnergy(GetMaxEnergy());
    RefillBarkSkin();
    ResetLifeTracking();
    m_displayedHealth = GetHealth();
    m_displayedEnergy = GetEnergy();
    // Open disables are dropped, not matched one by one. An enable that arrives later finds 0 and
    // is ignored by EnableControl.
    m_disableCount = 0;
    if (m_camera && m_camera->GetMode() != kFirstPersonMode)
        m_camera->EnterFirstPerson();
    UpdateGunVisibility();
    TakeStancePair();
}

void XPlayerUser::ResetForSpawn()
{
    // The player's own script, the current area's "<name>.lua": it hears the intro skip, the
    // cinema callbacks and the view changes from here on. An area without one leaves none open.
    InitScript(true);
    XHumanoid::ResetForSpawn();
    if (m_camera)
        m_camera->SetPlayer(this);
    SetTeleportPending(true);
    m_actionLock = false;
    // A battery found in the last life stays found; the new life has granted none yet.
    m_grantedHologram = 0;
    m_spawnExperience = m_experience;
    // The ten 25-combos of its award are one life's.
    m_combos25 = 0;
    SetHealth(GetMaxHealth());
    SetEnergy(GetMaxEnergy());
    RefillBarkSkin();
    ResetLifeTracking();
    if (m_camera)
        m_camera->SetFirstPerson(true);
    UpdateGunVisibility();
    if (m_stance == STANCE_CROUCH) {
        m_targetStance = STANCE_STAND;
        AnimRaise();
    }
    if (auto* gun = dynamic_cast<XGunComplex*>(GetGun()))
        gun->SelectFirstOwnedBarrels();
    if (ActorHost())
        ActorHost()->UpdateHudSnapDirection();
    TakeStancePair();
}

void XPlayerUser::Teleport(const Mat4& matrix)
{
    XHumanoid::Teleport(matrix);
    // Outside first person the camera takes its heading from the player, so this has to follow the
    // base call that places the player.
    if (m_camera && m_camera->GetMode() != kFirstPersonMode)
        m_camera->SetHeadingFromPlayer();
}

void XPlayerUser::OnTeleport()
{
    XHumanoid::OnTeleport();
    if (m_camera)
        m_camera->ResetPlacement();
}

bool XPlayerUser::OnDeathEnter(XSceneEvent& event)
{
    // In a network game the host sends its state and the base does the rest: the steps below for
    // control, hologram, camera and team alerts are not run on this path.
    if (IsNetworkGame()) {
        if (IsNetworkHost())
            SendState();
        return XHumanoid::OnDeathNotify(event);
    }
    // Control is taken away twice, so a single enable while dead does not give it back; it takes
    // at least two, or a Reset, which clears the count.
    EnableControl(false);
    EnableControl(false);
    // A battery picked up in the life that ended is not kept: the level is played again.
    ClearPickupHologram();
    if (XGun* gun = GetGun())
        gun->PutAwaySecondary();
    if (m_camera)
        m_camera->LeaveFirstPerson();
    TakeStancePair();
    UpdateGunVisibility();
    // The fall plays and the death clock starts: the rules end the level once it has run.
    StartDeathPose();
    // Every other team of the area's zones learns that its opponents are dead, each monster
    // later the farther it stands.
    for (int i = 0; g_pParty && i < g_pParty->GetTeamCount(); ++i) {
        XTeam* team = g_pParty->GetTeam(i);
        if (team && team != GetTeam() && team->GetZone())
            team->AlertMonsters(*this);
    }
    return XHumanoid::OnDeathNotify(event);
}

void XPlayerUser::OnCollision(XPlacedObject* other)
{
    auto* wall = XCast<XWallObject>(other);
    if (wall && wall->PlaysBoundaryEffect()) {
        // Contact can repeat frame after frame; the timer lets the cue and the particles through
        // again only after 1.0. The base is told of each contact all the same.
        if (!m_wallHitTimer.IsRunning() || m_wallHitTimer.HasElapsed(1.0f)) {
            m_wallHitTimer.Start();
            if (ActorHost())
                ActorHost()->PlaySoundCue(kSfxBank, kWallCue);
            if (!m_wallParticle.Get().IsEmpty())
                if (auto* sparks = XCast<XParticleEmitter>(
                        XScene::Host().SpawnParticleEmitter(m_wallParticle.Get().GetText(), GetContactPoint())))
                    sparks->PlaceAlong(GetContactPoint(), GetContactNormal());
        }
    }
    XHumanoid::OnCollision(other);
}

void XPlayerUser::SavePreviousPosition()
{
    // While the wings are open the saved position stays the one from before the flight, until the
    // landing begins.
    if (AreWingsOpen() && !IsLanding())
        return;
    XHumanoid::SavePreviousPosition();
}

int XPlayerUser::GetFidgetCount() const
{
    // The weights hold ten fidgets; a larger count from data would read past them.
    const int count = m_fidgetCount;
    return count < 0 ? 0 : (count > kMaxFidgets ? kMaxFidgets : count);
}

int XPlayerUser::PickFidget(float draw) const
{
    const int count = GetFidgetCount();
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
        total += m_fidgetWeights[i];
    // -1 says there is nothing to pick; UpdateFidget then uses variant 0.
    if (count == 0 || total <= 0.0f)
        return -1;
    // Weights are shares of their sum. With weights 1, 1 and 2 the running share is 0.25, 0.5 and
    // 1, so a draw of 0.6 picks index 2.
    float running = 0.0f;
    for (int i = 0; i < count; ++i) {
        running += m_fidgetWeights[i] / total;
        if (draw < running)
            return i;
    }
    // Reached when rounding leaves the last running share just under 1, or for a draw of 1.
    return count - 1;
}

void XPlayerUser::UpdateFidget()
{
    if (GetFidgetCount() == 0 || (ActorHost() && ActorHost()->IsCameraInCinemaMode()) || IsFidgetPlaying())
        return;
    if (!FidgetTimer().HasElapsed(GetFidgetMinWait()))
        return;
    // There are two separate draws: the first decides whether a fidget plays, the second which
    // one. A refused draw starts the timer again, so the next chance comes after another full
    // wait.
    if (FastRandom::Random01() < GetFidgetChance()) {
        m_lastFidget = PickFidget(FastRandom::Random01());
        // The pick is the fidget's variant, carried in the id's variant byte.
        XAnimArgs fidget(ANIM_CLASS(m_stance), ANIM_SEQ_FIDGET);
        fidget.m_id.m_leftHand = uint8_t(m_lastFidget > 0 ? m_lastFidget : 0);
        PlayAnimationArgs(fidget);
    } else {
        FidgetTimer().Start();
    }
}

void XPlayerUser::AddFrameState(XFrameHasher& hasher) const
{
    XHumanoid::AddFrameState(hasher);
    hasher.AddFloat(m_smoothed.x);
    hasher.AddFloat(m_smoothed.y);
    hasher.AddFloat(m_aimPoint.x);
    hasher.AddFloat(m_aimPoint.y);
    hasher.AddFloat(m_aimPoint.z);
    hasher.AddFloat(m_aimHeading);
    hasher.AddI32(m_disableCount);
}

// ---- the camera's view -----------------------------------------------------------------------

bool XPlayerUser::IsModelVisible() const
{
    // The model is hidden only while the player's own camera is both current and in first person,
    // so another camera still sees it.
    return !(m_camera && m_camera->IsCurrent() && m_camera->GetMode() == kFirstPersonMode);
}

void XPlayerUser::UpdateGunVisibility()
{
    // At most one of the three attachments is on. Unlike IsModelVisible this does not ask whether
    // the camera is current, only for its mode.
    const bool visible = IsVisible();
    const bool first = IsFirstPersonMode();
    EnableAttachment("Gun_first", visible && first, nullptr);
    EnableAttachment("Gun_third_l", visible && !first && m_leftHand, nullptr);
    EnableAttachment("Gun_third_r", visible && !first && !m_leftHand, nullptr);
}

void XPlayerUser::OnWeaponChanged(int hand)
{
    if (ActorHost())
        ActorHost()->UpdateHudWeaponDisplay(hand != 0);
}

void XPlayerUser::SetStance(int stance)
{
    XHumanoid::SetStance(stance);
    if (ActorHost())
        ActorHost()->UpdateHudStance();
}

void XPlayerUser::SetupPrimitives()
{
    if (IsModelVisible())
        XHumanoid::SetupPrimitives();
}

Vec3 XPlayerUser::GetForward() const { return GetForwardVector(); }

bool XPlayerUser::GetHeadBoneMatrix(Mat4& out) const
{
    XMeshObject* mesh = GetMeshObject();
    XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    // Without a skeleton the bone is -1, which also keeps the return line from using the null
    // pointer.
    const int bone = skeleton ? skeleton->FindBone("Head FP") : -1;
    return bone >= 0 && skeleton->GetBoneWorldMatrix(bone, out);
}

uint32_t XPlayerUser::GetLookSensitivity() const { return m_profile ? m_profile->GetLookSensitivity() : 0; }

float XPlayerUser::GetLookSensitivityFactor() const
{
    XGun* gun = GetGun();
    // The look slows down while the trigger of a scope-capable gun is held on side 1, to half by
    // default.
    return (gun && gun->IsScopeCapable(1) && gun->IsTriggerHeld(1)) ? float(m_scopedSensitivity) : 1.0f;
}

void XPlayerUser::GetPitchLimits(float& minimum, float& maximum) const
{
    // The limits are 80 degrees either way, in radians, which stops the view short of vertical.
    minimum = -1.3962634f;
    maximum = 1.3962634f;
}

XCameraAimAssist XPlayerUser::GetAimAssist() const
{
    XCameraAimAssist assist;
    assist.lookSensitivity = m_aimLookSensitivity;
    assist.minimumSpeed = m_aimMinimumSpeed;
    assist.maximumSpeed = m_aimMaximumSpeed;
    assist.defaultStep = m_aimDefaultStep;
    assist.deadZonePercentage = m_aimDeadZone;
    return assist;
}

void XPlayerUser::SetFacing(float angle)
{
    // Only notes the angle; UpdateWith turns it into the player's matrix in its next run.
    m_aimHeading = angle;
    m_lookChanged = true;
}

void XPlayerUser::SetPitch(float pitch) { SetAim(m_aimHeading, pitch), m_aimPitch = pitch; }

void XPlayerUser::RefreshGun()
{
    UpdateGunVisibility();
    if (XGun* gun = GetGun())
        gun->SetOwner(this, false);
}

void XPlayerUser::HandleFirstPerson(bool entering)
{
    if (XObjectScript* script = GetScript())
        script->CallHandlerWithNumber("handleFirstPerson", entering ? 1 : 0);
}

// ---- the gun's view --------------------------------------------------------------------------

bool XPlayerUser::IsWeaponKeyPressed(int key)
{
    int index = -1;
    return GetPressedWeaponKey(index) && index == key;
}

bool XPlayerUser::IsGamepadActive() const { return g_pControlMgr && g_pControlMgr->IsGamepadActive(); }

int XPlayerUser::GetWheelDirection() const { return g_pControlMgr ? g_pControlMgr->GetWheelDirection() : 0; }

bool XPlayerUser::IsScrollSettingOn() const { return !m_profile || m_profile->IsScrollOn(); }

bool XPlayerUser::GetHandSwap() const { return !m_profile || m_profile->IsHandSwap(); }

void XPlayerUser::CountShot(int skillType)
{
    // Skill types past the weapon kinds have no counter and are ignored. The count feeds
    // GetAccuracy and through it the accuracy star.
    if (skillType >= 0 && skillType < XPlayerStats::kWeaponKinds)
        ++m_stats.shotsFired[skillType];
}

bool XPlayerUser::IsFirstPersonMode() const { return m_camera && m_camera->GetMode() == kFirstPersonMode; }

int XPlayerUser::GetScoreMultiplierLevel() const { return XHumanoid::GetPowerupLevel(5); }

float XPlayerUser::GetFieldOfView() const { return m_profile ? float(m_profile->GetFieldOfView()) : 60.0f; }

// ---- the saved progress ---------------------------------------------------------------------

bool XPlayerUser::IsRegionLocked(int region) const
{
    // An index out of range reads as unlocked, and SetRegionLocked ignores it.
    return region >= 0 && region < kRegionCount && m_regionLocked[region];
}

// The scene's regions have no lock of their own yet: the player keeps the flag.
void XPlayerUser::SetRegionLocked(int region, bool locked)
{
    if (region >= 0 && region < kRegionCount)
        m_regionLocked[region] = locked;
}

bool XPlayerUser::IsAreaCompleted(int area) const { return area >= 0 && area < kAreaCount && m_areaFlags[area]; }

void XPlayerUser::SetAreaCompleted(int area, bool completed)
{
    if (area >= 0 && area < kAreaCount)
        m_areaFlags[area] = completed ? 1 : 0;
}

void XPlayerUser::SetSkillLevel(int skill, int32_t level)
{
    if (skill >= 0 && skill < kSkillCount)
        m_skillLevels[skill] = level;
}

bool XPlayerUser::GetHologramFlag(int index) const
{
    return index >= 0 && index < kHologramFlagCount && m_hologramBatteries[index];
}

void XPlayerUser::SetHologramFlag(int index, bool set)
{
    if (index >= 0 && index < kHologramFlagCount)
        m_hologramBatteries[index] = set ? 1 : 0;
}

namespace {

XItemSkillLevel* SkillLevelItem(int index)
{
    if (!g_pInventory || index < 0)
        return nullptr;
    // Indices count within the inventory's skill-level list. Null covers a missing inventory, an
    // index outside the list and an entry of another class.
    const XItemList& items = g_pInventory->GetList(XItem::KIND_SKILL_LEVEL);
    return index < items.GetCount() ? XCast<XItemSkillLevel>(items[index]) : nullptr;
}

}  // namespace

int XPlayerUser::GetSkillLevelItemCount() const
{
    return g_pInventory ? g_pInventory->GetList(XItem::KIND_SKILL_LEVEL).GetCount() : 0;
}

bool XPlayerUser::IsSkillLevelItemLocked(int index) const
{
    const XItemSkillLevel* item = SkillLevelItem(index);
    // A missing item counts as locked, so a wrong index does not read as an open item.
    return !item || item->IsLocked();
}

void XPlayerUser::SetSkillLevelItemLocked(int index, bool locked)
{
    if (XItemSkillLevel* item = SkillLevelItem(index)) {
        if (locked)
            item->Lock();
        else
            item->Unlock();
    }
}

void XPlayerUser::ResetSkillLevelItems()
{
    if (g_pInventory)
        g_pInventory->ResetSkillLocks();
}

void XPlayerUser::RestoreHealthAndEnergy()
{
    SetHealth(GetMaxHealth());
    SetEnergy(GetMaxEnergy());
    // The shown values are copied as well, so the display does not climb to the restored amounts
    // over several frames.
    m_displayedHealth = GetHealth();
    m_displayedEnergy = GetEnergy();
}

// ---- profiles --------------------------------------------------------------------------------

void XPlayerUser::BeginProfileSave()
{
    // Rewinds the walk to the first player's first step. Call it before the first StepProfileSave
    // or StepProfileLoad, which go on from wherever the walk stands.
    s_profilePlayer = 0;
    s_profileStep = 0;
    s_profileStepStarted = false;
}

void XPlayerUser::BeginProfileLoad() { BeginProfileSave(); }

bool XPlayerUser::StepProfileSave() { return StepProfiles(true); }

bool XPlayerUser::StepProfileLoad() { return StepProfiles(false); }

bool XPlayerUser::StepProfiles(bool save)
{
    const int count = g_pParty ? g_pParty->GetPlayers().GetCount() : 0;
    // The walk advances by polling: a started step returns false until it completes, and the
    // caller calls again. Players without a profile are passed over within the same call.
    while (s_profilePlayer < count) {
        auto* player = dynamic_cast<XPlayerUser*>(g_pParty->GetPlayers()[s_profilePlayer]);
        XPlayerProfile* profile = player && player->m_profileState.hasProfile ? player->GetProfile() : nullptr;
        if (!profile || s_profileStep >= XPlayerProfile::kStepCount) {
            ++s_profilePlayer;
            s_profileStep = 0;
            s_profileStepStarted = false;
            continue;
        }
        if (!s_profileStepStarted) {
            // A step that cannot start ends this player's walk: the rest depend on it.
            if (!profile->StartStep(save, s_profileStep)) {
                s_profileStep = XPlayerProfile::kStepCount;
                continue;
            }
            s_profileStepStarted = true;
            return false;
        }
        if (!profile->IsStepComplete())
            return false;
        ++s_profileStep;
        s_profileStepStarted = false;
        // After the last step of a load the new settings take effect at once; a save has nothing
        // to apply.
        if (s_profileStep >= XPlayerProfile::kStepCount && !save)
            player->ApplyProfile();
    }
    return true;
}

bool XPlayerUser::FlushPendingProfileSave()
{
    // Meant to be called again until it returns true, which stands for finished, failed to start
    // or not requested.
    if (!s_profileSaveRequested)
        return true;
    XPlayerUser* player = Local();
    XPlayerProfile* profile = player ? player->GetProfile() : nullptr;
    if (!s_profileSaveStarted) {
        // Nothing would ever answer a write that did not start: the request ends here.
        if (!profile || !profile->StartSettingsSave()) {
            s_profileSaveRequested = false;
            return true;
        }
        s_profileSaveStarted = true;
        return false;
    }
    // A profile that is gone by now is not waited for, and the request ends without a reload.
    if (profile && !profile->IsSettingsSaveComplete())
        return false;
    s_profileSaveRequested = s_profileSaveStarted = false;
    if (profile)
        player->ReloadControlSet();
    return true;
}

XPlayerUser* XPlayerUser::Local()
{
    // The result is null without a party, without a local player, or when that player is of
    // another class.
    return dynamic_cast<XPlayerUser*>(g_pParty ? g_pParty->GetLocalPlayer() : nullptr);
}
