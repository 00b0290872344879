#include "scene/XMeshCollisionData.h"

#include "physics/XPhysXMemoryStream.h"
#include "physics/XPhysicsMesh.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"

#include <cstring>

namespace {

void MakeMeshes(const TArray<XCookedMeshRecord>& records, TArray<XPhysicsMesh*>& out)
{
    for (const XCookedMeshRecord& record : records) {
        XPhysXMemoryStream stream;
        if (!record.bytes.IsEmpty())
            stream.StoreBuffer(record.bytes.GetData(), static_cast<uint32_t>(record.bytes.GetCount()));
        XPhysicsMesh* mesh = nullptr;
        if (record.kind == COOKED_TRIANGLE_MESH) {
            auto* triangles = new XPhysicsTriangleMeshPhysX(stream, record.name.GetText());
            if (!triangles->GetMesh()) {
                delete triangles;
                continue;
            }
            mesh = triangles;
        } else {
            auto* convex = new XPhysicsConvexMeshPhysX(stream, record.name.GetText());
            if (!convex->GetMesh()) {
                delete convex;
                continue;
            }
            mesh = convex;
        }
        out.Add(mesh);
    }
}

float KeyFloat(const uint8_t* key, int index)
{
    const uint32_t bits = uint32_t(key[index * 4]) | uint32_t(key[index * 4 + 1]) << 8 |
                          uint32_t(key[index * 4 + 2]) << 16 | uint32_t(key[index * 4 + 3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void DeleteMeshes(TArray<XPhysicsMesh*>& meshes)
{
    for (XPhysicsMesh* mesh : meshes)
        delete mesh;
    meshes.RemoveAll();
}

}  // namespace

XMeshCollisionData::XMeshCollisionData(XMeshObject& mesh) : m_mesh(mesh)
{
    XMeshObjectShared& shared = mesh.GetShared();
    m_unscaled.scale = Vec3{1.0f, 1.0f, 1.0f};
    MakeMeshes(shared.GetPhysicsRecords(), m_unscaled.meshes);
    for (const XCookedMeshGroup& group : shared.GetPhysicsGroups()) {
        Set* set = new Set;
        set->scale = Vec3{KeyFloat(group.key, 0), KeyFloat(group.key, 1), KeyFloat(group.key, 2)};
        MakeMeshes(group.records, set->meshes);
        m_scaled.Add(set);
    }
}

XMeshCollisionData::~XMeshCollisionData()
{
    DeleteMeshes(m_unscaled.meshes);
    for (Set* set : m_scaled) {
        DeleteMeshes(set->meshes);
        delete set;
    }
}

int XMeshCollisionData::FindCookedScale(const Vec3& scale) const
{
    int best = -1;
    float bestDistance = (scale - m_unscaled.scale).LengthSquared();
    for (int i = 0; i < m_scaled.GetCount(); ++i) {
        const float distance = (scale - m_scaled[i]->scale).LengthSquared();
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

const TArray<XPhysicsMesh*>* XMeshCollisionData::GetCookedMeshes(int index) const
{
    if (index < 0)
        return &m_unscaled.meshes;
    return index < m_scaled.GetCount() ? &m_scaled[index]->meshes : nullptr;
}

void XMeshCollisionData::ResolveCookedSubMeshes(int index)
{
    const TArray<XPhysicsMesh*>* meshes = GetCookedMeshes(index);
    if (!meshes)
        return;
    for (XPhysicsMesh* mesh : *meshes)
        mesh->SetSubMesh(XCast<XMesh>(m_mesh.FindSubMesh(mesh->GetName().GetText(), true)));
}

const char* XMeshCollisionData::GetSubMeshName(const XMesh* subMesh) const
{
    return subMesh ? subMesh->GetName() : nullptr;
}

bool XMeshCollisionData::IsSkinned() const
{
    return m_mesh.GetShared().GetAnimationCount() > 0;
}

int XMeshCollisionData::GetFirstBoneIndex(const XMesh* subMesh) const
{
    return subMesh ? subMesh->GetFirstBoneIndex() : -1;
}

int XMeshCollisionData::GetMeshCount() const
{
    int count = m_unscaled.meshes.GetCount();
    for (const Set* set : m_scaled)
        count += set->meshes.GetCount();
    return count;
}
