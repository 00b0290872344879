#pragma once
// Meshes read from cooked streams by the system, shared by the shapes built on them. A mesh
// lives while its owner holds it or a shape uses it.

#include "platform/physics/PhysTypes.h"

#include <cstdint>
#include <vector>

class PhysSystem;
struct PhysMeshBullet;

class PhysTriangleMesh {
public:
    uint32_t GetVertexCount() const { return uint32_t(m_vertices.size()); }
    uint32_t GetTriangleCount() const { return uint32_t(m_indices.size() / 3); }
    const PhysVec3* GetVertices() const { return m_vertices.data(); }
    const uint32_t* GetTriangles() const { return m_indices.data(); }
    uint32_t GetReferenceCount() const { return m_shapeReferences; }

private:
    friend class PhysSystem;
    friend struct PhysMeshAccess;
    PhysTriangleMesh() = default;
    ~PhysTriangleMesh();

    std::vector<PhysVec3> m_vertices;
    std::vector<uint32_t> m_indices;
    PhysMeshBullet* m_bullet = nullptr;
    uint32_t m_shapeReferences = 0;
    bool m_released = false;  // the owner let go; the last shape frees it
};

class PhysConvexMesh {
public:
    uint32_t GetPointCount() const { return uint32_t(m_points.size()); }
    const PhysVec3* GetPoints() const { return m_points.data(); }
    float GetVolume() const { return m_volume; }
    uint32_t GetReferenceCount() const { return m_shapeReferences; }

private:
    friend class PhysSystem;
    friend struct PhysMeshAccess;
    PhysConvexMesh() = default;
    ~PhysConvexMesh() = default;

    std::vector<PhysVec3> m_points;
    float m_volume = 0.0f;
    uint32_t m_shapeReferences = 0;
    bool m_released = false;
};
