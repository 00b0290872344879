/*
 * Carries a shot from launch to its end. Launch starts the guidance, which holds the shot's
 * position, direction and speed; what the shot strikes goes to HandleHit, which deals the direct
 * damage and passes on to Impact for particles, sounds, decal, light and splash damage. The damage
 * mode is shared state: it is switched before a splash, and the damage queries that struck objects
 * make read it to choose their formula. A shot ends by raising m_expired, not by deleting itself
 * on the spot. Launch has to come before the flight code, which uses Guidance() without checking
 * that it exists.
 */
#include "game/actors/XAmmunition.h"

#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "fx/XParticleEmitter.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XActorObject.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/actors/XCombatant.h"
#include "game/actors/XGun.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "game/actors/XShotFlight.h"
#include "game/items/XItemAmmo.h"
#include "physics/XCollidable.h"
#include "physics/XCollidablePhysX.h"
#include "physics/XSceneGraph.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "scene/XLightEnv.h"
#include "scene/XCollisionObject.h"
#include "scene/XLight.h"
#include "scene/XScene.h"
#include "scene/XSceneHost.h"
#include "scene/XSceneWin32.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace {

constexpr float kSoundBankSfx = 3;
// Tracer meshes are modelled one unit long along Y.
// The placement's rotation that turns its Y axis (a shot mesh's length) along 'direction':
// a pitch about X and a roll about Z, no yaw. A zero direction keeps the placement's turn.
void TurnToward(XPlacement& placement, const Vec3& direction)
{
    const float length = direction.Length();
    // Written as a negated comparison so that a NaN length is turned away together with zero.
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    const Vec3 d = direction * (1.0f / length);
    // Direction (0, 0, 1) gives a pitch of 90 degrees and no roll; direction (1, 0, 0) gives no
    // pitch and a roll of -90 degrees, which takes Y onto X.
    placement.rotation = Vec3(std::atan2(d.z, d.y), 0.0f, std::atan2(-d.x, std::sqrt(d.y * d.y + d.z * d.z)));
    placement.UpdateMatrix();
}

// A shot's mesh is lit by the area's "Default" light environment and casts and takes no shadows.
void LightShotMesh(XProjectile& mesh)
{
    if (g_pAmmunitionMgr)
        mesh.SetLightEnv(XCast<XLightEnv>(g_pAmmunitionMgr->GetDefaultLightEnv()));
    mesh.SetTraitText("Shadows.Shadow Caster", "false");
    mesh.SetTraitText("Shadows.Shadow Receiver", "false");
}

// Compared with the number the item definition returns as its ammo type, so these values cannot be
// renumbered on their own.
enum : int {
    AMMO_BULLET = 0,
    AMMO_INSTANT_HIT = 1,
    AMMO_INSTANT_MULTI_HIT = 2,
    AMMO_PLASMA = 3,
    AMMO_MISSILE = 4,
    AMMO_ELECTRICITY = 5,
    AMMO_POISON = 6,
    AMMO_NAPALM = 7,
};

// False just on a machine that is a client in a network game. HandleHit then skips TakeDamage and
// the push, but goes on to the impact effects.
bool DamagesHere()
{
    if (!g_pActorHost)
        return true;
    return g_pActorHost->GetGameMode() == XActorHost::kSinglePlayer || !g_pActorHost->IsNetworkGame() ||
           g_pActorHost->IsNetworkHost();
}

// The current scene's, read directly: every projectile asks every frame.
XSceneGraph* Graph()
{
    return g_pScene ? g_pScene->GetSceneGraph() : nullptr;
}

// True also promises that GetCollidable() is not null, which HandleHit relies on when it pushes
// the body.
bool IsDynamicBody(const XPlacedObject& object)
{
    const XCollidable* collidable = object.GetCollidable();
    return collidable && collidable->GetBodyKind() == XCollidable::BODY_DYNAMIC;
}

} // namespace

XAmmunition::XAmmunition(const XItemAmmo& definition, bool projectile)
    : m_definition(definition), m_projectileKind(projectile)
{
}

XAmmunition::~XAmmunition()
{
    // Trails the projectile carries finish on their own instead of vanishing with it.
    if (m_projectile) {
        // Gathered into a list first, so that detaching an emitter cannot disturb the walk over
        // the attached objects. This has to happen before DestroyMesh, while the mesh still
        // carries them.
        TArray<XParticleEmitter*> trails;
        for (XPlacedObject* attached : m_projectile->GetAttachedObjects())
            if (auto* emitter = XCast<XParticleEmitter>(attached))
                trails.Add(emitter);
        for (XParticleEmitter* emitter : trails)
            emitter->StopAndDetach();
    }
    DestroyMesh();
    DestroyGuidance();
}

// The guidance object is built inside m_guidanceRoom, a member of the shot, so it is ended by a
// plain destructor call and never by delete. The flag is cleared in the same step, which makes a
// second call harmless.
void XAmmunition::DestroyGuidance()
{
    if (std::exchange(m_hasGuidance, false))
        Guidance()->~XGuidanceSystem();
}

void XAmmunition::DestroyMesh()
{
    if (!m_projectile)
        return;
    // Both links, shot to mesh and mesh to shot, are cut before the mesh goes, so nothing that
    // runs during its destruction can reach the shot through them. A mesh with a parent is
    // destroyed by that parent; only one without is deleted directly.
    XProjectile* mesh = m_projectile;
    m_projectile = nullptr;
    mesh->SetAmmunition(nullptr);
    if (XObjectMgr* parent = mesh->GetParentMgr())
        parent->DestroyChild(mesh);
    else
        delete mesh;
}

// Linear from 1 at the centre to 0 at the edge: distance 3 in a range of 12 gives 0.75. A zero,
// negative or NaN range gives 0 and is never divided by.
float XAmmunition::Falloff(float distance, float range)
{
    if (!(range > 0.0f) || distance >= range)
        return 0.0f;
    return 1.0f - distance / range;
}

// Any number out of range becomes material 0, so the result can be used to look up a hit effect.
int XAmmunition::ClampMaterial(int material) { return (material >= 0 && material < kMaterialCount) ? material : 0; }

// Goes from the most exact source to the coarsest: the struck sub-mesh, then the collision
// object's own type, then the first XMaterial of the object's mesh. The result is not range
// checked here, so callers pass it through ClampMaterial.
int XAmmunition::GetHitMaterial(const XRayHit* hit)
{
    if (!hit || !hit->m_object)
        return 0;
    // The shape's material is the one of the render sub-mesh it was built from.
    if (hit->m_mesh && hit->m_mesh->GetMaterials().GetCount() > 0)
        return int(hit->m_mesh->GetMaterials()[0]->GetShared().GetMaterialType());
    if (const auto* box = XCast<XCollisionObject>(hit->m_object))
        return int(box->GetMaterialType());
    if (const XMeshObject* mesh = hit->m_object->GetMeshObject())
        for (XFileObjectTyped* material : mesh->GetMaterials())
            if (const auto* first = XCast<XMaterial>(material))
                return int(first->GetShared().GetMaterialType());
    return 0;
}

// A null hit stands for a shot that goes off without striking anything, which is then placed where
// the guidance has it.
Vec3 XAmmunition::CurrentPoint(const XRayHit* hit) const
{
    if (hit)
        return hit->m_point;
    return m_hasGuidance ? Guidance()->GetCurrentPosition() : Vec3();
}

float XAmmunition::GetDamage(const Vec3&) const { return m_damage; }
int XAmmunition::GetAmmoType() const { return int(m_definition.GetAmmoType()); }
float XAmmunition::GetArmorRatio() const { return m_definition.GetArmorRatio(); }

// In radius mode the rate shrinks with the distance from the splash centre: a rate of 10 with a
// radius of 4 gives 7.5 at distance 1. m_splashHit is set while ApplySplashDamage runs; when it is
// null the guidance position is the centre.
float XAmmunition::GetResidualRate(const Vec3& point) const
{
    const float rate = m_definition.GetResidualRate();
    if (m_damageMode != DAMAGE_RADIUS)
        return rate;
    return Falloff((CurrentPoint(m_splashHit) - point).Length(), m_definition.GetRadiusRange()) * rate;
}

float XAmmunition::GetResidualDuration() const { return m_definition.GetResidualDuration(); }
bool XAmmunition::ResidualCausesStun() const { return m_definition.ResidualCausesStun(); }
bool XAmmunition::CausesDestruction() const { return m_definition.CausesDestruction(); }
float XAmmunition::GetExplosiveForce() const { return m_definition.GetExplosiveForce(); }
// This and the other guidance queries below answer 0 or false while there is no guidance, because
// the room then holds no object to ask.
float XAmmunition::GetLaunchTime() const { return m_hasGuidance ? Guidance()->GetStartTime() : 0.0f; }
// The answer depends on when it is asked: Impact switches to radius mode just before the splash,
// after HandleHit has dealt the direct damage.
float XAmmunition::GetDamageRange() const { return m_damageMode == DAMAGE_RADIUS ? m_definition.GetRadiusRange() : 0.0f; }
float XAmmunition::GetContagionRange() const { return m_definition.GetContagionRange(); }
int XAmmunition::GetTrajectoryType() const { return m_hasGuidance ? Guidance()->GetTrajectoryType() : 0; }
bool XAmmunition::IsMalfunctioning() const { return m_hasGuidance && Guidance()->IsMalfunctioning(); }
bool XAmmunition::IsCloserThan(float distance) const { return m_hasGuidance && Guidance()->DistanceFromStart() < distance; }

int XAmmunition::GetWeaponSkill() const
{
    // -1 lies outside the skill numbers 0 to 7 used below.
    if (m_counted)
        return -1;
    switch (GetAmmoType()) {
    case AMMO_INSTANT_HIT:
        return 1;
    case AMMO_INSTANT_MULTI_HIT:
        return 2;
    case AMMO_MISSILE:
        // Missiles are split by how they fly: heat-seeking ones have a number of their own.
        // Bullets, plasma and unlisted types share the default 0.
        return GetTrajectoryType() == XGuidanceSystem::HEAT_SEEKING ? 7 : 3;
    case AMMO_ELECTRICITY:
        return 6;
    case AMMO_POISON:
        return 4;
    case AMMO_NAPALM:
        return 5;
    default:
        return 0;
    }
}

// The shooter is held by handle and looked up at each call, so callers have to allow for null.
XCombatant* XAmmunition::ResolveShooter() const { return m_shooter.ResolveAs<XCombatant>(); }

void XAmmunition::CreateGuidanceSystem(int trajectory, float startAngle)
{
    // A negative trajectory asks for the item definition's own, which is what Launch does.
    if (trajectory < 0)
        trajectory = int(m_definition.GetTrajectoryType());
    // Old and new guidance share the same room, so the old one must be destroyed before the new
    // one is built there.
    DestroyGuidance();
    [[maybe_unused]] XGuidanceSystem* made = XGuidanceSystem::Create(m_guidanceRoom, *this, trajectory, startAngle);
    // The kinds derive singly: the base starts the room, where Guidance looks for it.
    assert(made == Guidance());
    m_hasGuidance = true;
}

void XAmmunition::Launch(XCombatant* shooter, const Vec3& origin, const Vec3& target, const XUpgradeValue* damageUpgrade,
                         const XUpgradeValue* secondUpgrade, float, bool)
{
    m_shooter = XObjectHandle::Of(shooter);
    const Vec3 delta = target - origin;
    // The bias keeps the division finite when target and origin coincide; the direction is then
    // zero. Otherwise it comes out very slightly shorter than one.
    const Vec3 direction = delta * (1.0f / (delta.Length() + kNormalizeBias));
    const Vec3 side = shooter ? shooter->GetWorldMatrix().GetRow(0) : Vec3(1.0f, 0.0f, 0.0f);
    // Guidance made before the launch is kept, so a caller can choose another trajectory by
    // calling CreateGuidanceSystem first.
    if (!m_hasGuidance)
        CreateGuidanceSystem(-1, 0.0f);
    Guidance()->Start(origin, direction, side);
    m_damage = m_definition.GetMaximumDamage();
    if (damageUpgrade)
        m_damage = damageUpgrade->ApplyTo(m_damage);
    // Only the presence of the second upgrade matters here, not its value: it frees the shot from
    // charge scaling, so XProjectileAmmo leaves its damage, size and speed unscaled.
    m_chargeExempt = secondUpgrade != nullptr;
}

bool XAmmunition::Update() { return Fly(XGuidanceSystem::Now()); }

bool XAmmunition::RemoveExpired()
{
    // No member is read after Remove, which leaves the manager free to delete the shot there.
    if (g_pAmmunitionMgr)
        g_pAmmunitionMgr->Remove(this);
    return false;
}

// Once the shot has become a thrown body, physics moves the mesh and the guidance follows it, the
// reverse of normal flight.
bool XAmmunition::UpdateDynamic()
{
    if (m_detonationTimer.HasElapsed(m_definition.GetDetonationDelay())) {
        // Copied before Impact, which gets no hit and therefore places its effects at the guidance
        // position. Without this they would appear where the mesh was a frame earlier.
        if (m_projectile)
            Guidance()->SetCurrentPosition(m_projectile->GetPosition());
        Impact(nullptr);
        m_expired = true;
        return false;
    }
    if (m_projectile)
        Guidance()->SetCurrentPosition(m_projectile->GetPosition());
    return false;
}

void XAmmunition::WarnParty()
{
    // Neither the party nor the guidance is checked, so both must exist when this is called.
    g_pParty->WarnIncomingFire(m_projectile, Guidance()->GetCurrentPosition(), m_definition.GetDetectionRadius(),
                               ResolveShooter());
}

// Returns whether the hit counted. FireInstant reads this to decide whether a multi-hit shot goes
// on to its next target.
bool XAmmunition::HandleHit(const XRayHit& hit)
{
    // Stays true for objects that are not placed meshes and on machines that deal no damage, so
    // the shot behaves there as if the hit had counted.
    bool counted = true;
    XCombatant* shooter = ResolveShooter();
    XPlacedObject* object = hit.m_object;
    // Where the local player's shots land goes into the trace log beside their launch.
    if (shooter && object && g_pParty && shooter == g_pParty->GetLocalPlayer())
        TraceMessage("shot %s of %s hit %s at %.3f %.3f %.3f", m_definition.GetName(), shooter->GetName(),
                     object->GetName(), double(hit.m_point.x), double(hit.m_point.y), double(hit.m_point.z));
    if (auto* mesh = dynamic_cast<XPlacedObjectMesh*>(object)) {
        // A projectile is a placed mesh too: its TakeDamage intercepts it.
        if (DamagesHere()) {
            counted = mesh->TakeDamage(this, &hit, 0.0f);
            if (IsDynamicBody(*mesh))
                mesh->GetCollidable()->AddForceAtPosition(Guidance()->GetVelocity(), hit.m_point);
        }
        // When two shots meet both end: the struck one through its mesh's TakeDamage, this one
        // through Expire. The hit counts even if TakeDamage refused it, for example because that
        // projectile was already intercepted.
        if (auto* projectile = dynamic_cast<XProjectile*>(mesh)) {
            if (XAmmunition* other = projectile->GetAmmunition())
                Expire(other, &hit);
            counted = true;
        }
    }
    // A shot that is dynamic on impact turns into a thrown body at its first hit on something
    // other than an actor. It makes no impact at that moment; UpdateDynamic does so when the
    // detonation delay is over.
    if (m_definition.IsDynamicOnImpact() && !m_dynamic) {
        if (XCast<XActorObject>(object)) {
            // It flies on through the actor: that actor takes this impact once.
            m_passedActor = object;
            Impact(&hit);
        } else if (m_projectile) {
            // Steps back from the last position before the hit by twice the mesh's Y scale, 1 unit
            // for a scale of 0.5, so that the body starts clear of the surface it struck.
            const Vec3 back = Guidance()->GetDirection() * (2.0f * m_projectile->GetPlacement().scale.y);
            m_projectile->SetPosition(Guidance()->GetPreviousPosition() - back, false);
            XMaterialTriple material;
            material.restitution = m_definition.GetDynamicRestitution();
            material.dynamicFriction = m_definition.GetDynamicFriction();
            material.staticFriction = m_definition.GetStaticFriction();
            m_projectile->SetThrownMaterial(material, m_definition.GetDynamicCollisionCue(),
                                            m_definition.GetDynamicCollisionThreshold());
            // Handed to the new body so that it carries on with the speed the shot had in flight.
            const Vec3 velocity = Guidance()->GetVelocity();
            m_projectile->CreateCollidable(XPlacedObjectMesh::GROUP_DYNAMIC, true, &velocity);
            m_dynamic = true;
            m_detonationTimer.Start();
        } else {
            // Without a mesh there is nothing for physics to move, so the shot ends here.
            m_expired = true;
        }
    } else if (object != shooter || !object) {
        // Reached by ordinary shots and by ones that are already dynamic. A hit on the shooter
        // makes no impact.
        Impact(&hit);
    }
    return counted;
}

// The item's own name wins, and the scene's default for the material fills in when it is empty.
// Without a scene the empty name comes back, so callers test for that. The member pointer lets
// particles and sounds share this lookup.
const XString& XAmmunition::MaterialHitName(const XHitEffect& record, XString XHitEffect::*name, int material)
{
    XScene* scene = XScene::Current();
    if (!(record.*name).IsEmpty() || !scene)
        return record.*name;
    return scene->GetDefaultHitEffect(material).*name;
}

// Accepts a null or non-emitter object and does nothing with it. A null 'up' leaves the emitter
// turned as it was spawned.
void XAmmunition::OwnHitEmitter(XSceneObject* spawned, const Vec3* up, XPlacedObject* owner)
{
    auto* emitter = XCast<XParticleEmitter>(spawned);
    if (!emitter)
        return;
    if (up)
        emitter->PlaceAlong(emitter->GetPosition(), *up);
    if (owner)
        emitter->SetEffectOwner(owner);
}

void XAmmunition::SpawnHitParticles(const XRayHit* hit)
{
    // Hits on the local player show no particles, though PlayHitSounds still plays their sounds.
    // With no party or local player the comparison fails and the particles appear.
    if (hit && hit->m_object && hit->m_object == (g_pParty ? g_pParty->GetLocalPlayer() : nullptr))
        return;
    const int material = ClampMaterial(GetHitMaterial(hit));
    const XHitEffect& record = m_definition.GetHitEffect(material);
    const int precedent = int(record.particlePrecedent);
    const Vec3 point = CurrentPoint(hit);
    XSceneHost& host = XScene::Host();
    XPlacedObject* owner = hit ? hit->m_object : nullptr;
    // The precedent picks the item's effect, the surface material's or both; with both, two
    // emitters can be spawned at the same point.
    if (precedent == HIT_FX_PRECEDENT_ITEM || precedent == HIT_FX_PRECEDENT_USE_BOTH)
        if (const char* name = m_definition.GetHitParticle()) {
            // Sprays out of the surface it struck.
            const Vec3 up = hit ? hit->m_normal : Vec3{0.0f, 0.0f, 1.0f};
            OwnHitEmitter(host.SpawnParticleEmitter(name, point), &up, owner);
        }
    // Needs a hit, since the material is that of the struck surface; without one the number is
    // merely the fallback 0.
    if ((precedent == HIT_FX_PRECEDENT_MATERIAL || precedent == HIT_FX_PRECEDENT_USE_BOTH) && hit) {
        const XString& name = MaterialHitName(record, &XHitEffect::particleName, material);
        if (!name.IsEmpty())
            OwnHitEmitter(host.SpawnParticleEmitter(name.GetText(), point), nullptr, owner);
    }
}

void XAmmunition::PlayHitSounds(const XRayHit* hit)
{
    const int material = ClampMaterial(GetHitMaterial(hit));
    const XHitEffect& record = m_definition.GetHitEffect(material);
    // Sounds have a precedent of their own, so one material can use the item's particles together
    // with the surface's sound.
    const int precedent = int(record.soundPrecedent);
    XSceneHost& host = XScene::Host();
    // Heard from the hit point; the subwoofer's cue is not positioned.
    const Vec3 point = CurrentPoint(hit);
    if (precedent == HIT_FX_PRECEDENT_ITEM || precedent == HIT_FX_PRECEDENT_USE_BOTH) {
        if (const char* cue = m_definition.GetHitCue())
            host.PlayCueAt(int(kSoundBankSfx), cue, point);
        if (const char* cue = m_definition.GetHitSubwooferCue())
            host.PlayCue(0, cue);
    }
    if ((precedent == HIT_FX_PRECEDENT_MATERIAL || precedent == HIT_FX_PRECEDENT_USE_BOTH) && hit) {
        const XString& name = MaterialHitName(record, &XHitEffect::soundName, material);
        if (!name.IsEmpty())
            host.PlayCueAt(int(kSoundBankSfx), name.GetText(), point);
    }
}

// A null hit means the shot went off without striking anything, as when the detonation timer runs
// out. It then leaves no decal and has no impact effect on the camera, but still gets its light
// and splash damage.
void XAmmunition::Impact(const XRayHit* hit)
{
    SpawnHitParticles(hit);
    PlayHitSounds(hit);
    if (hit && g_pAmmunitionMgr)
        g_pAmmunitionMgr->PlaceHitDecal(*hit, *this);
    if (m_definition.CreatesImpactLight())
        if (XScene* scene = XScene::Current()) {
            auto* light = new XLight();
            scene->GetWorldSpawnMgr().AddChild(light);
            m_definition.SetupImpactLight(*light, XPlacement(CurrentPoint(hit)));
        }
    if (m_definition.GetRadiusDamage() > 0.0f) {
        // Must come before the splash: the targets ask for damage, range and residual rate while
        // it runs, and those answers follow the mode.
        m_damageMode = DAMAGE_RADIUS;
        ApplySplashDamage(hit, true);
    }
    if (const char* effect = m_definition.GetImpactEffectName())
        if (hit && XScene::Host().HasCurrentCamera())
            XScene::Host().ApplyImpactEffect(effect, hit->m_point);
}

namespace {

struct SplashPass {
    XAmmunition* shot;
    TArray<XPlacedObjectMesh*>* targets;
};

bool CollectSplashTarget(XSceneObject* object, void* userData)
{
    if (auto* mesh = dynamic_cast<XPlacedObjectMesh*>(object))
        static_cast<SplashPass*>(userData)->targets->Add(mesh);
    return false;
}

} // namespace

void XAmmunition::ApplySplashDamage(const XRayHit* hit, bool includeParty)
{
    if (!hit && !m_projectile && !m_hasGuidance)
        return;
    // The struck point is the most exact centre, then the mesh, which physics may have moved, then
    // the guidance.
    const Vec3 centre = hit ? hit->m_point : (m_projectile ? m_projectile->GetPosition() : Guidance()->GetCurrentPosition());
    // Expire starts a splash in intercept mode, which has its own range; Impact starts one in
    // radius mode.
    const float range = m_damageMode == DAMAGE_RADIUS ? m_definition.GetRadiusRange() : m_definition.GetInterceptRange();
    // Shared with ApplySplashDamageTo and GetResidualRate for the length of this call. It points
    // at the caller's hit, so it is cleared again at the end and must not be kept.
    m_splashHit = hit;
    // Collected first: damage may destroy or spawn objects while the walk runs.
    TArray<XPlacedObjectMesh*> targets;
    SplashPass pass{this, &targets};
    if (XScene* scene = XScene::Current())
        scene->ForEachObject(&CollectSplashTarget, &pass, WALK_CURRENT_AREA | WALK_SPAWNED | (includeParty ? WALK_PARTY : 0u),
                             TypeId::XPlacedObjectMesh);
    // With no scene to walk, the party members are added directly.
    if (includeParty && g_pParty && !XScene::Current())
        for (XCombatant* member : g_pParty->GetMembers())
            targets.Add(member);
    for (int i = 0; i < targets.GetCount(); ++i) {
        XPlacedObjectMesh* target = targets[i];
        bool duplicate = false;
        // An object listed twice is damaged only once, at its first place in the list.
        for (int j = 0; j < i && !duplicate; ++j)
            duplicate = targets[j] == target;
        if (!duplicate)
            ApplySplashDamageTo(*target, centre, range);
    }
    m_splashHit = nullptr;
}

bool XAmmunition::ApplySplashDamageTo(XPlacedObjectMesh& object, const Vec3& centre, float range)
{
    // The shooter is spared by his own splash, projectiles are left out, and the object struck
    // directly has already been through HandleHit.
    if (&object == ResolveShooter() || dynamic_cast<XProjectile*>(&object) || (m_splashHit && m_splashHit->m_object == &object))
        return false;
    auto* actor = XCast<XActorObject>(&object);
    const bool dynamicBody = IsDynamicBody(object);
    // Only actors, dynamic bodies and objects with destructible parts can be affected; the rest
    // are dropped before the costlier sight test.
    if (!actor && !dynamicBody && !object.HasDestructibles())
        return false;
    const Vec3 position = object.GetPosition();
    // Compares squares to avoid a root. The edge itself is outside, in keeping with Falloff, which
    // is 0 there.
    if (DistanceSquared(position, centre) >= range * range)
        return false;
    if (XSceneGraph* graph = Graph()) {
        // Both ends of the sight line are normally raised by half a unit, so a burst at ground
        // level is not blocked by the ground it lies on.
        const Vec3 aim = centre + Vec3(0.0f, 0.0f, 0.5f);
        XLineOfSightFilter filter;
        // The target is left out of the ray, otherwise its own body would block the view to it.
        filter.ignored = &object;
        filter.groupMask = kSplashSightMask;
        bool clear;
        // For a humanoid either of two points in view is enough, so partial cover does not shield
        // it. Without a scene graph there is no sight test and the splash reaches every target in
        // range.
        if (auto* humanoid = XCast<XHumanoid>(&object))
            clear = graph->RayCastBetween(humanoid->GetTargetPoint(), aim, filter, nullptr) ||
                    graph->RayCastBetween(humanoid->GetTargetBonePosition(), aim, filter, nullptr);
        else
            clear = graph->RayCastBetween(position + Vec3(0.0f, 0.0f, 0.5f), aim, filter, nullptr);
        if (!clear)
            return false;
    }
    object.TakeDamage(this, m_splashHit, 0.0f);
    // The push divides by the radius range in either mode; without a range there is none.
    const float radiusRange = m_definition.GetRadiusRange();
    // The collidable is asked for again because dynamicBody was read before TakeDamage, which can
    // change the object.
    if (dynamicBody && radiusRange > 0.0f && object.GetCollidable()) {
        const Vec3 away = position - centre;
        const float distance = away.Length();
        const float force = m_definition.GetExplosiveForce() * distance * distance / radiusRange;
        object.GetCollidable()->AddForce(away * (force / (distance + kNormalizeBias)));
    }
    return false;
}

// ---- projectile shots

float XProjectileAmmo::ChargeFraction(float seconds, float growthTime)
{
    // Without a growth time the shot counts as fully charged at once. Otherwise the time is
    // clamped: with a growth time of 2, holding for 0.5 gives 0.25 and holding for 3 gives 1.
    if (!(growthTime > 0.0f))
        return 1.0f;
    const float charge = seconds < 0.0f ? 0.0f : (seconds > growthTime ? growthTime : seconds);
    return charge / growthTime;
}

float XProjectileAmmo::GetDamage(const Vec3& point) const
{
    // Measured from the guidance position, so that has to be up to date before a splash is dealt.
    const float d = (m_hasGuidance ? (Guidance()->GetCurrentPosition() - point).Length() : 0.0f);
    if (m_damageMode == DAMAGE_RADIUS)
        return Falloff(d, m_definition.GetRadiusRange()) * m_definition.GetRadiusDamage() * m_fade;
    // Intercept damage depends on distance alone; neither fading nor charge reduces it.
    if (m_damageMode == DAMAGE_INTERCEPT)
        return Falloff(d, m_definition.GetInterceptRange()) * m_definition.GetInterceptDamage();
    float r = m_fade * m_damage;
    // A quarter of the damage is guaranteed and the charge earns the rest: a damage of 40 gives 10
    // with no charge, 25 at half charge and 40 at full.
    if (m_definition.IsChargeCapable() && !m_chargeExempt)
        r = m_chargeFraction * r * 0.75f + r * 0.25f;
    return r;
}

float XProjectileAmmo::GetDamageRange() const
{
    if (m_damageMode == DAMAGE_INTERCEPT)
        return m_definition.GetInterceptRange();
    return XAmmunition::GetDamageRange();
}

void XProjectileAmmo::Launch(XCombatant* shooter, const Vec3& origin, const Vec3& target, const XUpgradeValue* damageUpgrade,
                             const XUpgradeValue* secondUpgrade, float chargeSeconds, bool tracer)
{
    // Comes first because it creates the guidance and sets m_damage and m_chargeExempt, which the
    // lines below read.
    XAmmunition::Launch(shooter, origin, target, damageUpgrade, secondUpgrade, chargeSeconds, tracer);
    const bool charged = m_definition.IsChargeCapable() && !m_chargeExempt;
    float size = 1.0f;
    if (charged) {
        m_chargeFraction = ChargeFraction(chargeSeconds, m_definition.GetChargeGrowthTime());
        // Goes evenly from the minimum to the maximum size: with sizes 1 and 3, half a charge
        // gives 2.
        size = m_definition.GetChargeMinimumSize() +
               (m_definition.GetChargeMaximumSize() - m_definition.GetChargeMinimumSize()) * m_chargeFraction;
    }
    const char* meshName = m_definition.GetRtgName();
    XScene* scene = XScene::Current();
    // The mesh is optional. Without a mesh name or a scene the shot flies unseen, which is why the
    // rest of the code checks m_projectile before using it.
    if (meshName && *meshName && scene) {
        m_projectile = new XProjectile(this);
        scene->GetWorldSpawnMgr().AddChild(m_projectile);
        // Placing restores every trait's default, so it comes once and first: a charged
        // shot's mesh grows with the charge, and the mesh name follows.
        XPlacement placement(Guidance()->GetCurrentPosition());
        TurnToward(placement, target - Guidance()->GetCurrentPosition());
        if (charged) {
            placement.scale = placement.scale * size;
            placement.UpdateMatrix();
        }
        m_projectile->SetPlacementOrDefault(&placement);
        m_projectile->SetMeshName(meshName);
        m_projectile->SetName(m_definition.GetName());
        // A mesh that moves: its bodies are kinematic and follow it, and it takes no lightmap.
        m_projectile->SetMoveable(true);
        m_projectile->Activate();
        m_projectile->SetVisible(false, true);
        LightShotMesh(*m_projectile);
        if (const char* cue = m_definition.GetInFlightCue())
            m_projectile->PlayCueOnEmitter(int(kSoundBankSfx), cue);
    }
    if (charged) {
        const float speed = Guidance()->GetSpeed();
        // Charge slows the shot by up to 85 percent: a speed of 100 becomes 57.5 at half charge
        // and 15 at full.
        Guidance()->SetSpeed(speed - speed * m_chargeFraction * 0.85f);
    }
    // Shots that are dynamic on impact get no body yet; HandleHit creates it when they strike.
    if (m_projectile && !m_definition.IsDynamicOnImpact())
        m_projectile->CreateCollidable(0, false, nullptr);
}

void XProjectileAmmo::UpdateDissipation(float rate)
{
    // Zero means the fade has not begun. Until the shot reaches its maximum range it keeps full
    // strength; the frame that reaches it only records the start time and starts the mesh fading.
    if (m_fadeStart == 0.0f) {
        if (Guidance()->DistanceFromStart() < Guidance()->GetMaximumRange()) {
            m_fade = 1.0f;
            return;
        }
        m_fadeStart = Guidance()->GetLastUpdateTime();
        if (m_projectile) {
            m_projectile->SetFading();
            m_projectile->GetFadeState().Start(false, rate, false);
        }
        return;
    }
    // Despite its name, 'rate' is the length of the fade: with 2, the strength is 0.75 after 0.5.
    // GetDamage multiplies by this value, so a fading shot also hits more weakly.
    m_fade = 1.0f - (Guidance()->GetLastUpdateTime() - m_fadeStart) / rate;
    if (std::fabs(m_fade) <= 0.01f)
        m_expired = true;
}

bool XProjectileAmmo::Update() { return Frame(XGuidanceSystem::Now()); }

// Tests the whole stretch covered since the previous position, not just the present point, so a
// fast shot cannot jump over a thin object between two frames.
void XProjectileAmmo::TestFlightSegment()
{
    XSceneGraph* graph = Graph();
    if (!graph)
        return;
    XRayFilter filter;
    filter.ignored = m_projectile;
    filter.groupMask = kShotMask;
    XRayHit hit;
    // Leaves out the shooter and the actor a dynamic shot has already passed through, which would
    // otherwise be struck again on the next frames.
    if (graph->RaycastSegmentClosest(Guidance()->GetPreviousPosition(), Guidance()->GetCurrentPosition(), filter, &hit) &&
        hit.m_object && hit.m_object != ResolveShooter() && hit.m_object != m_passedActor) {
        HandleHit(hit);
        // A shot that is dynamic on impact lives on after the hit, either bouncing as a thrown
        // body or flying on through an actor.
        if (!m_definition.IsDynamicOnImpact())
            m_expired = true;
    }
}

void XProjectileAmmo::Expire(XAmmunition* other, const XRayHit*)
{
    // A thrown body waiting for its timer goes off early with its normal impact. Any other shot
    // gets the intercept effects, score and damage instead.
    if (m_dynamic && m_detonationTimer.IsRunning()) {
        Impact(nullptr);
    } else {
        const Vec3 point = m_projectile ? m_projectile->GetPosition() : Guidance()->GetCurrentPosition();
        XSceneHost& host = XScene::Host();
        if (const char* particle = m_definition.GetInterceptParticle())
            host.SpawnParticleEmitter(particle, point);
        XGunPlayer* player = g_pParty ? dynamic_cast<XGunPlayer*>(g_pParty->GetLocalPlayer()) : nullptr;
        if (player)
            player->AddScore(XGunPlayer::kInterceptScoreCategory, m_definition.GetInterceptPoints(), false);
        if (const char* particle = m_definition.GetInterceptScoreParticle(1))
            host.SpawnParticleEmitter(particle, point);
        // The first score particle appears at every intercept; multiplier level 1 adds number 2
        // and level 2 adds number 3. Without a local player the level counts as 0.
        const int multiplier = player ? player->GetScoreMultiplierLevel() : 0;
        if (multiplier == 1 || multiplier == 2)
            if (const char* particle = m_definition.GetInterceptScoreParticle(multiplier + 1))
                host.SpawnParticleEmitter(particle, point);
        if (const char* cue = m_definition.GetInterceptCue()) {
            if (m_projectile)
                m_projectile->PlayCueOnEmitter(int(kSoundBankSfx), cue);
            else
                host.PlayCueAt(int(kSoundBankSfx), cue, point);
        }
        if (m_definition.GetInterceptDamage() > 0.0f) {
            // Set before the splash so that range and damage are the intercept ones. The party is
            // not added to the targets.
            m_damageMode = DAMAGE_INTERCEPT;
            ApplySplashDamage(nullptr, false);
        }
        if (other)
            if (XCombatant* shooter = other->ResolveShooter())
                shooter->OnShotExpired(other->GetProjectile());
    }
    m_expired = true;
}

// ---- instant shots

float XNonProjectileAmmo::TracerScale(float length, float radius, float scale)
{
    const float extent = 2.0f * radius * scale;
    // Catches a zero, negative, NaN or infinite extent. The 0 returned tells CreateTracer that the
    // mesh cannot be stretched; a length of 20 over a radius of 2 at scale 1 gives 5.
    if (!(extent > 0.0f) || !std::isfinite(extent))
        return 0.0f;
    return length / extent;
}

void XNonProjectileAmmo::Launch(XCombatant* shooter, const Vec3& origin, const Vec3& target, const XUpgradeValue* damageUpgrade,
                                const XUpgradeValue* secondUpgrade, float chargeSeconds, bool tracer)
{
    XAmmunition::Launch(shooter, origin, target, damageUpgrade, secondUpgrade, chargeSeconds, tracer);
    // Kept for FireInstant, which decides about the tracer only once the length of the shot is
    // known.
    m_tracer = tracer;
}

bool XNonProjectileAmmo::Update() { return Frame(XGuidanceSystem::Now()); }

void XNonProjectileAmmo::UpdateTracer()
{
    const float duration = m_definition.GetTracerDuration();
    const float fadeOut = m_definition.GetTracerFadeOutTime();
    // The end is tested before the fade, so a long frame that passes both goes straight to expiry.
    // With a duration of 0.5 and a fade-out of 0.2, fading starts at 0.3.
    if (m_tracerTimer.HasElapsed(duration)) {
        m_tracerTimer.Reset();
        m_expired = true;
    } else if (!m_tracerFading && m_tracerTimer.HasElapsed(duration - fadeOut)) {
        m_tracerFading = true;
        if (m_projectile) {
            m_projectile->SetFading();
            m_projectile->GetFadeState().Start(false, fadeOut, false);
        }
    }
}

// Settles the whole shot with one ray along the guidance's current segment. Only a single-hit shot
// with a tracer outlives this call.
void XNonProjectileAmmo::FireInstant()
{
    XSceneGraph* graph = Graph();
    const Vec3 from = Guidance()->GetPreviousPosition();
    const Vec3 to = Guidance()->GetCurrentPosition();
    XRayFilter filter;
    filter.groupMask = kShotMask;
    if (GetAmmoType() == AMMO_INSTANT_HIT) {
        XRayHit hit;
        // Full length of the flight unless something is struck; the hit then shortens it, so the
        // tracer stops at the target.
        float length = (to - Guidance()->GetStartPoint()).Length();
        if (graph && graph->RaycastSegmentClosest(from, to, filter, &hit) && hit.m_object) {
            length = (hit.m_point - Guidance()->GetStartPoint()).Length();
            HandleHit(hit);
        }
        const char* meshName = m_definition.GetRtgName();
        // With a tracer the shot stays alive until UpdateTracer ends it.
        if (m_tracer && meshName && *meshName && XScene::Current())
            CreateTracer(length);
        else
            m_expired = true;
        return;
    }
    if (GetAmmoType() == AMMO_INSTANT_MULTI_HIT && graph) {
        TArray<XRayHit> hits;
        graph->RaycastSegment(from, to, filter, hits);
        for (int i = 0; i < hits.GetCount() && !m_expired; ++i) {
            const XRayHit hit = hits[i];
            if (!hit.m_object)
                continue;
            // Looked up before HandleHit, since the damage may destroy the object. A hologram is
            // hit and then stops the shot, as does a hit that did not count.
            const bool hologram = DynamicCast(hit.m_object, TypeId::XHologram) != nullptr;
            if (!HandleHit(hit) || hologram)
                break;
        }
    }
    m_expired = true;
}

void XNonProjectileAmmo::CreateTracer(float length)
{
    XScene* scene = XScene::Current();
    // The scene is not checked here: FireInstant has already made sure there is one.
    m_projectile = new XProjectile(this);
    scene->GetWorldSpawnMgr().AddChild(m_projectile);
    // Placing restores every trait's default: the mesh name comes after.
    XPlacement placement(Guidance()->GetStartPoint() + Guidance()->GetStartDirection());
    TurnToward(placement, Guidance()->GetCurrentPosition() - placement.GetPosition());
    m_projectile->SetPlacementOrDefault(&placement);
    m_projectile->SetMeshName(m_definition.GetRtgName());
    m_projectile->SetName(m_definition.GetName());
    m_projectile->Activate();
    LightShotMesh(*m_projectile);
    // Can be measured only now that the mesh has its name and is active. A missing mesh counts as
    // radius 0 and ends in the no-tracer case below.
    const XMeshObject* mesh = m_projectile->GetMeshObject();
    const float radius = mesh ? mesh->GetShared().GetBoundingSphere().radius : 0.0f;
    const float scaleY = TracerScale(length, radius, placement.scale.y);
    if (!(scaleY > 0.0f)) {
        // A mesh without extent cannot be stretched: no tracer.
        m_expired = true;
        return;
    }
    // Only Y, the mesh's length, is stretched, so the tracer keeps its thickness.
    placement.scale = Vec3(1.0f, scaleY, 1.0f);
    placement.UpdateMatrix();
    m_projectile->SetPlacementOrDefault(&placement);
    // Started last, so the tracer's time runs only once it has its final size.
    m_tracerTimer.Start();
}

// ---- the projectile mesh

bool XProjectile::TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float)
{
    auto* shot = dynamic_cast<XAmmunition*>(source);
    // Refuses a second intercept, damage that does not come from an XAmmunition, the mesh's own
    // shot, and a mesh whose shot has already let go of it.
    if (m_intercepted || !shot || shot == m_ammunition || !m_ammunition)
        return false;
    // Ends the shot this mesh belongs to; the mesh itself stays until that shot destroys it.
    m_ammunition->Expire(shot, hit);
    m_intercepted = true;
    return true;
}
