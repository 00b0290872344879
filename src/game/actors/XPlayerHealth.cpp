// The local player's health, energy and armour from its skills and power-ups, the damage it
// takes and deals, its death, the pickup magnet and what each pickup does.

#include "game/actors/XPlayerUser.h"

#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XItemUpgrades.h"
#include "game/actors/XParty.h"
#include "game/items/XHologram.h"
#include "game/items/XInventory.h"
#include "game/items/XItemLevels.h"
#include "game/items/XItemPickup.h"
#include "net/NetworkMessage.h"
#include "objects/XPlacedObjectGroup.h"
#include "physics/XCollidable.h"
#include "scene/XArea.h"
#include "scene/XPlacedItem.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XScene.h"
#include "scene/XSceneHost.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRegenerationRegion = 9;
constexpr float kRegenerationDamageScale = 0.01f;
constexpr float kRegionDamageScale = 0.1f;
constexpr float kDamageRumbleTime = 0.2f;
constexpr int kBarkSkinHudBase = 73;
constexpr float kMagnetRadius = 20.0f;
constexpr float kMagnetForce = 0.75f;
constexpr int kScoreGlobeAward = 11;
constexpr int kGoalsAward = 41;
constexpr int kHologramModderAward = 14;
constexpr int kSharpShooterAward = 1;
constexpr int kGlobesTotalThreshold = 49;
constexpr int kGlobesDoneArgument = 32;
constexpr int kTimeBonusArgument = 38;
constexpr int kTimeHeldArgument = 35;
constexpr int kFirstChainCue = 29;
constexpr int kLastChainCue = 34;
constexpr int kFinalCountdownCue = 51;

// The value of one layer of bark skin; 0 or less counts as no bark skin.
float BarkSkinValue()
{
    // A missing item, or one of another type, gives a null pointer and so a value of 0, since
    // dynamic_cast passes null through.
    const auto* item = g_pInventory ? dynamic_cast<const XItemPickupGame*>(g_pInventory->FindItem("BarkSkin")) : nullptr;
    return item ? float(item->GetAmount()) : 0.0f;
}

int CurrentRegionIndex()
{
    XScene* scene = XScene::Current();
    // -1 stands for no scene or no region and can't match a real region index.
    return scene && scene->GetCurrentRegion() ? scene->GetRegionIndex(scene->GetCurrentRegion()) : -1;
}

}  // namespace

// ---- the value rules ---------------------------------------------------------------------------

float XPlayerUser::GetMaxHealth() const
{
    // The skill's upgrade is applied over the base class's figure. The qualified call matters:
    // without it the method would call itself. The neighbouring value rules follow the same
    // pattern.
    return Upgraded(SkillUpgrade(SKILL_TYPE_HEALTH, GetSkillLevel(SKILL_TYPE_HEALTH)), XHumanoid::GetMaxHealth());
}

float XPlayerUser::GetHealthRegeneration() const
{
    return Upgraded(PowerupUpgrade(POWERUP_TYPE_REGENERATION, GetPowerupLevel(POWERUP_TYPE_REGENERATION)),
                    XHumanoid::GetHealthRegeneration());
}

float XPlayerUser::GetMaxEnergy() const
{
    return Upgraded(SkillUpgrade(SKILL_TYPE_ENERGY_WELL, GetSkillLevel(SKILL_TYPE_ENERGY_WELL)),
                    XHumanoid::GetMaxEnergy());
}

float XPlayerUser::GetEnergyReplenishment() const
{
    // The skill boost comes first and the power-up then works on the boosted figure. A base of 2
    // at skill level 3 with a boost of 0.1 gives 2 * 1.3 = 2.6 for the power-up to start from.
    const float boosted = XHumanoid::GetEnergyReplenishment() *
                          (1.0f + float(GetSkillLevel(SKILL_TYPE_ENERGY_WELL)) * m_replenishmentBoost);
    return Upgraded(PowerupUpgrade(POWERUP_TYPE_REPLENISHMENT, GetPowerupLevel(POWERUP_TYPE_REPLENISHMENT)), boosted);
}

int XPlayerUser::GetBarkSkinLayers() const
{
    const XItemUpgrade* level = SkillUpgrade(SKILL_TYPE_BARKSKIN, GetSkillLevel(SKILL_TYPE_BARKSKIN));
    // The upgrade is applied to a base of one layer. With no upgrade at the current level there
    // are no layers, and so no armour.
    return level ? level->ApplyTo(1) : 0;
}

float XPlayerUser::GetMaxArmor() const
{
    const float value = BarkSkinValue();
    // Armour is stored as points, not layers: 3 layers worth 25 each give a maximum of 75.
    return value > 0.0f ? float(GetBarkSkinLayers()) * value : 0.0f;
}

int XPlayerUser::CountBarkSkinLayers() const
{
    const float value = BarkSkinValue();
    if (GetArmor() <= 0.0f || value <= 0.0f)
        return 0;
    // A partly worn layer still counts as a whole one: 60 points at 25 a layer are 2.4, counted as
    // 3. TakeDamage compares this count before and after a hit to see whether a layer broke.
    return int(std::ceil(GetArmor() / value));
}

void XPlayerUser::RefillBarkSkin()
{
    // With no bark skin value the present armour is left alone instead of being set to the maximum
    // of 0.
    if (BarkSkinValue() <= 0.0f)
        return;
    m_armor = GetMaxArmor();
}

void XPlayerUser::AddArmor(float amount)
{
    // The cap depends on the present skill level, so adding armour without any bark skin layers
    // can't leave a positive amount.
    m_armor = std::fmin(m_armor + amount, GetMaxArmor());
}

// ---- damage --------------------------------------------------------------------------------

bool XPlayerUser::TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount)
{
    XActorHost* host = Host();
    auto* shot = dynamic_cast<XAmmunition*>(source);
    // The player's own shots do nothing to him. This and the next test return before any scaling,
    // so a rejected shot's damage is not altered.
    if (source && ShooterOf(source) == this)
        return false;
    if ((g_pParty && g_pParty->IsLevelOver()) || m_disableCount > 0)
        return false;
    // Damage with neither a source nor a hit comes from no shot at all; in this region it is cut
    // to a tenth before the other factors.
    if (!source && !hit && CurrentRegionIndex() == kRegenerationRegion)
        amount *= kRegionDamageScale;
    // Difficulty 0 and 1 have their own factors, and anything higher takes full damage.
    const float difficulty = m_difficulty == 0 ? m_damageFactorEasy : m_difficulty == 1 ? m_damageFactorMedium : 1.0f;
    // A shot carries its own damage, so the factor goes into the shot; everything else is scaled
    // through amount. The guard leaves zero and negative amounts as they are. An amount of 20 at
    // an easy factor of 0.5 becomes 10, and the regeneration power-up below then leaves 0.1.
    if (shot)
        shot->ScaleDamage(difficulty);
    else if (amount > 0.0f)
        amount *= difficulty;
    if (GetPowerupLevel(POWERUP_TYPE_REGENERATION) > 0) {
        if (shot)
            shot->ScaleDamage(kRegenerationDamageScale);
        else if (amount > 0.0f)
            amount *= kRegenerationDamageScale;
    }
    if (shot && GetGameMode() == XActorHost::kSinglePlayer && shot->IsCloserThan(m_pointBlankCutoff))
        shot->ScaleDamage(m_pointBlankMultiplier);

    // These must be read before the base class applies the hit, because the rumble and the HUD are
    // worked out from the differences.
    const int layersBefore = CountBarkSkinLayers();
    const float healthBefore = GetHealth();
    const float armorBefore = GetArmor();
    const bool dealt = XHumanoid::TakeDamage(source, hit, amount);
    if (dealt) {
        ++m_stats.timesDamaged;
        // Rumble grows with the health really lost, after armour: a loss of 25 gives 0.5 on both
        // motors.
        const float strength = (healthBefore - GetHealth()) / 50.0f;
        m_rumble.Start(kDamageRumbleTime, strength, strength);
    }
    const int layersAfter = CountBarkSkinLayers();
    if (host) {
        // Armour that took the whole hit deals no damage, yet the hit is shown as absorbed.
        const bool armorHit = GetArmor() < armorBefore;
        if (dealt || armorHit)
            host->ShowHudDamage(armorHit);
        // One event is sent however many layers the hit broke. Its argument is built from the
        // count before the hit, so going from 3 layers to 2 posts 76.
        if (layersAfter < layersBefore)
            host->PostHudEvent(kHudEventCustom, layersBefore + kBarkSkinHudBase);
        host->ShowHudBarkSkin(GetArmor() > 0.0f);
    }
    return dealt;
}

void XPlayerUser::OnHitTarget(XSceneObject* target, XAmmunitionBase* source)
{
    XActorHost* host = Host();
    auto* actor = XCast<XActorObject>(target);
    auto* mesh = XCast<XPlacedObjectMesh>(target);
    const bool single = GetGameMode() == XActorHost::kSinglePlayer;
    // In a network game only the host plays the cue for a hit on an actor.
    if (actor && (single || (IsNetworkGame() && IsNetworkHost())) && host)
        XScene::Host().PlayCue(kSfxBank, "ActorHit");
    auto* shot = dynamic_cast<XAmmunition*>(source);
    const bool destructible = mesh && !mesh->GetDestructibles().IsEmpty();
    // The counted mark lets one shot add at most one hit, even if it strikes several targets. A
    // weapon index out of range adds nothing to the table, but the shot is still marked.
    if (single && shot && !shot->IsCounted() && (actor || destructible)) {
        const int weapon = shot->GetWeaponSkill();
        if (weapon >= 0 && weapon < XPlayerStats::kWeaponKinds)
            ++m_stats.shotsHit[weapon];
        shot->SetCounted();
    }
    // Shooting the destructible underfoot lifts the player clear of it (holograms excepted).
    if (destructible && IsStandingOn(*mesh) && !XCast<XHologram>(target)) {
        // Only the translation is replaced, so the player keeps his facing. He is placed above the
        // object's own position, not merely raised from where he stood.
        Mat4 world = GetWorldMatrix();
        world.SetTranslation(mesh->GetPosition() + Vec3(0.0f, 0.0f, kLiftOffDestructible));
        SetTransform(world, false);
    }
}

bool XPlayerUser::IsStandingOn(const XPlacedObject& object) const
{
    // The collidable's last contact, when it was a surface beneath that faces up.
    const XCollidable* body = GetCollidable();
    // The contact's normal must point up steeply enough, so leaning against the side of an object
    // does not count as standing on it. An object that can't be resolved gives null and never
    // matches.
    return body && body->HasContact() && body->GetLastHit().m_normal.z > kStandingNormal &&
           body->GetLastContactObject().ResolveAs<XPlacedObject>() == &object;
}

void XPlayerUser::OnShotExpired(XSceneObject* shotObject)
{
    ++m_stats.shotsExpired;
    PostAward(kSharpShooterAward);
    auto* projectile = XCast<XProjectile>(shotObject);
    XAmmunition* shot = projectile ? projectile->GetAmmunition() : nullptr;
    if (shot && !shot->IsCounted()) {
        const int weapon = shot->GetWeaponSkill();
        if (weapon >= 0 && weapon < XPlayerStats::kWeaponKinds)
            ++m_stats.shotsHit[weapon];
        shot->SetCounted();
    }
}

void XPlayerUser::OnDeath()
{
    XHumanoid::OnDeath();
    XSceneHost& scene = XScene::Host();
    scene.SpawnParticleEmitter("blood_spray_oneshot", GetPosition());
    scene.SpawnParticleEmitter("gibs_emitter_oneshot", GetPosition());
    // Every mode: a peer's copy dies with it.
    SendPlayerEvent(NETWORK_MSG_TYPE_GAME_PLAYER_DEATH);
}

// ---- pickups -------------------------------------------------------------------------------

void XPlayerUser::AttractPickups()
{
    if (Host() && Host()->IsLevelOver())
        return;
    XScene* scene = XScene::Current();
    XArea* area = scene ? scene->GetCurrentArea() : nullptr;
    if (!area)
        return;
    struct Walk {
        static bool Visit(XSceneObject* object, void* data)
        {
            // The cast is unchecked and relies on the XPlacedItem filter given to ForEachObject
            // below; widening that filter would break it. The player travels through the walk as
            // the void pointer.
            static_cast<XPlayerUser*>(data)->PullPickup(*static_cast<XPlacedItem*>(object));
            return false;
        }
    };
    area->ForEachObject(&Walk::Visit, this, WALK_SUB_MANAGERS, TypeId::XPlacedItem);
}

void XPlayerUser::PullPickup(XPlacedItem& item)
{
    const auto* pickup = dynamic_cast<const XItemPickupGame*>(item.GetItem());
    // Only pickups with dynamic physics are pulled, since the pull is a force on their collidable.
    if (!pickup || !pickup->HasDynamicPhysics() || item.IsCollected())
        return;
    const int type = pickup->GetPickupType();
    if (type != PICKUP_TYPE_HEALTH && type != PICKUP_TYPE_ENERGY && type != PICKUP_TYPE_SCORE)
        return;
    XCollidable* collidable = item.GetCollidable();
    if (!collidable)
        return;
    const float radius = Upgraded(SkillUpgrade(SKILL_TYPE_ABSORPTION, GetSkillLevel(SKILL_TYPE_ABSORPTION)), kMagnetRadius);
    const Vec3 toPlayer = GetPosition() - item.GetPosition();
    const float d2 = toPlayer.LengthSquared();
    // The comparison is written in the negative so that a distance that is not a number is
    // rejected too. A distance of zero has no direction and would divide by zero below.
    if (!(d2 < radius * radius) || d2 <= 0.0f)
        return;
    // The pull has its full strength next to the player and fades to nothing at the radius. At 10
    // units with a radius of 20 it is (1 - 100 / 400) * 0.75 = 0.5625.
    collidable->AddForce(toPlayer * (1.0f / std::sqrt(d2)) * ((1.0f - d2 / (radius * radius)) * kMagnetForce));
}

bool XPlayerUser::AllCriticalAlive() const
{
    // Without a party this is false; with a party that has no critical combatants 0 equals 0 and
    // it is true.
    return g_pParty && g_pParty->CountCriticalCombatants() == g_pParty->CountLivingCriticalCombatants();
}

// The three conditions the goal award asks of the area besides its two scores.
bool XPlayerUser::AreaQualifiesForGoals() const
{
    XScene* scene = XScene::Current();
    const int area = scene && scene->GetCurrentArea() ? scene->GetAreaIndex(scene->GetCurrentArea()) : -1;
    // Area 0 does not qualify, and neither does a missing area, which gives -1. A missing host
    // counts as the ordinary play mode.
    return (!Host() || Host()->GetPlayMode() == 0) && area > 0 && AllCriticalAlive();
}

void XPlayerUser::OnGlobeCollected(XPlacedItem& item, bool& quiet)
{
    XActorHost* host = Host();
    ++m_stats.essenceCollected;
    // Equality, not at least, makes this block run only for the globe that completes the total. An
    // area without globes can't match, because the count has just been raised above 0.
    if (m_stats.essenceCollected == m_stats.essenceTotal) {
        // The award needs more than 49 globes: a total of 49 gives none, a total of 50 does.
        if (m_stats.essenceTotal > uint32_t(kGlobesTotalThreshold))
            PostAward(kScoreGlobeAward);
        if (m_stats.scores[20] != 0 && m_stats.scores[22] != 0 && AreaQualifiesForGoals())
            PostAward(kGoalsAward);
        if (host)
            host->PostHudEvent(kHudEventCustom, kGlobesDoneArgument);
    }
    XObjectMgr* parent = item.GetParentMgr();
    auto* group = parent ? XCast<XPlacedObjectGroup>(static_cast<XSceneObject*>(parent)) : nullptr;
    // A globe taken in flight from a group belongs to a chain: a new group starts one, the same
    // group continues it.
    if (AreWingsOpen() && group) {
        if (m_chainGroup != group)
            StartAerialChain(group);
        else
            ContinueAerialChain(group, item);
        // The cue climbs with the globes taken and stays at the last one: 2 taken gives 29 + 2 =
        // 31, 5 or more give 34. It plays in place of the usual pickup sound, which is why quiet
        // is set.
        if (host)
            host->PlayInterfaceCue(std::min(kFirstChainCue + m_chainTaken, kLastChainCue));
        quiet = true;
        return;
    }
    // A globe collected outside a chain breaks the run of consecutive chains.
    m_chainsInARow = 0;
}

void XPlayerUser::OnTimePickup(float amount)
{
    XActorHost* host = Host();
    if (!host)
        return;
    if (host->GetPlayMode() != 0) {
        // An attack kind of play is never the campaign's own play: here the campaign's game
        // modes alone count.
        if (GetGameMode() == XActorHost::kSinglePlayer || GetGameMode() == 4)
            host->AddHudTimeBonus(amount);
        host->AddTimeBonus(amount);
        // The added time makes a final countdown that is already sounding out of date.
        host->StopInterfaceCue(kFinalCountdownCue);
        host->PostHudEvent(kHudEventCustom, kTimeBonusArgument);
        return;
    }
    XScene* scene = XScene::Current();
    XArea* area = scene ? scene->GetCurrentArea() : nullptr;
    // In the ordinary play mode the timer is held rather than extended, and only where the area
    // has a time bonus at this difficulty.
    if (area && area->GetTimeBonus(m_difficulty) > 0) {
        host->HoldGameTimer(amount);
        host->PostHudEvent(kHudEventCustom, kTimeHeldArgument);
    }
}

bool XPlayerUser::CollectPickup(XPlacedItem& item)
{
    // The base class decides whether the item can be taken at all. A refusal must leave before any
    // points, statistics or effects are given.
    if (!XHumanoid::CollectPickup(item))
        return false;
    XActorHost* host = Host();
    const auto* pickup = dynamic_cast<const XItemPickupGame*>(item.GetItem());
    bool quiet = false;
    if (pickup) {
        TraceMessage("player %s collected %s", GetName(), pickup->GetName());
        if (pickup->GetExperiencePoints() > 0.0f)
            AddXP(pickup->GetExperiencePoints());
        if (pickup->GetScorePoints() != 0)
            AddScore(pickup->GetScoreCategory(), pickup->GetScorePoints(), false);
        switch (pickup->GetPickupType()) {
        case PICKUP_TYPE_HOLOGRAM: {
            const int slot = pickup->GetAmount();
            // Without a host there are no slots, so the test below fails and nothing is granted.
            const int slots = host ? host->GetMaxHologramLevel() : 0;
            // Seven battery bytes: a slot beyond them marks nothing.
            if (slot > 0 && slot <= slots && slot <= kHologramFlagCount) {
                m_hologramBatteries[slot] = 1;
                // Remembered so that ClearPickupHologram can take this slot back later; a second
                // hologram pickup overwrites it.
                m_grantedHologram = slot;
            }
            break;
        }
        case PICKUP_TYPE_POWERUP:
            if (const auto* level = dynamic_cast<const XItemPowerupLevel*>(pickup)) {
                const XItemPowerup* powerup = level->GetPowerup();
                const int kind = powerup ? powerup->GetPowerupType() : -1;
                if (kind >= 0 && kind < XPlayerStats::kPowerupTypes)
                    ++m_stats.powerupsCollected[kind];
                if (host)
                    host->ShowHudPowerup(kind);
            }
            break;
        case PICKUP_TYPE_SCORE:
            // Score pickups with dynamic physics are not counted as globes. They are the same ones
            // the magnet can pull, so an attracted pickup never touches the globe total or a
            // chain.
            if (!pickup->HasDynamicPhysics())
                OnGlobeCollected(item, quiet);
            break;
        case PICKUP_TYPE_TIME:
            OnTimePickup(float(pickup->GetAmount()));
            break;
        default:
            break;
        }
    }
    // This has to follow the switch, since OnGlobeCollected may have set quiet there. An item that
    // is not a game pickup also gets its effects and counts as collected.
    item.PlayPickupEffects(!quiet);
    if (pickup && InCampaign() && pickup->GetScorePoints() > 0 && host) {
        host->PostHudEvent(kHudEventCustom, pickup->GetScorePoints());
        PostMultiplierHudEvent();
    }
    return true;
}

// ---- holograms and levels ------------------------------------------------------------------

bool XPlayerUser::RaiseHologramLevel(int level)
{
    const bool raised = XHumanoid::RaiseHologramLevel(level);
    // The level is compared after the base class has had its turn, whatever it returned, so the
    // award depends on the level reached and not on raised.
    if (Host() && m_hologramLevel == Host()->GetMaxHologramLevel())
        PostAward(kHologramModderAward);
    return raised;
}

void XPlayerUser::AddHologramLevel(int amount)
{
    XHumanoid::AddHologramLevel(amount);
    if (Host() && m_hologramLevel == Host()->GetMaxHologramLevel())
        PostAward(kHologramModderAward);
}

void XPlayerUser::SetMaxItemLevel(int kind)
{
    const XItemSkill* skill = g_pInventory ? g_pInventory->FindSkill(SKILL_TYPE(kind)) : nullptr;
    // Levels count from 0, so a skill with 4 levels ends at level 3. An unknown skill changes
    // nothing.
    if (skill)
        SetItemLevel(kind, skill->GetLevelCount() - 1);
}

void XPlayerUser::ClearPickupHologram()
{
    // Nothing is taken back on a replay or when no pickup hologram is held.
    if (m_grantedHologram <= 0 || m_replay)
        return;
    m_hologramBatteries[m_grantedHologram] = 0;
    if (m_hologramLevel > 0)
        AddHologramLevel(-1);
    // Clearing the slot makes a second call do nothing, so one pickup can't cost two hologram
    // levels.
    m_grantedHologram = 0;
}

bool XPlayerUser::HasHologramBattery(int slot) const
{
    // The bounds are tested before the array is read, so a caller may pass a slot number that
    // doesn't exist.
    return slot >= 0 && slot <= kHologramFlagCount && m_hologramBatteries[slot];
}

int XPlayerUser::AllocTimedEffectSlot()
{
    // The power-up whose time ran out leaves the HUD with it (the slot it had is not its kind's
    // index: the HUD fills its slots in the order power-ups come).
    const int kind = XHumanoid::AllocTimedEffectSlot();
    // A negative kind means that no running power-up had to give way, so the HUD is left as it is.
    if (kind >= 0 && Host())
        Host()->RemoveHudPowerup(kind);
    return kind;
}

void XPlayerUser::ClearTimedEffects()
{
    XHumanoid::ClearTimedEffects();
    // The HUD slots need not match the power-up kinds, so every slot is hidden instead of looking
    // up which ones were in use.
    if (Host())
        for (int i = 0; i < kPowerupTypes; ++i)
            Host()->ShowHudPowerupSlot(i, false);
}
