#pragma once
// XMeshCollisionData, the cooked collision meshes of one mesh object as the physics side reads
// them: the shared part's ungrouped records are the unscaled set, each group (its 12-byte key
// three little-endian floats, the scale it was cooked at) a scaled set. The physics meshes are
// made from the cooked bytes when the data is built and belong to it; a record the physics
// system cannot read is left out. The render sub-meshes are found by the records' names in the
// mesh object. Each physics mesh keeps the stream it was made from, so that its system mesh can
// be let go and made again (rewound to the start) when the physics scene is rebuilt. Made by
// the placed object that makes a collidable over it, and deleted after that collidable. Game
// thread only.

#include "core/TArray.h"
#include "physics/XCollidableMeshData.h"

class XMeshObject;
class XPhysXMemoryStream;

class XMeshCollisionData : public XCollidableMeshData {
public:
    explicit XMeshCollisionData(XMeshObject& mesh);
    ~XMeshCollisionData() override;
    XMeshCollisionData(const XMeshCollisionData&) = delete;
    XMeshCollisionData& operator=(const XMeshCollisionData&) = delete;

    int FindCookedScale(const Vec3& scale) const override;
    const TArray<XPhysicsMesh*>* GetCookedMeshes(int index) const override;
    void ResolveCookedSubMeshes(int index) override;
    const char* GetSubMeshName(const XMesh* subMesh) const override;
    bool IsSkinned() const override;

    // How many physics meshes were made, over every set.
    int GetMeshCount() const;

    // Every physics mesh of every set lets go of its system mesh; a collidable built over them
    // must be gone or rebuilt after CreatePhysicsMeshes.
    void ReleasePhysicsMeshes();
    // Every physics mesh makes its system mesh again from its stream rewound to the start.
    void CreatePhysicsMeshes();
    // The physics meshes of a set (-1: the unscaled set); null when there is no such set.
    const TArray<XPhysicsMesh*>* GetPhysicsMeshes(int group) const { return GetCookedMeshes(group); }

private:
    struct Set {
        Vec3 scale;
        TArray<XPhysicsMesh*> meshes;
        TArray<XPhysXMemoryStream*> streams;  // one a mesh, in the same order
    };
    template <class Visit>
    void ForEachMesh(Visit visit);

    XMeshObject& m_mesh;
    Set m_unscaled;
    TArray<Set*> m_scaled;
};
