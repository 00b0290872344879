/*
 * Implements a collidable over one actor of the physics scene. Create picks a primitive or a
 * cooked mesh set, and both ways end in CreateActor, which makes the actor with its first shape;
 * further shapes are added to that actor afterwards. Group, groups mask and contact threshold are
 * kept in members as well as on the actor, so that an actor rebuilt by BuildMesh gets them again.
 * Methods that need the actor do nothing, or answer a neutral value, while there is none.
 */
#include "physics/XCollidablePhysX.h"

#include "physics/XCollidableMeshData.h"
#include "physics/XCollidableOwner.h"
#include "physics/XPhysXConvert.h"
#include "physics/XPhysicsMesh.h"
#include "physics/XSceneGraphPhysX.h"
#include "platform/physics/PhysActor.h"
#include "platform/physics/PhysMaterial.h"
#include "platform/physics/PhysMesh.h"
#include "platform/physics/PhysReports.h"
#include "platform/physics/PhysScene.h"
#include "platform/physics/PhysShape.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr float kTinyScale = 9.536743e-7f;  // 2^-20
constexpr float kScaleQuantum = 1.0f / 1024.0f;
constexpr float kMinMass = 1e-8f;
// The contact force a dynamic body reports above until told otherwise: any push at all.
constexpr float kMinContactForce = 1e-8f;

// Rounds down to a multiple of 1/1024, so that nearly equal scales compare equal: 1.0005 becomes
// 1.0, and 0.0005 becomes 0.
float QuantiseScale(float x) { return std::floor(x * 1024.0f) / 1024.0f; }

bool HasConvexMesh(const XCollidableMeshData& meshData)
{
    // Only the unscaled set is searched, whatever scale the collidable will have.
    const TArray<XPhysicsMesh*>* meshes = meshData.GetCookedMeshes(-1);
    if (!meshes)
        return false;
    for (const XPhysicsMesh* mesh : *meshes)
        if (mesh && mesh->GetKind() == XPhysicsMesh::KIND_CONVEX_MESH)
            return true;
    return false;
}

}  // namespace

// Maps a collision group to the coarser group set on the actor, while the shapes keep the full
// number. Group 3 becomes 1 and group 8 becomes 4; numbers not listed, such as 0, 6 or 11, become
// 5.
uint16_t XCollidablePhysX::ActorGroupOf(uint32_t collisionGroup)
{
    switch (collisionGroup) {
    case 1: return 2;
    case 2: case 4: case 5: case 9: case 10: return 3;
    case 3: return 1;
    case 8: return 4;
    default: return 5;
    }
}

XCollidablePhysX::XCollidablePhysX(XSceneGraphPhysX& graph, XCollidableOwner* owner, uint32_t group)
    : XCollidable(owner), m_graph(graph), m_group(group)
{
}

XCollidablePhysX::~XCollidablePhysX()
{
    // The actor goes before the material, because its shapes refer to the material by index.
    ReleaseActor();
    ReleaseMaterial();
}

// Answers null only for a mesh type without mesh data, or a convex type whose data has no convex
// mesh. Both are tested before the allocation, so there is nothing to free. Otherwise the caller
// gets a new object, which may still have no actor if the type is unsupported or the actor could
// not be made.
XCollidablePhysX* XCollidablePhysX::Create(XSceneGraphPhysX& graph, const CreateParams& params)
{
    const int type = params.shapeType;
    if ((type == SHAPE_TRIANGLE_MESH || type == SHAPE_CONVEX_MESH) && !params.meshData)
        return nullptr;
    if (type == SHAPE_CONVEX_MESH && !HasConvexMesh(*params.meshData))
        return nullptr;

    XCollidablePhysX* collidable = new XCollidablePhysX(graph, params.owner, params.group);
    if (type != SHAPE_BOX && type != SHAPE_SPHERE && type != SHAPE_CAPSULE && type != SHAPE_TRIANGLE_MESH &&
        type != SHAPE_CONVEX_MESH)
        return collidable;

    // The material has to exist before any shape is described, since the descriptions copy its
    // index.
    collidable->MakeMaterial(params.material);
    if (type == SHAPE_TRIANGLE_MESH || type == SHAPE_CONVEX_MESH) {
        collidable->BuildMesh(params.meshData, params.pose, params.localPose, params.bodyKind);
    } else {
        PhysShapeDesc shape;
        shape.type = type == SHAPE_BOX ? PhysShapeType::Box
                     : type == SHAPE_SPHERE ? PhysShapeType::Sphere : PhysShapeType::Capsule;
        // Unit sizes serve only to create the shape; SetShapeSize below puts in the requested
        // size, and leaves mesh shapes as they are.
        shape.dimensions = {1.0f, 1.0f, 1.0f};
        shape.radius = 1.0f;
        shape.height = 1.0f;
        if (collidable->CreateActor(shape, params.pose, params.localPose, params.bodyKind, params.velocity) &&
            type == SHAPE_CAPSULE)
            collidable->SetShapePose(params.localPose, 0, true);
    }
    collidable->SetGroupsMask(params.groupsMask);
    collidable->SetShapeSize(params.size, 0);
    if (params.enableCollision)
        collidable->SetCollisionEnabled(true);
    // SetMass takes effect only in group 3, so a mass given for another group is ignored.
    if (params.mass > 0.0f)
        collidable->SetMass(params.mass);
    return collidable;
}

void XCollidablePhysX::MakeMaterial(const XMaterialTriple* material)
{
    PhysScene* scene = m_graph.GetScene();
    // An existing material is kept, so at most one is made for the collidable and it lasts through
    // rebuilds of the actor.
    if (!material || !scene || m_material)
        return;
    PhysMaterialDesc desc;
    desc.staticFriction = material->staticFriction;
    desc.dynamicFriction = material->dynamicFriction;
    desc.restitution = material->restitution;
    m_material = scene->CreateMaterial(desc);
}

void XCollidablePhysX::ReleaseActor()
{
    // Without a scene the actor is not released, only forgotten.
    if (m_actor && m_graph.GetScene())
        m_graph.GetScene()->ReleaseActor(*m_actor);
    m_actor = nullptr;
}

void XCollidablePhysX::ReleaseMaterial()
{
    if (m_material && m_graph.GetScene())
        m_graph.GetScene()->ReleaseMaterial(*m_material);
    m_material = nullptr;
}

// Creates the actor with 'shape' as its first shape, after filling in the shape's pose, group,
// mask, mass, density and material. A false answer means no scene, a matrix with a non-finite
// value or a refused description, and m_bodyKind then keeps its former value. The caller must have
// released any earlier actor, because m_actor is overwritten.
bool XCollidablePhysX::CreateActor(PhysShapeDesc& shape, const Mat4& pose, const Mat4& localPose, int bodyKind,
                                   const Vec3* velocity)
{
    PhysScene* scene = m_graph.GetScene();
    if (!scene || !IsFiniteMatrix(pose) || !IsFiniteMatrix(localPose))
        return false;
    shape.localPose = ToPhysPose(NormalizedRows(localPose));
    shape.group = uint16_t(m_group);
    shape.groupsMask = m_groupsMask;
    // Only convex shapes keep the mass PrepareMeshShape gave them; for other types the density of
    // 1 is what remains.
    if (shape.type != PhysShapeType::Convex)
        shape.mass = 0.0f;
    shape.density = 1.0f;
    if (m_material)
        shape.materialIndex = m_material->GetMaterialIndex();

    PhysActorDesc desc;
    desc.shapes.push_back(shape);
    desc.globalPose = ToPhysPose(NormalizedRows(pose));
    desc.density = 1.0f;
    // Declared outside the branches because the description holds its address until CreateActor is
    // called. A static actor gets no body at all.
    PhysBodyDesc body;
    if (bodyKind == BODY_KINEMATIC) {
        body.flags = PHYS_BF_KINEMATIC | PHYS_BF_DISABLE_GRAVITY;
        desc.body = &body;
    } else if (bodyKind == BODY_DYNAMIC) {
        body.flags = 0;
        body.angularDamping = 0.5f;
        if (velocity)
            body.linearVelocity = ToPhys(*velocity);
        desc.body = &body;
    }
    desc.userData = this;
    m_actor = scene->CreateActor(desc);
    if (!m_actor)
        return false;
    m_actor->userData = this;
    m_bodyKind = bodyKind;
    UpdateActorGroup();
    // A new actor knows nothing of a threshold set earlier, so the remembered one is applied each
    // time.
    m_actor->SetContactReportThreshold(m_contactForceThreshold);
    return true;
}

// Replaces the actor by one built from the cooked set that best fits the combined scale. The old
// actor is released first, so any early return leaves the collidable without one. 'meshData' is
// kept by pointer and read again by later calls, so it must stay alive as long as they can happen.
void XCollidablePhysX::BuildMesh(XCollidableMeshData* meshData, const Mat4& pose, const Mat4& localPose,
                                 int bodyKind)
{
    ReleaseActor();
    m_meshData = meshData;
    if (!meshData || !IsFiniteMatrix(pose) || !IsFiniteMatrix(localPose))
        return;

    Vec3 scale;
    // The length of a matrix row is the scale along that axis. Each factor is rounded before the
    // product: lengths 2 and 1.5 give 3.
    for (int row = 0; row < 3; ++row)
        scale[row] = QuantiseScale(pose.GetRow(row).Length()) * QuantiseScale(localPose.GetRow(row).Length());
    // A scale rounded down to 0 is replaced by 1/1024, so an axis of length 0.0005 still has a
    // usable scale.
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(scale[axis]) < kTinyScale)
            scale[axis] = kScaleQuantum;

    const int set = meshData->FindCookedScale(scale);
    m_scale = scale;
    // Must run before any shape is prepared, because PrepareMeshShape copies the sub-mesh pointer
    // into the shape.
    meshData->ResolveCookedSubMeshes(set);
    const TArray<XPhysicsMesh*>* meshes = meshData->GetCookedMeshes(set);
    if (!meshes || meshes->IsEmpty())
        return;

    PhysShapeDesc first;
    // The first mesh creates the actor that the others are added to, so if it fails no shape is
    // made. The pose loses its scale here, as the choice of set has already accounted for it.
    if (!PrepareMeshShape((*meshes)[0], first) ||
        !CreateActor(first, NormalizedRows(pose), localPose, bodyKind, nullptr))
        return;
    for (int i = 1; i < meshes->GetCount(); ++i)
        AddMeshShape((*meshes)[i]);
    // Waits until all shapes are there, so that a dynamic body's mass takes in each of them.
    UpdateMass();
}

// Fills the type, mesh handle and sub-mesh of a description. False for a null mesh, a mesh without
// a handle or a kind other than triangle and convex; callers then leave that mesh out.
bool XCollidablePhysX::PrepareMeshShape(XPhysicsMesh* mesh, PhysShapeDesc& shape) const
{
    if (!mesh)
        return false;
    if (mesh->GetKind() == XPhysicsMesh::KIND_TRIANGLE_MESH) {
        PhysTriangleMesh* handle = static_cast<XPhysicsTriangleMeshPhysX*>(mesh)->GetMesh();
        if (!handle)
            return false;
        shape.type = PhysShapeType::Mesh;
        shape.triangleMesh = handle;
    } else if (mesh->GetKind() == XPhysicsMesh::KIND_CONVEX_MESH) {
        PhysConvexMesh* handle = static_cast<XPhysicsConvexMeshPhysX*>(mesh)->GetMesh();
        if (!handle)
            return false;
        shape.type = PhysShapeType::Convex;
        shape.convexMesh = handle;
        if (m_material)
            shape.materialIndex = m_material->GetMaterialIndex();
        shape.mass = m_meshData ? m_meshData->GetSubMeshMass(mesh->GetSubMesh()) : 0.0f;
    } else {
        return false;
    }
    // The shape's link back to its render sub-mesh: FindShapeIndex reads the name through it,
    // BoneOfSetShape finds the bone by it and the controller's hit report passes it on.
    shape.userData = mesh->GetSubMesh();
    return true;
}

// Gives a shape the collidable's current group and mask, so that it filters like those already
// there. It needs an actor and cannot create one.
void XCollidablePhysX::AddShape(PhysShapeDesc& shape)
{
    if (!m_actor)
        return;
    shape.group = uint16_t(m_group);
    shape.groupsMask = m_groupsMask;
    m_actor->CreateShape(shape);
}

void XCollidablePhysX::AddMeshShape(XPhysicsMesh* mesh)
{
    PhysShapeDesc shape;
    if (PrepareMeshShape(mesh, shape))
        AddShape(shape);
}

void XCollidablePhysX::AddCapsuleShape(const XCapsuleRecord& capsule)
{
    // The layer's capsules stand along their local Z axis, as the ones Create makes do.
    PhysShapeDesc shape;
    shape.type = PhysShapeType::Capsule;
    shape.height = capsule.height;
    shape.radius = capsule.radius;
    shape.localPose.position = ToPhys(capsule.centre);
    AddShape(shape);
}

void XCollidablePhysX::AddSphereShape(const XSphereRecord& sphere)
{
    PhysShapeDesc shape;
    shape.type = PhysShapeType::Sphere;
    shape.radius = sphere.radius;
    shape.localPose.position = ToPhys(sphere.centre);
    AddShape(shape);
}

void XCollidablePhysX::AddBoxShape(const Mat4& box)
{
    if (!IsFiniteMatrix(box))
        return;
    PhysShapeDesc shape;
    shape.type = PhysShapeType::Box;
    // The row lengths become the half extents and the normalised rows the rotation. A row 0 of (0,
    // 3, 0) gives a half extent of 3 along a first axis pointing to +Y.
    shape.dimensions = {box.GetRow(0).Length(), box.GetRow(1).Length(), box.GetRow(2).Length()};
    shape.localPose = ToPhysPose(NormalizedRows(box));
    AddShape(shape);
}

void XCollidablePhysX::ReleaseShapes()
{
    if (!m_actor)
        return;
    // Takes the last shape each time and reads the count and list afresh, since each release
    // changes them. The actor itself stays, ready for new shapes.
    while (m_actor->GetNbShapes() > 0)
        m_actor->ReleaseShape(*m_actor->GetShapes()[m_actor->GetNbShapes() - 1]);
}

const TArray<XPhysicsMesh*>* XCollidablePhysX::GetShapeMeshes() const
{
    // Looks the set up again from the scale BuildMesh stored, so added shapes come from the set
    // the first ones were made from.
    return m_meshData ? m_meshData->GetCookedMeshes(m_meshData->FindCookedScale(m_scale)) : nullptr;
}

void XCollidablePhysX::AddNamedMeshShapes(const char* name)
{
    if (!m_actor || !name)
        return;
    const TArray<XPhysicsMesh*>* meshes = GetShapeMeshes();
    if (!meshes)
        return;
    bool added = false;
    for (XPhysicsMesh* mesh : *meshes) {
        // The search does not stop at a match, because several cooked meshes may share a name.
        if (mesh && std::strcmp(mesh->GetName().GetText(), name) == 0) {
            AddMeshShape(mesh);
            added = true;
        }
    }
    if (added)
        UpdateMass();
}

int XCollidablePhysX::FindShapeIndex(const char* name) const
{
    if (!m_actor || !m_meshData || !name)
        return -1;
    for (uint32_t i = 0; i < m_actor->GetNbShapes(); ++i) {
        const char* shapeName = m_meshData->GetSubMeshName(static_cast<const XMesh*>(m_actor->GetShapes()[i]->userData));
        if (shapeName && std::strcmp(shapeName, name) == 0)
            return int(i);
    }
    return -1;
}

void XCollidablePhysX::RemoveShape(const char* name)
{
    // An unknown name gives index -1, for which GetShape answers null. A shape found also proves
    // that m_actor is set.
    if (PhysShape* shape = GetShape(FindShapeIndex(name)))
        m_actor->ReleaseShape(*shape);
}

void XCollidablePhysX::SetGroup(uint32_t group)
{
    m_group = group;
    if (m_actor)
        for (uint32_t i = 0; i < m_actor->GetNbShapes(); ++i)
            m_actor->GetShapes()[i]->SetGroup(uint16_t(group));
    UpdateActorGroup();
}

void XCollidablePhysX::UpdateActorGroup()
{
    if (m_actor)
        m_actor->SetGroup(ActorGroupOf(m_group));
}

void XCollidablePhysX::SetGroupsMask(uint32_t word)
{
    // Stored even without an actor, so that shapes created later start with it.
    m_groupsMask = word;
    if (m_actor)
        for (uint32_t i = 0; i < m_actor->GetNbShapes(); ++i)
            m_actor->GetShapes()[i]->SetGroupsMask(word);
}

// The range check the other methods rely on: a negative index, one past the end or a missing actor
// all give null.
PhysShape* XCollidablePhysX::GetShape(int index) const
{
    if (!m_actor || index < 0 || uint32_t(index) >= m_actor->GetNbShapes())
        return nullptr;
    return m_actor->GetShapes()[index];
}

int XCollidablePhysX::GetShapeCount() const { return m_actor ? int(m_actor->GetNbShapes()) : 0; }

float XCollidablePhysX::DistanceToFaceEdge(uint32_t face, const float (&barycentric)[3]) const
{
    // The first triangle-mesh shape holding the face; its pose is rigid, so its local lengths
    // are the world's.
    for (int s = 0; s < GetShapeCount(); ++s) {
        const PhysTriangleMesh* mesh = GetShape(s)->GetTriangleMesh();
        // A face number past this mesh's end moves the search on to the next shape; numbers are
        // not offset from one mesh to the next.
        if (!mesh || face >= mesh->GetTriangleCount())
            continue;
        const uint32_t* corners = mesh->GetTriangles() + 3 * face;
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) {
            if (corners[k] >= mesh->GetVertexCount())
                return -1.0f;
            const PhysVec3& v = mesh->GetVertices()[corners[k]];
            p[k] = Vec3(v.x, v.y, v.z);
        }
        const float twiceArea = Cross(p[1] - p[0], p[2] - p[0]).Length();
        // The distance to the edge facing corner k is the corner's weight times its height; the
        // coordinates (u, v, w) weigh corners 1, 2 and 0.
        float nearest = FLT_MAX;
        // With corners (0, 0), (4, 0) and (0, 3) twice the area is 12. Coordinates (0.25, 0.25,
        // 0.5) give 0.5 * 12 / 5 = 1.2, then 0.25 * 12 / 3 = 1 and 0.25 * 12 / 4 = 0.75, so the
        // answer is 0.75.
        for (int k = 0; k < 3; ++k) {
            const float edge = (p[(k + 2) % 3] - p[(k + 1) % 3]).Length();
            // Avoids dividing by a zero edge; written as a negation, the test also catches a
            // length that is not a number.
            if (!(edge > 0.0f))
                return 0.0f;
            nearest = std::min(nearest, barycentric[(k + 2) % 3] * twiceArea / edge);
        }
        return nearest;
    }
    return -1.0f;
}

int XCollidablePhysX::GetShapeKind(int index) const
{
    const PhysShape* shape = GetShape(index);
    if (!shape)
        return SHAPE_NONE;
    switch (shape->GetType()) {
    case PhysShapeType::Sphere: return SHAPE_SPHERE;
    case PhysShapeType::Box: return SHAPE_BOX;
    case PhysShapeType::Capsule: return SHAPE_CAPSULE;
    case PhysShapeType::Convex: return SHAPE_CONVEX_MESH;
    case PhysShapeType::Mesh: return SHAPE_TRIANGLE_MESH;
    case PhysShapeType::Heightfield: return SHAPE_HEIGHT_FIELD;
    default: return SHAPE_NONE;
    }
}

bool XCollidablePhysX::GetWorldBoundsMinMax(Vec3& min, Vec3& max) const
{
    if (!m_actor || m_actor->GetNbShapes() == 0)
        return false;
    for (uint32_t i = 0; i < m_actor->GetNbShapes(); ++i) {
        const PhysBounds3 bounds = m_actor->GetShapes()[i]->GetWorldBounds();
        const Vec3 lo = FromPhys(bounds.min), hi = FromPhys(bounds.max);
        // The first shape sets both corners, so the caller's values need no initialising.
        if (i == 0) {
            min = lo;
            max = hi;
            continue;
        }
        for (int axis = 0; axis < 3; ++axis) {
            min[axis] = std::min(min[axis], lo[axis]);
            max[axis] = std::max(max[axis], hi[axis]);
        }
    }
    return true;
}

// Primitives are measured from shape 0 alone: a capsule of height 2 and radius 0.5 gives 1.5, and
// a box with half extents (1, 2, 2) gives its half diagonal, 3. For meshes it is the largest half
// extent of the world bounds of all shapes together.
float XCollidablePhysX::GetRadius() const
{
    const PhysShape* shape = GetShape(0);
    if (!shape)
        return 0.0f;
    switch (GetShapeKind(0)) {
    case SHAPE_SPHERE: return shape->GetRadius();
    case SHAPE_CAPSULE: return shape->GetHeight() * 0.5f + shape->GetRadius();
    case SHAPE_BOX: return FromPhys(shape->GetDimensions()).Length();
    case SHAPE_TRIANGLE_MESH:
    case SHAPE_CONVEX_MESH: {
        Vec3 min, max;
        GetWorldBoundsMinMax(min, max);
        const Vec3 half = (max - min) * 0.5f;
        return std::max(half.x, std::max(half.y, half.z));
    }
    default: return 0.0f;
    }
}

void XCollidablePhysX::GetBoxMatrix(Mat4& out) const
{
    const PhysShape* shape = GetShape(0);
    // Leaves 'out' untouched when shape 0 is not a box, so the caller should set it beforehand.
    if (!shape || shape->GetType() != PhysShapeType::Box)
        return;
    out = NormalizedRows(FromPhysPose(shape->GetGlobalPose()));
    const PhysVec3 dims = shape->GetDimensions();
    out.SetRow(0, out.GetRow(0) * dims.x);
    out.SetRow(1, out.GetRow(1) * dims.y);
    out.SetRow(2, out.GetRow(2) * dims.z);
}

Vec3 XCollidablePhysX::GetPosition() const { return m_actor ? FromPhys(m_actor->GetGlobalPosition()) : Vec3(); }

Mat4 XCollidablePhysX::GetGlobalPose() const { return m_actor ? FromPhysPose(m_actor->GetGlobalPose()) : Mat4(); }

void XCollidablePhysX::SetPosition(const Vec3& point)
{
    if (!m_actor || m_bodyKind == BODY_STATIC || !std::isfinite(point.x) || !std::isfinite(point.y) ||
        !std::isfinite(point.z))
        return;
    // A kinematic body is given a target to move to, while a dynamic one is put at the point
    // directly.
    if (m_bodyKind == BODY_KINEMATIC)
        m_actor->MoveGlobalPosition(ToPhys(point));
    else
        m_actor->SetGlobalPosition(ToPhys(point));
}

void XCollidablePhysX::SetPoseAndSize(const Mat4& matrix, const Vec3& size)
{
    SetGlobalPose(matrix, false);
    SetShapeSize(size, 0);
}

void XCollidablePhysX::SetGlobalPose(const Mat4& matrix, bool move)
{
    if (!IsFiniteMatrix(matrix))
        return;
    // A cooked mesh carries its scale in its vertices, so a static mesh cannot take a new scale
    // from a pose alone; the set has to be chosen again.
    if (m_bodyKind == BODY_STATIC && m_meshData) {
        // Rebuilt at the new pose with the scale it carries, keeping the group, the material,
        // the groups mask and whether it collides.
        const bool collisionOff = m_actor && m_actor->ReadActorFlag(PHYS_AF_DISABLE_COLLISION);
        // The local pose is the identity, so the new scale comes from 'matrix' alone. BuildMesh
        // makes a new actor, and the old one's collision flag must therefore be read before this
        // call and raised again after it.
        BuildMesh(m_meshData, matrix, Mat4(), BODY_STATIC);
        SetGroupsMask(m_groupsMask);
        if (collisionOff && m_actor)
            m_actor->RaiseActorFlag(PHYS_AF_DISABLE_COLLISION);
        return;
    }
    if (!m_actor)
        return;
    // Any scale in the matrix is dropped here; sizes change through SetShapeSize.
    const PhysPose pose = ToPhysPose(NormalizedRows(matrix));
    if (m_bodyKind == BODY_KINEMATIC && move)
        m_actor->MoveGlobalPose(pose);
    else
        m_actor->SetGlobalPose(pose);
}

void XCollidablePhysX::AddForceAtPosition(const Vec3& force, const Vec3& point)
{
    if (m_actor)
        m_actor->AddForceAtPos(ToPhys(force), ToPhys(point), PhysForceMode::VelocityChange, true);
}

void XCollidablePhysX::AddForce(const Vec3& force)
{
    if (m_actor)
        m_actor->AddForce(ToPhys(force), PhysForceMode::VelocityChange, true);
}

void XCollidablePhysX::AddTorque(const Vec3& torque)
{
    if (m_actor)
        m_actor->AddTorque(ToPhys(torque), PhysForceMode::Force, true);
}

bool XCollidablePhysX::IntersectSegment(const Vec3& origin, const Vec3& delta, float& distance, Vec3& point) const
{
    const PhysShape* shape = GetShape(0);
    if (!shape)
        return false;
    PhysRaycastHit hit;
    const float maxDistance = distance > 0.0f ? distance : FLT_MAX;
    // The ray uses only the direction of 'delta'; its length does not limit the reach, which
    // 'distance' alone does.
    if (!shape->Raycast(ToPhys(origin), ToPhys(delta.Normalized()), maxDistance,
                        PHYS_RAYCAST_NORMAL | PHYS_RAYCAST_FACE_INDEX, hit))
        return false;
    distance = hit.distance;
    point = FromPhys(hit.worldImpact);
    return true;
}

void XCollidablePhysX::GetAvoidancePoints(TArray<Vec3>& points) const
{
    for (int i = 0; i < GetShapeCount(); ++i) {
        const PhysShape* shape = GetShape(i);
        const int kind = GetShapeKind(i);
        if (kind == SHAPE_BOX) {
            const Mat4 pose = FromPhysPose(shape->GetGlobalPose());
            const PhysVec3 dims = shape->GetDimensions();
            const Vec3 ux = pose.GetRow(0), uy = pose.GetRow(1);
            const Vec3 x = ux * dims.x, y = uy * dims.y;
            Vec3 ground = GetPosition();
            m_graph.GetGroundPoint(ground);
            // Flattens a corner offset and pushes it 3.5 units out along the box's diagonal
            // direction. For an unrotated box with half extents 1 and 1, the corner (-1, -1) ends
            // near (-3.47, -3.47).
            auto outward = [&](const Vec3& corner, float sx, float sy) {
                Vec3 c = corner;
                c.z = 0.0f;
                Vec3 d = ux * sx + uy * sy;
                d.z = 0.0f;
                return c + d.Normalized() * 3.5f;
            };
            const Vec3 k0 = outward(-x - y, -1.0f, -1.0f);
            const Vec3 k1 = outward(x - y, 1.0f, -1.0f);
            // A box is symmetric about its centre, so two pushed corners and their negatives give
            // all four.
            points.Add(ground + k0);
            points.Add(ground - k0);
            points.Add(ground + k1);
            points.Add(ground - k1);
        } else if (kind == SHAPE_SPHERE || kind == SHAPE_CAPSULE) {
            const float radius = GetRadius();
            const float ring = radius + 2.9f;
            // Picks enough points that the straight line between neighbours stays at least radius
            // + 1.3 from the centre. For radius 1 the ring is 3.9, the angle acos(2.3 / 3.9) is
            // about 0.94 and pi / 0.94 rounds up to 4 points; the lines between them pass the
            // centre at about 2.76, beyond the needed 2.3.
            const float angle = std::acos((radius + 1.3f) / ring);
            const int count = int(std::ceil(kPi / angle));
            const Vec3 centre = GetPosition();
            for (int n = 0; n < count; ++n) {
                const float a = float(n) * 2.0f * kPi / float(count);
                points.Add(centre + Vec3(std::sin(a) * ring, std::cos(a) * ring, 0.0f));
            }
        }
    }
}

void XCollidablePhysX::SetCollisionEnabled(bool enabled)
{
    // The base keeps the request even without an actor. The actor's flag has the opposite sense,
    // so enabling clears it.
    XCollidable::SetCollisionEnabled(enabled);
    if (!m_actor)
        return;
    if (enabled)
        m_actor->ClearActorFlag(PHYS_AF_DISABLE_COLLISION);
    else
        m_actor->RaiseActorFlag(PHYS_AF_DISABLE_COLLISION);
}

bool XCollidablePhysX::IsCollisionEnabled() const
{
    // Reads the actor's own flag and not the stored request, so a collidable without an actor
    // answers false.
    return m_actor && !m_actor->ReadActorFlag(PHYS_AF_DISABLE_COLLISION);
}

void XCollidablePhysX::SetContactForceThreshold(float force)
{
    // Zero and negative values become the smallest threshold. The member is kept for CreateActor,
    // which applies it to a later actor.
    m_contactForceThreshold = force > 0.0f ? force : kMinContactForce;
    if (m_actor)
        m_actor->SetContactReportThreshold(m_contactForceThreshold);
}

void XCollidablePhysX::SetMass(float mass)
{
    // The lower limit keeps the mass above zero even if zero or a negative value is passed.
    if (m_actor && m_group == 3)
        m_actor->SetMass(std::max(mass, kMinMass));
}

void XCollidablePhysX::UpdateMass()
{
    if (m_actor && m_bodyKind == BODY_DYNAMIC)
        m_actor->UpdateMassFromShapes(1.0f, 10.0f);
}

void XCollidablePhysX::DetachActor()
{
    // Once both pointers are null, the destructor finds nothing to release and does not reach into
    // a scene that has gone.
    m_actor = nullptr;
    m_material = nullptr;
}

// Places one shape, relative to the actor when 'local' is true and in the world otherwise. Scale
// in the matrix is dropped, and a bad index or a non-finite matrix changes nothing.
void XCollidablePhysX::SetShapePose(const Mat4& matrix, int index, bool local)
{
    PhysShape* shape = GetShape(index);
    if (!shape || !IsFiniteMatrix(matrix))
        return;
    // The layer's capsules already stand along local Z, the engine's up axis: no turn is needed.
    const PhysPose pose = ToPhysPose(NormalizedRows(matrix));
    if (local)
        shape->SetLocalPose(pose);
    else
        shape->SetGlobalPose(pose);
}

// The meaning of 'size' depends on the shape: half extents for a box, the radius in x for a
// sphere, the radius in x and the height in z for a capsule, whose y is unused. So (0.5, 0, 2)
// makes a capsule of radius 0.5 and height 2.
void XCollidablePhysX::SetShapeSize(const Vec3& size, int index)
{
    PhysShape* shape = GetShape(index);
    if (!shape)
        return;
    switch (shape->GetType()) {
    case PhysShapeType::Box: shape->SetDimensions(ToPhys(size)); break;
    case PhysShapeType::Sphere: shape->SetRadius(size.x); break;
    case PhysShapeType::Capsule:
        shape->SetRadius(size.x);
        shape->SetHeight(size.z);
        break;
    default: break;
    }
}

void XCollidablePhysX::OnContact(XCollidable* other, float force)
{
    if (m_owner)
        m_owner->PlayCollisionSound(other ? other->GetOwnerObject() : nullptr, force);
}

int XCollidablePhysX::FindNearestPoint(const Vec3& position) const
{
    // Unbounded search: any point of the list can be the nearest, however far.
    int best = -1;
    float bestDistance = FLT_MAX;
    for (int i = 0; i < m_points.GetCount(); ++i) {
        // Squared distances order the points as real distances would, without a square root.
        const float distance = (m_points[i] - position).LengthSquared();
        // The first point is taken whatever its distance; after that only a strictly smaller one
        // replaces it, so the earlier of two equal points wins. An empty list answers -1.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
