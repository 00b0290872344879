#include "scene/XPlacedObjectMesh.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XSpawnSetup.h"
#include "render/XMeshObject.h"

XPlacedObjectMesh::XPlacedObjectMesh()
{
    SetTraitDefaults();
}

XPlacedObjectMesh::~XPlacedObjectMesh() = default;

const XTraitAttributeLink& XPlacedObjectMesh::ClassTraits()
{
    using C = XPlacedObjectMesh;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TDefaultTraitAttributes{"Model.Name", &C::m_modelName, nullptr},
    };
    return traits.Link();
}

bool XPlacedObjectMesh::InitSpawn(const XSpawnSetup& setup)
{
    const XMeshObject* mesh = XCast<XMeshObject>(setup.definition);
    if (!mesh)
        return false;
    SetName(mesh->GetName());
    InitSpawned(setup.definition, setup.placement, true);
    return true;
}

void XPlacedObjectMesh::InitSpawned(XFileObjectTyped* definition, const XPlacement* placement, bool)
{
    SetPlacementOrDefault(placement);
    if (const XMeshObject* mesh = XCast<XMeshObject>(definition)) {
        m_modelName = mesh->GetName();
        SetMeshInstance(mesh->Clone());
    }
}

void XPlacedObjectMesh::SetMeshInstance(XMeshObject* instance)
{
    m_meshInstance.Reset(instance);
}
