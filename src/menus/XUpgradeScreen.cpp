/*
 * Runs the skill purchase screen: two trees of skills hang in the scene, the player zooms into
 * one, picks a skill and pays for its next level with experience. The rules in namespace upgrade
 * work on a PlayerView and hold no state; the screen builds that view from the local player and
 * turns the answers into texts, selectors and mesh offsets. Input reaches Highlight, Zoom and Buy
 * through Update, and m_tree, m_skill, m_zoom and m_atRest are the state that nearly all of it
 * reads. A purchase marks the visit, so that leaving first saves the progress and changes screen
 * from Update afterwards.
 */
#include "menus/XUpgradeScreen.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/actors/XGun.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemBarrel.h"
#include "game/items/XItemLevels.h"
#include "core/XTextConvert.h"
#include "core/XWideFormat.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XImageObject.h"
#include "menus/XMainHud.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XEffect.h"
#include "game/flow/XProfileData.h"
#include "input/XKeyNames.h"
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
#include <cstdarg>
#include <cstdio>
#include <iterator>

namespace upgrade {

namespace {

// Deeper than any real chain of skill levels: a loop in the data ends here.
constexpr int kMaxPrerequisiteDepth = 32;

// Walks the prerequisites depth first: the player must hold each one at its level number or
// higher, and that one's own prerequisites must be met too. A level without prerequisites is met
// at once.
bool Met(const XItemSkillLevel& level, const PlayerView& player, int depth)
{
    // Counts as not met, so data that loops back on itself refuses the purchase instead of
    // recursing without end.
    if (depth > kMaxPrerequisiteDepth)
        return false;
    for (const XItemSkillLevel* prerequisite : level.GetPrerequisites()) {
        if (!prerequisite)
            continue;
        const XItemSkill* skill = prerequisite->GetSkill();
        // A prerequisite with no skill, or a view with no level function, counts as level 0 held
        // and so fails for level numbers of 1 and up.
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

// Owned means fully bought: with three levels, holding 2 is not yet owned and holding 3 is. A
// skill without levels counts as owned.
bool IsOwned(const XItemSkill& skill, const PlayerView& player)
{
    return LevelOf(skill, player) >= skill.GetLevelCount();
}

// Levels held are counted from 0 and GetLevel takes an index from 0, so the count held is also the
// index of the next one to buy: holding 1 of 3 gives index 1. Null when all are held or the count
// is negative, which callers must check.
XItemSkillLevel* NextLevel(const XItemSkill& skill, const PlayerView& player)
{
    const int n = LevelOf(skill, player);
    return n >= 0 && n < skill.GetLevelCount() ? skill.GetLevel(n) : nullptr;
}

// The first level of these three skill types is open whatever its own lock flag says; their later
// levels and the other skills follow the flag.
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

// Looks at the lock and the prerequisites but not at the price, so a buyer has to ask IsAffordable
// as well.
bool IsAvailable(const XItemSkill& skill, const PlayerView& player)
{
    const XItemSkillLevel* next = NextLevel(skill, player);
    return next && !IsLevelLocked(*next) && ArePrerequisitesMet(*next, player);
}

// An owned skill passes, which keeps the lack-of-funds text away from it. Buy still refuses it,
// because IsAvailable needs a next level.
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

// Fraction of the way covered at time t, speeding up over the first accel, steady in between and
// slowing down over the last accel. With total 2 and accel 0.5, d is 3: t = 0.5 gives 0.25 / 1.5 =
// 0.167, t = 1 gives 1.5 / 3 = 0.5, and t = 1.5 gives 0.833. Both curves meet the straight part at
// the same value, so there is no jump.
float EasedFraction(float t, float total, float accel)
{
    // Also takes a total of zero or less for any t from 0 up, so a move without duration ends at
    // once.
    if (t >= total)
        return 1.0f;
    const float d = 2.0f * (total - accel);
    // The divisions below need both values above zero; otherwise the motion falls back to a plain
    // straight line. The negated tests catch NaN as well.
    if (!(d > 0.0f) || !(accel > 0.0f))
        return std::clamp(total > 0.0f ? t / total : 1.0f, 0.0f, 1.0f);
    float f;
    if (t < accel)
        f = t * t / (d * accel);
    else if (t > total - accel)
        f = 1.0f - (total - t) * (total - t) / (d * accel);
    else
        f = (2.0f * t - accel) / d;
    // With accel over half of total the first curve can pass 1: total 2, accel 1.5 and t = 1.4
    // give 1.96 / 1.5, about 1.31.
    return std::clamp(f, 0.0f, 1.0f);
}

namespace {

// The result has to fit 64 characters with its terminator, which suits the short figures built
// here.
std::u16string Format(const char16_t* format, ...)
{
    char16_t buffer[64];
    va_list args;
    va_start(args, format);
    FormatWideNV(buffer, 64, format, args);
    va_end(args);
    return buffer;
}

// A whole-number figure: "%d", or with a differing previous value "%d  (%+d)"; 'percent'
// writes each with a percent sign.
AmmoFigure WholeFigure(const char* name, long value, const long* previous, bool percent)
{
    // A value of 12 after 10 reads "12  (+2)" and is flagged as changed; 12 after 12, or with
    // nothing before it, reads "12".
    if (previous && *previous != value)
        return {name, percent ? Format(u"%d%%  (%+d%%)", int(value), int(value - *previous))
                              : Format(u"%d  (%+d)", int(value), int(value - *previous)),
                true};
    return {name, percent ? Format(u"%d%%", int(value)) : Format(u"%d", int(value)), false};
}

// The ammo stores the time between shots, so the rate is its inverse: 0.25 gives 4 shots per
// second. Zero or a negative time gives 0 instead of a division by zero.
float ShotsPerSecond(const XItemAmmo& ammo)
{
    return ammo.GetFireRate() > 0.0f ? 1.0f / ammo.GetFireRate() : 0.0f;
}

}  // namespace

// Builds the figures of one ammo, compared with the previous level's when there is one. Each name
// doubles as the name of the text object that ShowAmmo looks up, so renaming one here leaves its
// text unfilled.
std::vector<AmmoFigure> AmmoFigures(const XItemAmmo& shown, const XItemAmmo* previous)
{
    std::vector<AmmoFigure> figures;
    // Reads the same property from both ammos and compares them after rounding, so a damage going
    // from 10.2 to 10.4 shows as a plain 10 without a difference.
    const auto whole = [&](const char* name, auto value, bool percent = false) {
        const long now = value(shown);
        const long before = previous ? value(*previous) : 0;
        figures.push_back(WholeFigure(name, now, previous ? &before : nullptr, percent));
    };
    whole("Energy", [](const XItemAmmo& a) { return long(a.GetEnergyCost()); });
    const float rate = ShotsPerSecond(shown);
    // The comparison is on the stored time between shots, while the text shows rates: 0.25 after
    // 0.5 reads "4.0  (+2.0)". An unchanged rate is rounded to a whole number.
    if (previous && std::fabs(shown.GetFireRate() - previous->GetFireRate()) > 1e-6f)
        figures.push_back({"Rate", Format(u"%.1f  (%+.1f)", double(rate), double(rate - ShotsPerSecond(*previous))), true});
    else
        figures.push_back({"Rate", Format(u"%d", int(std::lround(rate))), false});
    whole("Range", [](const XItemAmmo& a) { return std::lround(a.GetRange()); });
    whole("Damage", [](const XItemAmmo& a) { return std::lround(a.GetMaximumDamage()); });
    whole("Splash", [](const XItemAmmo& a) { return std::lround(a.GetRadiusRange()); });
    // The rate is a fraction, so 0.05 is shown as 5%.
    whole("Malfunction", [](const XItemAmmo& a) { return std::lround(a.GetMalfunctionRate() * 100.0f); }, true);
    whole("Projectiles", [](const XItemAmmo& a) { return long(a.GetProjectileCount()); });
    return figures;
}

// Indexed by the skill type number, so the order must follow the SKILL_TYPE values. RenderHudObjs
// builds mesh part names from the result; a type outside the table yields an empty prefix.
const char* SkillPartPrefix(int skillType)
{
    static constexpr const char* kPrefixes[] = {"Bullet", "ShotGun", "Sniper", "Bombug", "Toxin", "Burn",
                                                "Shock", "Swarm", "Health", "Energy", "BarkSkin", "Absorb"};
    return skillType >= 0 && skillType < int(std::size(kPrefixes)) ? kPrefixes[skillType] : "";
}

}  // namespace upgrade

// ---- the screen --------------------------------------------------------------------------------

namespace {

// Tree 0 and tree 1 throughout this class are indices into this table, and the names are those of
// the child objects.
constexpr const char* kTreeNames[XUpgradeScreen::kTrees] = {"Quagmire_Skills", "Macroterra_Attacks"};

// Null without a party, without a local player, or when that player is of another class; callers
// check for it.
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

// The table is built on the first call and shared by all instances. Its entries hold member
// pointers, so each instance reads its own values, and it chains to the base class's table so that
// those traits stay reachable.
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

// Neither index is checked, so tree must be 0 or 1 and mode 0 to 2. The table holds addresses, and
// the reference returned points into this object.
const XTraitVec3& XUpgradeScreen::Location(int tree, int mode, bool rotation) const
{
    // mode: 0 Home, 1 Zoom, 2 Away
    const XTraitVec3* table[kTrees][3][2] = {
        {{&m_q0HomeP, &m_q0HomeR}, {&m_q0ZoomP, &m_q0ZoomR}, {&m_q0AwayP, &m_q0AwayR}},
        {{&m_m1HomeP, &m_m1HomeR}, {&m_m1ZoomP, &m_m1ZoomR}, {&m_m1AwayP, &m_m1AwayR}},
    };
    return *table[tree][mode][rotation ? 1 : 0];
}

// The level function asks the player anew at each call, while the experience is copied here. After
// a purchase an existing view thus reports the new level but the old points. It keeps a raw player
// pointer, so it is meant for immediate use and not for storing.
upgrade::PlayerView XUpgradeScreen::View() const
{
    upgrade::PlayerView view;
    XPlayerUser* player = Player();
    // Without a player all levels read 0, and the experience below does too.
    view.level = [player](int type) { return player ? player->GetSkillLevel(type) : 0; };
    view.experience = player ? player->GetExperience() : 0.0f;
    return view;
}

// Accepts the -1 that m_tree and m_skill use for "none" and answers null, so callers can pass both
// unchecked. Tree 0 has four skills, hence the smaller bound.
XItemSkill* XUpgradeScreen::GetSkillItem(int tree, int skill) const
{
    if (tree < 0 || tree >= kTrees || skill < 0 || skill >= (tree == 0 ? 4 : kSkillsPerTree) || !g_pInventory)
        return nullptr;
    const XString& name = (tree == 0 ? m_skillItems0 : m_skillItems1)[skill];
    return name.IsEmpty() ? nullptr : g_pInventory->FindSkillByName(name.GetText());
}

// A null key leaves the current string and changes just the visibility.
void XUpgradeScreen::SetText(const char* name, const char* key, bool visible)
{
    auto* text = XCast<XTextObject>(FindChild(name, TypeId::XTextObject));
    if (!text)
        return;
    text->SetVisible(visible);
    if (key)
        text->SetStringId(key, true);
}

// Records the position even when the tree's object is missing, because Zoom takes m_current as the
// start of the next move.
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
    // Written after UpdateMatrix, so the position goes into the matrix that has just been rebuilt
    // from the rotation.
    placement.matrix.SetTranslation(position);
    object->SetPlacementOrDefault(&placement);
}

void XUpgradeScreen::ShowChild(const char* name, bool visible)
{
    if (XSceneObject* child = FindChild(name, TypeId::XSceneObject))
        child->SetVisible(visible);
}

XMenuObject* XUpgradeScreen::MouseArea(const char* name) const
{
    return XCast<XMenuObject>(FindChild(name, TypeId::XMenuObject));
}

// Null for an index out of range or a missing child, so callers skip a tree that did not load.
XPlacedObject* XUpgradeScreen::TreeObject(int tree) const
{
    return tree >= 0 && tree < kTrees ? XCast<XPlacedObject>(FindChild(kTreeNames[tree], TypeId::XHudObject))
                                      : nullptr;
}

// Fills the same rounded total into both texts, each through its own localised format; a missing
// string falls back to the bare number.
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

// The flag matters beyond the display: while it is set UpdateMouse ignores the pointer, and the A
// button in a zoomed tree closes the popup instead of buying.
void XUpgradeScreen::ShowPopup(bool shown)
{
    m_popup = shown;
    ShowChild("SecondaryPopup", shown);
}

// Resets the screen to both trees at home with nothing highlighted. The position and selection
// state is set before the Refresh calls because they read it.
void XUpgradeScreen::Activate()
{
    if (g_pScene)
        g_pScene->ReleaseArea();
    XMenuScreen::Activate();
    // The mouse areas only take the pointer; they are never drawn.
    ShowChild("WeaponsMO", false);
    ShowChild("CharacterMO", false);
    char name[32];
    for (int skill = 0; skill < kSkillsPerTree; ++skill) {
        std::snprintf(name, sizeof name, "WeaponsSkillMO%d", skill);
        ShowChild(name, false);
        std::snprintf(name, sizeof name, "CharacterSkillMO%d", skill);
        ShowChild(name, false);
    }
    for (int tree = 0; tree < kTrees; ++tree)
        Place(tree, Location(tree, 0, false).Get(), Location(tree, 0, true).Get());
    m_zoom = 0;
    m_atRest = true;
    m_tree = m_skill = -1;
    m_bought = m_waitingForSave = m_toFrontEnd = false;
    RefreshSelectors(false);
    RefreshInfo();
    ShowExperience();
    // Has to follow RefreshInfo, which shows HologramInfo at rest in the overview.
    for (const char* header : {"WeaponHeader", "CharacterHeader", "HologramInfo"})
        ShowChild(header, false);
    RefreshLocks();
    ShowPopup(false);
}

// Lock objects above the player's hologram level are visible: at level 2, Lock3 to Lock5 show. All
// five hide while the trees move or one is zoomed in, so this is called again whenever either
// state changes.
void XUpgradeScreen::RefreshLocks()
{
    XPlayerUser* player = Player();
    const int hologramLevel = player ? player->GetHologramLevel() : 0;
    char name[16];
    for (int i = 1; i <= 5; ++i) {
        std::snprintf(name, sizeof name, "Lock%d", i);
        ShowChild(name, m_zoom == 0 && m_atRest && i > hologramLevel);
    }
}

// The barrel is found by skill type and names one ammo per level. The texts keep their old content
// when the ammo cannot be found.
void XUpgradeScreen::ShowAmmo(const XItemSkill& skill, int levelIndex)
{
    const XItemBarrel* barrel = g_pInventory ? g_pInventory->FindBarrel(skill.GetSkillType()) : nullptr;
    const char* shownName = barrel ? barrel->GetAmmoName(levelIndex) : nullptr;
    const XItemAmmo* shown = shownName ? g_pInventory->FindAmmo(shownName) : nullptr;
    // Past this point barrel and g_pInventory are known to be set, since the ammo was found
    // through both.
    if (!shown)
        return;
    // The first level has nothing to compare with, so its figures appear without differences.
    const char* previousName = levelIndex > 0 ? barrel->GetAmmoName(levelIndex - 1) : nullptr;
    const XItemAmmo* previous = previousName ? g_pInventory->FindAmmo(previousName) : nullptr;
    for (const upgrade::AmmoFigure& figure : upgrade::AmmoFigures(*shown, previous))
        if (auto* text = XCast<XTextObject>(FindChild(figure.name, TypeId::XTextObject)))
            text->SetText(figure.text.c_str(), figure.changed ? 0xFF00C000u : 0xFFFFFFFFu);
}

// Rebuilds the texts from m_zoom, m_atRest, m_tree and m_skill, so those must be up to date before
// the call. The info blocks are hidden first and come back just in the case that fills them.
void XUpgradeScreen::RefreshInfo()
{
    SetText("TreeReturnPrompt", m_zoom == 0 ? "Back" : "upg_prompt_return_trees");
    ShowChild("SkillInfo", false);
    ShowChild("AmmoInfo", false);
    XItemSkill* skill = GetSkillItem(m_tree, m_skill);
    const bool overview = m_zoom == 0;
    bool shownSkill = false;
    if (m_tree < 0) {
        SetText("Prompt", "upg_prompt_select_tree");
    } else if (!skill) {
        SetText("Prompt", overview ? "upg_prompt_view_tree" : "upg_prompt_select_skill");
    } else if (skill->GetLevelCount() > 0) {
        shownSkill = true;
        const upgrade::PlayerView view = View();
        const bool owned = upgrade::IsOwned(*skill, view);
        const int held = view.level ? view.level(skill->GetSkillType()) : 0;
        // Shows the level that can be bought next, or the last one when nothing is left: of three
        // levels, holding 1 shows index 1 and holding 3 shows index 2.
        const int levelIndex = owned ? skill->GetLevelCount() - 1 : std::max(held, 0);
        const XItemSkillLevel* level = skill->GetLevel(levelIndex);
        ShowChild("SkillInfo", true);
        SetText("SkillHeader", level ? level->GetTitleKey() : nullptr);
        if (auto* cost = XCast<XTextObject>(FindChild("Cost", TypeId::XTextObject))) {
            if (owned) {
                cost->SetStringId("upg_owned", true);
                cost->SetColor(0xFF00C000u, false);
            } else if (level) {
                cost->SetNumber(int(level->GetCost()), 0xFFFFFFFFu);
            }
        }
        // Tree 1 holds the weapons, the skills that have ammo figures to show.
        if (m_tree == 1) {
            ShowChild("AmmoInfo", true);
            ShowAmmo(*skill, levelIndex);
        }
        if (auto* data = XCast<XTextObject>(FindChild("SkillData", TypeId::XTextObject))) {
            const char16_t* skillText = GetHudText(skill->GetDescriptionKey());
            const char16_t* levelText = level ? GetHudText(level->GetDescriptionKey()) : nullptr;
            // A missing description becomes an empty string, as the formatter is handed both
            // parts.
            const char16_t* parts[] = {skillText ? skillText : u"", levelText ? levelText : u""};
            data->SetText(FormatStringArgs(u"%s\n%s", parts, 2, 1024).GetText(), kTextColorUnset);
        }
        const bool affordable = upgrade::IsAffordable(*skill, view);
        const bool locked = level && !owned && upgrade::IsLevelLocked(*level);
        // The one text object serves two reasons, and a lock takes precedence over a lack of
        // points. It is hidden when neither applies.
        if (affordable && !locked)
            ShowChild("InsufficientFunds", false);
        else
            SetText("InsufficientFunds", locked ? "upg_lock" : "upg_nsf");
        // The purchase prompt needs the level open, its prerequisites met and the points at hand;
        // the last is passed as the visibility.
        if (upgrade::IsAvailable(*skill, view))
            SetText("Prompt", "upg_prompt_acquire", affordable);
        else
            ShowChild("Prompt", false);
    }
    if (!shownSkill)
        ShowChild("InsufficientFunds", false);
    // The headers belong to the overview with a tree highlighted as a whole.
    const bool headers = overview && m_tree >= 0 && m_skill < 0;
    ShowChild("WeaponHeader", headers);
    ShowChild("CharacterHeader", headers);
    ShowChild("HologramInfo", overview && m_atRest);
    ShowChild("SkillHeader", shownSkill);
    ShowChild("SkillData", shownSkill);
    RefreshLocks();
}

// Lights the selector of the highlighted tree when no skill is picked, otherwise that of the
// picked skill, and turns the rest off. 'changed' tells whether the selection just moved.
void XUpgradeScreen::RefreshSelectors(bool changed)
{
    for (int tree = 0; tree < kTrees; ++tree) {
        XPlacedObject* object = TreeObject(tree);
        if (!object)
            continue;
        if (XPlacedObject* selector = object->FindAttachment("selector"))
            selector->SetVisible(m_tree == tree && m_skill < 0);
        const auto& attachments = tree == 0 ? m_attachments0 : m_attachments1;
        for (int j = 0; j < kSkillsPerTree; ++j) {
            XPlacedObject* attachment =
                attachments[j].IsEmpty() ? nullptr : object->FindAttachment(attachments[j].GetText());
            if (!attachment)
                continue;
            const bool here = m_tree == tree && m_skill == j;
            // The animation starts on a change alone; a pointer resting on a skill calls Highlight
            // on each update and would otherwise restart it every time.
            if (changed && here)
                attachment->PlayAnimationId(XAnimId(ANIM_CLASS_MOVE, ANIM_SEQ_ACTIVATE));
            if (XPlacedObject* selector = attachment->FindAttachment("selector"))
                selector->SetVisible(here);
        }
    }
}

// Steps in 'direction' (+1 or -1) with wrap-around, skipping slots without a skill. When no slot
// has one it returns 'from', which may be -1.
int XUpgradeScreen::NextSkill(int tree, int from, int direction) const
{
    const int count = tree == 0 ? 4 : kSkillsPerTree;
    // With nothing picked the start lies just outside the range, so the first step lands on an
    // end: forwards -1 becomes 0, backwards 4 becomes 3 in the tree of four.
    int skill = from < 0 ? (direction > 0 ? -1 : count) : from;
    for (int tries = 0; tries < count; ++tries) {
        // Adding count keeps the operand from going negative: from 0 backwards in four gives (0 -
        // 1 + 4) % 4 = 3.
        skill = (skill + direction + count) % count;
        if (GetSkillItem(tree, skill))
            return skill;
    }
    return from;
}

// Makes a tree and skill the current selection; -1 means none, and without a tree the skill is
// dropped too. Safe to repeat with the same values, as the sound and the animation depend on a
// change.
void XUpgradeScreen::Highlight(int tree, int skill)
{
    // Both comparisons must come before the members are overwritten.
    const bool changed = tree != m_tree || (tree >= 0 ? skill : -1) != m_skill;
    const bool treeChanged = tree != m_tree;
    m_tree = tree;
    m_skill = tree >= 0 ? skill : -1;
    RefreshInfo();
    RefreshSelectors(changed);
    if (treeChanged && tree >= 0 && g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
}

// Mode 0 is the overview and mode n the close view of tree n - 1. This sets up the move that
// StepMove then carries out.
void XUpgradeScreen::Zoom(int mode, int skill)
{
    // A running move is not redirected; a new one starts only from rest.
    if (mode != m_zoom && m_atRest) {
        for (int tree = 0; tree < kTrees; ++tree) {
            // For mode 2, tree 1 goes to its zoom place (1) and tree 0 to its away place (2); mode
            // 0 sends both home.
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
    // Comes after m_zoom is set, because the texts chosen by RefreshInfo depend on it. Mode 0
    // turns into tree -1, which clears the highlight.
    Highlight(mode - 1, skill);
}

// 'elapsed' is the time since the move began, not since the last update, so the place is computed
// afresh from start and target and rounding does not add up.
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
    // EasedFraction returns 1 from this moment on, so the trees have just been put at their
    // targets before the move is marked as finished.
    if (elapsed >= m_lerpTime.Get()) {
        m_atRest = true;
        for (const char* header : {"WeaponHeader", "CharacterHeader", "HologramInfo"})
            ShowChild(header, m_zoom == 0);
        RefreshLocks();
    }
}

// Tells how to fire a secondary weapon, by gamepad control scheme or by the bound key. Buy calls
// it for the first such weapon.
void XUpgradeScreen::ShowSecondaryInfo(const XItemSkill& skill)
{
    if (auto* icon = XCast<XImageObject>(FindChild("SecondaryIcon", TypeId::XImageObject)))
        icon->SetImage(skill.GetIcon());
    auto* text = XCast<XTextObject>(FindChild("SecondaryText", TypeId::XTextObject));
    if (!text)
        return;
    if (g_pControlMgr && g_pControlMgr->IsGamepadActive()) {
        XMenuHost* host = GetHost();
        const XProfileData* profile = host ? host->GetProfile() : nullptr;
        const int scheme = profile ? profile->GetControlSetId() : 0;
        static constexpr const char* kKeys[] = {"upg_secondary_info_lt", "upg_secondary_info_rt",
                                                "upg_secondary_info_rb", "upg_secondary_info_lb",
                                                "upg_secondary_info_rt", "upg_secondary_info_lt"};
        // A scheme outside the six entries uses the first text.
        text->SetStringId(kKeys[scheme >= 0 && scheme < 6 ? scheme : 0], true);
        return;
    }
    // The keyboard: the key that fires the secondary weapon.
    const char* key = g_pControlMgr ? GetKeyName(g_pControlMgr->GetBinding(3)) : "";
    const XWString keyName = MultiByteToWideString(key, CP_THREAD_ACP);
    const char16_t* format = GetHudText("upg_secondary_info_wild");
    const char16_t* args[] = {keyName.GetText()};
    text->SetText(FormatStringArgs(format ? format : u"%s", args, 1, 512).GetText(), kTextColorUnset);
}

// Buys the next level of the highlighted skill. It repeats the full check itself, since it is
// reached from the A button and from the message box, and neither has checked everything.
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
    // The count held is the index of the level being bought, so the price must be read before the
    // level is raised.
    const float cost = float(skill->GetLevel(n) ? skill->GetLevel(n)->GetCost() : 0u);
    // Must run before SetItemLevel, or the new weapon would count as one already owned and the
    // popup would never appear.
    if (upgrade::IsSecondaryWeapon(type) && n == 0) {
        bool ownsSecondary = false;
        for (int other : {SKILL_TYPE_POISON, SKILL_TYPE_NAPALM, SKILL_TYPE_SHOCKER, SKILL_TYPE_SWARMER})
            ownsSecondary = ownsSecondary || player->GetSkillLevel(other) > 0;
        if (!ownsSecondary) {
            ShowSecondaryInfo(*skill);
            ShowPopup(true);
        }
    }
    player->SetItemLevel(type, n + 1);
    TraceMessage("upgrade bought %s level %d", skill->GetName(), n + 1);
    player->SetExperience(player->GetExperience() - cost);
    // A retried level keeps the purchase: the points it returns to are the ones left now.
    player->CommitExperience();
    ShowExperience();
    PlayCue(kBuyCue);
    // The gun has to learn about the new level: it recounts its barrels first and then selects
    // from those owned.
    if (auto* gun = dynamic_cast<XGunComplex*>(player->GetGun())) {
        gun->RecountOwnedBarrels();
        gun->SelectFirstOwnedBarrels();
    }
    // The level and the points have both changed, so the panel moves on to the next level or to
    // "owned".
    RefreshInfo();
    m_bought = true;
    return true;
}

// With a purchase made, this only starts the save; Update changes screen once it is done, using
// m_toFrontEnd as the destination. Without one it goes to the front end at once, or does nothing
// if 'toFrontEnd' is false.
void XUpgradeScreen::Leave(bool toFrontEnd)
{
    if (m_bought) {
        if (XMenuHost* host = GetHost())
            host->BeginProgressSave();
        m_waitingForSave = true;
        m_toFrontEnd = toFrontEnd;
    } else if (toFrontEnd && g_pInterfaceMgr) {
        g_pInterfaceMgr->ReturnToFrontEnd(1);
    }
}

// Moves on to the region map by one of three ways: after a save if something was bought, after a
// question if points are left unspent, otherwise directly.
void XUpgradeScreen::Continue()
{
    if (XMainHud* hud = MainHud())
        hud->ClearFadeTexts();
    XPlayerUser* player = Player();
    if (m_bought) {
        if (player)
            player->SetUpgradePrompt(false);
        Leave(false);
        return;
    }
    if (player && player->GetUpgradePrompt() && player->GetExperience() > 0.0f) {
        // Cleared before asking, so a second press does not bring up the question again.
        player->SetUpgradePrompt(false);
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->ShowMessage(kLeaveMessage, this);
        return;
    }
    if (g_pGameMgr)
        g_pGameMgr->SetPlayMode(0);
    if (g_pInterfaceMgr)
        if (auto* regions = XCast<XRegionMapScreen>(g_pInterfaceMgr->GotoScreen("Region_Map_Screen")))
            regions->SetKeepSelection(false);
}

// Button 1 is the one that goes ahead; other answers leave the screen as it is. A confirmed
// purchase takes whatever is highlighted at that moment.
void XUpgradeScreen::OnMessageBoxResult(int kind, int button)
{
    if (button != 1)
        return;
    if (kind == kLeaveMessage && g_pInterfaceMgr)
        g_pInterfaceMgr->GotoScreen("Region_Map_Screen");
    else if (kind == kBuyMessage)
        Buy();
}

// Hovering highlights and clicking acts, on the two tree areas in the overview or on the skill
// areas of the zoomed tree. The popup and an open message box block it, which keeps the selection
// still while a question is answered.
void XUpgradeScreen::UpdateMouse()
{
    if (m_popup || (g_pInterfaceMgr && g_pInterfaceMgr->IsMessageBoxShown()))
        return;
    if (m_zoom == 0) {
        const struct {
            const char* area;
            int tree;
        } kAreas[] = {{"WeaponsMO", 1}, {"CharacterMO", 0}};
        for (const auto& entry : kAreas) {
            XMenuObject* area = MouseArea(entry.area);
            if (!area)
                continue;
            // Hovering counts at rest alone, as the areas do not match the trees while they move.
            if (m_atRest && area->IsMouseOver(true))
                Highlight(entry.tree, -1);
            if (area->IsClicked()) {
                if (g_pGameSound)
                    g_pGameSound->PlayMenuSelectSound();
                Zoom(entry.tree + 1, -1);
                return;
            }
        }
        return;
    }
    const int tree = m_zoom - 1;
    const int count = tree == 0 ? 4 : kSkillsPerTree;
    char name[32];
    for (int skill = 0; skill < count; ++skill) {
        std::snprintf(name, sizeof name, tree == 0 ? "CharacterSkillMO%d" : "WeaponsSkillMO%d", skill);
        XMenuObject* area = MouseArea(name);
        if (!area)
            continue;
        if (m_atRest && area->IsMouseOver(true))
            Highlight(tree, skill);
        // The click must fall on the skill already highlighted, so the purchase question is about
        // the one whose details are on display.
        if (area->IsClicked() && m_tree == tree && m_skill == skill) {
            XItemSkill* item = GetSkillItem(tree, skill);
            // Checks the price alone; locks and prerequisites are left to Buy after the
            // confirmation.
            if (item && upgrade::IsAffordable(*item, View())) {
                if (g_pGameSound)
                    g_pGameSound->PlayMenuSelectSound();
                if (g_pInterfaceMgr)
                    g_pInterfaceMgr->ShowMessage(kBuyMessage, this);
            } else {
                PlayCue(kRefusalCue);
            }
            return;
        }
    }
}

// Horizontal texture offset that selects the look of a level's number: 0.25 when held, 0.5 when
// locked, 0 when open. With one level held, index 0 gives 0.25 and the later ones depend on their
// locks.
float XUpgradeScreen::PartOffset(const XItemSkill& skill, int levelIndex) const
{
    const upgrade::PlayerView view = View();
    const int held = view.level ? view.level(skill.GetSkillType()) : 0;
    if (levelIndex < held)
        return 0.25f;
    const XItemSkillLevel* level = skill.GetLevel(levelIndex);
    return level && upgrade::IsLevelLocked(*level) ? 0.5f : 0.0f;
}

// Sets the number offsets on the skill meshes before the base class draws them, so a purchase
// shows in the same frame.
void XUpgradeScreen::RenderHudObjs()
{
    for (int tree = 0; tree < kTrees; ++tree) {
        XPlacedObject* object = TreeObject(tree);
        if (!object)
            continue;
        const auto& attachments = tree == 0 ? m_attachments0 : m_attachments1;
        for (int j = 0; j < kSkillsPerTree; ++j) {
            const XItemSkill* skill = GetSkillItem(tree, j);
            XPlacedObject* attachment =
                skill && !attachments[j].IsEmpty() ? object->FindAttachment(attachments[j].GetText()) : nullptr;
            XMeshObject* mesh = attachment ? attachment->GetMeshObject() : nullptr;
            if (!mesh)
                continue;
            char part[64];
            for (int k = 0; k < skill->GetLevelCount(); ++k) {
                // Part names count from 1 while levels are indexed from 0: the first level of
                // skill type 0 is "BulletShape1_0001".
                std::snprintf(part, sizeof part, "%sShape%d_0001", upgrade::SkillPartPrefix(skill->GetSkillType()), k + 1);
                SetPartMaterialUVOffset(mesh, part, "Num", PartOffset(*skill, k), 0.0f);
            }
        }
    }
    ShowChild("TreeXP", m_zoom == 0 && m_atRest);
    XMenuScreen::RenderHudObjs();
}

// Runs in a fixed order: a pending save, the mouse, the tree movement, then the gamepad and
// keyboard. While a save is pending nothing after it runs, so no input can change the selection or
// buy again.
void XUpgradeScreen::Update()
{
    XMenuScreen::Update();
    if (m_waitingForSave) {
        XMenuHost* host = GetHost();
        // The notice is asked about only once the save step reports that it is done, and it can
        // hold the screen longer. Without a host there is nothing to wait for.
        if ((!host || host->StepProgressSave()) && !m_saveNotice.Holds(host, this)) {
            m_waitingForSave = false;
            if (m_toFrontEnd) {
                if (g_pGameSound)
                    g_pGameSound->PlayMenuSelectSound();
                if (g_pInterfaceMgr)
                    g_pInterfaceMgr->ReturnToFrontEnd(1);
            } else if (g_pInterfaceMgr) {
                g_pInterfaceMgr->GotoScreen("Region_Map_Screen");
            }
        }
        return;
    }
    UpdateMouse();
    StepMove(m_moveTimer.GetElapsed());
    if (!g_pControlMgr)
        return;
    XControllerState& state = g_pControlMgr->GetGlobalState();
    const int pressed = g_pControlMgr->GetPressedControl(state);
    // A press that set this flag acts once; menu input stays off until no control is reported as
    // pressed.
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
        // The stick sector is used directly as the skill index, so the direction count and offset
        // must fit the order of the skill items. A negative sector means no direction.
        if (sector >= 0 && m_atRest)
            Highlight(tree, sector);
        // The keyboard's Left and Right walk the tree's skills.
        const int step = g_pControlMgr->GetMenuDirection(true, true, true, state);
        // A positive step is Left, hence the reversed sign. If the highlight is not in this tree,
        // the walk starts from an end.
        if (step != 0 && m_atRest)
            Highlight(tree, NextSkill(tree, m_tree == tree ? m_skill : -1, step > 0 ? -1 : +1));
        if (pressed == XGAMEPAD_CONTROL_A) {
            if (m_popup) {
                if (g_pGameSound)
                    g_pGameSound->PlayMenuSelectSound();
                ShowPopup(false);
            } else if (m_skill < 0 && m_atRest) {
                // A tree opens with no skill picked: the first A picks the first one, as Right
                // would, rather than buying nothing without a word.
                Highlight(tree, NextSkill(tree, -1, +1));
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
        // In the overview the two sectors stand for the trees themselves.
        if (sector >= 0 && m_atRest)
            Highlight(sector, -1);
        // The keyboard's Left picks the tree on the left, Right the one on the right, as the
        // stick does.
        const int step = g_pControlMgr->GetMenuDirection(true, true, true, state);
        if (step != 0 && m_atRest)
            Highlight(step > 0 ? 0 : 1, -1);
        if (pressed == XGAMEPAD_CONTROL_A && m_tree >= 0) {
            if (g_pGameSound)
                g_pGameSound->PlayMenuSelectSound();
            // The mode is the tree index plus one, since 0 is taken by the overview.
            Zoom(m_tree + 1, -1);
            m_waitForRelease = true;
        } else if (pressed == XGAMEPAD_CONTROL_B) {
            if (XMainHud* hud = MainHud())
                hud->ClearFadeTexts();
            if (g_pGameSound)
                g_pGameSound->PlayMenuBackSound();
            Leave(true);
            m_waitForRelease = true;
        }
    }
    // Reached from both views, so the player can go on without zooming out first.
    if (pressed == XGAMEPAD_CONTROL_Y)
        Continue();
}
