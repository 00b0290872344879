/*
 * Builds one Bullet rigid body from an actor's description and keeps it in step as shapes, pose,
 * flags and mass change. The body's collision shape is an empty one, the actor's single shape or a
 * compound of all of them, and RebuildCollisionShape chooses. A change to the shapes is followed
 * by UpdateGroupBits and ApplyMaterial, which read the shape list again. Forces and accelerations
 * are summed until ApplyPendingForces hands them to the body, while impulses and velocity changes
 * act at once.
 */
#include "platform/physics/PhysActor.h"

#include "platform/physics/PhysBullet.h"
#include "platform/physics/PhysQueries.h"
#include "platform/physics/PhysSystem.h"

#include <algorithm>
#include <cmath>

namespace {

bool Finite(const PhysVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool FinitePose(const PhysPose& pose)
{
    for (const auto& row : pose.rotation.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return Finite(pose.position);
}

// Compares exactly, with no tolerance: a pose that is off by a rounding error counts as an offset
// and leads to a compound.
bool IsIdentity(const PhysPose& pose)
{
    const PhysPose identity;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (pose.rotation.m[r][c] != identity.rotation.m[r][c])
                return false;
    return pose.position.x == 0 && pose.position.y == 0 && pose.position.z == 0;
}

// Returns null for a usable description, else the message to report. The comparisons are written
// so that NaN fails them, and the finite tests catch infinity.
const char* CheckShapeDesc(const PhysShapeDesc& d)
{
    if (!FinitePose(d.localPose))
        return "physics: a shape's local pose is not finite";
    switch (d.type) {
    case PhysShapeType::Box:
        return d.dimensions.x > 0 && d.dimensions.y > 0 && d.dimensions.z > 0 && Finite(d.dimensions)
                   ? nullptr
                   : "physics: a box needs positive half extents";
    case PhysShapeType::Sphere:
        return d.radius > 0 && std::isfinite(d.radius) ? nullptr : "physics: a sphere needs a positive radius";
    case PhysShapeType::Capsule:
        return d.radius > 0 && std::isfinite(d.radius) && d.height >= 0 && std::isfinite(d.height)
                   ? nullptr
                   : "physics: a capsule needs a positive radius and a height of at least 0";
    case PhysShapeType::Mesh:
        return d.triangleMesh ? nullptr : "physics: a mesh shape needs a triangle mesh";
    case PhysShapeType::Convex:
        return d.convexMesh ? nullptr : "physics: a convex shape needs a convex mesh";
    default:
        return "physics: this shape type is not supported";
    }
}

// The description must have passed CheckShapeDesc, as the mesh pointers are followed untested. The
// caller owns the result.
std::unique_ptr<btCollisionShape> MakeBulletShape(const PhysShapeDesc& d, float skin)
{
    switch (d.type) {
    case PhysShapeType::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(d.dimensions));
        const float smallest = std::min({d.dimensions.x, d.dimensions.y, d.dimensions.z});
        // Half the smallest half extent is the limit, so a thin box keeps a core inside its
        // margin: half extents of 0.1, 1 and 1 with a skin of 0.08 get a margin of 0.05.
        box->setMargin(std::min(skin, smallest * 0.5f));
        return box;
    }
    case PhysShapeType::Sphere:
        // Spheres and capsules get no skin, because Bullet uses their radius as the margin.
        return std::make_unique<btSphereShape>(d.radius);
    case PhysShapeType::Capsule:
        // The axis is Z and the height is the distance between the centres of the two caps, so the
        // whole length is height + 2 * radius.
        return std::make_unique<btCapsuleShapeZ>(d.radius, d.height);
    case PhysShapeType::Convex: {
        const PhysConvexMesh& mesh = *d.convexMesh;
        // Bullet copies the points, stepping from one to the next by the size of PhysVec3.
        auto hull = std::make_unique<btConvexHullShape>(&mesh.GetPoints()[0].x, int(mesh.GetPointCount()),
                                                        int(sizeof(PhysVec3)));
        hull->setMargin(skin);
        return hull;
    }
    case PhysShapeType::Mesh: {
        // A shape of its own over the mesh's one tree, so it can carry its own user pointer.
        PhysMeshBullet& mesh = *PhysMeshAccess::Bullet(*d.triangleMesh);
        // The last argument stops Bullet from building a tree. The one set next stays the property
        // of the mesh, so the triangle mesh has to outlive this shape.
        auto shape = std::make_unique<btBvhTriangleMeshShape>(&mesh.vertexArray, true, false);
        shape->setOptimizedBvh(mesh.shape->getOptimizedBvh());
        shape->setMargin(mesh.shape->getMargin());
        return shape;
    }
    default:
        return nullptr;
    }
}

// Dimensions are half extents, hence the 8: a box of 1, 2 and 3 is 2 * 4 * 6 = 48. A capsule is a
// cylinder plus one sphere made of its two caps. A triangle mesh counts as 0.
float ShapeVolume(const PhysShapeDesc& d)
{
    constexpr float kPi = 3.14159265f;
    switch (d.type) {
    case PhysShapeType::Box:
        return 8.0f * d.dimensions.x * d.dimensions.y * d.dimensions.z;
    case PhysShapeType::Sphere:
        return 4.0f / 3.0f * kPi * d.radius * d.radius * d.radius;
    case PhysShapeType::Capsule:
        return kPi * d.radius * d.radius * (d.height + 4.0f / 3.0f * d.radius);
    case PhysShapeType::Convex:
        return d.convexMesh->GetVolume();
    default:
        return 0.0f;
    }
}

}  // namespace

// Every check comes before the first allocation, so a false result leaves no Bullet object, no
// shape and no mesh reference behind.
bool PhysActor::Init(const PhysActorDesc& desc)
{
    PhysSystem& system = m_scene.GetSystem();
    if (!FinitePose(desc.globalPose)) {
        system.Report(PhysErrorCode::InvalidParameter, "physics: an actor's pose is not finite");
        return false;
    }
    // Without a body description the actor is static; the flag in the description divides the
    // others into kinematic and dynamic.
    m_kind = !desc.body ? Kind::Static : (desc.body->flags & PHYS_BF_KINEMATIC) ? Kind::Kinematic : Kind::Dynamic;
    for (const PhysShapeDesc& shape : desc.shapes) {
        if (const char* problem = CheckShapeDesc(shape)) {
            system.Report(PhysErrorCode::InvalidParameter, problem);
            return false;
        }
        if (m_kind == Kind::Dynamic && shape.type == PhysShapeType::Mesh) {
            system.Report(PhysErrorCode::InvalidParameter, "physics: a dynamic actor cannot hold a triangle mesh");
            return false;
        }
    }
    // With neither shapes nor a mass there is nothing to work the mass out from. The negated test
    // refuses NaN as well.
    if (m_kind == Kind::Dynamic && desc.shapes.empty() && !(desc.body->mass > 0)) {
        system.Report(PhysErrorCode::InvalidParameter, "physics: a dynamic actor needs shapes or a mass");
        return false;
    }
    userData = desc.userData;
    m_flags = desc.flags;
    m_group = desc.group;
    m_density = desc.density > 0 ? desc.density : 1.0f;
    m_bullet = new PhysActorBullet();
    for (const PhysShapeDesc& shape : desc.shapes)
        m_shapes.push_back(new PhysShape(*this, shape));
    for (PhysShape* shape : m_shapes) {
        PhysAccess::AddMeshReference(shape->m_desc, 1);
        shape->m_bullet = new PhysShapeBullet{MakeBulletShape(shape->m_desc, system.GetParameter(PhysParameter::SkinWidth))};
        // The way back from a Bullet shape to the actor's own shape object.
        shape->m_bullet->shape->setUserPointer(shape);
    }

    // Mass 0 makes Bullet mark the body as static, which is why the kinematic and dynamic branches
    // below take that flag off. The empty shape serves until the real one is set.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &m_bullet->empty);
    m_bullet->body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *m_bullet->body;
    body.setUserPointer(this);
    body.setWorldTransform(ToBt(desc.globalPose));
    // Both poses start out equal, so the first step does not see a jump from the origin as motion.
    body.setInterpolationWorldTransform(body.getWorldTransform());
    // The body is not in the world yet and has no broadphase handle, so the pair reset and the box
    // update in here do nothing. A mass set on the way is replaced below.
    RebuildCollisionShape();
    UpdateGroupBits();
    ApplyMaterial();
    if (m_kind == Kind::Kinematic) {
        body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
        // Keeps Bullet from putting the body to sleep, since its motion comes from the caller and
        // not from forces.
        body.setActivationState(DISABLE_DEACTIVATION);
    } else if (m_kind == Kind::Dynamic) {
        const PhysBodyDesc& b = *desc.body;
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
        // A mass in the description wins over one worked out from the shapes.
        SetMassProperties(b.mass > 0 ? b.mass : ShapesMass(m_density));
        body.setDamping(b.linearDamping, b.angularDamping);
        body.setLinearVelocity(ToBt(b.linearVelocity));
        body.setAngularVelocity(ToBt(b.angularVelocity));
        // The parameters are squared speeds and Bullet wants plain ones: 0.0225 becomes 0.15.
        body.setSleepingThresholds(std::sqrt(system.GetParameter(PhysParameter::DefaultSleepLinVelSquared)),
                                   std::sqrt(system.GetParameter(PhysParameter::DefaultSleepAngVelSquared)));
        // Has to be set before the body is added, because addRigidBody gives the world's gravity
        // to a dynamic body without this flag.
        if (b.flags & PHYS_BF_DISABLE_GRAVITY)
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    }
    // Added last: Bullet chooses the collision filter and the gravity from the flags and the mass
    // as they are at this moment.
    PhysAccess::Bullet(m_scene)->world->addRigidBody(&body);
    if (m_kind == Kind::Dynamic && (desc.body->flags & PHYS_BF_DISABLE_GRAVITY))
        body.setGravity(btVector3(0, 0, 0));
    return true;
}

PhysActor::~PhysActor()
{
    // The body leaves the world before anything is freed, as the world holds plain pointers to it
    // and, through it, to its shapes.
    if (m_bullet && m_bullet->body)
        PhysAccess::Bullet(m_scene)->world->removeRigidBody(m_bullet->body.get());
    for (PhysShape* shape : m_shapes)
        delete shape;
    delete m_bullet;
}

// Runs the same checks as Init and returns null with the actor unchanged when one fails. The actor
// owns the shape and deletes it in ReleaseShape or its destructor.
PhysShape* PhysActor::CreateShape(const PhysShapeDesc& desc)
{
    PhysSystem& system = m_scene.GetSystem();
    const char* problem = CheckShapeDesc(desc);
    if (!problem && m_kind == Kind::Dynamic && desc.type == PhysShapeType::Mesh)
        problem = "physics: a dynamic actor cannot hold a triangle mesh";
    if (problem) {
        system.Report(PhysErrorCode::InvalidParameter, problem);
        return nullptr;
    }
    PhysShape* shape = new PhysShape(*this, desc);
    PhysAccess::AddMeshReference(shape->m_desc, 1);
    shape->m_bullet = new PhysShapeBullet{MakeBulletShape(desc, system.GetParameter(PhysParameter::SkinWidth))};
    shape->m_bullet->shape->setUserPointer(shape);
    // Has to come before the three calls below, which all work from m_shapes.
    m_shapes.push_back(shape);
    RebuildCollisionShape();
    UpdateGroupBits();
    ApplyMaterial();
    return shape;
}

// A shape that is not in this actor's list is ignored. The pointer is dead afterwards.
void PhysActor::ReleaseShape(PhysShape& shape)
{
    auto it = std::find(m_shapes.begin(), m_shapes.end(), &shape);
    if (it == m_shapes.end())
        return;
    m_shapes.erase(it);
    RebuildCollisionShape();  // the body lets go of the shape before it is freed
    delete &shape;
    UpdateGroupBits();
    // The first shape may be a different one now, and with it the friction and restitution.
    ApplyMaterial();
}

// With 'geometry' the Bullet shape is made anew from the description; without it only the pairs
// are reset, which is enough for a change that the collision filter looks at.
void PhysActor::ShapeChanged(PhysShape& shape, bool geometry)
{
    if (geometry) {
        auto rebuilt = MakeBulletShape(shape.m_desc, m_scene.GetSystem().GetParameter(PhysParameter::SkinWidth));
        rebuilt->setUserPointer(&shape);
        std::swap(shape.m_bullet->shape, rebuilt);
        RebuildCollisionShape();  // 'rebuilt' now holds the old shape, freed after the body lets go
    } else {
        ResetPairs();
    }
    UpdateGroupBits();
    ApplyMaterial();
}

// Moves one child inside the compound when there is one, which spares a full rebuild and a reset
// of the pairs.
void PhysActor::ShapePoseChanged(PhysShape& shape)
{
    btCompoundShape* compound = m_bullet->compound.get();
    if (compound && compound->getNumChildShapes() == int(m_shapes.size())) {
        // Children were added in the order of m_shapes, so the index in the list is also the
        // child's index.
        const int index = int(std::find(m_shapes.begin(), m_shapes.end(), &shape) - m_shapes.begin());
        compound->updateChildTransform(index, ToBt(shape.m_desc.localPose), true);
        PhysAccess::Bullet(m_scene)->world->updateSingleAabb(m_bullet->body.get());
        return;
    }
    // A single shape used directly has no child transform to change; once it is off the identity
    // it needs a compound around it.
    RebuildCollisionShape();
}

// Chooses the body's shape from m_shapes and installs it. The order matters: the body is switched
// over and its pairs are reset while the old compound is still alive in m_bullet, and only the
// move below frees that.
void PhysActor::RebuildCollisionShape()
{
    btRigidBody& body = *m_bullet->body;
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* target = &m_bullet->empty;
    // A lone shape without an offset goes on the body directly and saves the compound layer.
    if (m_shapes.size() == 1 && IsIdentity(m_shapes[0]->m_desc.localPose)) {
        target = m_shapes[0]->m_bullet->shape.get();
    } else if (!m_shapes.empty()) {
        // More than 8 children get a tree for finding the ones that overlap; the second argument
        // reserves room for them.
        compound = std::make_unique<btCompoundShape>(m_shapes.size() > 8, int(m_shapes.size()));
        for (PhysShape* shape : m_shapes)
            compound->addChildShape(ToBt(shape->m_desc.localPose), shape->m_bullet->shape.get());
        target = compound.get();
    }
    body.setCollisionShape(target);
    ResetPairs();
    m_bullet->compound = std::move(compound);
    // The mass stays, but the inertia has to be worked out again from the shape just set.
    if (m_kind == Kind::Dynamic)
        SetMassProperties(m_mass);
    // The handle is null while the body is outside the world, and then there is no box to update.
    if (body.getBroadphaseHandle())
        PhysAccess::Bullet(m_scene)->world->updateSingleAabb(&body);
}

void PhysActor::ResetPairs()
{
    btRigidBody& body = *m_bullet->body;
    if (btBroadphaseProxy* proxy = body.getBroadphaseHandle()) {
        (void)proxy;
        // Taken out and put back, so the broadphase asks the filter about every pair afresh
        // and no pair keeps a collision algorithm made for a shape that is gone.
        PhysSceneBullet& b = *PhysAccess::Bullet(m_scene);
        b.world->removeRigidBody(&body);
        b.world->addRigidBody(&body);
        // World gravity was not given on adding, so the body's own is set to zero again, as in
        // Init.
        if (m_kind == Kind::Dynamic && (body.getFlags() & BT_DISABLE_WORLD_GRAVITY))
            body.setGravity(btVector3(0, 0, 0));
    }
}

// Friction and restitution belong to the whole body in Bullet, so the first shape's material
// speaks for all shapes. An unknown index falls back to material 0, which must exist because it is
// used untested.
void PhysActor::ApplyMaterial()
{
    const PhysMaterial* material =
        m_scene.GetMaterialFromIndex(m_shapes.empty() ? 0 : m_shapes[0]->m_desc.materialIndex);
    if (!material)
        material = m_scene.GetMaterialFromIndex(0);
    m_bullet->body->setFriction(material->GetDynamicFriction());
    m_bullet->body->setRestitution(material->GetRestitution());
}

// One bit for each collision group that some shape is in. The mask keeps the shift below 32, so
// group 33 shares bit 1 with group 1.
void PhysActor::UpdateGroupBits()
{
    m_groupBits = 0;
    for (const PhysShape* shape : m_shapes)
        m_groupBits |= 1u << (shape->m_desc.group & 31);
}

// A shape with a mass of its own adds just that; the others add their density times 'density'
// times volume. A volume of 1 with a shape density of 2 and a 'density' of 3 adds 6.
float PhysActor::ShapesMass(float density) const
{
    float mass = 0;
    for (const PhysShape* shape : m_shapes)
        mass += shape->m_desc.mass > 0 ? shape->m_desc.mass : shape->m_desc.density * density * ShapeVolume(shape->m_desc);
    return mass;
}

// Zero, negative and NaN masses become 1, because Bullet reads a mass of 0 as a static body. The
// body's collision shape must be up to date, as the inertia is taken from it.
void PhysActor::SetMassProperties(float mass)
{
    if (!(mass > 0))
        mass = 1.0f;
    m_mass = mass;
    btRigidBody& body = *m_bullet->body;
    btVector3 inertia(0, 0, 0);
    if (!m_shapes.empty())
        body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    else
        inertia = btVector3(mass, mass, mass);
    body.setMassProps(mass, inertia);
    // Turns the new local inertia into world axes at the body's present rotation.
    body.updateInertiaTensor();
}

// poses

void PhysActor::SetGlobalPose(const PhysPose& pose)
{
    // A pose that is not finite is dropped without a report.
    if (!FinitePose(pose))
        return;
    btRigidBody& body = *m_bullet->body;
    body.setWorldTransform(ToBt(pose));
    // Moving the interpolation pose along makes this a jump without velocity, unlike
    // MoveGlobalPose.
    body.setInterpolationWorldTransform(body.getWorldTransform());
    PhysAccess::Bullet(m_scene)->world->updateSingleAabb(&body);
}

void PhysActor::SetGlobalPosition(const PhysVec3& position)
{
    PhysPose pose = GetGlobalPose();
    pose.position = position;
    SetGlobalPose(pose);
}

void PhysActor::MoveGlobalPose(const PhysPose& pose)
{
    // The other kinds get a report and stay where they are.
    if (m_kind != Kind::Kinematic) {
        m_scene.GetSystem().Report(PhysErrorCode::InvalidOperation, "physics: only kinematic actors are moved");
        return;
    }
    if (!FinitePose(pose))
        return;
    // The interpolation pose stays where the actor was: the next step measures its velocity
    // from there.
    btRigidBody& body = *m_bullet->body;
    body.setWorldTransform(ToBt(pose));
    PhysAccess::Bullet(m_scene)->world->updateSingleAabb(&body);
}

void PhysActor::MoveGlobalPosition(const PhysVec3& position)
{
    // Keeps the present rotation and changes only the position.
    PhysPose pose = GetGlobalPose();
    pose.position = position;
    MoveGlobalPose(pose);
}

PhysPose PhysActor::GetGlobalPose() const { return FromBt(m_bullet->body->getWorldTransform()); }

PhysVec3 PhysActor::GetGlobalPosition() const { return FromBt(m_bullet->body->getWorldTransform().getOrigin()); }

// motion

void PhysActor::AddForceAtPos(const PhysVec3& force, const PhysVec3& position, PhysForceMode mode, bool wakeup)
{
    // The lever arm runs from the body's origin, which Bullet treats as the centre of mass. A
    // force of (0, 0, 10) at an offset of (1, 0, 0) gives a torque of (0, -10, 0).
    const btVector3 offset = ToBt(position) - m_bullet->body->getWorldTransform().getOrigin();
    // Wakes the body if that was asked for, so the torque below passes false.
    AddForce(force, mode, wakeup);
    const btVector3 torque = offset.cross(ToBt(force));
    AddTorque(FromBt(torque), mode == PhysForceMode::Acceleration ? PhysForceMode::Force : mode, false);
}

// Ignored for static and kinematic actors and for a force that is not finite.
void PhysActor::AddForce(const PhysVec3& force, PhysForceMode mode, bool wakeup)
{
    if (m_kind != Kind::Dynamic || !Finite(force))
        return;
    btRigidBody& body = *m_bullet->body;
    const btVector3 f = ToBt(force);
    switch (mode) {
    case PhysForceMode::Force:
        m_pendingForce = FromBt(ToBt(m_pendingForce) + f);
        m_hasPendingForce = true;
        break;
    case PhysForceMode::Acceleration:
        // Turned into a force with the mass of this moment: 5 on a mass of 2 adds 10. A later
        // change of mass does not alter what is already summed.
        m_pendingForce = FromBt(ToBt(m_pendingForce) + f * m_mass);
        m_hasPendingForce = true;
        break;
    case PhysForceMode::Impulse:
    case PhysForceMode::SmoothImpulse:
        // Changes the velocity at once by impulse / mass; the smooth modes are treated like the
        // plain ones.
        body.applyCentralImpulse(f);
        break;
    case PhysForceMode::VelocityChange:
    case PhysForceMode::SmoothVelocityChange:
        body.setLinearVelocity(body.getLinearVelocity() + f);
        break;
    }
    if (wakeup)
        body.activate(true);
}

// The counterpart of AddForce for rotation; both share m_hasPendingForce, so either one makes
// ApplyPendingForces hand over both sums.
void PhysActor::AddTorque(const PhysVec3& torque, PhysForceMode mode, bool wakeup)
{
    if (m_kind != Kind::Dynamic || !Finite(torque))
        return;
    btRigidBody& body = *m_bullet->body;
    const btVector3 t = ToBt(torque);
    switch (mode) {
    case PhysForceMode::Force:
        m_pendingTorque = FromBt(ToBt(m_pendingTorque) + t);
        m_hasPendingForce = true;
        break;
    case PhysForceMode::Acceleration:
        // Bullet keeps the inverse inertia in world axes; inverting it gives the inertia that
        // turns an angular acceleration into a torque.
        m_pendingTorque = FromBt(ToBt(m_pendingTorque) + body.getInvInertiaTensorWorld().inverse() * t);
        m_hasPendingForce = true;
        break;
    case PhysForceMode::Impulse:
    case PhysForceMode::SmoothImpulse:
        body.applyTorqueImpulse(t);
        break;
    case PhysForceMode::VelocityChange:
    case PhysForceMode::SmoothVelocityChange:
        body.setAngularVelocity(body.getAngularVelocity() + t);
        break;
    }
    if (wakeup)
        body.activate(true);
}

// Hands the summed force and torque to Bullet. Neither the sums nor the flag are cleared here, so
// another call applies them again.
void PhysActor::ApplyPendingForces()
{
    if (!m_hasPendingForce)
        return;
    m_bullet->body->applyCentralForce(ToBt(m_pendingForce));
    m_bullet->body->applyTorque(ToBt(m_pendingTorque));
}

PhysVec3 PhysActor::GetLinearVelocity() const { return FromBt(m_bullet->body->getLinearVelocity()); }
PhysVec3 PhysActor::GetAngularVelocity() const { return FromBt(m_bullet->body->getAngularVelocity()); }

void PhysActor::SetLinearVelocity(const PhysVec3& velocity)
{
    // Does not wake the body; a sleeping one needs WakeUp as well.
    if (m_kind == Kind::Dynamic && Finite(velocity))
        m_bullet->body->setLinearVelocity(ToBt(velocity));
}

void PhysActor::WakeUp()
{
    if (m_kind == Kind::Dynamic)
        m_bullet->body->activate(true);
}

bool PhysActor::IsSleeping() const
{
    // Static and kinematic actors are never reported as sleeping.
    return m_kind == Kind::Dynamic && m_bullet->body->getActivationState() == ISLAND_SLEEPING;
}

// flags and mass

void PhysActor::RaiseActorFlag(uint32_t flag)
{
    const uint32_t before = m_flags;
    m_flags |= flag;
    // The exclusive or leaves only the bits that changed, so raising a flag that is already up
    // does not disturb the pairs.
    if ((before ^ m_flags) & PHYS_AF_DISABLE_COLLISION)
        ResetPairs();
}

void PhysActor::ClearActorFlag(uint32_t flag)
{
    const uint32_t before = m_flags;
    m_flags &= ~flag;
    if ((before ^ m_flags) & PHYS_AF_DISABLE_COLLISION) {
        ResetPairs();
        // A body that fell asleep while its collisions were off is woken to respond to the
        // contacts it has now.
        if (m_kind == Kind::Dynamic)
            m_bullet->body->activate(true);
    }
}

void PhysActor::SetContactReportThreshold(float force)
{
    // A negative or NaN threshold is ignored and the old one stays.
    if (m_kind == Kind::Dynamic && force >= 0)
        m_contactReportThreshold = force;
}

float PhysActor::GetContactReportThreshold() const
{
    // Actors that are not dynamic answer a fixed huge value instead of a stored threshold.
    return m_kind == Kind::Dynamic ? m_contactReportThreshold : 3.402823466e+38f;
}

void PhysActor::SetMass(float mass)
{
    // Unlike SetMassProperties, which replaces a bad mass with 1, this leaves the present mass
    // alone.
    if (m_kind == Kind::Dynamic && mass > 0 && std::isfinite(mass))
        SetMassProperties(mass);
}

bool PhysActor::UpdateMassFromShapes(float density, float totalMass)
{
    if (m_kind != Kind::Dynamic || m_shapes.empty())
        return false;
    // A total mass wins over the density: with 80 and a density of 5 the mass is 80. Only the
    // inertia then depends on the shapes.
    if (totalMass > 0) {
        SetMassProperties(totalMass);
        return true;
    }
    // Neither argument is usable, and the mass stays as it was.
    if (!(density > 0))
        return false;
    SetMassProperties(ShapesMass(density));
    return true;
}
