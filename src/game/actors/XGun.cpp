/*
 * Turns a fire request into launched shots, and keeps barrels, charge, scope and fidget state in
 * step with the owner. A caller is expected to ask CanFire first, because the Fire methods test
 * neither energy nor the fire interval. Fire then reads the muzzle positions, has CreateAmmunition
 * spawn each shot, launches it, plays the effects and restarts the hand's fire timer. For the
 * player's gun, changing a barrel retracts the old one, refreshes the hand's barrel and ammunition
 * pointers, then deploys the new one. Hands and list indexes run opposite ways: hand 1 uses list
 * 0, hand 0 uses list 1, and Index converts.
 */
#include "game/actors/XGun.h"

#include "game/actors/XActorMessages.h"

#include "anim/XAnimArgs.h"
#include "core/XGlobalManagers.h"
#include "core/XPlacement.h"
#include "core/XRandom.h"
#include "core/XTrace.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/actors/XCombatant.h"
#include "game/actors/XHumanoid.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemBarrel.h"
#include "game/items/XItemLevels.h"
#include "game/items/XItemPickup.h"
#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "net/NetworkMessages.h"
#include "net/XMessageManager.h"
#include "physics/XSceneGraph.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XPosition.h"
#include "scene/XScene.h"
#include "scene/XSceneHost.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kBankSfx = 3;
constexpr int kCueNoEnergy = 86;
constexpr int kCueDamagePowerup = 93;
constexpr int kHudEventCustom = 17;
constexpr int kHudArgumentNoEnergy = 39;
constexpr uint32_t kObstructionMask = 1590;
constexpr int kInstantHitBullet = 1;
// UpdateWeaponSelection splits these into four keys per hand, so changing the number also means
// changing its key / 4 arithmetic.
constexpr int kWeaponKeys = 8;

// An attachment counts only if it is an XPosition; a mesh that happens to carry the same name
// gives null, as does a null holder.
XPlacedObject* FindMarker(const XPlacedObject* holder, const char* name)
{
    XPlacedObject* found = holder ? holder->FindAttachment(name) : nullptr;
    return XCast<XPosition>(found) ? found : nullptr;
}

// Both types get the same volley layout in SpreadOf: one straight shot in the middle and the rest
// around it.
bool IsRadialVolley(int trajectory)
{
    return trajectory == XGuidanceSystem::RADIAL || trajectory == XGuidanceSystem::CONVERGING;
}

} // namespace

// Any method other than "add value" is taken as a percentage, so a new upgrade method would
// silently scale instead of add.
XUpgradeValue XUpgradeValue::Of(const XItemUpgrade& item)
{
    XUpgradeValue out;
    out.method = item.GetMethod() == UPGRADE_METHOD_ADD_VALUE ? kAddValue : kAddPercentage;
    out.value = item.GetUpgradeAmount();
    return out;
}

// ---- barrels

XPlacedObject* XBarrel::GetMuzzle(int index) const
{
    return (index >= 0 && index < m_muzzles.GetCount()) ? m_muzzles[index] : nullptr;
}

// Adds to the muzzles already held, and skips missing markers without leaving a gap. With a count
// of 3 and only weapon_tip0 and weapon_tip2 on the mesh, GetMuzzle(1) returns weapon_tip2, so a
// muzzle index is not the marker number.
void XBarrel::FindMuzzles(XPlacedObject& holder, uint32_t count)
{
    if (count > kMaxMuzzles)
        count = kMaxMuzzles;
    char name[32];
    for (uint32_t j = 0; j < count; ++j) {
        std::snprintf(name, sizeof name, "%s%u", "weapon_tip", j);
        if (XPlacedObject* marker = FindMarker(&holder, name))
            m_muzzles.Add(marker);
    }
}

void XBarrel::SetChargerVisible(bool visible)
{
    if (m_charger)
        m_charger->SetVisible(visible, true);
}

void XBarrel::SetChargerScale(float scale)
{
    if (!m_charger)
        return;
    XPlacement placement = m_charger->GetPlacement();
    placement.scale = Vec3(scale, scale, scale);
    // The placement holds a matrix beside its scale, so the matrix is rebuilt before the placement
    // is handed back.
    placement.UpdateMatrix();
    m_charger->SetPlacementOrDefault(&placement);
}

void XBarrel::PlayDeploy(bool deploy, bool force)
{
    // An unowned barrel stays still unless forced; SelectFirstOwnedBarrels forces it to retract
    // every barrel whatever its owned flag.
    if (m_mesh && (m_owned || force))
        m_mesh->PlayAnimation(deploy ? "Deploy" : "Retract");
}

void XBarrel::PlayFire()
{
    if (m_mesh)
        m_mesh->PlayAnimation("Fire");
}

// Once the minimum wait has passed, one roll against the fidget chance decides whether the
// animation plays.
void XBarrel::UpdateFidget()
{
    if (!m_mesh || !m_definition)
        return;
    const XAnimId fidget(ANIM_CLASS_MOVE, ANIM_SEQ_FIDGET);
    if (!m_mesh->FindAnimation(fidget) || !m_fidgetTimer.HasElapsed(m_definition->GetFidgetMinWait()))
        return;
    if (FastRandom::Random01() < m_definition->GetFidgetChance())
        if (auto* mesh = XCast<XPlacedObjectMesh>(m_mesh))
            mesh->PlayAnimationArgs(XAnimArgs(fidget));
    // Restarted whether or not the roll succeeded. Otherwise a failed roll would be repeated on
    // the next frame and the chance would soon become a certainty.
    m_fidgetTimer.Start();
}

// ---- the base gun

void XGun::SetOwner(XCombatant* owner, bool)
{
    // A null owner is ignored rather than clearing the gun, so the previous owner and mesh stay in
    // place.
    if (!owner)
        return;
    m_owner = owner;
    // Null when the owner has no such attachment or it is not a mesh; the users of m_gunMesh test
    // for that.
    m_gunMesh = XCast<XPlacedObjectMesh>(owner->FindAttachment(owner->GetGunAttachName()));
}

void XGun::PlayAnimation(const char* name)
{
    if (m_gunMesh)
        m_gunMesh->PlayAnimation(name);
}

const char* XGun::GetMeshName() const { return m_gunMesh ? m_gunMesh->GetName() : nullptr; }

XPlacedObject* XGun::GetMuzzleObject() const { return m_barrel ? m_barrel->GetMuzzle(0) : nullptr; }

bool XGun::IsChargeCapable(int hand) const
{
    const XItemAmmo* definition = GetAmmunition(hand);
    return definition && definition->IsChargeCapable();
}

bool XGun::IsScopeCapable(int hand) const
{
    const XItemAmmo* definition = GetAmmunition(hand);
    return definition && definition->IsScopeCapable();
}

// Energy equal to the cost is enough. A hand without a definition, or a gun without an owner, has
// none.
bool XGun::HasEnergyFor(int hand) const
{
    const XItemAmmo* definition = GetAmmunition(hand);
    return definition && m_owner && m_owner->GetEnergy() >= float(definition->GetEnergyCost());
}

// The fire rate is an interval in the timer's units, so a smaller number fires faster. A timer
// that is not running means nothing holds the hand back, and it may fire at once.
bool XGun::CanFire(int hand, const XUpgradeValue* modifier) const
{
    const XItemAmmo* definition = GetAmmunition(hand);
    if (!definition || !HasEnergyFor(hand))
        return false;
    float interval = definition->GetFireRate();
    // With a modifier, a non-zero automatic fire rate replaces the interval outright and the
    // modifier's value is not used. Without one the modifier changes the normal interval: 0.5 with
    // a percentage of -50 becomes 0.5 + (-0.5 x 0.5) = 0.25.
    if (modifier) {
        if (std::fabs(definition->GetAutomaticFireRate()) > 0.000001f)
            interval = definition->GetAutomaticFireRate();
        else
            interval = modifier->ApplyTo(interval);
    }
    const XTimer& timer = FireTimer(hand);
    return !timer.IsRunning() || timer.HasElapsed(interval);
}

// Drops a charge in progress on hand 0: its sound, held trigger, charger mesh and elapsed charge.
// On a gun that does not override the first three calls, only the charge timer is affected.
void XGun::PutAwaySecondary()
{
    PlayChargeSound(GetAmmunition(0), false);
    SetTriggerHeld(false, 0);
    ShowCharger(0, false);
    m_chargeTimer.Reset();
}

XGunPlayer* XGun::GetLocalPlayer() const { return dynamic_cast<XGunPlayer*>(m_owner); }

void XGun::ApplyAimJitter(float accuracy, const Vec3& origin, Vec3& aim)
{
    // Written as a negated test so that a NaN accuracy also leaves the aim alone.
    if (!(accuracy < 1.0f))
        return;
    // For accuracy 0.5, m is 0.1 and each axis of u lies between -0.1 and 0.1. At a distance of 10
    // the offset is at most 0.1 x 10 x 0.15 = 0.15 per axis, which is 1.5 % of the distance.
    const float m = (1.0f - accuracy) * 0.2f;
    // Drawn into named values because the order in which constructor arguments are evaluated is
    // not fixed; this keeps the use of the random sequence the same everywhere.
    const float r1 = FastRandom::Random01();
    const float r2 = FastRandom::Random01();
    const float r3 = FastRandom::Random01();
    const Vec3 u(-m + 2.0f * m * r3, -m + 2.0f * m * r2, -m + 2.0f * m * r1);
    const float d = (aim - origin).Length();
    aim += u * (d * 0.15f);
}

uint32_t XGun::ProjectileCount(const XItemAmmo& definition)
{
    const uint32_t count = definition.GetProjectileCount();
    return count < kMaxProjectileCount ? count : kMaxProjectileCount;
}

// A trajectory of -1 with angle 0 means no override, which is the result for other trajectory
// types and for volleys of fewer than two shots. Otherwise the shot's place in the volley becomes
// a fraction of a full turn, shaken a little and clamped to one turn.
void XGun::SpreadOf(const XItemAmmo& definition, uint32_t index, int& trajectory, float& angle)
{
    const int own = int(definition.GetTrajectoryType());
    const uint32_t n = ProjectileCount(definition);
    trajectory = -1;
    angle = 0.0f;
    float f;
    if (IsRadialVolley(own)) {
        if (n < 2)
            return;
        if (index == 0) {
            trajectory = XGuidanceSystem::LINEAR;
            f = 0.0f;
        } else {
            // Shot 0 is the straight one, so the others share the circle. With n = 5, shots 1 to 4
            // get 0, 0.25, 0.5 and 0.75; dividing by n - 1 stays valid because n is at least 2
            // here.
            f = float(index - 1) / float(n - 1);
        }
    } else if (own == XGuidanceSystem::HEAT_SEEKING) {
        if (n < 2)
            return;
        f = float(index) / float(n - 1);
    } else {
        return;
    }
    // Shifts the fraction by up to 0.1 either way. A fraction of 0.5 ends between 0.4 and 0.6, an
    // angle of about 2.51 to 3.77 radians; the clamp keeps the first and last shots from leaving
    // the 0 to 1 range.
    f += FastRandom::Random01() * 0.2f - 0.1f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    angle = f * kTwoPi;
}

// The result can be null, and both Fire methods then skip that shot and go on with the volley.
XAmmunition* XGun::CreateAmmunition(const XItemAmmo& definition, uint32_t index)
{
    int trajectory;
    float angle;
    SpreadOf(definition, index, trajectory, angle);
    return g_pAmmunitionMgr ? g_pAmmunitionMgr->Spawn(definition, trajectory, angle) : nullptr;
}

bool XGun::ShouldShowTracer(int hand)
{
    const XItemAmmo* definition = GetAmmunition(hand);
    // Only this ammunition type shows tracers; any other clears the counter, which both hands
    // share.
    if (!definition || int(definition->GetAmmoType()) != kInstantHitBullet) {
        m_tracerCounter = 0;
        return false;
    }
    const XTimer& timer = FireTimer(hand);
    // A tracer comes either after a pause in firing or once the counter reaches the frequency.
    // With a frequency of 3 and no pause, three calls return false while the counter climbs from 0
    // to 3, and the fourth returns true and clears it.
    if (timer.IsExpired(definition->GetTracerResetPeriod()) || m_tracerCounter >= definition->GetTracerFrequency()) {
        m_tracerCounter = 0;
        return true;
    }
    ++m_tracerCounter;
    return false;
}

// A missing particle name, mesh, muzzle or scene only costs the flash; the shot itself has already
// been launched.
void XGun::PlayFireEffect(const XItemAmmo& definition, XPlacedObject* attach, XPlacedObject* muzzle)
{
    const char* name = definition.GetFireParticle();
    if (!name || !muzzle || !attach)
        return;
    XPlacement placement;
    placement.matrix = muzzle->GetWorldMatrix();
    XScene* scene = XScene::Current();
    if (!scene)
        return;
    if (XSceneObject* emitter = scene->GetAttachedSpawnMgr().SpawnEmitterDefault(name, placement, 0))
        if (auto* placed = XCast<XPlacedObject>(emitter))
            placed->AttachToBoneInPlace(attach, -1);   // the flash stays at the muzzle
}

void XGun::PlayFireSound(const XItemAmmo& definition)
{
    const char* cue = definition.GetFireCue();
    if (!cue)
        return;
    // The local player hears its own gun unpositioned; any other gun from where it is.
    if (!m_owner || dynamic_cast<XGunPlayer*>(m_owner)) {
        XScene::Host().PlayCue(kBankSfx, cue);
        return;
    }
    // The owner can't be null here, since an ownerless gun took the unpositioned branch above, so
    // there is a source even without a gun mesh.
    const XPlacedObject* source = m_gunMesh ? static_cast<const XPlacedObject*>(m_gunMesh) : m_owner;
    XScene::Host().PlayCueAt(kBankSfx, cue, source->GetPosition());
}

// ---- the simple gun

XGunSimple::~XGunSimple() { delete m_barrel; }

// Unlike the player's gun, this one owns m_barrel directly and replaces it at each call.
void XGunSimple::SetOwner(XCombatant* owner, bool)
{
    if (!owner)
        return;
    // Runs first because it sets m_gunMesh, which decides below where the muzzle marker is looked
    // for: on the gun mesh if there is one, else on the owner itself.
    XGun::SetOwner(owner, true);
    delete m_barrel;
    m_barrel = new XBarrel();
    XPlacedObject* holder = m_gunMesh ? static_cast<XPlacedObject*>(m_gunMesh) : owner;
    if (XPlacedObject* muzzle = FindMarker(holder, "weapon_tip"))
        m_barrel->AddMuzzle(muzzle);
}

// Without a muzzle marker or ammunition nothing is launched and the fire timer is left alone. No
// energy is taken here, and the shots carry no upgrades and no charge.
int XGunSimple::Fire(float x, float y, float z, int)
{
    XPlacedObject* muzzle = GetMuzzleObject();
    if (!muzzle || !m_ammunition)
        return 0;
    const XItemAmmo& definition = *m_ammunition;
    const Vec3 origin = muzzle->GetPosition();
    Vec3 aim(x, y, z);
    ApplyAimJitter(definition.GetAccuracy(), origin, aim);
    int launched = 0;
    const uint32_t count = ProjectileCount(definition);
    for (uint32_t i = 0; i < count; ++i) {
        XAmmunition* shot = CreateAmmunition(definition, i);
        if (!shot)
            continue;
        shot->Launch(m_owner, origin, aim, nullptr, nullptr, 0.0f, ShouldShowTracer(1));
        ++launched;
    }
    PlayFireEffect(definition, m_gunMesh ? static_cast<XPlacedObject*>(m_gunMesh) : m_owner, muzzle);
    PlayFireSound(definition);
    // Started after the loop because ShouldShowTracer measures the pause since the previous volley
    // on this same timer.
    m_primaryFireTimer.Start();
    return launched;
}

void XGunSimple::EquipCombatant(XCombatant& owner)
{
    // An existing gun is kept, whatever its type, and only its ammunition is refreshed below.
    if (!owner.GetGun()) {
        owner.SetGun(new XGunSimple());
        owner.GetGun()->SetOwner(&owner, true);
    }
    const char* name = owner.GetAmmunitionItemName();
    // An absent name or inventory stores null, which makes XGunSimple::Fire return 0 instead of
    // firing the previous ammunition.
    if (auto* gun = owner.GetGun())
        gun->SetAmmunition(g_pInventory && name ? g_pInventory->FindAmmo(name) : nullptr);
}

// ---- the player's gun

XGunComplex::~XGunComplex() { DeleteBarrels(); }

// The lists own the barrels, while m_barrel and m_secondaryBarrel only point into them, so both
// are cleared here to avoid dangling. m_selected is left as it is, which lets SetOwner rebuild the
// lists and keep the selection.
void XGunComplex::DeleteBarrels()
{
    for (auto& list : m_barrels) {
        for (int i = 0; i < list.GetCount(); ++i)
            delete list[i];
        list.RemoveAll();
    }
    m_barrel = m_secondaryBarrel = nullptr;
    m_ownedCount[0] = m_ownedCount[1] = 0;
}

// Ownership is simply a non-zero skill level in the barrel's skill type; without a humanoid
// nothing is owned.
bool XGunComplex::IsBarrelOwned(const XItemBarrel& item) const
{
    return m_humanoid && m_humanoid->GetSkillLevel(int(item.GetSkillType())) != 0;
}

// Rebuilds both barrel lists from scratch, so any XBarrel pointer taken earlier is invalid
// afterwards. If the owner is not a humanoid, or the gun mesh or inventory is missing, the gun is
// left without barrels.
void XGunComplex::SetOwner(XCombatant* owner, bool deploy)
{
    if (!owner)
        return;
    XGun::SetOwner(owner, deploy);
    DeleteBarrels();
    m_humanoid = XCast<XHumanoid>(owner);
    if (!m_humanoid || !m_gunMesh || !g_pInventory)
        return;
    const XItemList& items = g_pInventory->GetList(XItem::KIND_BARREL);
    for (int i = 0; i < items.GetCount(); ++i) {
        auto* item = XCast<XItemBarrel>(items[i]);
        if (!item)
            continue;
        // A barrel joins a list only if the gun mesh has an attachment with the item's name. Its
        // index is therefore its place among the matching items in inventory order, and that index
        // is what the network messages carry.
        XPlacedObject* mesh = m_gunMesh->FindAttachment(item->GetName());
        if (!mesh)
            continue;
        auto* barrel = new XBarrel(item);
        barrel->SetOwned(IsBarrelOwned(*item));
        barrel->SetMesh(mesh);
        barrel->SetCharger(mesh->FindAttachment("Charger"));
        barrel->SetChargerVisible(false);
        barrel->FindMuzzles(*mesh, item->GetWeaponTipCount());
        const int index = item->IsPrimary() ? 0 : 1;
        m_barrels[index].Add(barrel);
        if (barrel->IsOwned())
            ++m_ownedCount[index];
    }
    for (int index = 0; index < 2; ++index) {
        const int hand = index == 0 ? 1 : 0;
        // The selection survives a rebuild, so it may point past the end of a shorter list.
        if (m_selected[index] >= m_barrels[index].GetCount())
            m_selected[index] = 0;
        if (m_barrels[index].GetCount() == 0)
            continue;
        RefreshHandAmmunition(hand);
        if (deploy)
            PlayBarrelDeploy(hand, true);
    }
    m_baseMarker = FindMarker(m_gunMesh, "Base");
    m_scopeRequested = false;
    StartBarrelTimers();
    m_scopeActive = false;
}

// Brings the hand's barrel and ammunition pointers in line with m_selected. It must run after each
// change of selection, since GetBarrel and GetAmmunition return these cached pointers.
void XGunComplex::RefreshHandAmmunition(int hand)
{
    const int index = Index(hand);
    const TArray<XBarrel*>& list = m_barrels[index];
    XBarrel* barrel = (m_selected[index] >= 0 && m_selected[index] < list.GetCount()) ? list[m_selected[index]] : nullptr;
    (hand ? m_barrel : m_secondaryBarrel) = barrel;
    if (!barrel || !barrel->GetDefinition() || !m_humanoid)
        return;
    const int level = m_humanoid->GetSkillLevel(int(barrel->GetDefinition()->GetSkillType()));
    if (level == 0)
        return;
    XItemAmmo* ammunition = nullptr;
    // Skill levels start at 1 and ammunition names at 0, so level 1 takes name 0. A level above
    // the item's count, or an empty name, leaves the hand with null ammunition, and CanFire then
    // refuses it.
    if (level <= XItemBarrel::kAmmoLevelCount) {
        const char* name = barrel->GetDefinition()->GetAmmoName(level - 1);
        ammunition = name && *name && g_pInventory ? g_pInventory->FindAmmo(name) : nullptr;
    }
    (hand ? m_ammunition : m_secondaryAmmunition) = ammunition;
}

// Counts from the current skill levels rather than from the cached flags, so it can differ from
// GetOwnedCount until RecountOwnedBarrels has run.
int XGunComplex::CountOwnedBarrels(int hand) const
{
    int count = 0;
    const TArray<XBarrel*>& list = m_barrels[Index(hand)];
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i]->GetDefinition() && IsBarrelOwned(*list[i]->GetDefinition()))
            ++count;
    return count;
}

// Refreshes the cached flags and counts after skill levels have changed. CycleBarrel relies on
// both and CanFire on the counts.
void XGunComplex::RecountOwnedBarrels()
{
    for (int index = 0; index < 2; ++index) {
        m_ownedCount[index] = 0;
        for (int i = 0; i < m_barrels[index].GetCount(); ++i) {
            XBarrel* barrel = m_barrels[index][i];
            barrel->SetOwned(barrel->GetDefinition() && IsBarrelOwned(*barrel->GetDefinition()));
            if (barrel->IsOwned())
                ++m_ownedCount[index];
        }
    }
}

// A hand that owns no barrel keeps its old selection, with that barrel retracted.
void XGunComplex::SelectFirstOwnedBarrels()
{
    for (auto& list : m_barrels)
        for (int i = 0; i < list.GetCount(); ++i)
            list[i]->PlayDeploy(false, true);
    for (int index = 0; index < 2; ++index)
        for (int i = 0; i < m_barrels[index].GetCount(); ++i)
            if (m_barrels[index][i]->IsOwned()) {
                SelectBarrel(index == 0 ? 1 : 0, i);
                break;
            }
}

void XGunComplex::PlayBarrelDeploy(int hand, bool deploy)
{
    if (XBarrel* barrel = GetBarrel(hand))
        barrel->PlayDeploy(deploy, false);
}

void XGunComplex::PlayBarrelFire(int hand)
{
    if (XBarrel* barrel = GetBarrel(hand))
        barrel->PlayFire();
}

XPlacedObject* XGunComplex::GetBarrelMesh(int hand) const
{
    XBarrel* barrel = GetBarrel(hand);
    return barrel ? barrel->GetMesh() : nullptr;
}

bool XGunComplex::AllowsGunRecoil(int hand) const
{
    XBarrel* barrel = GetBarrel(hand);
    return barrel && barrel->GetDefinition() && barrel->GetDefinition()->AllowsGunRecoil();
}

void XGunComplex::SelectBarrel(int hand, int index)
{
    const int h = Index(hand);
    // Peers reach this with an index of their own: one outside the list changes nothing.
    if (index < 0 || index >= m_barrels[h].GetCount())
        return;
    // The charger, its sound and the retract animation belong to the outgoing barrel. They must be
    // dealt with before the selection changes, because GetBarrel and GetAmmunition answer for the
    // new barrel from RefreshHandAmmunition on.
    ShowCharger(hand, false);
    PlayBarrelDeploy(hand, false);
    m_selected[h] = index;
    RefreshHandAmmunition(hand);
    PlayBarrelDeploy(hand, true);
    if (m_owner)
        m_owner->OnWeaponChanged(hand);
    StartBarrelTimers();
}

// Moves to the next owned barrel in the given direction and wraps around. With barrels 0 and 2
// owned out of four, forward from 0 passes 1 and stops at 2. Nothing happens unless the hand owns
// at least two.
void XGunComplex::CycleBarrel(int hand, bool forward)
{
    const int h = Index(hand);
    const int count = m_barrels[h].GetCount();
    if (count == 0 || m_ownedCount[h] <= 1)
        return;
    // The single charge timer is dropped only when hand 0 changes barrel; a change on the primary
    // hand leaves it running.
    if (!hand)
        m_chargeTimer.Reset();
    ShowCharger(hand, false);
    PlayBarrelDeploy(hand, false);
    // One round at most: the owned count may disagree with the owned flags.
    int index = m_selected[h];
    for (int step = 0; step < count; ++step) {
        // Adding count - 1 steps back without going negative: from index 0 of 4, (0 + 3) % 4 gives
        // 3.
        index = forward ? (index + 1) % count : (index + count - 1) % count;
        if (m_barrels[h][index]->IsOwned())
            break;
    }
    if (m_barrels[h][index]->IsOwned())
        m_selected[h] = index;
    RefreshHandAmmunition(hand);
    PlayBarrelDeploy(hand, true);
    if (m_owner)
        m_owner->OnWeaponChanged(hand);
    StartBarrelTimers();
    // The new barrel has to wait out its own fire interval, so cycling can't be used to skip the
    // delay after a shot.
    FireTimer(hand).Start();
    // Sent last, because the message reads the selected index and has to carry the new one.
    SendSwitchWeapons(hand, forward);
}

// Acts on the first barrel with this skill type, primary list first, and does nothing if that one
// is already owned. The ammunition still comes from the humanoid's skill level, so the level
// should be raised before this call for the barrel to get its own.
void XGunComplex::UnlockBarrel(int skillType)
{
    for (int index = 0; index < 2; ++index)
        for (int i = 0; i < m_barrels[index].GetCount(); ++i) {
            XBarrel* barrel = m_barrels[index][i];
            if (!barrel->GetDefinition() || int(barrel->GetDefinition()->GetSkillType()) != skillType)
                continue;
            if (barrel->IsOwned())
                return;
            barrel->SetOwned(true);
            SelectBarrel(index == 0 ? 1 : 0, i);
            ++m_ownedCount[index];
            return;
        }
}

// Leaves 'out' untouched when it returns false, so callers must test the result before using the
// value.
bool XGunComplex::PowerupOf(int powerup, XUpgradeValue& out) const
{
    XGunPlayer* player = GetLocalPlayer();
    const int level = player ? player->GetPowerupLevel(powerup) : 0;
    if (level <= 0 || !g_pInventory)
        return false;
    const XItemPowerupLevel* item = g_pInventory->GetPowerupLevel(POWERUP_TYPE(powerup), level);
    if (!item)
        return false;
    out = XUpgradeValue::Of(*item);
    return true;
}

// While the fire-rate power-up is active neither charging nor scoping is offered, whatever the
// ammunition allows.
bool XGunComplex::IsChargeCapable(int hand) const
{
    XGunPlayer* player = GetLocalPlayer();
    if (player && player->GetPowerupLevel(XGunPlayer::kPowerupFireRate) > 0)
        return false;
    return XGun::IsChargeCapable(hand);
}

bool XGunComplex::IsScopeCapable(int hand) const
{
    XGunPlayer* player = GetLocalPlayer();
    if (player && player->GetPowerupLevel(XGunPlayer::kPowerupFireRate) > 0)
        return false;
    return XGun::IsScopeCapable(hand);
}

// Not a pure query: each call made with too little energy plays the warning cue and posts a HUD
// event, so it should be asked only when the player is really trying to fire.
bool XGunComplex::CanFire(int hand, const XUpgradeValue* modifier) const
{
    const XItemAmmo* definition = GetAmmunition(hand);
    if (m_ownedCount[Index(hand)] <= 0 || !definition)
        return false;
    const bool automatic = definition->IsAutomaticFireMode() || modifier;
    // For the local player a non-automatic weapon fires once per pull, so a held trigger refuses.
    // A fire-rate modifier makes any weapon count as automatic, and scope-capable ammunition is
    // exempt from this test.
    if (GetLocalPlayer() && !automatic && !definition->IsScopeCapable() && m_triggerHeld[Index(hand)])
        return false;
    // Only gives the warning; the refusal itself comes from the energy test in XGun::CanFire
    // below.
    if (m_owner && m_owner->GetEnergy() < float(definition->GetEnergyCost())) {
        if (g_pActorHost) {
            g_pActorHost->PlayInterfaceCue(kCueNoEnergy);
            g_pActorHost->PostHudEvent(kHudEventCustom, kHudArgumentNoEnergy);
        }
    }
    return XGun::CanFire(hand, modifier);
}

void XGunComplex::ShowCharger(int hand, bool visible)
{
    if (XBarrel* barrel = GetBarrel(hand)) {
        barrel->SetChargerVisible(visible);
        // Hiding the charger also ends its sound, but showing it does not start one; that takes a
        // separate PlayChargeSound call.
        if (!visible)
            PlayChargeSound(GetAmmunition(hand), false);
    }
}

void XGunComplex::SetChargerScale(int hand, float scale)
{
    if (XBarrel* barrel = GetBarrel(hand))
        barrel->SetChargerScale(scale);
}

// Launches the projectile count from every muzzle of the hand's barrel, so 2 muzzles with a count
// of 3 give up to 6 shots. The return value includes shots that the obstruction test expires
// straight away.
int XGunComplex::Fire(float x, float y, float z, int hand)
{
    // Sent before anything else, with the aim point exactly as it was requested.
    SendFire(x, y, z, hand);
    XItemAmmo* definition = GetAmmunition(hand);
    XBarrel* barrel = GetBarrel(hand);
    if (!definition || !barrel)
        return 0;
    XGunPlayer* player = GetLocalPlayer();
    XUpgradeValue fireRate, damage;
    const bool hasFireRate = PowerupOf(XGunPlayer::kPowerupFireRate, fireRate);
    const bool hasDamage = PowerupOf(XGunPlayer::kPowerupDamage, damage);
    if (hasDamage && g_pActorHost)
        g_pActorHost->PlayInterfaceCue(kCueDamagePowerup);
    // Charged once per call, not per muzzle or projectile. With the fire-rate power-up firing
    // costs nothing, although CanFire still wants the energy to be there.
    if (!hasFireRate && m_owner)
        m_owner->AddEnergy(-float(definition->GetEnergyCost()));
    const bool network = g_pActorHost && g_pActorHost->IsNetworkGame();
    // Read before the volley because the timer may be reset further down; every shot gets the same
    // charge.
    const float charge = m_chargeTimer.GetElapsed();
    Vec3 aim(x, y, z);
    int launched = 0;
    XSceneGraph* graph = XScene::Current() ? XScene::Current()->GetSceneGraph() : nullptr;
    const uint32_t count = ProjectileCount(*definition);
    for (int m = 0; m < barrel->GetMuzzleCount(); ++m) {
        XPlacedObject* muzzle = barrel->GetMuzzle(m);
        const Vec3 origin = muzzle->GetPosition();
        for (uint32_t j = 0; j < count; ++j) {
            // In a network game the peers are sent the plain aim point, so a random offset added
            // here would make the local shots differ from what they were told.
            if (!network)
                ApplyAimJitter(definition->GetAccuracy(), origin, aim);
            XAmmunition* shot = CreateAmmunition(*definition, j);
            if (!shot)
                continue;
            shot->Launch(m_owner, origin, aim, hasDamage ? &damage : nullptr, hasFireRate ? &fireRate : nullptr, charge,
                         ShouldShowTracer(hand));
            ++launched;
            if (player && barrel->GetDefinition())
                player->CountShot(int(barrel->GetDefinition()->GetSkillType()));
            // The local player's shots go into the trace log, so whole-program runs see them.
            if (player && m_owner)
                TraceMessage("shot %s launched by %s", definition->GetName(), m_owner->GetName());
            if (!m_baseMarker || !graph)
                continue;
            XRayFilter filter;
            filter.ignored = m_owner;
            filter.groupMask = kObstructionMask;
            XRayHit hit;
            // Tests the stretch from the gun's base to the muzzle, ignoring the owner. Without
            // this a muzzle pushed through a wall or an actor would launch its shot from the far
            // side.
            if (graph->RaycastSegmentClosest(m_baseMarker->GetPosition(), origin, filter, &hit) && hit.m_object) {
                // The muzzle is inside something: an actor there takes the shot point-blank.
                if (auto* actor = XCast<XActorObject>(hit.m_object))
                    actor->TakeDamage(shot, &hit, definition->GetMaximumDamage());
                // Expired only after TakeDamage, which receives the shot.
                shot->MarkExpired();
                // Ends this muzzle's volley only; its flash still plays and the next muzzle gets
                // its own test.
                break;
            }
        }
        PlayFireEffect(*definition, barrel->GetMesh(), muzzle);
    }
    if (AllowsGunRecoil(hand) && m_gunMesh) {
        if (m_owner && m_owner->AreWingsOpen()) {
            XAnimArgs wings("WingsOpen");
            wings.m_startPosition = 1.0f;
            std::snprintf(wings.m_boneGroup, sizeof wings.m_boneGroup, "%s", "wing_group");
            wings.m_boneGroupUpward = false;
            m_gunMesh->PlayAnimationArgs(wings);
        }
        XAnimArgs recoil("Fire");
        const float rate = definition->GetFireRate();
        // The speed is the inverse of the fire interval, so a quicker weapon recoils quicker: an
        // interval of 0.25 gives speed 4. A zero or negative interval falls back to normal speed
        // and avoids the division.
        recoil.m_speed = rate > 0.0f ? 1.0f / rate : 1.0f;
        // Lets the recoil play along with the wings pose started just above instead of replacing
        // it.
        recoil.m_stopOthers = false;
        std::snprintf(recoil.m_boneGroup, sizeof recoil.m_boneGroup, "%s", "wing_group");
        recoil.m_boneGroupUpward = true;
        m_gunMesh->PlayAnimationArgs(recoil);
    }
    PlayBarrelFire(hand);
    PlayFireSound(*definition);
    if (player) {
        const RumbleValues& rumble = definition->GetFireRumble();
        player->StartRumble(0.1f, rumble.heavyValue, rumble.lightValue);
    }
    // Must follow the launches, because ShouldShowTracer uses this timer to measure the pause
    // since the previous volley.
    FireTimer(hand).Start();
    if (IsChargeCapable(hand))
        m_chargeTimer.Reset();
    StartBarrelTimers();
    return launched;
}

// Called after firing and after each barrel change, so that the idle fidgets wait their full
// minimum time again and don't cut into the action.
void XGunComplex::StartBarrelTimers()
{
    if (m_humanoid)
        m_humanoid->FidgetTimer().Start();
    for (XBarrel* barrel : {m_barrel, m_secondaryBarrel})
        if (barrel)
            barrel->FidgetTimer().Start();
}

void XGunComplex::StopBarrelTimers()
{
    if (m_humanoid)
        m_humanoid->FidgetTimer().Start();
    for (XBarrel* barrel : {m_barrel, m_secondaryBarrel})
        if (barrel)
            barrel->FidgetTimer().Reset();
}

// Selection goes first, so a barrel changed in this frame already supplies the zoom values that
// UpdateScope reads.
void XGunComplex::Update()
{
    UpdateWeaponSelection();
    UpdateFidgets();
    UpdateScope();
}

// ---- the scope, the charge sound and the messages

void XGunComplex::RequestScope(bool on)
{
    m_scopeRequested = on;
    // Set for a release as well as a press. The scope thus stays active until the delayed zoom-out
    // has run, and UpdateWeaponSelection blocks barrel changes all that time.
    m_scopeActive = true;
    if (on) {
        // A new press outruns a zoom-out still waiting.
        m_zoomInPending = true;
        m_zoomOutPending = false;
        m_scopeTimer.Start();
    } else {
        m_zoomOutPending = true;
        m_scopeEndTimer.Start();
    }
}

// Cancels waiting zooms without touching the camera. While the request still stands the active
// flag is kept, so weapon selection remains blocked.
void XGunComplex::StopScope()
{
    m_scopeTimer.Reset();
    m_scopeEndTimer.Reset();
    m_zoomInPending = m_zoomOutPending = false;
    if (!m_scopeRequested)
        m_scopeActive = false;
}

void XGunComplex::UpdateScope()
{
    // Each request zooms once, after its own delay; a release before the zoom-in waits for it,
    // so a short tap still zooms in and then out.
    XGunPlayer* player = GetLocalPlayer();
    XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
    // With the fallback delays of 0.15 and 0.25, a press at 0 and a release at 0.05 zoom in at
    // about 0.15 and out at about 0.30. If the end delay runs out first, the zoom-out waits for
    // the zoom-in.
    if (m_zoomInPending && m_scopeTimer.HasElapsed(player ? player->GetScopeStartDelay() : 0.15f)) {
        // The primary hand's ammunition supplies the zoom, whichever hand asked for it.
        const XItemAmmo* definition = GetAmmunition(1);
        if (camera && definition) {
            // The zoom value is a fraction of the field of view: 60 degrees with a value of 0.5
            // gives a target of 30.
            const float degrees = player ? std::floor(player->GetFieldOfView()) : 60.0f;
            camera->StartZoom(degrees * definition->GetScopeZoomValue(), 1000.0f, definition->GetScopeZoomRate());
        }
        // Cleared even when there was no camera or definition, so the request is dropped instead
        // of firing late, and a waiting zoom-out is not held up.
        m_zoomInPending = false;
        m_scopeTimer.Reset();
    }
    if (m_zoomOutPending && !m_zoomInPending &&
        m_scopeEndTimer.HasElapsed(player ? player->GetScopeEndDelay() : 0.25f)) {
        if (camera)
            camera->ZoomOut();
        m_zoomOutPending = false;
        m_scopeEndTimer.Reset();
        if (!m_scopeRequested)
            m_scopeActive = false;
    }
}

// A sound is stopped by its cue name, so the definition passed must be the one it was started
// with. That is why barrel changes stop it before they refresh the ammunition.
void XGunComplex::PlayChargeSound(const XItemAmmo* definition, bool play)
{
    const char* cue = definition ? definition->GetChargeCue() : nullptr;
    if (!cue || !cue[0])
        return;
    if (play)
        XScene::Host().PlayCue(kBankSfx, cue);
    else
        XScene::Host().StopCue(cue);
}

bool XGunComplex::SendsMessages() const
{
    // A peer's copy of a player is an XPlayerNet. Without this test, firing or switching on such a
    // copy would send the action out again.
    return g_pActorHost && g_pActorHost->IsNetworkGame() && m_owner && !DynamicCast(m_owner, TypeId::XPlayerNet);
}

namespace {

template <class Message, class Fill>
void SendPooled(int type, bool reliable, Fill fill)
{
    SendPooledToPeers<Message>(type, reliable, fill);
}

}  // namespace

void XGunComplex::SendFire(float x, float y, float z, int hand)
{
    if (!SendsMessages())
        return;
    const int32_t objectId = int32_t(m_owner->GetDistributed().GetObjectId());
    // GetSelectedBarrelIndex takes a list index, not a hand, hence the conversion.
    const uint32_t barrel = uint32_t(GetSelectedBarrelIndex(Index(hand)));
    // Reliably, so that the receiver takes it from this connection's stream only.
    SendPooled<NetworkMessage_GAME_FIRE>(NETWORK_MSG_TYPE_GAME_FIRE, true, [&](NetworkMessage_GAME_FIRE& m) {
        m.m_aim = Vec3{x, y, z};
        m.m_hand = hand != 0;
        m.m_barrel = barrel;
        // The type written is that of the peers' copy, XPlayerNet, rather than the sender's own
        // type.
        m.m_typeId = int32_t(TypeId::XPlayerNet);
        m.m_objectId = objectId;
    });
    TraceMessage("player %s fire sent at %.3f %.3f %.3f hand %d barrel %u", m_owner->GetName(), double(x), double(y),
                 double(z), hand != 0 ? 1 : 0, barrel);
}

void XGunComplex::SendSwitchWeapons(int hand, bool forward)
{
    if (!SendsMessages())
        return;
    const int32_t objectId = int32_t(m_owner->GetDistributed().GetObjectId());
    // Read after CycleBarrel has stored the new selection, so the message carries the resulting
    // barrel as well as the direction.
    const uint32_t barrel = uint32_t(GetSelectedBarrelIndex(Index(hand)));
    SendPooled<NetworkMessage_GAME_SWITCHWEAPONS>(NETWORK_MSG_TYPE_GAME_SWITCHWEAPONS, true,
                                                 [&](NetworkMessage_GAME_SWITCHWEAPONS& m) {
                                                     m.m_hand = hand != 0;
                                                     m.m_second = forward;
                                                     m.m_weapon = barrel;
                                                     m.m_typeId = int32_t(TypeId::XPlayerNet);
                                                     m.m_objectId = objectId;
                                                 });
}

void XGunComplex::UpdateWeaponSelection()
{
    XGunPlayer* player = GetLocalPlayer();
    // Changing barrels in mid-scope would swap the ammunition that supplies the zoom, so all
    // selection waits until the scope has ended.
    if (!player || m_scopeActive)
        return;
    // The first control pair drives the primary hand when the swap flag is set and the secondary
    // hand otherwise; the second pair takes the other hand.
    const int firstHand = player->GetHandSwap() ? 1 : 0;
    const int secondHand = firstHand ? 0 : 1;
    static constexpr struct {
        int pair;
        bool forward;
    } kCycles[] = {{0, true}, {0, false}, {1, true}, {1, false}};
    for (const auto& cycle : kCycles)
        if (player->TestWeaponCycle(cycle.pair, cycle.forward)) {
            CycleBarrel(cycle.pair == 0 ? firstHand : secondHand, cycle.forward);
            // At most one of the four cycle controls is honoured per frame, in table order.
            break;
        }
    if (player->IsGamepadActive())
        return;
    for (int key = 0; key < kWeaponKeys; ++key) {
        if (!player->IsWeaponKeyPressed(key))
            continue;
        // Keys 0 to 3 pick primary barrels and 4 to 7 secondary ones: key 6 means hand 0, barrel
        // 2.
        const int hand = key < 4 ? 1 : 0;
        const int index = key % 4;
        const TArray<XBarrel*>& list = m_barrels[Index(hand)];
        // Pressing the key of the current barrel does nothing, which avoids replaying its deploy
        // animation and resetting the timers.
        if (index < list.GetCount() && list[index]->IsOwned() && m_selected[Index(hand)] != index)
            SelectBarrel(hand, index);
        // Only the lowest pressed key counts, even if it named a barrel that is missing or not
        // owned.
        break;
    }
    const int wheel = player->GetWheelDirection();
    // The wheel's sign chooses the hand, not the direction: positive cycles the primary, negative
    // the secondary, and both go forward.
    if (player->IsScrollSettingOn() && wheel != 0)
        CycleBarrel(wheel > 0 ? 1 : 0, true);
}

void XGunComplex::UpdateFidgets()
{
    if (!m_gunMesh)
        return;
    const XAnimId fidget(ANIM_CLASS_MOVE, ANIM_SEQ_FIDGET);
    // A gun mesh without a fidget animation also keeps its barrels from fidgeting, as their update
    // comes after this return.
    if (!m_gunMesh->FindAnimation(fidget))
        return;
    if (m_humanoid && m_humanoid->FidgetTimer().HasElapsed(m_humanoid->GetFidgetMinWait())) {
        if (FastRandom::Random01() < m_humanoid->GetFidgetChance())
            m_gunMesh->PlayAnimationArgs(XAnimArgs(fidget));
        // As with the barrels, a failed roll also restarts the wait.
        m_humanoid->FidgetTimer().Start();
    }
    for (XBarrel* barrel : {m_barrel, m_secondaryBarrel})
        if (barrel)
            barrel->UpdateFidget();
}
