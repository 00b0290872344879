/*
 * Reads and writes cooked meshes: a short header, then counts, points and, for triangle meshes,
 * indices. The writers check the whole mesh before the first store, so a refused mesh leaves the
 * stream untouched. The readers check the values as they arrive and stop at the first bad one,
 * which can leave part of a mesh in the output, so callers must go by the result. Both sides apply
 * the same limits and the same coordinate test.
 */
#include "platform/physics/PhysCookedMesh.h"

#include "platform/physics/PhysStream.h"

#include <cmath>
#include <cstring>

namespace {

// Coordinates beyond a million units would only overflow the collision trees' arithmetic.
constexpr float kMaxCoordinate = 1.0e6f;

// Not-a-number fails every comparison and an infinity exceeds the limit, so this one range test
// refuses both along with coordinates that are merely too large.
bool Finite(const PhysVec3& v)
{
    return std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate && std::fabs(v.z) <= kMaxCoordinate;
}

void StoreHeader(PhysStream& out, uint16_t kind)
{
    out.StoreBuffer(kPhysCookedMagic, 4).StoreWord(kPhysCookedVersion).StoreWord(kind);
}

void StorePoints(PhysStream& out, const std::vector<PhysVec3>& points)
{
    for (const PhysVec3& p : points)
        out.StoreFloat(p.x).StoreFloat(p.y).StoreFloat(p.z);
}

// Returns false whatever the message, so a reader can set the error and leave in one statement.
bool Fail(std::string& error, const char* message)
{
    error = message;
    return false;
}

bool ReadHeader(PhysStream& in, uint16_t expectedKind, std::string& error)
{
    uint8_t magic[4];
    uint16_t version = 0, kind = 0;
    if (!in.ReadBuffer(magic, 4) || !in.ReadWord(version) || !in.ReadWord(kind))
        return Fail(error, "cooked mesh: truncated header");
    // The magic is judged first, since the version and kind mean nothing in a stream of another
    // format.
    if (std::memcmp(magic, kPhysCookedMagic, 4) != 0)
        return Fail(error, "cooked mesh: not a cooked mesh");
    if (version != kPhysCookedVersion)
        return Fail(error, "cooked mesh: unknown version");
    // A known kind that is not the one asked for gets its own message, so a convex mesh handed to
    // the triangle reader can be told from a damaged kind.
    if (kind != expectedKind)
        return Fail(error, kind == kPhysCookedTriangleMesh || kind == kPhysCookedConvexMesh
                               ? "cooked mesh: another kind of mesh"
                               : "cooked mesh: unknown kind");
    return true;
}

bool ReadPoints(PhysStream& in, uint32_t count, std::vector<PhysVec3>& out, std::string& error)
{
    // Grown as the data arrives, so a large count in a short stream costs nothing.
    out.clear();
    for (uint32_t i = 0; i < count; ++i) {
        PhysVec3 p;
        if (!in.ReadFloat(p.x) || !in.ReadFloat(p.y) || !in.ReadFloat(p.z))
            return Fail(error, "cooked mesh: truncated points");
        if (!Finite(p))
            return Fail(error, "cooked mesh: a coordinate is not finite or out of range");
        out.push_back(p);
    }
    return true;
}

}  // namespace

bool PhysWriteCookedTriangleMesh(const PhysCookedTriangleMesh& mesh, PhysStream& out)
{
    const size_t vertexCount = mesh.vertices.size();
    const size_t triangleCount = mesh.indices.size() / 3;
    // The remainder is tested as well because the division above drops it: 7 indices count as 2
    // triangles, yet the loop below would store all 7 and the reader would take only 6.
    if (vertexCount < 3 || vertexCount > kPhysMaxMeshVertices || triangleCount == 0 ||
        triangleCount > kPhysMaxMeshTriangles || mesh.indices.size() % 3 != 0)
        return false;
    for (uint32_t index : mesh.indices)
        if (index >= vertexCount)
            return false;
    for (const PhysVec3& v : mesh.vertices)
        if (!Finite(v))
            return false;
    StoreHeader(out, kPhysCookedTriangleMesh);
    out.StoreDword(uint32_t(vertexCount)).StoreDword(uint32_t(triangleCount));
    StorePoints(out, mesh.vertices);
    for (uint32_t index : mesh.indices)
        out.StoreDword(index);
    return true;
}

bool PhysWriteCookedConvexMesh(const PhysCookedConvexMesh& mesh, PhysStream& out)
{
    // Four points are the fewest that can enclose a volume; whether these do is not tested here.
    if (mesh.points.size() < 4 || mesh.points.size() > kPhysMaxHullPoints)
        return false;
    for (const PhysVec3& p : mesh.points)
        if (!Finite(p))
            return false;
    StoreHeader(out, kPhysCookedConvexMesh);
    out.StoreDword(uint32_t(mesh.points.size()));
    StorePoints(out, mesh.points);
    return true;
}

bool PhysReadCookedTriangleMesh(PhysStream& in, PhysCookedTriangleMesh& out, std::string& error)
{
    if (!ReadHeader(in, kPhysCookedTriangleMesh, error))
        return false;
    uint32_t vertexCount = 0, triangleCount = 0;
    if (!in.ReadDword(vertexCount) || !in.ReadDword(triangleCount))
        return Fail(error, "cooked mesh: truncated counts");
    if (vertexCount < 3 || vertexCount > kPhysMaxMeshVertices)
        return Fail(error, "cooked mesh: vertex count out of range");
    if (triangleCount == 0 || triangleCount > kPhysMaxMeshTriangles)
        return Fail(error, "cooked mesh: triangle count out of range");
    if (!ReadPoints(in, vertexCount, out.vertices, error))
        return false;
    out.indices.clear();
    // The product cannot overflow: the largest count let through, 1 << 22, gives 12582912 indices.
    for (uint32_t i = 0; i < triangleCount * 3; ++i) {
        uint32_t index = 0;
        if (!in.ReadDword(index))
            return Fail(error, "cooked mesh: truncated triangles");
        // Tested against this mesh's own count, so each index kept names a vertex that was read
        // above.
        if (index >= vertexCount)
            return Fail(error, "cooked mesh: a triangle names a vertex past the end");
        out.indices.push_back(index);
    }
    return true;
}

bool PhysReadCookedConvexMesh(PhysStream& in, PhysCookedConvexMesh& out, std::string& error)
{
    if (!ReadHeader(in, kPhysCookedConvexMesh, error))
        return false;
    uint32_t count = 0;
    if (!in.ReadDword(count))
        return Fail(error, "cooked mesh: truncated counts");
    if (count < 4 || count > kPhysMaxHullPoints)
        return Fail(error, "cooked mesh: hull point count out of range");
    return ReadPoints(in, count, out.points, error);
}
