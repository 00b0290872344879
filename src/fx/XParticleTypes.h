#pragma once
// Registers the create functions of the particle classes that object files name (the emitter
// and the particle-system effect) with the runtime type table, and enters the effect kind in
// the effect factory; called at start-up with the other libraries'.

void RegisterParticleTypes();
