#include "fx/XParticleTypes.h"

#include "fx/XParticleEmitter.h"

void RegisterParticleTypes()
{
    XRuntimeType::Register<XParticleEmitter>();
}
