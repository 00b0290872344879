#pragma once
// Registers the create functions of the scene's concrete classes with the runtime type table
// (placed meshes, effectors, lights, sky and fog, regions and areas); called at start-up with the other
// libraries'.

void RegisterSceneTypes();
