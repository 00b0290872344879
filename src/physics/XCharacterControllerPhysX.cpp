/*
 * Carries an actor through the physics scene as a capsule controller and records what it touched.
 * The constructor creates the controller in the shared manager. Move clears the report, runs the
 * controller, whose callback fills the report meanwhile, then converts the flags, hands a shape
 * contact to the owner's collidable and answers the resulting position. The centre offset is added
 * to positions on the way in and taken off on the way out.
 */
#include "physics/XCharacterControllerPhysX.h"

#include "core/XGlobalManagers.h"
#include "physics/XCollidable.h"
#include "physics/XCollidableOwner.h"
#include "physics/XPhysXConvert.h"
#include "physics/XPhysXSystem.h"
#include "physics/XSceneGraphPhysX.h"
#include "platform/physics/PhysActor.h"
#include "platform/physics/PhysController.h"
#include "platform/physics/PhysShape.h"

#include <cmath>

// The hit report every controller shares; the controller's user data is its owner object here.
class CharacterCollisionCallback : public PhysUserControllerHitReport {
public:
    PhysControllerAction OnShapeHit(const PhysControllerShapeHit& hit) override
    {
        XCharacterControllerPhysX* self = From(hit.controller);
        // The report still being empty is the condition, so a later shape cannot replace the first
        // one, nor a controller hit recorded earlier in the same move.
        if (self && self->m_report.hitKind == XCharacterMoveReport::HIT_NOTHING && hit.shape) {
            XCharacterMoveReport& report = self->m_report;
            report.hitKind = XCharacterMoveReport::HIT_SHAPE;
            const XCollidable* collidable = XSceneGraphPhysX::CollidableOf(hit.shape);
            report.object = collidable ? collidable->GetOwnerObject() : nullptr;
            report.owner = collidable ? collidable->GetOwner() : nullptr;
            report.subMesh = static_cast<XMesh*>(hit.shape->userData);
            report.point = FromPhys(PhysFromExt(hit.worldPos));
            report.normal = FromPhys(hit.worldNormal);
        }
        // This stands outside the test above, so a dynamic body is pushed even when its hit is not
        // the one recorded. Static and kinematic actors answer None.
        const PhysActor* actor = hit.shape ? &hit.shape->GetActor() : nullptr;
        return actor && actor->IsDynamic() && !actor->IsKinematic() ? PhysControllerAction::Push
                                                                     : PhysControllerAction::None;
    }

    PhysControllerAction OnControllerHit(const PhysControllersHit& hit) override
    {
        XCharacterControllerPhysX* self = From(hit.controller);
        if (self) {
            const XCharacterControllerPhysX* other = From(hit.other);
            self->m_report.hitKind = XCharacterMoveReport::HIT_CONTROLLER;
            self->m_report.object = other && other->m_owner ? other->m_owner->GetPlacedObject() : nullptr;
        }
        return PhysControllerAction::None;
    }

private:
    // The callback object holds no state; the user data set in the constructor leads from a hit to
    // the object whose report is written.
    static XCharacterControllerPhysX* From(const PhysController* controller)
    {
        return controller ? static_cast<XCharacterControllerPhysX*>(controller->userData) : nullptr;
    }
};

namespace {

CharacterCollisionCallback s_collisionCallback;

PhysControllerManager* Manager() { return g_pPhysics ? g_pPhysics->GetControllerManager() : nullptr; }

}  // namespace

XCharacterControllerPhysX::XCharacterControllerPhysX(XSceneGraphPhysX& graph, const XCharacterControllerParams& params)
    : m_owner(params.owner), m_offsetZ(params.offsetZ), m_offsetX(params.offsetX), m_offsetY(params.offsetY)
{
    // Returning early leaves m_controller null, which the other methods test before they use it.
    PhysControllerManager* manager = Manager();
    if (!manager || !graph.GetScene())
        return;
    PhysCapsuleControllerDesc desc;
    desc.position = PhysExtVec3{double(params.position.x) + double(params.offsetX),
                                double(params.position.y) + double(params.offsetY),
                                double(params.position.z) + double(params.offsetZ)};
    // The description takes the cosine of the steepest slope, not the angle: the default of
    // 0.785398 radians becomes about 0.7071.
    desc.slopeLimit = std::cos(params.slopeLimit);
    desc.skinWidth = params.skinWidth;
    desc.stepOffset = kStepOffset;
    desc.radius = params.radius;
    desc.height = params.height;
    desc.climbingMode = PhysCapsuleClimbingMode::Constrained;
    desc.callback = &s_collisionCallback;
    desc.userData = this;
    desc.interactionFlag = 0;
    m_controller = manager->CreateController(*graph.GetScene(), desc);
}

// A virtual call made in a destructor runs this class's own Detach, never an override further
// down.
XCharacterControllerPhysX::~XCharacterControllerPhysX() { Detach(); }

void XCharacterControllerPhysX::Detach()
{
    // When the manager has already gone there is nothing to release from, and the pointer is
    // merely dropped. A second call finds null and does nothing.
    if (m_controller)
        if (PhysControllerManager* manager = Manager())
            manager->ReleaseController(*m_controller);
    m_controller = nullptr;
}

Vec3 XCharacterControllerPhysX::GetPosition() const
{
    if (!m_controller)
        return Vec3();
    const PhysExtVec3& p = m_controller->GetPosition();
    return Vec3(float(p.x - m_offsetX), float(p.y - m_offsetY), float(p.z - m_offsetZ));
}

Vec3 XCharacterControllerPhysX::Move(const Vec3& target, uint32_t activeGroups, XCharacterMoveReport* report)
{
    // Must come before the controller moves, because the callback adds to this report and only
    // takes a shape while it says HIT_NOTHING.
    m_report = XCharacterMoveReport();
    if (!m_controller) {
        if (report)
            *report = m_report;
        return target;
    }
    // Both points are owner positions, so the centre offset cancels out. With the owner at z 1 and
    // a target at z 3 the capsule moves by 2, whatever the offset.
    const Vec3 displacement = target - GetPosition();
    uint32_t flags = 0;
    m_controller->Move(ToPhys(displacement), activeGroups, kMinDistance, flags, 1.0f);
    uint32_t converted = 0;
    if (flags & PHYS_CC_COLLISION_SIDES)
        converted |= XCharacterMoveReport::COLLISION_SIDES;
    if (flags & PHYS_CC_COLLISION_DOWN)
        converted |= XCharacterMoveReport::COLLISION_BELOW;
    if (flags & PHYS_CC_COLLISION_UP)
        converted |= XCharacterMoveReport::COLLISION_ABOVE;
    m_report.collisionFlags = converted;
    // A shape touched is also the owner's collidable's last contact (footfalls read it).
    if (m_report.hitKind == XCharacterMoveReport::HIT_SHAPE && m_owner)
        if (XCollidable* collidable = m_owner->GetCollidable()) {
            XRayHit hit(0.0f);
            hit.m_point = m_report.point;
            hit.m_normal = m_report.normal;
            hit.m_mesh = m_report.subMesh;
            collidable->RecordContact(hit, m_report.owner);
        }
    if (PhysControllerManager* manager = Manager())
        manager->UpdateControllers();
    if (report)
        *report = m_report;
    return GetPosition();
}

void XCharacterControllerPhysX::SetPosition(const Vec3& position)
{
    if (m_controller)
        m_controller->SetPosition(PhysExtVec3{double(position.x) + double(m_offsetX),
                                              double(position.y) + double(m_offsetY),
                                              double(position.z) + double(m_offsetZ)});
}

void XCharacterControllerPhysX::NotifySceneChanged()
{
    if (m_controller)
        m_controller->ReportSceneChanged();
}
