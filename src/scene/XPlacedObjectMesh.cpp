/*
 * Gives a placed object its mesh instance, the animation controller and collidable built on it,
 * and the destructibles that take its damage. SetMeshInstance, Activate and Deactivate build and
 * tear these down; the collidable and controller go before the instance they use. In a frame,
 * Update steps the animation, then the base class, the fade timer and the destructibles;
 * PostUpdate takes over a dynamic body's pose and saves the position for the next Update. Damage
 * enters through TakeDamage and runs the destructibles' rules, which may remove the object itself.
 * Messages come in through OnMeshMessage.
 */
#include "scene/XPlacedObjectMesh.h"

#include "scene/XSpawnRequester.h"

#include "anim/XAnimController.h"
#include "anim/XAnimControllerComplex.h"
#include "anim/XRayHit.h"
#include "anim/XSkeleton.h"
#include "core/XEngineClocks.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneStates.h"
#include "objects/XSpawnSetup.h"
#include "physics/XSceneGraph.h"
#include "platform/anim/AnimModelFile.h"
#include "platform/anim/AnimModelInstance.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshTable.h"
#include "scene/XAttachment.h"
#include "scene/XCollisionObject.h"
#include "scene/XFootfallEffect.h"
#include "scene/XSceneHost.h"
#include "scene/XSceneMeshView.h"
#include "scene/XSceneWin32.h"
#include "scene/XTargetObject.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The sound bank placed objects play their effects from ("SFX").
constexpr int kEffectsBank = 3;

// The argument is cast without a check, so call this just for messages that CarriesText accepts. A
// null argument reads as empty text.
const char* PayloadOf(const XSceneEvent& event)
{
    const auto* text = static_cast<const XString*>(event.argument);
    return text ? text->GetText() : "";
}

// The sequence and script messages whose argument is text; others carry a number or nothing
// (a popped state's number, say), which must never be read as a string.
bool CarriesText(int message)
{
    switch (message) {
    case MESSAGE_PLAY_SEQUENCE:
    case MESSAGE_SEQUENCE_PLAY_SOUND:
    case MESSAGE_SEQUENCE_FOOTFALL:
    case MESSAGE_OBJ_CALL_SCRIPT:
    case MESSAGE_IMPACT_EFFECT:
    case MESSAGE_RUMBLE_LEFT:
    case MESSAGE_RUMBLE_RIGHT:
        return true;
    default:
        return false;
    }
}

}  // namespace

XPlacedObjectMesh::XPlacedObjectMesh()
{
    SetTraitDefaults();
}

XPlacedObjectMesh::~XPlacedObjectMesh()
{
    // Both were built on m_meshInstance, so they are let go here while that instance still exists.
    m_collidable.Release();
    m_controller.Reset();
    // The scene's list of reachable meshes must not keep this one.
    NoteTreeChanged();
}

const XTraitAttributeLink& XPlacedObjectMesh::ClassTraits()
{
    using C = XPlacedObjectMesh;
    // Built once, at the first call, and chained to the traits of XPlacedObject. Each entry ties a
    // trait's name to the member that holds it, with a default where one is given.
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TDefaultTraitAttributes{"Model.Name", &C::m_modelName, nullptr},
        TDefaultTraitAttributes{"Model.Instantiated From Template", &C::m_templateName, nullptr},
        XboolTraitAttribute{"Model.Ignore Template Updates", &C::m_ignoreTemplateUpdates, false},
        XboolTraitAttribute{"AI.Has Behavior", &C::m_hasBehavior, false},
        XboolTraitAttribute{"AI.Level Critical", &C::m_levelCritical, false},
        TDefaultTraitAttributes{"Animation.Sequence.Start", &C::m_startSequence, "(Move)(Idle)"},
        TDefaultTraitAttributes{"Animation.Ease In Time", &C::m_easeInTime, 0.0f},
        XboolTraitAttribute{"Animation.Use Random Start Position", &C::m_randomStart, false},
        TDefaultTraitAttributes{"Animation.Random Rate Modifier", &C::m_randomRate, 0.0f},
        TDefaultTraitAttributes{"Physics.Friction.Static", &C::m_staticFriction, 4.0f},
        TDefaultTraitAttributes{"Physics.Friction.Restitution", &C::m_restitution, 0.0f},
        TDefaultTraitAttributes{"Physics.Friction.Dynamic", &C::m_dynamicFriction, 3.0f},
        XboolTraitAttribute{"Physics.Dynamic", &C::m_dynamic, false},
        TDefaultTraitAttributes{"Physics.Dynamic Collision Sound.Cue Name", &C::m_collisionCue, nullptr},
        TDefaultTraitAttributes{"Physics.Dynamic Collision Sound.Force Threshold", &C::m_collisionCueThreshold, 0.0f},
        XboolTraitAttribute{"Collision.Enable", &C::m_collisionEnable, true},
        XboolTraitAttribute{"Collision.Does Not Generate Waypoints", &C::m_noWaypoints, false},
        XboolTraitAttribute{"Render.Ignore Occluders", &C::m_ignoreOccluders, false},
        XEnumTraitAttribute{"Collidable.Shape", &C::m_collidableShape, EShapeType(0)},
        XPlacementTraitAttribute{"Collidable.Placement", &C::m_collidablePlacement},
        TListTraitAttributes{"Destructibles", &C::m_destructibles},
    };
    return traits.Link();
}

// One handler is registered for any state, so the mesh messages work whatever state the object is
// in.
QDV_EVENT_TABLE(XPlacedObjectMesh, XPlacedObjectLit,
    QDV_ON_STATE(STATE_ANY_STATE, &XPlacedObjectMesh::OnMeshMessage))

// --- spawning and the mesh instance ---

bool XPlacedObjectMesh::InitSpawn(const XSpawnSetup& setup)
{
    const XMeshObject* mesh = XCast<XMeshObject>(setup.definition);
    if (!mesh)
        return false;
    SetName(mesh->GetName());
    InitSpawned(setup.definition, setup.placement, true);
    return true;
}

void XPlacedObjectMesh::InitSpawned(XFileObjectTyped* definition, const XPlacement* placement, bool applyTemplate)
{
    // The placement is set even when the definition turns out to be no mesh. After that the order
    // matters: ApplyTemplate saves and puts back the model name it finds, so the name must be in
    // place before it, and the instance is cloned last.
    SetPlacementOrDefault(placement);
    const XMeshObject* mesh = XCast<XMeshObject>(definition);
    if (!mesh)
        return;
    m_modelName = mesh->GetName();
    // A spawned mesh takes what the scene's template of that mesh says (its physics, its
    // collision, its scale).
    if (applyTemplate && g_pScene)
        if (const auto* templ = XCast<XPlacedObject>(g_pScene->FindTemplate(mesh->GetName())))
            ApplyTemplate(*templ, true);
    SetMeshInstance(mesh->Clone());
    // A mesh whose animations carry it along walks: it moves by them and keeps to the ground.
    if (mesh->GetShared().GetRootMotionCount() > 0) {
        SetMoveable(true);
        m_terrainLock = true;
        SetTerrainLockState(true);
    }
}

void XPlacedObjectMesh::RefreshMesh()
{
    const char* name = m_modelName.Get().GetText();
    // An unknown name drops the instance unless the instance itself bears that name, compared
    // without regard to case: holding "Crate", an unknown "Barrel" drops it and an unknown "crate"
    // keeps it. A known mesh is cloned unless the instance already uses the same shared data, so
    // calling this again costs no rebuild.
    const XMeshObject* found = XMeshTable::FindMeshObject(name);
    if (!found) {
        if (m_meshInstance && strcasecmp(m_meshInstance->GetName(), name) != 0)
            SetMeshInstance(nullptr);
        return;
    }
    if (m_meshInstance && &m_meshInstance->GetShared() == &found->GetShared())
        return;
    SetMeshInstance(found->Clone());
}

void XPlacedObjectMesh::ApplyTemplate(const XPlacedObject& templ, bool takeScale)
{
    // Copies taken by value, because CopyAndNotify writes the template's traits over this object's
    // own. The object thus keeps its model and its place in the scene.
    const XString name = m_modelName.Get();
    const XPlacement placement = GetPlacement();
    CopyAndNotify(templ);
    m_modelName = name;
    m_placement = placement;
    // Only the scale is taken from the template's placement; position and rotation stay the
    // object's own. The placement is then updated for the new scale.
    if (takeScale) {
        m_placement.Get().scale = templ.GetPlacement().scale;
        UpdatePlacement(false);
    }
}

void XPlacedObjectMesh::SetMeshInstance(XMeshObject* instance)
{
    // The old collidable and controller refer to the old instance and must go before it is
    // replaced. The visibility list matches the old sub-meshes by index, so it is emptied too. A
    // null instance stops after this teardown.
    m_collidable.Release();
    m_controller.Reset();
    m_meshInstance.Reset(instance);
    m_subMeshVisibility.RemoveAll();
    if (!instance)
        return;
    RememberSubMeshVisibility();
    // CreateAnimController reads m_meshInstance, so the new instance must already be stored.
    m_controller.Reset(CreateAnimController());
    if (XSkeleton* skeleton = instance->GetSkeleton())
        skeleton->AttachOwner(this);
}

void XPlacedObjectMesh::RememberSubMeshVisibility()
{
    TArray<XFileObjectTyped*> subMeshes;
    m_meshInstance->GetAllSubMeshes(subMeshes);
    for (XFileObjectTyped* object : subMeshes) {
        const XMesh* mesh = XCast<XMesh>(object);
        // An object that is not an XMesh still gets an entry, 0, so that index i means the same
        // sub-mesh here and in RestoreSubMeshVisibility.
        m_subMeshVisibility.Add(mesh && mesh->IsVisible() ? 1 : 0);
    }
}

void XPlacedObjectMesh::RestoreSubMeshVisibility()
{
    if (!m_meshInstance)
        return;
    TArray<XFileObjectTyped*> subMeshes;
    m_meshInstance->GetAllSubMeshes(subMeshes);
    for (int i = 0; i < subMeshes.GetCount() && i < m_subMeshVisibility.GetCount(); ++i)
        if (XMesh* mesh = XCast<XMesh>(subMeshes[i]))
            mesh->SetVisible(m_subMeshVisibility[i] != 0);
}

bool XPlacedObjectMesh::SetSubmeshVisible(const char* name, bool visible)
{
    if (!m_meshInstance || !name)
        return false;
    XMesh* mesh = XCast<XMesh>(m_meshInstance->FindSubMesh(name, true));
    if (!mesh)
        return false;
    // The change is not noted in m_subMeshVisibility, so the next Reset brings back the visibility
    // the sub-mesh had when the instance was set.
    mesh->SetVisible(visible);
    return true;
}

// --- the object model ---

void XPlacedObjectMesh::AddFrameState(XFrameHasher& hasher) const
{
    XPlacedObjectLit::AddFrameState(hasher);
    // The flag goes in ahead of the position, so an object without a body hashes differently from
    // one whose body stands at the origin. The destructibles follow in list order, which therefore
    // affects the hash.
    hasher.AddI32(m_collidable ? 1 : 0);
    if (m_collidable) {
        const Vec3 position = m_collidable->GetPosition();
        for (float value : {position.x, position.y, position.z})
            hasher.AddFloat(value);
    }
    for (const TAutoPtr<XDestructible>& destructible : m_destructibles.Get())
        destructible->AddFrameState(hasher);
}

void XPlacedObjectMesh::Activate()
{
    // Without a model name nothing is activated, not even the base class; the same holds below
    // when the mesh cannot be found.
    if (m_modelName.Get().IsEmpty())
        return;
    // Humanoids open their scripts themselves; attached objects have none of their own.
    if (!DynamicCast(this, TypeId::XHumanoid) && !GetParent())
        InitScript(false);
    if (!m_meshInstance)
        RefreshMesh();
    if (!m_meshInstance)
        return;
    XPlacedObjectLit::Activate();
    CreateMeshAttachments();
    // The body has to exist before ResetMotion, which places a dynamic one at the object's world
    // matrix. The zero group, false and null ask for the object's own settings without an
    // override.
    CreateCollidable(0, false, nullptr);
    for (const TAutoPtr<XDestructible>& destructible : m_destructibles.Get())
        destructible->Preload();
    ResetMotion();
    PlayIdleAnimation();
}

void XPlacedObjectMesh::Deactivate()
{
    XPlacedObjectLit::Deactivate();
    // The model name survives, so a later Activate can fetch the mesh again through RefreshMesh.
    ReleaseCollidable();
    m_controller.Reset();
    m_meshInstance.Reset();
    m_subMeshVisibility.RemoveAll();
}

void XPlacedObjectMesh::ResolveLinks()
{
    XPlacedObjectLit::ResolveLinks();
    // Just the object that has a name but still no instance goes on: its mesh is looked up once
    // more, and the idle animation starts if it is found.
    if (m_meshInstance || m_modelName.Get().IsEmpty())
        return;
    RefreshMesh();
    if (m_meshInstance)
        PlayIdleAnimation();
}

bool XPlacedObjectMesh::TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount)
{
    // A hidden object takes no damage, and the shooter is not told of a hit.
    if (!IsVisible())
        return false;
    if (source) {
        if (g_pObjectRegistry) {
            if (auto* shooter = XCast<XTargetObject>(g_pObjectRegistry->Resolve(source->GetShooter())))
                shooter->OnHitTarget(this, source);
        }
        // With a source the passed amount is replaced by what the source deals at this position;
        // without one the caller's amount stands. The shooter has been told by now, whether or not
        // a destructible takes the damage.
        amount = source->GetDamage(GetPosition());
    }
    return ApplyDestructibleDamage(source, hit, amount);
}

// Takes the damage off the health of each destructible the hit applies to and triggers the rules
// whose threshold is reached. The result starts as whether there are destructibles at all, and
// turns false when a damaged one that blocks AI damage still has an unspent rule, even if that
// rule does not fire.
bool XPlacedObjectMesh::ApplyDestructibleDamage(XAmmunitionBase* source, const XRayHit* hit, float amount)
{
    const char* hitSubMesh = hit && hit->m_mesh ? hit->m_mesh->GetName() : "";
    bool result = HasDestructibles();
    float damage = amount;
    // Taken before the loop, while the object surely exists. Once a rule has run, this handle is
    // what tells whether any member may still be touched.
    const XObjectHandle self = XObjectHandle::Of(this);
    for (const TAutoPtr<XDestructible>& destructible : m_destructibles.Get()) {
        if (!destructible->IsDestructible())
            continue;
        // The shot is asked first: without one (a splash) the entry's flag need not be read.
        if (source && !source->CausesDestruction() && !destructible->NonDestructibleAmmoCanDestroy() &&
            !DynamicCast(this, TypeId::XCombatant))
            continue;
        // An empty name guards the whole object. With a hit, a named entry takes damage just from
        // its own sub-mesh, and case counts; without a hit, as in a splash, names are not compared
        // and named entries are damaged too.
        const char* guarded = destructible->GetSubmesh();
        if (hit && guarded[0] != '\0' && std::strcmp(guarded, hitSubMesh) != 0)
            continue;
        for (const TAutoPtr<XDestructibleModifier>& modifier : destructible->GetModifiers())
            damage *= modifier->GetDamageFactor(this, source, hit);
        // Written as a negation so that a damage that is not a number is skipped along with zero
        // and negative ones, and health cannot rise here.
        if (!(damage > 0.0f))
            continue;
        destructible->SetHealth(destructible->GetHealth() - damage);
        for (const TAutoPtr<XDestructibleRule>& rule : destructible->GetRules()) {
            if (rule->IsSpent())
                continue;
            if (destructible->BlocksAiDamage())
                result = false;
            // A rule fires at its threshold or below. With threshold 50 and health 100, a hit of
            // 40 leaves 60 and nothing happens; a further 10 leaves 50, which is no longer above
            // the threshold, and the rule fires if it accepts the ammunition.
            if (static_cast<float>(rule->GetThreshold()) < destructible->GetHealth() || !rule->AcceptsAmmo(source))
                continue;
            // Marked before Trigger, so that if the rule's actions lead back here the rule already
            // counts as spent.
            if (rule->IsTriggerOnce())
                rule->SetSpent(true);
            XMesh* subMesh = nullptr;
            if (guarded[0] != '\0' && hitSubMesh[0] != '\0' && m_meshInstance)
                subMesh = XCast<XMesh>(m_meshInstance->FindSubMesh(guarded, false));
            rule->Trigger(this, subMesh, hit, source);
            // An action may have removed the object (a script); nothing of it is left to hit.
            if (g_pObjectRegistry && !self.Resolve())
                return result;
        }
    }
    return result;
}

void XPlacedObjectMesh::AddDestructible(XDestructible* destructible)
{
    // The list's auto pointer takes the raw pointer over; CopyTraitsFrom hands in its clones this
    // way.
    m_destructibles.Get().AddTail(TAutoPtr<XDestructible>(destructible));
}

bool XPlacedObjectMesh::CountsAsDestroyed(const XDestructible& destructible) const
{
    // An entry that follows the AI health is destroyed as soon as the owner's health is used up,
    // even if its own number is still above zero. Update uses this when it works out
    // m_allDestroyed.
    return destructible.UsesAiHealth() && IsOwnerHealthDepleted();
}

// Sets the number without checking any rule, so a threshold passed this way is noticed at the next
// damage that reaches the entry.
void XPlacedObjectMesh::SetFollowedHealth(float health)
{
    for (const TAutoPtr<XDestructible>& destructible : m_destructibles.Get()) {
        if (destructible->UsesAiHealth())
            destructible->SetHealth(health);
    }
}

void XPlacedObjectMesh::ResetDestructibleTimers()
{
    for (const TAutoPtr<XDestructible>& destructible : m_destructibles.Get())
        destructible->ResetTimers();
}

void XPlacedObjectMesh::CopyTraitsFrom(const XFileObject& source)
{
    XPlacedObjectLit::CopyTraitsFrom(source);
    const auto* mesh = dynamic_cast<const XPlacedObjectMesh*>(&source);
    // The test against itself must come before RemoveAll, or copying an object onto itself would
    // empty its list before reading it.
    if (!mesh || mesh == this)
        return;
    m_destructibles.Get().RemoveAll();
    // Cloned rather than shared, because health and the spent marks of the rules belong to one
    // object.
    for (const TAutoPtr<XDestructible>& destructible : mesh->m_destructibles.Get())
        AddDestructible(destructible->Clone());
}

void XPlacedObjectMesh::OnStateChanged()
{
    // Fires the rules that name the state just entered, provided they accept the kind of
    // ammunition that last hit the object. Health and thresholds play no part, and the rule gets
    // neither a hit nor a source.
    const int state = GetCurrentState();
    const int ammoKind = GetLastHitAmmoKind();
    for (const TAutoPtr<XDestructible>& destructible : m_destructibles.Get()) {
        for (const TAutoPtr<XDestructibleRule>& rule : destructible->GetRules()) {
            if (rule->IsSpent() || rule->GetOnState()[0] == '\0')
                continue;
            if (StateIdFromName(rule->GetOnState()) != state || !rule->AcceptsAmmoType(ammoKind))
                continue;
            if (rule->IsTriggerOnce())
                rule->SetSpent(true);
            XMesh* subMesh = nullptr;
            if (destructible->GetSubmesh()[0] != '\0' && m_meshInstance)
                subMesh = XCast<XMesh>(m_meshInstance->FindSubMesh(destructible->GetSubmesh(), true));
            rule->Trigger(this, subMesh, nullptr, nullptr);
        }
    }
}

void XPlacedObjectMesh::TriggerNamedRules(const char* ruleName, bool firstOnly)
{
    if (!ruleName)
        return;
    // Spent marks are neither read nor set here, so a trigger-once rule can be run by name again.
    // firstOnly ends the search within one destructible: if two destructibles each have two rules
    // of that name, two rules run instead of four.
    for (const TAutoPtr<XDestructible>& destructible : m_destructibles.Get()) {
        for (const TAutoPtr<XDestructibleRule>& rule : destructible->GetRules()) {
            if (std::strcmp(rule->GetName(), ruleName) != 0)
                continue;
            rule->Trigger(this, nullptr, nullptr, nullptr);
            if (firstOnly)
                break;
        }
    }
}

void XPlacedObjectMesh::Reset(bool keepVisibility)
{
    XPlacedObjectLit::Reset(keepVisibility);
    m_lastTrigger = XObjectHandle();
    m_waypointsSuspended = false;
    m_allDestroyed = false;
    for (const TAutoPtr<XDestructible>& destructible : m_destructibles.Get())
        destructible->ResetState();
    // Sub-meshes shown or hidden since the instance was set go back to their remembered state,
    // then the skeleton's pose is brought up to date before the idle animation starts over.
    RestoreSubMeshVisibility();
    if (m_meshInstance && m_meshInstance->GetSkeleton())
        m_meshInstance->GetSkeleton()->UpdateWorldPose(false, true);
    PlayIdleAnimation();
}

void XPlacedObjectMesh::Update()
{
    // The animation goes first, so that the base class update and what follows read this frame's
    // bones.
    UpdateAnimation();
    XPlacedObjectLit::Update();
    ExpireLastTrigger(GetTriggerHysteresis());
    // An object never saved (first frame) has not moved yet.
    m_previousPosition = m_positionSaved ? m_savedPosition : GetPosition();
    // A timer started at game time 0 does not count as running: the armed flag says it runs.
    if (m_autoFadeOut && m_autoFadeDelay > 0.0f && m_autoFadeArmed && m_autoFadeTimer.GetElapsed() >= m_autoFadeDelay) {
        // Disarmed before the fade starts, so later updates pass this by until ScheduleFadeOut
        // arms it again.
        m_autoFadeArmed = false;
        m_autoFadeTimer.Reset();
        GetFadeState().Start(false, kAutoFadeOutTime, true);
    }
    if (m_destructiblesActive) {
        // Starting from HasDestructibles means an object with none never counts as destroyed. One
        // entry with health left is enough to clear it: healths of 0 and 30 give false, unless the
        // second follows an owner whose health is used up. The healths are read before the
        // entries' own updates below.
        m_allDestroyed = HasDestructibles();
        for (const TAutoPtr<XDestructible>& destructible : m_destructibles.Get()) {
            if (destructible->GetHealth() > 0.0f && !CountsAsDestroyed(*destructible))
                m_allDestroyed = false;
        }
        for (const TAutoPtr<XDestructible>& destructible : m_destructibles.Get())
            destructible->Update();
    }
}

void XPlacedObjectMesh::PostUpdate()
{
    // A dynamic body leads and the object follows it, keeping its own scale. For bodies outside
    // the dynamic group it is the other way round: OnTransformChanged moves the body to the
    // object.
    if (m_collidable && m_collidable->GetBodyKind() == XCollidable::BODY_DYNAMIC)
        SetTransformKeepScale(m_collidable->GetGlobalPose());
    // The drawn pose takes what the update did to the bones after the animation step (a
    // turret's pivots, a humanoid's aim); the step's own build served the update's reads.
    if (m_animationUpdated) {
        if (XSkeleton* skeleton = m_meshInstance ? m_meshInstance->GetSkeleton() : nullptr) {
            skeleton->RebuildWorldPose();
            m_collidable.UpdateBonePoses();
        }
    }
    XPlacedObjectLit::PostUpdate();
    // Saved after the body and the base class have had their say, so the next Update takes the
    // place where this frame ended as its previous position.
    m_savedPosition = GetPosition();
    m_positionSaved = true;
}

void XPlacedObjectMesh::SetupPrimitives()
{
    if (!IsShown() || !m_meshInstance)
        return;
    DrawMesh();
}

void XPlacedObjectMesh::DrawMesh()
{
    // Unlike SetupPrimitives, this does not ask whether the object is shown; a direct caller must
    // settle that itself.
    if (!m_meshInstance)
        return;
    // A shadow map draws only what casts shadows.
    if (XSceneMeshView::IsShadowPass() && !m_castsShadows)
        return;
    XMeshDrawRequest request;
    request.fade = GetFadeAlpha();
    request.exemptFromOcclusion = IgnoresOccluders();
    XSceneMeshView::DrawMeshObject(this, *m_meshInstance, GetPoseMatrix(), request);
}

// --- visibility and placement ---

bool XPlacedObjectMesh::SetVisible(bool visible, bool force)
{
    if (!XPlacedObjectLit::SetVisible(visible, force))
        return false;
    // The body stays while the object is hidden and just its collision is switched. IsVisible is
    // asked instead of using the argument, so the body follows what the base class settled on.
    if (m_collidable && m_meshInstance) {
        if (IsVisible() && m_controller)
            m_controller->Update();
        m_collidable->SetCollisionEnabled(IsVisible());
    }
    return true;
}

void XPlacedObjectMesh::Teleport(const Mat4& matrix)
{
    XPlacedObjectLit::Teleport(matrix);
    ClearVelocity();
    // The body is moved whatever its group. OnTransformChanged leaves dynamic ones alone, and
    // PostUpdate would otherwise pull the object back to where its body was left.
    if (m_collidable)
        m_collidable->SetGlobalPose(matrix, false);
}

bool XPlacedObjectMesh::WarpToWaypoint(const char* nameOrNumber, const char* setName)
{
    if (!XPlacedObjectLit::WarpToWaypoint(nameOrNumber, setName))
        return false;
    ClearVelocity();
    return true;
}

void XPlacedObjectMesh::UpdateAttachedTransform()
{
    XPlacedObjectLit::UpdateAttachedTransform();
    if (GetParent() && m_collidable && m_collidable->GetGroup() != GROUP_DYNAMIC)
        m_collidable->SetGlobalPose(GetWorldMatrix(), true);
}

void XPlacedObjectMesh::OnTransformChanged(bool flag)
{
    // Dynamic bodies are left out because they lead their object in PostUpdate; setting their pose
    // here would work against the simulation.
    if (m_collidable && m_meshInstance && m_collidable->GetGroup() != GROUP_DYNAMIC)
        m_collidable->SetGlobalPose(GetWorldMatrix(), flag);
    if (HasAnimatedCollision())
        m_collidable.UpdateBonePoses();
    // Each child passes the change on to its own children in turn. A hidden child stops it, so
    // what hangs from that child is not told either.
    for (XPlacedObject* child : GetAttachedObjects())
        if (child->IsVisible())
            child->OnTransformChanged(flag);
}

void XPlacedObjectMesh::ResetMotion()
{
    // The reverse of PostUpdate: here the dynamic body is put where the object is, so that a fresh
    // body starts from the object's placement.
    if (m_collidable && m_collidable->GetBodyKind() == XCollidable::BODY_DYNAMIC)
        m_collidable->SetGlobalPose(GetWorldMatrix(), false);
}

float XPlacedObjectMesh::GetHeight() const
{
    return m_collidable ? m_collidable->GetHeight() : XPlacedObjectLit::GetHeight();
}

// --- animation ---

bool XPlacedObjectMesh::IsInView() const
{
    return XSceneMeshView::IsMeshInView(m_meshInstance.Get(), GetWorldMatrix());
}

void XPlacedObjectMesh::UpdateAnimation()
{
    // Cleared ahead of the early returns, so that PostUpdate rebuilds the pose just for objects
    // that were animated in this frame.
    m_animationUpdated = false;
    if (!m_controller || !m_meshInstance || !IsInView())
        return;
    // Far levels of detail of objects standing still keep their pose.
    if (!IsMoveable() && m_meshInstance->GetLodIndex() != 0)
        return;
    // The order is fixed: the controller changes the bones, the skeleton works out their world
    // pose, and the collidable then takes its bone poses from the result.
    m_controller->Update();
    m_animationUpdated = true;
    if (XSkeleton* skeleton = m_meshInstance->GetSkeleton())
        skeleton->UpdateWorldPose(false, true);
    m_collidable.UpdateBonePoses();
}

bool XPlacedObjectMesh::PlayAnimation(const char* name)
{
    return m_controller && m_controller->PlayByName(name);
}

bool XPlacedObjectMesh::PlayAnimationArgs(const XAnimArgs& request)
{
    return m_controller && m_controller->Play(request);
}

XAnimController* XPlacedObjectMesh::CreateAnimController()
{
    return m_meshInstance ? new XAnimController(m_meshInstance.Get(), this) : nullptr;
}

XAnimController* XPlacedObjectMesh::CreateComplexAnimController()
{
    if (!m_meshInstance)
        return nullptr;
    // The complex controller plays its masked requests (a humanoid's moves) on the skeleton's
    // mask slots, which a new instance does not have yet.
    if (XSkeleton* skeleton = m_meshInstance->GetSkeleton(); skeleton && skeleton->GetTrackMaskCount() == 0)
        skeleton->ResetTrackMasks();
    return new XAnimControllerComplex(m_meshInstance.Get(), this);
}

void XPlacedObjectMesh::DropToGround()
{
    XPlacedObject::DropToGround();
    // The body is built again at the new place, the object's own first and then those of the
    // attached collision objects.
    CreateCollidable(0, false, nullptr);
    for (XPlacedObject* attached : GetAttachedObjects())
        if (auto* collision = XCast<XCollisionObject>(attached))
            collision->BuildCollidable();
}

void XPlacedObjectMesh::SetAnimationsPaused(bool paused)
{
    if (m_controller)
        m_controller->PauseAll(paused);
}

void XPlacedObjectMesh::SetAnimationSpeed(float factor)
{
    if (m_controller)
        m_controller->SetSpeedFactor(factor);
}

bool XPlacedObjectMesh::PlayMoveAnimation()
{
    // Tried in this order until one plays. A model that has just sequence 3 fails the first
    // request, plays the second and is not asked for 4. False means that none could be played.
    for (ANIM_SEQ seq : {ANIM_SEQ(2), ANIM_SEQ(3), ANIM_SEQ(4)}) {
        XAnimArgs request(ANIM_CLASS(1), seq);
        if (m_easeInTime > 0.0f)
            request.SetBlend(m_easeInTime, true);
        if (PlayAnimationArgs(request))
            return true;
    }
    return false;
}

bool XPlacedObjectMesh::PlayIdleAnimation()
{
    if (!m_meshInstance || m_startSequence.Get().IsEmpty())
        return false;
    XAnimArgs request;
    request.Parse(m_startSequence.Get().GetText());
    if (m_easeInTime > 0.0f)
        request.SetBlend(m_easeInTime, true);
    // A random start keeps copies of one model from moving in step.
    if (m_randomStart)
        request.m_startPosition = FastRandom::Random01();
    if (m_randomRate > 0.0f) {
        // The rate varies around the sequence's own speed. With speed 1.5 and a modifier of 0.2
        // the factor lies between 0.8 and 1.2, giving 1.2 to 1.8. Parse must have filled in the id
        // first; if no sequence matches, the request keeps its speed.
        if (const XAnimSequence* sequence = FindAnimation(request.m_id))
            request.m_speed = sequence->GetSpeed() * (1.0f + FastRandom::RandomRange(-m_randomRate, m_randomRate));
    }
    return PlayAnimationArgs(request);
}

bool XPlacedObjectMesh::IsAnimating() const
{
    return m_controller && m_controller->GetControlCount() > 0;
}

void XPlacedObjectMesh::StopAllAnimations()
{
    if (m_controller)
        m_controller->StopAll();
}

bool XPlacedObjectMesh::HasAnimations() const
{
    return m_controller && m_meshInstance && !m_meshInstance->GetShared().GetAnimSequences().IsEmpty();
}

bool XPlacedObjectMesh::IsAnimLODKind() const
{
    return DynamicCast(this, TypeId::XActorObject) != nullptr;
}

float XPlacedObjectMesh::GetAnimCameraDistance() const
{
    return m_meshInstance ? std::sqrt(m_meshInstance->GetCameraDistanceSq()) : 0.0f;
}

// --- collision ---

XMaterialTriple XPlacedObjectMesh::GetMaterial() const
{
    XMaterialTriple material;
    material.staticFriction = m_staticFriction;
    material.dynamicFriction = m_dynamicFriction;
    material.restitution = m_restitution;
    return material;
}

void XPlacedObjectMesh::SetThrownMaterial(const XMaterialTriple& material, const char* collisionCue, float cueThreshold)
{
    // A body that exists already is not touched: the friction values reach it when
    // CreateCollidable next builds one, through GetMaterial. A null cue becomes empty text, which
    // PlayCollisionSound takes as no sound.
    m_staticFriction = material.staticFriction;
    m_dynamicFriction = material.dynamicFriction;
    m_restitution = material.restitution;
    m_collisionCue = collisionCue ? collisionCue : "";
    m_collisionCueThreshold = cueThreshold;
}

bool XPlacedObjectMesh::HasAnimatedCollision() const
{
    return m_meshInstance && m_meshInstance->HasAnimatedCollision();
}

// Builds the object's body from its own collision traits or, failing those, the model's. The old
// body is released first, so with collision disabled the call just removes it. A groupOverride of
// 0 means none, forceDynamic acts like the dynamic trait, and a null velocity gives no starting
// velocity.
void XPlacedObjectMesh::CreateCollidable(uint32_t groupOverride, bool forceDynamic, const Vec3* initialVelocity)
{
    if (!m_meshInstance)
        return;
    ReleaseCollidable();
    if (!m_collisionEnable)
        return;
    const XMeshObjectShared& shared = m_meshInstance->GetShared();
    const bool dynamic = forceDynamic || m_dynamic;
    int shape = m_collidableShape.Get();
    Mat4 shapePlacement = m_collidablePlacement.Get().matrix;
    // No shape of its own means the object takes both shape and placement from the model; the two
    // are replaced together because they describe one volume.
    if (shape == XCollidable::SHAPE_NONE) {
        shape = shared.GetCollidableShape();
        shapePlacement = shared.GetCollidablePlacement().matrix;
    }

    XCollidablePhysX::CreateParams params;
    params.owner = this;
    params.shapeType = shape;
    params.size = AxisRowLengths(shapePlacement);
    // A body built while the object or a parent is hidden starts without collision.
    params.enableCollision = IsVisible() && AreParentsVisible();
    // An attached object moves with its parent: its body is moved, never rebuilt.
    params.bodyKind = IsMoveable() || GetParent() ? XCollidable::BODY_KINEMATIC : XCollidable::BODY_STATIC;
    uint32_t group = GROUP_STATIC;
    // Triangle meshes cannot be moved by physics: a dynamic one is built static.
    if (dynamic && shape != XCollidable::SHAPE_NONE && shape != XCollidable::SHAPE_TRIANGLE_MESH) {
        params.bodyKind = XCollidable::BODY_DYNAMIC;
        group = GROUP_DYNAMIC;
        RemoveAttachedMeshes();
    }
    // From here on each test that holds overwrites the group found before, so the last one wins: a
    // model with animations and a character controller whose mesh type is 2 ends in GROUP_TERRAIN.
    // The test on dynamic keeps an animated dynamic object in its own group.
    if (HasAnimations() && !dynamic)
        group = GROUP_ANIMATED;
    if (UsesCharacterController())
        group = GROUP_CHARACTER;
    if (shared.GetMeshType() == MESH_TYPE(1))
        group = GROUP_HUD;
    else if (shared.GetMeshType() == MESH_TYPE(2))
        group = GROUP_TERRAIN;
    if (groupOverride != 0)
        group = groupOverride;

    params.pose = GetWorldMatrix();
    params.localPose = shapePlacement;
    // For the simple shapes the scale moves out of the matrices and into the size, since both
    // poses get axes of unit length. A shape with row lengths 1, 1, 2 on an object scaled by 3
    // gets the size 3, 3, 6. Triangle and convex meshes keep the scale in their matrices.
    if (shape != XCollidable::SHAPE_TRIANGLE_MESH && shape != XCollidable::SHAPE_CONVEX_MESH) {
        params.size = AxisRowLengths(shapePlacement * GetWorldMatrix());
        params.pose = NormalizeAxisRows(GetWorldMatrix());
        params.localPose = NormalizeAxisRows(shapePlacement);
    }
    // Comes before the test for a missing shape, so animated collision works without one. It
    // returns at once: the material, velocity, mask and sound threshold below are for the single
    // body.
    if (HasAnimatedCollision()) {
        m_collidable.CreateAnimated(this, *m_meshInstance, params.pose, params.localPose, group);
        return;
    }
    if (shape == XCollidable::SHAPE_NONE)
        return;
    // The parameters hold just the address of this local, so it must live until Create has
    // returned.
    const XMaterialTriple material = GetMaterial();
    params.group = group;
    params.material = &material;
    params.velocity = initialVelocity;
    params.groupsMask = group == GROUP_DYNAMIC ? kDynamicGroupsMask : XCollidablePhysX::kDefaultGroupsMask;
    m_collidable.Create(params, m_meshInstance.Get());
    // Needs the body to exist, as the threshold is set on the collidable itself; it has to be set
    // again after each rebuild.
    SetCollisionSoundThreshold(m_collisionCueThreshold);
}

void XPlacedObjectMesh::ReleaseCollidable()
{
    m_collidable.Release();
}

void XPlacedObjectMesh::SetCollidablesRecursive(bool create)
{
    // Works on what hangs from this object, not on its own body. A child that is not a mesh object
    // is skipped together with everything attached to it.
    for (XPlacedObject* child : GetAttachedObjects()) {
        auto* mesh = XCast<XPlacedObjectMesh>(child);
        if (!mesh)
            continue;
        if (create)
            mesh->CreateCollidable(0, false, nullptr);
        else
            mesh->ReleaseCollidable();
        mesh->SetCollidablesRecursive(create);
    }
}

void XPlacedObjectMesh::EnableCollidable(bool enable)
{
    if (m_collidable)
        m_collidable->SetCollisionEnabled(enable);
}

void XPlacedObjectMesh::SetCollisionSoundThreshold(float force)
{
    if (m_collidable)
        m_collidable->SetContactForceThreshold(force);
}

void XPlacedObjectMesh::PlayCollisionSound(XPlacedObject* other, float force)
{
    XPlacedObjectLit::PlayCollisionSound(other, force);
    // The other body of the pair may report at a lower threshold than this one's.
    if (!m_collisionCue.Get().IsEmpty() && force > m_collisionCueThreshold)
        PlayCueOnEmitter(kEffectsBank, m_collisionCue.Get().GetText());
}

bool XPlacedObjectMesh::CheckLineOfSight(XPlacedObjectMesh* other) const
{
    XSceneGraph* graph = g_pScene ? g_pScene->GetSceneGraph() : nullptr;
    if (!other || !graph)
        return false;
    // The ray runs from one object to the other, so their own bodies would block it if they were
    // not left out.
    TArray<XCollidable*> excluded;
    if (m_collidable)
        excluded.Add(m_collidable.Get());
    if (other->m_collidable)
        excluded.Add(other->m_collidable.Get());
    // Both ends are raised by half a unit, which keeps the ray off the ground the objects stand
    // on. From height 0 to height 2 it runs from 0.5 to 2.5, with its direction unchanged.
    const Vec3 lift{0.0f, 0.0f, 0.5f};
    const Vec3 from = GetPosition() + lift;
    XExclusionFilter filter;
    filter.listA = &excluded;
    filter.groupMask = kLineOfSightMask;
    return graph->LineOfSightExcluding(MakeRay(from, other->GetPosition() + lift - from), filter, nullptr);
}

// --- fading out, waypoints, tracking ---

void XPlacedObjectMesh::ScheduleFadeOut(bool enable, float delay, XSceneObject* requester)
{
    m_autoFadeOut = enable;
    m_autoFadeDelay = delay;
    // Kept as a handle, since the requester may be gone by the time DeleteSelf asks for it.
    m_fadeRequester = requester ? requester->GetHandle() : XObjectHandle();
    // With a delay of zero or less nothing is armed, and Update will not start the fade.
    if (delay > 0.0f) {
        m_autoFadeTimer.Start();
        m_autoFadeArmed = true;
    }
}

XSceneObject* XPlacedObjectMesh::GetFadeOutRequester() const
{
    return m_fadeRequester.Resolve();
}

void XPlacedObjectMesh::DeleteSelf()
{
    // The spawner must drop its instance while the object still exists, hence before the base
    // class deletes it. A missing requester, or one that is no spawner, casts to null and is
    // passed over.
    if (auto* spawner = dynamic_cast<XSpawnRequester*>(GetFadeOutRequester()))
        spawner->RemoveInstance(*this);
    XPlacedObject::DeleteSelf();
}

void XPlacedObjectMesh::SuspendWaypointFollowing()
{
    // Stopped before the new request is played; the other way round, this would end that animation
    // too.
    StopAllAnimations();
    PlayAnimationArgs(XAnimArgs(ANIM_CLASS(1), ANIM_SEQ(1)));
    m_waypointsSuspended = true;
    SetArrived(true);
}

void XPlacedObjectMesh::ResumeWaypointFollowing()
{
    m_waypointsSuspended = false;
    SetArrived(false);
    UpdateWaypointTarget();
    StopAllAnimations();
    SetState(STATE_IDLE, false);
}

char XPlacedObjectMesh::TrackingLetterOf(int group)
{
    // The literal serves just for its length, without the closing zero. It must not be longer than
    // kTrackingLetters, or the lookup below could read past the end. Groups outside the range,
    // negative ones included, get the first letter.
    static constexpr int kLetterCount = sizeof("ABBBBBBBBBKAANNPQBARSA") - 1;
    if (group < 0 || group >= kLetterCount)
        return kTrackingLetters[0];
    return kTrackingLetters[group];
}

char XPlacedObjectMesh::GetTrackingLetter() const
{
    // The first rule in list order with a group other than the generic one decides, and later ones
    // are not looked at. With none, the letter of group 0 is used.
    for (const TAutoPtr<XDestructible>& destructible : m_destructibles.Get()) {
        for (const TAutoPtr<XDestructibleRule>& rule : destructible->GetRules()) {
            if (rule->GetTrackingGroup() != TRACKING_GROUP_GENERIC)
                return TrackingLetterOf(rule->GetTrackingGroup());
        }
    }
    return TrackingLetterOf(0);
}

uint16_t XPlacedObjectMesh::RumbleSpeedOf(float value)
{
    // Maps 0 to 1 onto the full 16-bit range, cutting off the fraction: 0.5 gives 32767. The
    // negated test sends negative values and values that are not a number to 0, and the upper test
    // keeps the cast below from overflowing.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 65535;
    return static_cast<uint16_t>(value * 65535.0f);
}

// --- messages ---

bool XPlacedObjectMesh::OnMeshMessage(XSceneEvent& event)
{
    // The payload is never null, so the cases can test its first character or pass it to atoi,
    // which makes 0 of empty text.
    const char* payload = CarriesText(event.message) ? PayloadOf(event) : "";
    XSceneHost* host = g_pScene ? &g_pScene->GetHost() : nullptr;
    switch (event.message) {
    case MESSAGE_PLAY_SEQUENCE:
        if (*payload)
            PlayAnimation(payload);
        return true;
    case MESSAGE_SEQUENCE_PLAY_SOUND:
        if (*payload && host)
            host->PlayCue(kEffectsBank, payload);
        return true;
    case MESSAGE_SEQUENCE_FOOTFALL:
        if (g_pScene)
            PlayFootfall(*g_pScene, std::atoi(payload));
        return true;
    case MESSAGE_TERRAIN_LOCK_ENABLE:
        SetTerrainLockState(true);
        if (XSceneGraph* graph = g_pScene ? g_pScene->GetSceneGraph() : nullptr)
            graph->ProbeObject(this);
        return true;
    case MESSAGE_TERRAIN_LOCK_DISABLE:
        SetTerrainLockState(false);
        return true;
    case MESSAGE_OBJ_CALL_SCRIPT:
        if (host)
            host->CallScriptHandler(*this, payload);
        return true;
    case MESSAGE_IMPACT_EFFECT:
        if (host)
            host->ApplyImpactEffect(payload, GetPosition());
        return true;
    case MESSAGE_RUMBLE_LEFT:
    case MESSAGE_RUMBLE_RIGHT:
        // Text that is not a number reads as 0 and so asks for speed 0.
        if (host)
            host->SetRumble(this, event.message == MESSAGE_RUMBLE_LEFT,
                            RumbleSpeedOf(static_cast<float>(std::atof(payload))));
        return true;
    // The placed object's own rule shows or hides the object after these.
    case MESSAGE_VISABILITY_ON:
        // Built ahead of the base class's rule, for which false leaves the message open:
        // SetVisible can switch collision just on a body that is there.
        CreateCollidable(0, false, nullptr);
        return false;
    case MESSAGE_VISABILITY_OFF:
        ReleaseCollidable();
        return false;
    default:
        return false;
    }
}

void XPlacedObjectMesh::PlayFootfall(XScene& scene, int index)
{
    // The surface is the collidable's last contact (its material and the object touched, when
    // that still exists); the effect stands at the lower foot of a skeleton, else at the contact,
    // else at the object.
    XRayHit hit;
    const XCollidable* collidable = GetCollidable();
    const bool contact = collidable && collidable->HasContact();
    if (contact) {
        hit = collidable->GetLastHit();
        const XObjectHandle& touched = collidable->GetLastContactObject();
        hit.m_object = touched.ResolveAs<XPlacedObject>();
        // A null handle means that no object was recorded for the contact, so the hit keeps its
        // mesh. A handle that is set but no longer resolves means the mesh pointer must not be
        // used.
        if (!touched.IsNull() && !hit.m_object)
            hit.m_mesh = nullptr;   // gone, and its sub-meshes with it
    }
    const XMeshObject* mesh = GetMeshObject();
    if (mesh && mesh->GetSkeleton())
        hit.m_point = mesh->GetSkeleton()->GetLowerFootPosition();
    else if (!contact)
        hit.m_point = GetPosition();
    // The effect goes to the manager for attached spawns when the object stepped on can move, and
    // to the world's otherwise, which includes a footfall with no object found.
    XObjectMgr& manager =
        hit.m_object && hit.m_object->IsMoveable() ? scene.GetAttachedSpawnMgr() : scene.GetWorldSpawnMgr();
    SpawnFootfallEffect(manager, &hit, this, index, 0, false);
}

// --- trigger state ---

void XPlacedObjectMesh::SettlePosition(const Vec3& position)
{
    // With both positions equal and marked as saved, the jump to this place does not show up as
    // movement in the next Update.
    m_previousPosition = m_savedPosition = position;
    m_positionSaved = true;
}

void XPlacedObjectMesh::SetLastTrigger(XObjectHandle trigger, const Vec3& position)
{
    m_lastTrigger = trigger;
    // The place where the trigger was noted; ExpireLastTrigger measures from here.
    m_lastTriggerPosition = position;
}

void XPlacedObjectMesh::ExpireLastTrigger(float hysteresis)
{
    if (m_lastTrigger.IsNull())
        return;
    // Forgotten when the trigger is gone or the object has moved far enough away. The hysteresis
    // is compared with a squared distance, so 0.05 means about 0.22 units.
    if (!m_lastTrigger.Resolve() || DistanceSquared(GetPosition(), m_lastTriggerPosition) >= hysteresis)
        m_lastTrigger = XObjectHandle();
}

// Without a scene to ask, 0.05 is used.
float GetTriggerHysteresis() { return g_pScene ? g_pScene->GetTriggerHysteresis() : 0.05f; }
