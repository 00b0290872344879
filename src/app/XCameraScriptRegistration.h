#pragma once
// Registers the camera script functions ("SetCamera", "SetMainCamera", "ResetControllerCamera",
// "GetActiveCamera", "CycleCameraGroup", "SetCinemaCallback", "EnableCinemaMode",
// "ShakeCamera", "CameraRoll", "CameraFade") and the waypoint list's
// "FindClosestReachableWaypoint" with the script function registry. Each reads its Lua
// arguments into the plain operations of camera/XCameraScriptFunctions.h on g_pCameraMgr;
// "(obj|name)" must name a camera (type 41) or the call ends with the binding's error. For
// "FindClosestReachableWaypoint" it must name a placed mesh object (type 14); the result is
// the waypoint's index, -1 when the object follows no list or none is in reach.

void RegisterCameraScriptFunctions();
