#pragma once
// The upgrade screen's rules: which level of a skill comes next, whether it is locked, whether
// its prerequisites are met (each prerequisite level held, and its own prerequisites likewise),
// whether the player can pay for it, and the eased motion of a skill tree. The player's levels
// and points are read through a small view so that the rules stand on their own. A chain of
// prerequisites that loops back on itself is never met (it cannot be bought in any order).
// Game thread only.

#include "core/XTimer.h"
#include "menus/XMenuScreen.h"
#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitStruct.h"
#include "objects/XTraitVector.h"
#include "menus/XMessageScreen.h"

#include <functional>
#include <string>
#include <vector>

class XItemAmmo;
class XItemSkill;
class XItemSkillLevel;
class XMenuObject;
class XPlacedObject;

namespace upgrade {

// What the rules read of the player.
struct PlayerView {
    std::function<int(int skillType)> level;   // the player's level of a SKILL_TYPE
    float experience = 0.0f;
};

bool IsOwned(const XItemSkill& skill, const PlayerView& player);
// The level the player would buy next (entry n for level n), or null when every level is owned.
XItemSkillLevel* NextLevel(const XItemSkill& skill, const PlayerView& player);
// Locked until an area's reward unlocks it; level 1 of Bullet, Health and Energy Well never is.
bool IsLevelLocked(const XItemSkillLevel& level);
bool ArePrerequisitesMet(const XItemSkillLevel& level, const PlayerView& player);
bool IsAvailable(const XItemSkill& skill, const PlayerView& player);
// Owned, or the points reach the next level's cost.
bool IsAffordable(const XItemSkill& skill, const PlayerView& player);
// Poison, Napalm, Shocker and Swarmer.
bool IsSecondaryWeapon(int skillType);

// One ammunition figure of a weapon skill's level: its text object's name, the text, and
// whether it shows a change from the level before (drawn in green).
struct AmmoFigure {
    const char* name;
    std::u16string text;
    bool changed;
};
// "Energy", "Rate", "Range", "Damage", "Splash", "Malfunction" and "Projectiles" of the shown
// level's ammunition; with the previous level's, each that differs shows its change too.
std::vector<AmmoFigure> AmmoFigures(const XItemAmmo& shown, const XItemAmmo* previous);
// The prefix of a skill's parts on its tree ("Bullet", "ShotGun", ...); empty for no skill.
const char* SkillPartPrefix(int skillType);

// The share of a tree move after t of T seconds with A seconds of acceleration and as many of
// deceleration, in 0..1.
float EasedFraction(float t, float total, float accel);

}  // namespace upgrade

// XUpgradeScreen, where experience points buy skill levels: two skill trees (character skills
// and weapon skills) stand side by side in the overview; selecting one moves it into view with
// an eased motion and the other away; inside a tree a skill is highlighted, its next level's
// title, cost and lock shown, and bought. Y continues to the region map (saving first when
// something was bought), B leaves a tree or the screen.
class XUpgradeScreen : public XMenuScreen {
    QDV_DECLARE_TYPE(XUpgradeScreen, TypeId::XUpgradeScreen)

public:
    static constexpr int kTrees = 2;
    static constexpr int kSkillsPerTree = 8;
    static constexpr int kBuyCue = 70;
    static constexpr int kRefusalCue = 11;
    static constexpr int kLeaveMessage = 18;
    static constexpr int kBuyMessage = 19;

    XUpgradeScreen();
    ~XUpgradeScreen() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    void Update() override;
    void OnMessageBoxResult(int kind, int button) override;
    void RenderHudObjs() override;

    // zoom mode: 0 the overview, 1 tree 0 selected, 2 tree 1 selected
    void Zoom(int mode, int skill);
    void Highlight(int tree, int skill);
    // The tree's next skill that has an item, from 'from' (-1: none yet) in 'direction' (+1 or
    // -1), wrapping; 'from' itself when there is no other.
    int NextSkill(int tree, int from, int direction) const;
    // Buys the highlighted skill's next level: false, with the refusal cue, when it is not
    // available or not affordable.
    bool Buy();
    void Continue();
    // The tree move at 'elapsed' seconds since its start.
    void StepMove(float elapsed);

    int GetZoomMode() const { return m_zoom; }
    int GetTree() const { return m_tree; }
    int GetSkill() const { return m_skill; }
    bool IsAtRest() const { return m_atRest; }
    bool HasBought() const { return m_bought; }
    bool IsSecondaryPopupShown() const { return m_popup; }
    XItemSkill* GetSkillItem(int tree, int skill) const;
    // The state a level's part shows on the tree: its UV offset (0.25 owned, 0.5 locked, 0).
    float PartOffset(const XItemSkill& skill, int levelIndex) const;
    Vec3 GetTreePosition(int tree) const { return m_current[tree][0]; }

private:
    upgrade::PlayerView View() const;
    void RefreshInfo();
    void RefreshLocks();
    void RefreshSelectors(bool changed);
    void ShowExperience();
    void ShowChild(const char* name, bool visible);
    void ShowPopup(bool shown);
    void ShowSecondaryInfo(const XItemSkill& skill);
    void ShowAmmo(const XItemSkill& skill, int levelIndex);
    // The mouse's hover and clicks; true when a click was taken.
    void UpdateMouse();
    XMenuObject* MouseArea(const char* name) const;
    XPlacedObject* TreeObject(int tree) const;
    // B and Y: the save first when something was bought.
    void Leave(bool toFrontEnd);
    void Place(int tree, const Vec3& position, const Vec3& rotation);
    const XTraitVec3& Location(int tree, int mode, bool rotation) const;
    void SetText(const char* name, const char* key, bool visible = true);

    XTraitFloat m_lerpTime;
    XTraitFloat m_accelTime;
    // tree 0 and tree 1: Home, Zoom and Away, each a position and a rotation
    XTraitVec3 m_q0HomeP, m_q0HomeR, m_q0ZoomP, m_q0ZoomR, m_q0AwayP, m_q0AwayR;
    XTraitVec3 m_m1HomeP, m_m1HomeR, m_m1ZoomP, m_m1ZoomR, m_m1AwayP, m_m1AwayR;
    XTraitStringArrayFixed<kSkillsPerTree> m_skillItems0, m_skillItems1;
    XTraitStringArrayFixed<kSkillsPerTree> m_attachments0, m_attachments1;
    XTraitInt m_directionCount0, m_directionCount1;
    XTraitFloat m_directionOffset0, m_directionOffset1;

    int m_zoom = 0;
    int m_tree = -1;
    int m_skill = -1;
    bool m_atRest = true;
    bool m_bought = false;
    bool m_popup = false;
    bool m_waitingForSave = false;
    XSaveFailureNotice m_saveNotice;
    bool m_toFrontEnd = false;
    bool m_waitForRelease = false;
    Vec3 m_start[kTrees][2];
    Vec3 m_target[kTrees][2];
    Vec3 m_current[kTrees][2];
    XRealTimer m_moveTimer;
};
