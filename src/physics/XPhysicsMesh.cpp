#include "physics/XPhysicsMesh.h"

#include "core/XGlobalManagers.h"
#include "physics/XPhysXMemoryStream.h"
#include "physics/XPhysXSystem.h"
#include "platform/physics/PhysSystem.h"

namespace {

PhysSystem* RunningSystem() { return g_pPhysics ? g_pPhysics->GetSDK() : nullptr; }

}  // namespace

bool XPhysicsMesh::Create(XPhysXMemoryStream&) { return false; }

void XPhysicsMesh::Release() {}

XPhysicsTriangleMeshPhysX::XPhysicsTriangleMeshPhysX(XPhysXMemoryStream& stream, const char* name)
{
    m_name = name;
    m_kind = KIND_TRIANGLE_MESH;
    Create(stream);
}

XPhysicsTriangleMeshPhysX::~XPhysicsTriangleMeshPhysX() { Release(); }

bool XPhysicsTriangleMeshPhysX::Create(XPhysXMemoryStream& stream)
{
    Release();
    if (PhysSystem* system = RunningSystem())
        m_mesh = system->CreateTriangleMesh(stream);
    return m_mesh != nullptr;
}

void XPhysicsTriangleMeshPhysX::Release()
{
    if (!m_mesh)
        return;
    if (PhysSystem* system = RunningSystem())
        system->ReleaseTriangleMesh(*m_mesh);
    m_mesh = nullptr;
}

XPhysicsConvexMeshPhysX::XPhysicsConvexMeshPhysX(XPhysXMemoryStream& stream, const char* name)
{
    m_name = name;
    m_kind = KIND_CONVEX_MESH;
    Create(stream);
}

XPhysicsConvexMeshPhysX::~XPhysicsConvexMeshPhysX() { Release(); }

bool XPhysicsConvexMeshPhysX::Create(XPhysXMemoryStream& stream)
{
    if (m_mesh)
        return true;
    if (PhysSystem* system = RunningSystem())
        m_mesh = system->CreateConvexMesh(stream);
    return m_mesh != nullptr;
}

void XPhysicsConvexMeshPhysX::Release()
{
    if (!m_mesh)
        return;
    if (PhysSystem* system = RunningSystem())
        system->ReleaseConvexMesh(*m_mesh);
    m_mesh = nullptr;
}
