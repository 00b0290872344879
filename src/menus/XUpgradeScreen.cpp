#include "menus/XUpgradeScreen.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/items/XInventory.h"
#include "game/items/XItemLevels.h"
#include "hud/XHudObject.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XMenuHost.h"
#include "menus/XRegionMapScreen.h"
#include "menus/XStatisticsHud.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace upgrade {

namespace {

// Deeper than any real chain of skill levels: a loop in the data ends here.
constexpr int kMaxPrerequisiteDepth = 32;

bool Met(const XItemSkillLevel& level, const PlayerView& player, int depth)
{
    if (depth > kMaxPrerequisiteDepth)
        return false;
    for (const XItemSkillLevel* prerequisite : level.GetPrerequisites()) {
        if (!prerequisite)
            continue;
        const XItemSkill* skill = prerequisite->GetSkill();
        const int held = skill && player.level ? player.level(skill->GetSkillType()) : 0;
        if (held < prerequisite->GetLevelNumber())
            return false;
        if (!Met(*prerequisite, player, depth + 1))
            return false;
    }
    return true;
}

int LevelOf(const XItemSkill& skill, const PlayerView& player)
{
    return player.level ? player.level(skill.GetSkillType()) : 0;
}

}  // namespace

bool IsOwned(const XItemSkill& skill, const PlayerView& player)
{
    return LevelOf(skill, player) >= skill.GetLevelCount();
}

XItemSkillLevel* NextLevel(const XItemSkill& skill, const PlayerView& player)
{
    const int n = LevelOf(skill, player);
    return n >= 0 && n < skill.GetLevelCount() ? skill.GetLevel(n) : nullptr;
}

bool IsLevelLocked(const XItemSkillLevel& level)
{
    const XItemSkill* skill = level.GetSkill();
    if (skill && level.GetLevelNumber() == 1) {
        const int type = skill->GetSkillType();
        if (type == SKILL_TYPE_BULLET || type == SKILL_TYPE_HEALTH || type == SKILL_TYPE_ENERGY_WELL)
            return false;
    }
    return level.IsLocked();
}

bool ArePrerequisitesMet(const XItemSkillLevel& level, const PlayerView& player)
{
    return Met(level, player, 0);
}

bool IsAvailable(const XItemSkill& skill, const PlayerView& player)
{
    const XItemSkillLevel* next = NextLevel(skill, player);
    return next && !IsLevelLocked(*next) && ArePrerequisitesMet(*next, player);
}

bool IsAffordable(const XItemSkill& skill, const PlayerView& player)
{
    if (IsOwned(skill, player))
        return true;
    const XItemSkillLevel* next = NextLevel(skill, player);
    return next && player.experience >= float(next->GetCost());
}

bool IsSecondaryWeapon(int skillType)
{
    return skillType == SKILL_TYPE_POISON || skillType == SKILL_TYPE_NAPALM || skillType == SKILL_TYPE_SHOCKER ||
           skillType == SKILL_TYPE_SWARMER;
}

float EasedFraction(float t, float total, float accel)
{
    if (t >= total)
        return 1.0f;
    const float d = 2.0f * (total - accel);
    if (!(d > 0.0f) || !(accel > 0.0f))
        return std::clamp(total > 0.0f ? t / total : 1.0f, 0.0f, 1.0f);
    float f;
    if (t < accel)
        f = t * t / (d * accel);
    else if (t > total - accel)
        f = 1.0f - (total - t) * (total - t) / (d * accel);
    else
        f = (2.0f * t - accel) / d;
    return std::clamp(f, 0.0f, 1.0f);
}

}  // namespace upgrade

// ---- the screen --------------------------------------------------------------------------------

namespace {

constexpr const char* kTreeNames[XUpgradeScreen::kTrees] = {"Quagmire_Skills", "Macroterra_Attacks"};

XPlayerUser* Player()
{
    return g_pParty ? dynamic_cast<XPlayerUser*>(g_pParty->GetLocalPlayer()) : nullptr;
}

}  // namespace

XUpgradeScreen::XUpgradeScreen()
{
    SetTraitDefaults();
}

XUpgradeScreen::~XUpgradeScreen() = default;

const XTraitAttributeLink& XUpgradeScreen::ClassTraits()
{
    using C = XUpgradeScreen;
    const Vec3 zero(0.0f, 0.0f, 0.0f), low(-1e6f, -1e6f, -1e6f), high(1e6f, 1e6f, 1e6f);
    static const TTraitTable traits{XMenuScreen::ClassTraits(),
        TDefaultTraitAttributes{"Upgrade.Lerp.Time", &C::m_lerpTime, 2.0f},
        TDefaultTraitAttributes{"Upgrade.Lerp.Accel Time", &C::m_accelTime, 0.5f},
        XVec3TraitAttribute{"Upgrade.Quagmire Skills.Loc.Home.Position", &C::m_q0HomeP, zero, low, high},
        XVec3TraitAttribute{"Upgrade.Quagmire Skills.Loc.Home.Rotation", &C::m_q0HomeR, zero, low, high},
        XVec3TraitAttribute{"Upgrade.Quagmire Skills.Loc.Zoom.Position", &C::m_q0ZoomP, zero, low, high},
        XVec3TraitAttribute{"Upgrade.Quagmire Skills.Loc.Zoom.Rotation", &C::m_q0ZoomR, zero, low, high},
        XVec3TraitAttribute{"Upgrade.Quagmire Skills.Loc.Away.Position", &C::m_q0AwayP, zero, low, high},
        XVec3TraitAttribute{"Upgrade.Quagmire Skills.Loc.Away.Rotation", &C::m_q0AwayR, zero, low, high},
        XVec3TraitAttribute{"Upgrade.Macroterra Attacks.Loc.Home.Position", &C::m_m1HomeP, zero, low, high},
        XVec3TraitAttribute{"Upgrade.Macroterra Attacks.Loc.Home.Rotation", &C::m_m1HomeR, zero, low, high},
        XVec3TraitAttribute{"Upgrade.Macroterra Attacks.Loc.Zoom.Position", &C::m_m1ZoomP, zero, low, high},
        XVec3TraitAttribute{"Upgrade.Macroterra Attacks.Loc.Zoom.Rotation", &C::m_m1ZoomR, zero, low, high},
        XVec3TraitAttribute{"Upgrade.Macroterra Attacks.Loc.Away.Position", &C::m_m1AwayP, zero, low, high},
        XVec3TraitAttribute{"Upgrade.Macroterra Attacks.Loc.Away.Rotation", &C::m_m1AwayR, zero, low, high},
        TArrayTraitAttributes{"Upgrade.Quagmire Skills.Skill.Item", &C::m_skillItems0, nullptr},
        TArrayTraitAttributes{"Upgrade.Macroterra Attacks.Skill.Item", &C::m_skillItems1, nullptr},
        TArrayTraitAttributes{"Upgrade.Quagmire Skills.Skill.Attachment", &C::m_attachments0, nullptr},
        TArrayTraitAttributes{"Upgrade.Macroterra Attacks.Skill.Attachment", &C::m_attachments1, nullptr},
        TDefaultTraitAttributes{"Upgrade.Quagmire Skills.Direction.Count", &C::m_directionCount0, 4},
        TDefaultTraitAttributes{"Upgrade.Quagmire Skills.Direction.Offset", &C::m_directionOffset0, 5.497787f},
        TDefaultTraitAttributes{"Upgrade.Macroterra Attacks.Direction.Count", &C::m_directionCount1, 8},
        TDefaultTraitAttributes{"Upgrade.Macroterra Attacks.Direction.Offset", &C::m_directionOffset1, 0.0f},
    };
    return traits.Link();
}

const XTraitVec3& XUpgradeScreen::Location(int tree, int mode, bool rotation) const
{
    // mode: 0 Home, 1 Zoom, 2 Away
    const XTraitVec3* table[kTrees][3][2] = {
        {{&m_q0HomeP, &m_q0HomeR}, {&m_q0ZoomP, &m_q0ZoomR}, {&m_q0AwayP, &m_q0AwayR}},
        {{&m_m1HomeP, &m_m1HomeR}, {&m_m1ZoomP, &m_m1ZoomR}, {&m_m1AwayP, &m_m1AwayR}},
    };
    return *table[tree][mode][rotation ? 1 : 0];
}

upgrade::PlayerView XUpgradeScreen::View() const
{
    upgrade::PlayerView view;
    XPlayerUser* player = Player();
    view.level = [player](int type) { return player ? player->GetSkillLevel(type) : 0; };
    view.experience = player ? player->GetExperience() : 0.0f;
    return view;
}

XItemSkill* XUpgradeScreen::GetSkillItem(int tree, int skill) const
{
    if (tree < 0 || tree >= kTrees || skill < 0 || skill >= (tree == 0 ? 4 : kSkillsPerTree) || !g_pInventory)
        return nullptr;
    const XString& name = (tree == 0 ? m_skillItems0 : m_skillItems1)[skill];
    return name.IsEmpty() ? nullptr : g_pInventory->FindSkillByName(name.GetText());
}

void XUpgradeScreen::SetText(const char* name, const char* key, bool visible)
{
    auto* text = XCast<XTextObject>(FindChild(name, TypeId::XTextObject));
    if (!text)
        return;
    text->SetVisible(visible);
    if (key)
        text->SetStringId(key, true);
}

void XUpgradeScreen::Place(int tree, const Vec3& position, const Vec3& rotation)
{
    m_current[tree][0] = position;
    m_current[tree][1] = rotation;
    auto* object = XCast<XHudObject>(FindChild(kTreeNames[tree], TypeId::XHudObject));
    if (!object)
        return;
    XPlacement placement = object->GetPlacement();
    placement.rotation = rotation;
    placement.UpdateMatrix();
    placement.matrix.SetTranslation(position);
    object->SetPlacementOrDefault(&placement);
}

void XUpgradeScreen::ShowExperience()
{
    XPlayerUser* player = Player();
    const int points = player ? int(std::lround(player->GetExperience())) : 0;
    const struct {
        const char* name;
        const char* key;
    } kTexts[] = {{"ExperiencePoints", "upg_exp"}, {"TreeXP", "upg_xp"}};
    for (const auto& entry : kTexts) {
        auto* text = XCast<XTextObject>(FindChild(entry.name, TypeId::XTextObject));
        if (!text)
            continue;
        const char16_t* format = GetHudText(entry.key);
        text->SetText(XStatisticsHud::FillNumber(format ? format : u"%d", points).c_str(), kTextColorUnset);
    }
}

void XUpgradeScreen::Activate()
{
    if (g_pScene)
        g_pScene->ReleaseArea();
    XMenuScreen::Activate();
    for (int tree = 0; tree < kTrees; ++tree)
        Place(tree, Location(tree, 0, false).Get(), Location(tree, 0, true).Get());
    m_zoom = 0;
    m_atRest = true;
    m_tree = m_skill = -1;
    m_popup = m_bought = m_waitingForSave = m_toFrontEnd = false;
    if (XSceneObject* popup = FindChild("SecondaryPopup", TypeId::XSceneObject))
        popup->SetVisible(false);
    ShowExperience();
    RefreshInfo();
}

void XUpgradeScreen::RefreshInfo()
{
    SetText("TreeReturnPrompt", m_zoom == 0 ? "Back" : "upg_prompt_return_trees");
    XItemSkill* skill = GetSkillItem(m_tree, m_skill);
    if (!skill) {
        SetText("Prompt", m_tree < 0 ? "upg_prompt_select_tree" : m_zoom == 0 ? "upg_prompt_view_tree" : "upg_prompt_select_skill");
        SetText("SkillHeader", nullptr, false);
        SetText("InsufficientFunds", nullptr, false);
        return;
    }
    const upgrade::PlayerView view = View();
    const bool owned = upgrade::IsOwned(*skill, view);
    const XItemSkillLevel* level = owned ? skill->GetLevel(skill->GetLevelCount() - 1) : upgrade::NextLevel(*skill, view);
    if (level && level->GetTitleKey())
        SetText("SkillHeader", level->GetTitleKey());
    if (auto* cost = XCast<XTextObject>(FindChild("Cost", TypeId::XTextObject))) {
        if (owned) {
            cost->SetStringId("upg_owned", true);
            cost->SetColor(0xFF00C000u, false);
        } else if (level) {
            cost->SetNumber(int(level->GetCost()), 0xFFFFFFFFu);
        }
    }
    const bool affordable = upgrade::IsAffordable(*skill, view);
    const bool locked = level && !owned && upgrade::IsLevelLocked(*level);
    if (affordable && !locked)
        SetText("InsufficientFunds", nullptr, false);
    else
        SetText("InsufficientFunds", locked ? "upg_lock" : "upg_nsf");
    const bool available = upgrade::IsAvailable(*skill, view);
    SetText("Prompt", "upg_prompt_acquire", available && affordable);
}

void XUpgradeScreen::Highlight(int tree, int skill)
{
    const bool changed = tree != m_tree || skill != m_skill;
    m_tree = tree;
    m_skill = tree >= 0 ? skill : -1;
    RefreshInfo();
    if (changed && tree >= 0 && g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
}

void XUpgradeScreen::Zoom(int mode, int skill)
{
    if (mode != m_zoom && m_atRest) {
        for (int tree = 0; tree < kTrees; ++tree) {
            const int location = mode == 0 ? 0 : mode - 1 == tree ? 1 : 2;
            m_start[tree][0] = m_current[tree][0];
            m_start[tree][1] = m_current[tree][1];
            m_target[tree][0] = Location(tree, location, false).Get();
            m_target[tree][1] = Location(tree, location, true).Get();
        }
        m_zoom = mode;
        m_moveTimer.Start();
        m_atRest = false;
    }
    Highlight(mode - 1, skill);
}

void XUpgradeScreen::StepMove(float elapsed)
{
    if (m_atRest)
        return;
    const float f = upgrade::EasedFraction(elapsed, m_lerpTime.Get(), m_accelTime.Get());
    for (int tree = 0; tree < kTrees; ++tree) {
        Vec3 at[2];
        for (int k = 0; k < 2; ++k)
            at[k] = m_start[tree][k] + (m_target[tree][k] - m_start[tree][k]) * f;
        Place(tree, at[0], at[1]);
    }
    if (elapsed >= m_lerpTime.Get())
        m_atRest = true;
}

bool XUpgradeScreen::Buy()
{
    XItemSkill* skill = GetSkillItem(m_tree, m_skill);
    XPlayerUser* player = Player();
    const upgrade::PlayerView view = View();
    if (!skill || !player || !upgrade::IsAvailable(*skill, view) || !upgrade::IsAffordable(*skill, view)) {
        PlayCue(kRefusalCue);
        return false;
    }
    const int type = skill->GetSkillType();
    const int n = player->GetSkillLevel(type);
    const float cost = float(skill->GetLevel(n) ? skill->GetLevel(n)->GetCost() : 0u);
    if (upgrade::IsSecondaryWeapon(type) && n == 0) {
        bool ownsSecondary = false;
        for (int other : {SKILL_TYPE_POISON, SKILL_TYPE_NAPALM, SKILL_TYPE_SHOCKER, SKILL_TYPE_SWARMER})
            ownsSecondary = ownsSecondary || player->GetSkillLevel(other) > 0;
        if (!ownsSecondary) {
            m_popup = true;
            if (XSceneObject* popup = FindChild("SecondaryPopup", TypeId::XSceneObject))
                popup->SetVisible(true);
        }
    }
    player->SetItemLevel(type, n + 1);
    player->SetExperience(player->GetExperience() - cost);
    ShowExperience();
    PlayCue(kBuyCue);
    RefreshInfo();
    m_bought = true;
    return true;
}

void XUpgradeScreen::Continue()
{
    if (m_bought) {
        if (XMenuHost* host = GetHost())
            host->BeginProgressSave();
        m_waitingForSave = true;
        m_toFrontEnd = false;
        return;
    }
    if (g_pGameMgr)
        g_pGameMgr->SetPlayMode(0);
    if (g_pInterfaceMgr)
        if (auto* regions = XCast<XRegionMapScreen>(g_pInterfaceMgr->GotoScreen("Region_Map_Screen")))
            regions->SetKeepSelection(false);
}

void XUpgradeScreen::OnMessageBoxResult(int kind, int button)
{
    if (button != 1)
        return;
    if (kind == kLeaveMessage && g_pInterfaceMgr)
        g_pInterfaceMgr->GotoScreen("Region_Map_Screen");
    else if (kind == kBuyMessage)
        Buy();
}

void XUpgradeScreen::Update()
{
    XMenuScreen::Update();
    if (m_waitingForSave) {
        XMenuHost* host = GetHost();
        if (!host || host->StepProgressSave()) {
            m_waitingForSave = false;
            if (m_toFrontEnd) {
                if (g_pInterfaceMgr)
                    g_pInterfaceMgr->ReturnToFrontEnd(1);
            } else if (g_pInterfaceMgr) {
                g_pInterfaceMgr->GotoScreen("Region_Map_Screen");
            }
        }
        return;
    }
    StepMove(m_moveTimer.GetElapsed());
    if (!g_pControlMgr)
        return;
    XControllerState& state = g_pControlMgr->GetGlobalState();
    const int pressed = g_pControlMgr->GetPressedControl(state);
    if (m_waitForRelease) {
        if (pressed == XGAMEPAD_CONTROL_NONE)
            m_waitForRelease = false;
        return;
    }
    if (m_zoom != 0) {
        const int tree = m_zoom - 1;
        const int count = tree == 0 ? m_directionCount0.Get() : m_directionCount1.Get();
        const float offset = tree == 0 ? m_directionOffset0.Get() : m_directionOffset1.Get();
        const int sector = g_pControlMgr->GetStickSector(count, 0.9f, offset, state);
        if (sector >= 0 && m_atRest)
            Highlight(tree, sector);
        if (pressed == XGAMEPAD_CONTROL_A) {
            if (m_popup) {
                m_popup = false;
                if (XSceneObject* popup = FindChild("SecondaryPopup", TypeId::XSceneObject))
                    popup->SetVisible(false);
            } else {
                Buy();
            }
            m_waitForRelease = true;
        } else if (pressed == XGAMEPAD_CONTROL_B) {
            if (g_pGameSound)
                g_pGameSound->PlayMenuBackSound();
            Zoom(0, -1);
            m_waitForRelease = true;
        }
    } else {
        const int sector = g_pControlMgr->GetStickSector(2, 0.9f, 4.712389f, state);
        if (sector >= 0 && m_atRest)
            Highlight(sector, -1);
        if (pressed == XGAMEPAD_CONTROL_A && m_tree >= 0) {
            if (g_pGameSound)
                g_pGameSound->PlayMenuSelectSound();
            Zoom(m_tree + 1, -1);
            m_waitForRelease = true;
        } else if (pressed == XGAMEPAD_CONTROL_B) {
            if (g_pGameSound)
                g_pGameSound->PlayMenuBackSound();
            if (m_bought) {
                if (XMenuHost* host = GetHost())
                    host->BeginProgressSave();
                m_waitingForSave = true;
                m_toFrontEnd = true;
            } else if (g_pInterfaceMgr) {
                g_pInterfaceMgr->ReturnToFrontEnd(1);
            }
        }
    }
    if (pressed == XGAMEPAD_CONTROL_Y)
        Continue();
}
