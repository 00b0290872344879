#pragma once
// XPlacedObjectMesh, a placed object drawn with a mesh object of the mesh table, named by
// "Model.Name". Spawned meshes take the name of the mesh object they are spawned from.
// Game thread only.

#include "scene/XPlacedObjectLit.h"

class XPlacedObjectMesh : public XPlacedObjectLit {
    QDV_DECLARE_TYPE(XPlacedObjectMesh, TypeId::XPlacedObjectMesh)

public:
    XPlacedObjectMesh();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // A spawned mesh (XObjectMgr::SpawnObject): refused without a mesh object; then named
    // after it and set up with InitSpawned.
    bool InitSpawn(const XSpawnSetup& setup) override;
    // The placement (or the default one); then, with a mesh object, its name as "Model.Name".
    void InitSpawned(XFileObjectTyped* definition, const XPlacement* placement, bool applyTemplate) override;

    const char* GetModelName() const { return m_modelName.Get().GetText(); }

private:
    XTraitString m_modelName;
};
