#pragma once
// The particles' script function: GetParticle ("name": the particle definition of that name,
// loaded when needed, as a checked handle; nothing when the argument is not a string or a
// number or the definition cannot be loaded). Registered once at start-up.

void RegisterParticleScriptFunctions();
