/*
 * Makes a physics collidable for a scene object and keeps alive what that collidable reads. Both
 * creation paths release the old collidable first, look up the physics graph, build collision data
 * from the mesh where the shape needs it, and hand raw pointers to that data to the new
 * collidable. Teardown therefore runs in the opposite direction: out of the graph, then the
 * collidable, then its data and bone source. Two matrix helpers at the end split a pose into unit
 * axes and their lengths.
 */
#include "scene/XSceneCollidable.h"

#include "core/XGlobalManagers.h"
#include "anim/XSkeleton.h"
#include "physics/XAnimatedCollidablePhysX.h"
#include "physics/XSceneGraphPhysX.h"
#include "render/XMeshObject.h"
#include "scene/XSceneWin32.h"

namespace {

// The bones of a mesh object's skeleton as animated collidables read them.
class XSkeletonBonePoses : public XBonePoseSource {
public:
    explicit XSkeletonBonePoses(const XSkeleton& skeleton) : m_skeleton(skeleton) {}
    bool GetBoneWorldMatrix(int bone, Mat4& out) const override { return m_skeleton.GetBoneWorldMatrix(bone, out); }

private:
    // Held by reference, so the skeleton must outlive this adapter.
    const XSkeleton& m_skeleton;
};

}  // namespace

XSceneGraphPhysX* XSceneCollidable::GetSceneGraph()
{
    XSceneGraph* graph = g_pScene ? g_pScene->GetSceneGraph() : nullptr;
    // The kind test is what makes the static_cast below valid.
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
        // Owned here and only lent to the collidable through the copied params; other shapes keep
        // the caller's params unchanged.
        m_data.Reset(new XMeshCollisionData(*mesh));
        made.meshData = m_data.Get();
    }
    m_collidable.Reset(XCollidablePhysX::Create(*graph, made));
    if (!m_collidable)
        m_data.Reset();
    return m_collidable.Get();
}

XCollidable* XSceneCollidable::CreateAnimated(XCollidableOwner* owner, XMeshObject& mesh, const Mat4& pose,
                                              const Mat4& localPose, uint32_t group)
{
    Release();
    XSceneGraphPhysX* graph = GetSceneGraph();
    if (!graph || !mesh.GetSkeleton())
        return nullptr;
    m_data.Reset(new XMeshCollisionData(mesh));
    m_bonePoses.Reset(new XSkeletonBonePoses(*mesh.GetSkeleton()));
    m_collidable.Reset(new XAnimatedCollidablePhysX(*graph, owner, m_data.Get(), pose, localPose, m_bonePoses.Get(), group));
    return m_collidable.Get();
}

void XSceneCollidable::UpdateBonePoses()
{
    // Create stores its collidables in the same pointer, so the downcast needs this test.
    if (m_collidable && m_collidable->IsAnimated())
        static_cast<XAnimatedCollidable*>(m_collidable.Get())->UpdateBonePoses();
}

void XSceneCollidable::Release()
{
    if (!m_collidable)
        return;
    // Looked up again because no graph pointer is kept; with no graph, removal is skipped and the
    // objects are still freed.
    if (XSceneGraphPhysX* graph = GetSceneGraph())
        graph->RemoveCollidable(m_collidable.Get());
    m_collidable.Reset();
    m_data.Reset();
    m_bonePoses.Reset();
}

Mat4 NormalizeAxisRows(const Mat4& matrix)
{
    constexpr float kTiny = 1.1754944e-38f;
    Mat4 out = matrix;
    for (int row = 0; row < 3; ++row) {
        const Vec3 axis = matrix.GetRow(row);
        // A row (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8); row 3 keeps its copied value.
        out.SetRow(row, axis * (1.0f / (axis.Length() + kTiny)));
    }
    return out;
}

Vec3 AxisRowLengths(const Mat4& matrix)
{
    return Vec3{matrix.GetRow(0).Length(), matrix.GetRow(1).Length(), matrix.GetRow(2).Length()};
}
