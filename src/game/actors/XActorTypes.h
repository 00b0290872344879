#pragma once
// Registers the actor classes with the runtime type table, so files and spawns create them
// by type id.

void RegisterActorTypes();
