#pragma once
// XMainHud, the local player's in-game head-up display: a HUD manager whose object file holds
// the gauges (3D HUD objects whose mesh parts are scrolled or switched), texts, images and
// screen flashes it drives. When the interface loads, the scene takes the first interface
// object as the main HUD (g_pMainHud); gameplay reaches it through that pointer (MainHud()).
//
// Each frame the HUD reads a view of the world (the local player, the game manager, the current
// area and the party's critical enemies, ReadView) and applies its rules to the children bound
// at activation. Every child may be missing: each rule skips an absent one. A maximum of 0
// (health, energy, an enemy's health, a level's goal count) shows an empty gauge rather than
// dividing by it. Game thread only.

#include "core/XString.h"
#include "core/XTimer.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XMainHudCalls.h"
#include "objects/TTrait.h"

#include <string>
#include <vector>

class XHudObject;
class XImageObject;
class XItemPowerupLevel;
class XMainHud;
class XMesh;
class XPlacedObject;
class XTextObject;

// The main HUD when g_pMainHud is one; null otherwise.
XMainHud* MainHud();

// What one hand of the gun shows.
struct XMainHudHand {
    int ownedBarrels = 0;
    bool hasBarrel = false;
    int barrelColumn = 0;   // the barrel's index, past the primary barrels for the secondary hand
    int skillLevel = 0;     // the player's level of the barrel's skill
    float energyCost = 0.0f;
};

// What the rules read of the world in one frame.
struct XMainHudView {
    static constexpr int kMaxCritical = 16;

    bool hasPlayer = false;
    bool campaign = true;
    bool networkGame = false;
    bool targetOption = false;
    int playMode = 0;
    int difficulty = 0;

    float health = 0.0f, maxHealth = 0.0f;
    float energy = 0.0f, maxEnergy = 0.0f;
    float armor = 0.0f;
    float barkSkinAmount = 0.0f;   // "Pickup.Amount" of the "BarkSkin" item; 0 without one
    int healthLevel = 0, healthLevels = 0;
    int energyLevel = 0, energyLevels = 0;
    int stance = 2;
    bool snapFirst = false, snapSecond = false;
    int damagePowerupLevel = 0;
    // Elapsed share of each power-up type's timed effect.
    float powerupFraction[6] = {};

    // critical enemies, nearest first
    std::string criticalLetters;   // as the party builds it (spaced or not)
    int criticalCount = 0;
    float criticalHealth[kMaxCritical] = {};
    float criticalMaxHealth[kMaxCritical] = {};
    bool hasCompassTarget = false;
    float compassDegrees = 0.0f;

    int scabChain = 0;
    float comboFraction = 0.0f;   // the player's elapsed share of its combo time

    int totalScore = 0;
    bool hasArea = false;
    std::string areaName;   // the current area's object name
    bool bonusLevel = false;
    int timeBonus = 0;
    int timeBonusPoints = 0;
    bool clockFrozen = false;
    float gameTime = 0.0f;

    // goals
    bool terraformDone = false, essenceDone = false, brainsDone = false;
    unsigned scabDestroyed = 0, scabTotal = 0;
    unsigned essenceCollected = 0, essenceTotal = 0;
    unsigned brainsTaken = 0, brainsTotal = 0;

    XMainHudHand hands[2];   // 0 primary, 1 secondary
    int energyUpgradeMethod = 0;   // UPGRADE_METHOD of the current Energy Well level
    float energyUpgradeAmount = 0.0f;
    bool hasEnergyUpgrade = false;
    int barkSkinCapacity = 1;   // 1 raised by the Barkskin level's upgrade
};

class XMainHud : public XHudObjectMgr, public XMainHudCalls {
    QDV_DECLARE_TYPE(XMainHud, TypeId::XMainHud)

public:
    static constexpr int kGaugeCount = 9;
    static constexpr int kPowerupSlots = 6;
    static constexpr int kBarkSkinIcons = 5;
    static constexpr int kArmorCue = 52;
    static constexpr int kPowerupRemovedCue = 27;
    static constexpr int kTimeStarLostArgument = 71;
    enum Gauge { Stance, SnapDirection, Health, Energy, Experience, ScabCounter, PrimaryAmmo, SecondaryAmmo, TimeBonusBar };

    XMainHud();
    ~XMainHud() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    void Update() override;
    void DestroyChild(XSceneObject* child) override;
    void ResetHud() override;

    // what gameplay calls
    void AddPowerup(const XItemPowerupLevel* level);
    void RemovePowerup(int powerupType, bool silent);
    // The slot freed and hidden without a sound; nothing for an index outside the six.
    void HidePowerupSlot(int slot);
    void ShowScabCounter(bool show);
    void ShowDamage(bool armor);
    void UpdateCrosshair();
    void UpdateStance();
    void UpdateSnapDirection();
    void UpdateWeaponDisplay(bool primary);
    void UpdateCriticalEnemies();
    void AddTimerSeconds(int seconds);
    void PauseTimer(bool pause);
    bool IsTimerRunning() const;
    void StartBonusTimer();

    // what the game manager's HUD link calls
    void ClearFadeTexts() override;
    // The main HUD is not drawn over the results: it goes down with them and comes back when
    // the next level start clears the flag.
    void SetResultsFlag(bool shown) override
    {
        m_resultsShown = shown;
        SetDisplayed(!shown);
    }
    bool IsResultsFlagSet() const { return m_resultsShown; }
    void ShowWaitingForNextRound(bool shown) override;
    void StartStopwatch(float seconds) override;
    void ShowFadeText(const char* id, float displayTime, float fadeTime) override
    {
        PlayFadeText(id, displayTime, fadeTime, nullptr, false);
    }
    // The hold flag: while it is set the player camera does not run its mode update.
    void HoldView(bool held) { m_viewHeld = held; }
    bool IsViewHeld() const override { return m_viewHeld; }
    // The object the player's aim ray hits this frame.
    void SetAimedObject(XPlacedObject* object);
    XPlacedObject* GetAimedObject() const;
    // The aimed object's velocity.
    bool GetAimTargetVelocity(Vec3& velocity) const override;
    // The player's "Player.HUD Damage Min Repeat Time".
    void SetDamageRepeatTime(float seconds) { m_damageRepeatTime = seconds; }

    // The view of the world the rules read; tests and the player may set one (it is then used
    // until cleared) instead of the one read from the world each frame.
    void SetViewOverride(const XMainHudView* view);
    XMainHudView ReadView() const;
    // The rules of one frame, in their order, on a view.
    void ApplyView(const XMainHudView& view);

    // the rules' arithmetic
    // The shown letters: cut after 'length' letters (and their blanks when spaced), with "@".
    static std::string CutCriticalLetters(const std::string& letters, bool spaced, int length);
    // 0.5 + 0.5 x value / maximum; a maximum of 0 or below shows 0.
    static float GaugeOffset(float value, float maximum);
    static int ScabBand(int chain);
    static float ScabChainFraction(float comboFraction);
    // The star holds while the bonus is strictly above half the maximum.
    static bool TimeStarHolds(bool bonusLevel, int bonus, int maxPoints);
    static float TimeBonusBarOffset(int bonus, int maxPoints);
    // The rotation (degrees) of the compass: 'angle' (radians) between the view and the
    // direction to the enemy; 'negativeX': the enemy is on the player's negative-x side.
    static float CompassRotation(float angle, bool negativeX);
    // The compass angle from the view direction and the direction to the enemy (both
    // horizontal, x and z), and the side test in the player's frame (its right vector).
    static float CompassDegrees(float viewX, float viewZ, float toX, float toZ, float rightX, float rightZ);
    static int AmmoCostMarkerX(int x0, int x100, float cost, float maxEnergy, bool hasUpgrade, int method,
                               float amount);
    static int ArmorIconCount(float armor, float amountPerIcon);

    // state the tests read
    XHudObject* GetGauge(int index) const;
    int GetEnemyGaugeCount() const { return m_enemyGaugeCount; }
    XHudObject* GetEnemyGauge(int index) const;
    bool IsSlotUsed(int slot) const { return slot >= 0 && slot < kPowerupSlots && m_slots[slot].used; }
    const XItemPowerupLevel* GetSlotLevel(int slot) const
    {
        return slot >= 0 && slot < kPowerupSlots ? m_slots[slot].level : nullptr;
    }
    const XTimer& GetDamageTimer() const { return m_damageTimer; }
    bool IsTimeStarLostReported() const { return m_timeStarLost; }
    XSceneObject* FindBound(const char* name) const;
    int GetDamageFlashCount() const { return m_damageFlashes; }
    int GetArmorFlashCount() const { return m_armorFlashes; }

private:
    struct Slot {
        XObjectHandle image;
        XObjectHandle timer;
        const XItemPowerupLevel* level = nullptr;
        bool used = false;
    };
    struct Bound {
        std::string name;
        int typeId;
        XObjectHandle handle;
    };

    XSceneObject* Get(const char* name) const;
    XTextObject* Text(const char* name) const;
    XImageObject* Image(const char* name) const;
    void Show(const char* name, bool visible) const;
    const XMainHudView& CurrentView();
    void ApplyBar(XHudObject* gauge, const char* partFormat, int partCount, int level, float value, float maximum);
    void ApplyHealthBar(const XMainHudView& view);
    void ApplyEnergyBar(const XMainHudView& view);
    void ApplyArmorIcons(const XMainHudView& view);
    void ApplyPowerupGauges(const XMainHudView& view);
    void ApplyCriticalEnemies(const XMainHudView& view);
    void ApplyScabChain(const XMainHudView& view);
    void ApplyScoreAndTimeBonus(const XMainHudView& view);
    void ApplyCompass(const XMainHudView& view);
    void ApplyGoals(const XMainHudView& view);
    void ApplyAreaTexts(const XMainHudView& view);
    void ApplyStance(const XMainHudView& view);
    void ApplySnapDirection(const XMainHudView& view);
    void ApplyWeaponDisplay(const XMainHudView& view, bool primary);
    void ApplyCrosshair(const XMainHudView& view);
    void StartEmitter(const char* name);
    void TraceShown(const XMainHudView& view);
    void FreeSlot(Slot& slot);

    XTraitInt m_ammoCostX0;
    XTraitInt m_ammoCostX100;
    XTraitbool m_criticalSpaced;
    XTraitInt m_criticalLength;

    std::vector<Bound> m_bound;
    XObjectHandle m_gauges[kGaugeCount];
    TArray<XObjectHandle> m_enemyGauges;
    int m_enemyGaugeCount = 0;
    Slot m_slots[kPowerupSlots];
    XTimer m_damageTimer;
    float m_damageRepeatTime = 0.6f;
    bool m_timeStarLost = false;
    std::string m_textsArea;   // the area whose title and notice the HUD shows
    bool m_resultsShown = false;
    bool m_viewHeld = false;
    XObjectHandle m_aimed;
    const XMainHudView* m_viewOverride = nullptr;
    XMainHudView m_frameView;
    int m_stanceShown = -1;   // the stance icon's column, traced as it changes
    int m_damageFlashes = 0;
    int m_armorFlashes = 0;
    std::string m_traced;
};
