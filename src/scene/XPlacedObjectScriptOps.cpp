/*
 * Turns script calls into calls on one placed object, testing pointers first so that a missing
 * object has no effect. Path waypoint and set names become empty strings when null, while
 * animation names and single waypoint names go through as given. The functions keep no state of
 * their own; what they change lives in the object.
 */
#include "scene/XPlacedObjectScriptOps.h"

#include "objects/XSceneStates.h"
#include "scene/XPlacedObject.h"
#include "scene/XWaypointsSimple.h"

#include <cmath>

namespace placed_script {

void PlayAnimation(XPlacedObject* object, const char* animName)
{
    if (object)
        object->PlayAnimation(animName);
}

void SetPathWaypoints(XPlacedObject* object, const char* waypointName)
{
    if (object)
        object->SetPathWaypoints(waypointName ? waypointName : "");
}

void ClearPathWaypoints(XPlacedObject* object)
{
    if (object)
        object->ClearPathWaypoints();
}

void ForceIdle(XPlacedObject* object)
{
    if (!object)
        return;
    object->StopAllAnimations();
    object->SetState(STATE_IDLE, false);
}

void MoveToWaypoint(XPlacedObject* object, const char* waypointName)
{
    if (!object || !object->GetWaypointSet() || object->HasSkeleton())
        return;
    object->SetTargetWaypoint(object->GetWaypointSet()->FindWaypoint(waypointName));
}

void SetPositionToFirstWaypoint(XPlacedObject* object)
{
    XWaypointsSimple* set = object ? object->GetWaypointSet() : nullptr;
    // An empty set is refused too, because entry 0 is read next.
    if (!set || set->GetCount() < 1)
        return;
    object->SetTransform(set->GetWorldMatrix(0), false);
    object->SetCurrentWaypoint(0);
}

void SetWaypoints(XPlacedObject* object, const char* setName)
{
    if (!object)
        return;
    object->SetWaypoints(setName ? setName : "");
    object->StartLegHere();
    // Setting the state it already has makes a walking object take up the new set; with follow
    // behaviour 0 the state is not set again.
    if (object->GetCurrentState() == STATE_WAYPOINTS && object->GetFollowBehavior() != WAYPOINT_BEHAVIOR_TYPE(0))
        object->SetState(STATE_WAYPOINTS, false);
}

void ClearWaypoints(XPlacedObject* object)
{
    if (object)
        object->ClearWaypoints();
}

bool GetDistance(const XPlacedObject* a, const XPlacedObject* b, float& out)
{
    // On false, 'out' keeps the value the caller gave it.
    if (!a || !b)
        return false;
    const Vec3 d = a->GetPosition() - b->GetPosition();
    out = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return true;
}

}  // namespace placed_script
