/*
 * Ties a placed object to the particle definition it names, looked up on activation and dropped on
 * deactivation.
 */
#include "render/fx/XParticleEmitter.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "render/fx/XParticle.h"

XParticleEmitter::XParticleEmitter()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XParticleEmitter::ClassTraits()
{
    using C = XParticleEmitter;
    // The definition's name is all an emitter saves.
    static const TTraitTable traits{XFileObject::ClassTraits(),
        TDefaultTraitAttributes{"Particle", &C::m_particleName, nullptr},
    };
    return traits.Link();
}

void XParticleEmitter::Activate()
{
    XPlacedObject::Activate();
    // Looked up after the base class has activated; Deactivate undoes the two steps in reverse
    // order.
    m_definition = XParticle::LoadByName(GetParticleName());
}

void XParticleEmitter::Deactivate()
{
    m_definition = nullptr;
    XPlacedObject::Deactivate();
}
