/*
 * Builds physics meshes from the cooked records of a mesh's shared data, one unscaled set and one
 * set per cooked scale. The constructor makes them all and the destructor deletes them. Each mesh
 * keeps the stream it was read from at the same index, which lets ReleasePhysicsMeshes and
 * CreatePhysicsMeshes drop and rebuild the physics side without the records. The mesh object is
 * held by reference and must outlive this data.
 */
#include "scene/XMeshCollisionData.h"

#include "core/TAutoPtr.h"
#include "physics/XPhysXMemoryStream.h"
#include "physics/XPhysicsMesh.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"

#include <cstring>

namespace {

// Appends to both arrays together, so a mesh and its stream share an index; ForEachMesh relies on
// that.
void MakeMeshes(const TArray<XCookedMeshRecord>& records, TArray<XPhysicsMesh*>& out,
                TArray<XPhysXMemoryStream*>& streams)
{
    for (const XCookedMeshRecord& record : records) {
        TAutoPtr<XPhysXMemoryStream> stream(new XPhysXMemoryStream);
        if (!record.bytes.IsEmpty())
            stream->StoreBuffer(record.bytes.GetData(), static_cast<uint32_t>(record.bytes.GetCount()));
        TAutoPtr<XPhysicsMesh> mesh;
        bool made = false;
        if (record.kind == COOKED_TRIANGLE_MESH) {
            auto* triangles = new XPhysicsTriangleMeshPhysX(*stream, record.name.GetText());
            mesh.Reset(triangles);
            made = triangles->GetMesh() != nullptr;
        } else {
            auto* convex = new XPhysicsConvexMeshPhysX(*stream, record.name.GetText());
            mesh.Reset(convex);
            made = convex->GetMesh() != nullptr;
        }
        // A record that yields no physics mesh is left out with its stream, so positions in the
        // output can differ from those in the records.
        if (!made)
            continue;
        out.Add(mesh.Detach());
        streams.Add(stream.Detach());
    }
}

// Reads the float at position 'index' of a little-endian key: index 2 takes bytes 8 to 11, and the
// bytes 00 00 80 3F give 1.0. Copying the bits avoids an unaligned or wrongly typed read.
float KeyFloat(const uint8_t* key, int index)
{
    const uint32_t bits = uint32_t(key[index * 4]) | uint32_t(key[index * 4 + 1]) << 8 |
                          uint32_t(key[index * 4 + 2]) << 16 | uint32_t(key[index * 4 + 3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <class T>
void DeleteAll(TArray<T*>& items)
{
    for (T* item : items)
        delete item;
    items.RemoveAll();
}

}  // namespace

XMeshCollisionData::XMeshCollisionData(XMeshObject& mesh) : m_mesh(mesh)
{
    XMeshObjectShared& shared = mesh.GetShared();
    m_unscaled.scale = Vec3{1.0f, 1.0f, 1.0f};
    MakeMeshes(shared.GetPhysicsRecords(), m_unscaled.meshes, m_unscaled.streams);
    for (const XCookedMeshGroup& group : shared.GetPhysicsGroups()) {
        Set* set = new Set;
        set->scale = Vec3{KeyFloat(group.key, 0), KeyFloat(group.key, 1), KeyFloat(group.key, 2)};
        MakeMeshes(group.records, set->meshes, set->streams);
        m_scaled.Add(set);
    }
}

XMeshCollisionData::~XMeshCollisionData()
{
    DeleteAll(m_unscaled.meshes);
    DeleteAll(m_unscaled.streams);
    for (Set* set : m_scaled) {
        DeleteAll(set->meshes);
        DeleteAll(set->streams);
        delete set;
    }
}

// Answers the nearest set by squared distance, or -1 for the unscaled one. With one set cooked at
// 2, a uniform 1.6 is 1.08 from unscaled and 0.48 from the set, so the answer is 0. A tie keeps
// the earlier choice, unscaled first.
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
    // Takes the indices FindCookedScale answers, so a negative one means the unscaled set; one
    // past the end gives null.
    if (index < 0)
        return &m_unscaled.meshes;
    return index < m_scaled.GetCount() ? &m_scaled[index]->meshes : nullptr;
}

void XMeshCollisionData::ResolveCookedSubMeshes(int index)
{
    const TArray<XPhysicsMesh*>* meshes = GetCookedMeshes(index);
    if (!meshes)
        return;
    // Cooked meshes are tied to the render sub-meshes by the name stored in their record.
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

int XMeshCollisionData::GetMeshCount() const
{
    int count = m_unscaled.meshes.GetCount();
    for (const Set* set : m_scaled)
        count += set->meshes.GetCount();
    return count;
}

template <class Visit>
void XMeshCollisionData::ForEachMesh(Visit visit)
{
    for (int i = 0; i < m_unscaled.meshes.GetCount(); ++i)
        visit(*m_unscaled.meshes[i], *m_unscaled.streams[i]);
    for (Set* set : m_scaled) {
        for (int i = 0; i < set->meshes.GetCount(); ++i)
            visit(*set->meshes[i], *set->streams[i]);
    }
}

// Releases the physics side only; the wrapper objects and streams stay, so pointers from
// GetCookedMeshes still hold and CreatePhysicsMeshes can refill them.
void XMeshCollisionData::ReleasePhysicsMeshes()
{
    ForEachMesh([](XPhysicsMesh& mesh, XPhysXMemoryStream&) { mesh.Release(); });
}

void XMeshCollisionData::CreatePhysicsMeshes()
{
    ForEachMesh([](XPhysicsMesh& mesh, XPhysXMemoryStream& stream) {
        // The stream was already read when the mesh was first made, so it must be rewound before
        // it is read again.
        stream.SetReadPosition(0);
        mesh.Create(stream);
    });
}
