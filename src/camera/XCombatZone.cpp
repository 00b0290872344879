/*
 * Runs a combat zone: a cube trigger that links a waypoint grid, a navigation group and a camera
 * by name, and drives the team assigned to it. ResolveLinks has to run before ResolveStatics,
 * which works on the navigation group found there. Entering and leaving then update the AI
 * manager's current zone and broadcast the event if the zone has a team. Team operations that move
 * or alert monsters also wait for the team's timer record.
 */
#include "camera/XCombatZone.h"

#include "camera/XCombatAI.h"
#include "camera/XCombatTeam.h"
#include "camera/XWaypoints.h"
#include "core/XGlobalManagers.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XObjectMgr.h"
#include "physics/XCollidable.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XWaypointQueries.h"

#include <cmath>
#include <cstring>

namespace {

// Meshes of these shapes stand on the ground through a footprint of their own.
bool HasFootprintShape(const XCollidable* collidable)
{
    // No collidable at all counts as SHAPE_NONE, so such a mesh also looks for an attached
    // footprint.
    const int shape = collidable ? collidable->GetShapeType() : XCollidable::SHAPE_NONE;
    return shape == XCollidable::SHAPE_NONE || shape == XCollidable::SHAPE_TRIANGLE_MESH
        || shape == XCollidable::SHAPE_CONVEX_MESH;
}

// The collidable that a waypoint's static of that name stands for: a mesh without a solid
// shape of its own gives its last attached collision object's, any other placed object its own.
XCollidable* StaticCollidable(XSceneObject* found)
{
    auto* placed = XCast<XPlacedObject>(found);
    if (!placed)
        return nullptr;
    // A mesh with, say, a box shape keeps its own collidable; only the three footprint shapes go
    // on to the search.
    if (!DynamicCast(placed, TypeId::XPlacedObjectMesh) || !HasFootprintShape(placed->GetCollidable()))
        return placed->GetCollidable();
    XCollidable* footprint = nullptr;
    // There is no early exit, so the last attached collision object decides, even if its
    // collidable is null.
    for (XPlacedObject* attached : placed->GetAttachedObjects()) {
        if (DynamicCast(attached, TypeId::XCollisionObject))
            footprint = attached->GetCollidable();
    }
    return footprint;
}

} // namespace

void XCombatTeam::AlertMonsters(const XSceneObject& object) const
{
    if (!HasTimerRecord())
        return;
    const Vec3 at = object.GetPosition();
    for (int i = 0; i < GetMemberCount(); ++i) {
        XSceneObject* member = GetMember(i);
        // A member must be both humanoid and monster; empty slots are skipped.
        if (!member || !DynamicCast(member, TypeId::XHumanoid) || !DynamicCast(member, TypeId::XMonster))
            continue;
        const Vec3 d = member->GetPosition() - at;
        // Height is ignored: a member 3 and 4 units away in x and y is at distance 5, giving a
        // delay of 0.033 * 5 + 0.5 = 0.665.
        const float distance = std::sqrt(d.x * d.x + d.y * d.y);
        member->PostDelayedEvent(MESSAGE_ALL_OPPONENTS_DEAD, nullptr, nullptr, false, nullptr, AlertDelay(distance));
    }
}

XCombatZone::XCombatZone()
{
    SetTraitDefaults();
}

XCombatZone::~XCombatZone()
{
    m_team = nullptr;
    m_grid = m_navGroup = nullptr;
    m_camera = nullptr;
}

const XTraitAttributeLink& XCombatZone::ClassTraits()
{
    using C = XCombatZone;
    // Built once, on the first call, and chained to the cube trigger's traits so the inherited
    // ones stay reachable.
    static const TTraitTable traits{XTriggerCube::ClassTraits(),
        TDefaultTraitAttributes{"Combat Zone.Waypoints.Grid", &C::m_gridName, nullptr},
        TDefaultTraitAttributes{"Combat Zone.Waypoints.Nav Group", &C::m_navGroupName, nullptr},
        TDefaultTraitAttributes{"Combat Zone.Camera", &C::m_cameraName, nullptr},
    };
    return traits.Link();
}

QDV_EVENT_TABLE(XCombatZone, XTriggerCube,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_FLIP_COMBAT_ZONE, &XCombatZone::OnFlip)))

void XCombatZone::ResolveLinks()
{
    XTriggerCube::ResolveLinks();
    XSceneObject* area = EnclosingObjects(*this);
    // An empty name, or a zone outside any enclosing object, gives null, which also drops a link
    // from an earlier resolve.
    auto find = [area](const XTraitString& name, int typeId) -> XSceneObject* {
        return area && !name.Get().IsEmpty() ? area->FindObject(name.Get().GetText(), 0, typeId) : nullptr;
    };
    m_grid = XCast<XWaypoints>(find(m_gridName, TypeId::XWaypoints));
    m_navGroup = XCast<XWaypoints>(find(m_navGroupName, TypeId::XWaypoints));
    m_camera = find(m_cameraName, TypeId::XSceneObject);
    if (m_grid)
        m_grid->SetPassableRadius(0.0f);
    if (m_navGroup)
        m_navGroup->SetColor(XColorDWord(kNavGroupColor));
}

void XCombatZone::ResolveStatics()
{
    // Reset ahead of the early return, so a zone without a navigation group starts afresh too.
    m_active = false;
    m_teamDeathReported = false;
    if (!m_navGroup)
        return;
    // Names are looked up around the navigation group, not around the zone.
    XSceneObject* area = EnclosingObjects(*m_navGroup);
    for (int i = 0; i < m_navGroup->GetCount(); ++i) {
        XWaypointStatics* statics = m_navGroup->GetStatics(i);
        if (!statics)
            continue;
        // Both arrays run in parallel: entry n belongs to name n. A name that is not found keeps
        // its place with a null collidable, so readers must allow for null.
        statics->collidables.SetSize(statics->names.GetCount());
        for (int n = 0; n < statics->names.GetCount(); ++n) {
            const XString& name = statics->names[n];
            XSceneObject* found = area && !name.IsEmpty() ? area->FindObject(name.GetText(), 0, TypeId::XSceneObject) : nullptr;
            statics->collidables[n] = StaticCollidable(found);
        }
    }
}

void XCombatZone::Broadcast(int32_t message)
{
    if (XSceneObject* world = GetBroadcastWorld())
        BroadcastEvent(*world, message, this, nullptr, false, nullptr, 0.0f);
}

void XCombatZone::OnEnter(XSceneObject& object)
{
    XTriggerCube::OnEnter(object);
    // OnLeave does not clear this flag; ResolveStatics does.
    m_active = true;
    // Recorded before the team is placed and the broadcast goes out, and even for a zone without a
    // team.
    if (g_pCombatAI)
        g_pCombatAI->SetCurrentCombatZone(this);
    if (!m_team)
        return;
    if (m_team->HasTimerRecord())
        m_team->PlaceMonstersOnNavGroup();
    Broadcast(MESSAGE_COMBAT_ZONE_ENTERED);
}

void XCombatZone::OnLeave(XSceneObject& object)
{
    XTriggerCube::OnLeave(object);
    // Whichever zone is current: leaving an overlapped zone leaves none current.
    if (g_pCombatAI)
        g_pCombatAI->SetCurrentCombatZone(nullptr);
    if (m_team)
        Broadcast(MESSAGE_COMBAT_ZONE_EXITED);
}

bool XCombatZone::OnFlip(XSceneEvent& event)
{
    // The message names the zone it is meant for; the others ignore it but still answer true.
    if (std::strcmp(XMessageParam::GetString(event).GetText(), GetName()) != 0)
        return true;
    // Half a turn about Z, so a second flip restores the facing. The aim points are renewed
    // afterwards because they depend on the turned zone.
    m_placement.Get().matrix.RotateZ(kPi);
    if (m_team && m_team->HasTimerRecord())
        m_team->RenewFallbackAimPoints();
    return true;
}

void XCombatZone::ClampPoint(Vec3& point) const
{
    const Mat4& world = GetWorldMatrix();
    Mat4 inverse;
    // A matrix without an inverse, such as one with a zero scale, leaves the point unchanged.
    if (!Mat4::Inverse(inverse, world))
        return;
    Vec3 local = Vec3TransformCoord(point, inverse);
    // In local space the zone spans -1 to 1 in x and y; z is not limited. Local (1.5, -3, 2)
    // becomes (0.99, -0.99, 2), just inside the edge, while a coordinate of exactly 1 stays.
    for (float* c : {&local.x, &local.y}) {
        if (std::fabs(*c) > 1.0f)
            *c = std::copysign(0.99f, *c);
    }
    point = Vec3TransformCoord(local, world);
}
