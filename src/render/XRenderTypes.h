#pragma once
// Registers the create functions of the rendering core's concrete classes with the runtime
// type table (effect kinds, materials, render meshes); called at start-up with the other
// libraries'.

void RegisterRenderTypes();
