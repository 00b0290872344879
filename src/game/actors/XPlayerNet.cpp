/*
 * Keeps a peer's copy of a player in step with its owner. One-shot actions arrive through
 * XHumanoidNetActions, which the constructor hands to the distributed object, while replicated
 * variables move the copy and raise the events that OnVariableEvent turns into animation.
 * InitNetworkAvatar builds mesh, skill levels and gun in that order, since each step leans on the
 * one before. Health, hits and respawns go back out as pooled messages to the connection from
 * GetOwnerConnection, where zero or less means there is nobody to send to.
 */
#include "game/actors/XPlayerNet.h"

#include "anim/XAnimArgs.h"
#include "anim/XAnimController.h"
#include "anim/XRayHit.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XActorMessages.h"
#include "game/actors/XGun.h"
#include "game/actors/XItemUpgrades.h"
#include "game/actors/XParty.h"
#include "game/items/XItemBarrel.h"
#include "net/NetworkMessages.h"
#include "net/XDistributedObjectManager.h"
#include "net/XDistributedVariable.h"
#include "scene/XPlacedItem.h"
#include "scene/XScene.h"
#include "scene/XSceneCollidable.h"
#include "scene/XSceneHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Places in the list that AddReplicatedVariables fills, compared with the result of VariableIndex.
// If the order of that list changes, these must change with it, or an event runs another
// variable's case.
constexpr int kVariablePlacement = 0;
constexpr int kVariableSnapAmount = 5;
constexpr int kVariableSnapActive = 6;
constexpr int kVariableHand = 11;
constexpr float kSnapStart = 0.01f;

// Null both when there is no gun and when the gun is not an XGunComplex, so the callers test the
// result and fall back to 0 or do nothing.
XGunComplex* ComplexGun(const XHumanoid& humanoid) { return dynamic_cast<XGunComplex*>(humanoid.GetGun()); }

bool WantsOpenMouth(const XGun* gun, int hand)
{
    // A missing gun, barrel or definition counts as not needing the open mouth.
    const XBarrel* barrel = gun ? gun->GetBarrel(hand) : nullptr;
    return barrel && barrel->GetDefinition() && barrel->GetDefinition()->RequiresOpenMouth();
}

}  // namespace

// ---- what peers' messages make a player do ---------------------------------------------------

int XHumanoidNetActions::GetBarrelCount(bool hand) const
{
    const XGunComplex* gun = ComplexGun(m_humanoid);
    return gun ? gun->GetBarrels(hand ? 1 : 0).GetCount() : 0;
}

int XHumanoidNetActions::GetSelectedBarrel(bool hand) const
{
    const XGunComplex* gun = ComplexGun(m_humanoid);
    // Zero is also the answer without a complex gun, so it names a real barrel only when
    // GetBarrelCount for the same hand is above zero.
    return gun ? gun->GetSelectedBarrelIndex(XGunComplex::Index(hand ? 1 : 0)) : 0;
}

void XHumanoidNetActions::SelectBarrel(bool hand, int barrel)
{
    if (XGunComplex* gun = ComplexGun(m_humanoid))
        gun->SelectBarrel(hand ? 1 : 0, barrel);
}

bool XHumanoidNetActions::CanFireNow(bool hand) const
{
    const XGun* gun = m_humanoid.GetGun();
    if (!gun)
        return false;
    XUpgradeValue modifier;
    // The result decides whether the modifier is used at all: on false, CanFire gets null instead.
    const bool fastFire =
        PowerupUpgradeValue(XGunPlayer::kPowerupFireRate, m_humanoid.GetPowerupLevel(XGunPlayer::kPowerupFireRate), modifier);
    // The plain gun's test: the complex gun's own would play this copy's no-energy cue.
    return gun->XGun::CanFire(hand ? 1 : 0, fastFire ? &modifier : nullptr);
}

bool XHumanoidNetActions::CanReach(const Vec3& to, float seconds) const
{
    // Across the ground: twice the fastest of its moves (a jump's push, a glide) and never
    // less than a brisk run, so that nothing it can do is refused; up and down the ground and
    // its falls decide, which a copy's own collision keeps to.
    float fastest = std::max({m_humanoid.GetFastestGroundSpeed(), m_humanoid.GetJumpStationarySpeed(), kMinimumReachSpeed});
    fastest *= 2.0f;
    const Vec3 at = m_humanoid.GetPosition();
    const float across = Vec2{to.x - at.x, to.y - at.y}.Length();
    // If the largest of the three speeds is 6, half a second allows 12 * 0.5 = 6 units plus
    // kSnapDistance. A negative time counts as zero, which leaves the snap distance alone. Height
    // plays no part in the length.
    return across <= fastest * std::max(seconds, 0.0f) + XDistributedVariable::kSnapDistance;
}

// Fires without asking CanFireNow or CanReach; whoever calls it has to have made those checks.
void XHumanoidNetActions::Fire(bool hand, const Vec3& aim)
{
    const int shots = m_humanoid.FireGun(aim.x, aim.y, aim.z, hand ? 1 : 0);
    TraceMessage("network player %s fired %d shots at %.3f %.3f %.3f hand %d", m_humanoid.GetName(), shots,
                 double(aim.x), double(aim.y), double(aim.z), hand ? 1 : 0);
}

void XHumanoidNetActions::SetStatistic(float value)
{
    // Read before the change, and the new health is read back afterwards, so the trace shows what
    // SetHealth kept rather than what was asked for.
    const float before = m_humanoid.GetHealth();
    m_humanoid.SetHealth(value);
    TraceMessage("player %s health %.3f to %.3f from the host", m_humanoid.GetName(), double(before),
                 double(m_humanoid.GetHealth()));
}

// The weapon number is a barrel index of the given hand; the second flag is ignored.
void XHumanoidNetActions::SwitchWeapons(bool hand, bool, int weapon) { SelectBarrel(hand, weapon); }

void XHumanoidNetActions::SetScores(int first, int second)
{
    m_humanoid.SetScore(XCombatant::SCORE_KILLS, first);
    m_humanoid.SetScore(XCombatant::SCORE_DEATHS, second);
}

// ---- the copy --------------------------------------------------------------------------------

XPlayerNet::XPlayerNet() { GetDistributed().SetPlayer(&m_actions); }

XPlayerNet::~XPlayerNet()
{
    // m_actions is a member and is destroyed right after this body, so the distributed object must
    // stop pointing at it first.
    GetDistributed().SetPlayer(nullptr);
    if (g_pDistributedObjectMgr)
        g_pDistributedObjectMgr->ForgetObject(&GetDistributed());
    if (g_pParty)
        g_pParty->RemoveCombatant(this, false);
}

void XPlayerNet::InitNetworkAvatar()
{
    SetTraitText("Model.Name", kModelName);
    // The owner's placement moves the copy: its collidable follows it, and no character
    // controller of its own walks it elsewhere.
    SetTraitText("Physics.Create CharController", "false");
    RefreshMesh();
    EnableBehaviorAndTerrainCollision();
    Reset(false);
    SetTransform(Mat4::Identity(), false);
    // Each skill type gets level 1, unlike a new single-player game, where XPlayerProgress::Reset
    // starts only three of them at 1.
    for (int kind = 0; kind < kSkillTypes; ++kind)
        SetItemLevel(kind, 1);
    // The skill levels first: the gun's barrels are owned by them.
    CreateMeshAttachments();
    // The gun needs no null test, because CreateMeshAttachments has just made one if there was
    // none. The animation and the flag are set together, which gives OnWeaponChanged a known state
    // to start from.
    GetGun()->PlayAnimation("CloseMouth");
    m_mouthOpen = false;
    SetHasHologramEmitter(true);
    SetTraitText("Actor.Can Use Pickups", "true");
    SetMoveable(true);
    if (g_pParty)
        g_pParty->AddPlayer(this);
}

void XPlayerNet::CreateMeshAttachments()
{
    // Made anew whenever the mesh comes (activation too); the gun goes with the old ones and a
    // new one takes the new ones, whose barrels and muzzles it fires from.
    XHumanoid::CreateMeshAttachments();
    if (!GetGun())
        SetGun(new XGunComplex());
    // Runs for a gun that was already there as well as for a new one.
    GetGun()->SetOwner(this, true);
    UpdateGunVisibility();
}

void XPlayerNet::AddNetworkVariables()
{
    XDistributedObject& object = GetDistributed();
    object.SetTypeId(kTypeIdPlayer);
    object.SetRemote(true);
    object.SetReplicationMode(XDistributedObject::REPLICATION_INTERPOLATED);
    // A second call keeps the list it finds. Adding again would double the variables, while the
    // indices above count on a single set. The copy passes itself here to be told of variable
    // events; the local player passes null.
    if (object.GetVariableCount() == 0)
        AddReplicatedVariables(this);
}

void XPlayerNet::UpdateDistributed(float dt)
{
    // The party updates the copy as the scene's child; the manager moves its variables. Its
    // collidable follows it, so that shots meet it where it stands (made once physics runs).
    if (GetCollidable())
        OnTransformChanged(false);
    else if (XSceneCollidable::GetSceneGraph())
        CreateCollidable(0, false, nullptr);
    // The qualified name calls this version directly, past any override.
    GetDistributed().XDistributedObject::UpdateVariables(dt);
}

bool XPlayerNet::CollectPickup(XPlacedItem& item)
{
    // Only the host checks what a peer may deploy; elsewhere the copy leaves every pickup to
    // the players of that machine.
    if (!g_pActorHost || !g_pActorHost->IsNetworkHost())
        return false;
    const XPickupItemInfo* info = item.GetItem();
    // Filled by GetPickupGrant, so the order of the test below matters: the type is read only once
    // that call has succeeded.
    XPickupGrant grant;
    if (!info || !info->GetPickupGrant(grant) || grant.type != PICKUP_TYPE_HOLOGRAM)
        return false;
    if (!CollectGrant(grant))
        return false;
    TraceMessage("network player %s took %s", GetName(), item.GetName());
    return true;
}

int XPlayerNet::GetOwnerConnection() const
{
    // The cast is needed because GetDistributed is not const. A missing manager gives 0, which the
    // senders here already treat as no owner.
    return g_pDistributedObjectMgr ? g_pDistributedObjectMgr->GetPeerHandle(&const_cast<XPlayerNet*>(this)->GetDistributed())
                                   : 0;
}

void XPlayerNet::SetupPrimitives()
{
    SetLightEnvironmentByName("Default");
    XHumanoid::SetupPrimitives();
}

// Only the heading in the ground plane and the position are taken: the copy stays upright.
void XPlayerNet::Teleport(const Mat4& matrix)
{
    Mat4 upright;
    for (int row = 0; row < 2; ++row) {
        // Dropping the height part tilts the axis into the ground plane but shortens it, hence the
        // scaling. A row of (0.6, 0, 0.8) becomes (0.6, 0, 0) with length 0.6, and then (1, 0, 0).
        Vec3 axis{matrix.m[row][0], matrix.m[row][1], 0.0f};
        const float length = axis.Length();
        // An axis pointing straight up or down leaves almost nothing in the plane, and dividing by
        // that length would give a useless direction; the matching world axis stands in for it.
        if (length > 1e-6f)
            axis = axis * (1.0f / length);
        else
            axis = row == 0 ? Vec3{1.0f, 0.0f, 0.0f} : Vec3{0.0f, 1.0f, 0.0f};
        upright.SetRow(row, axis);
    }
    upright.SetTranslation(matrix.GetTranslation());
    SetTransform(upright, false);
    // Brings the collidable along at once, instead of at the next UpdateDistributed.
    OnTransformChanged(false);
}

// ---- damage and death ------------------------------------------------------------------------

bool XPlayerNet::TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount)
{
    // Taken before the humanoid applies the damage, for the trace below.
    const float before = GetHealth();
    const bool dealt = XHumanoid::TakeDamage(source, hit, amount);
    // The copy's health has already changed by this point. Without an owner nothing is sent and
    // the result is false, whatever the humanoid returned.
    const int owner = GetOwnerConnection();
    if (owner <= 0)
        return false;
    const int32_t objectId = GetDistributed().GetObjectId();
    const float health = GetHealth();
    const Vec3 at = GetPosition();
    TraceMessage("network player %s health %.3f to %.3f sent, hit standing at %.3f %.3f %.3f", GetName(), double(before),
                 double(health), double(at.x), double(at.y), double(at.z));
    // Where the shot met the copy, by height above its feet: a head shot strikes over 1.55.
    if (hit)
        TraceMessage("network player %s struck %.3f above its feet", GetName(), double(hit->m_point.z - at.z));
    // The message carries the resulting health, not the loss: a fall from 100 to 70 sends 70, so
    // the receiver can set the value without knowing the earlier one. Both messages go out even
    // when dealt is false.
    SendPooledToPeer<NetworkMessage_GAME_PLAYER_STATS>(owner, 0, NETWORK_MSG_TYPE_GAME_PLAYER_STATS, true,
                                                       [&](NetworkMessage_GAME_PLAYER_STATS& m) {
                                                           // Holds the type id in spite of its name.
                                                           m.m_unused = kTypeIdPlayer;
                                                           m.m_objectId = objectId;
                                                           m.m_value = health;
                                                       });
    SendPooledToPeer<NetworkMessage_GAME_HIT>(owner, 0, NETWORK_MSG_TYPE_GAME_HIT, false,
                                              [](NetworkMessage_GAME_HIT&) {});
    return dealt;
}

void XPlayerNet::OnHitTarget(XSceneObject* target, XAmmunitionBase*)
{
    // Only actors are reported; hits on other scene objects end here.
    if (XCast<XActorObject>(target))
        SendActorHit();
}

bool XPlayerNet::SendActorHit()
{
    const int owner = GetOwnerConnection();
    if (owner <= 0)
        return false;
    const int32_t objectId = GetDistributed().GetObjectId();
    return SendPooledToPeer<NetworkMessage_GAME_ACTOR_HIT>(owner, 0, NETWORK_MSG_TYPE_GAME_ACTOR_HIT, true,
                                                           [&](NetworkMessage_GAME_ACTOR_HIT& m) {
                                                               // The same pair of type id and object id that the
                                                               // other player messages call m_typeId and
                                                               // m_objectId.
                                                               m.m_first = kTypeIdPlayer;
                                                               m.m_second = objectId;
                                                           });
}

void XPlayerNet::OnDeath()
{
    // Names XCombatant's version, so any override in XHumanoid is passed over.
    XCombatant::OnDeath();
    XSceneHost& scene = XScene::Host();
    scene.SpawnParticleEmitter("gibs_emitter_oneshot", GetPosition());
    scene.SpawnParticleEmitter("blood_spray_oneshot", GetPosition());
    // The emitters play here with or without an owner. The connection serves only as a condition,
    // since the message goes to the peers in general and not to the owner alone.
    if (GetOwnerConnection() <= 0)
        return;
    const int32_t objectId = GetDistributed().GetObjectId();
    SendPooledToPeers<NetworkMessage_GAME_PLAYER_DEATH>(NETWORK_MSG_TYPE_GAME_PLAYER_DEATH, true,
                                                        [&](NetworkMessage_GAME_PLAYER_DEATH& m) {
                                                            m.m_typeId = kTypeIdPlayer;
                                                            m.m_objectId = objectId;
                                                        });
}

bool XPlayerNet::SendState()
{
    const int owner = GetOwnerConnection();
    // Chosen before WriteState runs below, so that the state is written after any placing this
    // does. It is drawn even when there is no owner to tell.
    const int index = ChooseAreaRespawnPoint();
    const int32_t objectId = GetDistributed().GetObjectId();
    // An area without spawn positions draws nothing and places nobody.
    if (owner > 0 && index >= 0)
        SendPooledToPeer<NetworkMessage_GAME_RESPAWN>(owner, 0, NETWORK_MSG_TYPE_GAME_RESPAWN, true,
                                                      [&](NetworkMessage_GAME_RESPAWN& m) {
                                                          m.m_typeId = kTypeIdPlayer;
                                                          m.m_objectId = objectId;
                                                          m.m_waypoint = index;
                                                      });
    uint8_t state[kObjectStateCapacity];
    const int length = GetDistributed().WriteState(state, int(sizeof(state)));
    if (owner > 0)
        SendPooledToPeer<NetworkMessage_GAMEOBJECTSTATE>(0, owner, NETWORK_MSG_TYPE_GAME_OBJECT_STATE, true,
                                                         [&](NetworkMessage_GAMEOBJECTSTATE& m) {
                                                             m.m_typeId = kTypeIdPlayer;
                                                             m.m_objectId = objectId;
                                                             // Says how many bytes of m_state count; only those
                                                             // are copied from the buffer.
                                                             m.m_stateLength = uint32_t(length);
                                                             std::memcpy(m.m_state, state, size_t(length));
                                                         });
    // True without an owner as well, so the result does not tell whether a message was sent.
    return true;
}

// ---- item scaling ----------------------------------------------------------------------------

float XPlayerNet::GetHealthRegeneration() const
{
    // The humanoid's own rate is the base that the upgrade is applied to. The level is looked up
    // on each call, so a new power-up level counts from the next one.
    return Upgraded(PowerupUpgrade(POWERUP_TYPE_REGENERATION, GetPowerupLevel(POWERUP_TYPE_REGENERATION)),
                    XHumanoid::GetHealthRegeneration());
}

float XPlayerNet::GetEnergyReplenishment() const
{
    return Upgraded(PowerupUpgrade(POWERUP_TYPE_REPLENISHMENT, GetPowerupLevel(POWERUP_TYPE_REPLENISHMENT)),
                    XHumanoid::GetEnergyReplenishment());
}

float XPlayerNet::GetMaxHealth() const
{
    // The two maximums follow skill levels, which InitNetworkAvatar starts at 1, where the two
    // rates above follow power-up levels.
    return Upgraded(SkillUpgrade(SKILL_TYPE_HEALTH, GetSkillLevel(SKILL_TYPE_HEALTH)), XHumanoid::GetMaxHealth());
}

float XPlayerNet::GetMaxEnergy() const
{
    return Upgraded(SkillUpgrade(SKILL_TYPE_ENERGY_WELL, GetSkillLevel(SKILL_TYPE_ENERGY_WELL)),
                    XHumanoid::GetMaxEnergy());
}

// ---- the gun ---------------------------------------------------------------------------------

void XPlayerNet::OnWeaponChanged(int hand)
{
    XGun* gun = GetGun();
    if (!gun)
        return;
    // Both hands are looked at because they share one mouth.
    const bool here = WantsOpenMouth(gun, hand);
    const bool other = WantsOpenMouth(gun, hand ? 0 : 1);
    // Acts only when the state changes, so a second barrel that needs the mouth open does not
    // restart the animation. If both hands need it and hand 0 changes to a barrel that does not,
    // the other hand keeps it open; it closes once hand 1 changes as well.
    if (!m_mouthOpen && here) {
        gun->PlayAnimation("OpenMouth");
        m_mouthOpen = true;
    } else if (m_mouthOpen && !here && !other) {
        gun->PlayAnimation("CloseMouth");
        m_mouthOpen = false;
    }
}

void XPlayerNet::UpdateGunVisibility()
{
    // Turned off first; the humanoid's own pass follows and has the last word.
    EnableAttachment("Gun_first", false, nullptr);
    XHumanoid::UpdateGunVisibility();
}

// ---- the variables' events -------------------------------------------------------------------

int XPlayerNet::VariableIndex(const XDistributedVariable& variable) const
{
    // Compares addresses, not values, so only a variable held by this copy's own object is found.
    // Any other gives -1, which lands in the default case of OnVariableEvent.
    XDistributedObject& object = const_cast<XPlayerNet*>(this)->GetDistributed();
    for (int i = 0; i < object.GetVariableCount(); ++i)
        if (object.GetVariable(i) == &variable)
            return i;
    return -1;
}

void XPlayerNet::OnVariableEvent(int event, XDistributedVariable& variable)
{
    switch (VariableIndex(variable)) {
    case kVariablePlacement:
        if (event == XDistributedVariable::EVENT_INTERPOLATION_STARTED) {
            XAnimArgs request;
            // Open wings rule out a ground move, and the request is played only if
            // BuildMoveRequest could make one.
            if (!m_wingsOpen && BuildMoveRequest(m_directionClass, m_groundSpeed, request))
                PlayAnimationArgs(request);
        } else if (event == XDistributedVariable::EVENT_INTERPOLATION_FINISHED) {
            // Coming to rest brings back the idle only on the ground, outside a snap and in
            // stances 1 to 4; in other cases no idle is started here.
            if (!m_wingsOpen && !m_snapActive && m_stance >= 1 && m_stance <= 4)
                PlayIdleArgs();
        }
        break;
    case kVariableSnapAmount:
        // The kind is tested before the cast below, which is valid only for an interpolated float.
        if (event == XDistributedVariable::EVENT_VALUE_CHANGED && variable.GetKind() == XDistributedVariable::KIND_FLOAT_INTERPOLATED) {
            // A snap that is about to begin gets a small amount above zero straight away. With a
            // target of 1 and an amount of 0 it becomes 0.01, while an amount already at 0.3 is
            // left alone.
            const auto& snap = static_cast<const XDistributedVariable_Float_Interpolated&>(variable);
            if (snap.GetTarget() > 0.0f && std::fabs(m_snapAmount) <= 1e-6f)
                m_snapAmount = kSnapStart;
        }
        break;
    case kVariableSnapActive:
        if (event == XDistributedVariable::EVENT_VALUE_CHANGED)
            if (XAnimController* controller = GetAnimController()) {
                // The flag already holds the new value: set, it ends the idle; cleared, it ends
                // both snap sequences. Nothing is started here.
                if (m_snapActive)
                    controller->StopSequence(ANIM_SEQ_IDLE);
                else {
                    controller->StopSequence(ANIM_SEQ_SNAP);
                    controller->StopSequence(ANIM_SEQ_SNAP_UP);
                }
            }
        break;
    case kVariableHand:
        if (event == XDistributedVariable::EVENT_VALUE_CHANGED) {
            // The value arrived already; the switch itself flips the hand at its end.
            m_leftHand = !m_leftHand;
            SwitchHands();
        }
        break;
    default:
        break;
    }
}
