#pragma once
// Registers the create functions of the object model's concrete classes with the runtime type
// table: the manager (which also serves the region base's id), the container, the placed-object
// group and the HUD manager base. The engine calls it at start-up, before the first object file
// is read, as it calls the other libraries' registration functions; calling it again changes
// nothing.

void RegisterObjectModelTypes();
