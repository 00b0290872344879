#pragma once
// What the placed objects' script functions do, one operation each, for the script layer to
// register under these names (the object, or the object the name resolves to, comes first; a
// null object does nothing):
//   PlayAnimation (obj, animName), SetPathWaypoints (obj, waypointName),
//   ClearPathWaypoints (obj), ForceIdle (obj), MoveToWaypoint (obj, waypointName),
//   SetPositionToFirstWaypoint (obj), SetWaypoints (obj, wptobjName), ClearWaypoints (obj),
//   GetDistance (obj1, obj2).
// Actors answer MoveToWaypoint and SetPositionToFirstWaypoint themselves once they exist; a
// skeletal object that is no actor ignores MoveToWaypoint. Game thread only.

class XPlacedObject;

namespace placed_script {

void PlayAnimation(XPlacedObject* object, const char* animName);
void SetPathWaypoints(XPlacedObject* object, const char* waypointName);
void ClearPathWaypoints(XPlacedObject* object);
// Stops every animation, then the object idles (state 2).
void ForceIdle(XPlacedObject* object);
// Without a skeleton: the waypoint of that name or number becomes the target (none: -1).
void MoveToWaypoint(XPlacedObject* object, const char* waypointName);
// Puts the object at waypoint 0 of its set, which becomes the current waypoint.
void SetPositionToFirstWaypoint(XPlacedObject* object);
// The set of that name; the leg starts here, and an object walking them walks them again.
void SetWaypoints(XPlacedObject* object, const char* setName);
void ClearWaypoints(XPlacedObject* object);
// False (no result) when either object is missing.
bool GetDistance(const XPlacedObject* a, const XPlacedObject* b, float& out);

}  // namespace placed_script
