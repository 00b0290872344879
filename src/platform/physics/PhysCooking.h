#pragma once
// PhysCooking turns source geometry into cooked streams (PhysCookedMesh.h). A triangle mesh is
// stored as given; a convex mesh becomes the points of the convex hull of its source points.
// Init must run before cooking; a failed cook stores nothing and reports why.

#include "platform/physics/PhysTypes.h"

#include <cstdint>

class PhysStream;
class PhysUserAllocator;
class PhysUserOutputStream;

struct PhysTriangleMeshDesc {
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    const PhysVec3* points = nullptr;
    const uint32_t* triangles = nullptr;  // three per triangle
};

struct PhysConvexMeshDesc {
    uint32_t numVertices = 0;
    const PhysVec3* points = nullptr;
};

class PhysCooking {
public:
    bool Init(PhysUserAllocator* allocator, PhysUserOutputStream* output);
    void Close();
    bool IsInitialised() const { return m_initialised; }

    bool CookTriangleMesh(const PhysTriangleMeshDesc& desc, PhysStream& out);
    bool CookConvexMesh(const PhysConvexMeshDesc& desc, PhysStream& out);

private:
    void Report(const char* message) const;

    PhysUserOutputStream* m_output = nullptr;
    bool m_initialised = false;
};

// The cooking interface of this layer's version, or null for another version.
PhysCooking* PhysGetCooking(uint32_t version);
