#pragma once
// The placed meshes' script functions: FindAttachment (an attached object by name, nil when
// none), SetSubmeshVisible, EnableCollidable, CheckLineOfSight (false when either object is
// missing), SuspendWaypointFollowing, ResumeWaypointFollowing (actors only) and
// SetLightEnvironment (lit objects; a name the current area does not have clears it).
// Registered once at start-up.

void RegisterPlacedObjectScriptFunctions();
