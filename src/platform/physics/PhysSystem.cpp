/*
 * Starts and ends the physics layer, keeps its tuning values and makes the scenes and meshes. The
 * Bullet hooks are global, so a count of live systems decides when they are installed and when the
 * allocator is taken out again. Cooked streams are read and checked before a mesh object is made,
 * so bad data leaves the mesh lists as they were. Scenes must go before meshes, because shapes
 * hold references to meshes; a released mesh leaves its list at once but lives on while shapes
 * refer to it.
 */
#include "platform/physics/PhysSystem.h"

#include "platform/physics/PhysBullet.h"
#include "platform/physics/PhysCookedMesh.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <string>

namespace {

// Bullet's allocation hook is process-wide: the first live system's allocator serves it until
// the last system goes, by which time every Bullet object made under it has been freed.
int s_liveSystems = 0;
PhysUserAllocator* s_allocator = nullptr;

void* AllocateThroughHook(size_t size) { return s_allocator->Malloc(size); }
void FreeThroughHook(void* block) { s_allocator->Free(block); }

// Replaces Bullet's default, which multiplies the two values: 0.2 against 0.8 gives 0.5 here, not
// 0.16.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b)
{
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}

btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b)
{
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// Sums signed tetrahedra from one hull vertex to the triangles of the surface. For a unit cube the
// three faces touching that vertex add nothing and the other three give two triple products of 1
// each, so the result is 6 / 6 = 1.
float HullVolume(const std::vector<PhysVec3>& points)
{
    btConvexHullComputer hull;
    hull.compute(&points[0].x, sizeof(PhysVec3), int(points.size()), 0.0f, 0.0f);
    if (hull.vertices.size() < 4)
        return 0.0f;
    const btVector3 origin = hull.vertices[0];
    btScalar volume = 0;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3 a = hull.vertices[first->getSourceVertex()];
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        // Splits the face into a fan around a, starting at the second edge and stopping before the
        // last, which ends at a: a four-sided face gives two triangles.
        for (; edge->getNextEdgeOfFace() != first; edge = edge->getNextEdgeOfFace()) {
            const btVector3 b = hull.vertices[edge->getSourceVertex()];
            const btVector3 c = hull.vertices[edge->getTargetVertex()];
            volume += (a - origin).dot((b - origin).cross(c - origin));
        }
    }
    return float(btFabs(volume) / 6);
}

template <class T>
void Forget(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

PhysSystem* PhysSystem::Create(uint32_t version, const PhysSystemDesc& desc)
{
    // Checked before the count or the hooks are touched, so a refusal changes nothing. No system
    // exists yet, hence the direct use of the description's stream.
    if (version != kVersion) {
        if (desc.outputStream)
            desc.outputStream->ReportError(PhysErrorCode::InvalidParameter, "physics: wrong version of the layer",
                                           __FILE__, __LINE__);
        return nullptr;
    }
    if (s_liveSystems++ == 0) {
        s_allocator = desc.allocator;
        if (s_allocator)
            btAlignedAllocSetCustom(AllocateThroughHook, FreeThroughHook);
        gCalculateCombinedFrictionCallback = AverageFriction;
        gCalculateCombinedRestitutionCallback = AverageRestitution;
    }
    PhysSystem* system = new PhysSystem();
    system->m_output = desc.outputStream;
    system->m_parameters[uint32_t(PhysParameter::SkinWidth)] = 0.025f;
    // Sleep speeds are held squared, 0.15 as 0.0225. SetParameter stores what it is given, so
    // callers must pass squared values too.
    system->m_parameters[uint32_t(PhysParameter::DefaultSleepLinVelSquared)] = 0.15f * 0.15f;
    system->m_parameters[uint32_t(PhysParameter::DefaultSleepAngVelSquared)] = 0.14f * 0.14f;
    system->m_parameters[uint32_t(PhysParameter::BounceThreshold)] = -2.0f;
    system->m_parameters[uint32_t(PhysParameter::DynamicFrictionScaling)] = 1.0f;
    system->m_parameters[uint32_t(PhysParameter::StaticFrictionScaling)] = 1.0f;
    system->m_parameters[uint32_t(PhysParameter::MaxAngularVelocity)] = 7.0f;
    return system;
}

void PhysSystem::Release() { delete this; }

PhysSystem::~PhysSystem()
{
    while (!m_scenes.empty())
        ReleaseScene(*m_scenes.back());
    // With the scenes gone, the reference counts are not consulted. Meshes released earlier have
    // left these lists, so they are not deleted twice.
    for (PhysTriangleMesh* mesh : m_triangleMeshes)
        delete mesh;
    for (PhysConvexMesh* mesh : m_convexMeshes)
        delete mesh;
    if (--s_liveSystems == 0) {
        if (s_allocator)
            btAlignedAllocSetCustom(nullptr, nullptr);
        s_allocator = nullptr;
    }
}

void PhysSystem::Report(PhysErrorCode code, const char* message) const
{
    if (m_output)
        m_output->ReportError(code, message, __FILE__, __LINE__);
}

bool PhysSystem::SetParameter(PhysParameter parameter, float value)
{
    if (uint32_t(parameter) >= uint32_t(PhysParameter::Count) || !std::isfinite(value)) {
        Report(PhysErrorCode::InvalidParameter, "physics: unknown parameter or bad value");
        return false;
    }
    if (parameter == PhysParameter::SkinWidth && value <= 0.0f) {
        Report(PhysErrorCode::InvalidParameter, "physics: the skin width must be positive");
        return false;
    }
    m_parameters[uint32_t(parameter)] = value;
    return true;
}

float PhysSystem::GetParameter(PhysParameter parameter) const
{
    return uint32_t(parameter) < uint32_t(PhysParameter::Count) ? m_parameters[uint32_t(parameter)] : 0.0f;
}

PhysScene* PhysSystem::CreateScene(const PhysSceneDesc& desc)
{
    const PhysVec3& g = desc.gravity;
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z) || !(desc.maxTimestep > 0.0f) ||
        desc.maxIter == 0) {
        Report(PhysErrorCode::InvalidParameter, "physics: scene description refused");
        return nullptr;
    }
    PhysScene* scene = new PhysScene(*this, desc);
    m_scenes.push_back(scene);
    return scene;
}

void PhysSystem::ReleaseScene(PhysScene& scene)
{
    Forget(m_scenes, &scene);
    delete &scene;
}

// The Bullet objects go in the destructor body, before the member arrays they point into are
// destroyed.
PhysTriangleMesh::~PhysTriangleMesh() { delete m_bullet; }

PhysTriangleMesh* PhysSystem::CreateTriangleMesh(PhysStream& stream)
{
    PhysCookedTriangleMesh cooked;
    std::string error;
    if (!PhysReadCookedTriangleMesh(stream, cooked, error)) {
        Report(PhysErrorCode::InvalidParameter, error.c_str());
        return nullptr;
    }
    PhysTriangleMesh* mesh = new PhysTriangleMesh();
    // Bullet keeps pointers into these arrays instead of copying them, so they are moved to their
    // final home before the addresses are taken and must not be resized while the shape exists.
    mesh->m_vertices = std::move(cooked.vertices);
    mesh->m_indices = std::move(cooked.indices);
    mesh->m_bullet = new PhysMeshBullet();
    btIndexedMesh part;
    part.m_numTriangles = int(mesh->m_indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->m_indices.data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = int(mesh->m_vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->m_vertices.data());
    part.m_vertexStride = sizeof(PhysVec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    mesh->m_bullet->vertexArray.addIndexedMesh(part, PHY_INTEGER);
    mesh->m_bullet->shape = std::make_unique<btBvhTriangleMeshShape>(&mesh->m_bullet->vertexArray, true, true);
    // Read once: a later change of the parameter leaves this mesh's margin alone.
    mesh->m_bullet->shape->setMargin(GetParameter(PhysParameter::SkinWidth));
    m_triangleMeshes.push_back(mesh);
    return mesh;
}

PhysConvexMesh* PhysSystem::CreateConvexMesh(PhysStream& stream)
{
    PhysCookedConvexMesh cooked;
    std::string error;
    if (!PhysReadCookedConvexMesh(stream, cooked, error)) {
        Report(PhysErrorCode::InvalidParameter, error.c_str());
        return nullptr;
    }
    const float volume = HullVolume(cooked.points);
    // Catches flat point sets, which can have four or more vertices and still enclose nothing, and
    // through the negation a NaN volume as well.
    if (!(volume > 1e-9f)) {
        Report(PhysErrorCode::InvalidParameter, "cooked mesh: the hull has no volume");
        return nullptr;
    }
    PhysConvexMesh* mesh = new PhysConvexMesh();
    mesh->m_points = std::move(cooked.points);
    mesh->m_volume = volume;
    m_convexMeshes.push_back(mesh);
    return mesh;
}

void PhysSystem::ReleaseTriangleMesh(PhysTriangleMesh& mesh)
{
    // Leaving the list first keeps the system's destructor from deleting the mesh again. If shapes
    // still refer to it, only m_released is set here, yet the mesh count already leaves it out.
    Forget(m_triangleMeshes, &mesh);
    mesh.m_released = true;
    if (mesh.m_shapeReferences == 0)
        delete &mesh;
}

void PhysSystem::ReleaseConvexMesh(PhysConvexMesh& mesh)
{
    Forget(m_convexMeshes, &mesh);
    mesh.m_released = true;
    if (mesh.m_shapeReferences == 0)
        delete &mesh;
}

uint32_t PhysSystem::GetTriangleMeshCount() const { return uint32_t(m_triangleMeshes.size()); }
uint32_t PhysSystem::GetConvexMeshCount() const { return uint32_t(m_convexMeshes.size()); }

void PhysAccess::AddMeshReference(PhysShapeDesc& desc, int delta)
{
    PhysMeshAccess::Reference(desc.triangleMesh, delta);
    PhysMeshAccess::Reference(desc.convexMesh, delta);
}
