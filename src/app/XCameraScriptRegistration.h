#pragma once
// Registers the camera script functions ("SetCamera", "SetMainCamera", "ResetControllerCamera",
// "GetActiveCamera", "CycleCameraGroup", "SetCinemaCallback", "EnableCinemaMode",
// "ShakeCamera", "CameraRoll", "CameraFade") with the script function registry. Each reads its
// Lua arguments into the plain operations of camera/XCameraScriptFunctions.h on g_pCameraMgr;
// "(obj|name)" must name a camera (type 41) or the call ends with the binding's error.

void RegisterCameraScriptFunctions();
