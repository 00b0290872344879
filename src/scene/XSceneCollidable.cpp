#include "scene/XSceneCollidable.h"

#include "core/XGlobalManagers.h"
#include "physics/XSceneGraphPhysX.h"
#include "scene/XSceneWin32.h"

XSceneGraphPhysX* XSceneCollidable::GetSceneGraph()
{
    XSceneGraph* graph = g_pScene ? g_pScene->GetSceneGraph() : nullptr;
    if (!graph || graph->GetKind() != XSceneGraphPhysX::kKind)
        return nullptr;
    return static_cast<XSceneGraphPhysX*>(graph);
}

XCollidable* XSceneCollidable::Create(const XCollidablePhysX::CreateParams& params, XMeshObject* mesh)
{
    Release();
    XSceneGraphPhysX* graph = GetSceneGraph();
    if (!graph)
        return nullptr;
    XCollidablePhysX::CreateParams made = params;
    const bool meshShape = params.shapeType == XCollidable::SHAPE_TRIANGLE_MESH ||
                           params.shapeType == XCollidable::SHAPE_CONVEX_MESH;
    if (meshShape) {
        if (!mesh)
            return nullptr;
        m_data.Reset(new XMeshCollisionData(*mesh));
        made.meshData = m_data.Get();
    }
    m_collidable.Reset(XCollidablePhysX::Create(*graph, made));
    if (!m_collidable)
        m_data.Reset();
    return m_collidable.Get();
}

void XSceneCollidable::Release()
{
    if (!m_collidable)
        return;
    if (XSceneGraphPhysX* graph = GetSceneGraph())
        graph->RemoveCollidable(m_collidable.Get());
    m_collidable.Reset();
    m_data.Reset();
}

Mat4 NormalizeAxisRows(const Mat4& matrix)
{
    constexpr float kTiny = 1.1754944e-38f;
    Mat4 out = matrix;
    for (int row = 0; row < 3; ++row) {
        const Vec3 axis = matrix.GetRow(row);
        out.SetRow(row, axis * (1.0f / (axis.Length() + kTiny)));
    }
    return out;
}

Vec3 AxisRowLengths(const Mat4& matrix)
{
    return Vec3{matrix.GetRow(0).Length(), matrix.GetRow(1).Length(), matrix.GetRow(2).Length()};
}
