/*
 * Makes the particle classes creatable by type, and the effect also by kind.
 */
#include "fx/XParticleTypes.h"

#include "fx/XEffect_ParticleSystem.h"
#include "fx/XParticleEmitter.h"

void RegisterParticleTypes()
{
    XRuntimeType::Register<XParticleEmitter>();
    XRuntimeType::Register<XEffect_ParticleSystem>();
    XEffect_ParticleSystem::RegisterKind();
}
