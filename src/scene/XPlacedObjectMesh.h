#pragma once
// XPlacedObjectMesh, a placed object drawn with a mesh object of the mesh table, named by
// "Model.Name". Spawned meshes take the name of the mesh object they are spawned from and own
// an instance of it (a clone: its own skeleton, the shared data of the table's mesh), which
// the attachments that follow its bones read. A loaded mesh takes its instance from the mesh
// table when its links resolve. Animations play on the instance's model by name (the idle one
// is "Idle"); each update advances the model clock by the frame time and poses the skeleton
// under the object's world matrix.
//
// It also keeps what triggers test it by: its previous position (where it stood after the
// previous frame's post-update), the trigger that last reported it crossing and where it was
// then. The last trigger is held by handle, so a destroyed trigger is never kept; it is
// forgotten once the object has moved the scene's hysteresis distance from that place.
// Game thread only.

#include "core/TAutoPtr.h"
#include "objects/XObjectHandle.h"
#include "scene/XPlacedObjectLit.h"

class XPlacedObjectMesh : public XPlacedObjectLit {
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
    // Trigger bookkeeping (the previous position; a last trigger forgotten at the scene's
    // hysteresis distance), then the animation: the model clock advances by the frame time and
    // the skeleton is posed under the world matrix.
    void Update() override;
    // Saves the position the next frame's previous position is.
    void PostUpdate() override;
    bool PlayAnimation(const char* name) override;
    bool PlayIdleAnimation() override { return PlayAnimation("Idle"); }
    bool IsAnimating() const override;
    void StopAllAnimations() override;

    // The owned mesh instance; null before one is set.
    XMeshObject* GetMeshObject() const override { return m_meshInstance.Get(); }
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
    TAutoPtr<XMeshObject> m_meshInstance;
    Vec3 m_previousPosition;
    Vec3 m_savedPosition;
    bool m_positionSaved = false;
    XObjectHandle m_lastTrigger;
    Vec3 m_lastTriggerPosition;
};

// The scene's "Trigger.Hysteresis.Dist" (squared distance units); 0.05 without a scene.
float GetTriggerHysteresis();
