#pragma once
// Registers the create functions of the camera subsystem's concrete classes (placed and player
// cameras, the trigger kinds) with the runtime type table, so object files can name them.

void RegisterCameraTypes();
