#pragma once
// XPlacedObjectMesh, a placed object drawn with a mesh object of the mesh table, named by
// "Model.Name". Spawned meshes take the name of the mesh object they are spawned from and own
// an instance of it (a clone: its own skeleton, the shared data of the table's mesh), which
// the attachments that follow its bones read. A loaded mesh takes its instance from the mesh
// table when its links resolve. Its animation controller (a complex one, made with each new
// instance) plays the instance's sequences; the idle play starts "Animation.Sequence.Start"
// (text form of an animation id). Each update advances the controller and poses the skeleton
// under the object's world matrix; a moveable object follows its animations' root motion.
// Game thread only.

#include "anim/XAnimOwner.h"
#include "core/TAutoPtr.h"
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
    void Update() override;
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
    // Takes the instance (null drops the one there).
    void SetMeshInstance(XMeshObject* instance);

private:
    XTraitString m_modelName;
    XTraitString m_startSequence;
    XTraitFloat m_easeInTime;
    TAutoPtr<XMeshObject> m_meshInstance;
    TAutoPtr<XAnimController> m_controller;   // after the instance: destroyed before it
};
