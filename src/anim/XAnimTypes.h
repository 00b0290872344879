#pragma once
// Registers the create functions of the animation's concrete classes (the sequences of a mesh
// object) with the runtime type table; called at start-up with the other libraries'.

void RegisterAnimTypes();
