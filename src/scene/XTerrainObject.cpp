/*
 * Puts an area's terrain into drawing and physics from one mesh object shared with the mesh table.
 * Activate finds the mesh, then builds the collidable from it and looks up the light environment;
 * Deactivate undoes this. While visible, SetupPrimitives queues the mesh's parts each time it is
 * called, and Render later draws their records.
 */
#include "scene/XTerrainObject.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshTable.h"
#include "scene/XAreaBase.h"
#include "scene/XLightEnv.h"
#include "scene/XSceneMeshView.h"
#include "scene/XSceneWin32.h"
#include "core/XGlobalManagers.h"

XTerrainObject::XTerrainObject()
{
    SetTraitDefaults();
}

XTerrainObject::~XTerrainObject()
{
    // Called on the member directly, since a virtual ReleaseCollidable would not reach a derived
    // override from a destructor.
    m_collidable.Release();
}

const XTraitAttributeLink& XTerrainObject::ClassTraits()
{
    using C = XTerrainObject;
    static const TTraitTable traits{XSceneObject::ClassTraits(),
        TDefaultTraitAttributes{"Model.Name", &C::m_modelName, nullptr},
        TDefaultTraitAttributes{"Lighting.Environment", &C::m_lightEnvName, "Default"},
        XboolTraitAttribute{"Visibility.Visible At Start", &C::m_visible, true},
    };
    return traits.Link();
}

void XTerrainObject::Activate()
{
    // Returns before the base class is activated, so a terrain without a model name does not
    // become active at all; a name the table lacks leaves it active but without mesh or
    // collidable.
    if (m_modelName.Get().IsEmpty())
        return;
    XSceneObject::Activate();
    // The terrain draws and collides with the table's own object.
    m_mesh = const_cast<XMeshObject*>(XMeshTable::FindMeshObject(m_modelName.Get().GetText()));
    if (!m_mesh)
        return;
    // Acts on the shared object, so anything else using this table entry sees the same lightmaps.
    m_mesh->LoadLightmaps("");
    CreateCollidable();
    m_lightEnv = nullptr;
    // The environment is found by name only while an area is activating; activated at any other
    // time, the terrain has none.
    if (XAreaBase* area = XAreaBase::GetActivating())
        m_lightEnv = XCast<XLightEnv>(area->FindLightEnv(m_lightEnvName.Get().GetText()));
}

void XTerrainObject::Deactivate()
{
    // The collidable was created from the mesh, so it goes before the mesh pointer is dropped.
    ReleaseCollidable();
    XSceneObject::Deactivate();
    m_mesh = nullptr;
    m_lightEnv = nullptr;
}

void XTerrainObject::CreateCollidable()
{
    if (!m_mesh)
        return;
    const XPlacement& shape = m_mesh->GetShared().GetCollidablePlacement();
    XCollidablePhysX::CreateParams params;
    params.shapeType = XCollidable::SHAPE_TRIANGLE_MESH;
    // The axis rows are normalised because the scale travels separately in params.size; leaving it
    // in the pose as well would apply it twice.
    params.localPose = NormalizeAxisRows(shape.matrix);
    params.size = shape.scale;
    params.bodyKind = XCollidable::BODY_STATIC;
    params.enableCollision = true;
    params.group = kTerrainGroup;
    m_collidable.Create(params, m_mesh);
}

void XTerrainObject::Render(XRenderItem* item, int pass) { DrawRecordMaterials(item, pass); }

void XTerrainObject::SetupPrimitives()
{
    if (!IsVisible() || !m_mesh)
        return;
    if (g_pScene)
        g_pScene->GetQueues().objects.Add(this);
    XMeshDrawRequest request;
    // The identity matrix means the mesh's vertices are taken as world coordinates, so the terrain
    // cannot be moved by its object's position.
    XSceneMeshView::DrawMeshObject(this, *m_mesh, Mat4(), request);
}
