#pragma once
// XPlacedObject, the base of every object that stands in the world with a placement: its
// record holds the position and visibility flags, the placement, the waypoint and spline
// settings and the shadow flags. Objects spawned at run time start from a placement
// (ResetToPlacement: every member back to its default, then the placement) and a definition
// (InitSpawned, which the placed kinds fill in).
//
// At run time a placed object can hang from a parent (at an attachment point, a bone of the
// parent's skeleton, or the parent's origin) and then follows it: its world matrix is its local
// offset times the parent's (or the bone's) world matrix. Visibility spreads to the attached
// objects. It can follow a waypoint set of its area (in sequence, at random over the links, or
// when triggered), turning at a limited rate and pausing at waypoints by chance. Messages set
// traits, start and end the waypoint walk, show and hide attachments and the object.
//
// Links are pointers that the object keeps consistent: an attached object that goes leaves its
// parent's list, a parent that goes clears every attached object's link. Waypoint sets and
// splines are looked up in the enclosing area and are not owned. Game thread only.

#include "core/TAutoPtr.h"
#include "core/TList.h"
#include "core/XPlacement.h"
#include "core/XString.h"
#include "core/XTimer.h"
#include "objects/TTrait.h"
#include "objects/XEventHandlerTable.h"
#include "objects/XSceneObject.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitVector.h"
#include "physics/XCollidableOwner.h"

struct XAnimArgs;
class XAnimController;
class XAnimSequence;
class XAttachmentPoint;
struct XAnimId;
class XWaypointsSimple;

class XPlacedObject : public XSceneObject, public XCollidableOwner {
    QDV_DECLARE_TYPE(XPlacedObject, TypeId::XPlacedObject)

public:
    // The motion the object is in.
    enum MotionMode : int { MOTION_NONE = 0, MOTION_WAYPOINTS = 1, MOTION_TARGET = 2 };
    static constexpr float kTurnCollapseRadius = 5.0f;
    // The HUD event that message 55 posts: "Custom (Script)".
    static constexpr int kHudEventCustomScript = 17;

    XPlacedObject();
    ~XPlacedObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    const XEventHandlerTable* GetEventHandlerTable() const override { return ClassEventTable(); }
    static const XEventHandlerTable* ClassEventTable();

    // The scene object's state, then the placement.
    void AddFrameState(XFrameHasher& hasher) const override;

    // spawning
    virtual void ResetToPlacement(const XPlacement& placement);
    // 'definition' is what the object is spawned from (a mesh object for placed meshes).
    virtual void InitSpawned(XFileObjectTyped* /*definition*/, const XPlacement* /*placement*/, bool /*applyTemplate*/) {}
    // ResetToPlacement with the placement, or with the default placement when there is none.
    void SetPlacementOrDefault(const XPlacement* placement);

    // the object model
    void PostLoad() override;
    void OnTraitChanged(void* member) override;
    void Activate() override;
    void Deactivate() override;
    void ResolveLinks() override;
    void Reset(bool keepVisibility = false) override;
    void Update() override;
    void PostUpdate() override;
    void UpdateAttachments() override;
    XObjectMgr* GetParentMgr() const override;
    // A record that carries a material is its sub-mesh's: the mesh draws it material by
    // material with the pass.
    void Render(XRenderItem* item, int pass) override;

    // placement
    const XPlacement& GetPlacement() const { return m_placement.Get(); }
    const Mat4& GetWorldMatrix() const { return m_placement.Get().matrix; }
    // The matrix a reset puts a moveable object back to.
    void SetStartMatrix(const Mat4& matrix) { m_startMatrix = matrix; }
    // Always the placement's translation: overrides only settle the name between bases, so hot
    // walks over many objects read GetPlacement() and skip the virtual call.
    Vec3 GetPosition() const override { return m_placement.Get().GetPosition(); }
    void SetPosition(const Vec3& position, bool flag) override;
    void SetTransform(const Mat4& transform, bool flag) override;
    // "Shadows.Shadow Receiver"
    bool ReceivesShadows() const { return m_receivesShadows; }
    // "Shadows.Shadow Caster"
    bool CastsShadows() const { return m_castsShadows; }
    bool IsMoveable() const { return m_moveable; }
    // Drawn again in the scene's secondary pass, after the depth is cleared (weapons set it).
    bool IsDeferredDraw() const { return m_deferredDraw; }
    void SetDeferredDraw(bool deferred) { m_deferredDraw = deferred; }
    void SetMoveable(bool moveable) { m_moveable = moveable; }
    virtual void Teleport(const Mat4& matrix);
    virtual void OnTransformChanged(bool /*flag*/) {}
    virtual void ResetMotion() {}
    // Turns the object each update before it walks; nothing here.
    virtual void UpdateFacing() {}
    // Whether the segment from 'origin' along 'delta' hits the object, and where; none here.
    virtual bool TestCollision(const Vec3& /*origin*/, const Vec3& /*delta*/, Vec3& /*point*/) const { return false; }
    // Moves the collidable, when there is one, by the offset.
    virtual void MoveCollidableBy(const Vec3& offset);
    // Moves the object straight down onto the ground below it, as a terrain-locked object.
    virtual void DropToGround();
    // The distance from the position to the current camera's eye; 0 without a camera.
    float GetDistanceToCamera() const;
    // Rebuilds the world matrix from the rotation and scale, keeping the position.
    virtual void UpdatePlacement(bool keepQuiet);
    virtual bool CollidesWithTerrain() const { return m_collideWithTerrain; }
    virtual Vec3 GetVelocity() const { return m_velocity; }
    virtual Vec3 GetTargetPoint() const { return GetPosition(); }
    // Where its body's target bone stands (a figure's upper body); false without one.
    virtual bool GetTargetBonePoint(Vec3& /*point*/) const { return false; }
    virtual float GetFadeAlpha() const { return 1.0f; }
    virtual bool IsShown() const { return m_visible; }
    virtual XPlacedObject* GetTarget() const { return nullptr; }
    virtual bool IsInView() const { return false; }
    virtual float GetHeight() const { return 0.0f; }
    virtual Vec3 GetBoundsCenter() const { return Vec3{}; }
    virtual void OnCollision(XPlacedObject* /*other*/) {}
    // An effect spawned for an object (a footfall on its surface) learns it; the effects that
    // keep their owner object (particle emitters) take it.
    virtual void SetEffectOwner(XPlacedObject* /*owner*/) {}
    virtual bool PlanPathTo(float /*x*/, float /*y*/, float /*z*/) { return false; }
    virtual bool PlanPathToObject(XPlacedObject* /*object*/) { return false; }
    void SetTransformKeepScale(const Mat4& matrix);

    // what the physics side sees of the object: it moves through its transform
    XPlacedObject* GetPlacedObject() override { return this; }
    XObjectHandle GetOwnerHandle() const override { return GetHandle(); }
    XCollidable* GetCollidable() const override { return nullptr; }
    Vec3 GetOwnerPosition() const override { return GetPosition(); }
    void SetOwnerPosition(const Vec3& position) override;
    void PlayCollisionSound(XPlacedObject* other, float /*force*/) override { OnCollision(other); }
    void GetInverseMatrix(Mat4& out) const;
    // The collision groups that block sight and fire lines.
    static constexpr uint32_t kSightLineMask = 2358;
    // Whether the line between two points is clear for sight and fire: nothing of those groups
    // is on it, or the nearest hit is 'target' (without one, a hit at the line's end). The
    // object itself never blocks; 'blocker' receives what did. Clear without a physics world.
    bool RayCastBetween(const Vec3& from, const Vec3& to, XPlacedObject* target, XCollidable** blocker = nullptr);
    Vec3 GetForwardVector() const { return -GetWorldMatrix().GetRow(1); }
    Vec3 GetForwardVectorNormalized() const;
    Vec3 GetForwardVector2D() const;
    Vec3 GetSideVectorNormalized() const;
    Vec3 GetUpVectorNormalized() const;
    float GetMaxScale() const;
    // atan2(forward.x, -forward.y) in [0, 2 pi).
    float GetHeading() const;
    Vec3 GetPointAheadOrBehind(bool ahead) const;
    // The previous position the velocity is measured from; each velocity update takes the
    // position it measured to as the next one's.
    void SetPreviousPosition(const Vec3& position)
    {
        m_previousPosition = position;
        m_previousKnown = true;
    }
    // The position the next velocity update measures from becomes the current one; each
    // velocity update ends with it.
    virtual void SavePreviousPosition() { SetPreviousPosition(GetPosition()); }
    // A jump, not a move: the next update measures from where the object stands then.
    void ClearVelocity()
    {
        m_velocity = Vec3{};
        m_previousKnown = false;
    }
    bool GetTerrainLockState() const { return m_terrainLockState; }
    // "Position.Terrain Lock", which a reset gives the state.
    bool IsTerrainLocked() const { return m_terrainLock; }
    void SetTerrainLockState(bool locked) { m_terrainLockState = locked; }

    // visibility
    bool SetVisible(bool visible) override { return SetVisible(visible, false); }
    // False when the visibility is already 'visible'.
    virtual bool SetVisible(bool visible, bool force);
    // Unless forced, an attachment point that ignores visibility changes keeps the object as
    // it is; otherwise the object and everything attached to it take the visibility.
    void ApplyVisibility(bool visible, bool force);
    bool GetInitialVisibility() const { return m_initialVisible; }

    // attachments
    void LinkToParent(XPlacedObject* parent);
    // At the point's placement and bone, or at the parent's origin without a point.
    void AttachTo(XPlacedObject* parent, const XAttachmentPoint* point);
    // The object's current matrix becomes its offset from the bone (from the parent for -1).
    void AttachToBone(XPlacedObject* parent, int boneIndex);
    // Stays where it stands in the world and follows the bone (the parent for -1) from there.
    void AttachToBoneInPlace(XPlacedObject* parent, int boneIndex);
    void Detach();
    XPlacedObject* GetParent() const { return m_parent; }
    XPlacedObject* GetRootParent();
    int GetBoneIndex() const { return m_boneIndex; }
    const XAttachmentPoint* GetAttachmentPoint() const { return m_attachmentPoint; }
    const TList<XPlacedObject*>& GetAttachedObjects() const { return m_attached; }
    const Mat4* GetLocalOffset() const { return m_localOffset.Get(); }
    void SetLocalOffset(const Mat4& offset);
    // Direct children only / depth first through theirs; names without case.
    XPlacedObject* FindAttachment(const char* name) const;
    XPlacedObject* FindAttachedObject(const char* name) const;
    XPlacedObject* FindAttachedByPoint(const XAttachmentPoint* point) const;
    virtual void UpdateAttachedTransform();
    // UpdateAttachedTransform unless the point leaves its object behind ("Invisible Detached").
    void RefreshAttachedTransform();
    virtual void RemoveAttachedObjects();
    // Removes what is attached, then each attachment of the object's mesh makes its object on
    // this one (nothing more without a mesh); Deactivate removes them again. Owners of objects
    // bound to attachments (a gun) bind them anew.
    virtual void CreateMeshAttachments();
    // The same for the attached placed meshes only.
    virtual void RemoveAttachedMeshes();
    void ResetAttachedObjects();
    // Shows or hides the attached object of that name (depth first), else the sub-mesh of
    // that name of the object's own mesh.
    void EnableAttachment(const char* name, bool enable, const char* animName);

    // skeleton and animation
    // The mesh object has a skeleton of more than one bone.
    bool HasSkeleton() const;
    // The controller the object's animations play on; none here (the mesh objects make one).
    virtual XAnimController* CreateAnimController() { return nullptr; }
    // False without an animation controller (the mesh objects make one).
    virtual bool PlayAnimation(const char* name);
    virtual bool PlayAnimationId(XAnimId id);
    virtual bool PlayAnimationArgs(const XAnimArgs& /*request*/) { return false; }
    virtual bool PlayIdleAnimation();
    virtual bool IsAnimating() const { return false; }
    // The sequence of the object's mesh that the request selects; null without mesh or match.
    const XAnimSequence* FindAnimation(const XAnimId& request) const;
    const XAnimSequence* FindAnimationByName(const char* name) const;
    virtual void StopAllAnimations() {}

    // waypoints
    // A name replaces "Waypoint.Object.Waypoints" (null keeps it) and the set is looked up again.
    void SetWaypoints(const char* name);
    void SetPathWaypoints(const char* name);
    XWaypointsSimple* GetWaypointSet() const { return m_waypointSet; }
    // Drops the link to the followed set when it is 'set' (which is going away); the name stays.
    void ForgetWaypointSet(const XWaypointsSimple* set)
    {
        if (m_waypointSet == set)
            m_waypointSet = nullptr;
    }
    // Follows a set that no area lists (one its owner holds); the name stays.
    void UseWaypointSet(XWaypointsSimple* set) { m_waypointSet = set; }
    XWaypointsSimple* GetPathSet() const { return m_pathSet; }
    void SetTargetWaypoint(int index);
    void SelectNextWaypoint();
    // The squared distance to the target (0 when not measured); sets 'arrived' on reaching it.
    float UpdateWaypointTarget();
    virtual void AdvanceWaypoint();
    virtual void FireWaypointEvent();
    virtual bool WarpToWaypoint(const char* nameOrNumber, const char* setName);
    bool IsNearPoint(const Vec3& point, float* outSquaredDistance = nullptr) const;
    // Turns toward the target at most 'rate' radians a second.
    void TurnTowardsPoint(const Vec3& target, float rate, bool flatten, float collapseRadius);
    bool GetWaypointPosition(const char* name, Vec3& out) const;
    int GetCurrentWaypoint() const { return m_currentWaypoint; }
    // Only within the current set (-1 otherwise).
    void SetCurrentWaypoint(int index);
    int GetMotionMode() const { return m_motionMode; }
    bool HasArrived() const { return m_arrived; }
    void SetArrived(bool arrived) { m_arrived = arrived; }
    const Vec3& GetTargetPointOfLeg() const { return m_targetPoint; }
    // The point the object heads for next (a path search's first point).
    void SetTargetPointOfLeg(const Vec3& point) { m_targetPoint = point; }
    const char* GetPendingWaypointEvent() const { return m_pendingEvent.GetText(); }
    // What the scripts' ClearWaypoints and ClearPathWaypoints do.
    void ClearWaypoints();
    void ClearPathWaypoints();
    // Makes the leg start from where the object is now.
    void StartLegHere() { m_legStart = GetPosition(); }

    // splines ("Spline." traits): the object rides the named spline of its area by progress
    // 0..1 at "Spline.Interpolation.Scale" a second while enabled
    void ResolveSpline();
    XPlacedObject* GetFollowedSpline() const;
    void SetSplineEnabled(bool enable, bool restart);
    bool IsSplineEnabled() const { return m_splineEnabled; }
    float GetSplineProgress() const { return m_splineProgress; }
    void SplineStep();
    // The point at normalised parameter t of the curve this object is; false for objects that
    // are no curve (the splines answer).
    virtual bool EvaluatePath(float /*t*/, Vec3& /*point*/) { return false; }

    // trait access for the script operations and the tests
    WAYPOINT_BEHAVIOR_TYPE GetFollowBehavior() const { return m_followBehavior; }
    WAYPOINT_FOLLOW_TYPE GetFollowType() const { return m_follow; }

protected:
    bool OnMessage(XSceneEvent& event);
    // Moves toward the target by the frame's step (no skeleton).
    void StepTowardsTarget(float squaredDistance);
    void UpdateVelocity();
    XWaypointsSimple* LookUpWaypointSet(const char* name) const;
    static float FrameTime();

    XTraitbool m_terrainLock;
    XTraitFloat m_screenX;
    XTraitFloat m_screenY;
    XTraitbool m_collideWithTerrain;
    XTraitbool m_moveable;
    XTraitbool m_allowLod;
    XTraitFloat m_lodPixelErrorOverride;
    XTraitPlacement m_placement;
    XTraitString m_waypoints;
    XTraitString m_waypointPath;
    XTraitEnum<WAYPOINT_FOLLOW_TYPE> m_follow;
    XTraitEnum<WAYPOINT_BEHAVIOR_TYPE> m_followBehavior;
    XTraitAngle m_waypointTurnRate;
    XTraitFloat m_waypointVelocity;
    XTraitFloat m_waypointDistanceThreshold;
    XTraitFloat m_pauseChance;
    XTraitFloat m_pauseLength;
    XTraitbool m_turn3D;
    XTraitbool m_threshold2D;
    XTraitbool m_drawGadgets;
    XTraitString m_spline;
    XTraitFloat m_splineInterpolationScale;
    XTraitbool m_orientToSpline;
    XTraitbool m_splineIgnoresPitch;
    XTraitAngle m_splineTurnRate;
    XTraitFloat m_splineTurnCollapseRadius;
    XTraitbool m_castsShadows;
    XTraitbool m_receivesShadows;

private:
    // run-time state, not saved
    Mat4 m_startMatrix;
    bool m_deferredDraw = false;
    bool m_initialVisible = true;
    bool m_initialVisibleTaken = false;   // post-load ran: objects made in code keep theirs
    TAutoPtr<Mat4> m_localOffset;
    const XAttachmentPoint* m_attachmentPoint = nullptr;
    XPlacedObject* m_parent = nullptr;
    int m_boneIndex = -1;
    TList<XPlacedObject*> m_attached;
    XWaypointsSimple* m_waypointSet = nullptr;
    XWaypointsSimple* m_pathSet = nullptr;
    XObjectHandle m_splineObject;   // by handle: the spline may go first
    float m_splineProgress = 0.0f;
    bool m_splineEnabled = false;
    int m_currentWaypoint = -1;
    int m_motionMode = MOTION_NONE;
    bool m_arrived = false;
    Vec3 m_legStart{};
    Vec3 m_targetPoint{};
    XString m_pendingEvent;
    XTimer m_pauseTimer;
    bool m_terrainLockState = false;
    Vec3 m_previousPosition{};
    bool m_previousKnown = false;  // false until the first velocity update, and after a jump
    Vec3 m_velocity{};
};
