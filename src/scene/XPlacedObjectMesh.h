#pragma once
// XPlacedObjectMesh, a placed object drawn with a mesh object of the mesh table, named by
// "Model.Name". Spawned meshes take the name of the mesh object they are spawned from and own
// an instance of it (a clone: its own skeleton, the shared data of the table's mesh), which
// the attachments that follow its bones read. A loaded mesh takes its instance from the mesh
// table when it is activated (or when its links resolve). Its animation controller (a complex
// one, made with each new instance) plays the instance's sequences; the idle play starts
// "Animation.Sequence.Start" (text form of an animation id). Each update advances the
// controller and poses the skeleton under the object's world matrix; a moveable object follows
// its animations' root motion.
//
// Activation makes the attachments its mesh object defines and its collidable in the scene's
// physics scene graph: a shape of its own traits ("Collidable.Shape", "Collidable.Placement"),
// else the mesh's own, over the mesh's cooked collision meshes for the mesh shapes.
// Deactivation releases the collidable and the attached objects and drops the instance, so
// nothing of the object stays in the physics scene. Hiding it turns its collision off.
//
// It also keeps what triggers test it by: its previous position (where it stood after the
// previous frame's post-update), the trigger that last reported it crossing and where it was
// then. The last trigger is held by handle, so a destroyed trigger is never kept; it is
// forgotten once the object has moved the scene's hysteresis distance from that place.
// Game thread only.

#include "anim/XAnimOwner.h"
#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/XTimer.h"
#include "objects/XObjectHandle.h"
#include "objects/XTraitCollection.h"
#include "scene/XDestructible.h"
#include "scene/XPlacedObjectLit.h"
#include "scene/XSceneCollidable.h"

#include <cstdint>

class XAmmunitionBase;
class XScene;
class XAnimController;
struct XAnimArgs;
struct XRayHit;

class XPlacedObjectMesh : public XPlacedObjectLit, public XAnimOwner {
    QDV_DECLARE_TYPE(XPlacedObjectMesh, TypeId::XPlacedObjectMesh)
    QDV_DECLARE_EVENT_TABLE()

public:
    // Collision groups of placed meshes.
    enum : uint32_t {
        GROUP_STATIC = 2,
        GROUP_DYNAMIC = 3,
        GROUP_ANIMATED = 4,
        GROUP_CHARACTER = 8,
        GROUP_HUD = 10,
        GROUP_TERRAIN = 11,
    };
    // What dynamic bodies collide with.
    static constexpr uint32_t kDynamicGroupsMask = 1590;
    // What line-of-sight rays stop at.
    static constexpr uint32_t kLineOfSightMask = 2870;
    static constexpr float kAutoFadeOutTime = 1.5f;
    // One letter for each tracking group, 0 to 21.
    static constexpr const char* kTrackingLetters = "ABBBBBBBBBKAANNPQBARSA";

    XPlacedObjectMesh();
    ~XPlacedObjectMesh() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // A spawned mesh (XObjectMgr::SpawnObject): refused without a mesh object; then named
    // after it and set up with InitSpawned.
    bool InitSpawn(const XSpawnSetup& setup) override;
    // The placement (or the default one); then, with a mesh object, its name as "Model.Name"
    // and an instance of it. A mesh whose animations have root motion makes the object
    // moveable and terrain-locked.
    void InitSpawned(XFileObjectTyped* definition, const XPlacement* placement, bool applyTemplate) override;

    const char* GetModelName() const { return m_modelName.Get().GetText(); }
    void SetMeshName(const char* name) { m_modelName = name; }
    // An instance of the mesh table's object of "Model.Name"; nothing when the instance held is
    // of that object already. A name the table does not know keeps an instance of that name
    // (one made from a definition given directly) and drops any other.
    void RefreshMesh();
    // Every trait of 'templ' but the object's own "Model.Name" and placement; with
    // 'takeScale' the template's scale replaces the object's.
    void ApplyTemplate(const XPlacedObject& templ, bool takeScale);

    // The placed object's state, then where its body stands.
    void AddFrameState(XFrameHasher& hasher) const override;

    // the object model
    void Activate() override;
    void Deactivate() override;
    void ResolveLinks() override;
    // Also every destructible's health and every rule's state.
    void Reset(bool keepVisibility = false) override;
    // The base copy, then clones of the source's destructibles replace the object's own.
    void CopyTraitsFrom(const XFileObject& source) override;
    // Rules whose "On State" names the new state fire.
    void OnStateChanged() override;
    // The animation (UpdateAnimation), then the lit update, trigger bookkeeping, and the
    // automatic fade-out.
    void Update() override;
    // Saves the position the next frame's previous position is; a dynamic body that physics
    // moves gives the object its pose.
    void PostUpdate() override;
    void SetupPrimitives() override;

    // visibility: the collidable's collision follows it
    bool SetVisible(bool visible, bool force) override;
    using XPlacedObjectLit::SetVisible;

    // placement
    void Teleport(const Mat4& matrix) override;
    // The base warp; a warped object stands still.
    bool WarpToWaypoint(const char* nameOrNumber, const char* setName) override;
    // The parent's (or bone's) place, then the collidable goes there too.
    void UpdateAttachedTransform() override;
    void OnTransformChanged(bool flag) override;
    void ResetMotion() override;
    float GetHeight() const override;
    // The instance is seen by the render scene's camera this frame; with no render scene (a
    // headless run) everything counts as seen.
    bool IsInView() const override;

    // animation
    bool PlayAnimation(const char* name) override;
    bool PlayAnimationArgs(const XAnimArgs& request) override;
    // An animation controller over the mesh instance.
    // A plain controller; target objects (the actors) blend with the complex one.
    XAnimController* CreateAnimController() override;
    // Every playing animation stops where it is, or goes on.
    void SetAnimationsPaused(bool paused);
    // The animation controller's speed factor.
    void SetAnimationSpeed(float factor);
    // The drop, then a new collidable where it landed, and the attached collision objects'
    // bodies rebuilt.
    void DropToGround() override;
    bool PlayIdleAnimation() override;
    // "Walks", then "Walkm", then "Walkf" of the move class; true when one plays.
    virtual bool PlayMoveAnimation();
    bool IsAnimating() const override;
    void StopAllAnimations() override;
    // The controller advances and the skeleton is posed; nothing without an instance.
    void UpdateAnimation();
    XAnimController* GetAnimController() const { return m_controller.Get(); }
    bool HasAnimations() const;

    // the animation's view of this object
    XSceneObject* GetAnimEventTarget() override { return this; }
    Mat4 GetAnimWorldMatrix() const override { return GetWorldMatrix(); }
    void SetAnimWorldMatrix(const Mat4& world) override { SetTransform(world, true); }
    Mat4 GetAnimPoseMatrix() const override { return GetPoseMatrix(); }
    // Where the mesh is posed and drawn: the world matrix, unless a subclass turns its model.
    virtual Mat4 GetPoseMatrix() const { return GetWorldMatrix(); }
    // Whether this frame's animation update sampled and posed the skeleton.
    bool WasAnimationUpdated() const { return m_animationUpdated; }
    bool IsAnimMoveable() const override { return IsMoveable(); }
    bool AllowsAnimLOD() const override { return m_allowLod; }
    float GetAnimLODPixelErrorOverride() const override { return m_lodPixelErrorOverride; }
    bool IsAnimLODKind() const override;
    bool AlwaysAnimates() const override { return false; }
    // Every placed mesh samples until the camera's view test reaches placed objects.
    bool IsAnimInView() const override { return true; }
    float GetAnimCameraDistance() const override;

    // The owned mesh instance; null before one is set.
    XMeshObject* GetMeshObject() const override { return m_meshInstance.Get(); }
    bool IsPlacedMesh() const override { return true; }
    // Takes the instance (null drops the one there).
    void SetMeshInstance(XMeshObject* instance);
    // The sub-mesh of that name (case counts); false without a mesh or such a sub-mesh.
    bool SetSubmeshVisible(const char* name, bool visible);

    // damage
    // The damage entry: a shot ('source', may be null, then 'amount' is the damage) hitting the
    // object ('hit' may be null). Ignored (false) while hidden; the shooter learns of the hit;
    // then the destructible steps. True when the damage also counts for the object itself.
    virtual bool TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount);
    // The destructible steps of a hit of 'amount': one running damage value through every
    // destructible's modifiers; rules whose threshold the health reached fire. True when the
    // object has destructibles and none that a rule reached blocks the owner's damage.
    virtual bool ApplyDestructibleDamage(XAmmunitionBase* source, const XRayHit* hit, float amount);
    // Whether the object carries destructibles.
    bool HasDestructibles() const { return !m_destructibles.Get().IsEmpty(); }
    const TList<TAutoPtr<XDestructible>>& GetDestructibles() const { return m_destructibles.Get(); }
    // The object owns the destructible from the call on.
    void AddDestructible(XDestructible* destructible);
    // For a destructible that follows its owner's health: whether that health is used up.
    virtual bool IsOwnerHealthDepleted() const { return false; }
    // Whether a destructible whose own health is above 0 counts as destroyed anyway.
    virtual bool CountsAsDestroyed(const XDestructible& destructible) const;
    // Every destructible that follows the owner's health takes 'health' as its own.
    void SetFollowedHealth(float health);
    // True when the object has destructibles and all are destroyed (as of the last update).
    bool AreAllDestructiblesDestroyed() const { return m_allDestroyed; }
    bool AreDestructiblesActive() const { return m_destructiblesActive; }
    void SetDestructiblesActive(bool active) { m_destructiblesActive = active; }
    void ResetDestructibleTimers();
    // The ammunition kind that state rules test: the damage over time running on the object,
    // -1 for none.
    virtual int GetLastHitAmmoKind() const { return m_lastHitAmmo; }
    // The rules of that name (byte for byte) in every destructible fire with this object as
    // target; spent flags and thresholds do not count. 'firstOnly' takes one rule per
    // destructible.
    void TriggerNamedRules(const char* ruleName, bool firstOnly);

    // collision
    XCollidable* GetCollidable() const override { return m_collidable.Get(); }
    // Replaces the collidable: a non-zero 'groupOverride' replaces the group, 'forceDynamic'
    // makes a body physics moves, 'initialVelocity' (may be null) starts it moving.
    virtual void CreateCollidable(uint32_t groupOverride, bool forceDynamic, const Vec3* initialVelocity);
    void ReleaseCollidable();
    // The physics material and collision cue of a thrown body (a gib, a bouncing shot); the
    // next CreateCollidable uses them.
    void SetThrownMaterial(const XMaterialTriple& material, const char* collisionCue, float cueThreshold);
    // CreateCollidable or ReleaseCollidable on every attached placed mesh, depth first.
    void SetCollidablesRecursive(bool create);
    void EnableCollidable(bool enable);
    // The contact force above which the collidable reports its contacts (dynamic bodies).
    virtual void SetCollisionSoundThreshold(float force);
    virtual bool HasAnimatedCollision() const;
    virtual bool UsesCharacterController() const { return false; }
    // Plays "Physics.Dynamic Collision Sound.Cue Name" from the effects bank on the object's
    // emitter when the contact pressed harder than "Physics.Dynamic Collision Sound.Force
    // Threshold": a body set down softly makes no sound.
    void PlayCollisionSound(XPlacedObject* other, float force) override;
    // A ray 0.5 above this object's position to 0.5 above the other's, with both collidables
    // left out; true when nothing else blocks it.
    bool CheckLineOfSight(XPlacedObjectMesh* other) const;

    // fading out
    // With 'enable' and a positive delay, the object fades out over 1.5 s once the delay has
    // passed and is then deleted. A delay of 0 never fades.
    void ScheduleFadeOut(bool enable, float delay, XSceneObject* requester);
    XSceneObject* GetFadeOutRequester() const;
    // A requester that spawned this object (XSpawnRequester) is told before it goes.
    void DeleteSelf() override;

    // waypoints
    bool IsWaypointFollowingSuspended() const { return m_waypointsSuspended; }
    void SuspendWaypointFollowing();
    void ResumeWaypointFollowing();

    // The letter of the tracking group of the object's first destructible rule with a group;
    // "A" without one.
    char GetTrackingLetter() const;
    // The letter of one tracking group; 'A' (that of group 0) for a value outside the letters.
    static char TrackingLetterOf(int group);
    // A rumble message's payload as a motor speed: clamped to 0 to 1 before it is scaled to
    // the motor's 16-bit range (not a number: 0).
    static uint16_t RumbleSpeedOf(float value);

    // trigger state
    Vec3 GetPreviousPosition() const { return m_previousPosition; }
    // Both the previous and the saved position become 'position' (a teleport or a placement
    // that must not count as a crossing).
    void SettlePosition(const Vec3& position);
    XObjectHandle GetLastTrigger() const { return m_lastTrigger; }
    Vec3 GetLastTriggerPosition() const { return m_lastTriggerPosition; }
    void SetLastTrigger(XObjectHandle trigger, const Vec3& position);
    // Forgets the last trigger when the object stands at least sqrt(hysteresis) from where it
    // was reported, or when that trigger is gone.
    void ExpireLastTrigger(float hysteresis);

    // traits the subclasses and tests read
    bool IsCollisionEnabledTrait() const { return m_collisionEnable; }
    float GetEaseInTime() const { return m_easeInTime; }
    bool IsLevelCritical() const { return m_levelCritical; }
    const char* GetStartSequence() const { return m_startSequence.Get().GetText(); }
    bool IsDynamic() const { return m_dynamic; }
    bool DoesNotGenerateWaypoints() const { return m_noWaypoints; }
    void SetDoesNotGenerateWaypoints(bool value) { m_noWaypoints = value; }
    const XPlacement& GetCollidablePlacement() const { return m_collidablePlacement.Get(); }
    EShapeType GetCollidableShape() const { return m_collidableShape.Get(); }
    XMaterialTriple GetMaterial() const;

protected:
    // The controller that blends a second sequence over the first, bound to this object.
    XAnimController* CreateComplexAnimController();
    bool OnMeshMessage(XSceneEvent& event);
    // The footfall message: the scene's footfall effect at the object's foot.
    void PlayFootfall(XScene& scene, int index);
    // Draws the mesh instance at the pose matrix through the scene's culling and queues.
    void DrawMesh();
    XSceneCollidable& CollidableSlot() { return m_collidable; }

private:
    void RememberSubMeshVisibility();
    void RestoreSubMeshVisibility();

    XTraitString m_modelName;
    XTraitString m_templateName;
    XTraitbool m_ignoreTemplateUpdates;
    XTraitbool m_levelCritical;
    XTraitString m_startSequence;
    XTraitFloat m_easeInTime;
    XTraitbool m_randomStart;
    XTraitFloat m_randomRate;
    XTraitFloat m_staticFriction;
    XTraitFloat m_restitution;
    XTraitFloat m_dynamicFriction;
    XTraitbool m_dynamic;
    XTraitString m_collisionCue;
    XTraitFloat m_collisionCueThreshold;
    XTraitbool m_collisionEnable;
    XTraitbool m_noWaypoints;
    XTraitEnum<EShapeType> m_collidableShape;
    XTraitPlacement m_collidablePlacement;
    XTraitList<XDestructible> m_destructibles;

    TAutoPtr<XMeshObject> m_meshInstance;
    TArray<uint8_t> m_subMeshVisibility;   // of the instance's sub-meshes when it was made
    XSceneCollidable m_collidable;
    Vec3 m_previousPosition;
    Vec3 m_savedPosition;
    bool m_positionSaved = false;
    XObjectHandle m_lastTrigger;
    Vec3 m_lastTriggerPosition;
    bool m_autoFadeOut = false;
    float m_autoFadeDelay = 0.0f;
    XTimer m_autoFadeTimer;
    bool m_autoFadeArmed = false;
    XObjectHandle m_fadeRequester;
    bool m_waypointsSuspended = false;
    int m_pathSearchNode = -1;
    int m_lastHitAmmo = -1;
    bool m_allDestroyed = false;
    bool m_destructiblesActive = true;
    bool m_animationUpdated = false;
    TAutoPtr<XAnimController> m_controller;   // after the instance: destroyed before it
};

// The scene's "Trigger.Hysteresis.Dist" (squared distance units); 0.05 without a scene.
float GetTriggerHysteresis();
