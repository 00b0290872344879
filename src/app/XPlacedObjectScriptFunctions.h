#pragma once
// The placed objects' script functions: PlayAnimation, SetPathWaypoints, ClearPathWaypoints,
// ForceIdle, MoveToWaypoint, SetPositionToFirstWaypoint, SetWaypoints, ClearWaypoints and
// GetDistance (no result when either object is missing) on any placed object; the placed
// meshes' FindAttachment (an attached object by name, nil when
// none), SetSubmeshVisible, EnableCollidable, CheckLineOfSight (false when either object is
// missing), SuspendWaypointFollowing, ResumeWaypointFollowing (actors only) and
// SetLightEnvironment (lit objects; a name the current area does not have clears it).
// Registered once at start-up.

void RegisterPlacedObjectScriptFunctions();
