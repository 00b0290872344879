/*
 * Turns cooked streams into triangle and convex meshes of the physics system and hands them back
 * through one shared helper. The running system is looked up on each call and not stored, so a
 * mesh object may outlive it. The constructors drop Create's answer; a null GetMesh tells of the
 * failure.
 */
#include "physics/XPhysicsMesh.h"

#include "core/XGlobalManagers.h"
#include "physics/XPhysXMemoryStream.h"
#include "physics/XPhysXSystem.h"
#include "render/XMesh.h"
#include "platform/physics/PhysSystem.h"

namespace {

PhysSystem* RunningSystem() { return g_pPhysics ? g_pPhysics->GetSDK() : nullptr; }

// Lets go of a system mesh; a system that is gone took its meshes with it.
template <class Mesh>
void ReleaseMesh(Mesh*& mesh, void (PhysSystem::*release)(Mesh&))
{
    if (!mesh)
        return;
    if (PhysSystem* system = RunningSystem())
        (system->*release)(*mesh);
    // Cleared in both cases, so a second Release, such as the destructor's after an explicit one,
    // does nothing.
    mesh = nullptr;
}

}  // namespace

bool XPhysicsMesh::Create(XPhysXMemoryStream&) { return false; }

void XPhysicsMesh::Release() {}

XPhysicsTriangleMeshPhysX::XPhysicsTriangleMeshPhysX(XPhysXMemoryStream& stream, const char* name)
{
    m_name = name;
    m_kind = KIND_TRIANGLE_MESH;
    Create(stream);
}

// Released here because the base destructor can no longer reach this class's Release.
XPhysicsTriangleMeshPhysX::~XPhysicsTriangleMeshPhysX() { Release(); }

bool XPhysicsTriangleMeshPhysX::Create(XPhysXMemoryStream& stream)
{
    // Released before the attempt, so a failed re-creation leaves null and not the old mesh.
    Release();
    if (PhysSystem* system = RunningSystem())
        m_mesh = system->CreateTriangleMesh(stream);
    return m_mesh != nullptr;
}

void XPhysicsTriangleMeshPhysX::Release() { ReleaseMesh(m_mesh, &PhysSystem::ReleaseTriangleMesh); }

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

void XPhysicsConvexMeshPhysX::Release() { ReleaseMesh(m_mesh, &PhysSystem::ReleaseConvexMesh); }

int XPhysicsMesh::GetBoneIndex() const
{
    return m_renderSubMesh ? m_renderSubMesh->GetFirstBoneIndex() : -1;
}
