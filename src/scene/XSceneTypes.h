#pragma once
// Registers the create functions of the scene's concrete classes with the runtime type table
// (the placed mesh and the particle effector so far); called at start-up with the other
// libraries'.

void RegisterSceneTypes();
