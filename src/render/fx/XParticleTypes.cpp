/*
 * Registers the particle emitter class with the runtime type system.
 */
#include "render/fx/XParticleTypes.h"

#include "render/fx/XParticleEmitter.h"

void RegisterParticleTypes()
{
    XRuntimeType::Register<XParticleEmitter>();
}
