#pragma once
// Registers the create functions of the particle classes that object files name (the
// emitter) with the runtime type table; called at start-up with the other libraries'.

void RegisterParticleTypes();
