#pragma once
// XPlacedObjectMesh, a placed object drawn with a mesh object of the mesh table, named by
// "Model.Name". Spawned meshes take the name of the mesh object they are spawned from and own
// an instance of it (a clone: its own skeleton, the shared data of the table's mesh), which
// the attachments that follow its bones read. A loaded mesh takes its instance from the mesh
// table when its links resolve. Its animation controller (a complex one, made with each new
// instance) plays the instance's sequences; the idle play starts "Animation.Sequence.Start"
// (text form of an animation id). Each update advances the controller and poses the skeleton
// under the object's world matrix; a moveable object follows its animations' root motion.
//
// It also keeps what triggers test it by: its previous position (where it stood after the
// previous frame's post-update), the trigger that last reported it crossing and where it was
// then. The last trigger is held by handle, so a destroyed trigger is never kept; it is
// forgotten once the object has moved the scene's hysteresis distance from that place.
// Game thread only.

#include "anim/XAnimOwner.h"
#include "core/TAutoPtr.h"
#include "objects/XObjectHandle.h"
#include "scene/XPlacedObjectLit.h"

class XAnimController;
struct XAnimArgs;

class XPlacedObjectMesh : public XPlacedObjectLit, public XAnimOwner {
    QDV_DECLARE_TYPE(XPlacedObjectMesh, TypeId::XPlacedObjectMesh)

public:
    XPlacedObjectMesh();
    ~XPlacedObjectMesh() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // A spawned mesh (XObjectMgr::SpawnObject): refused without a mesh object; then named
    // after it and set up with InitSpawned.
    bool InitSpawn(const XSpawnSetup& setup) override;
    // The placement (or the default one); then, with a mesh object, its name as "Model.Name".
    void InitSpawned(XFileObjectTyped* definition, const XPlacement* placement, bool applyTemplate) override;

    const char* GetModelName() const { return m_modelName.Get().GetText(); }

    void ResolveLinks() override;
    // The animation (UpdateAnimation), then trigger bookkeeping (the previous position; a last
    // trigger forgotten at the scene's hysteresis distance).
    void Update() override;
    // Saves the position the next frame's previous position is.
    void PostUpdate() override;
    bool PlayAnimation(const char* name) override;
    bool PlayAnimationArgs(const XAnimArgs& request);
    bool PlayIdleAnimation() override;
    bool IsAnimating() const override;
    void StopAllAnimations() override;
    // The controller advances and the skeleton is posed; nothing without an instance.
    void UpdateAnimation();
    XAnimController* GetAnimController() const { return m_controller.Get(); }

    // the animation's view of this object
    XSceneObject* GetAnimEventTarget() override { return this; }
    Mat4 GetAnimWorldMatrix() const override { return GetWorldMatrix(); }
    void SetAnimWorldMatrix(const Mat4& world) override { SetTransform(world, true); }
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

private:
    XTraitString m_modelName;
    XTraitString m_startSequence;
    XTraitFloat m_easeInTime;
    TAutoPtr<XMeshObject> m_meshInstance;
    Vec3 m_previousPosition;
    Vec3 m_savedPosition;
    bool m_positionSaved = false;
    XObjectHandle m_lastTrigger;
    Vec3 m_lastTriggerPosition;
    TAutoPtr<XAnimController> m_controller;   // after the instance: destroyed before it
};

// The scene's "Trigger.Hysteresis.Dist" (squared distance units); 0.05 without a scene.
float GetTriggerHysteresis();
