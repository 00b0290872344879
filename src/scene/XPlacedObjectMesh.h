#pragma once
// XPlacedObjectMesh, a placed object drawn with a mesh object of the mesh table, named by
// "Model.Name". Spawned meshes take the name of the mesh object they are spawned from and own
// an instance of it (a clone: its own skeleton, the shared data of the table's mesh), which
// the attachments that follow its bones read. A loaded mesh takes its instance from the mesh
// table when its links resolve. Animations play on the instance's model by name (the idle one
// is "Idle"); each update advances the model clock by the frame time and poses the skeleton
// under the object's world matrix. Game thread only.

#include "core/TAutoPtr.h"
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
    void Update() override;
    bool PlayAnimation(const char* name) override;
    bool PlayIdleAnimation() override { return PlayAnimation("Idle"); }
    bool IsAnimating() const override;
    void StopAllAnimations() override;

    // The owned mesh instance; null before one is set.
    XMeshObject* GetMeshObject() const override { return m_meshInstance.Get(); }
    // Takes the instance (null drops the one there).
    void SetMeshInstance(XMeshObject* instance);

private:
    XTraitString m_modelName;
    TAutoPtr<XMeshObject> m_meshInstance;
};
