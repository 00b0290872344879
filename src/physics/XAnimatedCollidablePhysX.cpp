#include "physics/XAnimatedCollidablePhysX.h"

#include "physics/XCollidableMeshData.h"
#include "platform/physics/PhysShape.h"

XAnimatedCollidablePhysX::XAnimatedCollidablePhysX(XSceneGraphPhysX& graph, XCollidableOwner* owner,
                                                   XCollidableMeshData* meshData, const Mat4& pose,
                                                   const Mat4& localPose, const XBonePoseSource* skeleton,
                                                   uint32_t group)
    : XAnimatedCollidable(owner), m_inner(new XCollidablePhysX(graph, owner, group)), m_skeleton(skeleton)
{
    m_inner->BuildMesh(meshData, pose, localPose, BODY_KINEMATIC);
    RebuildBoneList();
}

void XAnimatedCollidablePhysX::RebuildBoneList()
{
    m_bones.RemoveAll();
    const XCollidableMeshData* meshData = m_inner->GetMeshData();
    for (int i = 0; i < m_inner->GetShapeCount(); ++i) {
        const XMesh* subMesh = static_cast<const XMesh*>(m_inner->GetShape(i)->userData);
        m_bones.Add(meshData && subMesh ? meshData->GetFirstBoneIndex(subMesh) : -1);
    }
}

void XAnimatedCollidablePhysX::ReleaseShapes()
{
    m_inner->ReleaseShapes();
    m_bones.RemoveAll();
}

void XAnimatedCollidablePhysX::AddMeshShape(XPhysicsMesh* mesh)
{
    m_inner->AddMeshShape(mesh);
    RebuildBoneList();
}

void XAnimatedCollidablePhysX::AddNamedMeshShapes(const char* name)
{
    m_inner->AddNamedMeshShapes(name);
    RebuildBoneList();
}

void XAnimatedCollidablePhysX::RemoveShape(const char* name)
{
    m_inner->RemoveShape(name);
    RebuildBoneList();
}

void XAnimatedCollidablePhysX::SetCollisionEnabled(bool enabled)
{
    XAnimatedCollidable::SetCollisionEnabled(enabled);
    m_inner->SetCollisionEnabled(enabled);
}

void XAnimatedCollidablePhysX::UpdateBonePoses()
{
    if (!m_skeleton)
        return;
    for (int i = 0; i < m_bones.GetCount() && i < m_inner->GetShapeCount(); ++i) {
        Mat4 world;
        if (m_bones[i] >= 0 && m_skeleton->GetBoneWorldMatrix(m_bones[i], world))
            m_inner->SetShapePose(world, i, false);
    }
}
