#pragma once
// XPlayerUser, the player on this machine: the humanoid that the party keeps as its first
// player, driven by polled controls. It creates its gun and hologram emitter at load, aims
// through the player camera with aim assist, walks with an inertia filter, steers in the air,
// fires, charges and scopes, dies (by damage or by falling out of the world) and respawns.
//
// It is the player camera's player (XCameraPlayer), the gun's local player (XGunPlayer) and the
// owner of the saved progress (XProgressOwner).
// Its profile block sits above the actors and is reached through XPlayerProfile. The frame's
// control readings are taken from the control manager into XPlayerControls once per frame, so
// the input handler works on one record. Game thread only.

#include "camera/XCameraPlayer.h"
#include "core/TAutoPtr.h"
#include "core/XString.h"
#include "core/XTimer.h"
#include "game/actors/XHologramEmitter.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XHumanoidNetActions.h"
#include "game/actors/XPlayerRecords.h"
#include "game/actors/XPlayerStats.h"
#include "game/actors/XProgressOwner.h"
#include "input/XControllerRumble.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"

#include <cstdint>

class XCamera;
class XCameraGlobal;
class XPlayerProfile;
struct XControllerState;

// The frame's control readings of the 13 actions of a control set, and the rest the player
// reads of the control manager.
struct XPlayerControls {
    static constexpr int kActionCount = 13;
    bool pressed[kActionCount] = {};
    bool down[kActionCount] = {};
    bool bound[kActionCount] = {};
    bool onTrigger[kActionCount] = {};
    float value[kActionCount] = {};   // the trigger value of an action on a trigger
    int released = -1;                // the action released this frame, or -1
    bool startPressed = false;
    bool skipRequested = false;
    bool hologramDownGlobal = false;  // the hologram control in the global state
    bool pairedSnap = false;          // "Snap" unbound, "Snap Left" and "Snap Right" bound
    bool gamepad = false;
    bool modalInput = false;
    float moveX = 0.0f;
    float moveY = 0.0f;
    // The weapon-cycle controls pressed: first pair forward, back, second pair forward, back.
    bool cyclePressed[4] = {};
    int weaponKey = -1;   // weapon key 0..7 pressed this frame, or -1
};

class XPlayerUser : public XHumanoid, public XCameraPlayer, public XGunPlayer, public XProgressOwner {
    QDV_DECLARE_TYPE(XPlayerUser, TypeId::XPlayerUser)
    QDV_DECLARE_EVENT_TABLE()

public:
    enum Action : int {
        ACTION_ACCEPT = 0, ACTION_CAMERA_ZOOM, ACTION_FIRE_PRIMARY, ACTION_FIRE_SECONDARY, ACTION_SNAP,
        ACTION_SNAP_LEFT, ACTION_SNAP_RIGHT, ACTION_SNAP_UP, ACTION_SWITCH_LEFT, ACTION_SWITCH_RIGHT,
        ACTION_STANCE, ACTION_JUMP, ACTION_HOLOGRAM
    };
    static constexpr int kMaxFidgets = 10;
    static constexpr float kFallOutHeight = -15.0f;
    static constexpr int kWingFlapScoreCategory = 14;
    static constexpr int kAimRange = 100;
    static constexpr uint32_t kAimMask = 0x1B36;
    static constexpr uint32_t kCameraMask = 0x636;
    static constexpr int kWallCue = 198;
    // The gun's part that shows whether a further jump would be taken.
    static constexpr const char* kIndicatorPart = "Indicator";
    // How far above a destructible underfoot a hit on it puts the player.
    static constexpr float kLiftOffDestructible = 5.0f;
    // The least upward share of a contact's normal that counts as standing on it.
    static constexpr float kStandingNormal = 0.5f;
    static constexpr int kSfxBank = 3;
    static constexpr int kNoEnergyCue = 86;
    static constexpr int kBlockedCue = 90;
    static constexpr int kHudEventCustom = 17;
    static constexpr int kHudArgumentNoEnergy = 39;
    static constexpr float kLandingRumbleTime = 0.1f;
    static constexpr int kFirstWeaponKeyControl = 21;
    static constexpr int kFirstCycleControl = 17;
    static constexpr int kFirstCyclePadCode = 7;

    // 'copy' marks a player that is not to join the party (a peer's or a tool's copy).
    explicit XPlayerUser(bool copy = false);
    ~XPlayerUser() override;

    static const XTraitAttributeLink& ClassTraits();
    // The party's local player when it is one of these; null otherwise.
    static XPlayerUser* Local();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // the object model
    void PostLoad() override;
    void Activate() override;
    void Update() override;
    void PostUpdate() override;
    void Reset(bool keepVisibility = false) override;
    void ResetForSpawn() override;
    void Teleport(const Mat4& matrix) override;
    void OnTeleport() override;
    void OnCollision(XPlacedObject* other) override;
    // Not in flight: the flight step saves it before its move, so that the velocity is the
    // flight's.
    void SavePreviousPosition() override;
    void AddFrameState(XFrameHasher& hasher) const override;
    const char* GetGunAttachName() const override { return "Gun_first"; }
    bool IsModelVisible() const override;
    // The player always updates and counts as in view; it is shown (and drawn) only while its
    // model is, which first person hides.
    bool ShouldUpdate() const override { return true; }
    bool IsInView() const override { return true; }
    bool IsShown() const override { return IsVisible() && IsModelVisible(); }
    void SetupPrimitives() override;
    void UpdateGunVisibility() override;
    // The hand's barrel or ammunition changed: the main HUD shows it.
    void OnWeaponChanged(int hand) override;
    // A drop or a raise reached its stance: the main HUD's stance icon follows.
    void SetStance(int stance) override;
    void UpdateAirControl() override;
    void Land(bool onHologram) override;
    const char* GetDisplayName() const override;
    bool IsPlayerUser() const override { return true; }
    Vec3 GetPosition() const override { return XHumanoid::GetPosition(); }
    float GetHeight() const override { return XHumanoid::GetHeight(); }
    using XHumanoid::SetFacing;
    using XHumanoid::GetPowerupLevel;

    // set-up
    void JoinParty();
    void AttachCamera(XCameraGlobal* camera);
    XCameraGlobal* GetPlayerCamera() const { return m_camera; }
    void SetProfile(XPlayerProfile* profile);
    XPlayerProfile* GetProfile() const { return m_profile; }
    // While its flag is set the player counts as having a profile for the profile saves and loads.
    XPlayerProfileState& GetProfileState() { return m_profileState; }
    // The points of the puzzles this player answered, and its ranks in the party under them.
    XPlayerPuzzleScores& GetPuzzleScores() { return m_puzzleScores; }
    // The profile's hand preference and control set.
    void ApplyProfile();
    // The profile's control set into the controller state, its stored assignment over it.
    void ReloadControlSet();
    void SetControllerState(XControllerState* state) { m_controllerState = state; }
    XControllerState* GetControllerState() const { return m_controllerState; }
    // The user's own score on the last leaderboard read and on the total board, kept for the
    // leaderboard and map screens.
    void SetOwnBoardValue(int64_t value) { m_ownBoardValue = value; }
    int64_t GetOwnBoardValue() const { return m_ownBoardValue; }
    void SetTotalBoardValue(int64_t value) { m_totalBoardValue = value; }
    int64_t GetTotalBoardValue() const { return m_totalBoardValue; }

    // control
    void EnableControl(bool enable, bool animate = false);
    bool IsControlDisabled() const { return m_disableCount > 0; }
    int GetDisableCount() const { return m_disableCount; }
    void SetHologramBlocked(bool blocked) { m_hologramBlocked = blocked; }
    bool IsHologramBlocked() const { return m_hologramBlocked; }

    // the frame
    // The frame's readings from the control manager (nothing read without one).
    XPlayerControls PollControls() const;
    // One frame's update on the readings given (Update polls and calls it).
    void UpdateWith(const XPlayerControls& controls);
    void UpdateInput(const XPlayerControls& controls);
    void UpdateMoveInput(const XPlayerControls& controls);
    float SmoothMoveAxes(float x, float y);
    void UpdateAim(int hand);
    void Fire(int hand) override;
    void UpdateFidget();
    bool IsWeaponCyclePressed(bool firstPair, bool forward) const;
    // The "Wing Flap" points of an accepted jump by the re-jump count: 250, 500, 1000, else 0.
    static int WingFlapPoints(int reJumpCount);
    bool GetPressedWeaponKey(int& index) const;

    // cinema
    void SetCinemaCallback(const char* name);
    const char* GetCinemaCallback() const { return m_cinemaCallback.GetText(); }
    void RunCinemaCallback();
    void ClearCinemaCallback();

    // profile saves and loads of every party player, one step at a time
    static void BeginProfileSave();
    static bool StepProfileSave();
    static void BeginProfileLoad();
    static bool StepProfileLoad();
    // A save of the first player's profile is asked for; FlushPendingProfileSave serves it.
    static void RequestProfileSave() { s_profileSaveRequested = true; }
    static bool IsProfileSavePending() { return s_profileSaveRequested; }
    // Serves a pending save request a step a call: writes the first player's profile and,
    // once that has completed, reloads that player's control set. True when no save is
    // pending (any more): a request without a profile to write, or whose write cannot start,
    // is dropped.
    static bool FlushPendingProfileSave();

    // queries
    const Vec3& GetAimPoint() const { return m_aimPoint; }
    XPlacedObject* GetAimTarget() const { return m_aimTarget; }
    const Vec2& GetSmoothedMoveAxes() const { return m_smoothed; }
    bool IsInertiaArmed() const { return m_inertia; }
    void SetInertiaArmed(bool armed) { m_inertia = armed; }
    bool IsHeadBlocked() const { return m_headBlocked; }
    int GetRequestedSide() const { return m_requestedSide; }
    int GetTargetHand() const { return m_targetHand; }
    int GetTargetStance() const { return m_targetStance; }
    bool GetSnapUpRequest() const { return m_snapUpRequest; }
    const XControllerRumble& GetRumble() const { return m_rumble; }
    XControllerRumble& GetRumble() { return m_rumble; }
    float GetDisplayedHealth() const { return m_displayedHealth; }
    float GetDisplayedEnergy() const { return m_displayedEnergy; }
    int GetFidgetCount() const;
    // The fidget of a draw in [0, 1) by the weights; -1 without fidgets.
    int PickFidget(float draw) const;
    int GetLastFidget() const { return m_lastFidget; }
    // The gun's "Indicator" state, which its part shows: 0 without wings, 2 while a further
    // jump would be taken, else 1.
    int GetIndicatorState() const { return m_indicatorState; }

    // XCameraPlayer
    XPlacedObject& GetCameraObject() override { return *this; }
    Vec3 GetForward() const override;
    Vec3 GetMovementVector() const override { return GetMovement(); }
    bool GetHeadBoneMatrix(Mat4& out) const override;
    Vec3 GetHeadBoneCameraOffset() const override { return m_headBoneOffset; }
    uint32_t GetLookSensitivity() const override;
    float GetLookSensitivityFactor() const override;
    bool IsSnapping() const override { return m_snapActive; }
    void GetPitchLimits(float& minimum, float& maximum) const override;
    Vec2 GetAimAssistOffset() const override { return m_aimAssistOffset; }
    float GetAimAssistNormaliser() const override { return m_aimTargetHeight; }
    XCameraAimAssist GetAimAssist() const override;
    Vec3 GetEyeOverride() const override { return Vec3{}; }
    void SetFacing(float angle) override;
    void SetPitch(float pitch) override;
    void SetLookChanged(bool changed) override { m_lookChanged = changed; }
    void RefreshGun() override;
    void HandleFirstPerson(bool entering) override;

    // XGunPlayer
    bool TestWeaponCycle(int pair, bool forward) override { return IsWeaponCyclePressed(pair == 0, forward); }
    bool IsWeaponKeyPressed(int key) override;
    bool IsGamepadActive() const override;
    int GetWheelDirection() const override;
    bool IsScrollSettingOn() const override;
    bool GetHandSwap() const override;
    int GetPowerupLevel(int powerup) const override { return XHumanoid::GetPowerupLevel(powerup); }
    void CountShot(int skillType) override;
    void StartRumble(float duration, float left, float right) override { m_rumble.Start(duration, left, right); }
    bool IsFirstPersonMode() const override;
    void AddScore(int category, int points, bool hudEvent) override;
    int GetScoreMultiplierLevel() const override;
    float GetScopeStartDelay() const override { return m_scopeStartDelay; }
    float GetScopeEndDelay() const override { return m_scopeEndDelay; }
    float GetFieldOfView() const override;

    // XProgressOwner
    float GetExperience() const override { return m_experience; }
    void SetExperience(float points) override { m_experience = m_displayedExperience = points; }
    int32_t GetHologramLevel() const override { return m_hologramLevel; }
    void SetHologramLevel(int32_t level) override { m_hologramLevel = level < 0 ? 0 : level; }
    int32_t GetNextReward() const override { return m_nextReward; }
    void SetNextReward(int32_t index) override { m_nextReward = index; }
    int32_t GetDifficulty() const override { return m_difficulty; }
    void SetDifficulty(int32_t difficulty) override { m_difficulty = difficulty; }
    bool IsRegionLocked(int region) const override;
    void SetRegionLocked(int region, bool locked) override;
    bool IsAreaCompleted(int area) const override;
    void SetAreaCompleted(int area, bool completed) override;
    int32_t GetSkillLevel(int skill) const override { return XHumanoid::GetSkillLevel(skill); }
    void SetSkillLevel(int skill, int32_t level) override;
    bool GetHologramFlag(int index) const override;
    void SetHologramFlag(int index, bool set) override;
    const XPlayerStats& GetStats() const override { return m_stats; }
    // The record the end-of-level evaluation writes its bonuses and stars into.
    XPlayerStats& GetStatsForUpdate() { return m_stats; }
    // The experience points the player had when the level started.
    float GetSpawnExperience() const { return m_spawnExperience; }
    // "Player.Difficulty.Extra Time Pct" of a difficulty (0 Easy, 1 Medium); 0 at any other.
    float GetExtraTimeFactor(int difficulty) const;
    float GetDelayAfterRoundLoss() const { return m_delayAfterRoundLoss; }
    float GetDelayAfterBonusRound() const { return m_delayAfterBonusRound; }
    // The points now become the ones a retried level returns to (a purchase is kept).
    void CommitExperience() { m_spawnExperience = m_experience; }
    // Set when points were earned; the upgrade screen asks once before it is left unspent.
    bool GetUpgradePrompt() const { return m_upgradePrompt; }
    void SetUpgradePrompt(bool set) { m_upgradePrompt = set; }
    // The player's star and bonus rules of the end-of-level evaluation (the area's fields stay
    // at their defaults) and the score multiplier of a difficulty (1 for easy).
    XStarRules GetStarRules() const
    {
        XStarRules rules;
        rules.maxScabPoints = m_maxScabPoints.Get();
        rules.maxAccuracyPoints = m_maxAccuracyPoints.Get();
        rules.comboPercentage = m_starsCombo.Get();
        rules.timePercentage = m_starsTime.Get();
        rules.scabPercentage = m_starsScab.Get();
        rules.accuracyPercentage = m_starsAccuracy.Get();
        for (int i = 0; i < XPlayerStats::kStars; ++i)
            rules.starBonusPoints[i] = m_starsBonusPoints[i];
        return rules;
    }
    float GetScoreMultiplier(int difficulty) const
    {
        return difficulty == 1 ? m_scoreMultMedium.Get() : difficulty == 2 ? m_scoreMultHard.Get() : 1.0f;
    }
    float GetHudDamageRepeatTime() const { return m_hudDamageRepeatTime.Get(); }
    int GetSkillLevelItemCount() const override;
    bool IsSkillLevelItemLocked(int index) const override;
    void SetSkillLevelItemLocked(int index, bool locked) override;
    void ResetSkillLevelItems() override;
    void RestoreHealthAndEnergy() override;

    // ---- health, damage and pickups
    float GetMaxHealth() const override;
    float GetHealthRegeneration() const override;
    float GetMaxEnergy() const override;
    float GetEnergyReplenishment() const override;
    float GetMaxArmor() const override;
    // Adds armour up to the maximum.
    void AddArmor(float amount) override;
    int GetBarkSkinLayers() const;
    int CountBarkSkinLayers() const;
    // Armour to its maximum; unchanged without a "BarkSkin" item.
    void RefillBarkSkin();
    bool TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount) override;
    void OnHitTarget(XSceneObject* target, XAmmunitionBase* source) override;
    // Whether the collidable's last contact was on top of 'object' (a surface facing up).
    bool IsStandingOn(const XPlacedObject& object) const;
    void OnShotExpired(XSceneObject* shot) override;
    void OnDeath() override;
    bool CollectPickup(XPlacedItem& item) override;
    // The pickup magnet over the scene's placed items.
    void AttractPickups();
    void PullPickup(XPlacedItem& item);
    bool RaiseHologramLevel(int level) override;
    void AddHologramLevel(int amount) override;
    // Takes back the battery a pickup granted in this life (not in a replay): its flag and
    // the hologram level it gave, then forgets the slot.
    void ClearPickupHologram();
    int GetGrantedHologram() const { return m_grantedHologram; }
    // The level of that kind becomes the inventory item's level count - 1.
    void SetMaxItemLevel(int kind);
    int AllocTimedEffectSlot() override;
    void ClearTimedEffects() override;
    // Slots 0 to 6; false for any other.
    bool HasHologramBattery(int slot) const;
    int GetScoreGlobesTaken() const { return int(m_stats.essenceCollected); }

    // ---- scoring, kills and awards
    void PostMultiplierHudEvent();
    void AddXP(float amount);
    void SetXP(float amount);
    void AddAreaXP();
    float GetDisplayedExperience() const { return m_displayedExperience; }
    void SetReplay(bool replay) { m_replay = replay; }
    bool IsReplay() const { return m_replay; }
    void OnKill(XActorObject* victim, XAmmunitionBase* source) override;
    // Tracking group 'group' for the object 'object' (the MESSAGE_TRACK_DESTRUCTIBLE handler).
    void OnTrackDestructible(int group, XSceneObject* object);
    void UpdateCombo();
    void EndCombo();
    float GetComboFraction() const;
    int GetComboCount() const { return m_comboCount; }
    void StartAerialChain(XSceneObject* group);
    void ContinueAerialChain(XSceneObject* group, XPlacedItem& taken);
    // A landing: the chain and the groups in a row end; completed groups stay.
    void ClearAerialChain();
    int GetChainsCompleted() const { return m_chainsCompleted; }
    int GetChainsInARow() const { return m_chainsInARow; }
    int GetChainTaken() const { return m_chainTaken; }
    void SetChainGroupCount(int count) { m_chainGroupCount = count; }
    void SetAreaFlag(int area, bool set);
    void SetAreaFlagByName(const char* name, bool set);
    bool GetAreaFlag(int area) const { return IsAreaCompleted(area); }
    // The statistics the level's counters and totals go to.
    XPlayerStats& GetMutableStats() { return m_stats; }
    // The 23 score values and then the 12 skill levels.
    void GetResults(int32_t (&out)[XPlayerStats::kScoreCategories + kSkillCount]) const;

    // ---- the network copy
    bool RegisterWithNetwork();
    void UnregisterFromNetwork();
    bool RegisterDistributed() override { return RegisterWithNetwork(); }
    void UnregisterDistributed() override { UnregisterFromNetwork(); }
    bool SendState() override;
    void SendSwitchHands();
    void SendAnimDrop();
    void SendAnimRaise();
    void SendAnimJump();
    void SendAnimJumpLand();

    // the update's steps, in order, for whoever watches them (a test records them)
    enum UpdateStep : int {
        STEP_HOLOGRAM = 1, STEP_AIM, STEP_INPUT, STEP_DISPLAYED, STEP_MAGNET, STEP_COMBO, STEP_INDICATOR,
        STEP_GUN_VISIBILITY, STEP_GUN, STEP_PAUSE, STEP_MATRIX, STEP_FALL_OUT, STEP_MOVE, STEP_HUMANOID
    };

protected:
    virtual void OnUpdateStep(int /*step*/) {}
    bool OnDeathEnter(XSceneEvent& event);
    bool OnControlEnable(XSceneEvent& event);
    bool OnControlDisable(XSceneEvent& event);
    bool OnConsumed(XSceneEvent& event);
    bool OnCombatZoneEntered(XSceneEvent& event);

private:
    void UpdateFirePrimary(const XPlayerControls& controls);
    void UpdateFireSecondary(const XPlayerControls& controls);
    void UpdateSnap(const XPlayerControls& controls);
    void UpdateJump(const XPlayerControls& controls);
    void UpdateSideSwitch(const XPlayerControls& controls);
    void UpdateStance(const XPlayerControls& controls);
    void ApplyStanceAndSide();
    void UpdateDisplayedValues();
    void UpdateIndicator();
    void UpdatePause();
    bool IsHeadClear() const;
    float SnapValue(const XPlayerControls& controls, int action) const;
    int SnapAction(const XPlayerControls& controls) const;
    void TakeStancePair();
    XCamera* CurrentCamera() const;
    static bool StepProfiles(bool save);

    // traits
    XTraitInt m_fidgetCount;
    XTraitFloatArrayFixed<kMaxFidgets> m_fidgetWeights;
    XTraitFloat m_snapMaxVelocity;
    XTraitFloat m_snapSmoothingFactor;
    XTraitFloat m_snapSmoothingRange;
    XTraitVec3 m_headBoneOffset;
    XTraitFloat m_comboTimeLimit;
    XTraitFloat m_hudDamageRepeatTime;
    XTraitFloat m_pointBlankCutoff;
    XTraitFloat m_pointBlankMultiplier;
    XTraitInt m_comboBonusThreshold;
    XTraitInt m_hudEvent2x;
    XTraitInt m_hudEvent3x;
    XTraitUInt m_maxScabPoints;
    XTraitUInt m_maxAccuracyPoints;
    XTraitFloat m_starsCombo;
    XTraitFloat m_starsTime;
    XTraitFloat m_starsScab;
    XTraitFloat m_starsAccuracy;
    XTraitIntArrayFixed<5> m_starsBonusPoints;
    XTraitFloat m_scoreMultMedium;
    XTraitFloat m_scoreMultHard;
    XTraitFloat m_damageFactorEasy;
    XTraitFloat m_damageFactorMedium;
    XTraitFloat m_extraTimeEasy;
    XTraitFloat m_extraTimeMedium;
    XTraitFloat m_delayAfterRoundLoss;
    XTraitFloat m_delayAfterBonusRound;
    XTraitFloat m_scopedSensitivity;
    XTraitFloat m_scopeStartDelay;
    XTraitFloat m_scopeEndDelay;
    XTraitString m_wallParticle;
    XTraitFloat m_replenishmentBoost;
    XTraitFloat m_jumpDriftModifier;
    XTraitFloat m_jumpMaximumSpeed;
    XTraitFloat m_inertiaCutoff;
    XTraitFloat m_inertiaResetTime;
    XTraitFloat m_inertiaRampDuration;
    XTraitFloat m_inertiaSmoothingFactor;
    XTraitFloat m_inertiaMaxVelocity;
    XTraitFloat m_inertiaSmoothingRange;
    XTraitFloat m_aimMinimumSpeed;
    XTraitFloat m_aimMaximumSpeed;
    XTraitFloat m_aimDefaultStep;
    XTraitFloat m_aimDeadZone;
    XTraitFloat m_aimLookSensitivity;
    XTraitFloat m_aimIgnoreDistance;
    XTraitFloat m_headCheckRadius;
    XTraitFloat m_headCheckCorrection;
    XTraitStruct<RumbleValues> m_landingRumble;

    // own members
    XPlayerStats m_stats;
    int32_t m_nextReward = 0;
    int32_t m_difficulty = 0;
    bool m_regionLocked[kRegionCount] = {};
    uint8_t m_areaFlags[kAreaCount] = {};
    uint8_t m_hologramBatteries[kHologramFlagCount + 1] = {};   // slots 0 to 6
    float m_experience = 0.0f;
    float m_displayedExperience = 0.0f;
    float m_spawnExperience = 0.0f;
    bool m_upgradePrompt = false;
    float m_displayedHealth = 0.0f;
    float m_displayedEnergy = 0.0f;
    XRealTimer m_comboTimer;
    XTimer m_wallHitTimer;
    int m_disableCount = 0;
    int m_requestedSide = 0;
    int m_targetHand = 0;
    int m_targetStance = STANCE_STAND;
    bool m_snapUpRequest = false;
    bool m_headBlocked = false;
    bool m_hologramBlocked = false;
    bool m_lookChanged = false;
    bool m_pausedByControl = false;
    bool m_hudClockPausedByControl = false;   // the HUD's count-down was running when control went
    int m_indicatorState = 0;
    int m_lastFidget = -1;
    XString m_cinemaCallback;
    mutable XString m_displayName;   // the last name given out
    Vec3 m_aimPoint;
    Vec2 m_aimAssistOffset;
    float m_aimTargetHeight = 0.0f;
    XPlacedObject* m_aimTarget = nullptr;   // not owned; cleared each aim
    Vec3 m_obstructionPoint;
    bool m_obstructed = false;
    int m_stancePair[2] = {};
    XControllerRumble m_rumble{0};
    XPlayerProfile* m_profile = nullptr;          // not owned
    XPlayerProfileState m_profileState;
    XPlayerPuzzleScores m_puzzleScores;
    XCameraGlobal* m_camera = nullptr;            // the camera manager's
    XControllerState* m_controllerState = nullptr;   // not owned
    int64_t m_ownBoardValue = 0;
    int64_t m_totalBoardValue = 0;
    Vec2 m_smoothed;
    bool m_inertia = true;
    XRealTimer m_inertiaTimer;
    XPlayerControls m_controls;   // the frame's readings, for the gun's questions

    // health, score and the network copy
    // Game mode 1 or 4 with play mode 0.
    static bool InCampaign();
    void PostAward(int award, int value = 1) const;
    bool AllCriticalAlive() const;
    bool AreaQualifiesForGoals() const;
    void OnGlobeCollected(XPlacedItem& item, bool& quiet);
    void OnTimePickup(float amount);
    void OnScabPlant();
    // Kill tracking, streaks and the aerial chain of one life.
    void ResetLifeTracking();
    void SendPlayerEvent(int type);
    bool OnTrackDestructibleEvent(XSceneEvent& event);
    XHumanoidNetActions m_netActions{*this};
    int m_grantedHologram = 0;
    bool m_replay = false;
    int m_comboCount = 0;
    bool m_comboWarned = false;
    int m_combos25 = 0;
    float m_volleyTimeA = -1.0f;
    float m_volleyTimeB = -1.0f;
    int m_volleyA = 0;
    int m_volleyB = 0;
    XTimer m_streak10;
    int m_streak10Count = 0;
    XTimer m_streak30;
    int m_streak30Count = 0;
    int m_airborneKills = 0;
    XSceneObject* m_chainGroup = nullptr;   // the placed-object group of the chain; not owned
    int m_chainTaken = 0;
    int m_chainItems = 0;
    int m_chainsCompleted = 0;
    int m_chainsInARow = 0;
    int m_chainGroupCount = 0;

    // the profile walk of every party player
    static int s_profilePlayer;
    static int s_profileStep;
    static bool s_profileStepStarted;
    static bool s_profileSaveRequested;
    static bool s_profileSaveStarted;
};
