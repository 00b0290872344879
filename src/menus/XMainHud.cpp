/*
 * Keeps the in-level HUD in step with the game. Activation resolves the named children and gauges
 * into handles once, and later code goes through those handles and skips a child that is absent.
 * For each frame a plain snapshot of player, party, area and game mode is taken, or a supplied
 * override is used instead, and a chain of apply steps turns it into texts, mesh offsets, frames
 * and visibility. Gameplay calls either re-apply one part from a new snapshot or change powerup
 * slots, flashes and timers directly. The reset at a level's start redraws the parts the frame
 * chain leaves out and clears what the last level left behind.
 */
#include "menus/XMainHud.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "core/XWideFormat.h"
#include "fx/XParticleEmitter.h"
#include "game/actors/XCombatant.h"
#include "game/actors/XGun.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemBarrel.h"
#include "game/items/XItemLevels.h"
#include "hud/XClockTextObjects.h"
#include "hud/XHudObject.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "scene/XArea.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A name's position here is its gauge index: Activate stores the child named by entry i in
// m_gauges[i], and GetGauge(Health) and the like read it back. Reordering one side without the
// other swaps gauges silently.
constexpr const char* kGaugeNames[XMainHud::kGaugeCount] = {"Stance", "SnapDirection", "Health", "Energy",
    "Experience", "ScabCounter", "PrimaryAmmo", "SecondaryAmmo", "TimeBonusBar"};
constexpr uint32_t kBonusColour = 0xFF00FF00u;
constexpr uint32_t kFrozenColour = 0xFFFF0000u;
constexpr float kHalfTurn = 3.14159265f;
// The tracking group whose counts are the level's brains.
constexpr int kBrainGroup = 21;

// A missing gauge, mesh or sub-mesh all come back as null, so a caller needs only one test.
XMesh* Part(XHudObject* gauge, const char* name)
{
    XMeshObject* mesh = gauge ? gauge->GetMeshObject() : nullptr;
    return mesh ? XCast<XMesh>(mesh->FindSubMesh(name, false)) : nullptr;
}

// Each byte becomes one UTF-16 unit. The detour through unsigned char keeps a byte such as 0xE9 at
// U+00E9 instead of sign-extending it to 0xFFE9. 'value' must not be null, because the loop reads
// it at once.
void SetTextAscii(XTextObject* text, const char* value, uint32_t colour)
{
    if (!text)
        return;
    std::u16string wide;
    for (const char* c = value; *c; ++c)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    text->SetText(wide.c_str(), colour);
}

// A text as the trace gives it: each character past ASCII as '?'.
std::string TracedText(const XTextObject* text)
{
    // A null text object or a null string skips the loop and gives an empty string.
    std::string traced;
    for (const char16_t* c = text ? text->GetText() : nullptr; c && *c; ++c)
        traced.push_back(*c < 0x80 ? char(*c) : '?');
    return traced;
}

}  // namespace

// Null both when there is no HUD and when the current one is of another class, so callers have to
// test the result.
XMainHud* MainHud()
{
    return dynamic_cast<XMainHud*>(g_pMainHud);
}

XMainHud::XMainHud()
{
    SetTraitDefaults();
    XMainHudCalls::Install(this);
}

// A later scene (or a second run of the program in one process) must not reach a freed HUD.
XMainHud::~XMainHud()
{
    XMainHudCalls::Uninstall(this);
    // The global may already point at a newer HUD, so it is cleared only while it still names this
    // one.
    if (g_pMainHud == this)
        g_pMainHud = nullptr;
}

const XTraitAttributeLink& XMainHud::ClassTraits()
{
    using C = XMainHud;
    // Built once, on the first call, and chained behind the base class's traits. With the defaults
    // 640 and 520 the ammo cost markers move left as the cost grows.
    static const TTraitTable traits{XHudObjectMgr::ClassTraits(),
        TDefaultTraitAttributes{"Main HUD.Ammo Cost.Position.X.0", &C::m_ammoCostX0, 640},
        TDefaultTraitAttributes{"Main HUD.Ammo Cost.Position.X.100", &C::m_ammoCostX100, 520},
        XboolTraitAttribute{"Main HUD.Critical Enemy.Spaced", &C::m_criticalSpaced, false},
        TDefaultTraitAttributes{"Main HUD.Critical Enemy.Length", &C::m_criticalLength, 5},
    };
    return traits.Link();
}

// ---- the rules' arithmetic ---------------------------------------------------------------------

std::string XMainHud::CutCriticalLetters(const std::string& letters, bool spaced, int length)
{
    // A spaced string holds a letter and a blank per enemy, so both the counting and the cut work
    // in steps of two. "A B C D" with length 2 counts (7 + 1) / 2 = 4 enemies, keeps 4 characters
    // and becomes "A B @"; unspaced, "ABCD" becomes "AB@". A string that fits comes back
    // unchanged, without the mark, and a negative length counts as 0.
    const size_t step = spaced ? 2 : 1;
    const size_t keep = size_t(std::max(length, 0)) * step;
    const size_t count = spaced ? (letters.size() + 1) / 2 : letters.size();
    if (count <= size_t(std::max(length, 0)))
        return letters;
    std::string cut = letters.substr(0, std::min(keep, letters.size()));
    if (spaced && cut.size() < keep)
        cut.push_back(' ');
    cut.push_back('@');
    return cut;
}

float XMainHud::GaugeOffset(float value, float maximum)
{
    // Written as a negated comparison so that a NaN maximum also ends here, as an empty gauge.
    if (!(maximum > 0.0f))
        return 0.5f;
    // The offset runs from 0.5 for empty to 1.0 for full: 30 of 100 gives 0.65. Nothing is
    // clamped, so a value above the maximum goes past 1.0.
    return 0.5f + 0.5f * value / maximum;
}

int XMainHud::ScabBand(int chain)
{
    // The bands are 0 to 4, 5 to 9, 10 to 24, and 25 upwards. ApplyScabChain multiplies the band
    // by 0.25, so a fifth band would run past the end of the texture range.
    return chain < 5 ? 0 : chain < 10 ? 1 : chain < 25 ? 2 : 3;
}

float XMainHud::ScabChainFraction(float f)
{
    // Both ends snap: below 0.05 the chain reads as empty, above 0.95 as full. Dividing by 0.95 in
    // between makes the top end meet 1.0 without a jump, while the bottom end steps from 0 to
    // about 0.053.
    if (f < 0.05f)
        return 0.0f;
    if (f > 0.95f)
        return 1.0f;
    return f / 0.95f;
}

bool XMainHud::TimeStarHolds(bool bonusLevel, int bonus, int maxPoints)
{
    // The comparison is strict and the half is an integer division: of 1001 points the half is
    // 500, so 501 still holds the star and 500 loses it.
    return !bonusLevel && bonus > maxPoints / 2;
}

float XMainHud::TimeBonusBarOffset(int bonus, int maxPoints)
{
    // Only the upper half of the points is drawn, because the bar is hidden once the star is lost.
    // Of 1000 points, 1000 gives 1.0, 750 gives 0.75 and 500 gives 0.5. The half must be computed
    // as in TimeStarHolds, or the bar would vanish before or after it runs empty.
    const int half = maxPoints / 2;
    if (half <= 0)
        return 0.5f;
    return 0.5f + 0.5f * float(bonus - half) / float(half);
}

float XMainHud::CompassRotation(float angle, bool negativeX)
{
    // An arc cosine only yields 0 to pi and cannot tell the sides apart, so the sign along the
    // right vector decides. A target at a quarter turn gives 90 degrees on the negative side and
    // 270 on the other.
    return negativeX ? angle * 57.295776f : (6.2831855f - angle) * 57.295776f;
}

float XMainHud::CompassDegrees(float viewX, float viewY, float toX, float toY, float rightX, float rightY)
{
    // The tiny addend is the smallest normal float: it keeps the division defined when the target
    // stands exactly at the player's x and y. The direction is then zero, the dot product 0 and
    // the result 270 degrees.
    const float length = std::sqrt(toX * toX + toY * toY) + 1.1754944e-38f;
    const float dx = toX / length;
    const float dy = toY / length;
    // Rounding can push the dot product just past 1, where acos would return NaN.
    const float dot = std::clamp(viewX * dx + viewY * dy, -1.0f, 1.0f);
    const float angle = std::acos(dot);
    const bool negativeX = rightX * dx + rightY * dy < 0.0f;
    return CompassRotation(angle, negativeX);
}

int XMainHud::AmmoCostMarkerX(int x0, int x100, float cost, float maxEnergy, bool hasUpgrade, int method,
                              float amount)
{
    // The range is signed. With x0 640 and x100 520 it is -120, so a cost of 25 out of 100 energy
    // lands at 640 - 30 = 610. A percentage upgrade of 50 widens the range to -180 and moves the
    // same marker to 595.
    float range = float(x100 - x0);
    if (hasUpgrade)
        range += method == UPGRADE_METHOD_ADD_PERCENTAGE ? range * amount / 100.0f : amount;
    // Without any maximum energy the share is 0 and the marker rests at x0.
    const float share = maxEnergy > 0.0f ? cost / maxEnergy : 0.0f;
    return int(float(x0) + share * range);
}

int XMainHud::ArmorIconCount(float armor, float amountPerIcon)
{
    if (!(armor > 0.0f))
        return 0;
    // Armour is present but the amount per icon is unknown, so the whole row is lit rather than
    // dividing by zero.
    if (!(amountPerIcon > 0.0f))
        return kBarkSkinIcons;
    // A started icon counts as a whole one: armour 25 at 10 per icon gives 3. The result may
    // exceed kBarkSkinIcons; ApplyArmorIcons only compares icon numbers against it.
    return int(std::ceil(armor / amountPerIcon));
}

// ---- binding -----------------------------------------------------------------------------------

void XMainHud::Activate()
{
    XHudObjectMgr::Activate();
    // The static table holds just names and expected types. The handles are looked up anew for
    // each activation and stored in m_bound, so the table itself never changes.
    static const Bound table[] = {
        {"TimeBonusFrame", TypeId::XImageObject, {}},
        {"TimeLimitFrame", TypeId::XImageObject, {}},
        {"Actor", TypeId::XTextObject, {}},
        {"WaitingForNextRound", TypeId::XTextObject, {}},
        {"primaryammocost", TypeId::XImageObject, {}},
        {"secondaryammocost", TypeId::XImageObject, {}},
        {"compass", TypeId::XImageObject, {}},
        {"criticalenemies", TypeId::XTextObject, {}},
        {"ScabCount", TypeId::XTextObject, {}},
        {"Score", TypeId::XCounterTextObject, {}},
        {"TimeBonus", TypeId::XTextObject, {}},
        {"TimeBonusLabel", TypeId::XTextObject, {}},
        {"Timer", TypeId::XTextObjectTimer, {}},
        {"AttackStopwatch", TypeId::XTimeTextObject, {}},
        {"HUD_Damage", TypeId::XParticleEmitter, {}},
        {"HUD_Damage_Flash", TypeId::XParticleEmitter, {}},
        {"HUD_Armor", TypeId::XParticleEmitter, {}},
        {"goal_scab", TypeId::XImageObject, {}},
        {"goal_helix", TypeId::XImageObject, {}},
        {"goal_brain", TypeId::XImageObject, {}},
        {"TimeStar", TypeId::XImageObject, {}},
        {"current_goal", TypeId::XImageObject, {}},
        {"GoalCount", TypeId::XTextObject, {}},
        {"crosshair", TypeId::XImageObject, {}},
        {"crosshair2", TypeId::XImageObject, {}},
        {"SecondaryAmmoPlug", TypeId::XImageObject, {}},
    };
    // Get returns the first entry of a name, so entries left from an earlier activation would hide
    // the new ones.
    m_bound.clear();
    auto find = [this](const char* name, int typeId) { return XObjectHandle::Of(FindObject(name, 0, typeId)); };
    for (const Bound& entry : table)
        m_bound.push_back(Bound{entry.name, entry.typeId, find(entry.name.c_str(), entry.typeId)});
    char name[32];
    for (const char* format : {"Barkskin%d", "BarkskinPlug%d"}) {
        // These children are numbered from 1 in their names, and so are the loops that later show
        // or grey them.
        for (int i = 1; i <= kBarkSkinIcons; ++i) {
            std::snprintf(name, sizeof name, format, i);
            m_bound.push_back(Bound{name, TypeId::XImageObject, find(name, TypeId::XImageObject)});
        }
    }
    // The compass and the crosshairs turn (their rotation is set in degrees).
    for (const char* rotatable : {"compass", "crosshair", "crosshair2"})
        if (XImageObject* image = Image(rotatable))
            image->SetRotation(image->GetRotation());

    // Read once per activation. Without a local player at this moment the repeat time keeps the
    // value it had.
    if (auto* player = g_pParty ? dynamic_cast<XPlayerUser*>(g_pParty->GetLocalPlayer()) : nullptr)
        m_damageRepeatTime = player->GetHudDamageRepeatTime();
    for (XObjectHandle& gauge : m_gauges)
        gauge = {};
    // Gauges are taken from the direct children only, by name and without regard to case. Of two
    // children with the same name the first one wins, because a filled entry is not matched again.
    for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
        auto* hudObject = XCast<XHudObject>(child.Get());
        if (!hudObject)
            continue;
        for (int i = 0; i < kGaugeCount; ++i) {
            if (!m_gauges[i].Resolve() && strcasecmp(hudObject->GetName(), kGaugeNames[i]) == 0) {
                m_gauges[i] = XObjectHandle::Of(hudObject);
                break;
            }
        }
    }
    // The trait that limits the critical letters also sets the number of health gauges, so the
    // letters kept and the gauges below them agree. A negative setting counts as none.
    m_enemyGaugeCount = std::max(0, m_criticalLength.Get());
    m_enemyGauges.RemoveAll();
    for (int i = 1; i <= m_enemyGaugeCount; ++i) {
        std::snprintf(name, sizeof name, "EnemyHealth%d", i);
        // A gauge that is not found still takes its place in the array, so index i - 1 keeps
        // meaning "EnemyHealth" i.
        m_enemyGauges.Add(find(name, TypeId::XHudObject));
    }
    for (int i = 0; i < kPowerupSlots; ++i) {
        std::snprintf(name, sizeof name, "PowerupImg%d", i + 1);
        m_slots[i].image = find(name, TypeId::XImageObject);
        std::snprintf(name, sizeof name, "PowerupTimer%d", i + 1);
        m_slots[i].timer = find(name, TypeId::XHudObject);
    }
}

void XMainHud::DestroyChild(XSceneObject* child)
{
    // The handle is dropped before the base class destroys the child, while it can still be
    // compared with the pointer. Later GetGauge calls then find an empty entry.
    for (XObjectHandle& gauge : m_gauges)
        if (gauge.Resolve() == child)
            gauge = {};
    XHudObjectMgr::DestroyChild(child);
}

XSceneObject* XMainHud::Get(const char* name) const
{
    // The match is exact and case-sensitive, and covers only the names bound in Activate. Another
    // child of the HUD gives null here even if it exists, so a new child needs an entry in the
    // table first.
    for (const Bound& entry : m_bound)
        if (entry.name == name)
            return entry.handle.Resolve();
    return nullptr;
}

XSceneObject* XMainHud::FindBound(const char* name) const
{
    return Get(name);
}

XTextObject* XMainHud::Text(const char* name) const
{
    return XCast<XTextObject>(Get(name));
}

XImageObject* XMainHud::Image(const char* name) const
{
    return XCast<XImageObject>(Get(name));
}

void XMainHud::Show(const char* name, bool visible) const
{
    if (XSceneObject* object = Get(name))
        object->SetVisible(visible);
}

XHudObject* XMainHud::GetGauge(int index) const
{
    return index >= 0 && index < kGaugeCount ? XCast<XHudObject>(m_gauges[index].Resolve()) : nullptr;
}

XHudObject* XMainHud::GetEnemyGauge(int index) const
{
    return index >= 0 && index < m_enemyGauges.GetCount() ? XCast<XHudObject>(m_enemyGauges[index].Resolve())
                                                            : nullptr;
}

void XMainHud::SetAimedObject(XPlacedObject* object)
{
    // Kept as a handle and resolved at each use, so no raw pointer to the aimed object is held
    // between frames.
    m_aimed = XObjectHandle::Of(object);
}

XPlacedObject* XMainHud::GetAimedObject() const
{
    return XCast<XPlacedObject>(m_aimed.Resolve());
}

bool XMainHud::GetAimTargetVelocity(Vec3& velocity) const
{
    const XPlacedObject* aimed = GetAimedObject();
    // On false 'velocity' is left as the caller had it.
    if (!aimed)
        return false;
    velocity = aimed->GetVelocity();
    return true;
}

void XMainHud::SetViewOverride(const XMainHudView* view)
{
    // The pointer is kept, not the contents: the view must stay alive until another one or null is
    // set, and changes made to it show at the next call.
    m_viewOverride = view;
}

const XMainHudView& XMainHud::CurrentView()
{
    if (m_viewOverride)
        return *m_viewOverride;
    // Every call without an override reads the world again into the same member. A reference
    // returned earlier therefore shows the new contents, so no caller should count on it as a copy
    // of an older state.
    m_frameView = ReadView();
    return m_frameView;
}

// ---- the world's view --------------------------------------------------------------------------

XMainHudView XMainHud::ReadView() const
{
    // Each source may be missing, as in a menu scene or before the party exists. The fields it
    // would have filled then keep the view's defaults.
    XMainHudView view;
    if (g_pGameMgr) {
        view.campaign = g_pGameMgr->IsCampaignMode();
        view.networkGame = g_pGameMgr->IsNetworkGame();
        view.playMode = g_pGameMgr->GetPlayMode();
        view.clockFrozen = g_pGameMgr->IsClockFrozen();
        view.gameTime = g_pGameMgr->GetGameTime();
    }
    XArea* area = g_pScene ? g_pScene->GetCurrentArea() : nullptr;
    auto* player = g_pParty ? dynamic_cast<XPlayerUser*>(g_pParty->GetLocalPlayer()) : nullptr;
    if (player) {
        view.hasPlayer = true;
        view.difficulty = player->GetDifficulty();
        view.health = player->GetHealth();
        view.maxHealth = player->GetMaxHealth();
        view.energy = player->GetEnergy();
        view.maxEnergy = player->GetMaxEnergy();
        view.armor = player->GetArmor();
        view.stance = player->GetStance();
        view.scabChain = player->GetComboCount();
        view.comboFraction = player->GetComboFraction();
        view.damagePowerupLevel = player->GetPowerupLevel(POWERUP_TYPE_DAMAGE);
        view.healthLevel = player->GetSkillLevel(SKILL_TYPE_HEALTH);
        view.energyLevel = player->GetSkillLevel(SKILL_TYPE_ENERGY_WELL);
        const XPlayerStats& stats = player->GetStats();
        view.totalScore = stats.totalScore;
        view.terraformDone = stats.scores[SCORE_CATEGORY_TERRAFORM_COMPLETE] != 0;
        view.essenceDone = stats.scores[SCORE_CATEGORY_ESSENCE_COMPLETE] != 0;
        view.brainsDone = stats.scores[SCORE_CATEGORY_ORB_BRAINS_COMPLETE] != 0;
        view.scabDestroyed = stats.trackedCount[TRACKING_GROUP_SCAB_PLANT];
        view.scabTotal = stats.trackedTotal[TRACKING_GROUP_SCAB_PLANT];
        view.brainsTaken = stats.trackedCount[kBrainGroup];
        view.brainsTotal = stats.trackedTotal[kBrainGroup];
        view.essenceCollected = stats.essenceCollected;
        view.essenceTotal = stats.essenceTotal;
        if (g_pInventory) {
            if (XItemSkill* skill = g_pInventory->FindSkill(SKILL_TYPE_HEALTH))
                view.healthLevels = skill->GetLevelCount();
            if (XItemSkill* skill = g_pInventory->FindSkill(SKILL_TYPE_ENERGY_WELL)) {
                view.energyLevels = skill->GetLevelCount();
                // Skill levels count from 1 and the skill's entries from 0, so level 3 reads entry
                // 2. Without an entry hasEnergyUpgrade is not set here.
                if (XItemSkillLevel* level = skill->GetLevel(view.energyLevel - 1)) {
                    view.hasEnergyUpgrade = true;
                    view.energyUpgradeMethod = level->GetMethod();
                    view.energyUpgradeAmount = level->GetUpgradeAmount();
                }
            }
            if (XItemSkill* skill = g_pInventory->FindSkill(SKILL_TYPE_BARKSKIN))
                if (XItemSkillLevel* level = skill->GetLevel(player->GetSkillLevel(SKILL_TYPE_BARKSKIN) - 1))
                    view.barkSkinCapacity = level->ApplyTo(1);
            // This amount is what one armour icon stands for in ApplyArmorIcons, whereas the
            // capacity read just above decides which plugs ResetHud shows.
            if (auto* barkSkin = dynamic_cast<XItemPickupGame*>(g_pInventory->FindItem("BarkSkin")))
                view.barkSkinAmount = barkSkin->GetAmount();
        }
        if (auto* gun = dynamic_cast<XGunComplex*>(player->GetGun())) {
            const int primaryBarrels = gun->GetBarrels(1).GetCount();
            for (int h = 0; h < 2; ++h) {
                // The view and the gun number the hands the opposite way: the view's entry 0 is
                // the primary weapon, which is hand 1 of the gun, and entry 1 the secondary, which
                // is hand 0.
                const int hand = h == 0 ? 1 : 0;
                XMainHudHand& out = view.hands[h];
                out.ownedBarrels = gun->CountOwnedBarrels(hand);
                // Both weapons share one row of frames with the secondary barrels after the
                // primary ones. With 4 primary barrels, the secondary barrel of index 1 is column
                // 5.
                out.barrelColumn = gun->GetSelectedBarrelIndex(XGunComplex::Index(hand)) + (h == 1 ? primaryBarrels : 0);
                if (XBarrel* barrel = gun->GetBarrel(hand)) {
                    out.hasBarrel = true;
                    if (const XItemBarrel* definition = barrel->GetDefinition())
                        out.skillLevel = player->GetSkillLevel(definition->GetSkillType());
                }
                if (XItemAmmo* ammo = gun->GetAmmunition(hand))
                    out.energyCost = float(ammo->GetEnergyCost());
            }
        }
    }
    if (g_pParty) {
        char letters[64];
        g_pParty->BuildAliveIconString(letters, sizeof letters, m_criticalSpaced.Get());
        view.criticalLetters = letters;
        const TArray<XCombatant*>& enemies = g_pParty->GetSortedEnemies();
        // The cap keeps the loop inside the view's fixed arrays. Enemies past it have no health
        // entry, and their gauge is drawn full.
        view.criticalCount = std::min(enemies.GetCount(), XMainHudView::kMaxCritical);
        for (int i = 0; i < view.criticalCount; ++i) {
            view.criticalHealth[i] = enemies[i]->GetHealth();
            view.criticalMaxHealth[i] = enemies[i]->GetMaxHealth();
        }
        if (player && view.criticalCount > 0 && player->GetMeshObject()) {
            // The compass points at the first enemy of the sorted list only. Row 0 of the world
            // matrix serves as the player's right vector, which tells the two sides apart.
            const Vec3 to = enemies[0]->GetPosition() - player->GetPosition();
            const Vec3 forward = player->GetForwardVector();
            const Vec3 right = player->GetWorldMatrix().GetRow(0);
            view.hasCompassTarget = true;
            view.compassDegrees = CompassDegrees(forward.x, forward.y, to.x, to.y, right.x, right.y);
        }
    }
    if (area) {
        view.hasArea = true;
        view.areaName = area->GetName();
        view.bonusLevel = area->IsBonusLevel();
        // The bonus depends on the difficulty read from the player above, so the area has to come
        // after the player.
        view.timeBonus = area->GetTimeBonus(view.difficulty);
        view.timeBonusPoints = area->GetTimeBonusPoints();
    }
    return view;
}

// ---- the frame ---------------------------------------------------------------------------------

void XMainHud::Update()
{
    XHudObjectMgr::Update();
    // This covers only what changes from frame to frame. Stance, snap direction, weapon display
    // and crosshair are not among the steps of ApplyView; they change through their own Update
    // calls, and all but the crosshair also in ResetHud.
    ApplyView(CurrentView());
}

void XMainHud::ApplyView(const XMainHudView& view)
{
    if (view.networkGame && view.targetOption) {
        if (auto* humanoid = dynamic_cast<XHumanoid*>(GetAimedObject())) {
            SetTextAscii(Text("Actor"), humanoid->GetDisplayName(), kTextColorUnset);
            return;
        }
    }
    SetTextAscii(Text("Actor"), "", kTextColorUnset);
    ApplyHealthBar(view);
    ApplyEnergyBar(view);
    ApplyArmorIcons(view);
    ApplyPowerupGauges(view);
    ApplyCriticalEnemies(view);
    ApplyScabChain(view);
    ApplyScoreAndTimeBonus(view);
    ApplyCompass(view);
    ApplyGoals(view);
    ApplyAreaTexts(view);
    // Comes last because it reads back the score and bonus texts that the steps above have just
    // set.
    TraceShown(view);
}

void XMainHud::ApplyAreaTexts(const XMainHudView& view)
{
    // "Title" and "Notice" show the current area's own: the string keys are the area's name
    // followed by the child's ("DockTitle", "PierNotice"); an area without one hides it.
    if (!view.hasArea || view.areaName == m_textsArea)
        return;
    // Remembering the name limits the string lookups to a change of area. ResetHud clears it to
    // force them again.
    m_textsArea = view.areaName;
    std::string traced;
    for (const char* child : {"Title", "Notice"}) {
        // These two children are not in Activate's table, so they are searched for by name here.
        auto* text = XCast<XTextObject>(FindObject(child, 0, TypeId::XTextObject));
        if (!text)
            continue;
        text->SetStringId((m_textsArea + child).c_str(), true);
        const char16_t* shown = text->GetText();
        text->SetVisible(shown && *shown);
        traced += (traced.empty() ? "" : " / ") + TracedText(text);
    }
    TraceMessage("main hud %s shows area %s: %s", GetName(), m_textsArea.c_str(), traced.c_str());
}

void XMainHud::TraceShown(const XMainHudView& view)
{
    // What the player reads, traced when it changes: the whole-program runs follow play by it.
    char line[160];
    auto* score = XCast<XCounterTextObject>(Get("Score"));
    const std::string bonus = TracedText(Text("TimeBonus"));
    std::snprintf(line, sizeof line, "health %.0f/%.0f energy %.0f/%.0f score %d bonus %s", double(view.health),
                  double(view.maxHealth), double(view.energy), double(view.maxEnergy),
                  score ? score->GetShownValue() : view.totalScore, bonus.c_str());
    // The whole line is compared, so a score still counting up is traced at each shown value,
    // while a health change too small to alter the rounded number is not traced.
    if (m_traced != line) {
        m_traced = line;
        TraceMessage("main hud %s: %s", GetName(), line);
    }
}

void XMainHud::ApplyBar(XHudObject* gauge, const char* partFormat, int partCount, int level, float value,
                        float maximum)
{
    if (!gauge)
        return;
    // The parts stop at partCount levels: a level past them shows no part.
    char name[48];
    // The gauge has one mesh part per skill level. Only the part of the current level is visible
    // and gets the fill: level 3 with 50 of 200 shows part 3 at offset 0.5 + 0.5 * 0.25 = 0.625.
    for (int i = 1; i <= partCount; ++i) {
        std::snprintf(name, sizeof name, partFormat, i);
        XMesh* part = Part(gauge, name);
        if (!part)
            continue;
        part->SetVisible(i == level);
        if (i == level)
            gauge->SetMeshUVOffset(part, 0.0f, GaugeOffset(value, maximum));
    }
}

void XMainHud::ApplyHealthBar(const XMainHudView& view)
{
    // At most six parts are looked for, however many levels the skill has. Parts above the skill's
    // level count are not touched and stay as loaded.
    const int levels = std::min(view.healthLevels, 6);
    ApplyBar(GetGauge(Health), "health_bar_levelShape%d", levels, view.healthLevel, view.health, view.maxHealth);
}

void XMainHud::ApplyEnergyBar(const XMainHudView& view)
{
    const int levels = std::min(view.energyLevels, 5);
    ApplyBar(GetGauge(Energy), "energy_bar_levelShape%d", levels, view.energyLevel, view.energy, view.maxEnergy);
}

void XMainHud::ApplyArmorIcons(const XMainHudView& view)
{
    const int count = ArmorIconCount(view.armor, view.barkSkinAmount);
    char name[24];
    for (int i = 1; i <= kBarkSkinIcons; ++i) {
        std::snprintf(name, sizeof name, "Barkskin%d", i);
        if (XImageObject* icon = Image(name))
            icon->SetGrayLevel(i <= count ? 1.0f : 0.15f);
    }
}

void XMainHud::ApplyPowerupGauges(const XMainHudView& view)
{
    for (Slot& slot : m_slots) {
        if (!slot.used || !slot.level || !slot.level->GetPowerup())
            continue;
        const int type = slot.level->GetPowerup()->GetPowerupType();
        const float f = type >= 0 && type < 6 ? view.powerupFraction[type] : 0.0f;
        // This slider runs along U and in the opposite sense to the bars: a fraction of 1 gives
        // 0.5, and 0 gives 1.0.
        if (auto* gauge = XCast<XHudObject>(slot.timer.Resolve()))
            gauge->SetMeshUVOffset(Part(gauge, "sliderShape"), (1.0f - f) * 0.5f + 0.5f, 0.0f);
    }
}

void XMainHud::ApplyCriticalEnemies(const XMainHudView& view)
{
    XTextObject* text = Text("criticalenemies");
    // Without the letters the gauges would stand alone, so they are all hidden.
    if (!text) {
        for (int i = 0; i < m_enemyGauges.GetCount(); ++i)
            if (XHudObject* gauge = GetEnemyGauge(i))
                gauge->SetVisible(false);
        return;
    }
    const int n = m_enemyGaugeCount;
    const bool spaced = m_criticalSpaced.Get();
    const int length = int(view.criticalLetters.size());
    SetTextAscii(text, CutCriticalLetters(view.criticalLetters, spaced, n).c_str(), kTextColorUnset);
    for (int i = 0; i < m_enemyGauges.GetCount(); ++i) {
        XHudObject* gauge = GetEnemyGauge(i);
        if (!gauge)
            continue;
        gauge->SetVisible(i < length);
        if (i >= std::min(n, length))
            continue;
        // A gauge whose enemy has no health entry in the view is drawn full.
        const float v = i < view.criticalCount && i < XMainHudView::kMaxCritical
                            ? GaugeOffset(view.criticalHealth[i], view.criticalMaxHealth[i])
                            : 1.0f;
        gauge->SetMeshUVOffset(Part(gauge, "pCylinderShape1"), 0.0f, v);
    }
}

void XMainHud::ApplyScabChain(const XMainHudView& view)
{
    if (XHudObject* gauge = GetGauge(ScabCounter)) {
        const float f = ScabChainFraction(view.comboFraction);
        // U carries the progress, from 1.0 when empty down to 0.5 when full, and V selects one of
        // four bands, each a quarter high. A chain of 12 is band 2 and reads at V 0.5.
        gauge->SetMeshUVOffset(Part(gauge, "pCylinderShape1"), 1.0f - 0.5f * f, 0.25f * float(ScabBand(view.scabChain)));
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", view.scabChain);
    SetTextAscii(Text("ScabCount"), text, kTextColorUnset);
}

void XMainHud::ApplyScoreAndTimeBonus(const XMainHudView& view)
{
    if (!view.campaign) {
        if (XHudObject* bar = GetGauge(TimeBonusBar))
            bar->SetVisible(false);
        // No time bonus outside the campaign: its frame would stand empty.
        Show("TimeBonus", false);
        Show("TimeBonusLabel", false);
        Show("TimeBonusFrame", false);
        // Outside the campaign the game time stands in place of score and bonus: 75.5 seconds
        // splits into 1 minute and 15.5 seconds and reads "1:15.500".
        const int minutes = int(view.gameTime / 60.0f);
        char text[32];
        std::snprintf(text, sizeof text, "%d:%06.3f", minutes, std::fmod(double(view.gameTime), 60.0));
        SetTextAscii(Text("AttackStopwatch"), text, kTextColorUnset);
        return;
    }
    if (auto* score = XCast<XCounterTextObject>(Get("Score"))) {
        // A total equal to the shown value is set outright; a different one becomes the target the
        // counter runs to. Counting is started only when idle, so a run in progress is not
        // restarted each frame.
        if (view.totalScore == score->GetShownValue())
            score->SetValue(view.totalScore);
        else
            score->SetTarget(view.totalScore);
        if (!score->IsCounting())
            score->StartCounting();
    }
    // Everything below comes from the area. Without one the bonus display keeps its last state.
    if (!view.hasArea)
        return;
    const int bonus = view.timeBonus;
    if (XTextObject* text = Text("TimeBonus")) {
        char16_t digits[48];
        FormatNumberWithCommas(digits, bonus);
        XWString shown(digits);
        if (view.clockFrozen)
            shown.Append(u"[LK]");
        text->SetText(shown.GetText(), view.clockFrozen ? kFrozenColour : kBonusColour);
    }
    const bool showBonus = !view.bonusLevel && bonus > 0;
    Show("TimeBonus", showBonus);
    Show("TimeBonusLabel", showBonus);
    Show("TimeBonusFrame", showBonus);
    const bool star = TimeStarHolds(view.bonusLevel, bonus, view.timeBonusPoints);
    Show("TimeStar", star);
    if (XHudObject* bar = GetGauge(TimeBonusBar)) {
        // Bar and star share one condition, so the part of the offset below 0.5 never shows.
        bar->SetVisible(star);
        bar->SetMeshUVOffset(Part(bar, "BarShape"), 0.0f, TimeBonusBarOffset(bonus, view.timeBonusPoints));
    }
    // The flag makes the event fire once per level instead of each frame after the loss; ResetHud
    // arms it again. It is set even without an interface manager, so the event is not posted late.
    if (!star && !view.bonusLevel && !m_timeStarLost) {
        m_timeStarLost = true;
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, kTimeStarLostArgument);
    }
}

void XMainHud::ApplyCompass(const XMainHudView& view)
{
    XImageObject* compass = Image("compass");
    if (!compass)
        return;
    // Both tests are needed: there can be critical enemies without a direction to them, when there
    // is no player or the player has no mesh object.
    const bool shown = view.criticalCount > 0 && view.hasCompassTarget;
    compass->SetVisible(shown);
    if (shown)
        compass->SetRotation(view.compassDegrees);
}

void XMainHud::ApplyGoals(const XMainHudView& view)
{
    auto grey = [this](const char* name, float level) {
        if (XImageObject* image = Image(name))
            image->SetGrayLevel(level);
    };
    // The campaign lights a goal from the completion scores, the attack modes from the running
    // counts compared below.
    if (view.campaign) {
        grey("goal_scab", view.terraformDone ? 1.0f : 0.2f);
        grey("goal_helix", view.essenceDone ? 1.0f : 0.2f);
        grey("goal_brain", view.brainsDone ? 1.0f : 0.2f);
        return;
    }
    // A level with none of a kind counts as done, since 0 equals 0.
    grey("goal_scab", view.scabDestroyed == view.scabTotal ? 1.0f : 0.2f);
    grey("goal_helix", view.essenceCollected < view.essenceTotal ? 0.2f : 1.0f);
    grey("goal_brain", view.brainsTaken == view.brainsTotal ? 1.0f : 0.2f);
    // Only play modes 1 to 3 have a count: plants, essence and brains left, in that order. Another
    // mode shows 0.
    long left = 0;
    if (view.playMode == 1)
        left = long(view.scabTotal) - long(view.scabDestroyed);
    else if (view.playMode == 2)
        left = long(view.essenceTotal) - long(view.essenceCollected);
    else if (view.playMode == 3)
        left = long(view.brainsTotal) - long(view.brainsTaken);
    char text[24];
    std::snprintf(text, sizeof text, "%ld", left);
    SetTextAscii(Text("GoalCount"), text, kTextColorUnset);
}

void XMainHud::ApplyStance(const XMainHudView& view)
{
    XHudObject* gauge = GetGauge(Stance);
    if (!gauge)
        return;
    // Stance 2 is the first frame column, hence the subtraction. The frame is set at each call,
    // but the trace is written only when the column changes.
    gauge->SetSubmeshFrame(0, view.stance - 2, 0);
    if (view.stance - 2 != m_stanceShown) {
        m_stanceShown = view.stance - 2;
        TraceMessage("main hud %s shows stance %d", GetName(), m_stanceShown);
    }
}

void XMainHud::ApplySnapDirection(const XMainHudView& view)
{
    XHudObject* gauge = GetGauge(SnapDirection);
    if (!gauge)
        return;
    const float a = view.snapFirst ? kHalfTurn : view.snapSecond ? kHalfTurn / 2.0f : -kHalfTurn / 2.0f;
    // This is a copy: the new rotation reaches the gauge only when the placement is handed back
    // after its matrix has been rebuilt.
    XPlacement placement = gauge->GetPlacement();
    placement.rotation = Vec3(a, kHalfTurn / 2.0f, 3.0f * kHalfTurn / 2.0f);
    placement.UpdateMatrix();
    gauge->SetPlacementOrDefault(&placement);
}

void XMainHud::ApplyWeaponDisplay(const XMainHudView& view, bool primary)
{
    const XMainHudHand& hand = view.hands[primary ? 0 : 1];
    if (XHudObject* gauge = GetGauge(primary ? PrimaryAmmo : SecondaryAmmo)) {
        // Sub-mesh 0 shows the barrel and sub-mesh 1 its skill level. With no barrel in the hand,
        // sub-mesh 1 keeps its last frame.
        gauge->SetSubmeshFrame(0, hand.barrelColumn, 0);
        if (hand.hasBarrel)
            gauge->SetSubmeshFrame(1, hand.skillLevel, 0);
        gauge->SetVisible(hand.ownedBarrels > 0);
    }
    if (XImageObject* marker = Image(primary ? "primaryammocost" : "secondaryammocost")) {
        const int x = AmmoCostMarkerX(m_ammoCostX0.Get(), m_ammoCostX100.Get(), hand.energyCost, view.maxEnergy,
                                      view.hasEnergyUpgrade, view.energyUpgradeMethod, view.energyUpgradeAmount);
        marker->GetPlacement().left = x;
    }
}

void XMainHud::ApplyCrosshair(const XMainHudView& view)
{
    // The two crosshairs replace each other: the second one is shown as long as a damage powerup
    // is held.
    Show("crosshair", view.damagePowerupLevel == 0);
    Show("crosshair2", view.damagePowerupLevel > 0);
}

// ---- what gameplay calls -----------------------------------------------------------------------

void XMainHud::UpdateCrosshair() { ApplyCrosshair(CurrentView()); }
// Each of these calls takes its own view, so a change made by gameplay just before the call is
// already in it and need not wait for the next frame.
void XMainHud::UpdateStance() { ApplyStance(CurrentView()); }
void XMainHud::UpdateSnapDirection() { ApplySnapDirection(CurrentView()); }
void XMainHud::UpdateWeaponDisplay(bool primary) { ApplyWeaponDisplay(CurrentView(), primary); }
void XMainHud::UpdateCriticalEnemies() { ApplyCriticalEnemies(CurrentView()); }

void XMainHud::ShowScabCounter(bool show)
{
    // Gauge and number are switched together. ApplyScabChain goes on updating them while they are
    // hidden, so they are current when shown.
    if (XHudObject* gauge = GetGauge(ScabCounter))
        gauge->SetVisible(show);
    Show("ScabCount", show);
}

void XMainHud::StartEmitter(const char* name)
{
    if (auto* emitter = XCast<XParticleEmitter>(Get(name)))
        emitter->Restart(emitter->GetWorldMatrix());
}

void XMainHud::ShowDamage(bool armor)
{
    // Armour and damage share this timer, so a flash of one kind also holds back the other within
    // the repeat time.
    if (m_damageTimer.IsRunningWithin(m_damageRepeatTime))
        return;
    TraceMessage("main hud %s flashes %s", GetName(), armor ? "armour" : "damage");
    if (armor) {
        ++m_armorFlashes;
        StartEmitter("HUD_Armor");
        if (g_pGameSound)
            g_pGameSound->PlayCue(SOUND_BANK_UI, kArmorCue, {});
    } else {
        ++m_damageFlashes;
        StartEmitter("HUD_Damage");
        StartEmitter("HUD_Damage_Flash");
    }
    // Started only after a flash has played. Calls turned away above do not extend the wait, so
    // steady damage flashes at a regular interval.
    m_damageTimer.Start();
}

void XMainHud::AddPowerup(const XItemPowerupLevel* level)
{
    if (!level || !level->GetPowerup())
        return;
    const int type = level->GetPowerup()->GetPowerupType();
    Slot* target = nullptr;
    for (Slot& slot : m_slots) {
        if (slot.used && slot.level && slot.level->GetPowerup() && slot.level->GetPowerup()->GetPowerupType() == type) {
            // The same level is already on display, so neither the image nor the title is
            // repeated.
            if (slot.level == level)
                return;
            // A different level of the same type takes over that type's slot. This keeps at most
            // one slot per type, which RemovePowerup relies on.
            target = &slot;
            break;
        }
    }
    if (!target)
        for (Slot& slot : m_slots)
            if (!slot.used) {
                target = &slot;
                break;
            }
    if (target) {
        // The slot stores the pointer only, and ApplyPowerupGauges follows it each frame, so the
        // level must outlive its stay in the slot.
        target->level = level;
        target->used = true;
        if (auto* image = XCast<XImageObject>(target->image.Resolve())) {
            image->SetImage(level->GetHudImageFilename());
            image->SetVisible(true);
        }
        if (XSceneObject* timer = target->timer.Resolve())
            timer->SetVisible(true);
    }
    // Played even when every slot was taken and the powerup got no icon.
    if (const char* title = level->GetTitleKey())
        PlayFadeText(title, 1.5f, 0.5f, nullptr, false);
}

void XMainHud::FreeSlot(Slot& slot)
{
    if (XSceneObject* image = slot.image.Resolve())
        image->SetVisible(false);
    if (XSceneObject* timer = slot.timer.Resolve())
        timer->SetVisible(false);
    // The image and timer handles stay in the slot, so it can be filled again without a new
    // lookup.
    slot.level = nullptr;
    slot.used = false;
}

void XMainHud::HidePowerupSlot(int slot)
{
    if (slot >= 0 && slot < kPowerupSlots)
        FreeSlot(m_slots[slot]);
}

void XMainHud::RemovePowerup(int powerupType, bool silent)
{
    for (Slot& slot : m_slots) {
        if (!slot.used || !slot.level || !slot.level->GetPowerup() ||
            slot.level->GetPowerup()->GetPowerupType() != powerupType)
            continue;
        FreeSlot(slot);
        if (!silent && g_pGameSound)
            g_pGameSound->PlayCue(SOUND_BANK_UI, kPowerupRemovedCue, {});
        // The search ends at the first match because a type never holds a second slot.
        return;
    }
}

void XMainHud::AddTimerSeconds(int seconds)
{
    // The countdown exists only in the campaign; the timer calls do nothing in the other modes,
    // and IsTimerRunning answers false.
    if (!g_pGameMgr || !g_pGameMgr->IsCampaignMode())
        return;
    if (auto* timer = XCast<XTextObjectTimer>(Get("Timer")))
        timer->AddSeconds(seconds);
}

void XMainHud::PauseTimer(bool pause)
{
    if (!g_pGameMgr || !g_pGameMgr->IsCampaignMode())
        return;
    if (auto* timer = XCast<XTextObjectTimer>(Get("Timer")))
        timer->Pause(pause);
}

bool XMainHud::IsTimerRunning() const
{
    if (!g_pGameMgr || !g_pGameMgr->IsCampaignMode())
        return false;
    auto* timer = XCast<XTextObjectTimer>(Get("Timer"));
    return timer && timer->IsRunning();
}

void XMainHud::StartBonusTimer()
{
    XArea* area = g_pScene ? g_pScene->GetCurrentArea() : nullptr;
    // The par time depends on the difficulty, which is taken from the current view. The check for
    // the campaign is left to StartStopwatch.
    if (area)
        StartStopwatch(float(area->GetParTime(CurrentView().difficulty)));
}

void XMainHud::StartStopwatch(float seconds)
{
    if (!g_pGameMgr || !g_pGameMgr->IsCampaignMode())
        return;
    XArea* area = g_pScene ? g_pScene->GetCurrentArea() : nullptr;
    auto* timer = XCast<XTextObjectTimer>(Get("Timer"));
    if (!area || !timer)
        return;
    timer->SetVisible(true);
    timer->SetValueMode(false);
    timer->SetDependency(TIMER_DEPENDENCY_NONE);
    timer->SetDelay(0.0f);
    // The seconds are cut to whole ones, so 90.7 starts at 90. Negative values are raised to 0
    // before the conversion, where they would otherwise wrap to a huge unsigned count.
    timer->StartClock(unsigned(std::max(0, int(seconds))), false, false);
}

void XMainHud::ShowWaitingForNextRound(bool shown)
{
    XTextObject* text = Text("WaitingForNextRound");
    // Leaving early when nothing changes lets a caller repeat the call each frame without
    // repeating the trace.
    if (!text || text->IsVisible() == shown)
        return;
    text->SetVisible(shown);
    // Traced as it changes: the programs' own runs follow a match's rounds by it.
    TraceMessage("main hud %s %s \"%s\"", GetName(), shown ? "shows" : "hides", TracedText(text).c_str());
}

void XMainHud::ClearFadeTexts()
{
    // The HUD has two fade texts, the usual and the alternative one, and both have to go.
    for (bool alternative : {false, true})
        if (XFadeTextObject* text = GetFadeText(alternative))
            text->SetVisible(false);
}

// ---- reset -------------------------------------------------------------------------------------

void XMainHud::ResetHud()
{
    XHudObjectMgr::ResetHud();
    m_textsArea.clear();   // the reset leaves the area texts as loaded: they are set again
    Show("WaitingForNextRound", false);
    // One view serves the whole reset, so every part is drawn from the same state.
    const XMainHudView& view = CurrentView();
    if (view.hasArea) {
        const bool bonusShown = view.campaign && !view.bonusLevel;
        Show("TimeBonus", bonusShown);
        Show("TimeBonusLabel", bonusShown);
        Show("TimeBonusFrame", bonusShown);
        // The exact opposite of bonusShown: either the time bonus frame or the time limit frame is
        // up, never both.
        Show("TimeLimitFrame", !view.campaign || view.bonusLevel);
        Show("current_goal", !view.campaign);
        if (!view.campaign && view.playMode >= 1 && view.playMode <= 3) {
            static constexpr const char* goals[] = {"goal_scab", "goal_helix", "goal_brain"};
            // Play modes 1 to 3 select entries 0 to 2. The current goal borrows the image of that
            // goal's icon, so the icon must be bound for it to change.
            XImageObject* goal = Image(goals[view.playMode - 1]);
            if (XImageObject* current = Image("current_goal"); current && goal)
                current->SetImage(goal->GetImageName());
        }
        Show("GoalCount", !view.campaign);
        Show("TimeStar", bonusShown);
        // Arms the lost-star event again for the new level.
        m_timeStarLost = false;
    }
    Show("Score", view.campaign);
    Show("AttackStopwatch", !view.campaign);
    m_aimed = {};

    // Stance, snap direction and both weapon displays must be drawn here, since the frame update
    // does not touch them.
    ApplyStance(view);
    ApplySnapDirection(view);
    ApplyWeaponDisplay(view, true);
    ApplyWeaponDisplay(view, false);
    ApplyHealthBar(view);
    ApplyEnergyBar(view);
    ApplyArmorIcons(view);
    ApplyCriticalEnemies(view);
    ApplyCompass(view);
    ApplyGoals(view);

    ShowScabCounter(false);
    // Clears the repeat wait, so a flash from before the reset does not hold back the first one
    // after it.
    m_damageTimer.Reset();
    for (Slot& slot : m_slots)
        FreeSlot(slot);

    char name[24];
    for (int i = 1; i <= kBarkSkinIcons; ++i) {
        std::snprintf(name, sizeof name, "BarkskinPlug%d", i);
        // A plug covers each icon the bark skin level does not provide: with a capacity of 2,
        // plugs 3 and up are shown.
        Show(name, i > view.barkSkinCapacity);
    }
    // Fills the place of the secondary gauge, which ApplyWeaponDisplay hides when no barrel is
    // owned for that hand.
    Show("SecondaryAmmoPlug", view.hands[1].ownedBarrels == 0);
}
