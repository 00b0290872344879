/*
 * Turns the caller's points and triangles into cooked streams through the format's writers,
 * copying a triangle mesh and running a convex one through Bullet's hull computer. One shared
 * instance serves all callers, so they also share its output stream and initialised state: Init
 * sets both, Close clears both.
 */
#include "platform/physics/PhysCooking.h"

#include "platform/physics/PhysCookedMesh.h"
#include "platform/physics/PhysSystem.h"

#include <LinearMath/btConvexHullComputer.h>

bool PhysCooking::Init(PhysUserAllocator*, PhysUserOutputStream* output)
{
    // Cooking allocates only through the standard library; the allocator hook is the system's.
    m_output = output;
    m_initialised = true;
    return true;
}

void PhysCooking::Close()
{
    m_output = nullptr;
    m_initialised = false;
}

void PhysCooking::Report(const char* message) const
{
    // Without an output stream, as before Init or after Close, a failure shows only in the false
    // result.
    if (m_output)
        m_output->ReportError(PhysErrorCode::InvalidParameter, message, __FILE__, __LINE__);
}

bool PhysCooking::CookTriangleMesh(const PhysTriangleMeshDesc& desc, PhysStream& out)
{
    if (!m_initialised || !desc.points || !desc.triangles) {
        Report("cooking: no triangle mesh given");
        return false;
    }
    PhysCookedTriangleMesh mesh;
    mesh.vertices.assign(desc.points, desc.points + desc.numVertices);
    // Widened before multiplying, so with a 64-bit size_t a large triangle count cannot wrap.
    mesh.indices.assign(desc.triangles, desc.triangles + size_t(desc.numTriangles) * 3);
    if (!PhysWriteCookedTriangleMesh(mesh, out)) {
        Report("cooking: the triangle mesh breaks the format's limits");
        return false;
    }
    return true;
}

bool PhysCooking::CookConvexMesh(const PhysConvexMeshDesc& desc, PhysStream& out)
{
    if (!m_initialised || !desc.points || desc.numVertices < 4) {
        Report("cooking: a convex mesh needs at least four points");
        return false;
    }
    btConvexHullComputer hull;
    // The stride lets Bullet read the points in place; the two zeros leave the hull unshrunk.
    hull.compute(&desc.points[0].x, sizeof(PhysVec3), int(desc.numVertices), 0.0f, 0.0f);
    PhysCookedConvexMesh mesh;
    for (int i = 0; i < hull.vertices.size(); ++i) {
        const btVector3& v = hull.vertices[i];
        mesh.points.push_back(PhysVec3{float(v.x()), float(v.y()), float(v.z())});
    }
    // The point limit applies to the hull and not to the source: a thousand points filling a cube,
    // corners included, can cook to its eight corners.
    if (!PhysWriteCookedConvexMesh(mesh, out)) {
        Report("cooking: the convex hull is flat or has too many points");
        return false;
    }
    return true;
}

PhysCooking* PhysGetCooking(uint32_t version)
{
    static PhysCooking cooking;
    return version == PhysSystem::kVersion ? &cooking : nullptr;
}
