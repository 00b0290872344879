#pragma once
// Registers the create functions of the renderer's concrete classes (the mesh object so far)
// with the runtime type table; called at start-up with the other libraries'.

void RegisterRenderTypes();
