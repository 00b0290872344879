#pragma once
// The cooked-mesh format, our own, little-endian and packed:
//   magic "QPCM" (4 bytes), version (u16, 1), kind (u16: 1 triangle mesh, 2 convex mesh),
//   triangle mesh: vertex count (u32), triangle count (u32), vertices (3 floats each),
//                  triangles (three u32 vertex indices each);
//   convex mesh:   point count (u32), the hull points (3 floats each).
// The reader refuses, with a message, a truncated stream, another magic, version or kind,
// counts beyond the limits, indices past the vertex count, coordinates that are not finite or
// lie beyond a million units (and, when the system builds it, a hull without volume); it reads exactly the mesh's bytes and nothing after them.

#include "platform/physics/PhysTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class PhysStream;

constexpr uint8_t kPhysCookedMagic[4] = {'Q', 'P', 'C', 'M'};
constexpr uint16_t kPhysCookedVersion = 1;
constexpr uint16_t kPhysCookedTriangleMesh = 1;
constexpr uint16_t kPhysCookedConvexMesh = 2;
constexpr uint32_t kPhysMaxMeshVertices = 1u << 22;
constexpr uint32_t kPhysMaxMeshTriangles = 1u << 22;
constexpr uint32_t kPhysMaxHullPoints = 256;

struct PhysCookedTriangleMesh {
    std::vector<PhysVec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

struct PhysCookedConvexMesh {
    std::vector<PhysVec3> points;
};

// Writers: false (nothing stored) when the input breaks the limits above.
bool PhysWriteCookedTriangleMesh(const PhysCookedTriangleMesh& mesh, PhysStream& out);
bool PhysWriteCookedConvexMesh(const PhysCookedConvexMesh& mesh, PhysStream& out);

// Readers: false with 'error' set on bad data.
bool PhysReadCookedTriangleMesh(PhysStream& in, PhysCookedTriangleMesh& out, std::string& error);
bool PhysReadCookedConvexMesh(PhysStream& in, PhysCookedConvexMesh& out, std::string& error);
