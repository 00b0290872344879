/*
 * Moves upright capsules through a scene by sweeping them against its shapes, with the solver
 * taking no part. A move runs as an upward, a sideways and a downward pass over one shared
 * position, collecting touches that are reported once the result stands. It changes only the
 * controller's stored position; the kinematic actor that stands for the capsule in the simulation
 * follows when UpdateControllers passes that position on, so that call belongs between the moves
 * and the next simulation step. SetPosition skips the sweeps and places both at once. The manager
 * owns its controllers, and deleting a controller releases its actor.
 */
#include "platform/physics/PhysController.h"

#include "platform/physics/PhysQueries.h"
#include "platform/physics/PhysSystem.h"

#include <algorithm>
#include <cmath>

namespace {

// Bounds the sideways pass, where two walls could keep turning the motion against each other;
// motion left after the eighth slide is dropped.
constexpr int kMaxSlides = 8;
// How far short of a touch a slide stops, so the next cast does not start in contact.
constexpr btScalar kBackOff = btScalar(1e-3);
const btVector3 kUp(0, 0, 1);

btVector3 ToBtD(const PhysExtVec3& v) { return btVector3(btScalar(v.x), btScalar(v.y), btScalar(v.z)); }

// The nearest hit of one sweep, with point and normal in world space and the distance as a length
// along the motion, not a fraction of it.
struct Touch {
    PhysShape* shape = nullptr;
    btScalar distance = 0;
    btVector3 point, normal;
    uint32_t face = 0;
};

// The most upward face of a box or mesh that the point lies on; other shapes answer the
// contact normal. A capsule resting on an edge stands on the top face, not the side.
struct SurfaceNormalCallback : btTriangleCallback {
    // Point and contact are in the shape's own space, while best is in world space, because "most
    // upward" means world z.
    btVector3 point, contact;
    btScalar tolerance = 0;
    btVector3 best;
    // Lies below the z of any unit normal, so the first accepted triangle wins and an unchanged -2
    // means that none was found.
    btScalar bestZ = -2;
    btMatrix3x3 basis;
    void processTriangle(btVector3* t, int, int) override
    {
        if ((PhysClosestOnTriangle(point, t[0], t[1], t[2]) - point).length2() > tolerance * tolerance)
            return;
        btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
        // A triangle with almost no area has no usable direction, and normalizing its cross
        // product would divide by nearly zero.
        if (n.length2() < btScalar(1e-12))
            return;
        n.normalize();
        // Turns the normal to the side the contact came from, so the winding of the mesh does not
        // matter.
        if (n.dot(contact) < 0)
            n = -n;
        const btVector3 world = basis * n;
        if (world.z() > bestZ) {
            bestZ = world.z();
            best = world;
        }
    }
};

btVector3 SurfaceNormal(const Touch& touch)
{
    const PhysShape& shape = *touch.shape;
    const btTransform world = PhysShapeWorldTransform(shape);
    const btVector3 local = world.invXform(touch.point);
    // The basis is a pure rotation, so its transpose is its inverse.
    const btVector3 localContact = world.getBasis().transpose() * touch.normal;
    if (shape.GetType() == PhysShapeType::Box) {
        const PhysVec3 e = shape.GetDimensions();
        const btScalar extents[3] = {e.x, e.y, e.z};
        btVector3 best = touch.normal;
        btScalar bestZ = -2;
        for (int axis = 0; axis < 3; ++axis) {
            // The tolerance grows with the box: an extent of 1 gives 0.002, an extent of 10 gives
            // 0.01.
            const btScalar tolerance = std::max(btScalar(2e-3), extents[axis] * btScalar(1e-3));
            // A point on an edge passes for two axes and one on a corner for three. With extents
            // 1, 1, 1 the local point (1, 0, 1) offers the x face and the z face, and for an
            // unrotated box the z face wins with z = 1 against 0.
            if (btFabs(local[axis]) < extents[axis] - tolerance)
                continue;
            btVector3 n(0, 0, 0);
            n[axis] = local[axis] < 0 ? -1 : 1;
            const btVector3 w = world.getBasis() * n;
            if (w.z() > bestZ) {
                bestZ = w.z();
                best = w;
            }
        }
        return best;
    }
    if (shape.GetType() == PhysShapeType::Mesh) {
        SurfaceNormalCallback callback;
        callback.point = local;
        callback.contact = localContact;
        callback.tolerance = btScalar(2e-3);
        callback.basis = world.getBasis();
        const btVector3 r(callback.tolerance, callback.tolerance, callback.tolerance);
        // The box only gathers candidates near the point; the callback then applies the exact
        // distance test.
        static_cast<const btConcaveShape*>(QueryShapeOf(shape))->processAllTriangles(&callback, local - r, local + r);
        return callback.bestZ > -2 ? callback.best : touch.normal;
    }
    return touch.normal;
}

}  // namespace

// One move of one controller: the three passes and the reports they make.
struct PhysControllerMover {
    PhysController& controller;
    uint32_t activeGroups;
    const uint32_t* groupsMask;
    // Wider than the actor's capsule by the skin width. Height is the straight part only, so
    // radius 0.4, skin 0.1 and height 1.2 reach 0.6 + 0.5 = 1.1 below the centre, the same sum as
    // in GetFootPosition.
    btCapsuleShapeZ cast;
    uint32_t flags = 0;
    struct Met {
        Touch touch;
        btVector3 motion;
    };
    std::vector<Met> met;  // reported once the move is settled

    PhysControllerMover(PhysController& c, uint32_t groups, const uint32_t* mask)
        : controller(c), activeGroups(groups), groupsMask(mask),
          cast(c.m_desc.radius + c.m_desc.skinWidth, c.m_desc.height)
    {
    }

    bool Walkable(const btVector3& surface) const
    {
        // The limit is the cosine of the steepest slope: 0.707 accepts ground up to about 45
        // degrees. Zero or less accepts every surface.
        return controller.m_desc.slopeLimit <= 0 || surface.z() >= controller.m_desc.slopeLimit;
    }

    // The nearest obstacle the capsule at 'from' meets moving by 'motion'.
    bool Sweep(const btVector3& from, const btVector3& motion, Touch& out) const
    {
        const btScalar length = motion.length();
        // Touches therefore come only from motions with a length above zero, which Advance and
        // Report divide by.
        if (length <= 0)
            return false;
        const btTransform start(btMatrix3x3::getIdentity(), from);
        btTransform end(btMatrix3x3::getIdentity(), from + motion);
        btVector3 min, max, min2, max2;
        cast.getAabb(start, min, max);
        cast.getAabb(end, min2, max2);
        // The capsule does not turn, so the box around its start and end boxes covers the whole
        // path.
        min.setMin(min2);
        max.setMax(max2);
        bool found = false;
        // Hits are fractions of the motion, so 2 is beyond any of them.
        btScalar best = 2;
        PhysForEachActorInBox(*controller.m_scene, min, max, [&](PhysActor& actor) {
            // The sweep would otherwise start inside the controller's own capsule.
            if (&actor == controller.m_actor || actor.ReadActorFlag(PHYS_AF_DISABLE_COLLISION))
                return true;
            // Other controllers block whatever the group filters say.
            const bool isController = PhysAccess::ControllerOf(actor) != nullptr;
            for (uint32_t i = 0; i < actor.GetNbShapes(); ++i) {
                const PhysShape& shape = *actor.GetShapes()[i];
                if (!isController) {
                    // Group 3 needs bit 3, the value 8, in activeGroups. The mask test below
                    // applies only when a mask was given, and then one shared bit is enough.
                    if (!((activeGroups >> (shape.GetGroup() & 31)) & 1u))
                        continue;
                    if (groupsMask && !(shape.GetGroupsMask() & *groupsMask))
                        continue;
                }
                PhysSweepHit hit;
                if (PhysSweepShape(shape, cast, start, motion, hit) && hit.t < best) {
                    best = hit.t;
                    out.shape = hit.hitShape;
                    out.point = ToBt(hit.point);
                    out.normal = ToBt(hit.normal);
                    out.face = hit.faceID;
                    found = true;
                }
            }
            return true;
        });
        if (found)
            out.distance = best * length;
        return found;
    }

    // Moves towards 'motion' until the first touch, stopping short of it; answers the touch.
    bool Advance(btVector3& position, const btVector3& motion, Touch& touch)
    {
        if (!Sweep(position, motion, touch)) {
            position += motion;
            return false;
        }
        const btScalar length = motion.length();
        // With a motion of length 2 and a touch at 0.5 the capsule travels 0.499. A touch nearer
        // than the back-off leaves it in place instead of moving it backwards.
        position += motion * (std::max(btScalar(0), touch.distance - kBackOff) / length);
        met.push_back(Met{touch, motion});
        return true;
    }

    void ReportAll()
    {
        for (const Met& m : met)
            Report(m.touch, m.motion);
    }

    void Report(const Touch& touch, const btVector3& motion)
    {
        PhysUserControllerHitReport* callback = controller.m_desc.callback;
        // Set even without a callback. Since touches are reported in the order they were met, the
        // last one of the move remains.
        controller.m_touchedShape = touch.shape;
        if (!callback)
            return;
        PhysActor& actor = touch.shape->GetActor();
        if (PhysController* other = PhysAccess::ControllerOf(actor)) {
            callback->OnControllerHit(PhysControllersHit{&controller, other});
            return;
        }
        PhysControllerShapeHit hit;
        hit.controller = &controller;
        hit.shape = touch.shape;
        hit.worldPos = PhysExtVec3{touch.point.x(), touch.point.y(), touch.point.z()};
        hit.worldNormal = FromBt(touch.normal);
        hit.id = touch.face;
        const btScalar length = motion.length();
        hit.dir = FromBt(motion / length);
        hit.length = float(length);
        if (callback->OnShapeHit(hit) == PhysControllerAction::Push && actor.IsDynamic() && !actor.IsKinematic()) {
            // The body gives way by the part of the motion it blocked.
            const btScalar blocked = std::max(btScalar(0), length - touch.distance);
            // A motion of length 1 that touched at 0.25 was blocked for 0.75, so the body is
            // placed 0.75 further along it.
            actor.SetGlobalPosition(FromBt(ToBt(actor.GetGlobalPosition()) + motion * (blocked / length)));
            actor.WakeUp();
        }
    }

    // The three passes; answers false when a step up ended on ground too steep to stand on.
    bool Run(btVector3& position, const btVector3& displacement, bool allowStep)
    {
        const btVector3 start = position;
        const btVector3 side(displacement.x(), displacement.y(), 0);
        const btScalar rise = displacement.z() > 0 ? displacement.z() : 0;
        const btScalar drop = displacement.z() < 0 ? -displacement.z() : 0;
        // A purely vertical move gets no step, as there is nothing to climb onto.
        const btScalar step = allowStep && side.length2() > 0 ? btScalar(controller.m_desc.stepOffset) : 0;
        // Move may run a second attempt on the same mover; clearing here keeps the touches and
        // flags of the refused one out of the result.
        flags = 0;
        met.clear();

        Touch touch;
        btScalar stepped = 0;
        if (step + rise > 0) {
            const btScalar z = position.z();
            // A ceiling met by the step lift alone does not count as a collision above; the
            // displacement itself must rise.
            if (Advance(position, kUp * (step + rise), touch) && rise > 0)
                flags |= PHYS_CC_COLLISION_UP;
            // Only the step's share is taken back later. Step 0.5 and rise 0.3 lift by 0.8 in the
            // open, of which 0.5 is undone and 0.3 stays.
            stepped = std::min(step, position.z() - z);
        }

        btVector3 remaining = side;
        const btVector3 intended = side;
        for (int i = 0; i < kMaxSlides && remaining.length2() > btScalar(1e-12); ++i) {
            const btVector3 before = position;
            if (!Advance(position, remaining, touch))
                break;
            if (!Walkable(touch.normal))
                flags |= PHYS_CC_COLLISION_SIDES;
            // Everything met sideways is a wall: the controller climbs only by its step
            // offset, never up the rounded side of its capsule.
            btVector3 wall(touch.normal.x(), touch.normal.y(), 0);
            // A floor or ceiling normal gives no horizontal direction to slide along.
            if (wall.length2() < btScalar(1e-8))
                break;
            wall.normalize();
            const btScalar travelled = (position - before).length();
            const btScalar length = remaining.length();
            // Keeps the untravelled part, then removes what points into the wall. From (3, 4, 0)
            // after travelling 2, (1.8, 2.4, 0) is left, and a wall with normal (-1, 0, 0) turns
            // that into (0, 2.4, 0).
            remaining *= std::max(btScalar(0), length - travelled) / length;
            remaining -= wall * remaining.dot(wall);
            // Ends the pass at a head-on wall or in a corner, where sliding on would lead back
            // against the wanted direction.
            if (remaining.dot(intended) <= 0)
                break;
        }

        if (stepped + drop > 0) {
            if (Advance(position, -kUp * (stepped + drop), touch)) {
                flags |= PHYS_CC_COLLISION_DOWN;
                // A step up holds only onto standable ground no higher than the step offset
                // above the foot: the rounded capsule must not perch on a taller edge.
                const btScalar foot = start.z() - (btScalar(controller.m_desc.height) * btScalar(0.5) +
                                                   controller.m_desc.radius + controller.m_desc.skinWidth);
                const bool tooHigh = touch.point.z() > foot + step + btScalar(1e-3);
                // Only a step that left the capsule higher than it began is judged, so walking on
                // level ground is not refused.
                if (stepped > 0 && position.z() > start.z() + btScalar(1e-4) &&
                    (tooHigh || !Walkable(SurfaceNormal(touch))))
                    return false;
            }
        }
        return true;
    }
};

// the manager

PhysControllerManager* PhysControllerManager::Create(PhysUserAllocator*)
{
    return new PhysControllerManager();
}

void PhysControllerManager::Release() { delete this; }

PhysControllerManager::~PhysControllerManager()
{
    // ReleaseController takes the entry out of the list, which is what ends this loop.
    while (!m_controllers.empty())
        ReleaseController(*m_controllers.back());
}

PhysController* PhysControllerManager::CreateController(PhysScene& scene, const PhysCapsuleControllerDesc& desc)
{
    const PhysExtVec3& p = desc.position;
    // The negated comparisons also refuse NaN, and one infinite or NaN term spoils the sums tested
    // below. Height may be zero, radius may not.
    if (!(desc.radius > 0) || !(desc.height >= 0) || !(desc.skinWidth >= 0) || !(desc.stepOffset >= 0) ||
        !std::isfinite(desc.radius + desc.height + desc.skinWidth + desc.stepOffset + desc.slopeLimit) ||
        !std::isfinite(p.x + p.y + p.z)) {
        scene.GetSystem().Report(PhysErrorCode::InvalidParameter, "physics: controller description refused");
        return nullptr;
    }
    PhysBodyDesc body;
    body.flags = PHYS_BF_KINEMATIC | PHYS_BF_DISABLE_GRAVITY;
    PhysActorDesc actorDesc;
    PhysShapeDesc capsule;
    capsule.type = PhysShapeType::Capsule;
    capsule.radius = desc.radius;
    capsule.height = desc.height;
    capsule.group = 0;
    actorDesc.shapes.push_back(capsule);
    actorDesc.body = &body;
    actorDesc.globalPose.position = PhysFromExt(p);
    PhysActor* actor = scene.CreateActor(actorDesc);
    if (!actor)
        return nullptr;
    PhysController* controller = new PhysController(*this, scene, desc);
    controller->m_actor = actor;
    // This link is how sweeps recognise the actor as a controller.
    PhysAccess::SetController(*actor, controller);
    m_controllers.push_back(controller);
    return controller;
}

void PhysControllerManager::ReleaseController(PhysController& controller)
{
    auto it = std::find(m_controllers.begin(), m_controllers.end(), &controller);
    if (it == m_controllers.end())
        return;
    m_controllers.erase(it);
    delete &controller;
}

void PhysControllerManager::PurgeControllers(PhysScene& scene)
{
    // Runs backwards because releasing erases the entry; only entries already visited shift.
    for (size_t i = m_controllers.size(); i-- > 0;)
        if (m_controllers[i]->GetScene() == &scene)
            ReleaseController(*m_controllers[i]);
}

void PhysControllerManager::UpdateControllers()
{
    for (PhysController* controller : m_controllers)
        if (controller->m_actor)
            controller->m_actor->MoveGlobalPosition(PhysFromExt(controller->m_position));
}

// the controller

PhysController::~PhysController()
{
    if (m_actor && m_scene)
        m_scene->ReleaseActor(*m_actor);
}

void PhysAccess::DetachController(PhysController& c)
{
    // With both pointers null the destructor releases nothing, Move returns without moving, and
    // UpdateControllers skips the controller.
    c.m_actor = nullptr;
    c.m_scene = nullptr;
}

PhysExtVec3 PhysController::GetFootPosition() const
{
    const double down = double(m_desc.height) * 0.5 + m_desc.radius + m_desc.skinWidth;
    return PhysExtVec3{m_position.x, m_position.y, m_position.z - down};
}

bool PhysController::SetPosition(const PhysExtVec3& position)
{
    if (!std::isfinite(position.x + position.y + position.z))
        return false;
    m_position = position;
    if (m_actor)
        m_actor->SetGlobalPosition(PhysFromExt(position));
    return true;
}

void PhysController::Move(const PhysVec3& displacement, uint32_t activeGroups, float minDistance,
                          uint32_t& collisionFlags, float, const uint32_t* groupsMask)
{
    collisionFlags = 0;
    const btVector3 d = ToBt(displacement);
    // A displacement below minDistance is dropped, not saved up for the next call.
    if (!m_scene || !std::isfinite(d.length2()) || d.length() < minDistance)
        return;
    PhysControllerMover mover(*this, activeGroups, groupsMask);
    const btVector3 start = ToBtD(m_position);
    btVector3 position = start;
    if (!mover.Run(position, d, true)) {
        position = start;
        // Without a step nothing is lifted that must be judged, so this run cannot be refused and
        // its answer is not needed.
        mover.Run(position, d, false);
    }
    collisionFlags = mover.flags;
    // Callbacks run before the stored position changes, so they still find the controller at its
    // start.
    mover.ReportAll();
    // Adding only the difference keeps the double precision of the stored position, which the
    // sweep's narrower start value may have lost.
    const btVector3 moved = position - start;
    m_position.x += double(moved.x());
    m_position.y += double(moved.y());
    m_position.z += double(moved.z());
}
