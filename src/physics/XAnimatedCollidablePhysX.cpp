/*
 * Wraps a kinematic mesh collidable and drives its shapes from the bones of a skeleton. The bone
 * list runs parallel to the inner actor's shapes, so methods that add or remove shapes update both
 * and compare the shape count before and after the inner call to see whether anything changed.
 * UpdateBonePoses then walks the two lists together.
 */
#include "physics/XAnimatedCollidablePhysX.h"

#include "physics/XPhysicsMesh.h"
#include "platform/physics/PhysShape.h"

XAnimatedCollidablePhysX::XAnimatedCollidablePhysX(XSceneGraphPhysX& graph, XCollidableOwner* owner,
                                                   XCollidableMeshData* meshData, const Mat4& pose,
                                                   const Mat4& localPose, const XBonePoseSource* skeleton,
                                                   uint32_t group)
    : XAnimatedCollidable(owner), m_inner(new XCollidablePhysX(graph, owner, group)), m_skeleton(skeleton)
{
    m_inner->BuildMesh(meshData, pose, localPose, BODY_KINEMATIC);
    // BuildMesh skips cooked meshes it cannot turn into shapes, so the bones are read back from
    // the shapes that exist, not from the mesh list.
    for (int i = 0; i < m_inner->GetShapeCount(); ++i)
        m_bones.Add(BoneOfSetShape(i));
}

int XAnimatedCollidablePhysX::BoneOfSetShape(int index) const
{
    // A mesh shape carries the sub-mesh its cooked mesh is bound to.
    const PhysShape* shape = m_inner->GetShape(index);
    const XMesh* subMesh = shape ? static_cast<const XMesh*>(shape->userData) : nullptr;
    const TArray<XPhysicsMesh*>* meshes = subMesh ? m_inner->GetShapeMeshes() : nullptr;
    if (meshes)
        for (const XPhysicsMesh* mesh : *meshes)
            if (mesh && mesh->GetSubMesh() == subMesh)
                return mesh->GetBoneIndex();
    return -1;
}

void XAnimatedCollidablePhysX::ReleaseShapes()
{
    m_inner->ReleaseShapes();
    m_bones.RemoveAll();
}

void XAnimatedCollidablePhysX::AddMeshShape(XPhysicsMesh* mesh)
{
    const int before = m_inner->GetShapeCount();
    m_inner->AddMeshShape(mesh);
    if (m_inner->GetShapeCount() > before)
        m_bones.Add(mesh->GetBoneIndex());
}

void XAnimatedCollidablePhysX::AddNamedMeshShapes(const char* name)
{
    const int before = m_inner->GetShapeCount();
    m_inner->AddNamedMeshShapes(name);
    for (int i = before; i < m_inner->GetShapeCount(); ++i)
        m_bones.Add(BoneOfSetShape(i));
}

void XAnimatedCollidablePhysX::RemoveShape(const char* name)
{
    // The index must be taken before the removal, while the name still leads to the shape.
    const int index = m_inner->FindShapeIndex(name);
    const int before = m_inner->GetShapeCount();
    m_inner->RemoveShape(name);
    if (index >= 0 && m_inner->GetShapeCount() < before)
        m_bones.RemoveAt(index);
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
        // Bone matrices are in world space, hence false for the local argument; a bone the
        // skeleton lacks leaves its shape where it was.
        Mat4 world;
        if (m_bones[i] >= 0 && m_skeleton->GetBoneWorldMatrix(m_bones[i], world))
            m_inner->SetShapePose(world, i, false);
    }
}
